// A diagram's cached drawing as the host receives it: the frame's transform
// group, the groups' transform groups, the shapes through the shape output,
// the background and outline, the one-time preparation, and the context as
// it was found.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "oa12_diagram.h"
#include "oa12_shape.h"
#include "oa12_text.h"
#include "support_diagram.h"

namespace {

std::string Group(const std::string &xfrm, const std::string &content) {
  return "<dsp:grpSp><dsp:nvGrpSpPr/><dsp:grpSpPr>" + xfrm + "</dsp:grpSpPr>" + content + "</dsp:grpSp>";
}

std::string Xfrm(const std::string &attributes, int x, int y, int cx, int cy, int chx, int chy, int chcx, int chcy) {
  auto n = [](int v) { return std::to_string(v); };
  return "<a:xfrm" + attributes + "><a:off x=\"" + n(x) + "\" y=\"" + n(y) + "\"/><a:ext cx=\"" + n(cx) + "\" cy=\"" +
         n(cy) + "\"/><a:chOff x=\"" + n(chx) + "\" y=\"" + n(chy) + "\"/><a:chExt cx=\"" + n(chcx) + "\" cy=\"" +
         n(chcy) + "\"/></a:xfrm>";
}

const std::string kRect = DrawingSp("rect", 0, 0, 6350, 6350);
const std::string kEllipse = DrawingSp("ellipse", 0, 0, 6350, 6350);
const std::string kTriangle = DrawingSp("triangle", 0, 0, 6350, 6350);

// The 68-byte record that places the drawing in its frame, and a group's.
struct GroupRecord {
  Oa12GroupHeader header;
  Oa12GroupEntry entries[3];
};

// A diagram read from its parts, output as the kind step of its frame.
struct Output {
  explicit Output(const std::string &drawing, const std::string &data = "", const std::string &layout = "") {
    DiagramParts parts;
    parts.drawing = drawing;
    if (!data.empty()) parts.data = data;
    if (!layout.empty()) parts.layout = LayoutPart(layout);
    doc = std::make_unique<DiagramDoc>(parts);
    status = doc->parse();
  }
  // The drawing records and the pen and brush properties sent, in order.
  std::vector<std::string> run() {
    host().clear();
    OutputDiagramStep(*doc, frameShape);
    std::vector<std::string> out;
    for (const HostCall &call : host().calls()) {
      if (call.is(HOST_SLOT(HostPutDrawingRecord))) out.push_back(std::to_string(call.arg(0)));
      if (call.is(HOST_SLOT(HostPutProperty)) && (call.arg(0) == 257 || call.arg(0) == 275))
        out.push_back(call.arg(0) == 257 ? "pen" : "brush");
    }
    return out;
  }
  // The drawing records numbered `number`, in order.
  std::vector<HostCall> records(uint32_t number) {
    std::vector<HostCall> out;
    for (const HostCall &call : host().callsOf(HOST_SLOT(HostPutDrawingRecord)))
      if (call.arg(0) == number) out.push_back(call);
    return out;
  }
  HostRecorder &host() { return doc->host(); }
  std::unique_ptr<DiagramDoc> doc;
  Oa12Shape frameShape{};
  int16_t status = -1;
};

using Records = std::vector<std::string>;

// One expected entry of a transform group.
struct Entry {
  uint32_t kind;
  int32_t centreX, centreY, offsetX, offsetY;
  uint32_t ratioX, ratioY;
  int32_t angle;
};

TEST(DiagramDrawingOutput, ShapesInTheFramesTransformGroup) {
  Output o(DrawingPart(kRect + kEllipse));
  ASSERT_EQ(o.status, 0);
  EXPECT_EQ(o.run(), (Records{"782", "pen", "brush", "777", "pen", "brush", "771", "783"}));
  const std::vector<HostCall> groups = o.records(782);
  ASSERT_EQ(groups.size(), 1u);
  ASSERT_EQ(groups[0].payload.size(), 68u);
  const auto placed = groups[0].as<GroupRecord>();
  EXPECT_EQ(placed.header.headerSize, 28u);
  EXPECT_EQ(placed.header.left, 100);
  EXPECT_EQ(placed.header.top, 200);
  EXPECT_EQ(placed.header.right, 1100);
  EXPECT_EQ(placed.header.bottom, 700);
  EXPECT_EQ(placed.header.entryCount, 1u);
  EXPECT_EQ(placed.entries[0].entryKind, 0x4000000Cu);
  EXPECT_EQ(placed.entries[0].offsetX, 100);
  EXPECT_EQ(placed.entries[0].offsetY, 200);
  EXPECT_EQ(placed.entries[0].ratioX, 0);
  // The outermost shapes are in twips of the drawing.
  const std::vector<HostCall> rect = o.records(777);
  ASSERT_EQ(rect.size(), 1u);
  EXPECT_EQ(rect[0].word(8), 10u);
}

TEST(DiagramDrawingOutput, GroupsNestAsTheDrawingsDo) {
  Output o(DrawingPart(kRect + Group("", kEllipse + Group("", kTriangle)) + Group("", "") + kRect));
  ASSERT_EQ(o.status, 0);
  EXPECT_EQ(o.run(), (Records{"782", "pen", "brush", "777", "782", "pen", "brush", "771", "782", "pen", "brush", "819",
                              "783", "783", "pen", "brush", "777", "783"}));
}

// Hidden shapes are not output, but the group that begins at one still is.
TEST(DiagramDrawingOutput, HiddenShapesStillMoveTheGroups) {
  const std::string hidden =
      "<dsp:sp><dsp:nvSpPr><dsp:cNvPr id=\"3\" name=\"\" hidden=\"1\"/></dsp:nvSpPr><dsp:spPr>"
      "<a:prstGeom prst=\"ellipse\"/></dsp:spPr></dsp:sp>";
  Output o(DrawingPart(kRect + Group("", hidden) + kRect));
  ASSERT_EQ(o.status, 0);
  EXPECT_EQ(o.run(), (Records{"782", "pen", "brush", "777", "782", "783", "pen", "brush", "777", "783"}));
}

TEST(DiagramDrawingOutput, GroupTransformGroups) {
  const struct {
    const char *what;
    std::string xfrm;
    std::vector<Entry> entries;
    int32_t right, bottom;
  } cases[] = {
      // A child extent twice the extent, halved until both fit in 15 bits;
      // the y pair twice, the x pair once.
      {"scale",
       Xfrm("", 635, 1270, 20000 * 635, 40000 * 635, 0, 0, 40000, 80000),
       {{0x3C, 0, 0, 1, 2, (10000 << 16) | 20000, (10000 << 16) | 20000, 0}},
       20001,
       40002},
      {"no child extent",
       Xfrm("", 6350, 6350, 635000, 635000, 3, 5, 0, 0),
       {{0x3C, 0, 0, 10 - 3 * 1000, 10 - 5 * 1000, (1000 << 16) | 1, (1000 << 16) | 1, 0}},
       1010,
       1010},
      {"flipped and turned",
       Xfrm(" rot=\"5400000\" flipH=\"1\" flipV=\"1\"", 6350, 6350, 635000, 635000, 0, 0, 635000, 635000),
       {{0x3C, 0, 0, 10, 10, (31 << 16) | 19843, (31 << 16) | 19843, 0},
        {0x30, 510, 510, 0, 0, 0xFFFF0001u, 0xFFFF0001u, 0},
        {0x2, 510, 510, 0, 0, 0, 0, 2700}},
       1010,
       1010},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    Output o(DrawingPart(Group(c.xfrm, kRect)));
    ASSERT_EQ(o.status, 0);
    o.run();
    const std::vector<HostCall> groups = o.records(782);
    ASSERT_EQ(groups.size(), 2u);
    const auto g = groups[1].as<GroupRecord>();
    ASSERT_EQ(g.header.entryCount, c.entries.size());
    EXPECT_EQ(groups[1].payload.size(), 28 + 40 * c.entries.size());
    EXPECT_EQ(g.header.right, c.right);
    EXPECT_EQ(g.header.bottom, c.bottom);
    for (size_t i = 0; i < c.entries.size(); ++i) {
      const Oa12GroupEntry &e = g.entries[i];
      const Entry &want = c.entries[i];
      EXPECT_EQ(e.entryKind, want.kind) << i;
      EXPECT_EQ(e.centreX, want.centreX) << i;
      EXPECT_EQ(e.centreY, want.centreY) << i;
      EXPECT_EQ(e.offsetX, want.offsetX) << i;
      EXPECT_EQ(e.offsetY, want.offsetY) << i;
      EXPECT_EQ(static_cast<uint32_t>(e.ratioX), want.ratioX) << i;
      EXPECT_EQ(static_cast<uint32_t>(e.ratioY), want.ratioY) << i;
      EXPECT_EQ(e.angle, want.angle) << i;
    }
  }
}

// Values at the ends of the 32-bit range are summed and scaled wide and
// clamped where they meet the records' words.
TEST(DiagramDrawingOutput, LargeValuesClamp) {
  Output o(DrawingPart(Group(Xfrm("", 0, -6350, 635000, 635000, -2147483647, 2147483647, 1, 1),
                             Group(Xfrm("", 2147483647, 2147483647, 2147483647, 2147483647, 0, 0, 1, 1), kRect))));
  ASSERT_EQ(o.status, 0);
  o.run();
  const std::vector<HostCall> groups = o.records(782);
  ASSERT_EQ(groups.size(), 3u);
  const auto outer = groups[1].as<GroupRecord>();
  EXPECT_EQ(outer.entries[0].offsetX, INT32_MAX);
  EXPECT_EQ(outer.entries[0].offsetY, INT32_MIN);
  const auto inner = groups[2].as<GroupRecord>();
  EXPECT_EQ(inner.header.right, INT32_MAX);
  EXPECT_EQ(inner.header.bottom, INT32_MAX);
}

TEST(DiagramDrawingOutput, BackgroundAndOutline) {
  Output o(DrawingPart(kRect,
                       "<dsp:bg><dsp:bgPr><a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill></dsp:bgPr>"
                       "</dsp:bg>"),
           DataPart("<dgm:whole><a:ln w=\"12700\"><a:solidFill><a:srgbClr val=\"0000FF\"/></a:solidFill></a:ln>"
                    "</dgm:whole>"));
  ASSERT_EQ(o.status, 0);
  EXPECT_EQ(o.run(), (Records{"pen", "brush", "777", "782", "pen", "brush", "777", "783", "pen", "brush", "777"}));
  const std::vector<HostCall> boxes = o.records(777);
  ASSERT_EQ(boxes.size(), 3u);
  for (size_t i : {0u, 2u}) {
    EXPECT_EQ(boxes[i].word(0), 100u) << i;
    EXPECT_EQ(boxes[i].word(8), 1100u) << i;
    EXPECT_EQ(boxes[i].word(12), 700u) << i;
  }
  const auto brushes = o.host().callsOf(HOST_SLOT(HostPutProperty));
  std::vector<Oa12Brush> sent;
  for (const HostCall &call : brushes)
    if (call.arg(0) == 275) sent.push_back(call.as<Oa12Brush>());
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].brushColor, 0x00FF00u);
  EXPECT_EQ(sent[2].brushStyle, 1u);  // no brush under the outline
}

// Without a drawing shape, or without the drawing read, nothing is sent.
// A diagram without a drawing shape goes out as its definition when its four
// definition parts were read, and sends nothing otherwise.
TEST(DiagramDrawingOutput, TheDefinitionWithoutADrawing) {
  Output empty(DrawingPart("<dsp:graphicFrame/>"));
  ASSERT_EQ(empty.status, 0);
  empty.run();
  const std::vector<HostCall> &calls = empty.host().calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_TRUE(calls.front().is(HOST_SLOT(HostBeginRecord)) && calls.front().arg(0) == OA12_DIAGRAM_OBJECT);
  EXPECT_TRUE(calls.back().is(HOST_SLOT(HostEndRecord)) && calls.back().arg(0) == OA12_DIAGRAM_OBJECT);
  EXPECT_TRUE(empty.records(OA12_DR_GROUP_BEGIN).empty());

  empty.doc->record.flags &= ~OA12_DIAGRAM_DEFINITION;
  EXPECT_TRUE(empty.run().empty());
  EXPECT_TRUE(empty.host().calls().empty());
  Oa12OutputDiagram(nullptr, empty.doc->context(), &empty.doc->context()->hostTable);
  EXPECT_TRUE(empty.host().calls().empty());
}

// Before the first output the drawing is prepared once: the layout's
// repairs, and text that would vanish on its own fill.
TEST(DiagramDrawingOutput, PreparedOnce) {
  const std::string light =
      "<dsp:sp><dsp:spPr><a:prstGeom prst=\"rect\"/><a:solidFill><a:schemeClr val=\"lt1\"/></a:solidFill></dsp:spPr>"
      "<dsp:style><a:fontRef idx=\"minor\"><a:schemeClr val=\"lt1\"/></a:fontRef></dsp:style><dsp:txBody><a:bodyPr/>"
      "<a:p><a:r><a:rPr><a:solidFill><a:schemeClr val=\"lt1\"/></a:solidFill></a:rPr><a:t>x</a:t></a:r></a:p>"
      "</dsp:txBody></dsp:sp>";
  const std::string dark =
      "<dsp:sp><dsp:spPr><a:prstGeom prst=\"rect\"/><a:solidFill><a:schemeClr val=\"dk2\"/></a:solidFill></dsp:spPr>"
      "<dsp:style><a:fontRef idx=\"minor\"><a:schemeClr val=\"lt1\"/></a:fontRef></dsp:style><dsp:txBody><a:bodyPr/>"
      "<a:p><a:r><a:rPr><a:solidFill><a:schemeClr val=\"lt1\"/></a:solidFill></a:rPr><a:t>x</a:t></a:r></a:p>"
      "</dsp:txBody></dsp:sp>";
  Output o(DrawingPart(light + dark), "", "urn:microsoft.com/office/officeart/2005/8/layout/venn1");
  ASSERT_EQ(o.status, 0);
  ASSERT_EQ(o.doc->record.layoutId, 82u);
  const Records first = o.run();
  auto runColour = [&](uint32_t i) {
    const auto *para = static_cast<Oa12Para *>(o.doc->shape(i).textBody.paragraphs.items);
    return static_cast<Oa12Run *>(para[0].runs.items)[0].charProps.textFill.fillColor.colorValue;
  };
  EXPECT_EQ(runColour(0), OA12_COLOR_SCHEME | OA12_SLOT_DK1);
  EXPECT_EQ(runColour(1), OA12_COLOR_SCHEME | OA12_SLOT_LT1);
  EXPECT_NE(o.doc->record.flags & OA12_DIAGRAM_PREPARED, 0u);
  // The venn1 repair marks every text frame.
  std::vector<HostCall> frames = o.records(OA12_TEXT_FRAME_RECORD);
  ASSERT_EQ(frames.size(), 2u);
  for (const HostCall &f : frames) EXPECT_NE(f.as<Oa12TextFrameRecord>().frameFlags & 0x10000u, 0u);
  // A second output sends the same again without preparing anew.
  o.doc->shape(0).textBody.textFlags &= ~OA12_TEXT_DIAGRAM_REPAIR;
  EXPECT_EQ(o.run(), first);
  frames = o.records(OA12_TEXT_FRAME_RECORD);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].as<Oa12TextFrameRecord>().frameFlags & 0x10000u, 0u);
}

TEST(DiagramDrawingOutput, GroupWalk) {
  Oa12Array groups{};
  for (int i = 0; i < 2; ++i) ASSERT_EQ(Oa12AddGroup(&groups), 0);
  auto *g = static_cast<Oa12Group *>(groups.items);
  g[0] = Oa12Group{0, -1, 0, 1, {0, 0}, {}, {}};
  g[1] = Oa12Group{0, 0, 1, 1, {0, 0}, {}, {}};
  DiagramDoc doc{DiagramParts()};
  HostFunctionTable *t = &doc.context()->hostTable;
  EXPECT_EQ(Oa12OutputDiagramGroups(&groups, 5, 1, t), 5);  // beyond the groups: nothing
  EXPECT_EQ(Oa12OutputDiagramGroups(&groups, -1, 1, t), -1);
  EXPECT_TRUE(doc.host().calls().empty());
  EXPECT_EQ(Oa12OutputDiagramGroups(&groups, 0, 1, t), 1);
  EXPECT_EQ(Oa12OutputDiagramGroups(&groups, 1, 2, t), 0);
  const auto calls = doc.host().callsOf(HOST_SLOT(HostPutDrawingRecord));
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].arg(0), 782u);
  EXPECT_EQ(calls[1].arg(0), 783u);
  Oa12DestroyGroupList(&groups);
}

}  // namespace
