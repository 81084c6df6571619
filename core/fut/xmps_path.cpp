/*
 * Keeps the path as one string used like a stack: xmpsPathOpen appends a component and records its
 * size, and xmpsPathClose cuts that many units off, so each open needs its own close between
 * xmpsPathInit and xmpsPathFree.
 */
#include "xmps_path.h"

#include <cstring>

#include "msox_buffer.h"

namespace {

constexpr uint32_t kPathGrowth = 256;
constexpr uint32_t kAddedGrowth = 16;

}  // namespace

int32_t xmpsPathInit(XmpsPath &path) {
  path = XmpsPath{};
  int32_t status = msoxReserve(path.handle, path.units, path.capacity, kPathGrowth, kPathGrowth);
  if (status != 0) return status;
  std::memset(path.units, 0, path.capacity * sizeof(uint16_t));
  return 0;
}

void xmpsPathFree(XmpsPath &path) {
  msoxRelease(path.handle, path.units, path.capacity);
  msoxRelease(path.addedHandle, path.added, path.addedCapacity);
  path = XmpsPath{};
}

int32_t xmpsPathOpen(XmpsPath &path, MsoxSpan prefix, MsoxSpan localName, bool addName) {
  // The record's slot is reserved before the text is touched, so a failure of either reservation
  // leaves the path's contents unchanged.
  int32_t status =
      msoxReserve(path.addedHandle, path.added, path.addedCapacity, uint64_t(path.depth) + 1, kAddedGrowth);
  if (status != 0) return status;
  uint64_t adding = 0;
  if (addName) {
    // With "dc:title" open, adding "rdf:Alt" takes 1 + 3 + 1 + 3 = 8 units.
    adding = (path.length > 0 ? 1 : 0) + prefix.count + 1 + localName.count;
    status = msoxReserve(path.handle, path.units, path.capacity, path.length + adding + 1, kPathGrowth);
    if (status != 0) return status;
    uint16_t *out = path.units + path.length;
    if (path.length > 0) *out++ = u',';
    std::memcpy(out, prefix.units, prefix.count * sizeof(uint16_t));
    out += prefix.count;
    *out++ = u':';
    std::memcpy(out, localName.units, localName.count * sizeof(uint16_t));
    path.length += static_cast<uint32_t>(adding);
    path.units[path.length] = 0;
  }
  path.added[path.depth++] = static_cast<uint32_t>(adding);
  return 0;
}

void xmpsPathClose(XmpsPath &path) {
  // A close without an open element is ignored.
  if (path.depth == 0) return;
  path.length -= path.added[--path.depth];
  path.units[path.length] = 0;
}
