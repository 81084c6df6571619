/*
 * Exercises the helpers that keep a block handle and its locked address as a pair, and the
 * growable arrays that hold such a pair. The shared fixture compares the number of live blocks
 * before and after each test, so a leak is caught without a check of its own. Failures are armed
 * in the native memory layer, the helper is called, and after disarming the tests check that
 * handle, address, count and contents still agree.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "fut.h"

namespace {

struct MemoryPairs : ::testing::Test {
  uint64_t live = 0;
  void SetUp() override { live = SYSNativeTestLiveBlocks(); }
  void TearDown() override {
    // Disarms first, because a failed ASSERT can leave a test before it reaches its own reset, and
    // the failure would carry into the next test.
    SYSNativeTestFailNth(0, 0);
    EXPECT_EQ(SYSNativeTestLiveBlocks(), live) << "a block leaked or was freed twice";
  }
};

TEST_F(MemoryPairs, AllocateResizeAndFree) {
  SYSHANDLE h = 0;
  void *p = nullptr;
  ASSERT_EQ(FUTAllocImp(&h, &p, 4), 0);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(SYSNativeTestLockCount(h), 1u);
  std::memcpy(p, "abcd", 4);
  ASSERT_EQ(FUTAllocImp(&h, &p, 4096), 0);
  EXPECT_EQ(std::memcmp(p, "abcd", 4), 0);
  EXPECT_EQ(SYSNativeTestLockCount(h), 1u);  // unlocked for the resize, locked once again
  // Freeing clears both halves of the pair, which is what makes the repeated call below harmless.
  FUTFreeImp(&h, &p);
  EXPECT_EQ(h, 0u);
  EXPECT_EQ(p, nullptr);
  FUTFreeImp(&h, &p);  // a pair that holds nothing
  FUTFreeImp(nullptr, &p);
  FUTFreeImp(&h, nullptr);
}

TEST_F(MemoryPairs, NullArgumentsAllocateNothing) {
  SYSHANDLE h = 0;
  void *p = nullptr;
  EXPECT_EQ(FUTAllocImp(&h, nullptr, 8), -2);
  EXPECT_EQ(FUTAllocImp(nullptr, &p, 8), -2);
  EXPECT_EQ(h, 0u);
}

// Each row arms one kind of failure for a request of 64 bytes. A failed resize keeps the old
// block, but a failed lock after a successful resize gives the block up and clears the pair. If
// the resize and the lock that follows it both fail, the handle stays and the address is null.
TEST_F(MemoryPairs, FailuresLeaveThePairConsistent) {
  struct Case {
    const char *what;
    bool held;  // the pair already holds a 4-byte block
    uint32_t ops;
    bool sticky;  // every later operation of the kinds fails too
    int32_t status;
    // Whether the handle survives the failure, and whether its block ends up locked with a valid
    // address.
    bool keepsBlock, locked;
  } cases[] = {
      {"first allocation", false, SYS_NATIVE_FAIL_ALLOC, false, -3, false, false},
      {"lock of a new block", false, SYS_NATIVE_FAIL_LOCK, false, -4, false, false},
      {"resize", true, SYS_NATIVE_FAIL_REALLOC, false, -3, true, true},
      {"lock after a resize", true, SYS_NATIVE_FAIL_LOCK, false, -4, false, false},
      {"resize and the lock again", true, SYS_NATIVE_FAIL_REALLOC | SYS_NATIVE_FAIL_LOCK, true, -3, true, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    SYSHANDLE h = 0;
    void *p = nullptr;
    if (c.held) {
      ASSERT_EQ(FUTAllocImp(&h, &p, 4), 0);
      std::memcpy(p, "keep", 4);
    }
    const SYSHANDLE before = h;
    if (c.sticky)
      SYSNativeTestFailFrom(c.ops, 1);
    else
      SYSNativeTestFailNth(c.ops, 1);
    EXPECT_EQ(FUTAllocImp(&h, &p, 64), c.status);
    SYSNativeTestFailNth(0, 0);
    if (c.keepsBlock) {
      EXPECT_EQ(h, before);
      // Never an address into an unlocked block: locked again, or none.
      EXPECT_EQ(p != nullptr, c.locked);
      EXPECT_EQ(SYSNativeTestLockCount(h), c.locked ? 1u : 0u);
      if (p != nullptr) {
        EXPECT_EQ(std::memcmp(p, "keep", 4), 0);
      }
    } else {
      EXPECT_EQ(h, 0u);
      EXPECT_EQ(p, nullptr);
    }
    // In the last case the handle is set while the address is null, and the block must still be
    // released here for the fixture's count to match.
    FUTFreeImp(&h, &p);
  }
}

struct Item {
  uint32_t a, b;
};

TEST_F(MemoryPairs, ArrayAppendsZeroFilledElements) {
  Oa12Array list{};
  for (uint32_t i = 0; i < 5; ++i) {
    void *e = nullptr;
    ASSERT_EQ(FUTArrayAppend(&list, sizeof(Item), &e), 0);
    // Compared with the list's address after the call, since growing may have moved the block.
    EXPECT_EQ(e, static_cast<Item *>(list.items) + i);
    EXPECT_EQ(static_cast<Item *>(e)->a, 0u);
    EXPECT_EQ(static_cast<Item *>(e)->b, 0u);
    static_cast<Item *>(e)->a = i + 1;
    static_cast<Item *>(e)->b = 0xFFFFFFFF;
  }
  EXPECT_EQ(list.count, 5u);
  for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(static_cast<Item *>(list.items)[i].a, i + 1);
  EXPECT_EQ(SYSNativeTestLockCount(list.handle), 1u);
  FUTArrayFree(&list);
  EXPECT_EQ(list.count, 0u);
  EXPECT_EQ(list.handle, 0u);
  EXPECT_EQ(list.items, nullptr);
}

TEST_F(MemoryPairs, FailedAppendKeepsCountBlockAndElements) {
  // Every failure that an append can meet, at every position, once or for
  // good (then the block cannot even be locked again).
  for (int run = 0; run < 6; ++run) {
    // Runs 0 to 2 fail only the nth operation, and runs 3 to 5 fail everything from the nth on.
    // Run 4, for example, gives n = 4 % 3 + 1 = 2 and is sticky.
    const bool sticky = run >= 3;
    const uint32_t n = run % 3 + 1;
    SCOPED_TRACE(testing::Message() << "n " << n << " sticky " << sticky);
    Oa12Array list{};
    for (uint32_t i = 0; i < 3; ++i) {
      void *e = nullptr;
      ASSERT_EQ(FUTArrayAppend(&list, sizeof(Item), &e), 0);
      static_cast<Item *>(e)->a = 10 + i;
    }
    const SYSHANDLE handle = list.handle;
    if (sticky)
      SYSNativeTestFailFrom(SYS_NATIVE_FAIL_ANY, n);
    else
      SYSNativeTestFailNth(SYS_NATIVE_FAIL_ANY, n);
    // Preset to a recognizable address, so a write by the failing call would show.
    void *e = &list;
    const int32_t status = FUTArrayAppend(&list, sizeof(Item), &e);
    SYSNativeTestFailNth(0, 0);
    // Success is allowed, because the append may need fewer than n operations and never meet the
    // failure.
    if (status == 0) {
      EXPECT_EQ(list.count, 4u);
    } else {
      EXPECT_EQ(list.count, 3u);
      EXPECT_EQ(e, &list);  // no element handed out
      EXPECT_EQ(list.handle, handle);
      EXPECT_EQ(SYSNativeTestLockCount(list.handle), list.items != nullptr ? 1u : 0u);
      if (list.items != nullptr) {
        for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(static_cast<Item *>(list.items)[i].a, 10 + i);
      } else if (!sticky) {
        // A teardown still reaches the elements, through the block locked again.
        const auto *elements = static_cast<Item *>(FUTArrayElements(&list));
        ASSERT_NE(elements, nullptr);
        EXPECT_EQ(elements, list.items);
        EXPECT_EQ(elements[2].a, 12u);
        EXPECT_EQ(SYSNativeTestLockCount(list.handle), 1u);
      }
      // The array is still usable.
      ASSERT_EQ(FUTArrayAppend(&list, sizeof(Item), nullptr), 0);
      EXPECT_EQ(list.count, 4u);
      EXPECT_EQ(static_cast<Item *>(list.items)[2].a, 12u);
    }
    FUTArrayFree(&list);
  }
}

// Past 64 elements an array's room doubles: a long array grows a
// logarithmic number of times, and appends within its room need no memory.
TEST_F(MemoryPairs, LongArraysGrowByDoubling) {
  Oa12Array list{};
  for (uint32_t i = 0; i < 65; ++i) {
    void *e = nullptr;
    ASSERT_EQ(FUTArrayAppend(&list, sizeof(Item), &e), 0);
    static_cast<Item *>(e)->a = i;
  }
  EXPECT_EQ(FUTArrayRoom(64), 64u);
  EXPECT_EQ(FUTArrayRoom(65), 128u);
  // The 65th append has already made room for 128, so the next 63 must succeed while every native
  // operation fails, locking included.
  SYSNativeTestFailFrom(SYS_NATIVE_FAIL_ANY, 1);
  for (uint32_t i = 65; i < 128; ++i) {
    void *e = nullptr;
    ASSERT_EQ(FUTArrayAppend(&list, sizeof(Item), &e), 0) << i;
    EXPECT_EQ(static_cast<Item *>(e)->a, 0u);
    static_cast<Item *>(e)->a = i;
  }
  // The 129th needs a larger block: without memory the array stays whole.
  EXPECT_NE(FUTArrayAppend(&list, sizeof(Item), nullptr), 0);
  SYSNativeTestFailNth(0, 0);
  EXPECT_EQ(list.count, 128u);
  // By doubling, the room passes through 256 and 512 and reaches 1024 for these elements.
  for (uint32_t i = 128; i < 1000; ++i) ASSERT_EQ(FUTArrayAppend(&list, sizeof(Item), nullptr), 0);
  for (uint32_t i = 0; i < 128; ++i) EXPECT_EQ(static_cast<Item *>(list.items)[i].a, i);
  EXPECT_EQ(static_cast<Item *>(list.items)[999].a, 0u);
  EXPECT_EQ(FUTArrayRoom(1000), 1024u);
  FUTArrayFree(&list);
}

TEST_F(MemoryPairs, FirstAppendFailuresLeaveAnEmptyArray) {
  // A first append allocates and then locks; a failure at either step must leave no handle behind.
  for (uint32_t ops : {SYS_NATIVE_FAIL_ALLOC, SYS_NATIVE_FAIL_LOCK}) {
    Oa12Array list{};
    SYSNativeTestFailNth(ops, 1);
    EXPECT_NE(FUTArrayAppend(&list, 8, nullptr), 0);
    EXPECT_EQ(list.count, 0u);
    EXPECT_EQ(list.handle, 0u);
    EXPECT_EQ(list.items, nullptr);
  }
  Oa12Array list{};
  EXPECT_EQ(FUTArrayAppend(nullptr, 8, nullptr), -2);
  EXPECT_EQ(FUTArrayAppend(&list, 0, nullptr), -2);
}

TEST_F(MemoryPairs, ReserveGrowsByStepsAndZeroFills) {
  SYSHANDLE h = 0;
  void *p = nullptr;
  uint32_t capacity = 0;
  ASSERT_EQ(FUTArrayReserve(&h, &p, &capacity, 1, 10, sizeof(uint16_t)), 0);
  EXPECT_EQ(capacity, 10u);
  static_cast<uint16_t *>(p)[9] = 7;
  ASSERT_EQ(FUTArrayReserve(&h, &p, &capacity, 10, 10, sizeof(uint16_t)), 0);
  EXPECT_EQ(capacity, 10u);  // enough room already
  // The capacity is rounded up to a whole number of steps: 35 elements in steps of 10 give 40.
  ASSERT_EQ(FUTArrayReserve(&h, &p, &capacity, 35, 10, sizeof(uint16_t)), 0);
  EXPECT_EQ(capacity, 40u);
  const uint16_t *u = static_cast<uint16_t *>(p);
  EXPECT_EQ(u[9], 7);
  for (uint32_t i = 10; i < 40; ++i) EXPECT_EQ(u[i], 0) << i;

  // Unlike FUTAllocImp on its own, a reserve whose lock fails keeps the handle, and the recorded
  // capacity stays at 40 in both cases.
  for (uint32_t ops : {SYS_NATIVE_FAIL_REALLOC, SYS_NATIVE_FAIL_LOCK}) {
    SYSNativeTestFailNth(ops, 1);
    EXPECT_NE(FUTArrayReserve(&h, &p, &capacity, 41, 10, sizeof(uint16_t)), 0);
    EXPECT_EQ(capacity, 40u);
    EXPECT_NE(h, 0u);
  }
  EXPECT_EQ(FUTArrayReserve(&h, &p, &capacity, 41, 0, 2), -2);
  // An owner that freed its block but kept its capacity gets a new block.
  FUTFreeImp(&h, &p);
  // The capacity still says 40 here, so it cannot be taken as room when the handle is 0. The new
  // block is sized afresh, to 10.
  ASSERT_EQ(FUTArrayReserve(&h, &p, &capacity, 1, 10, sizeof(uint16_t)), 0);
  EXPECT_NE(p, nullptr);
  EXPECT_EQ(capacity, 10u);
  EXPECT_EQ(static_cast<uint16_t *>(p)[0], 0);
  // Rounding 4294967295 up to a multiple of 2147483648 gives 4294967296, one more than the
  // capacity can hold.
  EXPECT_EQ(FUTArrayReserve(&h, &p, &capacity, UINT32_MAX, 1u << 31, 2), -3);  // room beyond 32 bits
  FUTFreeImp(&h, &p);
}

}  // namespace
