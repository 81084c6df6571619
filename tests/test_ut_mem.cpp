/*
 * Checks memory that is reached through handles: allocation returns a handle, locking it gives the
 * address, and re-allocation needs the block unlocked. Lock counts and the number of live blocks
 * are observed through test functions. A process-wide hook can make a chosen operation fail, and
 * the tests use it to see what callers are left with afterwards.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "ut_mem.h"

namespace {

// The failure hook is global, so it is disarmed after each test, even one that an ASSERT ended
// early.
struct NativeMemory : ::testing::Test {
  void TearDown() override { SYSNativeTestFailNth(0, 0); }
};

TEST_F(NativeMemory, LocksNestAndKeepTheAddress) {
  // Blocks from elsewhere may already be live, so the count is compared with this starting value
  // and not with zero.
  const uint64_t live = SYSNativeTestLiveBlocks();
  SYSHANDLE h = SYSNativeAlloc(16);
  ASSERT_NE(h, 0u);
  EXPECT_EQ(SYSNativeTestLiveBlocks(), live + 1);
  void *a = SYSNativeLock(h);
  void *b = SYSNativeLock(h);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_EQ(SYSNativeTestLockCount(h), 2u);
  SYSNativeUnlock(h);
  EXPECT_EQ(SYSNativeTestLockCount(h), 1u);
  // Still locked once: re-allocation is refused and the block is untouched.
  std::memcpy(a, "0123456789abcdef", 16);
  EXPECT_EQ(SYSNativeReAlloc(h, 64), 0u);
  EXPECT_EQ(std::memcmp(a, "0123456789abcdef", 16), 0);
  SYSNativeUnlock(h);
  SYSNativeUnlock(h);  // an extra unlock does nothing
  EXPECT_EQ(SYSNativeTestLockCount(h), 0u);
  SYSNativeFree(h);
  EXPECT_EQ(SYSNativeTestLiveBlocks(), live);
}

TEST_F(NativeMemory, ReAllocationKeepsContent) {
  SYSHANDLE h = SYSNativeAlloc(4);
  std::memcpy(SYSNativeLock(h), "abcd", 4);
  SYSNativeUnlock(h);
  // Once this succeeds, `g` replaces `h`, and the old handle is not used again.
  SYSHANDLE g = SYSNativeReAlloc(h, 1 << 20);
  ASSERT_NE(g, 0u);
  char *p = static_cast<char *>(SYSNativeLock(g));
  EXPECT_EQ(std::memcmp(p, "abcd", 4), 0);
  p[(1 << 20) - 1] = 'z';  // the whole new size is usable
  SYSNativeUnlock(g);
  g = SYSNativeReAlloc(g, 2);
  EXPECT_EQ(std::memcmp(SYSNativeLock(g), "ab", 2), 0);
  SYSNativeFree(g);  // freeing a locked block is allowed
}

TEST_F(NativeMemory, HookFailsOnlyTheNthOperationOfItsKinds) {
  struct Case {
    // `ops` selects the kinds of operation that count and `n`, starting at 1, the one that fails;
    // the flags give the expected outcome.
    uint32_t ops, n;
    bool allocFails, reallocFails, lockFails;
  } cases[] = {
      {SYS_NATIVE_FAIL_ALLOC, 1, true, false, false},
      {SYS_NATIVE_FAIL_REALLOC, 1, false, true, false},
      {SYS_NATIVE_FAIL_LOCK, 1, false, false, true},
      {SYS_NATIVE_FAIL_ANY, 2, false, true, false},   // alloc, then realloc is the 2nd
      {SYS_NATIVE_FAIL_ANY, 5, false, false, false},  // beyond the four operations
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.ops * 10 + c.n);
    SYSNativeTestFailNth(c.ops, c.n);
    SYSHANDLE h = SYSNativeAlloc(8);
    EXPECT_EQ(h == 0, c.allocFails);
    // A second attempt supplies the block the remaining steps need when the first was the one made
    // to fail.
    if (h == 0) h = SYSNativeAlloc(8);
    SYSHANDLE g = SYSNativeReAlloc(h, 32);
    EXPECT_EQ(g == 0, c.reallocFails);
    // A failed re-allocation leaves the old block valid, so `h` is kept in that case.
    if (g != 0) h = g;
    void *p = SYSNativeLock(h);
    EXPECT_EQ(p == nullptr, c.lockFails);
    // The failure was a single one: the same operations succeed again.
    EXPECT_NE(SYSNativeLock(h), nullptr);
    SYSNativeFree(h);
    SYSNativeTestFailNth(0, 0);
  }
}

TEST_F(NativeMemory, NullAndZeroSizedHandles) {
  EXPECT_EQ(SYSNativeLock(0), nullptr);
  EXPECT_EQ(SYSNativeReAlloc(0, 8), 0u);
  SYSNativeUnlock(0);
  SYSNativeFree(0);
  // A size of zero still gives a real handle with a lockable address, so 0 is left to mean
  // failure.
  SYSHANDLE h = SYSNativeAlloc(0);
  ASSERT_NE(h, 0u);
  EXPECT_NE(SYSNativeLock(h), nullptr);
  SYSNativeFree(h);
}

}  // namespace
