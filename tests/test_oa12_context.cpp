/*
 * Checks how a context is initialised, changed, saved and torn down, and how EMU lengths become
 * twips. The fixture tests start from a context already initialised against a recording host,
 * write some fields directly and others through setters, and read the result back. Blocks that a
 * test hangs on the context become the context's to free, and the fixture looks for leaks after
 * teardown. The zero-filled context and the unit conversion are tested without the fixture.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "oa12_context_access.h"
#include "support_recorder.h"
#include "ut_mem.h"

namespace {

using Context = RecordingContextTest;

TEST_F(Context, InitSetsTheDefaults) {
  EXPECT_EQ(context.currentTheme, -1);
  EXPECT_EQ(context.currentThemeOverride, -1);
  EXPECT_EQ(context.nextObjectId, 0x10000u);
  EXPECT_EQ(context.tagStack.topIndex, -1);
  EXPECT_EQ(context.vmlDrawing, 0xFFFF);
  EXPECT_EQ(context.defaultTableStyle, -1);
  EXPECT_EQ(context.packageLocatorId, 0xFFFFFFFFu);
  EXPECT_EQ(context.hostId, 7);
  EXPECT_EQ(context.hostWord1, host.word1());
  EXPECT_EQ(std::memcmp(&context.hostTable, host.table(), sizeof context.hostTable), 0);
  const uint16_t vars[] = {context.chartRecordVar, context.chartGroupsVar, context.chartTextVar,
                           context.chartStringsVar, context.chartCategoriesVar};
  // The array lists the variables in the order they must be numbered, 0 to 4, which stays within
  // the capacity of 8.
  for (uint16_t i = 0; i < 5; ++i) EXPECT_EQ(vars[i], i);
  EXPECT_EQ(context.store.varCapacity, 8);
}

TEST_F(Context, InitResetsOutputStateAndOptions) {
  // Options, output state and slot cursor are made nonzero first, so the zeros checked below must
  // come from the teardown and the second initialisation.
  Oa12SetOptions(0x7, 1, &context);
  context.outputState = 2;
  context.readerSlotCursor = 3;
  Oa12DeInit(&context);
  ASSERT_EQ(Oa12InitFunc(&context, 7, host.table(), host.word1(), host.word2()), 0);
  EXPECT_EQ(context.options, 0u);
  EXPECT_EQ(context.outputState, 0);
  EXPECT_EQ(context.readerSlotCursor, 0);
}

TEST(ContextTeardown, AZeroFilledContextFreesNothing) {
  Oa12Context zero{};
  // The count is compared with itself, not with zero, so blocks already live elsewhere do not
  // matter.
  const uint64_t live = SYSNativeTestLiveBlocks();
  Oa12DeInit(&zero);
  EXPECT_EQ(SYSNativeTestLiveBlocks(), live);
}

TEST_F(Context, OptionsAndSetters) {
  Oa12SetOptions(0x6, 1, &context);
  // The second argument chooses between setting and clearing the named bits; the others stay. 0x6
  // set, then 0x2 cleared, leaves 0x4.
  Oa12SetOptions(0x2, 0, &context);
  EXPECT_EQ(context.options, 0x4u);

  // Two plain ints only lend distinct addresses; the test compares the pointers and does not read
  // through them.
  int shape = 0, part = 0;
  Oa12SetCurrentShape(reinterpret_cast<Oa12Shape *>(&shape), &context);
  Oa12SetPkgFile(reinterpret_cast<PKGPart *>(&part), &context);
  Oa12SetDefaultAltStringId(12, &context);
  Oa12SetCurrentThemeOverride(4, &context);
  EXPECT_EQ(Oa12GetCurrentShape(&context), reinterpret_cast<Oa12Shape *>(&shape));
  EXPECT_EQ(Oa12GetPkgFile(&context), reinterpret_cast<PKGPart *>(&part));
  EXPECT_EQ(Oa12GetDefaultAltStringId(&context), 12u);
  EXPECT_EQ(Oa12GetCurrentThemeOverride(&context), 4);
  Oa12SetVmlInfo(nullptr, 3, &context);
  EXPECT_EQ(context.vmlDrawing, 3);
}

TEST_F(Context, CurrentThemeMustNameAThemeRead) {
  // With no theme read even index 0 is out of range: the setter returns 15 and the current theme
  // stays -1.
  EXPECT_EQ(Oa12SetCurrentTheme(0, &context), 15);
  EXPECT_EQ(Oa12GetCurrentTheme(&context), -1);
  ASSERT_EQ(FUTAllocImp(&context.themesHandle, reinterpret_cast<void **>(&context.themes), sizeof(Oa12Theme)), 0);
  std::memset(context.themes, 0, sizeof(Oa12Theme));
  context.themeCount = 1;
  EXPECT_EQ(Oa12SetCurrentTheme(0, &context), 0);
  EXPECT_EQ(Oa12GetCurrentTheme(&context), 0);
  // One theme makes 0 the only valid index. A refused call, -1 included, keeps the theme chosen
  // before.
  EXPECT_EQ(Oa12SetCurrentTheme(1, &context), 15);
  EXPECT_EQ(Oa12SetCurrentTheme(-1, &context), 15);
  EXPECT_EQ(Oa12GetCurrentTheme(&context), 0);
}

TEST_F(Context, ThemeOverrideIsReadOnlyThroughAValidIndex) {
  ASSERT_EQ(FUTAllocImp(&context.themeOverridesHandle, reinterpret_cast<void **>(&context.themeOverrides),
                        2 * sizeof(Oa12Theme)),
            0);
  std::memset(context.themeOverrides, 0, 2 * sizeof(Oa12Theme));
  context.themeOverrideCount = 2;
  // The setter takes each of these values; the range check happens on reading. With two overrides,
  // -1 and 2 lie just outside the valid 0 and 1.
  for (int32_t index : {-1, 2, 1000, INT32_MIN}) {
    Oa12SetCurrentThemeOverride(index, &context);
    EXPECT_EQ(oa12CurrentThemeOverride(&context), nullptr) << index;
  }
  Oa12SetCurrentThemeOverride(1, &context);
  EXPECT_EQ(oa12CurrentThemeOverride(&context), &context.themeOverrides[1]);
}

TEST_F(Context, DeInitFreesFontsAndThemes) {
  // The themes pointer is borrowed to receive the address of the locked font block, then cleared
  // so that it does not point into the fonts when the themes are allocated.
  ASSERT_EQ(FUTAllocImp(&context.fonts, reinterpret_cast<void **>(&context.themes), 2 * sizeof(Oa12FontEntry)), 0);
  auto *fonts = reinterpret_cast<Oa12FontEntry *>(context.themes);
  context.themes = nullptr;
  std::memset(fonts, 0, 2 * sizeof(Oa12FontEntry));
  // Entry 0 keeps a zero name handle and entry 1 owns a block, so teardown meets both cases.
  fonts[1].nameHandle = SYSNativeAlloc(10);
  SYSNativeUnlock(context.fonts);
  context.fontCount = 2;
  ASSERT_EQ(FUTAllocImp(&context.themesHandle, reinterpret_cast<void **>(&context.themes), sizeof(Oa12Theme)), 0);
  std::memset(context.themes, 0, sizeof(Oa12Theme));
  context.themeCount = 1;
  // The fixture checks that every block is gone after Oa12DeInit.
}

TEST_F(Context, SnapshotCarriesTheOutputState) {
  context.currentTheme = 2;
  context.currentThemeOverride = 1;
  context.readerSlotCursor = 3;
  context.nextObjectId = 0x10005;
  context.slideNumber = 9;
  context.shapeFrame.frameX = 1440;
  context.shapeFrame.frameChildHeight = -5;
  context.outputState = 1;
  context.options = 0x4;
  Oa12StateSnapshot snapshot;
  // A nonzero fill keeps a field that the save does not write from passing as a stored zero.
  std::memset(&snapshot, 0xAB, sizeof snapshot);
  Oa12SaveState(&snapshot, &context);
  EXPECT_EQ(snapshot.currentTheme, 2);
  EXPECT_EQ(snapshot.nextObjectId, 0x10005u);
  EXPECT_EQ(snapshot.shapeFrame.frameX, 1440);

  // Each saved field gets a different value, so the checks after the restore cannot pass on what
  // was already there.
  context.currentTheme = 0;
  context.currentThemeOverride = 0;
  context.readerSlotCursor = 8;
  context.nextObjectId = 0x10040;
  context.slideNumber = 1;
  std::memset(&context.shapeFrame, 0, sizeof context.shapeFrame);
  context.outputState = 2;
  context.options = 0x1;
  Oa12RestoreState(&snapshot, &context);
  EXPECT_EQ(context.currentTheme, 2);
  EXPECT_EQ(context.currentThemeOverride, 1);
  EXPECT_EQ(context.readerSlotCursor, 3);
  EXPECT_EQ(context.nextObjectId, 0x10005u);
  EXPECT_EQ(context.slideNumber, 9u);
  EXPECT_EQ(context.shapeFrame.frameX, 1440);
  EXPECT_EQ(context.shapeFrame.frameChildHeight, -5);
  EXPECT_EQ(context.outputState, 1);
  EXPECT_EQ(context.options, 0x4u);
  // The save words of the context now hold theme, override, object id and slide.
  EXPECT_EQ(context.saveWord0, 2u);
  EXPECT_EQ(context.saveWord1, 1u);
  EXPECT_EQ(context.saveWord2, 0x10005u);
  EXPECT_EQ(context.saveWord3, 9u);
}

TEST(EmuToTwips, RoundsAsTheHostExpectsWithoutOverflow) {
  // The results match adding 318 and dividing by 635, truncated toward zero: 316 gives 634 / 635 =
  // 0, 317 gives 635 / 635 = 1, and -953 gives -635 / 635 = -1. INT32_MAX plus 318 no longer fits
  // 32 bits, so the sum needs 64.
  struct {
    int64_t emu;
    int32_t twips;
  } cases[] = {{0, 0},
               {316, 0},
               {317, 1},
               {635, 1},
               {914400, 1440},
               {-318, 0},
               {-952, 0},
               {-953, -1},
               {INT32_MAX, 3381864},
               {UINT32_MAX, 6763728},
               {INT32_MIN, -3381863}};
  for (const auto &c : cases) EXPECT_EQ(oa12EmuToTwips(c.emu), c.twips) << c.emu;
}

}  // namespace
