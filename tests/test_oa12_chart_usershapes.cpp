// A chart's user shapes as the host receives them after the chart space's
// closing record: anchors by fractions and extents, groups with and without
// transforms and their transform group records, pictures, shapes that cannot
// be read, and what the nested output leaves of the context. Also the packed
// ratio of the group records and the nested-output exports themselves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "oa12_chart_internal.h"
#include "oa12_shape.h"
#include "support_chart.h"
#include "support_recorder.h"

namespace {

const std::string kBars =
    "<c:chart><c:plotArea><c:barChart><c:ser><c:idx val='0'/><c:val><c:numLit><c:pt idx='0'><c:v>1</c:v></c:pt>"
    "</c:numLit></c:val></c:ser></c:barChart></c:plotArea></c:chart>";

std::string Rect(int id, const std::string &xfrm = "", const std::string &text = "") {
  std::string s = "<cdr:sp><cdr:nvSpPr><cdr:cNvPr id='" + std::to_string(id) +
                  "' name='Box'/><cdr:cNvSpPr/></cdr:nvSpPr><cdr:spPr>" + xfrm + "<a:prstGeom prst='rect'/></cdr:spPr>";
  if (!text.empty()) s += "<cdr:txBody><a:bodyPr/><a:p><a:r><a:t>" + text + "</a:t></a:r></a:p></cdr:txBody>";
  return s + "</cdr:sp>";
}

std::string Xfrm(const std::string &attributes, long x, long y, long cx, long cy) {
  return "<a:xfrm " + attributes + "><a:off x='" + std::to_string(x) + "' y='" + std::to_string(y) +
         "'/><a:ext cx='" + std::to_string(cx) + "' cy='" + std::to_string(cy) + "'/></a:xfrm>";
}

std::string GroupXfrm(long cx, long chcx, const std::string &attributes = "") {
  return "<a:xfrm " + attributes + "><a:off x='0' y='0'/><a:ext cx='" + std::to_string(cx) + "' cy='" +
         std::to_string(cx) + "'/><a:chOff x='0' y='0'/><a:chExt cx='" + std::to_string(chcx) + "' cy='" +
         std::to_string(chcx) + "'/></a:xfrm>";
}

std::string Group(const std::string &transforms, const std::string &inside) {
  return "<cdr:grpSp><cdr:nvGrpSpPr><cdr:cNvPr id='9' name='G'/><cdr:cNvGrpSpPr/></cdr:nvGrpSpPr><cdr:grpSpPr>" +
         transforms + "</cdr:grpSpPr>" + inside + "</cdr:grpSp>";
}

std::string RelAnchor(double x1, double y1, double x2, double y2, const std::string &shape) {
  return "<cdr:relSizeAnchor><cdr:from><cdr:x>" + std::to_string(x1) + "</cdr:x><cdr:y>" + std::to_string(y1) +
         "</cdr:y></cdr:from><cdr:to><cdr:x>" + std::to_string(x2) + "</cdr:x><cdr:y>" + std::to_string(y2) +
         "</cdr:y></cdr:to>" + shape + "</cdr:relSizeAnchor>";
}

std::string AbsAnchor(long cx, long cy, const std::string &shape) {
  return "<cdr:absSizeAnchor><cdr:from><cdr:x>0</cdr:x><cdr:y>0</cdr:y></cdr:from><cdr:ext cx='" + std::to_string(cx) +
         "' cy='" + std::to_string(cy) + "'/>" + shape + "</cdr:absSizeAnchor>";
}

// What the host received after the chart space's end, inside the chart
// object, on a chart of 8000 × 6000 twips.
struct Written {
  std::string stream;  // from D1041 on
  std::vector<HostCall> records;
  size_t count(uint32_t number) const {
    size_t n = 0;
    for (const HostCall &c : records) n += c.is(HOST_SLOT(HostPutDrawingRecord)) && c.arg(0) == number;
    return n;
  }
  const HostCall *first(uint32_t number) const {
    for (const HostCall &c : records)
      if (c.is(HOST_SLOT(HostPutDrawingRecord)) && c.arg(0) == number) return &c;
    return nullptr;
  }
};

Written Write(const std::string &shapes, const std::string &body = kBars) {
  ChartFrame f(ChartWithUserShapes(body, shapes));
  Written w;
  EXPECT_EQ(f.parse(), 0);
  f.shape()->xfrm.extCx = 635 * 8000;
  f.shape()->xfrm.extCy = 635 * 6000;
  Oa12Context *c = f.context();
  PKGPart *part = c->pkgFile;
  const int32_t depth = O12TagStackDepth(&c->tagStack);
  f.outputAll();
  EXPECT_EQ(c->pkgFile, part);
  EXPECT_EQ(c->outputState, OA12_OUTPUT_IDLE);
  EXPECT_EQ(c->currentShape, nullptr);
  EXPECT_EQ(O12TagStackDepth(&c->tagStack), depth);
  const std::string all = ChartStream(f.host());
  const size_t end = all.find("D1041");
  EXPECT_NE(end, std::string::npos);
  w.stream = end == std::string::npos ? "" : all.substr(end);
  bool after = false;
  for (const HostCall &call : f.host().calls()) {
    if (call.is(HOST_SLOT(HostPutDrawingRecord)) && call.arg(0) == 1041) after = true;
    if (after) w.records.push_back(call);
  }
  EXPECT_TRUE(NoHostViolations(f.host()));
  return w;
}

// The box of a rect record: left, top, right, bottom.
std::vector<int32_t> Edges(const HostCall *rect) {
  if (!rect) return {};
  return {static_cast<int32_t>(rect->word(0)), static_cast<int32_t>(rect->word(4)),
          static_cast<int32_t>(rect->word(8)), static_cast<int32_t>(rect->word(12))};
}

}  // namespace

TEST(ChartUserShapes, AnchorsPlaceTheirShapes) {
  // Fractions of the chart area: from (0.25, 0.1) to (0.75, 0.5).
  Written w = Write(RelAnchor(0.25, 0.1, 0.75, 0.5, Rect(2)));
  EXPECT_EQ(Edges(w.first(OA12_DR_RECT)), (std::vector<int32_t>{2000, 600, 6000, 3000}));
  // The shapes come after the closing record, inside the chart object.
  EXPECT_EQ(w.stream.rfind("D1041 ", 0), 0u);
  EXPECT_LT(w.stream.find("D777"), w.stream.find("}0"));
  // A fraction and an extent: 1270000 × 635000 EMU are 2000 × 1000 twips.
  w = Write(AbsAnchor(1270000, 635000, Rect(3)));
  EXPECT_EQ(Edges(w.first(OA12_DR_RECT)), (std::vector<int32_t>{0, 0, 2000, 1000}));
  // A connector is output like a shape; the anchors after it are read.
  const std::string connector =
      "<cdr:cxnSp><cdr:nvCxnSpPr><cdr:cNvPr id='4' name='C'/><cdr:cNvCxnSpPr/></cdr:nvCxnSpPr><cdr:spPr>"
      "<a:prstGeom prst='line'/></cdr:spPr></cdr:cxnSp>";
  w = Write(RelAnchor(0, 0, 0.5, 0.5, connector) + RelAnchor(0.5, 0.5, 1, 1, Rect(5, "", "Note")));
  ASSERT_EQ(w.count(OA12_DR_LINE), 1u);
  EXPECT_EQ(Edges(w.first(OA12_DR_LINE)), (std::vector<int32_t>{0, 0, 4000, 3000}));
  EXPECT_EQ(Edges(w.first(OA12_DR_RECT)), (std::vector<int32_t>{4000, 3000, 8000, 6000}));
  EXPECT_NE(w.stream.find("'Note'"), std::string::npos);
  // Anchors without a shape, empty positions and foreign elements.
  w = Write("<cdr:relSizeAnchor><cdr:from><cdr:x/><cdr:y></cdr:y></cdr:from></cdr:relSizeAnchor>"
            "<x:other xmlns:x='urn:x'><cdr:sp/></x:other><cdr:graphicFrame><cdr:sp/></cdr:graphicFrame>" +
            RelAnchor(0, 0, 0.1, 0.1, Rect(6)));
  EXPECT_EQ(w.count(OA12_DR_RECT), 1u);
}

TEST(ChartUserShapes, GroupsWithATransformMapTheirShapes) {
  // Extent 2540000, child extent 1270000: the group is 4000 twips square,
  // and both scales are 4000 / 1270000, halved six times to 62 / 19843.
  Written w = Write(RelAnchor(0, 0, 1, 1, Group(GroupXfrm(2540000, 1270000), Rect(2, Xfrm("", 0, 0, 635000, 635000)))));
  ASSERT_EQ(w.count(OA12_DR_GROUP_BEGIN), 1u);
  ASSERT_EQ(w.count(OA12_DR_GROUP_END), 1u);
  const HostCall *group = w.first(OA12_DR_GROUP_BEGIN);
  ASSERT_EQ(group->payload.size(), 68u);
  EXPECT_EQ(group->word(4), 0u);
  EXPECT_EQ(group->word(12), 4000u);
  EXPECT_EQ(group->word(16), 4000u);
  EXPECT_EQ(group->word(20), 1u);
  EXPECT_EQ(group->word(28), 0x30u);
  EXPECT_EQ(group->word(48), 0x003E4D83u);
  EXPECT_EQ(group->word(52), 0x003E4D83u);
  // The shape inside keeps its transform in the group's child units.
  EXPECT_EQ(Edges(w.first(OA12_DR_RECT)), (std::vector<int32_t>{0, 0, 635000, 635000}));
  EXPECT_LT(w.stream.find("D782"), w.stream.find("D777"));
  EXPECT_LT(w.stream.find("D777"), w.stream.find("D783"));
  // A flipped and turned group: its scale, the flip about its centre, then
  // the rotation.
  w = Write(RelAnchor(0, 0, 1, 1, Group(GroupXfrm(635000, 635000, "flipH='1' rot='5400000'"), Rect(2))));
  group = w.first(OA12_DR_GROUP_BEGIN);
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->word(20), 3u);
  EXPECT_EQ(group->word(28), 0x30u);
  EXPECT_EQ(group->word(68), 0x10u);
  EXPECT_EQ(group->word(72), 500u);  // the centre, in twips
  EXPECT_EQ(group->word(88), 0xFFFF0001u);
  EXPECT_EQ(group->word(108), 2u);
  EXPECT_EQ(group->word(144), 2700u);
}

TEST(ChartUserShapes, OneTransformGroupPerGroupAtMost) {
  // A group without a transform: no record, and its shape takes the anchor.
  Written w = Write(RelAnchor(0.5, 0.5, 1, 1, Group("", Rect(2, Xfrm("", 7, 7, 7, 7)))));
  EXPECT_EQ(w.count(OA12_DR_GROUP_BEGIN), 0u);
  EXPECT_EQ(w.count(OA12_DR_GROUP_END), 0u);
  EXPECT_EQ(Edges(w.first(OA12_DR_RECT)), (std::vector<int32_t>{4000, 3000, 8000, 6000}));
  // Inside a group with a transform, a group without one closes nothing of
  // its parent's; two transforms in one group open one record.
  w = Write(RelAnchor(0, 0, 1, 1,
                      Group(GroupXfrm(2540000, 1270000) + GroupXfrm(635000, 1),
                            Group("", Rect(2)) + Rect(3, Xfrm("", 10, 10, 20, 20)))));
  EXPECT_EQ(w.count(OA12_DR_GROUP_BEGIN), 1u);
  EXPECT_EQ(w.count(OA12_DR_GROUP_END), 1u);
  EXPECT_EQ(w.count(OA12_DR_RECT), 2u);
  EXPECT_GT(w.stream.rfind("D783"), w.stream.rfind("D777"));
  // A child extent of 0 gives that axis no scale, and nothing is divided by it.
  w = Write(RelAnchor(0, 0, 1, 1,
                      Group("<a:xfrm><a:off x='635' y='635'/><a:ext cx='6350' cy='6350'/><a:chOff x='5' y='5'/>"
                            "<a:chExt cx='0' cy='20'/></a:xfrm>",
                            Rect(2))));
  const HostCall *group = w.first(OA12_DR_GROUP_BEGIN);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->word(28), 0x20u | 0x4u | 0x8u);
  EXPECT_EQ(group->word(40), uint32_t(1 - 5));  // x offset: 1 twip less the child offset
}

TEST(ChartUserShapes, OpenGroupsAreClosedWhateverEndsTheShapes) {
  // Shape properties that their reader gives up on end the user shapes
  // inside two groups with transforms: the shape still goes out, and both
  // records are closed.
  const std::string bad = "<cdr:sp><cdr:spPr><a:effectLst><a:effectLst/></a:effectLst></cdr:spPr></cdr:sp>";
  Written w = Write(RelAnchor(0, 0, 1, 1,
                              Group(GroupXfrm(635000, 1270000), Group(GroupXfrm(635000, 1270000), bad + Rect(3)))) +
                    RelAnchor(0, 0, 1, 1, Rect(4)));
  EXPECT_EQ(w.count(OA12_DR_GROUP_BEGIN), 2u);
  EXPECT_EQ(w.count(OA12_DR_GROUP_END), 2u);
  EXPECT_EQ(w.count(OA12_DR_RECT), 0u);
  // Groups nested deeper than the stack keeps read on, balanced.
  std::string deep = Rect(2);
  for (int i = 0; i < 300; ++i) deep = Group(GroupXfrm(635000, 1270000), deep);
  w = Write(RelAnchor(0, 0, 1, 1, deep));
  EXPECT_EQ(w.count(OA12_DR_GROUP_BEGIN), w.count(OA12_DR_GROUP_END));
  EXPECT_EQ(w.count(OA12_DR_GROUP_BEGIN), 256u);
  EXPECT_EQ(w.count(OA12_DR_RECT), 1u);
  // Values far beyond what the records hold are clamped, not wrapped.
  w = Write(RelAnchor(-1e12, 1e300, 1e12, -1e300, Rect(2)) +
            RelAnchor(0, 0, 1, 1,
                      Group("<a:xfrm rot='-7'><a:off x='2147483647' y='-2147483648'/><a:ext cx='4294967295' "
                            "cy='4294967295'/><a:chOff x='-2147483648' y='2147483647'/><a:chExt cx='1' "
                            "cy='4294967295'/></a:xfrm>",
                            Rect(3))));
  EXPECT_EQ(w.count(OA12_DR_RECT), 2u);
}

TEST(ChartUserShapes, Pictures) {
  ChartFrame::WholePart part = ChartWithUserShapes(
      kBars, RelAnchor(0, 0, 0.5, 0.5,
                       "<cdr:pic><cdr:nvPicPr><cdr:cNvPr id='7' name='P'/><cdr:cNvPicPr/></cdr:nvPicPr><cdr:blipFill>"
                       "<a:blip r:embed='rIdI'/><a:stretch/></cdr:blipFill><cdr:spPr><a:prstGeom prst='rect'/>"
                       "</cdr:spPr></cdr:pic>") +
                 RelAnchor(0, 0, 1, 1,
                           "<cdr:pic><cdr:nvPicPr><cdr:cNvPr id='8' name='Q'/></cdr:nvPicPr><cdr:spPr><a:effectLst>"
                           "<a:effectLst/></a:effectLst></cdr:spPr></cdr:pic>") +
                 RelAnchor(0, 0, 1, 1, Rect(9)));
  part.parts.push_back({"ppt/drawings/_rels/drawing1.xml.rels",
                        "<?xml version=\"1.0\"?><Relationships "
                        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
                        "Id=\"rIdI\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                        "image\" Target=\"../media/image1.png\"/></Relationships>"});
  part.parts.push_back({"ppt/media/image1.png", std::string(40, 'p')});
  ChartFrame f(part);
  ASSERT_EQ(f.parse(), 0);
  f.shape()->xfrm.extCx = 635 * 8000;
  f.shape()->xfrm.extCy = 635 * 6000;
  f.outputAll();
  // The picture's relationship resolves against the chart-drawing part: its
  // location goes to the host. A picture that cannot be read ends the user
  // shapes after it is output.
  size_t pictures = 0, rects = 0;
  for (const HostCall &c : f.host().calls()) {
    pictures += c.is(HOST_SLOT(HostPutReference)) && c.arg(0) == 193 && c.arg(1) == 8;
    rects += c.is(HOST_SLOT(HostPutDrawingRecord)) && c.arg(0) == OA12_DR_RECT;
  }
  EXPECT_EQ(pictures, 1u);
  EXPECT_EQ(rects, 1u);  // the first picture's geometry; the anchor after the failure is not read
}

TEST(ChartUserShapes, SuspendedOutputGivesTheSameRecords) {
  const ChartFrame::WholePart part =
      ChartWithUserShapes(kBars, RelAnchor(0, 0, 1, 1, Group(GroupXfrm(2540000, 1270000), Rect(2, "", "T"))));
  ChartFrame whole(part), stepped(part);
  ASSERT_EQ(whole.parse(), 0);
  ASSERT_EQ(stepped.parse(), 0);
  stepped.host().setBreakAnswer(HOST_BREAK_MAY_STOP, 1);
  whole.outputAll();
  EXPECT_GT(stepped.outputAll(), 5);
  const auto records = [](const HostRecorder &host) {
    std::string out;
    for (const HostCall &c : host.calls())
      if (!(c.is(HOST_SLOT(HostBreak)) && c.arg(0) == HOST_BREAK_MAY_STOP)) out += std::to_string(c.slot) + " ";
    return out;
  };
  EXPECT_EQ(records(whole.host()), records(stepped.host()));
  EXPECT_EQ(ChartStream(whole.host()), ChartStream(stepped.host()));
}

TEST(ChartUserShapes, PackedRatios) {
  const struct {
    int32_t a, b;
    uint32_t packed;
  } cases[] = {{-1, 1, 0xFFFF0001u},      {0, 0, 0x00010001u},         {70000, 35000, 0x445C222Eu},
               {4000, 1270000, 0x003E4D83u}, {INT32_MIN, 1, 0xC0000001u}, {1, -32768, 0x0001C000u}};
  for (const auto &c : cases) EXPECT_EQ(Oa12ChartPackScale(c.a, c.b), c.packed) << c.a << " / " << c.b;
}

TEST(ChartUserShapes, NestedOutputKeepsTheContext) {
  HostRecorder host;
  Oa12Context c{};
  ASSERT_EQ(Oa12InitFunc(&c, 1, host.table(), host.word1(), host.word2()), 0);
  Oa12Shape outer{};
  PKGPart *part = reinterpret_cast<PKGPart *>(&outer);
  c.pkgFile = part;
  c.outputState = OA12_OUTPUT_RUNNING;
  c.currentShape = &outer;
  c.shapeFrame.frameX = 123;
  Oa12NestedShapeState saved{};
  Oa12StartNestedShape(&saved, &c);
  EXPECT_EQ(c.outputState, OA12_OUTPUT_IDLE);
  // Nothing between: the context is as it was.
  Oa12EndNestedShape(&saved, &c);
  EXPECT_EQ(c.pkgFile, part);
  EXPECT_EQ(c.outputState, OA12_OUTPUT_RUNNING);
  EXPECT_EQ(c.currentShape, &outer);
  EXPECT_EQ(c.shapeFrame.frameX, 123);
  // A shape between: it runs from idle, and the context comes back.
  Oa12StartNestedShape(&saved, &c);
  Oa12Shape inner{};
  inner.shapeKind = 143;
  inner.xfrm.offX = 635 * 7;
  Oa12OutputShape(nullptr, &inner, &c);
  Oa12EndNestedShape(&saved, &c);
  EXPECT_EQ(c.outputState, OA12_OUTPUT_RUNNING);
  EXPECT_EQ(c.currentShape, &outer);
  EXPECT_EQ(c.shapeFrame.frameX, 123);
  EXPECT_EQ(host.callsOf(HOST_SLOT(HostPutDrawingRecord)).size(), 1u);
  c.pkgFile = nullptr;
  Oa12DeInit(&c);
}

TEST(ChartSpace, WallsOfDraftNamespaceChartsAreRead) {
  // The 2006/3 chart namespace: the floor's shape properties are read again
  // with their own tag, so a white floor sends its shaded colour.
  const std::string body =
      "<c3:chart><c3:floor><c3:spPr><a:solidFill><a:srgbClr val='FFFFFF'/></a:solidFill></c3:spPr></c3:floor>"
      "<c3:plotArea><c3:bar3DChart><c3:ser><c3:idx val='0'/></c3:ser></c3:bar3DChart></c3:plotArea></c3:chart>";
  ChartFrame f(body);
  ASSERT_EQ(f.parse(), 0);
  f.outputAll();
  const auto walls = f.host().callsOf(HOST_SLOT(HostPutDrawingRecord));
  const HostCall *record = nullptr;
  for (const HostCall &c : walls)
    if (c.arg(0) == 1170) record = &c;
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->word(92), 0xD2D2D2u);  // floor brush colour: white shaded to 65 %
}
