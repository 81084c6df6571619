// VML geometry: the overflow-safe arithmetic, the normalised box of a
// top-level shape, group frames with the host object and transform groups
// they send, and the text rectangle.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "oa12_shape.h"
#include "support_recorder.h"
#include "support_vml.h"
#include "support_wide.h"

namespace {

// The payload of a call as 32-bit words.
std::vector<int32_t> words(const HostCall &call) {
  // A payload that is not a multiple of four loses its last bytes; the copy needs no alignment of
  // the payload.
  std::vector<int32_t> out(call.payload.size() / 4);
  std::memcpy(out.data(), call.payload.data(), out.size() * 4);
  return out;
}

// A zero divisor gives 0, not a fault. The product may pass 32 bits and the quotient is clamped:
// 2000000 * 3000 is 6000000000, so INT32_MAX, and INT32_MIN times -1 would be 2147483648, one past
// the limit. INT32_MIN three times is exact, 2^62 / -2^31.
TEST(VmlArithmetic, MulDivIsExactAndSaturates) {
  EXPECT_EQ(VMLMulDiv(7, 0, 3), 0);
  EXPECT_EQ(VMLMulDiv(7, 3, 0), 0);
  EXPECT_EQ(VMLMulDiv(7, 3, 3), 7);
  EXPECT_EQ(VMLMulDiv(-6, 4, 3), -8);
  EXPECT_EQ(VMLMulDiv(2000000, 3000, 1), INT32_MAX);
  EXPECT_EQ(VMLMulDiv(-2000000, 3000, 1), INT32_MIN);
  EXPECT_EQ(VMLMulDiv(100000, 100000, 100000), 100000);  // a product beyond 31 bits, a result within
  EXPECT_EQ(VMLMulDiv(INT32_MIN, -1, 1), INT32_MAX);
  EXPECT_EQ(VMLMulDiv(INT32_MIN, 1, -1), INT32_MAX);
  EXPECT_EQ(VMLMulDiv(INT32_MIN, INT32_MIN, INT32_MIN), INT32_MIN);
}

TEST(VmlArithmetic, PointsMapBetweenSpaces) {
  // A point is scaled by the ratio of the extents, then moved to the target's origin: y 10800 *
  // 500 / 21600 = 250, plus 200, is 450.
  const VMLFrameSpace from{0, 0, 21600, 21600}, to{100, 200, 1000, 500};
  VMLPoint points[2] = {{0, 0}, {21600, 10800}};
  ASSERT_EQ(VMLMapPoints(&from, &to, points, 2), 0);
  EXPECT_EQ(points[0].x, 100);
  EXPECT_EQ(points[0].y, 200);
  EXPECT_EQ(points[1].x, 1100);
  EXPECT_EQ(points[1].y, 450);
  // No extent to map from: nothing moves.
  const VMLFrameSpace flat{0, 0, 0, 10};
  ASSERT_EQ(VMLMapPoints(&flat, &to, points, 2), 0);
  EXPECT_EQ(points[1].x, 1100);
  // Far coordinates saturate rather than wrap.
  const VMLFrameSpace tiny{0, 0, 1, 1}, huge{INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX};
  // The offset is added before the clamp. In y the product is about -2^62, and INT32_MAX more
  // still leaves it below the range; clamped first, the sum would come to -1.
  VMLPoint far[1] = {{INT32_MAX, INT32_MIN}};
  ASSERT_EQ(VMLMapPoints(&tiny, &huge, far, 1), 0);
  EXPECT_EQ(far[0].x, INT32_MAX);
  EXPECT_EQ(far[0].y, INT32_MIN);

  VMLRect r{};
  const VMLPoint some[3] = {{5, -2}, {-7, 9}, {3, 4}};
  ASSERT_EQ(VMLGetPointsBounds(&r, some, 3), 0);
  EXPECT_EQ(r.left, -7);
  EXPECT_EQ(r.top, -2);
  EXPECT_EQ(r.right, 5);
  EXPECT_EQ(r.bottom, 9);
  EXPECT_EQ(VMLGetPointsBounds(&r, some, 0), 15);
  EXPECT_EQ(VMLGetPointsBounds(nullptr, some, 3), 15);
}

TEST(VmlArithmetic, RatiosAndBoxes) {
  // The first extent goes in the low word and the second in the high: 21600 is 0x5460, 1000 is
  // 0x03E8. Extents too large for 15 bits are halved together, 100000 and 70000 twice to 25000 and
  // 17500, which keeps the ratio. Neither word falls below 1, so INT32_MAX to 1 packs as 0x7FFF
  // and 1.
  EXPECT_EQ(VMLPackRatio(21600, 1000), 0x03E85460u);
  EXPECT_EQ(VMLPackRatio(21600, 500), 0x01F45460u);
  EXPECT_EQ(VMLPackRatio(100000, 70000), 0x445C61A8u);
  EXPECT_EQ(VMLPackRatio(0, 0), 0x00010001u);
  EXPECT_EQ(VMLPackRatio(INT32_MAX, 1), 0x00017FFFu);

  // Rotations are tenths of a degree. From 451 to 1349 the box is nearer upright and its extents
  // are exchanged; 450 and 1350 are still outside. A positive whole turn stays 3600, while -7200
  // becomes 0. One flip mirrors 300 to 3300 and two cancel. INT32_MIN leaves -848 over its whole
  // turns, hence 2752, again a turn that exchanges.
  const struct {
    int32_t rotation;
    uint32_t flips;
    int32_t normal;
    bool swapped;
  } turns[] = {
      {900, 0, 900, true},
      {450, 0, 450, false},
      {1350, 0, 1350, false},
      {451, 0, 451, true},
      {1349, 0, 1349, true},
      {3600, 0, 3600, false},
      {7200, 0, 3600, false},
      {-7200, 0, 0, false},
      {-100, 0, 3500, false},
      {300, kVmlStyleFlipX, 3300, false},
      {300, kVmlStyleFlipX | kVmlStyleFlipY, 300, false},
      {INT32_MIN, 0, 2752, true},
      {INT32_MAX, 0, 847, true},
  };
  for (const auto &t : turns) {
    VMLStyle s{};
    s.flags = kVmlStyleRotation | t.flips;
    s.rotation = t.rotation;
    s.x = 100, s.y = 200, s.width = 1000, s.height = 500;
    ASSERT_EQ(VMLNormalizeRotation(&s), 0);
    EXPECT_EQ(s.rotation, t.normal) << t.rotation;
    if (t.swapped) {
      // The exchange keeps the centre (600, 450): 600 - 500 / 2 = 350 and 450 - 1000 / 2 = -50.
      EXPECT_EQ(std::vector<int32_t>({s.x, s.y, s.width, s.height}), std::vector<int32_t>({350, -50, 500, 1000}));
    } else {
      EXPECT_EQ(s.width, 1000) << t.rotation;
    }
  }
  // Without kVmlStyleRotation in the flags the rotation is left alone, whatever it holds.
  VMLStyle unflagged{};
  unflagged.rotation = 900;
  VMLNormalizeRotation(&unflagged);
  EXPECT_EQ(unflagged.rotation, 900);

  VMLShapeStyle box{};
  // An extent below 50 is raised to it about its centre: 10 grows by 40, so x moves back 20. A
  // height of 49 lacks 1, half of which is 0, so y stays.
  box.x = 100, box.width = 10, box.y = 100, box.height = 49;
  VMLEnforceMinSize(&box);
  EXPECT_EQ(box.x, 80);
  EXPECT_EQ(box.width, 50);
  EXPECT_EQ(box.y, 100);
  EXPECT_EQ(box.height, 50);
  // x is already at the limit, so moving it back 25 must clamp and not wrap to a large positive
  // number.
  box.x = INT32_MIN, box.width = 0, box.height = -5;  // a negative extent is not raised
  VMLEnforceMinSize(&box);
  EXPECT_EQ(box.x, INT32_MIN);
  EXPECT_EQ(box.height, -5);
}

// A read of a top-level shape as the element readers make one: frames pushed
// on the session's group stack, geometry from a style.
class VmlFrames : public RecordingHostTest {
 protected:
  void SetUp() override {
    const uint16_t d = vml.addDrawing();
    vml.state()->currentShape = static_cast<int32_t>(vml.addShape(d));
    vml.addShape(d);
    vml.state()->currentShape = 1;  // sequence 2
    VMLSelectDrawing(vml.state(), d);
  }
  void TearDown() override {
    // The tests pop none of their frames, so the stack is unlocked here, before the base fixture
    // ends.
    VMLUnlockGroupStack(vml.state());
    RecordingHostTest::TearDown();
  }
  VMLStyle box(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t more = 0) {
    VMLStyle s{};
    s.flags = kVmlStyleLeft | kVmlStyleTop | kVmlStyleWidth | kVmlStyleHeight | more;
    s.x = x, s.y = y, s.width = w, s.height = h;
    return s;
  }
  int16_t push(uint32_t element = kVmlShape) {
    const XmlTagRecord tag{0xD0000, element, 0, 0, kVmlGroupVml};
    return VMLPushFrame(&tag, nullptr, vml.state());
  }
  std::vector<HostCall> records(uint32_t number) {
    std::vector<HostCall> out;
    for (const HostCall &c : host.callsOf(HOST_SLOT(HostPutDrawingRecord)))
      if (c.arg(0) == number) out.push_back(c);
    return out;
  }
  // The entries of a transform group record.
  std::vector<Oa12GroupEntry> entries(const HostCall &call) {
    const std::vector<uint8_t> bytes = call.payload;
    // The payload must hold at least the header, or the unsigned difference wraps to a huge count.
    std::vector<Oa12GroupEntry> out((bytes.size() - sizeof(Oa12GroupHeader)) / sizeof(Oa12GroupEntry));
    std::memcpy(out.data(), bytes.data() + sizeof(Oa12GroupHeader), out.size() * sizeof(Oa12GroupEntry));
    return out;
  }
  VmlSession vml{host};
};

TEST_F(VmlFrames, TheFirstGeometryOpensTheObject) {
  ASSERT_EQ(push(), 0);
  VMLShapeState &st = vml.state()->shapeState;
  EXPECT_EQ(st.filled, 1);
  EXPECT_EQ(st.fillColor, 0xFFFFFFu);
  EXPECT_EQ(st.pen.penStyle, 512u);
  EXPECT_EQ(st.pen.strokeWeight, 15u);
  EXPECT_EQ(st.endLineEnd.widthWord, 0x10001u);
  EXPECT_EQ(st.picture.titleId, 0xFFFFFFFFu);
  EXPECT_EQ(st.typeIndex, VML_NO_SHAPE_TYPE);
  // The value waits in the state until the geometry opens the object, then moves to linkAltId and
  // is cleared, so a later shape does not take it over.
  st.pendingAltId = 42;
  VMLStyle style = box(100, 200, 1000, 500, kVmlStyleZIndex);
  style.zIndex = 3;
  style.position = kVmlPositionAbsolute;
  ASSERT_EQ(VMLOutputShapeGeometry(&style, 0, vml.state()), 0);
  const auto begins = host.callsOf(HOST_SLOT(HostBeginRecord));
  ASSERT_EQ(begins.size(), 1u);
  EXPECT_EQ(begins[0].arg(0), 0xA0150000u);
  EXPECT_EQ(begins[0].arg(1), 0x100002u);
  const auto bounds = host.callsOf(HOST_SLOT(HostSetDrawingBounds));
  ASSERT_EQ(bounds.size(), 1u);
  // The record starts with its own size, 12 words of 4 bytes, and gives edges, not extents: 100 +
  // 1000 = 1100.
  EXPECT_EQ(words(bounds[0]),
            (std::vector<int32_t>{48, 100, 200, 1100, 700, 1440, 1440, 0x10000000, 0, 0, 0xFFFFFF, 0}));
  EXPECT_TRUE(records(OA12_DR_GROUP_BEGIN).empty());  // the space is the box
  const VMLProcessInfo &p = vml.info();
  EXPECT_EQ(p.processFlags, VML_PROCESS_OBJECT_OPEN);
  EXPECT_EQ(p.frameRecord[0], 1u);
  EXPECT_EQ(p.frameRecord[1], VML_MODE_DOCUMENT);
  EXPECT_EQ(std::vector<uint32_t>(p.placementValues, p.placementValues + 7),
            (std::vector<uint32_t>{24, 1000, 500, 180, 180, 0, 0}));
  EXPECT_EQ(p.zOrder, 3u);
  EXPECT_EQ(p.textFrameMark, 0xFFFFFFFFu);
  EXPECT_EQ(p.linkAltId, 42u);
  EXPECT_EQ(st.pendingAltId, 0u);
  EXPECT_EQ(p.topLevelX, 100);
  EXPECT_EQ(p.shapeStyle.width, 1000);
  EXPECT_EQ(p.shapeStyle.horizontalRelative, 0u);  // absolute: floats
  EXPECT_EQ(std::vector<int32_t>(st.coordRect, st.coordRect + 4), (std::vector<int32_t>{100, 200, 1100, 700}));

  // A child inside the open object starts as its parent's whole space.
  vml.state()->groupSpace->width = 21600;
  vml.state()->groupSpace->height = 21600;
  ASSERT_EQ(push(kVmlRect), 0);
  EXPECT_EQ(vml.state()->groupBox->width, 21600);
  EXPECT_EQ(vml.state()->groupBox->x, 100);
  // No style is given, and the child adds no second HostBeginRecord because the object is already
  // open.
  ASSERT_EQ(VMLOutputShapeGeometry(nullptr, 0, vml.state()), 0);
  EXPECT_EQ(host.callsOf(HOST_SLOT(HostBeginRecord)).size(), 1u);
}

TEST_F(VmlFrames, CoordinateSpacesMapIntoTheBox) {
  ASSERT_EQ(push(), 0);
  vml.state()->groupSpace->width = 21600;
  vml.state()->groupSpace->height = 21600;
  VMLStyle style = box(100, 200, 1000, 500);
  ASSERT_EQ(VMLOutputShapeGeometry(&style, 2, vml.state()), 0);
  const auto groups = records(OA12_DR_GROUP_BEGIN);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].arg(1), 68u);
  const auto e = entries(groups[0]);
  ASSERT_EQ(e.size(), 1u);
  // One entry behind the header holds both offsets and both ratios, so its kind is four bits
  // joined.
  EXPECT_EQ(e[0].entryKind, 4u | 8u | 16u | 32u);
  EXPECT_EQ(e[0].offsetX, 100);
  EXPECT_EQ(e[0].offsetY, 200);
  EXPECT_EQ(uint32_t(e[0].ratioX), 0x03E85460u);
  EXPECT_EQ(uint32_t(e[0].ratioY), 0x01F45460u);
  EXPECT_TRUE(VMLTopFrame(vml.state())->groupFlags & kVmlFrameGroupSent);
  // With a space of its own the shape draws in that space's coordinates, so the rectangle is the
  // space and no longer the box.
  EXPECT_EQ(std::vector<int32_t>(vml.state()->shapeState.coordRect, vml.state()->shapeState.coordRect + 4),
            (std::vector<int32_t>{0, 0, 21600, 21600}));
}

// One flip turns the rotation's sense; a second turns it back.
TEST_F(VmlFrames, FlipsAndRotation) {
  const struct {
    uint32_t flips;
    int32_t angle;
    uint32_t flipKinds;
  } cases[] = {
      {0, -300, 0},
      {kVmlStyleFlipX, 300, OA12_GROUP_FLIPH},
      {kVmlStyleFlipY, 300, OA12_GROUP_FLIPV},
      {kVmlStyleFlipX | kVmlStyleFlipY, -300, OA12_GROUP_FLIPH | OA12_GROUP_FLIPV},
  };
  for (const auto &c : cases) {
    // Each pass has to look like a new top-level shape: the restart flag and a groupCount of 0
    // drop the frame and the open object of the last one.
    host.clear();
    vml.info().processFlags = VML_PROCESS_RESTART;
    vml.info().groupCount = 0;
    ASSERT_EQ(push(), 0);
    VMLStyle style = box(100, 200, 1000, 500, kVmlStyleRotation | c.flips);
    style.rotation = 300;
    ASSERT_EQ(VMLOutputShapeGeometry(&style, 0, vml.state()), 0);
    const auto groups = records(OA12_DR_GROUP_BEGIN);
    ASSERT_EQ(groups.size(), 1u);
    const auto e = entries(groups[0]);
    ASSERT_EQ(e.size(), c.flips ? 2u : 1u);
    const Oa12GroupEntry &turn = e.back();
    EXPECT_EQ(turn.entryKind, OA12_GROUP_ROTATE);
    EXPECT_EQ(turn.angle, c.angle) << c.flips;
    EXPECT_EQ(turn.centreX, 600);
    EXPECT_EQ(turn.centreY, 450);
    if (c.flips) {
      EXPECT_EQ(e[0].entryKind, c.flipKinds);
    }
  }
  // The bounds take the normalised rotation: a quarter turn swaps the box.
  host.clear();
  vml.info().processFlags = VML_PROCESS_RESTART;
  vml.info().groupCount = 0;
  ASSERT_EQ(push(), 0);
  VMLStyle turned = box(100, 200, 1000, 500, kVmlStyleRotation);
  turned.rotation = 900;
  ASSERT_EQ(VMLOutputShapeGeometry(&turned, 0, vml.state()), 0);
  EXPECT_EQ(words(host.callsOf(HOST_SLOT(HostSetDrawingBounds))[0])[1], 350);
  const auto e = entries(records(OA12_DR_GROUP_BEGIN)[0]);
  EXPECT_EQ(e.back().angle, -900);
  EXPECT_EQ(e.back().centreX, 600);
  EXPECT_EQ(e.back().centreY, 450);
}

TEST_F(VmlFrames, EmbeddedReadsOpenNoObjectAndHiddenShapesAreMarked) {
  vml.info().readMode = VML_PREP_EMBEDDED;
  ASSERT_EQ(push(), 0);
  VMLStyle style = box(0, 0, 10, 10, kVmlStyleHidden);
  ASSERT_EQ(VMLOutputShapeGeometry(&style, 0, vml.state()), 0);
  EXPECT_TRUE(host.callsOf(HOST_SLOT(HostBeginRecord)).empty());
  EXPECT_EQ(vml.info().processFlags, VML_PROCESS_OBJECT_OPEN | VML_PROCESS_HIDDEN);
  EXPECT_TRUE(VMLTopFrame(vml.state())->groupFlags & kVmlFrameHidden);
}

TEST_F(VmlFrames, TheGridsAndInlineShapes) {
  VMLSetVerticalGrid(vml.handle(), 1, 2, 3);
  ASSERT_EQ(push(), 0);
  VMLStyle style = box(0, 0, 10, 10);
  // The flags, not the zeros in x and y, say whether a position is given.
  style.flags &= ~(kVmlStyleLeft | kVmlStyleTop);
  style.position = kVmlPositionRelative;
  ASSERT_EQ(VMLOutputShapeGeometry(&style, 0, vml.state()), 0);
  const auto attributes = host.callsOf(HOST_SLOT(HostSetAttribute));
  ASSERT_EQ(attributes.size(), 2u);
  EXPECT_EQ(attributes[0].arg(0), 253u);
  EXPECT_EQ(attributes[0].arg(3), 3u);
  EXPECT_EQ(attributes[1].arg(0), 254u);
  // Relative without a position of its own: inline.
  EXPECT_EQ(vml.info().shapeStyle.horizontalRelative, 1u);
  // The minimum size applies to the bounds.
  EXPECT_EQ(words(host.callsOf(HOST_SLOT(HostSetDrawingBounds))[0])[1], -20);
}

TEST_F(VmlFrames, DeepNestingIsRefused) {
  // The count in the loop's condition ends the loop even if no push is refused. A refused push
  // leaves groupCount as it was, and the next is refused again.
  uint32_t pushed = 0;
  while (push(kVmlGroup) == 0 && pushed <= kVmlMaxGroupFrames) ++pushed;
  EXPECT_EQ(pushed, kVmlMaxGroupFrames);
  EXPECT_EQ(vml.info().groupCount, kVmlMaxGroupFrames);
  EXPECT_EQ(push(kVmlGroup), 13);
}

// Text rectangles: insets of 144 by 72 twips where the box is wide enough,
// control indents, rotations from the layout flow and the frames.
TEST_F(VmlFrames, TextRectangles) {
  const auto rect = [&](int32_t w, int32_t h, const VMLStyle *text, uint32_t stateFlags = 0) {
    host.clear();
    vml.info().processFlags = VML_PROCESS_RESTART;
    vml.info().groupCount = 0;
    EXPECT_EQ(push(), 0);
    VMLStyle style = box(1000, 2000, w, h);
    EXPECT_EQ(VMLOutputShapeGeometry(&style, 0, vml.state()), 0);
    vml.state()->shapeState.shapeStateFlags |= stateFlags;
    EXPECT_EQ(VMLOutputTextRect(text, vml.state()), 0);
    const auto frames = records(804);
    EXPECT_EQ(frames.size(), 1u);
    return frames.empty() ? std::vector<int32_t>{} : words(frames[0]);
  };
  // The near sides are 1000 + 144 and 2000 + 72, the far ones 2000 - 144 and 2500 - 72. Each axis
  // decides for itself: a width of 200 is less than 2 * 144 and gets no inset, 300 leaves 1144 to
  // 1156, while a height of 100 is below 2 * 72.
  EXPECT_EQ(rect(1000, 500, nullptr), (std::vector<int32_t>{1144, 2072, 1856, 2428, 16, 0, 0, 0, 0, 0}));
  EXPECT_EQ(rect(200, 100, nullptr), (std::vector<int32_t>{1000, 2000, 1200, 2100, 16, 0, 0, 0, 0, 0}));
  EXPECT_EQ(rect(300, 100, nullptr), (std::vector<int32_t>{1144, 2000, 1156, 2100, 16, 0, 0, 0, 0, 0}));
  // A control shifts both sides by 125, 1144 to 1269 and 1856 to 1981, so the width stays 712.
  EXPECT_EQ(rect(1000, 500, nullptr, kVmlStateControl),
            (std::vector<int32_t>{1269, 2072, 1981, 2428, 16, 0, 0, 0, 0, 0}));
  // Vertical flow gives the rotation 900, and the inset rectangle of 712 by 356 becomes 356 by
  // 712: 1500 - 178 = 1322, 2250 - 356 = 1894.
  VMLStyle vertical{};
  vertical.flags = kVmlStyleLayoutFlow | kVmlStyleTextAnchor;
  vertical.layoutFlow = kVmlFlowVertical;
  vertical.textAnchor = 0x40;
  // Rebuilt about the centre (1500, 2250) with the extents exchanged.
  EXPECT_EQ(rect(1000, 500, &vertical), (std::vector<int32_t>{1322, 1894, 1678, 2606, 0x40, 0, 900, 1500, 2250, 0}));
}

}  // namespace
