#include "fut_store.h"

#include <cstring>

namespace {

constexpr int16_t kBadArgument = 15;
constexpr int16_t kNoMemory = 13;
constexpr int16_t kLockFailed = 257;
constexpr uint16_t kVarGrowth = 4;
constexpr uint16_t kSnapshotGrowth = 8;

// Makes room for one more element in a table that is kept unlocked between
// calls. A failed growth changes nothing, so every earlier element stays
// usable. Capacities are 16-bit and a variable id of 0xFFFF means none: a
// table never grows past 0xFFFF elements.
bool reserveOne(SYSHANDLE &table, uint16_t count, uint16_t &capacity, uint16_t step, uint32_t elementSize) {
  if (table && count < capacity) return true;
  uint32_t room = table ? capacity : 0;
  if (room + step > 0xFFFFu) return false;
  void *address = nullptr;
  int32_t status = FUTArrayReserve(&table, &address, &room, room + 1, step, elementSize);
  if (address) SYSNativeUnlock(table);
  if (status != 0) return false;
  capacity = static_cast<uint16_t>(room);
  return true;
}

// Moves `size` bytes through a stream slot, continuing after short transfers.
// A transfer that reports success without moving anything would repeat
// forever; it ends the copy instead.
template <class Slot, class Byte>
int16_t transferAll(HIOFILE stream, Slot slot, Byte *bytes, uint32_t size) {
  uint32_t done = 0;
  while (done < size) {
    uint32_t moved = 0;
    int32_t status = slot(stream, bytes + done, size - done, &moved);
    if (status != 0) return static_cast<int16_t>(status);
    if (moved == 0) return FUT_ERR_STREAM_STALLED;
    done += moved < size - done ? moved : size - done;
  }
  return 0;
}

// The variable table, locked, or null; `status` says why not.
FUTDynamicVar *lockVars(FUTDynamicStore *store, int16_t &status) {
  auto *vars = static_cast<FUTDynamicVar *>(SYSNativeLock(store->varTable));
  status = vars ? 0 : kLockFailed;
  return vars;
}

int16_t appendSnapshot(FUTDynamicVar &v, uint16_t level, SYSHANDLE block, uint32_t size, bool &saved) {
  if (!reserveOne(v.snapshotTable, v.snapshotCount, v.snapshotCapacity, kSnapshotGrowth, sizeof(FUTSnapshot)))
    return kNoMemory;
  auto *snapshots = static_cast<FUTSnapshot *>(SYSNativeLock(v.snapshotTable));
  if (!snapshots) return kLockFailed;
  FUTSnapshot &entry = snapshots[v.snapshotCount];
  std::memset(&entry, 0, sizeof entry);
  int16_t status = kLockFailed;
  if (const auto *bytes = static_cast<const uint8_t *>(SYSNativeLock(block))) {
    status = static_cast<int16_t>(v.varStream->seek(v.varStream, IO_SEEK_END, 0));
    if (status == 0) status = static_cast<int16_t>(v.varStream->tell(v.varStream, &entry.streamOffset));
    if (status == 0) status = transferAll(v.varStream, v.varStream->write, bytes, size);
    if (status == 0) {
      entry.byteCount = size;
      entry.saveLevel = level;
      v.lastSavedLevel = level;
      v.snapshotCount++;
      saved = true;
    }
    SYSNativeUnlock(block);
  }
  SYSNativeUnlock(v.snapshotTable);
  return status;
}

// A fresh unlocked block holding the snapshot, or 0 when it cannot be read back.
SYSHANDLE readSnapshot(HIOFILE stream, const FUTSnapshot &snapshot) {
  SYSHANDLE block = SYSNativeAlloc(snapshot.byteCount ? snapshot.byteCount : 1);
  if (!block) return 0;
  auto *bytes = static_cast<uint8_t *>(SYSNativeLock(block));
  if (!bytes) {
    SYSNativeFree(block);
    return 0;
  }
  int16_t status = static_cast<int16_t>(stream->seek(stream, IO_SEEK_SET, snapshot.streamOffset));
  if (status == 0) status = transferAll(stream, stream->read, bytes, snapshot.byteCount);
  SYSNativeUnlock(block);
  if (status != 0) {
    SYSNativeFree(block);
    return 0;
  }
  return block;
}

}  // namespace

extern "C" int16_t FUTInitDynamicStore(FUTDynamicStore *store) {
  if (!store) return kBadArgument;
  std::memset(store, 0, sizeof *store);
  return 0;
}

extern "C" int16_t FUTCreateDynamicVar(FUTDynamicStore *store, uint16_t *var) {
  if (!store || !var) return kBadArgument;
  *var = FUT_NO_VAR;
  if (!reserveOne(store->varTable, store->varCount, store->varCapacity, kVarGrowth, sizeof(FUTDynamicVar)))
    return kNoMemory;
  int16_t status;
  FUTDynamicVar *vars = lockVars(store, status);
  if (!vars) return status;
  FUTDynamicVar &v = vars[store->varCount];
  std::memset(&v, 0, sizeof v);
  status = static_cast<int16_t>(IOCreate(&v.varStream, IO_CREATE_TEMP, "IOC", 7));
  // Only a variable that got its stream has an id: handing out the id of a
  // variable that does not count would give the next variable the same one.
  if (status == 0 && !v.varStream) status = kNoMemory;
  if (status == 0) *var = store->varCount++;
  SYSNativeUnlock(store->varTable);
  return status;
}

int16_t futSaveDynamicVar(FUTDynamicStore *store, uint16_t var, uint16_t level, SYSHANDLE block, uint32_t size,
                          bool *saved) {
  *saved = false;
  if (size == 0) return 0;
  if (!store || !block || !store->varTable || var >= store->varCount) return kBadArgument;
  int16_t status;
  FUTDynamicVar *vars = lockVars(store, status);
  if (!vars) return status;
  FUTDynamicVar &v = vars[var];
  if (v.lastSavedLevel < level) status = appendSnapshot(v, level, block, size, *saved);
  SYSNativeUnlock(store->varTable);
  return status;
}

extern "C" int16_t FUTSaveDynamicVar(FUTDynamicStore *store, uint16_t var, uint16_t level, SYSHANDLE block,
                                     uint32_t size) {
  bool saved;
  return futSaveDynamicVar(store, var, level, block, size, &saved);
}

int16_t futRestoreDynamicVar(FUTDynamicStore *store, uint16_t var, uint16_t level, SYSHANDLE *block, uint32_t *size) {
  *size = 0;
  if (!store || !block || var >= store->varCount) return kBadArgument;
  if (*block) {
    SYSNativeFree(*block);
    *block = 0;
  }
  int16_t status;
  FUTDynamicVar *vars = lockVars(store, status);
  if (!vars) return status;
  const FUTDynamicVar &v = vars[var];
  const auto *snapshots = v.lastSavedLevel < level || v.snapshotCount == 0
                              ? nullptr
                              : static_cast<const FUTSnapshot *>(SYSNativeLock(v.snapshotTable));
  if (snapshots) {
    for (uint16_t i = 0; i < v.snapshotCount && snapshots[i].saveLevel <= level; ++i)
      if (snapshots[i].saveLevel == level) {
        *block = readSnapshot(v.varStream, snapshots[i]);
        if (*block) *size = snapshots[i].byteCount;
      }
    SYSNativeUnlock(v.snapshotTable);
  }
  SYSNativeUnlock(store->varTable);
  return 0;
}

extern "C" int16_t FUTRestoreDynamicVar(FUTDynamicStore *store, uint16_t var, uint16_t level, SYSHANDLE *block) {
  uint32_t size;
  return futRestoreDynamicVar(store, var, level, block, &size);
}

extern "C" void FUTDeinitDynamicStore(FUTDynamicStore *store) {
  if (!store || !store->varTable) return;
  auto *vars = static_cast<FUTDynamicVar *>(SYSNativeLock(store->varTable));
  if (!vars) return;
  for (uint16_t i = 0; i < store->varCount; ++i) {
    if (vars[i].varStream) vars[i].varStream->close(vars[i].varStream);
    SYSNativeFree(vars[i].snapshotTable);
  }
  SYSNativeUnlock(store->varTable);
  SYSNativeFree(store->varTable);
  std::memset(store, 0, sizeof *store);
}
