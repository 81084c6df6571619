// The VML reader's state: creation and teardown, the settings, and the group
// stack with its save levels.
#include <cstring>

#include "fut_store.h"
#include "vml_internal.h"

namespace {

constexpr uint16_t kGroupStackGrowth = 4;

// Takes the field by reference to clear it, so closing the same field twice does nothing the
// second time.
void closeStream(HIOFILE &stream) {
  if (stream) stream->close(stream);
  stream = nullptr;
}

void destroyDrawing(VMLDrawingRec &d) {
  FUTFreeImp(&d.relationshipsMemory, reinterpret_cast<void **>(&d.relationships));
  FUTFreeImp(&d.shapeTypesMemory, reinterpret_cast<void **>(&d.shapeTypes));
  FUTFreeImp(&d.shapesMemory, reinterpret_cast<void **>(&d.shapes));
  FUTFreeImp(&d.controlsMemory, reinterpret_cast<void **>(&d.controls));
  // The reader lives in a memory block of its own and has to be locked to be shut down. When the
  // lock fails, the block is still freed.
  if (d.readerMemory) {
    if (auto *reader = static_cast<UTXMLReader *>(SYSNativeLock(d.readerMemory))) {
      UTXMLDeInit(reader);
      SYSNativeUnlock(d.readerMemory);
    }
    SYSNativeFree(d.readerMemory);
    d.readerMemory = 0;
  }
  closeStream(d.partStream);
  VMLDestroyIdMap(d.idMap);
  VMLDestroyIdMap(d.spidMap);
  d.idMap = nullptr;
  d.spidMap = nullptr;
}

// The frames a save can copy and a read can reach: never more than the block holds.
uint16_t reachableFrames(const VMLState *s) {
  const uint16_t count = s->processInfo->groupCount;
  return count < s->groupStackFrames ? count : s->groupStackFrames;
}

}  // namespace

extern "C" int16_t VMLInitImp(VMLHandle *handle, VMLProcessInfo *processInfo, uint16_t mode,
                              const HostFunctionTable *table, HostWord hostWord1, HostWord hostWord2) {
  if (!handle || !processInfo || !table) return kVmlBadArgument;
  // The handle must not hold a live state here, since its old pointer is wiped without being
  // freed.
  std::memset(handle, 0, sizeof *handle);
  SYSHANDLE memory = 0;
  const int32_t status = FUTAllocImp(&memory, reinterpret_cast<void **>(&handle->state), sizeof(VMLState));
  if (status != 0) return static_cast<int16_t>(status);
  VMLState *s = handle->state;
  std::memset(s, 0, sizeof *s);
  // The state block keeps its own memory handle, which VMLDeinit needs to free it.
  s->stateMemory = memory;
  // The table is copied, so the caller's need not outlive this call. The process info is kept as a
  // pointer and must stay valid as long as the state is used.
  std::memcpy(&s->hostTable, table, sizeof s->hostTable);
  s->handle = handle;
  s->hostWord1 = hostWord1;
  s->hostWord2 = hostWord2;
  s->processInfo = processInfo;
  s->mode = mode;
  s->currentDrawingIndex = VML_NO_DRAWING;
  s->currentShape = -1;
  FUTInitDynamicStore(&s->store);
  // Without its variable the store answers 15 to every later save and
  // restore; the reader itself works on.
  FUTCreateDynamicVar(&s->store, &s->groupStackVar);
  // The grids belong to the caller's process info. Its group count and capacity are not reset
  // here: VMLLockGroupStack cuts them to the frames that exist, none at first.
  std::memset(processInfo->verticalGrid, 0, sizeof processInfo->verticalGrid);
  std::memset(processInfo->horizontalGrid, 0, sizeof processInfo->horizontalGrid);
  s->packageLocatorId = 0xFFFFFFFFu;
  return 0;
}

extern "C" void VMLDeinit(VMLHandle *handle) {
  VMLState *s = VMLStateOf(handle);
  if (!s) return;
  FUTDeinitDynamicStore(&s->store);
  FUTFreeImp(&s->groupStackMemory, reinterpret_cast<void **>(&s->groupStack));
  for (uint16_t i = 0; s->drawings && i < s->drawingCount; ++i) destroyDrawing(s->drawings[i]);
  // A package stream that the state does not own is left open for its owner.
  if (s->ownsPackageStream) closeStream(s->packageStream);
  FUTFreeImp(&s->drawingsMemory, reinterpret_cast<void **>(&s->drawings));
  FUTFreeImp(&s->pointListMemory, reinterpret_cast<void **>(&s->pointList));
  FUTFreeImp(&s->pathBufferMemory, reinterpret_cast<void **>(&s->pathBuffer));
  FUTFreeImp(&s->stringPoolMemory, reinterpret_cast<void **>(&s->stringPool));
  // Copied out first, because the free releases the very block that holds this field.
  SYSHANDLE memory = s->stateMemory;
  FUTFreeImp(&memory, reinterpret_cast<void **>(&handle->state));
}

extern "C" void VMLSetEncrypted(VMLHandle *handle, uint16_t flag) {
  if (VMLState *s = VMLStateOf(handle)) s->encrypted = flag;
}

extern "C" void VMLSetPackageLocatorId(VMLHandle *handle, uint32_t id) {
  if (VMLState *s = VMLStateOf(handle)) s->packageLocatorId = id;
}

extern "C" void VMLSetLegacyDocTextInfo(VMLHandle *handle, LegacyDocTextInfo *info) {
  if (VMLState *s = VMLStateOf(handle)) s->legacyTextInfo = info;
}

extern "C" void VMLSetVerticalGrid(VMLHandle *handle, uint32_t a, uint32_t b, uint32_t c) {
  // The values go to the caller's process info, not into the state, so they remain there after
  // VMLDeinit.
  if (VMLState *s = VMLStateOf(handle)) {
    uint32_t *grid = s->processInfo->verticalGrid;
    grid[0] = a, grid[1] = b, grid[2] = c;
  }
}

extern "C" void VMLSetHorizontalGrid(VMLHandle *handle, uint32_t a, uint32_t b, uint32_t c) {
  if (VMLState *s = VMLStateOf(handle)) {
    uint32_t *grid = s->processInfo->horizontalGrid;
    grid[0] = a, grid[1] = b, grid[2] = c;
  }
}

extern "C" int16_t VMLSaveData(VMLHandle *handle, uint16_t level) {
  VMLState *s = VMLStateOf(handle);
  if (!s) return kVmlBadArgument;
  const uint16_t frames = reachableFrames(s);
  const int16_t status = FUTSaveDynamicVar(&s->store, s->groupStackVar, level, s->groupStackMemory,
                                           static_cast<uint32_t>(frames) * sizeof(VMLGroupFrame));
  // The next push grows the block, so that the frames kept for this level
  // are never written over.
  s->processInfo->groupCapacity = frames;
  return status;
}

extern "C" int16_t VMLRestoreData(VMLHandle *handle, uint16_t level) {
  VMLState *s = VMLStateOf(handle);
  if (!s) return kVmlBadArgument;
  uint32_t bytes = 0;
  const int16_t status = futRestoreDynamicVar(&s->store, s->groupStackVar, level, &s->groupStackMemory, &bytes);
  // Only this status leaves the stack pointers as they are. Any other result, failures included,
  // goes through the reset below.
  if (status == kVmlBadArgument) return status;
  // The store freed the block that was there: nothing may point into it.
  s->groupStack = nullptr;
  s->groupSpace = nullptr;
  s->groupBox = nullptr;
  // The size comes from the bytes restored. The group count is not touched here; the next lock
  // cuts it down if it exceeds these frames.
  s->groupStackFrames = s->groupStackMemory ? static_cast<uint16_t>(bytes / sizeof(VMLGroupFrame)) : 0;
  return status;
}

// Brings the counts in the process info into line with the real block, then points groupSpace and
// groupBox at the top frame. With 3 frames held, a count of 5 becomes 3. Repeated calls take only
// one lock, as a block already locked is not locked again.
VMLGroupFrame *VMLLockGroupStack(VMLState *s) {
  VMLProcessInfo *p = s->processInfo;
  if (p->groupCapacity > s->groupStackFrames) p->groupCapacity = s->groupStackFrames;
  if (p->groupCount > s->groupStackFrames) p->groupCount = s->groupStackFrames;
  if (s->groupStackMemory && !s->groupStack)
    s->groupStack = static_cast<VMLGroupFrame *>(SYSNativeLock(s->groupStackMemory));
  s->groupSpace = nullptr;
  s->groupBox = nullptr;
  // An empty stack has no top frame, so both pointers stay null and count - 1 is never formed from
  // 0.
  if (s->groupStack && p->groupCount) {
    VMLGroupFrame &top = s->groupStack[p->groupCount - 1];
    s->groupSpace = &top.space;
    s->groupBox = &top.box;
  }
  return s->groupStack;
}

// The space and box pointers lead into the block, so they are dropped together with the lock.
void VMLUnlockGroupStack(VMLState *s) {
  if (s->groupStack) SYSNativeUnlock(s->groupStackMemory);
  s->groupStack = nullptr;
  s->groupSpace = nullptr;
  s->groupBox = nullptr;
}

// Makes room for one more frame but leaves the group count to the caller. Frame pointers taken
// before the call must be fetched again, since a resize can move the block.
int16_t VMLGrowGroupStack(VMLState *s) {
  VMLProcessInfo *p = s->processInfo;
  VMLLockGroupStack(s);
  if (p->groupCount < p->groupCapacity) return 0;
  const uint32_t frames = static_cast<uint32_t>(p->groupCapacity) + kGroupStackGrowth;
  if (frames > kVmlMaxGroupFrames) return kVmlNoMemory;
  // Resized in place: the frames held keep their content, and a failed
  // resize keeps the old block (a block that cannot be locked again is gone).
  void *address = s->groupStack;
  const int32_t status = FUTAllocImp(&s->groupStackMemory, &address, frames * sizeof(VMLGroupFrame));
  s->groupStack = static_cast<VMLGroupFrame *>(address);
  if (status == 0) {
    s->groupStackFrames = static_cast<uint16_t>(frames);
    p->groupCapacity = static_cast<uint16_t>(frames);
  } else if (!s->groupStackMemory) {
    // With the block gone, zero frames here makes the lock below cut count and capacity to 0 as
    // well.
    s->groupStackFrames = 0;
  }
  // Sets the space and box pointers again from the address the block has now.
  VMLLockGroupStack(s);
  return status == 0 ? 0 : kVmlNoMemory;
}
