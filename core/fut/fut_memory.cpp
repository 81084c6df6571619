// Native memory pairs and the growth of counted arrays. Everything that grows
// a block goes through resizePair, so a failed growth behaves the same way
// for every record: the caller's block, handle and address survive it.
#include <cstring>

#include "fut.h"

namespace {

constexpr int32_t kNullArgument = -2;
constexpr int32_t kNoMemory = -3;
constexpr int32_t kLockFailed = -4;

// Arrays this long grow a block at a time; longer ones double their room, so
// that a document's thousands of shapes or points (each a few KB) are not
// copied once for every one added.
constexpr uint32_t kExactElements = 64;

// Gives the pair a block of newSize bytes. A held block is unlocked, resized
// and locked again; when the resize fails the old block is locked again so
// that the address never points into an unlocked block. A lock that fails
// after a successful growth leaves the block in the handle, address null.
int32_t resizePair(SYSHANDLE *handle, void **address, uint64_t newSize) {
  if (*handle == 0) {
    const SYSHANDLE fresh = SYSNativeAlloc(newSize);
    if (fresh == 0) return kNoMemory;
    void *p = SYSNativeLock(fresh);
    if (p == nullptr) {
      SYSNativeFree(fresh);
      return kLockFailed;
    }
    *handle = fresh;
    *address = p;
    return 0;
  }
  if (*address != nullptr) SYSNativeUnlock(*handle);
  *address = nullptr;
  const SYSHANDLE grown = SYSNativeReAlloc(*handle, newSize);
  if (grown == 0) {
    *address = SYSNativeLock(*handle);
    return kNoMemory;
  }
  *handle = grown;
  *address = SYSNativeLock(grown);
  return *address == nullptr ? kLockFailed : 0;
}

}  // namespace

extern "C" {

int32_t FUTAllocImp(SYSHANDLE *handle, void **address, uint32_t size) {
  if (handle == nullptr || address == nullptr) return kNullArgument;
  const int32_t status = resizePair(handle, address, size);
  if (status == kLockFailed && *handle != 0) {
    // A block that cannot be locked is of no use to the caller: give it back.
    SYSNativeFree(*handle);
    *handle = 0;
  }
  return status;
}

void FUTFreeImp(SYSHANDLE *handle, void **address) {
  if (handle != nullptr && *handle != 0) {
    const SYSHANDLE h = *handle;
    *handle = 0;
    SYSNativeUnlock(h);
    SYSNativeFree(h);
  }
  if (address != nullptr && *address != nullptr) *address = nullptr;
}

uint32_t FUTArrayRoom(uint32_t count) {
  if (count <= kExactElements) return count;
  uint64_t room = kExactElements;
  while (room < count) room *= 2;
  return room > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(room);
}

int32_t FUTArrayAppend(Oa12Array *array, uint32_t elementSize, void **element) {
  if (array == nullptr || elementSize == 0) return kNullArgument;
  if (array->count == UINT32_MAX) return kNoMemory;
  const uint64_t oldSize = static_cast<uint64_t>(array->count) * elementSize;
  if (array->handle == 0 || FUTArrayRoom(array->count) == array->count) {
    const uint64_t room = static_cast<uint64_t>(FUTArrayRoom(array->count + 1)) * elementSize;
    const int32_t status = resizePair(&array->handle, &array->items, room);
    if (status != 0) return status;
  } else if (array->items == nullptr && (array->items = SYSNativeLock(array->handle)) == nullptr) {
    return kLockFailed;
  }
  unsigned char *last = static_cast<unsigned char *>(array->items) + oldSize;
  std::memset(last, 0, elementSize);
  ++array->count;
  if (element != nullptr) *element = last;
  return 0;
}

int32_t FUTArrayReserve(SYSHANDLE *handle, void **address, uint32_t *capacity, uint32_t needed, uint32_t step,
                        uint32_t elementSize) {
  if (handle == nullptr || address == nullptr || capacity == nullptr || step == 0 || elementSize == 0)
    return kNullArgument;
  // A pair without a block has no room, whatever capacity its owner kept.
  const uint32_t current = *handle == 0 ? 0 : *capacity;
  if (needed <= current) return 0;
  const uint64_t steps = (static_cast<uint64_t>(needed - current) + step - 1) / step;
  const uint64_t room = current + steps * step;
  if (room > UINT32_MAX) return kNoMemory;
  const int32_t status = resizePair(handle, address, room * elementSize);
  if (status != 0) return status;
  const uint64_t oldBytes = static_cast<uint64_t>(current) * elementSize;
  std::memset(static_cast<unsigned char *>(*address) + oldBytes, 0, static_cast<size_t>(room * elementSize - oldBytes));
  *capacity = static_cast<uint32_t>(room);
  return 0;
}

void *FUTArrayElements(Oa12Array *array) {
  if (array == nullptr) return nullptr;
  if (array->items == nullptr && array->handle != 0) array->items = SYSNativeLock(array->handle);
  return array->items;
}

void FUTArrayFree(Oa12Array *array) {
  if (array == nullptr) return;
  FUTFreeImp(&array->handle, &array->items);
  array->count = 0;
}

}  // extern "C"
