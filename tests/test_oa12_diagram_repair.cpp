// The repairs of cached drawings: which layouts they know, and what their
// rules do to the text of the shapes they name.
#include <gtest/gtest.h>

#include <vector>

#include "oa12_diagram.h"
#include "oa12_shape.h"

namespace {

// Checks the layout rules by building small diagram records in memory and passing them through two
// calls: the first says whether the layout is known and clears the changed flag, the second
// applies the rules and reports whether a text rotation was recorded. A table of layouts, host
// numbers and shapes drives this. A second test covers unknown layouts, null records and shape
// indexes out of range. Angles are written in degrees here and scaled by 60000 to the units the
// records hold.
constexpr int32_t kDegree = 60000;

enum : uint32_t {
  kChevron = 40,
  kFlowChartManualOperation = 81,
  kGear6 = 99,
  kHexagon = 104,
  kPieWedge = 137,
  kRect = 143,
  kRoundRect = 153,
  kTrapezoid = 176,
  kUpArrow = 178,
};

struct Spec {
  uint32_t preset;
  int32_t rot, trot;  // degrees
  bool own;           // the text has its own transform
};

// A drawing-only diagram record of the given layout and shapes.
struct Drawing {
  Drawing(uint32_t layout, const std::vector<Spec> &shapes) {
    record.layoutId = layout;
    for (const Spec &s : shapes) {
      Oa12Shape shape{};
      shape.shapeKind = s.preset;
      shape.xfrm.rot = s.rot * kDegree;
      shape.textBody.textXfrm.rot = s.trot * kDegree;
      if (s.own) shape.textBody.textFlags |= OA12_TEXT_OWN_XFRM;
      // The rotations that the rules record in the table are 0, 90 or 270, so a shape that still
      // holds -1 afterwards was given none.
      shape.textBody.textRotation = -1;
      EXPECT_EQ(Oa12AddShape(&record.drawingShapes, &shape), 0);
    }
  }
  ~Drawing() { Oa12DestroyDiagram(&record); }
  const Oa12TextData &text(uint32_t i) const {
    return static_cast<Oa12Shape *>(record.drawingShapes.items)[i].textBody;
  }
  Oa12DiagramRecord record{};
};

struct Expect {
  int32_t trot;          // degrees
  int32_t textRotation;  // -1 untouched
  uint16_t textRectFlag = 0;
  uint16_t rotateAboutCentre = 0;
  bool marked = false;
};

TEST(DiagramRepair, Rules) {
  const struct {
    const char *what;
    uint32_t layout;
    // The host number picks between rules for one layout: hList6 with 90 and 90 gives 180 for host
    // 2263, but -180 and a textRotation of 270 for host 2266.
    uint16_t host;
    std::vector<Spec> shapes;
    // A flag, not a count: the cycle4#3 row changes two shapes and still expects 1. The hList6 row
    // for host 2263 expects 0 although its text angle goes from 90 to 180, as its textRotation
    // stays -1.
    int16_t changed;
    std::vector<Expect> expect;
  } cases[] = {
      {"default: nothing", 23, 1, {{kRect, 90, 90, true}}, 0, {{90, -1}}},
      {"arrow1 in an editor", 1, 2236, {{kUpArrow, 270, 90, true}}, 1, {{0, 0}}},
      {"arrow1 elsewhere needs rot = trot",
       1,
       2239,
       {{kUpArrow, 270, 90, true}, {kUpArrow, 90, 90, true}},
       1,
       {{90, -1}, {0, 90}}},
      {"arrow1 without its own text transform", 1, 2236, {{kUpArrow, 270, 90, false}}, 0, {{90, -1}}},
      {"hList6 adds the rotations", 32, 2263, {{kFlowChartManualOperation, 90, 90, true}}, 0, {{180, -1}}},
      {"hList6 elsewhere", 32, 2266, {{kFlowChartManualOperation, 90, 90, true}}, 1, {{-180, 270}}},
      {"cycle4#3 takes the shape's rotation",
       91,
       1,
       {{kRect, 30, 0, true}, {kRoundRect, 45, 0, true}},
       1,
       {{30, 0}, {45, 0, 1}}},
      {"chevron2 turns the text back", 14, 1, {{kChevron, 0, 180, true}}, 1, {{-90, 0, 1}}},
      {"chevron2 rot = trot", 14, 1, {{kChevron, 90, 90, true}}, 1, {{0, 0, 1}}},
      {"pyramid1 with or without", 63, 1, {{kTrapezoid, 0, 0, false}, {kRect, 0, 0, true}}, 0, {{0, -1, 1}, {0, -1}}},
      {"chart3 marks every shape",
       12,
       1,
       {{kRect, 0, 0, false}, {kRect, 0, 0, true}},
       0,
       {{0, -1, 0, 0, true}, {0, -1, 1, 0, true}}},
      {"cycle4", 18, 1, {{kRoundRect, 0, 0, true}, {kPieWedge, 270, 90, true}}, 1, {{0, -1, 0, 1}, {0, 270}}},
      {"AlternatingHexagons opposite", 85, 1, {{kHexagon, 180, 0, true}}, 1, {{-270, 270}}},
      {"gear1 in a viewer", 27, 2225, {{kGear6, 345, 15, true}}, 1, {{0, 0}}},
      {"gear1 elsewhere", 27, 2229, {{kGear6, 345, 15, true}}, 0, {{15, -1}}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    Drawing d(c.layout, c.shapes);
    // The 7 is a leftover value that the layout check has to clear to 0 before the repair starts.
    oa12_hack_data data{&d.record, c.host, 7};
    EXPECT_EQ(Oa12HackKnownBrokenSmartArt(&data), 1);
    EXPECT_EQ(data.changed, 0);
    EXPECT_EQ(Oa12HackRepairRotations(&data), c.changed);
    for (size_t i = 0; i < c.expect.size(); ++i) {
      const Oa12TextData &t = d.text(static_cast<uint32_t>(i));
      EXPECT_EQ(t.textXfrm.rot, c.expect[i].trot * kDegree) << i;
      EXPECT_EQ(t.textRotation, c.expect[i].textRotation) << i;
      EXPECT_EQ(t.textRectFlag, c.expect[i].textRectFlag) << i;
      EXPECT_EQ(t.rotateAboutCentre, c.expect[i].rotateAboutCentre) << i;
      EXPECT_EQ((t.textFlags & OA12_TEXT_DIAGRAM_REPAIR) != 0, c.expect[i].marked) << i;
    }
  }
}

TEST(DiagramRepair, KnownLayoutsAndMissingRecords) {
  // Runs one past the last known layout, so the range 85 to 96 is tested from outside at both
  // ends, at 84 and 97.
  for (uint32_t layout = 0; layout <= 97; ++layout) {
    Drawing d(layout, {});
    oa12_hack_data data{&d.record, 1, 0};
    const bool known = layout == 1 || layout == 5 || layout == 12 || layout == 14 || layout == 18 || layout == 22 ||
                       layout == 23 || layout == 27 || layout == 30 || layout == 32 || layout == 42 || layout == 52 ||
                       layout == 57 || layout == 61 || layout == 63 || layout == 65 || layout == 66 || layout == 77 ||
                       layout == 79 || layout == 82 || layout == 83 || (layout >= 85 && layout <= 96);
    EXPECT_EQ(Oa12HackKnownBrokenSmartArt(&data), known ? 1 : 0) << layout;
  }
  EXPECT_EQ(Oa12HackKnownBrokenSmartArt(nullptr), 0);
  EXPECT_EQ(Oa12HackRepairRotations(nullptr), 0);
  oa12_hack_data none{nullptr, 1, 1};
  EXPECT_EQ(Oa12HackKnownBrokenSmartArt(&none), 0);
  EXPECT_EQ(none.changed, 0);
  // A repair without a record must still reset the flag, so it is set to 1 first to make the reset
  // visible.
  none.changed = 1;
  EXPECT_EQ(Oa12HackRepairRotations(&none), 0);
  EXPECT_EQ(none.changed, 0);

  // The accessors answer 0 for an index that names no shape.
  Drawing d(12, {{kRect, 0, 0, true}});
  oa12_hack_data data{&d.record, 1, 0};
  // The record holds one shape, so index 1 is the first out of range, and the flag must still be 0
  // after all three calls.
  EXPECT_EQ(Oa12HackSetTextRotation(&data, 1, 90, 90), 0);
  EXPECT_EQ(Oa12HackSetTextBoxFlag(&data, 1, 1), 0);
  EXPECT_EQ(Oa12HackSetTextFlag(&data, 1), 0);
  EXPECT_EQ(data.changed, 0);
  EXPECT_EQ(Oa12HackSetTextRotation(&data, 0, 90, 90), 1);
  EXPECT_EQ(data.changed, 1);
  EXPECT_EQ(d.text(0).textXfrm.rot, -90 * kDegree);
}

}  // namespace
