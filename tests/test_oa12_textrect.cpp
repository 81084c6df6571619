// Text rectangles of the preset shapes.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "oa12_geometry.h"
#include "oa12guides/oa12_preset_tables.h"

namespace {

// Preset ids are table positions counted from 1, so a table lookup has to subtract 1 again, and 0
// is left to mean no preset.
int presetId(const char *name) {
  for (int i = 0; i < kOa12PresetCount; ++i)
    if (std::strcmp(kOa12PresetShapes[i].name, name) == 0) return i + 1;
  ADD_FAILURE() << "no preset " << name;
  return 0;
}

// A preset without a first edge has no text rectangle of its own, and its text takes the full
// shape box.
bool wholeBox(int id) {
  return !kOa12PresetShapes[id - 1].edges[0];
}

struct Adjust {
  int index;  // 1 to 8
  int32_t value;
};

// The box is taken by value because Oa12DetermineTextRectangle overwrites it in place; callers can
// therefore reuse one const box for many calls.
GDIRECTtag textRect(int id, GDIRECTtag box, int rotation = 0, uint16_t mode = 0, std::vector<Adjust> adjusts = {}) {
  SOADJUSTVALtag av[8] = {};
  // The leading 1 marks the value as present. Slots left at zero fall back to the preset's
  // default, which is how an explicit 0 differs from no value.
  for (const Adjust &a : adjusts) av[a.index - 1] = {1, a.value};
  Oa12DetermineTextRectangle(id, rotation, mode, 0xDEADBEEF, av, &box);
  return box;
}

void expectRect(const GDIRECTtag &r, int32_t l, int32_t t, int32_t rr, int32_t b) {
  EXPECT_EQ(r.left, l);
  EXPECT_EQ(r.top, t);
  EXPECT_EQ(r.right, rr);
  EXPECT_EQ(r.bottom, b);
}

// Ids follow strcmp order, not numeric order: "star10" comes before "star4" because '1' sorts
// before '4'. Adding or renaming a preset shifts the ids after it.
TEST(PresetTable, IdsAreByteOrderPositions) {
  const std::pair<int, const char *> rows[] = {{1, "accentBorderCallout1"},
                                               {19, "arc"},
                                               {64, "ellipse"},
                                               {84, "flowChartOfflineStorage"},
                                               {85, "flowChartOffpageConnector"},
                                               {121, "line"},
                                               {122, "lineInv"},
                                               {130, "noSmoking"},
                                               {131, "nonIsoscelesTrapezoid"},
                                               {143, "rect"},
                                               {153, "roundRect"},
                                               {161, "star10"},
                                               {166, "star4"},
                                               {170, "star8"},
                                               {187, "wedgeRoundRectCallout"}};
  for (const auto &row : rows) EXPECT_STREQ(kOa12PresetShapes[row.first - 1].name, row.second);
  // The strict comparison also rules out two rows with the same name.
  for (int i = 1; i < kOa12PresetCount; ++i)
    EXPECT_LT(std::strcmp(kOa12PresetShapes[i - 1].name, kOa12PresetShapes[i].name), 0);
}

TEST(PresetTable, TotalsMatchTheDefinitions) {
  int whole = 0, guides = 0, largest = 0;
  std::vector<std::string> empty;
  for (int id = 1; id <= kOa12PresetCount; ++id) {
    const Oa12PresetShape &p = kOa12PresetShapes[id - 1];
    if (wholeBox(id)) {
      ++whole;
      EXPECT_EQ(p.guideCount, 0) << p.name;
      continue;
    }
    // Guides of all presets lie in one shared array without gaps. Each preset that has its own
    // rectangle must start where the previous one ended, so the running sum is also the expected
    // first index.
    EXPECT_EQ(p.firstGuide, guides) << p.name;
    guides += p.guideCount;
    if (p.guideCount > kOa12PresetShapes[largest].guideCount) largest = id - 1;
    // These presets have their own rectangle but need no computed guides for it, so a guide count
    // of 0 must not be read as the whole box.
    if (!p.guideCount) empty.push_back(p.name);
  }
  EXPECT_EQ(whole, 50);
  EXPECT_EQ(guides, 3000);
  EXPECT_STREQ(kOa12PresetShapes[largest].name, "gear9");
  EXPECT_EQ(kOa12PresetShapes[largest].guideCount, 242);
  EXPECT_EQ(empty,
            (std::vector<std::string>{"flowChartInternalStorage", "flowChartManualInput", "flowChartPunchedCard"}));
  for (const char *name : {"accentCallout1", "actionButtonSound", "chartX", "line", "lineInv", "rect", "funnel",
                           "wedgeRectCallout", "curvedUpArrow"})
    EXPECT_TRUE(wholeBox(presetId(name))) << name;
}

TEST(PresetTable, AdjustNamesFollowTheirPosition) {
  // Adjust values named otherwise than adj/adjN are referred to by position.
  const Oa12PresetShape &hexagon = kOa12PresetShapes[presetId("hexagon") - 1];
  EXPECT_EQ(hexagon.defaults[0], 25000);
  EXPECT_EQ(hexagon.defaults[1], 115470);
  const Oa12PresetShape &star5 = kOa12PresetShapes[presetId("star5") - 1];
  EXPECT_EQ(star5.defaults[1], 105146);
  EXPECT_EQ(star5.defaults[2], 110557);
  for (const char *name : {"decagon", "heptagon", "hexagon", "star5", "star6", "star7", "star10"}) {
    const Oa12PresetShape &p = kOa12PresetShapes[presetId(name) - 1];
    for (int i = 0; i < p.guideCount; ++i) {
      // The spaces added at both ends let a name match as a whole word even at the start or end of
      // the formula, and keep a longer name that merely ends in "hf" from matching.
      std::string formula = std::string(" ") + kOa12PresetGuides[p.firstGuide + i].formula + " ";
      EXPECT_EQ(formula.find(" hf "), std::string::npos) << name << formula;
      EXPECT_EQ(formula.find(" vf "), std::string::npos) << name << formula;
    }
  }
  // The pentagon's two proportions are fixed guides, not adjust values.
  const Oa12PresetShape &pentagon = kOa12PresetShapes[presetId("pentagon") - 1];
  // Here the proportions stay guides under their own names, so the preset takes no adjust values
  // and its defaults are all 0.
  EXPECT_STREQ(kOa12PresetGuides[pentagon.firstGuide].formula, "val 105146");
  EXPECT_STREQ(kOa12PresetGuides[pentagon.firstGuide + 1].name, "vf");
  for (int32_t d : pentagon.defaults) EXPECT_EQ(d, 0);
  // Adjust values from a document therefore reach the renamed guides.
  GDIRECTtag box = {0, 0, 1000, 1000};
  GDIRECTtag byDefault = textRect(presetId("heptagon"), box);
  // Index 2 is the heptagon's vertical factor. Changing it must move the top edge, which shows
  // that the value reaches the formulas by position.
  GDIRECTtag flatter = textRect(presetId("heptagon"), box, 0, 0, {{2, 50000}});
  EXPECT_NE(byDefault.top, flatter.top);
}

TEST(PresetTable, GeneratedSourceIsCurrent) {
  const std::string input = std::string(QV_SOURCE_DIR) + "/../shared/data/presetShapeDefinitions.xml";
  // The check needs both the definitions and a working python3; where one is absent the test is
  // skipped, not failed.
  if (!std::ifstream(input) || std::system("python3 --version >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "preset definitions or python3 not available";
  std::string command =
      "python3 '" + std::string(QV_SOURCE_DIR) + "/tools/gen_presets/gen_presets.py' --check '" + input + "'";
  // With --check the generator has to exit with 0. After a change to the definitions or to the
  // generator, the tables have to be generated again for this to pass.
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

struct Example {
  const char *preset;
  GDIRECTtag box;
  int rotation;
  uint16_t mode;
  std::vector<Adjust> adjusts;
  GDIRECTtag expected;
};

TEST(TextRectangle, WorkedExamples) {
  const GDIRECTtag wide = {0, 0, 1000, 500}, square = {0, 0, 1000, 1000};
  // Edges are computed as fractions and then cut toward zero. For roundRect at its default the
  // inset is about 24.4, so left is 24 and right is 975.6, cut to 975. For the ellipse at 90
  // degrees, half the turned height is 353.55, and 250 - 353.55 = -103.55 becomes -103. Mode 1
  // gives roundRect the whole box despite its adjust value, and 45 degrees leaves the ellipse
  // upright.
  const Example examples[] = {
      {"rect", wide, 0, 0, {}, {0, 0, 1000, 500}},
      {"accentCallout1", wide, 0, 0, {{1, 99999}, {2, -5}}, {0, 0, 1000, 500}},
      {"roundRect", wide, 0, 1, {{1, 50000}}, {0, 0, 1000, 500}},
      {"roundRect", wide, 0, 0, {}, {24, 24, 975, 475}},
      {"roundRect", wide, 0, 0, {{1, 50000}}, {73, 73, 926, 426}},
      {"roundRect", wide, 0, 0, {{1, 0}}, {0, 0, 1000, 500}},  // a present 0 counts
      {"ellipse", wide, 0, 0, {}, {146, 73, 853, 426}},
      {"ellipse", wide, 180, 0, {}, {146, 73, 853, 426}},
      {"ellipse", wide, 45, 0, {}, {146, 73, 853, 426}},
      {"ellipse", wide, 90, 0, {}, {323, -103, 676, 603}},
      {"ellipse", wide, 270, 0, {}, {323, -103, 676, 603}},
      {"ellipse", {100, 200, 1101, 701}, 90, 0, {}, {422, 96, 776, 804}},
      {"rect", wide, 90, 0, {}, {250, -250, 750, 750}},
      {"rect", wide, 270, 0, {}, {250, -250, 750, 750}},
      {"rect", {1000, 500, 0, 0}, 0, 0, {}, {1000, 500, 2000, 1000}},
      {"octagon", square, 0, 0, {}, {146, 146, 853, 853}},
      {"upDownArrowCallout", wide, 0, 0, {}, {0, 129, 1000, 370}},
      {"leftRightArrowCallout", wide, 0, 0, {}, {259, 0, 740, 500}},
      {"gear6", square, 0, 0, {}, {251, 253, 748, 746}},
      {"mathMultiply", square, 0, 0, {}, {157, 157, 842, 842}},
      {"star24", square, 0, 0, {}, {234, 234, 765, 765}},
  };
  // The ellipse in the box 100, 200, 1101, 701 shows how odd sizes turn. The centre uses whole
  // halves: 100 + 500 = 600 and 200 + 250 = 450. The upright bottom edge, about 627.6, becomes the
  // left one: 600 - 177.6 = 422.4, cut to 422.
  for (const Example &e : examples) {
    SCOPED_TRACE(std::string(e.preset) + " rotation " + std::to_string(e.rotation));
    GDIRECTtag r = textRect(presetId(e.preset), e.box, e.rotation, e.mode, e.adjusts);
    expectRect(r, e.expected.left, e.expected.top, e.expected.right, e.expected.bottom);
  }
}

TEST(TextRectangle, NoPresetGivesTheBox) {
  const GDIRECTtag box = {10, 20, 1010, 520};
  // 188 is one past the last preset. The last value has its top bit set over a low part of 2, and
  // must not be taken for preset 2.
  for (int id : {0, -1, 188, 200, INT_MIN, static_cast<int>(0x80000002u)}) {
    SCOPED_TRACE(id);
    expectRect(textRect(id, box, 0, 0, {{1, 50000}}), 10, 20, 1010, 520);
  }
  // Without an adjust array the defaults apply.
  GDIRECTtag r = {0, 0, 1000, 500};
  Oa12DetermineTextRectangle(presetId("roundRect"), 0, 0, 0, nullptr, &r);
  expectRect(r, 24, 24, 975, 475);
}

// The text rectangle turned about the box centre keeps its size (width and
// height exchanged for a quarter turn) and its centre turns with it.
void expectTurned(const GDIRECTtag &box, const GDIRECTtag &upright, const GDIRECTtag &turned, int rotation) {
  // The halves are divided as integers before the sum becomes a double, matching the whole-number
  // centre used in the worked examples.
  const double cx = box.left + (box.right - box.left) / 2, cy = box.top + (box.bottom - box.top) / 2;
  const double dx = (upright.left + upright.right) / 2.0 - cx, dy = (upright.top + upright.bottom) / 2.0 - cy;
  // Half a turn is the starting case and negates both offsets. With y pointing down, a quarter
  // turn clockwise maps dx, dy to -dy, dx, and three quarters to dy, -dx.
  double ex = -dx, ey = -dy;
  int w = upright.right - upright.left, h = upright.bottom - upright.top;
  if (rotation == 90) ex = -dy, ey = dx, std::swap(w, h);
  if (rotation == 270) ex = dy, ey = -dx, std::swap(w, h);
  // One unit of slack is needed because each edge is cut to an integer separately. The 1000 by 500
  // ellipse has an upright width of 853 - 146 = 707, but its height after a quarter turn is 603 +
  // 103 = 706.
  EXPECT_NEAR(turned.right - turned.left, w, 1);
  EXPECT_NEAR(turned.bottom - turned.top, h, 1);
  EXPECT_NEAR((turned.left + turned.right) / 2.0, cx + ex, 1);
  EXPECT_NEAR((turned.top + turned.bottom) / 2.0, cy + ey, 1);
}

TEST(TextRectangle, EveryPresetFitsItsBoxAndTurns) {
  const GDIRECTtag box = {1000, 2000, 7000, 5000};  // 6000 x 3000
  // Every guide of the tables resolves: the engine has nothing to report.
  std::ostringstream quiet;
  // Both streams write into one buffer during the loop. The checks inside are EXPECT, not ASSERT,
  // so a failure does not leave the function before the streams are put back.
  std::streambuf *out = std::cout.rdbuf(quiet.rdbuf()), *err = std::cerr.rdbuf(quiet.rdbuf());
  for (int id = 1; id <= kOa12PresetCount; ++id) {
    SCOPED_TRACE(kOa12PresetShapes[id - 1].name);
    GDIRECTtag r = textRect(id, box);
    if (wholeBox(id)) {
      expectRect(r, box.left, box.top, box.right, box.bottom);
    } else {
      EXPECT_LE(r.left, r.right);
      EXPECT_LE(r.top, r.bottom);
      EXPECT_GE(r.left, box.left);
      EXPECT_GE(r.top, box.top);
      EXPECT_LE(r.right, box.right);
      EXPECT_LE(r.bottom, box.bottom);
    }
    for (int rotation : {90, 180, 270}) {
      SCOPED_TRACE(rotation);
      expectTurned(box, r, textRect(id, box, rotation), rotation);
    }
    // Angles other than 90, 180 and 270 count as upright. They are not reduced first: -90 is not
    // treated as 270, nor 450 as 90.
    for (int rotation : {-90, 360, 450, 1}) {
      GDIRECTtag same = textRect(id, box, rotation);
      expectRect(same, r.left, r.top, r.right, r.bottom);
    }
  }
  // The original buffers must be back before quiet is destroyed, or the global streams would go on
  // writing into a dead buffer.
  std::cout.rdbuf(out);
  std::cerr.rdbuf(err);
  EXPECT_EQ(quiet.str(), "");
}

TEST(TextRectangle, DegenerateBoxesAndExtremeAdjustsAreDefined) {
  const GDIRECTtag boxes[] = {
      {0, 0, 0, 500}, {0, 0, 1000, 0}, {300, 300, 300, 300},  // no width, no height, neither
  };
  for (int id = 1; id <= kOa12PresetCount; ++id) {
    SCOPED_TRACE(kOa12PresetShapes[id - 1].name);
    // A box without area keeps the whole (empty) box instead of dividing by zero.
    for (const GDIRECTtag &box : boxes) {
      expectRect(textRect(id, box), box.left, box.top, box.right, box.bottom);
      expectRect(textRect(id, box, 180), box.left, box.top, box.right, box.bottom);
    }
    // An inverted box is measured by its absolute size and grows from L and T.
    GDIRECTtag upright = textRect(id, {0, 0, 1000, 500});
    // For roundRect the upright result 24, 24, 975, 475 becomes 1024, 524, 1975, 975: the same
    // rectangle, moved by the box's left and top.
    expectRect(textRect(id, {1000, 500, 0, 0}), upright.left + 1000, upright.top + 500, upright.right + 1000,
               upright.bottom + 500);
    // Any adjust values give edges that are numbers: some presets divide by an
    // adjust value or take square roots of negative ones.
    for (int32_t value : {INT32_MIN, -100000, -1, 0, INT32_MAX}) {
      std::vector<Adjust> all;
      for (int i = 1; i <= 8; ++i) all.push_back({i, value});
      // The quarter turn is run too, because it combines the extreme edges with the box centre
      // before they are converted to integers.
      for (int rotation : {0, 90}) {
        GDIRECTtag r = textRect(id, {0, 0, 6000, 3000}, rotation, 0, all);
        (void)r;  // any value is defined; the sanitizer build checks the conversions
      }
    }
  }
}

TEST(TextRectangle, NotANumberEdgesKeepTheBoxEdge) {
  // heptagon with a zero vertical factor computes 0/0 for its top and bottom.
  GDIRECTtag r = textRect(presetId("heptagon"), {0, 0, 6000, 3000}, 0, 0, {{2, 0}});
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.bottom, 3000);
  EXPECT_GT(r.left, 0);
  EXPECT_LT(r.right, 6000);
}

TEST(TextRectangle, BoxesBeyondThe32BitRangeSaturate) {
  // The width here is 4294967295, which does not fit into 32 bits. A difference taken in int32_t
  // would wrap to -1.
  const GDIRECTtag huge = {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
  expectRect(textRect(presetId("rect"), huge), INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
  expectRect(textRect(presetId("rect"), huge, 180), INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
  // The strict bounds show that the insets were really computed for this size and that the result
  // was not just clamped to the box.
  GDIRECTtag ellipse = textRect(presetId("ellipse"), huge);
  EXPECT_GT(ellipse.left, INT32_MIN);
  EXPECT_LT(ellipse.right, INT32_MAX);
  EXPECT_LT(ellipse.left, 0);
  EXPECT_GT(ellipse.right, 0);
  // A quarter turn of a wide box reaching the range's end overflows it.
  GDIRECTtag turned = textRect(presetId("rect"), {INT32_MIN, -10, INT32_MAX, 10}, 90);
  // The centre is -1, 0, since INT32_MIN + 2147483647 = -1. Left and right become -1 - 10 = -11
  // and -1 + 10 = 9. The old left edge gives the top, INT32_MIN + 1, while the old right edge
  // would give INT32_MAX + 1 as the bottom and is held at INT32_MAX.
  expectRect(turned, -11, -INT32_MAX, 9, INT32_MAX);
}

}  // namespace
