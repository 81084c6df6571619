/*
 * Checks a store of variables that keep byte snapshots by level, through its C calls and a few of
 * its fields. The fixture gives each test a store with one variable and counts native memory
 * blocks around it, so a leak fails the test that caused it. Helpers wrap test bytes in handles
 * for a save and turn restored handles back into strings. Failures are brought in from outside the
 * store: a nothrow new that fails once, a native reallocation or lock that fails on demand, or a
 * stream swapped for one that moves nothing.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>

#include "fut.h"
#include "ut_mem.h"

// The temporary streams behind the store come from nothrow new; a test makes
// the next one fail to see what the store does without its stream.
namespace {
bool failNextNothrowNew = false;
}

// Replaces the nothrow form for the whole test program. The flag clears itself, so one allocation
// fails per arming; the others go through plain new, whose exception must be caught here because
// this function is noexcept.
void *operator new(std::size_t size, const std::nothrow_t &) noexcept {
  if (failNextNothrowNew) {
    failNextNothrowNew = false;
    return nullptr;
  }
  try {
    return ::operator new(size);
  } catch (...) {
    return nullptr;
  }
}

namespace {

SYSHANDLE blockOf(const std::string &bytes) {
  SYSHANDLE h = SYSNativeAlloc(bytes.size());
  std::memcpy(SYSNativeLock(h), bytes.data(), bytes.size());
  SYSNativeUnlock(h);
  return h;
}

// Copies before unlocking; n must not exceed the block, whose size is not asked.
std::string bytesOf(SYSHANDLE h, size_t n) {
  std::string s(static_cast<const char *>(SYSNativeLock(h)), n);
  SYSNativeUnlock(h);
  return s;
}

class Store : public ::testing::Test {
 protected:
  void SetUp() override {
    // Taken before the store exists, so that its own tables count as leaks if they outlive it.
    live = SYSNativeTestLiveBlocks();
    ASSERT_EQ(FUTInitDynamicStore(&store), 0);
    ASSERT_EQ(FUTCreateDynamicVar(&store, &var), 0);
  }
  void TearDown() override {
    // Drops a failure that a test left armed before the clean-up can run into it.
    SYSNativeTestFailNth(0, 0);
    FUTDeinitDynamicStore(&store);
    EXPECT_EQ(SYSNativeTestLiveBlocks(), live);
  }
  // The block is freed right after the call, so a later restore can only succeed from a copy the
  // store made.
  int16_t save(uint16_t level, const std::string &bytes) {
    SYSHANDLE h = blockOf(bytes);
    int16_t status = FUTSaveDynamicVar(&store, var, level, h, static_cast<uint32_t>(bytes.size()));
    SYSNativeFree(h);
    return status;
  }
  // What a restore at the level gives back ("-" for no block).
  std::string restore(uint16_t level, size_t n) {
    SYSHANDLE h = 0;
    EXPECT_EQ(FUTRestoreDynamicVar(&store, var, level, &h), 0);
    if (!h) return "-";
    std::string s = bytesOf(h, n);
    SYSNativeFree(h);
    return s;
  }
  // Leaves the variable table locked: the caller unlocks store.varTable when done with the
  // reference.
  FUTDynamicVar &variable(uint16_t id) { return static_cast<FUTDynamicVar *>(SYSNativeLock(store.varTable))[id]; }

  uint64_t live = 0;
  FUTDynamicStore store{};
  uint16_t var = FUT_NO_VAR;
};

TEST_F(Store, KeepsTheFirstCopyOfALevelAndRestoresExactLevels) {
  EXPECT_EQ(save(3, "first"), 0);
  EXPECT_EQ(save(3, "other"), 0);
  EXPECT_EQ(restore(3, 5), "first");
  EXPECT_EQ(save(5, "fifth"), 0);
  EXPECT_EQ(save(4, "late4"), 0);  // below the newest level: not taken
  struct {
    uint16_t level;
    const char *expect;
  } cases[] = {{0, "-"}, {2, "-"}, {3, "first"}, {4, "-"}, {5, "fifth"}, {6, "-"}};
  for (const auto &c : cases) EXPECT_EQ(restore(c.level, 5), c.expect) << "level " << c.level;
}

TEST_F(Store, SizeZeroAndLevelZeroSaveNothing) {
  SYSHANDLE h = blockOf("x");
  EXPECT_EQ(FUTSaveDynamicVar(&store, var, 2, h, 0), 0);
  EXPECT_EQ(FUTSaveDynamicVar(&store, var, 0, h, 1), 0);
  SYSNativeFree(h);
  EXPECT_EQ(restore(2, 1), "-");
  EXPECT_EQ(restore(0, 1), "-");
}

TEST_F(Store, RestoreFreesTheHeldBlockAlsoWhenNothingIsFound) {
  SYSHANDLE held = SYSNativeAlloc(8);
  // Counts the held block, so one fewer afterwards means it was freed and nothing came in its
  // place.
  const uint64_t before = SYSNativeTestLiveBlocks();
  EXPECT_EQ(FUTRestoreDynamicVar(&store, var, 7, &held), 0);
  EXPECT_EQ(held, 0u);
  EXPECT_EQ(SYSNativeTestLiveBlocks(), before - 1);
}

TEST_F(Store, TablesGrowBeyondTheirFirstRoom) {
  for (uint16_t level = 1; level <= 9; ++level) ASSERT_EQ(save(level, "s" + std::to_string(level)), 0);
  EXPECT_EQ(variable(var).snapshotCapacity, 16);
  SYSNativeUnlock(store.varTable);
  for (uint16_t level = 1; level <= 9; ++level) EXPECT_EQ(restore(level, 2), "s" + std::to_string(level));

  uint16_t ids[4];
  // With the fixture's variable these make five, one more than the four the table first has room
  // for.
  for (uint16_t &id : ids) ASSERT_EQ(FUTCreateDynamicVar(&store, &id), 0);
  EXPECT_EQ(ids[0], 1);
  EXPECT_EQ(ids[3], 4);
  EXPECT_EQ(store.varCapacity, 8);
  EXPECT_EQ(restore(9, 2), "s9");
}

TEST_F(Store, BadArguments) {
  SYSHANDLE h = blockOf("x"), out = 0;
  EXPECT_EQ(FUTInitDynamicStore(nullptr), 15);
  EXPECT_EQ(FUTCreateDynamicVar(nullptr, &var), 15);
  EXPECT_EQ(FUTCreateDynamicVar(&store, nullptr), 15);
  EXPECT_EQ(FUTSaveDynamicVar(nullptr, var, 1, h, 1), 15);
  EXPECT_EQ(FUTSaveDynamicVar(&store, var, 1, 0, 1), 15);
  EXPECT_EQ(FUTSaveDynamicVar(&store, 1, 1, h, 1), 15);
  EXPECT_EQ(FUTSaveDynamicVar(&store, FUT_NO_VAR, 1, h, 1), 15);
  EXPECT_EQ(FUTRestoreDynamicVar(&store, FUT_NO_VAR, 1, &out), 15);
  EXPECT_EQ(FUTRestoreDynamicVar(&store, var, 1, nullptr), 15);
  SYSNativeFree(h);
  FUTDeinitDynamicStore(nullptr);
}

// Without its stream a variable gets no id: the next variable must not be
// given the same one, and the missing one can be neither saved nor restored.
TEST_F(Store, AFailedStreamLeavesNoIdBehind) {
  // Starting at 7 shows that a failed create overwrites the id.
  uint16_t failed = 7, next = 7;
  failNextNothrowNew = true;
  EXPECT_NE(FUTCreateDynamicVar(&store, &failed), 0);
  // Disarms the flag in case the create never reached a nothrow new.
  failNextNothrowNew = false;
  EXPECT_EQ(failed, FUT_NO_VAR);
  ASSERT_EQ(FUTCreateDynamicVar(&store, &next), 0);
  EXPECT_EQ(next, 1);
  SYSHANDLE h = blockOf("abc"), out = 0;
  EXPECT_EQ(FUTSaveDynamicVar(&store, failed, 1, h, 3), 15);
  EXPECT_EQ(FUTRestoreDynamicVar(&store, failed, 1, &out), 15);
  EXPECT_EQ(FUTSaveDynamicVar(&store, next, 1, h, 3), 0);
  EXPECT_EQ(FUTSaveDynamicVar(&store, var, 1, h, 1), 0);
  SYSNativeFree(h);
  EXPECT_EQ(FUTRestoreDynamicVar(&store, next, 1, &out), 0);
  EXPECT_EQ(bytesOf(out, 3), "abc");
  SYSNativeFree(out);
  EXPECT_EQ(restore(1, 1), "a");
}

TEST_F(Store, MemoryFailuresKeepEarlierContent) {
  ASSERT_EQ(save(1, "one"), 0);
  uint16_t ids[3];
  // Fills the four places, so the next create has to reallocate.
  for (uint16_t &id : ids) ASSERT_EQ(FUTCreateDynamicVar(&store, &id), 0);
  uint16_t extra = 0;
  SYSNativeTestFailNth(SYS_NATIVE_FAIL_REALLOC, 1);  // the variable table is full: it must grow
  EXPECT_EQ(FUTCreateDynamicVar(&store, &extra), 13);
  EXPECT_EQ(extra, FUT_NO_VAR);
  EXPECT_EQ(store.varCount, 4);
  EXPECT_EQ(store.varCapacity, 4);
  SYSHANDLE h = blockOf("two");
  for (uint32_t nth : {1u, 2u, 3u}) {  // variable table, snapshot table, the block
    SYSNativeTestFailNth(SYS_NATIVE_FAIL_LOCK, nth);
    EXPECT_EQ(FUTSaveDynamicVar(&store, var, 2, h, 3), 257) << nth;
  }
  SYSNativeTestFailNth(0, 0);
  SYSNativeFree(h);
  EXPECT_EQ(restore(1, 3), "one");
  // Level 2 can still be saved, since the failed saves did not make it count as taken.
  EXPECT_EQ(save(2, "two"), 0);
  EXPECT_EQ(restore(2, 3), "two");
}

// A stream that claims success for everything but moves nothing.
int32_t stalledWrite(HIOFILE, const void *, uint32_t, uint32_t *done) {
  // Stores zero as the count and returns that same zero as the status, which reads as success.
  return *done = 0;
}
int32_t stalledRead(HIOFILE, void *, uint32_t, uint32_t *done) {
  return *done = 0;
}
int32_t anySeek(HIOFILE, uint32_t, int64_t) {
  return 0;
}
int32_t anyTell(HIOFILE, uint32_t *position) {
  return *position = 0;
}

TEST_F(Store, CopiesEndWhenTheStreamMakesNoProgress) {
  ASSERT_EQ(save(1, "kept"), 0);
  IOFILE stalled{};
  stalled.read = stalledRead;
  stalled.write = stalledWrite;
  stalled.seek = anySeek;
  stalled.tell = anyTell;
  // The table stays locked until the unlock below; v is not used after it.
  FUTDynamicVar &v = variable(var);
  HIOFILE real = v.varStream;
  v.varStream = &stalled;
  EXPECT_EQ(save(2, "lost"), FUT_ERR_STREAM_STALLED);
  EXPECT_EQ(v.lastSavedLevel, 1);
  EXPECT_EQ(restore(1, 4), "-");
  // The real stream has to be back before teardown, which must not meet the local one.
  v.varStream = real;
  SYSNativeUnlock(store.varTable);
  EXPECT_EQ(restore(1, 4), "kept");
}

}  // namespace
