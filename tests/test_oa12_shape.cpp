/*
 * Checks the life of a shape record: freeing the blocks it owns, copying it into growing lists,
 * and saving and restoring it by level through a context. A shape owns blocks through handles in
 * its fields and through kindBlock, whose layout depends on shapeKind. Charts need the most cases,
 * because a successful save moves their arrays out of the record and a restore puts a new record
 * in place of the old one. For that reason a record pointer is good only between a lock and its
 * unlock, and is fetched again after a restore. SYSNativeTestFailNth forces single allocator
 * failures, and the tests then compare the status and what the record still holds.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "oa12_chart.h"
#include "oa12_shape.h"
#include "oa12_table.h"
#include "support_recorder.h"
#include "ut_mem.h"

namespace {

using Shapes = RecordingContextTest;

// Fills both the handle and the item pointer, since the records keep the two side by side, and
// clears the items so that handles nested inside them read as 0. Returning the items lets a caller
// index the result at once, as in grow(...)[1].groupType = 7. It returns a value, so it uses
// EXPECT: a fatal gtest ASSERT needs a void function.
template <class T>
T *grow(SYSHANDLE &handle, T *&items, uint32_t count) {
  EXPECT_EQ(FUTAllocImp(&handle, reinterpret_cast<void **>(&items), count * sizeof(T)), 0);
  std::memset(items, 0, count * sizeof(T));
  return items;
}

// Gives back a zeroed block that is no longer locked. Whoever stores the handle owns the block;
// here that is a shape or group whose destroy call frees it.
SYSHANDLE unlockedBlock(size_t size) {
  SYSHANDLE h = SYSNativeAlloc(size);
  std::memset(SYSNativeLock(h), 0, size);
  SYSNativeUnlock(h);
  return h;
}

// Compares bytes instead of fields, so a handle, pointer, count or flag left behind anywhere in
// the record makes it fail, including in fields added later.
bool isZero(const Oa12Shape &s) {
  Oa12Shape zero;
  std::memset(&zero, 0, sizeof zero);
  return std::memcmp(&s, &zero, sizeof s) == 0;
}

TEST_F(Shapes, DestroyingAZeroShapeLeavesItZero) {
  Oa12Shape s{};
  Oa12DestroyShape(&s);
  EXPECT_TRUE(isZero(s));
}

TEST_F(Shapes, DestroyFreesEveryBlockTheShapeOwns) {
  Oa12Shape s{};
  s.fill.fillDetail = unlockedBlock(16);
  s.line.lineFill.fillDetail = unlockedBlock(16);
  s.pictureFill.fillDetail = unlockedBlock(16);
  s.hyperlink.targetLength = 2;
  grow(s.hyperlink.targetHandle, s.hyperlink.target, 2);
  auto *av = static_cast<Oa12AV *>(nullptr);
  grow(s.adjustList.handle, av, 1);
  s.adjustList.items = av;
  s.adjustList.count = 1;
  // Two paths, of which only the second owns commands and points. The destroy has to go through
  // the path list before freeing the list's own block, and must cope with the empty path at index
  // 0.
  Oa12Path *paths = nullptr;
  grow(s.pathList.handle, paths, 2);
  s.pathList.items = paths;
  s.pathList.count = 2;
  Oa12PathCommand *commands = nullptr;
  grow(paths[1].commands.handle, commands, 3);
  paths[1].commands.items = commands;
  paths[1].commands.count = 3;
  grow(paths[1].points.handle, paths[1].points.points, 10);
  paths[1].valid = 1;
  s.video.targetHandle = unlockedBlock(4);
  s.descrHandle = unlockedBlock(4);
  s.nameHandle = unlockedBlock(4);
  s.shapeKind = OA12_KIND_OLE;
  // The kind is set along with the block because kindBlock carries no type of its own; shapeKind
  // says what it holds.
  s.kindBlock = unlockedBlock(sizeof(Oa12LegacyDrawingRef));
  Oa12DestroyShape(&s);
  EXPECT_TRUE(isZero(s));
  Oa12DestroyShape(&s);  // harmless: the record is zero now
}

TEST_F(Shapes, DestroyFreesAChartWithItsArrays) {
  Oa12Shape s{};
  s.shapeKind = OA12_KIND_CHART;
  ASSERT_EQ(Oa12ChartCreate(&s), 0);
  auto *r = static_cast<Oa12ChartRecord *>(SYSNativeLock(s.kindBlock));
  // The arrays hang off the record inside kindBlock, not off the shape, so destroying the shape
  // must open the record and free them before the block itself goes.
  grow(r->groupsHandle, r->groups, 2);
  r->groupCount = 2;
  grow(r->categoriesHandle, r->categories, 1);
  r->categoryCount = 1;
  SYSNativeUnlock(s.kindBlock);
  Oa12DestroyShape(&s);
  EXPECT_TRUE(isZero(s));
}

TEST_F(Shapes, AddShapeAppendsCopiesAndKeepsTheListWhenGrowthFails) {
  Oa12Array list{};
  Oa12Shape a{}, b{};
  a.shapeId = 1;
  a.nameHandle = unlockedBlock(4);
  b.shapeId = 2;
  ASSERT_EQ(Oa12AddShape(&list, &a), 0);
  EXPECT_EQ(list.count, 1u);
  ASSERT_EQ(Oa12AddShape(&list, &b), 0);
  EXPECT_EQ(list.count, 2u);
  // Indexes through list.items after the second append, because growing the list may move it.
  EXPECT_EQ(static_cast<Oa12Shape *>(list.items)[1].shapeId, 2u);

  // Makes the next reallocation fail. The append then answers 30, and the list must still hold its
  // old block and both entries: a realloc that fails leaves the old block valid, so overwriting
  // items with its null result would lose them.
  SYSNativeTestFailNth(SYS_NATIVE_FAIL_REALLOC, 1);
  EXPECT_EQ(Oa12AddShape(&list, &b), 30);
  EXPECT_EQ(list.count, 2u);
  ASSERT_NE(list.items, nullptr);
  EXPECT_EQ(static_cast<Oa12Shape *>(list.items)[0].shapeId, 1u);
  // The handle is equal, not merely the contents: the append copies the record as it is, without
  // duplicating its blocks. After that the list entry is the owner, and destroying the local shape
  // as well would free the name twice.
  EXPECT_EQ(static_cast<Oa12Shape *>(list.items)[0].nameHandle, a.nameHandle);
  Oa12DestroyShapeList(&list);  // owns the name block now
  EXPECT_EQ(list.count, 0u);
  EXPECT_EQ(list.handle, 0u);
}

TEST_F(Shapes, GroupListsGrowZeroFilledAndFreeTheirBlocks) {
  Oa12Array groups{};
  ASSERT_EQ(Oa12AddGroup(&groups), 0);
  ASSERT_EQ(Oa12AddGroup(&groups), 0);
  // Fetched after both appends, since the second may have moved the items. The blocks are hung on
  // different fields of the two groups so that the list destroy has to visit both entries and both
  // kinds of field.
  auto *g = static_cast<Oa12Group *>(groups.items);
  EXPECT_EQ(g[1].parent, 0);
  g[0].buffers[0] = unlockedBlock(8);
  g[1].buffers[1] = unlockedBlock(8);
  g[1].fill.fillDetail = unlockedBlock(8);
  SYSNativeTestFailNth(SYS_NATIVE_FAIL_REALLOC, 1);
  EXPECT_EQ(Oa12AddGroup(&groups), 30);
  EXPECT_EQ(groups.count, 2u);
  Oa12DestroyGroupList(&groups);
  EXPECT_EQ(groups.count, 0u);
}

TEST_F(Shapes, SaveAndRestoreCarryKindFlagsAndRawTransform) {
  Oa12Shape s{};
  s.shapeKind = 143;
  s.shapeFlags = OA12_SHAPE_XFRM | OA12_SHAPE_FILL;
  // The order is flags, rotation, offset x and y, extent x and y, then the four child values. The
  // numbers all differ, so a swapped pair would show.
  s.xfrm = {OA12_XFRM_FLIPV, 5400000, 914400, -635, 1828800, 914400, 1, 2, 3, 4};
  // Neither 50 here nor 25 on the restore means that the frame was lost. Kind 143 has no kind
  // block to store, yet its kind, flags and transform travel through context.shapeFrame and come
  // back whole.
  EXPECT_EQ(Oa12SaveShape(&s, 1, &context), 50);
  EXPECT_EQ(context.shapeFrame.frameKind, 143u);
  // In twips this would be 914400 / 635 = 1440; the frame has to keep the EMU value for the memcmp
  // below to hold.
  EXPECT_EQ(context.shapeFrame.frameX, 914400);  // as stored, not converted
  EXPECT_EQ(context.shapeFrame.frameChildHeight, 4);
  Oa12Shape back{};
  EXPECT_EQ(Oa12RestoreShape(&back, 1, &context), 25);
  EXPECT_EQ(back.shapeKind, 143u);
  EXPECT_EQ(back.shapeFlags, s.shapeFlags);
  EXPECT_EQ(std::memcmp(&back.xfrm, &s.xfrm, sizeof s.xfrm), 0);
}

TEST_F(Shapes, ChartCreateSetsDefaultsAndReportsMemoryFailures) {
  Oa12Shape s{};
  ASSERT_EQ(Oa12ChartCreate(&s), 0);
  auto *r = static_cast<Oa12ChartRecord *>(SYSNativeLock(s.kindBlock));
  EXPECT_EQ(r->chartPartSlot, -1);
  EXPECT_EQ(r->userShapesSlot, -1);
  EXPECT_EQ(r->defaultTextStyleId, 0xFFFFFFFFu);
  SYSNativeUnlock(s.kindBlock);
  // A second create on a shape that already has a record must succeed and leave that record alone;
  // a new block would orphan the first one.
  const SYSHANDLE kept = s.kindBlock;
  EXPECT_EQ(Oa12ChartCreate(&s), 0);
  EXPECT_EQ(s.kindBlock, kept);
  // The record is freed directly: shapeKind is still 0 here, and no array has been added to the
  // record.
  SYSNativeFree(s.kindBlock);

  Oa12Shape t{};
  SYSNativeTestFailNth(SYS_NATIVE_FAIL_ALLOC, 1);
  EXPECT_EQ(Oa12ChartCreate(&t), 30);
  EXPECT_EQ(t.kindBlock, 0u);
  // Here the allocation succeeds and the lock after it fails. The status is 13 instead of 30, but
  // kindBlock must be 0 in both cases, so that a half-made record is never left on the shape.
  SYSNativeTestFailNth(SYS_NATIVE_FAIL_LOCK, 1);
  EXPECT_EQ(Oa12ChartCreate(&t), 13);
  EXPECT_EQ(t.kindBlock, 0u);
}

TEST_F(Shapes, ChartElementsNeedAChartRecord) {
  Oa12Shape s{};
  EXPECT_EQ(Oa12ChartParseTag(nullptr, nullptr, nullptr, &context), 0);
  EXPECT_EQ(Oa12ChartParseTag(nullptr, nullptr, &s, &context), 0);
  ASSERT_EQ(Oa12ChartCreate(&s), 0);
  // The record exists but the kind says table, so it must not be read as a chart. The call answers
  // 0, just as it does for a missing shape or a missing record.
  s.shapeKind = OA12_KIND_TABLE;
  EXPECT_EQ(Oa12ChartParseTag(nullptr, nullptr, &s, &context), 0);
  s.shapeKind = OA12_KIND_CHART;
  SYSNativeTestFailNth(SYS_NATIVE_FAIL_LOCK, 1);
  // Only with a chart kind and a record does the call get as far as locking, and a lock that fails
  // there is an error, not a tag to pass over.
  EXPECT_EQ(Oa12ChartParseTag(nullptr, nullptr, &s, &context), -102);
  Oa12DestroyShape(&s);
}

// Holds one chart with four arrays filled so that each can be recognised after a round trip. The
// text buffer and the name points have more room than they use, 8 for 3 and 4 for 1, which makes
// trimming on save visible.
class ChartSaves : public RecordingContextTest {
 protected:
  void SetUp() override {
    RecordingContextTest::SetUp();
    shape.shapeKind = OA12_KIND_CHART;
    ASSERT_EQ(Oa12ChartCreate(&shape), 0);
    Oa12ChartRecord *r = lock();
    r->chartPartSlot = 4;
    grow(r->groupsHandle, r->groups, 2)[1].groupType = 7;
    r->groupCount = 2;
    grow(r->textBuffer.handle, r->textBuffer.units, 8)[2] = u'x';
    r->textBuffer.capacity = 8;
    r->textBuffer.used = 3;
    grow(r->seriesNamePoints.handle, r->seriesNamePoints.points, 4)[0].idx = 11;
    r->seriesNamePoints.capacity = 4;
    r->seriesNamePoints.count = 1;
    grow(r->categoriesHandle, r->categories, 1)[0].row = 5;
    r->categoryCount = 1;
    unlock();
  }
  void TearDown() override {
    Oa12DestroyShape(&shape);
    RecordingContextTest::TearDown();
  }
  // Each lock is paired with unlock() by the caller. It reads shape.kindBlock afresh, which
  // matters after a restore has replaced the block.
  Oa12ChartRecord *lock() { return static_cast<Oa12ChartRecord *>(SYSNativeLock(shape.kindBlock)); }
  void unlock() { SYSNativeUnlock(shape.kindBlock); }
  Oa12Shape shape{};
};

TEST_F(ChartSaves, SaveStoresTheArraysAndRestoreBringsThemBack) {
  ASSERT_EQ(Oa12SaveShape(&shape, 1, &context), 0);
  Oa12ChartRecord *r = lock();
  EXPECT_EQ(r->groupsHandle, 0u);
  EXPECT_EQ(r->groups, nullptr);
  EXPECT_EQ(r->textBuffer.handle, 0u);
  EXPECT_EQ(r->seriesNamePoints.handle, 0u);
  EXPECT_EQ(r->categoriesHandle, 0u);
  // The counts stay while the handles go to 0, so between a save and its restore a count says
  // nothing about whether the array is there. Capacities shrink to what was used: 8 becomes 3 and
  // 4 becomes 1.
  EXPECT_EQ(r->groupCount, 2);
  EXPECT_EQ(r->textBuffer.capacity, 3u);
  EXPECT_EQ(r->seriesNamePoints.capacity, 1u);
  unlock();

  shape.shapeKind = 0;  // the restore sets the kind again
  context.shapeFrame.frameKind = OA12_KIND_CHART;
  // Counted while the stripped record is still on the shape. The restore adds five blocks and
  // frees that one, hence 4 more.
  const uint64_t before = SYSNativeTestLiveBlocks();
  ASSERT_EQ(Oa12RestoreShape(&shape, 1, &context), 0);
  EXPECT_EQ(shape.shapeKind, OA12_KIND_CHART);
  // Record and four arrays come back; the record in place is freed.
  EXPECT_EQ(SYSNativeTestLiveBlocks(), before + 4);
  r = lock();
  EXPECT_EQ(r->chartPartSlot, 4);
  ASSERT_NE(r->groups, nullptr);
  EXPECT_EQ(r->groups[1].groupType, 7u);
  EXPECT_EQ(r->textBuffer.units[2], u'x');
  EXPECT_EQ(r->seriesNamePoints.points[0].idx, 11u);
  EXPECT_EQ(r->categories[0].row, 5u);
  unlock();
}

TEST_F(ChartSaves, NothingIsGivenUpWhenTheStoreTakesNothing) {
  ASSERT_EQ(Oa12SaveShape(&shape, 2, &context), 0);
  // The first save took the arrays away, so they are brought back here; otherwise the refused save
  // below would have nothing to keep.
  ASSERT_EQ(Oa12RestoreShape(&shape, 2, &context), 0);
  // Level 2 again is not above the last saved level: the store keeps its
  // copy, the save says so, and the record keeps its arrays.
  ASSERT_EQ(Oa12SaveShape(&shape, 2, &context), 15);
  Oa12ChartRecord *r = lock();
  EXPECT_NE(r->groups, nullptr);
  EXPECT_NE(r->categories, nullptr);
  unlock();
  // Nothing stored at level 3: the shape keeps its record.
  const SYSHANDLE kept = shape.kindBlock;
  EXPECT_EQ(Oa12RestoreShape(&shape, 3, &context), 25);
  EXPECT_EQ(shape.kindBlock, kept);
  r = lock();
  EXPECT_NE(r->groups, nullptr);
  unlock();
}

// Two charts at one level: the store holds the first; the second says so and
// keeps its arrays, and a restore would not give it the first one's record.
TEST_F(ChartSaves, EachChartComesBackAsItself) {
  Oa12Shape other{};
  other.shapeKind = OA12_KIND_CHART;
  ASSERT_EQ(Oa12ChartCreate(&other), 0);
  auto *o = static_cast<Oa12ChartRecord *>(SYSNativeLock(other.kindBlock));
  o->chartPartSlot = 9;
  grow(o->groupsHandle, o->groups, 1)[0].groupType = 4;
  o->groupCount = 1;
  SYSNativeUnlock(other.kindBlock);

  ASSERT_EQ(Oa12ChartSaveData(&shape, 1, &context), 0);
  // The save is refused by level, although this is a different shape with a record of its own.
  EXPECT_EQ(Oa12ChartSaveData(&other, 1, &context), 15);
  o = static_cast<Oa12ChartRecord *>(SYSNativeLock(other.kindBlock));
  EXPECT_NE(o->groups, nullptr);
  SYSNativeUnlock(other.kindBlock);
  const SYSHANDLE kept = other.kindBlock;
  EXPECT_EQ(Oa12ChartRestoreData(&other, 1, &context), 25);
  EXPECT_EQ(other.kindBlock, kept);
  o = static_cast<Oa12ChartRecord *>(SYSNativeLock(other.kindBlock));
  EXPECT_EQ(o->chartPartSlot, 9);
  EXPECT_EQ(o->groups[0].groupType, 4u);
  SYSNativeUnlock(other.kindBlock);
  ASSERT_EQ(Oa12ChartRestoreData(&shape, 1, &context), 0);
  EXPECT_EQ(lock()->chartPartSlot, 4);
  unlock();
  Oa12DestroyShape(&other);
}

// A restore onto a shape of another kind frees its block by that kind; the
// arrays that do not come back are empty, not counted.
TEST_F(ChartSaves, RestoreOntoAnotherKindAndMissingArrays) {
  Oa12ChartRecord *r = lock();
  // Only the record and the groups are stored.
  FUTFreeImp(&r->textBuffer.handle, reinterpret_cast<void **>(&r->textBuffer.units));
  FUTFreeImp(&r->categoriesHandle, reinterpret_cast<void **>(&r->categories));
  unlock();
  ASSERT_EQ(Oa12ChartSaveData(&shape, 1, &context), 0);
  Oa12Shape table{};
  table.shapeKind = OA12_KIND_TABLE;
  table.kindBlock = SYSNativeAlloc(sizeof(Oa12Table));
  std::memset(SYSNativeLock(table.kindBlock), 0, sizeof(Oa12Table));
  SYSNativeUnlock(table.kindBlock);
  const uint64_t before = SYSNativeTestLiveBlocks();
  // Oa12ChartSaveData was called directly, so the frame's kind is set by hand; Oa12RestoreShape
  // takes the kind from there.
  context.shapeFrame.frameKind = OA12_KIND_CHART;
  ASSERT_EQ(Oa12RestoreShape(&table, 1, &context), 0);
  EXPECT_EQ(table.shapeKind, OA12_KIND_CHART);
  auto *t = static_cast<Oa12ChartRecord *>(SYSNativeLock(table.kindBlock));
  EXPECT_EQ(t->chartPartSlot, 4);
  EXPECT_EQ(t->groupCount, 2u);
  EXPECT_EQ(t->textBuffer.used, 0u);
  EXPECT_EQ(t->categoryCount, 0u);
  EXPECT_EQ(t->seriesNamePoints.count, 1u);
  SYSNativeUnlock(table.kindBlock);
  // The table's block went, the record and its two arrays came.
  EXPECT_EQ(SYSNativeTestLiveBlocks(), before + 2);
  Oa12DestroyShape(&table);
}

TEST_F(ChartSaves, SaveAndRestoreWithoutARecord) {
  Oa12Shape empty{};
  EXPECT_EQ(Oa12ChartSaveData(&empty, 1, &context), 0);
  EXPECT_EQ(Oa12ChartSaveData(nullptr, 1, &context), 0);
  EXPECT_EQ(Oa12ChartRestoreData(nullptr, 1, &context), 0);
  // A null shape answers 0, but a shape for which nothing is stored answers 25 and must not be
  // given an empty record.
  EXPECT_EQ(Oa12ChartRestoreData(&empty, 1, &context), 25);
  EXPECT_EQ(empty.kindBlock, 0u);
}

}  // namespace
