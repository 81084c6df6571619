// The text frame of a shape through the recording host: rectangle less the
// insets, rotation and flips, vertical text, anchoring flags, nested frames
// and list-number restarts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "oa12_shape.h"
#include "oa12_text.h"
#include "support_recorder.h"
#include "support_text.h"

namespace {

// A shape whose text body is read from `body` (an a:txBody).
struct FrameDoc {
  // Moves the parsed text into a bare shape and sets the text flag by hand, so each test can
  // change the shape's fields directly before calling output().
  explicit FrameDoc(const std::string &body) : doc(body) {
    EXPECT_EQ(doc.parse(), 0);
    shape.textBody = doc.text;
    // Blanks the source after the hand-over, which leaves the shape's copy, released in the
    // destructor, as the one holder of the parsed text.
    doc.text = Oa12TextData{};
    shape.shapeFlags = OA12_SHAPE_TEXT;
  }
  ~FrameDoc() { Oa12DestroyTextData(&shape.textBody); }
  // Takes EMU. The expected edges are in twips, at 635 EMU to the twip, so an offset of 635000
  // comes back as 1000 unless twipsFlag is set.
  void box(int32_t x, int32_t y, uint32_t cx, uint32_t cy) {
    shape.xfrm.offX = x;
    shape.xfrm.offY = y;
    shape.xfrm.extCx = cx;
    shape.xfrm.extCy = cy;
  }
  // The frame record sent, after clearing the recorder.
  Oa12TextFrameRecord output() {
    // Some tests call output() twice on one FrameDoc; without the clear, records[0] would still be
    // the record of the first call.
    doc.host().clear();
    Oa12OutputShapeText(&shape, doc.context(), &doc.context()->hostTable);
    EXPECT_TRUE(NoHostViolations(doc.host()));
    const auto records = doc.host().callsOf(HOST_SLOT(HostPutDrawingRecord));
    // Sending no record is not a failure here: a zeroed record comes back, so a test that expects
    // silence has to look at the recorder's calls, not at the returned fields.
    if (records.empty()) return Oa12TextFrameRecord{};
    EXPECT_EQ(records[0].arg(0), 804u);
    EXPECT_EQ(records[0].arg(1), 40u);
    return records[0].as<Oa12TextFrameRecord>();
  }
  TextBodyDoc doc;
  Oa12Shape shape{};
};

const std::string kText = "<a:p><a:r><a:t>x</a:t></a:r></a:p>";

std::string Body(const std::string &bodyPr, const std::string &paras = kText) {
  return "<a:txBody>" + bodyPr + paras + "</a:txBody>";
}

TEST(TextFrame, BodyWithoutTextSendsNothing) {
  // A run with an empty string and a line break do not count as text, so not even the opening
  // frame record may appear.
  FrameDoc d(Body("<a:bodyPr/>", "<a:p><a:r><a:t/></a:r><a:br/></a:p>"));
  d.output();
  EXPECT_TRUE(d.doc.host().calls().empty());
}

TEST(TextFrame, SequenceAroundTheParagraphs) {
  FrameDoc d(Body("<a:bodyPr/>", kText + kText));
  d.box(0, 0, 635000, 635000);
  d.output();
  const std::vector<std::string> lines = TextCalls(d.doc.host());
  // Four is the opening record and property plus the closing pair. The test stops here on a
  // shorter list because the index size() - 2 below needs at least two entries.
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "HostPutDrawingRecord");
  EXPECT_EQ(lines[1], "HostPutProperty");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "break 1"), 2);
  EXPECT_EQ(lines[lines.size() - 2], "HostPutProperty");
  EXPECT_EQ(lines.back(), "HostPutDrawingRecord");
  const auto properties = d.doc.host().callsOf(HOST_SLOT(HostPutProperty));
  EXPECT_EQ(properties.front().arg(0), 1024u);
  EXPECT_EQ(properties.back().arg(0), 1025u);
  EXPECT_EQ(d.doc.host().callsOf(HOST_SLOT(HostPutDrawingRecord)).back().arg(0), 805u);
}

TEST(TextFrame, InsetsApplyOnlyWhereTheBoxIsLarger) {
  FrameDoc d(Body("<a:bodyPr/>"));
  d.box(635000, 0, 2 * 91440, 635000);  // exactly as wide as the two side insets
  // The default side insets are 144 twips each, together 288, which equals the box width. The
  // width is not larger, so left and right stay at 1000 and 1288. The height of 1000 exceeds 2 *
  // 72, so top and bottom do move in, to 72 and 928.
  const Oa12TextFrameRecord r = d.output();
  EXPECT_EQ(r.left, 1000);
  EXPECT_EQ(r.right, 1000 + 288);
  EXPECT_EQ(r.top, 72);
  EXPECT_EQ(r.bottom, 1000 - 72);
  EXPECT_EQ(r.rotation, 0);
  EXPECT_EQ(r.frameFlags, 0x8000u | 0x10u);

  // Hostile insets add up in 64 bits: a box never shrinks by a sum that wrapped.
  d.shape.textBody.leftInset = d.shape.textBody.rightInset = INT32_MAX;
  // Added in 32 bits, the two insets would wrap to -2, which is less than the box width, and the
  // side insets would then be applied.
  const Oa12TextFrameRecord big = d.output();
  EXPECT_EQ(big.left, 1000);
  EXPECT_EQ(big.right, 1288);
}

// A shape held in its group's child units (a nested shape of a diagram's
// drawing) keeps its EMU insets as read: the group maps frame and insets
// alike, where a conversion to twips would make them 635 times too small.
TEST(TextFrame, InsetsFollowTheShapeUnits) {
  FrameDoc d(Body("<a:bodyPr lIns=\"635000\" tIns=\"0\" rIns=\"0\" bIns=\"0\"/>"));
  // With the flag set, neither the box nor the insets are divided by 635, so the expected edges
  // are the input numbers themselves.
  d.shape.twipsFlag = 1;
  d.box(0, 0, 5000000, 3000000);
  const Oa12TextFrameRecord r = d.output();
  EXPECT_EQ(r.left, 635000);
  EXPECT_EQ(r.right, 5000000);
  EXPECT_EQ(r.bottom, 3000000);
}

TEST(TextFrame, RotationFlipAndCentre) {
  const struct {
    int32_t rot;
    uint32_t flips;
    int32_t expected;
  } cases[] = {{5400000, 0, 900},
               {5400000, OA12_XFRM_FLIPV, 2700},
               {0, OA12_XFRM_FLIPV, 1800},
               {16200000, OA12_XFRM_FLIPV, 900},
               {0, OA12_XFRM_FLIPH, 0}};
  // Angles come in as 60000ths of a degree and go out as tenths, so 5400000 becomes 900. A
  // vertical flip adds half a turn: 900 + 1800 = 2700, and 2700 + 1800 = 4500 comes back to 900
  // after taking off a full 3600. A horizontal flip adds nothing.
  for (const auto &c : cases) {
    FrameDoc d(Body("<a:bodyPr lIns=\"0\" tIns=\"0\" rIns=\"0\" bIns=\"0\"/>"));
    d.box(635000, 1270000, 1270000, 635000);
    d.shape.xfrm.rot = c.rot;
    d.shape.xfrm.xfrmFlags = c.flips;
    const Oa12TextFrameRecord r = d.output();
    EXPECT_EQ(r.rotation, c.expected) << c.rot << " " << c.flips;
    // The centre is checked just for the cases that end up turned. The box starts at 1000, 2000
    // and measures 2000 by 1000 twips, which puts it at 2000, 2500. The edges below stay those of
    // the unturned box.
    if (c.rot != 0 || (c.flips & OA12_XFRM_FLIPV) != 0) {
      EXPECT_EQ(r.centreX, 2000) << c.rot;
      EXPECT_EQ(r.centreY, 2500) << c.rot;
    }
    EXPECT_EQ(r.left, 1000);
    EXPECT_EQ(r.bottom, 3000);
  }
}

TEST(TextFrame, RotationIsBroughtIntoOneTurn) {
  FrameDoc d(Body("<a:bodyPr rot=\"-5400000\"/>"));
  d.box(0, 0, 635000, 635000);
  // The shape's angle and the body's own are added: 21599999 - 5400000 = 16199999, which is
  // 2699.99 tenths of a degree. The expected 2699 shows that the fraction is cut off, not rounded.
  d.shape.xfrm.rot = 21599999;
  const Oa12TextFrameRecord r = d.output();
  EXPECT_EQ(r.rotation, 2699);
}

TEST(TextFrame, VerticalTextTurnsTheFrame) {
  const struct {
    const char *vert;
    int32_t rotation;
  } cases[] = {{"vert", 900}, {"eaVert", 900}, {"vert270", 2700}};
  for (const auto &c : cases) {
    FrameDoc d(Body(std::string("<a:bodyPr vert=\"") + c.vert + "\" lIns=\"0\" tIns=\"0\" rIns=\"0\" bIns=\"0\"/>"));
    d.box(0, 0, 2000 * 635, 1000 * 635);
    // A quarter turn exchanges width and height about the same centre: the 2000 by 1000 box
    // becomes a frame 1000 wide and 2000 high around 1000, 500, so its top lies above the shape.
    const Oa12TextFrameRecord r = d.output();
    EXPECT_EQ(r.rotation, c.rotation) << c.vert;
    EXPECT_EQ(r.centreX, 1000);
    EXPECT_EQ(r.centreY, 500);
    EXPECT_EQ(r.right - r.left, 1000) << c.vert;
    EXPECT_EQ(r.bottom - r.top, 2000) << c.vert;
  }
  FrameDoc horizontal(Body("<a:bodyPr vert=\"horz\"/>"));
  horizontal.box(0, 0, 2000 * 635, 1000 * 635);
  EXPECT_EQ(horizontal.output().rotation, 0);
}

TEST(TextFrame, OwnTransformGivesRotationAndCentre) {
  FrameDoc d(Body("<a:bodyPr lIns=\"0\" tIns=\"0\" rIns=\"0\" bIns=\"0\"/>"));
  d.box(0, 0, 6350000, 6350000);
  Oa12Xfrm &x = d.shape.textBody.textXfrm;
  x.offX = 635000;
  x.offY = 635000;
  x.extCx = 1270000;
  x.extCy = 1270000;
  x.rot = 1800000;
  // The transform is used once this flag is set. Edges, angle and centre then come from it and not
  // from the much larger shape box: 1000 + 2000 / 2 = 2000.
  d.shape.textBody.textFlags |= OA12_TEXT_OWN_XFRM;
  Oa12TextFrameRecord r = d.output();
  EXPECT_EQ(r.left, 1000);
  EXPECT_EQ(r.right, 3000);
  EXPECT_EQ(r.rotation, 300);
  EXPECT_EQ(r.centreX, 2000);
  // Now the centre is that of the shape box, 10000 / 2 = 5000, although the frame still has its
  // own transform.
  d.shape.textBody.rotateAboutCentre = 1;
  r = d.output();
  EXPECT_EQ(r.centreX, 5000);
}

TEST(TextFrame, FlagsFromAnchorWrapEffectsAndHostKind) {
  const struct {
    const char *bodyPr;
    uint32_t hostKind;
    uint32_t flags;
  } cases[] = {
      {"<a:bodyPr anchor=\"ctr\" anchorCtr=\"1\"/>", 0, 0x8000 | 0x40 | 0x2000},
      {"<a:bodyPr anchor=\"b\" wrap=\"none\"/>", 4, 0x8000 | 0x20 | 0x4 | 0x80},
      {"<a:bodyPr anchor=\"just\"><a:sp3d/></a:bodyPr>", 16, 0x8000 | 0x10 | 0x80 | 0x4000},
      {"<a:bodyPr/>", 2, 0x8000 | 0x10},
  };
  // 0x8000 is in each row. Anchor "just" gives the same 0x10 as no anchor, "ctr" gives 0x40 and
  // "b" gives 0x20. 0x80 shows up with host kinds 4 and 16 but not with 0 or 2.
  for (const auto &c : cases) {
    FrameDoc d(Body(c.bodyPr));
    d.box(0, 0, 635000, 635000);
    d.shape.hostTextKind = c.hostKind;
    EXPECT_EQ(d.output().frameFlags, c.flags) << c.bodyPr;
  }
  FrameDoc diagram(Body("<a:bodyPr/>"));
  diagram.shape.textBody.textFlags |= OA12_TEXT_DIAGRAM | OA12_TEXT_DIAGRAM_REPAIR;
  EXPECT_EQ(diagram.output().frameFlags, 0x8000u | 0x10u | 0x20000u | 0x10000u);
}

TEST(TextFrame, NestedFrameForHostKinds7And8) {
  for (uint32_t kind : {7u, 8u}) {
    FrameDoc d(Body("<a:bodyPr/>"));
    d.shape.hostTextKind = kind;
    // Read before output(), which uses this id for the nested frame and moves the counter on by
    // one. The calls checked below must carry the old value.
    const uint32_t id = d.doc.context()->nextObjectId;
    d.output();
    const HostRecorder &h = d.doc.host();
    const HostCall slot90 = h.callsOf(HOST_SLOT(HostSlot90)).at(0);
    EXPECT_EQ(slot90.arg(0), kind == 7 ? 16u : 8u);
    EXPECT_EQ(slot90.arg(1), kind == 7 ? 1u : 2u);
    EXPECT_EQ(slot90.payload, std::vector<uint8_t>(84, 0));
    const HostCall slot86 = h.callsOf(HOST_SLOT(HostSlot86)).at(0);
    EXPECT_EQ(slot86.arg(1), id);
    EXPECT_EQ(slot86.arg(2), kind == 7 ? 1u : 2u);
    const auto begins = h.callsOf(HOST_SLOT(HostBeginRecord));
    ASSERT_EQ(begins.size(), 1u);
    EXPECT_EQ(begins[0].arg(0), 0xA00A0000u);
    EXPECT_EQ(h.callsOf(HOST_SLOT(HostEndRecord)).at(0).arg(1), id);
    EXPECT_EQ(d.doc.context()->nextObjectId, id + 1);
  }
}

TEST(TextFrame, NumberingRestartsAfterTheLastParagraph) {
  FrameDoc d(Body("<a:bodyPr/>",
                  "<a:p><a:pPr><a:buChar char=\"o\"/></a:pPr><a:r><a:t>a</a:t></a:r></a:p>"
                  "<a:p><a:pPr lvl=\"2\"><a:buAutoNum type=\"arabicPeriod\"/></a:pPr><a:r><a:t>b</a:t></a:r></a:p>"));
  d.doc.context()->listResetMask = 0x80;  // a previous frame's levels do not leak in
  d.output();
  const std::vector<std::string> lines = TextCalls(d.doc.host());
  std::vector<std::string> restarts;
  // The reverse search finds the last break, and base() of that reverse iterator points one past
  // it, so the index is that of the first call after the last paragraph.
  const size_t lastBreak = std::find(lines.rbegin(), lines.rend(), "break 1").base() - lines.begin();
  for (size_t i = lastBreak; i < lines.size(); ++i) restarts.push_back(lines[i]);
  // The restarts come in ascending order and before the closing pair. The mask is back at 0
  // afterwards, so the next frame starts clean.
  EXPECT_EQ(restarts,
            (std::vector<std::string>{"attr 93 10 0 0", "attr 93 10 3 0", "HostPutProperty", "HostPutDrawingRecord"}));
  EXPECT_EQ(d.doc.context()->listResetMask, 0u);
}

}  // namespace
