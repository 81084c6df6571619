// The two shape-id maps of every cached drawing: the id attribute and the
// o:spid of each top-level shape to its index. The maps hold their keys by
// pointer; the keys are the cache's own strings, made here and deleted with
// the map.
#include <new>

#include "qor_array.h"
#include "vml_internal.h"

namespace {

int32_t findIn(const VMLIdMap *map, const uint16_t *id) {
  if (!map || !id) return -1;
  try {
    const qor::WString probe(id);
    unsigned int value = 0;
    if (!map->get(&probe, &value) || value == 0) return -1;
    return static_cast<int32_t>(value - 1);
  } catch (const std::bad_alloc &) {
    return kVmlLookupNoMemory;
  }
}

}  // namespace

int32_t VMLFindShapeId(VMLState *s, const uint16_t *id) {
  return s->currentDrawing ? findIn(s->currentDrawing->idMap, id) : -1;
}

int32_t VMLFindSpid(VMLState *s, const uint16_t *id) {
  return s->currentDrawing ? findIn(s->currentDrawing->spidMap, id) : -1;
}

int32_t VMLFindShape(VMLState *s, const uint16_t *id) {
  const int32_t index = VMLFindShapeId(s, id);
  return index == -1 ? VMLFindSpid(s, id) : index;
}

VMLIdMap *VMLNewIdMap() {
  return new (std::nothrow) VMLIdMap();
}

void VMLDestroyIdMap(VMLIdMap *map) {
  if (!map) return;
  const auto eachKey = [map](auto f) { map->forEach([&](const qor::WString *key, unsigned int) { return f(key); }); };
  try {
    qor::Array<const qor::WString *> keys(static_cast<int32_t>(map->size));
    int32_t n = 0;
    eachKey([&](const qor::WString *key) {
      if (n == keys.length) return false;
      keys.data[n++] = key;
      return true;
    });
    for (int32_t i = 0; i < n; ++i) delete keys.data[i];
  } catch (const std::bad_alloc &) {
    // Without room to collect them first, the keys go one by one: the walk
    // reads only the entries, never a key it has passed.
    eachKey([](const qor::WString *key) {
      delete key;
      return true;
    });
  }
  delete map;
}

int16_t VMLIdMapPut(VMLIdMap *map, const uint16_t *id, uint32_t shapeIndex) {
  if (!map || !id || shapeIndex == UINT32_MAX) return kVmlBadArgument;
  qor::WString *key = nullptr;
  try {
    key = new qor::WString(id);
    if (map->put(key, shapeIndex + 1) != 0) delete key;
    return 0;
  } catch (const std::bad_alloc &) {
    delete key;
    return kVmlNoMemory;
  }
}
