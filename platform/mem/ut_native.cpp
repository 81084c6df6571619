// Native memory on malloc/realloc, so that the sanitizers see every overflow
// and every use of a freed block. A handle is the address of a small header
// that stays put while the data block may move on re-allocation.
//
// Arrays grow an element at a time through re-allocation; a block that grows
// keeps room to grow into (half as much again as it asked for), so that the next growths are
// no copies. A sanitizer build keeps every block at its exact size, moved on
// every re-allocation as its allocator does, so that an overflow into the
// room and a use of an address from before a re-allocation are both seen.
#include <atomic>
#include <cstdlib>

#include "ut_mem.h"

#if defined(__SANITIZE_ADDRESS__)
#define QV_EXACT_BLOCKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_EXACT_BLOCKS 1
#endif
#endif
#ifndef QV_EXACT_BLOCKS
#define QV_EXACT_BLOCKS 0
#endif

namespace {

constexpr uint32_t kLive = 0x4E415456u;  // marks a header that has not been freed

struct Block {
  uint32_t magic;
  uint32_t locks;
  uint64_t size;
  uint64_t capacity;  // bytes the data block holds, at least size
  void *data;
};

// Test support only: the failure hook is per thread so parallel suites cannot
// trip each other; the live count is shared and only ever read by tests.
thread_local uint32_t tFailOps = 0;
thread_local uint32_t tFailCountdown = 0;
thread_local bool tFailSticky = false;
std::atomic<uint64_t> gLiveBlocks{0};

bool injectedFailure(uint32_t op) {
  if (tFailCountdown == 0 || (tFailOps & op) == 0) return false;
  if (tFailCountdown > 1) {
    --tFailCountdown;
    return false;
  }
  if (!tFailSticky) {
    tFailCountdown = 0;
    tFailOps = 0;
  }
  return true;
}

Block *blockOf(SYSHANDLE handle) {
  Block *b = reinterpret_cast<Block *>(static_cast<uintptr_t>(handle));
  return (b != nullptr && b->magic == kLive) ? b : nullptr;
}

// malloc(0) may legally return null; a block of no bytes still needs an address.
size_t byteCount(uint64_t size) {
  return size == 0 ? 1 : static_cast<size_t>(size);
}

}  // namespace

extern "C" {

SYSHANDLE SYSNativeAlloc(uint64_t size) {
  if (size > SIZE_MAX || injectedFailure(SYS_NATIVE_FAIL_ALLOC)) return 0;
  Block *b = static_cast<Block *>(std::malloc(sizeof(Block)));
  if (b == nullptr) return 0;
  b->data = std::malloc(byteCount(size));
  if (b->data == nullptr) {
    std::free(b);
    return 0;
  }
  b->magic = kLive;
  b->locks = 0;
  b->size = size;
  b->capacity = size;
  gLiveBlocks.fetch_add(1, std::memory_order_relaxed);
  return static_cast<SYSHANDLE>(reinterpret_cast<uintptr_t>(b));
}

SYSHANDLE SYSNativeReAlloc(SYSHANDLE handle, uint64_t size) {
  Block *b = blockOf(handle);
  if (b == nullptr || b->locks != 0 || size > SIZE_MAX) return 0;
  if (injectedFailure(SYS_NATIVE_FAIL_REALLOC)) return 0;
  uint64_t capacity = size;
  if (!QV_EXACT_BLOCKS) {
    // Within the room, and not so far below it that the room would be mostly idle: no copy.
    if (size <= b->capacity && size >= b->capacity / 2) {
      b->size = size;
      return handle;
    }
    if (size > b->capacity && size / 2 <= SIZE_MAX - size) capacity = size + size / 2;
  }
  void *grown = std::realloc(b->data, byteCount(capacity));
  if (grown == nullptr && capacity > size) grown = std::realloc(b->data, byteCount(capacity = size));
  if (grown == nullptr) return 0;
  b->data = grown;
  b->size = size;
  b->capacity = capacity;
  return handle;
}

void *SYSNativeLock(SYSHANDLE handle) {
  Block *b = blockOf(handle);
  if (b == nullptr || b->locks == UINT32_MAX || injectedFailure(SYS_NATIVE_FAIL_LOCK)) return nullptr;
  ++b->locks;
  return b->data;
}

void SYSNativeUnlock(SYSHANDLE handle) {
  Block *b = blockOf(handle);
  if (b != nullptr && b->locks != 0) --b->locks;
}

void SYSNativeFree(SYSHANDLE handle) {
  Block *b = blockOf(handle);
  if (b == nullptr) return;
  b->magic = 0;
  std::free(b->data);
  std::free(b);
  gLiveBlocks.fetch_sub(1, std::memory_order_relaxed);
}

void SYSNativeTestFailNth(uint32_t ops, uint32_t n) {
  tFailOps = n == 0 ? 0 : ops;
  tFailCountdown = n;
  tFailSticky = false;
}

void SYSNativeTestFailFrom(uint32_t ops, uint32_t n) {
  SYSNativeTestFailNth(ops, n);
  tFailSticky = n != 0;
}

uint64_t SYSNativeTestLiveBlocks(void) {
  return gLiveBlocks.load(std::memory_order_relaxed);
}

uint32_t SYSNativeTestLockCount(SYSHANDLE handle) {
  Block *b = blockOf(handle);
  return b == nullptr ? 0 : b->locks;
}

}  // extern "C"
