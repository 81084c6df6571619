// The drawings of the VML cache and the string pool that holds their names,
// ids and relationships.
#include <cstring>

#include "pkg.h"
#include "vml_internal.h"

namespace {

constexpr uint16_t kDrawingGrowth = 4;
constexpr uint32_t kPoolGrowth = 256;

}  // namespace

int32_t VMLReserve16(SYSHANDLE *handle, void **address, uint16_t *capacity, uint16_t count, uint16_t step,
                     uint32_t elementSize) {
  if (*handle && count < *capacity) return 0;
  if (count == 0xFFFFu) return kVmlGrowthFailed;
  uint32_t room = *handle ? *capacity : 0;
  // The last growth stops at 0xFFFF, which a 16-bit capacity still holds.
  const uint32_t grow = room + step > 0xFFFFu ? 0xFFFFu - room : step;
  const int32_t status = FUTArrayReserve(handle, address, &room, static_cast<uint32_t>(count) + 1, grow, elementSize);
  if (status == 0) *capacity = static_cast<uint16_t>(room);
  return status;
}

int32_t VMLReserve32(SYSHANDLE *handle, void **address, uint32_t *capacity, uint32_t count, uint32_t step,
                     uint32_t elementSize) {
  if (count == UINT32_MAX) return kVmlGrowthFailed;
  return FUTArrayReserve(handle, address, capacity, count + 1, step, elementSize);
}

int16_t VMLPoolAddString(VMLState *s, uint32_t *offsetOut, const uint16_t *text, uint32_t count) {
  if (!offsetOut) return kVmlGrowthBadArgument;
  const uint32_t units = VMLValueUnits(text, count);
  // Room beyond the string itself, as the pool has always kept.
  const uint64_t needed = static_cast<uint64_t>(s->stringPoolUsed) + units + 2;
  if (needed > UINT32_MAX) return kVmlGrowthFailed;
  const int32_t status =
      FUTArrayReserve(&s->stringPoolMemory, reinterpret_cast<void **>(&s->stringPool), &s->stringPoolCapacity,
                      static_cast<uint32_t>(needed), kPoolGrowth, sizeof(uint16_t));
  if (status != 0) return static_cast<int16_t>(status);
  uint16_t *at = s->stringPool + s->stringPoolUsed;
  if (units) std::memcpy(at, text, units * sizeof(uint16_t));
  at[units] = 0;
  *offsetOut = s->stringPoolUsed;
  s->stringPoolUsed += units + 1;
  return 0;
}

const uint16_t *VMLPoolString(const VMLState *s, uint32_t offset) {
  return s->stringPool && offset < s->stringPoolUsed ? s->stringPool + offset : nullptr;
}

int16_t VMLAddDrawing(VMLState *s, uint16_t *indexOut, const uint16_t *partName, uint16_t nameLength) {
  if (!indexOut) return kVmlBadArgument;
  *indexOut = VML_NO_DRAWING;
  VMLIdMap *idMap = VMLNewIdMap();
  VMLIdMap *spidMap = VMLNewIdMap();
  int16_t status = idMap && spidMap ? 0 : kVmlNoMemory;
  uint32_t name = 0;
  if (status == 0) status = VMLPoolAddString(s, &name, partName, static_cast<uint32_t>(nameLength) + 1);
  if (status == 0)
    status =
        static_cast<int16_t>(VMLReserve16(&s->drawingsMemory, reinterpret_cast<void **>(&s->drawings),
                                          &s->drawingCapacity, s->drawingCount, kDrawingGrowth, sizeof(VMLDrawingRec)));
  if (status != 0) {
    VMLDestroyIdMap(idMap);
    VMLDestroyIdMap(spidMap);
    return status;
  }
  VMLDrawingRec &d = s->drawings[s->drawingCount];
  std::memset(&d, 0, sizeof d);
  d.partName = name;
  d.idMap = idMap;
  d.spidMap = spidMap;
  *indexOut = s->drawingCount++;
  // The array may have moved: the current drawing is found again.
  s->currentDrawing = s->currentDrawingIndex < s->drawingCount ? &s->drawings[s->currentDrawingIndex] : nullptr;
  return 0;
}

int16_t VMLSetShapeOLERel(VMLState *s, PKGPart *part, const uint16_t *relId, uint32_t relIdLength,
                          uint32_t shapeIndex) {
  VMLShapeRec *shape = VMLCurrentShapeRec(s, shapeIndex);
  if (!part || !relId || !shape) return kVmlBadArgument;
  if (shape->shapeFlags & VML_SHAPE_OLE) return 0;
  // Looked up first: a shape marked without its relationship would give the
  // drawing's own part as the object's bytes.
  PKGRelAttr rel{};
  int16_t status = PKGGetRelAttr(&rel, relId, part);
  if (status != 0) return status;
  uint32_t id = 0, target = 0;
  status = VMLPoolAddString(s, &id, relId, relIdLength);
  if (status == 0) status = VMLPoolAddString(s, &target, rel.targetText, static_cast<uint32_t>(rel.targetUnits) + 1);
  if (status != 0) return status;
  // The pool may have moved, the shape array has not.
  shape->shapeFlags |= VML_SHAPE_OLE;
  shape->oleFrame[0] = -1;
  shape->oleFrame[1] = -1;
  shape->oleRelId = id;
  shape->oleTarget = target;
  shape->oleExternal = rel.external;
  return 0;
}
