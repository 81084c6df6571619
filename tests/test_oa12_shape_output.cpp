/*
 * Runs shapes through Oa12OutputShape and compares what reaches a recording host: numbered drawing
 * records with a payload of 32-bit words, and begun and ended host objects. The fixture builds one
 * shape, outputs it and turns the recorded calls back into lists that can be compared. Boxes are
 * stored in EMU and sent in twips as left, top, right, bottom. A shape with a flip or rotation is
 * wrapped between records 782 and 783, and the pairing of such records is checked along with their
 * contents. Tests that loop over cases clear the host first, since its calls pile up.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "oa12_chart.h"
#include "oa12_shape.h"
#include "support_recorder.h"
#include "support_vml.h"
#include "support_wide.h"
#include "ut_mem.h"
#include "vml.h"

namespace {

// An inch is 914400 EMU or 1440 twips, and 914400 / 1440 = 635. The 64-bit type keeps the products
// in make() from overflowing before they are cast.
constexpr int64_t kTwip = 635;  // EMU per twip

// One HostPutDrawingRecord call: its first argument and its payload read as signed words, since
// coordinates may be negative.
struct Drawing {
  uint32_t number;
  std::vector<int32_t> words;
};

class ShapeOutput : public RecordingContextTest {
 protected:
  void TearDown() override {
    Oa12DestroyShape(&shape);
    RecordingContextTest::TearDown();
  }
  // A shape of the kind with its box given in twips (stored as EMU).
  void make(uint32_t kind, int32_t x, int32_t y, int32_t w, int32_t h) {
    shape.shapeKind = kind;
    shape.xfrm.offX = static_cast<int32_t>(x * kTwip);
    shape.xfrm.offY = static_cast<int32_t>(y * kTwip);
    shape.xfrm.extCx = static_cast<uint32_t>(w * kTwip);
    shape.xfrm.extCy = static_cast<uint32_t>(h * kTwip);
  }
  void adjust(std::vector<Oa12AV> values) {
    for (const Oa12AV &v : values) {
      void *entry = nullptr;
      ASSERT_EQ(FUTArrayAppend(&shape.adjustList, sizeof(Oa12AV), &entry), 0);
      // Copied in before the next append, which may move the list and leave this entry pointer
      // stale.
      std::memcpy(entry, &v, sizeof v);
    }
  }
  void link(const std::u16string &target, uint32_t kind = OA12_LINK_EXTERNAL) {
    shape.shapeFlags |= OA12_SHAPE_HLINK;
    shape.hyperlink.linkKind = kind;
    // The length leaves out the terminator, while the block has room for it: a target of 8 units
    // takes 8 * 2 + 2 = 18 bytes.
    shape.hyperlink.targetLength = static_cast<uint32_t>(target.size());
    ASSERT_EQ(FUTAllocImp(&shape.hyperlink.targetHandle, reinterpret_cast<void **>(&shape.hyperlink.target),
                          static_cast<uint32_t>(target.size() * 2 + 2)),
              0);
    std::memcpy(shape.hyperlink.target, target.c_str(), target.size() * 2 + 2);
  }
  // A chart whose content is `groups` groups, each a point where the host may stop.
  void chart(uint16_t groups) {
    make(OA12_KIND_CHART, 0, 0, 1440, 1440);
    ASSERT_EQ(Oa12ChartCreate(&shape), 0);
    auto *r = static_cast<Oa12ChartRecord *>(SYSNativeLock(shape.kindBlock));
    // A slot of -1 means that the chart has no part, and then nothing of it is sent, so a real
    // slot is needed here.
    r->chartPartSlot = 0;
    ASSERT_EQ(
        FUTAllocImp(&r->groupsHandle, reinterpret_cast<void **>(&r->groups), groups * sizeof(Oa12ChartGroupRecord)), 0);
    std::memset(r->groups, 0, groups * sizeof(Oa12ChartGroupRecord));
    r->groupCount = groups;
    SYSNativeUnlock(shape.kindBlock);
  }
  uint16_t output(bool withDone = true) {
    // Starts at 7 so that a flag the call never wrote cannot be mistaken for 0 or 1. Without an
    // out pointer the 7 comes back.
    uint16_t done = 7;
    Oa12OutputShape(withDone ? &done : nullptr, &shape, &context);
    return done;
  }
  std::vector<Drawing> drawings() const {
    std::vector<Drawing> out;
    for (const HostCall &c : host.callsOf(HOST_SLOT(HostPutDrawingRecord))) {
      Drawing d{c.arg(0), {}};
      for (size_t i = 0; i + 4 <= c.payload.size(); i += 4) d.words.push_back(static_cast<int32_t>(c.word(i)));
      // The byte count passed to the host must match the payload that was recorded with the call.
      EXPECT_EQ(c.payload.size(), c.arg(1));
      out.push_back(d);
    }
    return out;
  }
  std::vector<uint32_t> numbers() const {
    std::vector<uint32_t> out;
    for (const Drawing &d : drawings()) out.push_back(d.number);
    return out;
  }
  // Codes of begun (+) and ended (-) host objects, in order.
  std::vector<int64_t> objects() const {
    std::vector<int64_t> out;
    for (const HostCall &c : host.calls()) {
      if (c.is(HOST_SLOT(HostBeginRecord))) out.push_back(c.arg(0));
      // Widened before the sign changes: negating the unsigned 0x8003000C in 32 bits would wrap to
      // another positive code.
      if (c.is(HOST_SLOT(HostEndRecord))) out.push_back(-int64_t(c.arg(0)));
    }
    return out;
  }
  Oa12Shape shape{};
};

TEST_F(ShapeOutput, RectWithoutTransformSendsOnlyItsPrimitive) {
  make(143, 1440, 720, 2880, 1440);
  EXPECT_EQ(output(), 1);
  const auto d = drawings();
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].number, 777u);
  // Right and bottom are sums: 1440 + 2880 = 4320 and 720 + 1440 = 2160. No 782 or 783 surrounds
  // the record because the shape is neither flipped nor rotated.
  EXPECT_EQ(d[0].words, (std::vector<int32_t>{1440, 720, 4320, 2160}));
  EXPECT_EQ(context.outputState, 0);
  EXPECT_EQ(context.currentShape, nullptr);
  // The frame holds the converted width in twips and stays readable after the output, while
  // currentShape is cleared.
  EXPECT_EQ(context.shapeFrame.frameWidth, 2880);
}

struct PresetCase {
  uint32_t id;
  uint32_t number;
  std::vector<int32_t> words;  // the payload; empty: the 88-byte preset payload
};

TEST_F(ShapeOutput, PresetsAndPrimitives) {
  // Box 100, 200, 1440 x 720: right 1540, bottom 920.
  const PresetCase cases[] = {
      {143, 777, {100, 200, 1540, 920}},
      {64, 771, {100, 200, 1540, 920}},
      {121, 773, {100, 200, 1540, 920}},
      {171, 773, {100, 200, 1540, 920}},
      {122, 773, {100, 920, 1540, 200}},
      {137, 774, {100, 200, 2980, 1640, 1540, 200, 100, 920}},
      {19, 800, {100, 200, 1540, 920, 900, 3600}},
      {153, 784, {100, 200, 1540, 920, 240, 240}},
      {1, 890, {}},
      {90, 983, {}},
      {131, 1001, {}},
      {174, 1004, {}},
      {187, 901, {}},
  };
  for (const PresetCase &c : cases) {
    SCOPED_TRACE(c.id);
    host.clear();
    make(c.id, 100, 200, 1440, 720);
    ASSERT_EQ(output(), 1);
    const auto d = drawings();
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].number, c.number);
    if (!c.words.empty()) {
      EXPECT_EQ(d[0].words, c.words);
    } else {
      // 22 words make 88 bytes: the size itself, a zero, the four box words, then 16 words for
      // eight adjust slots that stay zero when the shape has none.
      std::vector<int32_t> payload(22, 0);
      payload[0] = 88;
      payload[2] = 100, payload[3] = 200, payload[4] = 1540, payload[5] = 920;
      EXPECT_EQ(d[0].words, payload);
    }
  }
  // 0 and 188 lie just outside the kinds that draw, and 1000 far outside; no record may be sent
  // for them.
  for (uint32_t id : {0u, 188u, 1000u}) {
    host.clear();
    make(id, 100, 200, 1440, 720);
    output();
    EXPECT_TRUE(drawings().empty()) << id;
  }
}

TEST_F(ShapeOutput, AdjustValuesFillTheirSlotsLaterEntriesWinning) {
  make(177, 0, 0, 1440, 1440);
  // Each slot is a pair, a set mark and a value. Entries 1 and 2 both go to the first slot, where
  // the later 2000 replaces 1000. Entry 3 fills the second slot and entry 9 the eighth. Entries 0
  // and 10 are out of range and leave no trace.
  adjust({{3, 5000}, {1, 1000}, {2, 2000}, {0, 77}, {10, 88}, {9, -4}});
  output();
  const auto d = drawings();
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].number, 819u);
  const std::vector<int32_t> slots(d[0].words.begin() + 6, d[0].words.end());
  EXPECT_EQ(slots, (std::vector<int32_t>{1, 2000, 1, 5000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, -4}));
}

TEST_F(ShapeOutput, ArcAndRoundRectClampTheirAdjustValues) {
  struct {
    uint32_t id;
    std::vector<Oa12AV> av;
    int32_t first, second;
  } cases[] = {
      {19, {{2, -5}}, 3600, 3600},   {19, {{2, 5400000}, {3, 30000000}}, 2700, 1},
      {153, {{1, 60000}}, 720, 720}, {153, {{1, -1}}, 0, 0},
      {153, {{1, 25000}}, 360, 360},
  };
  for (auto &c : cases) {
    host.clear();
    // The shape is reused, so the adjust values of the last case must go first or they would still
    // apply to this one.
    FUTArrayFree(&shape.adjustList);
    make(c.id, 0, 0, 1440, 720);
    adjust(c.av);
    output();
    const auto d = drawings();
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].words[4], c.first) << c.id;
    EXPECT_EQ(d[0].words[5], c.second) << c.id;
  }
}

TEST_F(ShapeOutput, FlipsAndRotationGoInATransformGroup) {
  struct {
    uint32_t flags;
    int32_t rot;
    std::vector<uint32_t> kinds;
  } cases[] = {
      {OA12_XFRM_FLIPH, 5400000, {16, 2}},
      {OA12_XFRM_FLIPV, 0, {32}},
      {OA12_XFRM_FLIPH | OA12_XFRM_FLIPV, 60000, {16, 32, 2}},
      {0, 21540000, {2}},
  };
  for (auto &c : cases) {
    host.clear();
    // Odd sizes on purpose: half of 1441 is taken as 720 and half of 721 as 360, so the centre is
    // 820, 560.
    make(143, 100, 200, 1441, 721);
    shape.xfrm.xfrmFlags = c.flags;
    shape.xfrm.rot = c.rot;
    output();
    const auto d = drawings();
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[0].number, 782u);
    EXPECT_EQ(d[1].number, 777u);
    EXPECT_EQ(d[2].number, 783u);
    EXPECT_TRUE(d[2].words.empty());
    const std::vector<int32_t> &g = d[0].words;
    // Seven header words, 28 bytes, then ten words per entry. The header carries its own size, the
    // box and the number of entries.
    ASSERT_EQ(g.size(), 7 + 10 * c.kinds.size());
    EXPECT_EQ(std::vector<int32_t>(g.begin(), g.begin() + 7),
              (std::vector<int32_t>{28, 100, 200, 1541, 921, int32_t(c.kinds.size()), 0}));
    for (size_t i = 0; i < c.kinds.size(); ++i) {
      const int32_t *e = &g[7 + 10 * i];
      EXPECT_EQ(uint32_t(e[0]), c.kinds[i]);
      EXPECT_EQ(e[1], 100 + 720);  // centre, halves truncated
      EXPECT_EQ(e[2], 200 + 360);
      EXPECT_EQ(e[5], c.kinds[i] == 16 ? int32_t(0xFFFF0001) : 0);
      EXPECT_EQ(e[6], c.kinds[i] == 32 ? int32_t(0xFFFF0001) : 0);
      // The angle runs the other way round in tenths of a degree: 5400000 gives 3600 - 900 = 2700,
      // and 21540000 gives 3600 - 3590 = 10.
      EXPECT_EQ(e[9], c.kinds[i] == 2 ? 3600 - c.rot / 6000 : 0);
    }
  }
}

TEST_F(ShapeOutput, OleFrameAlwaysHasAGroupAndItsVmlReadEnds) {
  make(OA12_KIND_OLE, 0, 0, 1440, 1440);
  shape.kindBlock = SYSNativeAlloc(sizeof(Oa12LegacyDrawingRef));
  std::memset(SYSNativeLock(shape.kindBlock), 0, sizeof(Oa12LegacyDrawingRef));
  SYSNativeUnlock(shape.kindBlock);
  // The frame names shape 0 of drawing 0, a cached v:image, whose read sends
  // nothing of its own.
  VmlPackage part(vmlPart("<v:image id=\"x\" src=\"a.png\"/>"));
  VmlSession vml(host);
  uint16_t drawing = VML_NO_DRAWING;
  ASSERT_EQ(part.cache(vml.handle(), &drawing), 0);
  ASSERT_EQ(drawing, 0);
  // The drawing must be cached before its index can be handed to the context, and the session has
  // to stay open while the frame is output.
  Oa12SetVmlInfo(vml.handle(), drawing, &context);
  EXPECT_EQ(output(), 1);
  const auto d = drawings();
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0].number, 782u);
  // The shape has no flip or rotation, yet a group is sent with one entry: 7 + 10 = 17 words. Its
  // kind is 0x80000000 instead of a flip or rotation code.
  EXPECT_EQ(d[0].words.size(), 17u);  // 68 bytes
  EXPECT_EQ(uint32_t(d[0].words[7]), 0x80000000u);
  EXPECT_EQ(d[0].words[8], 0);  // no centre
  EXPECT_EQ(d[1].number, 783u);
}

TEST_F(ShapeOutput, KindZeroSendsNoGeometry) {
  // A rotation and a flip are set to show that the group records are left out too when there is no
  // geometry to wrap.
  shape.xfrm.rot = 5400000;
  shape.xfrm.xfrmFlags = OA12_XFRM_FLIPH;
  EXPECT_EQ(output(), 1);
  EXPECT_TRUE(drawings().empty());
}

TEST_F(ShapeOutput, TwipsShapesAreNotConverted) {
  make(143, 0, 0, 0, 0);
  // With the flag set the values pass unchanged, so right is 10 + 30 = 40. Dividing by 635 would
  // turn them all into 0.
  shape.twipsFlag = 1;
  shape.xfrm.offX = 10;
  shape.xfrm.offY = 20;
  shape.xfrm.extCx = 30;
  shape.xfrm.extCy = 40;
  output();
  ASSERT_EQ(drawings().size(), 1u);
  EXPECT_EQ(drawings()[0].words, (std::vector<int32_t>{10, 20, 40, 60}));
}

TEST_F(ShapeOutput, LargeOffsetsConvertWithoutOverflow) {
  make(143, 0, 0, 0, 0);
  shape.xfrm.offX = INT32_MAX;
  shape.xfrm.offY = INT32_MIN;
  shape.xfrm.extCx = UINT32_MAX;
  shape.xfrm.extCy = UINT32_MAX;
  output();
  ASSERT_EQ(drawings().size(), 1u);
  // The two ends are not mirror images: 2147483647 gives 3381864 but -2147483648 gives -3381863,
  // which fits adding half of 635 before a division that truncates toward zero. The extents are
  // unsigned, so 4294967295 gives 6763728 and not a negative size.
  EXPECT_EQ(drawings()[0].words, (std::vector<int32_t>{3381864, -3381863, 3381864 + 6763728, -3381863 + 6763728}));
}

TEST_F(ShapeOutput, AChartWithoutItsPartSendsNoChartObject) {
  chart(2);
  auto *r = static_cast<Oa12ChartRecord *>(SYSNativeLock(shape.kindBlock));
  r->chartPartSlot = -1;
  SYSNativeUnlock(shape.kindBlock);
  // The host would ask to stop if it were consulted. The output still reports done, because
  // without a part the chart is never begun and no break is offered.
  host.setBreakAnswer(HOST_BREAK_MAY_STOP, 1);
  EXPECT_EQ(output(), 1);
  EXPECT_TRUE(objects().empty());
  EXPECT_TRUE(host.callsOf(HOST_SLOT(HostBreak)).empty());
  EXPECT_EQ(Oa12ChartStart(&shape, &context, &context.hostTable), 15);
  EXPECT_EQ(Oa12ChartFinish(&shape, &context, &context.hostTable), 15);
}

TEST_F(ShapeOutput, HyperlinkStartAndEndAlwaysPair) {
  struct {
    std::u16string target;
    uint32_t kind;
    // Whether both the begin and the end are expected; one without the other fails the case. The
    // third target has length 2 but starts with a zero unit, so a nonzero length alone is not
    // enough to send a link.
    bool sent;
  } cases[] = {{u"http://a", OA12_LINK_EXTERNAL, true},
               {u"", OA12_LINK_EXTERNAL, false},
               {std::u16string(1, u'\0') + u"x", OA12_LINK_EXTERNAL, false},
               {u"#slide2", OA12_LINK_INTERNAL, false}};
  for (auto &c : cases) {
    host.clear();
    // Frees the previous target and clears the flags before link() allocates into the same fields.
    Oa12DestroyShape(&shape);
    make(143, 0, 0, 10, 10);
    link(c.target, c.kind);
    output();
    const auto o = objects();
    const bool begun = std::count(o.begin(), o.end(), int64_t(0x8003000C)) == 1;
    const bool ended = std::count(o.begin(), o.end(), -int64_t(0x8003000C)) == 1;
    EXPECT_EQ(begun, c.sent) << narrow(c.target);
    EXPECT_EQ(ended, c.sent) << narrow(c.target);
  }
}

// The shapes of a diagram's drawing are output inside the diagram shape, in
// the drawing's own transform group; the diagram's must still close.
TEST_F(ShapeOutput, NestedDiagramShapesLeaveTheOuterFrame) {
  make(OA12_KIND_DIAGRAM, 0, 0, 2000, 1000);
  shape.xfrm.rot = 5400000;
  shape.kindBlock = SYSNativeAlloc(sizeof(Oa12DiagramRecord));
  auto *d = static_cast<Oa12DiagramRecord *>(SYSNativeLock(shape.kindBlock));
  std::memset(d, 0, sizeof *d);
  d->flags = OA12_DIAGRAM_DRAWING;
  Oa12Shape inner{};
  inner.shapeKind = 64;
  inner.xfrm.extCx = 635 * 100;
  inner.xfrm.extCy = 635 * 100;
  ASSERT_EQ(Oa12AddShape(&d->drawingShapes, &inner), 0);
  SYSNativeUnlock(shape.kindBlock);
  EXPECT_EQ(output(), 1);
  // Outer group, the drawing's group, the inner shape of kind 64 as record 771, then both groups
  // closed.
  EXPECT_EQ(numbers(), (std::vector<uint32_t>{782, 782, 771, 783, 783}));
  // The inner shape is 100 twips wide, so 2000 shows that the outer frame was put back after the
  // nested output.
  EXPECT_EQ(context.shapeFrame.frameWidth, 2000);
}

}  // namespace
