// Chart output as Oa12OutputShape drives it: the start, the element pass with
// its suspension and resumption, the finish, and what the chart leaves of the
// context (tag stack, package part, colour map).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host_driver.h"
#include "oa12_chart_internal.h"
#include "oa12_frame.h"
#include "oa12_shape.h"
#include "support_chart.h"
#include "support_zip.h"

namespace {

// A series of a category chart: a name, three text categories, three values.
std::string Ser(int idx, const std::string &name, const std::string &values) {
  // The index number serves as order too, so the series of one chart need numbers of their own.
  // The value cache announces three points, and `values` goes in as it is, so it has to carry
  // exactly three c:pt elements, as Pts makes them.
  return "<c:ser><c:idx val=\"" + std::to_string(idx) + "\"/><c:order val=\"" + std::to_string(idx) +
         "\"/><c:tx><c:v>" + name +
         "</c:v></c:tx><c:cat><c:strRef><c:f>S!$A$1:$A$3</c:f><c:strCache><c:ptCount val=\"3\"/>"
         "<c:pt idx=\"0\"><c:v>a</c:v></c:pt><c:pt idx=\"1\"><c:v>b</c:v></c:pt><c:pt idx=\"2\"><c:v>c</c:v></c:pt>"
         "</c:strCache></c:strRef></c:cat><c:val><c:numLit><c:ptCount val=\"3\"/>" +
         values + "</c:numLit></c:val></c:ser>";
}
// std::to_string writes a double with six decimals, so 1 becomes "1.000000". The point indices run
// 0 to 2 and match the three categories that Ser writes.
std::string Pts(double a, double b, double c) {
  std::string out;
  const double v[3] = {a, b, c};
  for (int i = 0; i < 3; ++i)
    out += "<c:pt idx=\"" + std::to_string(i) + "\"><c:v>" + std::to_string(v[i]) + "</c:v></c:pt>";
  return out;
}

// A series whose first point is exploded by a data point of its own.
std::string Exploded(std::string series) {
  // The insertion goes right before the categories. The series has to contain that tag: otherwise
  // find gives npos and insert throws. The series gets the explosion 12, and the data point with
  // idx 1 gets 30 of its own.
  const std::string at = "<c:cat>";
  series.insert(series.find(at), "<c:explosion val=\"12\"/><c:dPt><c:idx val=\"1\"/><c:explosion val=\"30\"/></c:dPt>");
  return series;
}

// The two axes name each other through crossAx (10 crosses 20, 20 crosses 10). A chart group that
// is to use them has to list both ids.
const std::string kAxes =
    "<c:catAx><c:axId val=\"10\"/><c:scaling><c:orientation val=\"minMax\"/></c:scaling><c:axPos val=\"b\"/>"
    "<c:crossAx val=\"20\"/></c:catAx><c:valAx><c:axId val=\"20\"/><c:scaling><c:min val=\"0\"/><c:max "
    "val=\"100\"/></c:scaling><c:axPos val=\"l\"/><c:majorGridlines/><c:numFmt formatCode=\"0.0\" "
    "sourceLinked=\"0\"/><c:crossAx val=\"10\"/></c:valAx>";

// Bars and a line share one pair of axes, and the series numbers run on across the groups (0 and
// 1, then 2). Two tests rest on details here: date1904 decides the reference number that the start
// sends, and the text size 1200 decides the default text style.
const std::string kCombination =
    "<c:date1904 val=\"1\"/><c:chart><c:plotArea><c:layout><c:manualLayout><c:x val=\"0.1\"/><c:w "
    "val=\"0.5\"/></c:manualLayout></c:layout><c:barChart><c:barDir val=\"col\"/><c:grouping "
    "val=\"clustered\"/>" +
    Ser(0, "One", Pts(1, 2, 3)) + Ser(1, "Two", Pts(4, 5, 6)) +
    "<c:gapWidth val=\"150\"/><c:serLines/><c:axId val=\"10\"/><c:axId val=\"20\"/></c:barChart><c:lineChart>"
    "<c:grouping val=\"standard\"/>" +
    Ser(2, "Three", Pts(7, 8, 9)) + "<c:marker val=\"1\"/><c:axId val=\"10\"/><c:axId val=\"20\"/></c:lineChart>" +
    kAxes +
    "<c:spPr><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></c:spPr></c:plotArea><c:legend><c:legendPos "
    "val=\"r\"/></c:legend><c:plotVisOnly val=\"1\"/></c:chart><c:txPr><a:bodyPr/><a:p><a:pPr><a:defRPr "
    "sz=\"1200\"/></a:pPr><a:endParaRPr/></a:p></c:txPr>";

// A chart without axes and without text properties of the chart space, so it also serves as the
// case where the default text size has to come from elsewhere.
const std::string kPie3D =
    "<c:chart><c:view3D><c:rotX val=\"30\"/><c:perspective val=\"30\"/></c:view3D><c:floor><c:spPr><a:solidFill>"
    "<a:srgbClr val=\"FFFFFF\"/></a:solidFill></c:spPr></c:floor><c:plotArea><c:pie3DChart><c:varyColors "
    "val=\"1\"/>" +
    Exploded(Ser(0, "P", Pts(1, 2, 3))) + "<c:firstSliceAng val=\"90\"/></c:pie3DChart></c:plotArea></c:chart>";

// Two kinds of group in one plot area: the pie's series is 0 and the stock series continue with 1
// to 3. Only the stock group refers to the axes; the custom split names points 1 and 2.
const std::string kOfPieAndStock =
    "<c:chart><c:plotArea><c:ofPieChart><c:ofPieType val=\"bar\"/>" + Ser(0, "O", Pts(1, 2, 3)) +
    "<c:gapWidth val=\"600\"/><c:custSplit><c:secondPiePt val=\"1\"/><c:secondPiePt "
    "val=\"2\"/></c:custSplit></c:ofPieChart><c:stockChart>" +
    Ser(1, "H", Pts(3, 3, 3)) + Ser(2, "L", Pts(1, 1, 1)) + Ser(3, "C", Pts(2, 2, 2)) +
    "<c:hiLowLines/><c:axId val=\"10\"/><c:axId val=\"20\"/></c:stockChart>" + kAxes + "</c:plotArea></c:chart>";

// Shape properties that their reader gives up on (an effect list inside
// itself), where a chart reads them through made-up tags: a wall's and an
// axis' read again from their saved places.
const std::string kBadProperties = "<c:spPr><a:effectLst><a:effectLst/></a:effectLst></c:spPr>";
// The nested effect list stands in three places: the floor's and the category axis' shape
// properties, and the value axis' text properties. The tests still expect such a chart to parse
// with status 0 and to leave the tag stack level.
const std::string kDamaged =
    "<c:chart><c:floor>" + kBadProperties + "</c:floor><c:plotArea><c:bar3DChart>" + Ser(0, "D", Pts(1, 2, 3)) +
    "<c:axId val=\"10\"/><c:axId val=\"20\"/></c:bar3DChart><c:catAx><c:axId val=\"10\"/>" + kBadProperties +
    "</c:catAx><c:valAx><c:axId val=\"20\"/><c:txPr><a:bodyPr/><a:p><a:pPr>"
    "<a:defRPr><a:effectLst><a:effectLst/></a:effectLst></a:defRPr></a:pPr></a:p></c:txPr>"
    "</c:valAx></c:plotArea></c:chart>";

// The records of an output, without the breaks and the shape-object
// brackets, which depend on how often the host was asked.
std::vector<HostCall> records(const HostRecorder &host) {
  // Only the "may stop" breaks are dropped. A break of another kind, such as HOST_BREAK_OBJECT,
  // stays in the list, so its place among the records is compared as well.
  std::vector<HostCall> out;
  for (const HostCall &c : host.calls()) {
    if (c.is(HOST_SLOT(HostBreak)) && c.arg(0) == HOST_BREAK_MAY_STOP) continue;
    if ((c.is(HOST_SLOT(HostBeginRecord)) || c.is(HOST_SLOT(HostEndRecord))) && c.arg(0) == OA12_SHAPE_OBJECT) continue;
    out.push_back(c);
  }
  return out;
}

bool same(const HostCall &a, const HostCall &b) {
  // Arguments and payload both count: two records with the same number but different contents are
  // different.
  return a.slot == b.slot && a.args == b.args && a.payload == b.payload;
}

std::vector<uint32_t> drawingNumbers(const HostRecorder &host) {
  std::vector<uint32_t> out;
  for (const HostCall &c : host.callsOf(HOST_SLOT(HostPutDrawingRecord))) out.push_back(c.arg(0));
  return out;
}

size_t count(const std::vector<uint32_t> &v, uint32_t n) {
  return std::count(v.begin(), v.end(), n);
}

}  // namespace

// The same chart is output twice, once in a single call and once with the host asking for a stop
// at each chance. A state that is not carried over a suspension shows up as a missing, repeated or
// changed record.
TEST(ChartOutput, SuspendingAtEveryChanceGivesTheRecordsOfOneCall) {
  for (const std::string *body : {&kCombination, &kPie3D, &kOfPieAndStock}) {
    ChartFrame whole(*body), stepped(*body);
    ASSERT_EQ(whole.parse(), 0);
    ASSERT_EQ(stepped.parse(), 0);
    whole.context()->shapeObjectFlag = 1;
    stepped.context()->shapeObjectFlag = 1;
    stepped.host().setBreakAnswer(HOST_BREAK_MAY_STOP, 1);
    EXPECT_EQ(whole.outputAll(), 1);
    const int calls = stepped.outputAll();
    // Without this check the comparison would prove nothing if the stepped output ran through
    // without stopping.
    EXPECT_GT(calls, 10);
    // The sizes are asserted before the loop because it indexes both lists with the same i.
    const std::vector<HostCall> a = records(whole.host()), b = records(stepped.host());
    ASSERT_EQ(a.size(), b.size()) << *body;
    for (size_t i = 0; i < a.size(); ++i)
      ASSERT_TRUE(same(a[i], b[i])) << "call " << i << " " << hostSlotName(a[i].slot) << " / "
                                    << hostSlotName(b[i].slot);
    EXPECT_EQ(stepped.context()->outputState, OA12_OUTPUT_IDLE);
  }
}

TEST(ChartOutput, ASuspendedChartResumesWithoutRepeatingItsStart) {
  ChartFrame f(kCombination);
  ASSERT_EQ(f.parse(), 0);
  f.shape()->xfrm.xfrmFlags = OA12_XFRM_FLIPV;
  // Just the first question is answered with a stop, so the first call suspends early and the
  // second runs to the end.
  f.host().scriptBreakAnswers(HOST_BREAK_MAY_STOP, {1});
  // Neither of the values the output writes, so the 0 checked below has to come from the call
  // itself.
  uint16_t done = 7;
  Oa12OutputShape(&done, f.shape(), f.context());
  EXPECT_EQ(done, 0);
  EXPECT_EQ(f.context()->outputState, OA12_OUTPUT_SUSPENDED);
  // The start, the default text style and the chart space's start record.
  EXPECT_EQ(drawingNumbers(f.host()), (std::vector<uint32_t>{782, 1040}));
  // One question, one stop: the call returned at the first chance it had.
  EXPECT_EQ(f.host().callsOf(HOST_SLOT(HostBreak)).size(), 1u);
  // From here the recorder holds the second call alone, so the counts below show what the
  // resumption sends by itself.
  f.host().clear();
  Oa12OutputShape(&done, f.shape(), f.context());
  EXPECT_EQ(done, 1);
  const std::vector<uint32_t> numbers = drawingNumbers(f.host());
  // 782 and 1040 went out in the first call, and their counterparts 783 and 1041 come in this one.
  // Each pair spans the suspension, so repeating a start would unbalance the host's records.
  EXPECT_EQ(count(numbers, 782), 0u);
  EXPECT_EQ(count(numbers, 1040), 0u);
  EXPECT_EQ(count(numbers, 1041), 1u);
  EXPECT_EQ(numbers.back(), 783u);
  for (const HostCall &c : f.host().callsOf(HOST_SLOT(HostBeginRecord))) EXPECT_NE(c.arg(0), OA12_CHART_OBJECT);
  const auto breaks = f.host().callsOf(HOST_SLOT(HostBreak));
  ASSERT_FALSE(breaks.empty());
  EXPECT_EQ(breaks.back().arg(0), HOST_BREAK_OBJECT);
  EXPECT_EQ(f.host().callsOf(HOST_SLOT(HostPlaceObject)).size(), 1u);
}

// The done word is how a caller learns that it has to call again. With a null pointer the output
// has to finish in this one call, although the host answers each "may stop" question with a stop.
TEST(ChartOutput, WithoutADoneWordAChartNeverSuspends) {
  ChartFrame f(kCombination);
  ASSERT_EQ(f.parse(), 0);
  f.host().setBreakAnswer(HOST_BREAK_MAY_STOP, 1);
  // The option is set beforehand so that the equality below shows the output leaving the option
  // word exactly as it was.
  Oa12SetOptions(OA12_OPT_CHART_CELL_REFS, 1, f.context());
  Oa12OutputShape(nullptr, f.shape(), f.context());
  EXPECT_EQ(f.context()->outputState, OA12_OUTPUT_IDLE);
  EXPECT_EQ(f.context()->options, OA12_OPT_CHART_CELL_REFS);
  for (const HostCall &c : f.host().callsOf(HOST_SLOT(HostBreak))) EXPECT_NE(c.arg(0), 10u);
  EXPECT_EQ(f.host().callsOf(HOST_SLOT(HostPlaceObject)).size(), 1u);
}

TEST(ChartOutput, EachCallIsBracketedInTheShapeObject) {
  ChartFrame f(kPie3D);
  ASSERT_EQ(f.parse(), 0);
  // The bracket's id joins two halves: host word 0x12 goes into the upper 16 bits and shape id
  // 0x34 into the lower, which gives 0x120034.
  f.shape()->shapeId = 0x34;
  f.shape()->hostWords[0] = 0x12;
  f.context()->shapeObjectFlag = 1;
  // One stop makes two calls, hence two opened and two closed brackets below.
  f.host().scriptBreakAnswers(HOST_BREAK_MAY_STOP, {1});
  EXPECT_EQ(f.outputAll(), 2);
  size_t opened = 0, closed = 0;
  for (const HostCall &c : f.host().callsOf(HOST_SLOT(HostBeginRecord)))
    if (c.arg(0) == OA12_SHAPE_OBJECT && c.arg(1) == 0x120034u) ++opened;
  for (const HostCall &c : f.host().callsOf(HOST_SLOT(HostEndRecord)))
    if (c.arg(0) == OA12_SHAPE_OBJECT && c.arg(1) == 0x120034u) ++closed;
  EXPECT_EQ(opened, 2u);
  EXPECT_EQ(closed, 2u);
  // The bracket closes after everything else, the chart's own finish included.
  EXPECT_EQ(f.host().calls().back().arg(0), OA12_SHAPE_OBJECT);
}

TEST(ChartOutput, StartAndFinishFrameTheChartObject) {
  ChartFrame f(kCombination);
  ASSERT_EQ(f.parse(), 0);
  Oa12Shape *s = f.shape();
  // There are 635 EMU to a twip, so the frame is at 10 twips and measures 8000 by 6000. The record
  // and the drawing bounds are checked in twips.
  s->xfrm.offX = 635 * 10;
  s->xfrm.extCx = 635 * 8000;
  s->xfrm.extCy = 635 * 6000;
  Oa12Context *c = f.context();
  // A finish without a start sends nothing.
  EXPECT_EQ(Oa12ChartFinish(s, c, &c->hostTable), 15);
  EXPECT_TRUE(f.host().calls().empty());
  ASSERT_EQ(Oa12ChartStart(s, c, &c->hostTable), 0);
  Oa12ChartRecord *r = f.lock();
  EXPECT_EQ(r->frame.offX, 10);
  EXPECT_EQ(r->plotAreaRect[2], 8000 - 1537);
  EXPECT_EQ(r->plotAreaRect[3], 6000 - 1000);
  f.unlock();
  // The reference depends on the date1904 element of kCombination; a chart without it is not
  // covered here.
  const auto refs = f.host().callsOf(HOST_SLOT(HostPutReference));
  ASSERT_EQ(refs.size(), 1u);
  EXPECT_EQ(refs[0].arg(1), 2416481u);  // the chart counts dates from 1904
  const auto bounds = f.host().callsOf(HOST_SLOT(HostSetDrawingBounds));
  ASSERT_EQ(bounds.size(), 1u);
  // word() takes a byte offset, so 12 and 16 are two neighbouring 32-bit fields, the width and the
  // height.
  EXPECT_EQ(bounds[0].word(12), 8000u);
  EXPECT_EQ(bounds[0].word(16), 6000u);
  // A name the host does not take: the record has no name and says none.
  static const char16_t kName[] = u"Chart";
  // The block includes the terminating zero (6 units, 12 bytes), while nameLength counts the 5
  // letters only.
  s->nameHandle = SYSNativeAlloc(sizeof kName);
  std::memcpy(SYSNativeLock(s->nameHandle), kName, sizeof kName);
  SYSNativeUnlock(s->nameHandle);
  s->nameLength = 5;
  // With no id to give, the host declines the string. The finish still has to succeed after asking
  // once.
  f.host().setNextStringId(std::nullopt);
  ASSERT_EQ(Oa12ChartFinish(s, c, &c->hostTable), 0);
  EXPECT_EQ(f.host().callsOf(HOST_SLOT(HostAddString)).size(), 1u);
  // A finish uses up the start it belongs to, so a second one is refused with 15, just like the
  // one before any start.
  EXPECT_EQ(Oa12ChartFinish(s, c, &c->hostTable), 15);
  const auto objectRecords = f.host().callsOf(HOST_SLOT(HostPutObjectRecord));
  ASSERT_EQ(objectRecords.size(), 1u);
  EXPECT_EQ(objectRecords[0].word(4), 0u);  // no name given: no name flag
  // A host that keeps the frame: the next output leaves the record's frame.
  s->frameKept = 1;
  s->xfrm.offX = 635 * 99;
  ASSERT_EQ(Oa12ChartStart(s, c, &c->hostTable), 0);
  EXPECT_EQ(f.lock()->frame.offX, 10);
  f.unlock();
  ASSERT_EQ(Oa12ChartFinish(s, c, &c->hostTable), 0);
}

TEST(ChartOutput, TheDefaultTextStyleTakesTheChartSpaceText) {
  ChartFrame f(kCombination);
  ASSERT_EQ(f.parse(), 0);
  f.outputAll();
  Oa12ChartRecord *r = f.lock();
  // The size is given in hundredths of a point: 1200 is 12 points, which is 240 twips.
  EXPECT_EQ(r->defaultTextSize, 240u);
  f.unlock();
  ChartFrame plain(kPie3D);
  ASSERT_EQ(plain.parse(), 0);
  plain.outputAll();
  r = plain.lock();
  // Without text properties of the chart space the size is 200 twips, or 10 points.
  EXPECT_EQ(r->defaultTextSize, 200u);
  plain.unlock();
}

TEST(ChartOutput, TheContextIsLeftAsFound) {
  // kDamaged is included because a reader that gives up halfway is the likeliest to leave tags on
  // the stack.
  for (const std::string *body : {&kCombination, &kPie3D, &kOfPieAndStock, &kDamaged}) {
    ChartFrame f(*body);
    Oa12Context *c = f.context();
    PKGPart *part = c->pkgFile;
    ASSERT_EQ(f.parse(), 0);
    const int32_t before = f.outerDepth();
    EXPECT_EQ(O12TagStackDepth(&c->tagStack), before);
    EXPECT_EQ(c->pkgFile, part);
    f.host().setBreakAnswer(HOST_BREAK_MAY_STOP, 1);
    uint16_t done = 0;
    // The checks run after each call, not just after the last one: between two calls the host goes
    // on using the context, so a suspended chart may not leave its own tags, part or colour map
    // there.
    while (done == 0) {
      Oa12OutputShape(&done, f.shape(), c);
      EXPECT_EQ(O12TagStackDepth(&c->tagStack), before);
      EXPECT_EQ(c->pkgFile, part);
      EXPECT_EQ(c->colorMap, nullptr);
    }
  }
}

namespace {

// What the host's walk saw: each shape with the tag stack's depth when it had
// been read, and the problems.
class DepthObserver : public HostDriverObserver {
 public:
  // The context is borrowed, not owned, so it has to outlive the walk that reports to this
  // observer.
  explicit DepthObserver(Oa12Context *context) : context_(context) {}
  void shapeDone(const HostShapeInfo &info, const Oa12Shape &shape) override {
    // Groups are left out, so the three lists run in parallel, with one entry for each single
    // shape in the order of the walk.
    if (info.element == "grpSp") return;
    ids.push_back(shape.shapeId);
    depths.push_back(O12TagStackDepth(&context_->tagStack));
    statuses.push_back(info.status);
  }
  void problem(const std::string &, const std::string &what, int16_t) override { problems.push_back(what); }
  std::vector<uint32_t> ids;
  std::vector<int32_t> depths;
  std::vector<int16_t> statuses;
  std::vector<std::string> problems;

 private:
  Oa12Context *context_;
};

// The relationship id has to match an entry in the slide's relationships, since that is the only
// link to the chart part. The extent of 6350000 EMU is 10000 twips each way.
std::string ChartFrameXml(int id, const char *rel) {
  return "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"" + std::to_string(id) +
         "\" name=\"C\"/><p:cNvGraphicFramePr/><p:nvPr/></p:nvGraphicFramePr><p:xfrm><a:off x=\"0\" y=\"0\"/>"
         "<a:ext cx=\"6350000\" cy=\"6350000\"/></p:xfrm><a:graphic><a:graphicData "
         "uri=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"><c:chart "
         "xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" r:id=\"" +
         rel + "\"/></a:graphicData></a:graphic></p:graphicFrame>";
}

// A plain shape to put behind a chart: it can be read properly only if the chart left the tag
// stack where the walk expects it.
std::string BoxXml(int id) {
  return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) +
         "\" name=\"B\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr><a:prstGeom prst=\"rect\"/></p:spPr></p:sp>";
}

}  // namespace

// The host's walk shares the tag stack with the chart readers: a chart inside
// a group, with a 3-D wall, axes and text properties read through made-up
// tags, leaves it for the group's next shape and for the shapes after the
// group, when read and when output with suspensions.
TEST(ChartOutput, TheWalkGoesOnAfterAChartInAGroup) {
  qvtest::ZipBuilder zip;
  // Group 2 holds chart 3 and box 4; chart 5 and box 6 follow outside it. So each chart has a
  // neighbour at its own level, and the damaged chart is the one inside the group.
  qvtest::addOneSlidePresentation(
      zip, "<p:grpSp><p:nvGrpSpPr><p:cNvPr id=\"2\" name=\"G\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>" +
               ChartFrameXml(3, "rIdC") + BoxXml(4) + "</p:grpSp>" + ChartFrameXml(5, "rIdD") + BoxXml(6));
  zip.rels("ppt/slides/_rels/slide1.xml.rels",
           {{"rIdC", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/chart", "../charts/c1.xml"},
            {"rIdD", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/chart", "../charts/c2.xml"}});
  zip.add("ppt/charts/c1.xml", ChartPartXml(kDamaged));
  zip.add("ppt/charts/c2.xml", ChartPartXml(kCombination));
  qvtest::OpenedPackage package(zip.finish());
  ASSERT_EQ(package.status, 0);
  // The first run has no stops, the second one stops at each chance. Each gets a fresh recorder
  // and context, so that only the opened package is shared between them.
  for (const HostResult answer : {0, 1}) {
    HostRecorder host;
    host.setBreakAnswer(HOST_BREAK_MAY_STOP, answer);
    Oa12Context context{};
    ASSERT_EQ(Oa12InitFunc(&context, 1, host.table(), host.word1(), host.word2()), 0);
    DepthObserver seen(&context);
    EXPECT_EQ(HostDrivePackage(package.root, &context, &seen), 0);
    // The streamed text is evaluated only when the check fails, and then the list has a first
    // element.
    EXPECT_TRUE(seen.problems.empty()) << seen.problems.front();
    EXPECT_EQ(seen.ids, (std::vector<uint32_t>{3, 4, 5, 6}));
    ASSERT_EQ(seen.depths.size(), 4u);
    // A chart and the box after it are siblings and must see the same depth. The shapes in the
    // group lie exactly one level deeper than those after it, for the open group element.
    EXPECT_EQ(seen.depths[0], seen.depths[1]);
    EXPECT_EQ(seen.depths[2], seen.depths[3]);
    EXPECT_EQ(seen.depths[0], seen.depths[2] + 1);
    EXPECT_EQ(seen.statuses, (std::vector<int16_t>{0, 0, 0, 0}));
    // Two charts, two placements: suspending and resuming must not place a chart again.
    EXPECT_EQ(host.callsOf(HOST_SLOT(HostPlaceObject)).size(), 2u);
    Oa12DeInit(&context);
  }
}
