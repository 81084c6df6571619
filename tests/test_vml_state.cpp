// The VML reader's state: creation and teardown, the settings, and the group
// stack kept and brought back at host save levels.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "support_recorder.h"
#include "support_vml.h"
#include "ut_mem.h"

namespace {

// Drives the VML reader's state through its init, setter, save and restore calls and checks the
// fields they leave behind. The group stack is split in two: the frames sit in a block that the
// state holds, while their count and capacity sit in the process record that the caller owns, so a
// test has to bring back both halves together. Frames go in through pushFrame and are read back
// through markers. The fixture compares the number of live blocks before and after a test, so a
// leak on a failure path fails the test as well.
class VmlState : public RecordingHostTest {
 protected:
  void SetUp() override { liveBlocks = SYSNativeTestLiveBlocks(); }
  void TearDown() override {
    // Disarms a failure that a test armed but did not use up, so that it cannot hit a later test.
    SYSNativeTestFailNth(0, 0);
    // Sessions are locals of the test body and are gone by now, so the count must be back where
    // SetUp found it.
    EXPECT_EQ(SYSNativeTestLiveBlocks(), liveBlocks);
    RecordingHostTest::TearDown();
  }
  uint64_t liveBlocks = 0;
};

TEST_F(VmlState, InitSetsUpAndDeinitClearsTheHandle) {
  VMLHandle handle{};
  VMLProcessInfo info{};
  EXPECT_EQ(VMLInitImp(&handle, nullptr, 0, host.table(), host.word1(), host.word2()), 15);
  EXPECT_EQ(VMLInitImp(nullptr, &info, 0, host.table(), host.word1(), host.word2()), 15);
  EXPECT_EQ(handle.state, nullptr);

  // The grids and the result flags start with junk, so the zeros checked below can only come from
  // VMLInitImp.
  std::memset(info.verticalGrid, 0xAB, sizeof info.verticalGrid);
  std::memset(info.horizontalGrid, 0xAB, sizeof info.horizontalGrid);
  handle.resultFlags = 3;
  ASSERT_EQ(VMLInitImp(&handle, &info, VML_MODE_SPREADSHEET, host.table(), host.word1(), host.word2()), 0);
  VMLState *s = handle.state;
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(handle.resultFlags, 0u);
  // The state keeps the addresses of the handle and the process record, so both must outlive it;
  // the host table is compared by content.
  EXPECT_EQ(s->handle, &handle);
  EXPECT_EQ(s->processInfo, &info);
  EXPECT_EQ(s->mode, VML_MODE_SPREADSHEET);
  EXPECT_EQ(s->packageLocatorId, 0xFFFFFFFFu);
  EXPECT_EQ(s->hostWord1, host.word1());
  EXPECT_EQ(std::memcmp(&s->hostTable, host.table(), sizeof s->hostTable), 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(info.verticalGrid[i] | info.horizontalGrid[i], 0u);
  EXPECT_NE(s->groupStackVar, FUT_NO_VAR);

  VMLDeinit(&handle);
  EXPECT_EQ(handle.state, nullptr);
  VMLDeinit(&handle);  // a handle without state is left alone
  VMLDeinit(nullptr);
}

TEST_F(VmlState, InitReturnsTheAllocationStatus) {
  VMLHandle handle{};
  VMLProcessInfo info{};
  SYSNativeTestFailNth(SYS_NATIVE_FAIL_ALLOC, 1);
  EXPECT_EQ(VMLInitImp(&handle, &info, 0, host.table(), host.word1(), host.word2()), -3);
  EXPECT_EQ(handle.state, nullptr);
  // Here the allocation succeeds and its lock fails. The handle must stay empty, and the block
  // already allocated must be released, which the count in TearDown checks.
  SYSNativeTestFailNth(SYS_NATIVE_FAIL_LOCK, 1);
  EXPECT_EQ(VMLInitImp(&handle, &info, 0, host.table(), host.word1(), host.word2()), -4);
  EXPECT_EQ(handle.state, nullptr);
}

TEST_F(VmlState, SettersStoreTheirValuesAndIgnoreAHandleWithoutState) {
  VmlSession vml(host);
  VMLSetEncrypted(vml.handle(), 1);
  VMLSetPackageLocatorId(vml.handle(), 7);
  // The cast only yields a non-null address to compare with; the test itself never reads through
  // it.
  auto *info = reinterpret_cast<LegacyDocTextInfo *>(&vml);
  VMLSetLegacyDocTextInfo(vml.handle(), info);
  VMLSetVerticalGrid(vml.handle(), 1, 2, 3);
  VMLSetHorizontalGrid(vml.handle(), 4, 5, 6);
  EXPECT_EQ(vml.state()->encrypted, 1);
  EXPECT_EQ(vml.state()->packageLocatorId, 7u);
  EXPECT_EQ(vml.state()->legacyTextInfo, info);
  EXPECT_EQ(std::vector<uint32_t>(vml.info().verticalGrid, vml.info().verticalGrid + 3),
            (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_EQ(std::vector<uint32_t>(vml.info().horizontalGrid, vml.info().horizontalGrid + 3),
            (std::vector<uint32_t>{4, 5, 6}));

  // Setters return nothing to check, so for them it is enough to get through the calls; save and
  // restore report 15.
  VMLHandle empty{};
  VMLSetEncrypted(&empty, 1);
  VMLSetPackageLocatorId(nullptr, 1);
  VMLSetVerticalGrid(&empty, 1, 1, 1);
  VMLSetHorizontalGrid(nullptr, 1, 1, 1);
  VMLSetLegacyDocTextInfo(&empty, info);
  EXPECT_EQ(VMLSaveData(&empty, 1), 15);
  EXPECT_EQ(VMLRestoreData(nullptr, 1), 15);
}

// Frames pushed as an element reader pushes them: room first, then the frame.
void pushFrame(VMLState *s, int32_t marker) {
  // Growing also leaves the block locked, which makes groupStack usable on the next line. The
  // caller unlocks once its pushes are done.
  ASSERT_EQ(VMLGrowGroupStack(s), 0);
  VMLGroupFrame &f = s->groupStack[s->processInfo->groupCount++];
  std::memset(&f, 0, sizeof f);
  f.space.x = marker;
}

std::vector<int32_t> markers(VMLState *s) {
  std::vector<int32_t> out;
  // Locking cuts a count larger than the block down to the frames held, so the loop may trust
  // groupCount afterwards. Without a stack the lock gives null and the result is empty.
  if (VMLGroupFrame *stack = VMLLockGroupStack(s))
    for (uint16_t i = 0; i < s->processInfo->groupCount; ++i) out.push_back(stack[i].space.x);
  VMLUnlockGroupStack(s);
  return out;
}

TEST_F(VmlState, GroupStackComesBackAtEachSavedLevel) {
  VmlSession vml(host);
  VMLState *s = vml.state();
  VMLProcessInfo &info = vml.info();
  EXPECT_EQ(VMLSaveData(vml.handle(), 1), 0);  // an empty stack keeps nothing

  pushFrame(s, 10);
  pushFrame(s, 20);
  VMLUnlockGroupStack(s);
  // The first growth makes room for four frames, so the second push did not need another.
  EXPECT_EQ(info.groupCapacity, 4);
  ASSERT_EQ(VMLSaveData(vml.handle(), 2), 0);
  EXPECT_EQ(info.groupCapacity, 2);  // the next push grows the block
  // A copy of the record with count 2 and capacity 2, put back after the restore of level 2
  // because the frames return without their count.
  const VMLProcessInfo atTwo = info;

  pushFrame(s, 30);
  VMLUnlockGroupStack(s);
  ASSERT_EQ(VMLSaveData(vml.handle(), 3), 0);
  const VMLProcessInfo atThree = info;
  EXPECT_EQ(VMLSaveData(vml.handle(), 3), 0);  // not above the last level: nothing kept

  pushFrame(s, 40);
  VMLUnlockGroupStack(s);
  EXPECT_EQ(markers(s), (std::vector<int32_t>{10, 20, 30, 40}));

  // The host brings back its process record with each level.
  ASSERT_EQ(VMLRestoreData(vml.handle(), 2), 0);
  info = atTwo;
  EXPECT_EQ(markers(s), (std::vector<int32_t>{10, 20}));
  EXPECT_EQ(info.groupCapacity, 2);
  // Changes the stack after going back to level 2. The restore of level 3 below must still give 30
  // and not 25 as its third frame, so kept levels are independent of the working block.
  pushFrame(s, 25);
  VMLUnlockGroupStack(s);
  EXPECT_EQ(markers(s), (std::vector<int32_t>{10, 20, 25}));

  ASSERT_EQ(VMLRestoreData(vml.handle(), 3), 0);
  info = atThree;
  EXPECT_EQ(markers(s), (std::vector<int32_t>{10, 20, 30}));

  // A level that was never kept leaves no stack.
  ASSERT_EQ(VMLRestoreData(vml.handle(), 5), 0);
  EXPECT_EQ(s->groupStackMemory, 0u);
  EXPECT_EQ(markers(s), std::vector<int32_t>{});
}

TEST_F(VmlState, RestoredCountBeyondTheBlockIsBounded) {
  VmlSession vml(host);
  VMLState *s = vml.state();
  VMLProcessInfo &info = vml.info();
  pushFrame(s, 1);
  pushFrame(s, 2);
  ASSERT_EQ(VMLSaveData(vml.handle(), 1), 0);
  // Capacity was cut to 2 by the save, so this push has to grow the block.
  pushFrame(s, 3);
  ASSERT_NE(s->groupStack, nullptr);  // locked by the pushes, as during a read

  ASSERT_EQ(VMLRestoreData(vml.handle(), 1), 0);
  EXPECT_EQ(s->groupStack, nullptr);  // the old block's address is gone with it
  EXPECT_EQ(s->groupSpace, nullptr);
  EXPECT_EQ(s->groupStackFrames, 2);

  // A process record from elsewhere claims more frames than the block holds.
  info.groupCount = 9;
  info.groupCapacity = 12;
  EXPECT_EQ(VMLSaveData(vml.handle(), 2), 0);  // copies only the two frames held
  EXPECT_EQ(markers(s), (std::vector<int32_t>{1, 2}));
  // The claimed 9 frames and capacity of 12 are now cut to 2 in the process record itself, not
  // just in the loop that read them.
  EXPECT_EQ(info.groupCount, 2);
  EXPECT_EQ(info.groupCapacity, 2);
  ASSERT_NE(VMLLockGroupStack(s), nullptr);
  // groupSpace follows the top frame, at index count - 1, which is 1 here.
  EXPECT_EQ(s->groupSpace, &s->groupStack[1].space);
  pushFrame(s, 3);
  VMLUnlockGroupStack(s);
  EXPECT_EQ(markers(s), (std::vector<int32_t>{1, 2, 3}));

  ASSERT_EQ(VMLRestoreData(vml.handle(), 2), 0);
  info.groupCount = 40;
  EXPECT_EQ(markers(s), (std::vector<int32_t>{1, 2}));
}

TEST_F(VmlState, FailedGrowthKeepsTheFrames) {
  VmlSession vml(host);
  VMLState *s = vml.state();
  for (int32_t i = 0; i < 4; ++i) pushFrame(s, i);
  // Four pushes fill the first block exactly, so the next growth must reallocate and meets the
  // failure.
  SYSNativeTestFailNth(SYS_NATIVE_FAIL_REALLOC, 1);
  EXPECT_EQ(VMLGrowGroupStack(s), 13);
  EXPECT_EQ(vml.info().groupCapacity, 4);
  VMLUnlockGroupStack(s);
  EXPECT_EQ(markers(s), (std::vector<int32_t>{0, 1, 2, 3}));
}

TEST_F(VmlState, WithoutItsStoreVariableSavesAndRestoresAnswer15) {
  VmlSession vml(host);
  VMLState *s = vml.state();
  s->groupStackVar = FUT_NO_VAR;  // as when its creation failed
  pushFrame(s, 1);
  VMLUnlockGroupStack(s);
  EXPECT_EQ(VMLSaveData(vml.handle(), 1), 15);
  EXPECT_EQ(VMLRestoreData(vml.handle(), 1), 15);
  // Only keeping levels needs the variable; pushing and reading frames work without it.
  EXPECT_EQ(markers(s), (std::vector<int32_t>{1}));
}

}  // namespace
