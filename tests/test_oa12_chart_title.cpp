// Chart and axis titles as the host receives them from whole chart parts:
// the title record, the rich, referenced or default text, the text styles a
// title gets, and the default title of a chart by its series' names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support_chart.h"
#include "support_recorder.h"

namespace {

std::string Ser(int idx, const char *name) {
  std::string s = "<c:ser><c:idx val='" + std::to_string(idx) + "'/>";
  if (name) s += std::string("<c:tx><c:v>") + name + "</c:v></c:tx>";
  return s + "<c:val><c:numLit><c:pt idx='0'><c:v>1</c:v></c:pt></c:numLit></c:val></c:ser>";
}

std::string Rich(const std::string &paragraphs) {
  return "<c:tx><c:rich><a:bodyPr/>" + paragraphs + "</c:rich></c:tx>";
}

struct Written {
  std::string stream;
  std::vector<HostCall> calls;
  std::vector<ChartStyleFont> titleStyles;  // the style of each title, in order
  std::vector<HostCall> titleRecords;
};

Written Write(const std::string &body) {
  ChartFrame f(body);
  Written w;
  EXPECT_EQ(f.parse(), 0);
  f.shape()->xfrm.extCx = 635 * 8000;
  f.shape()->xfrm.extCy = 635 * 6000;
  f.outputAll();
  w.stream = ChartStream(f.host());
  w.calls = f.host().calls();
  bool inTitle = false;
  for (const HostCall &c : w.calls) {
    if (c.is(HOST_SLOT(HostPutDrawingRecord)) && c.arg(0) == 1120) {
      w.titleRecords.push_back(c);
      inTitle = true;
    }
    if (c.is(HOST_SLOT(HostPutDrawingRecord)) && c.arg(0) == 1121) inTitle = false;
    if (inTitle && c.is(HOST_SLOT(HostSetTextStyle)) && w.titleStyles.size() < w.titleRecords.size())
      w.titleStyles.push_back(ChartStyleOf(f.host(), c.arg(0)));
  }
  EXPECT_TRUE(NoHostViolations(f.host()));
  return w;
}

std::string Title(const Written &w, size_t n = 0) {
  return ChartBlock(w.stream, "D1120", "D1121", n);
}

}  // namespace

TEST(ChartTitle, AChartTitleWithoutTextIsTheNameOfItsOnlySeries) {
  const struct {
    std::string groups;
    const char *cell;
  } cases[] = {
      {"<c:barChart>" + Ser(0, "One") + "</c:barChart>", "[ style2 'One' 13 ]"},
      {"<c:barChart>" + Ser(0, "One") + Ser(1, "Two") + "</c:barChart>", "[ style2 $'Chart Title' 13 ]"},
      {"<c:pieChart>" + Ser(0, "First") + Ser(1, "Second") + "</c:pieChart>", "[ style2 'First' 13 ]"},
      // A series without a name is no name: no other series' stands in.
      {"<c:barChart>" + Ser(0, nullptr) + "</c:barChart>", "[ style2 $'Chart Title' 13 ]"},
      {"<c:pieChart>" + Ser(0, nullptr) + Ser(1, "Second") + "</c:pieChart>", "[ style2 $'Chart Title' 13 ]"},
      {"<c:barChart>" + Ser(0, "One") + Ser(1, nullptr) + "</c:barChart>", "[ style2 $'Chart Title' 13 ]"},
  };
  for (const auto &c : cases) {
    const Written w = Write("<c:chart><c:title/><c:plotArea>" + c.groups + "</c:plotArea></c:chart>");
    EXPECT_EQ(Title(w), std::string("D1120 ") + c.cell + " D1121") << c.groups;
  }
}

TEST(ChartTitle, RichAndReferencedText) {
  const Written w = Write(
      "<c:chart><c:title>" +
      Rich("<a:p><a:r><a:t>Hi</a:t></a:r></a:p><a:p><a:pPr algn='l'/><a:r><a:rPr b='0'/><a:t>there</a:t></a:r></a:p>") +
      "<c:txPr><a:bodyPr/><a:p><a:pPr><a:defRPr sz='1800'/></a:pPr></a:p></c:txPr></c:title><c:plotArea/></c:chart>");
  EXPECT_EQ(Title(w), "D1120 [ style2 colourFFFFFFFF 'Hi' style2 colourFFFFFFFF 'there' ] D1121");
  ASSERT_EQ(w.titleStyles.size(), 1u);
  EXPECT_EQ(w.titleStyles[0].size, 360);  // 18 points of its own, not scaled
  EXPECT_TRUE(w.titleStyles[0].bold);
  size_t breaks = 0;
  for (const HostCall &c : w.calls) breaks += c.is(HOST_SLOT(HostBreak)) && c.arg(0) == HOST_BREAK_PARAGRAPH;
  EXPECT_EQ(breaks, 2u);
  // Rich text whose paragraphs are all empty gives no cell at all.
  EXPECT_EQ(Title(Write("<c:chart><c:title>" + Rich("<a:p/><a:p><a:endParaRPr/></a:p>") +
                        "</c:title><c:plotArea/></c:chart>")),
            "D1120 D1121");
  // A title from a cell's cached text.
  EXPECT_EQ(Title(Write("<c:chart><c:title><c:tx><c:strRef><c:f>S!$A$1</c:f><c:strCache><c:pt idx='0'><c:v>From "
                        "cell</c:v></c:pt></c:strCache></c:strRef></c:tx></c:title><c:plotArea/></c:chart>")),
            "D1120 [ style2 'From cell' 13 ] D1121");
}

TEST(ChartTitle, TheTitleRecord) {
  const Written w =
      Write("<c:chart><c:title><c:layout><c:manualLayout><c:x val='0.5'/><c:y val='0.1'/></c:manualLayout>"
            "</c:layout><c:overlay val='0'/><c:spPr><a:solidFill><a:srgbClr val='00FF00'/></a:solidFill></c:spPr>"
            "</c:title><c:plotArea/></c:chart>");
  ASSERT_EQ(w.titleRecords.size(), 1u);
  const HostCall &r = w.titleRecords[0];
  ASSERT_EQ(r.payload.size(), 124u);
  EXPECT_EQ(r.word(0), 0u);     // the chart title
  EXPECT_EQ(r.word(4), 4000u);  // left
  EXPECT_EQ(r.word(8), 600u);   // top
  EXPECT_EQ(r.word(104), 0x00FF00u);
  EXPECT_EQ(r.word(112), 0x00FF00u);
  EXPECT_EQ(r.word(116), 0u);
  EXPECT_EQ(r.word(120), 1u);  // a position was given
}

TEST(ChartTitle, AxisTitles) {
  // With the default text size of 200 twips a chart title's style gets 240
  // and bold, an axis title's stays at 200 and is bold.
  const Written w = Write(
      "<c:chart><c:title/><c:plotArea><c:barChart>" + Ser(0, "S") +
      "<c:axId val='1'/><c:axId val='2'/></c:barChart><c:catAx><c:axId val='1'/><c:title>" +
      Rich("<a:p><a:r><a:t>Months</a:t></a:r></a:p>") +
      "</c:title><c:crossAx val='2'/></c:catAx><c:valAx><c:axId val='2'/><c:title/><c:crossAx val='1'/></c:valAx>"
      "</c:plotArea></c:chart>");
  ASSERT_EQ(w.titleRecords.size(), 3u);
  // The axis titles follow their axes, at the chart's end; the chart's own
  // title comes first.
  EXPECT_EQ(w.titleRecords[0].word(0), 0u);
  EXPECT_EQ(w.titleRecords[1].word(0), 2u);  // the primary category axis
  EXPECT_EQ(w.titleRecords[2].word(0), 4u);  // the primary value axis
  EXPECT_EQ(Title(w, 1), "D1120 [ style3 colourFFFFFFFF 'Months' ] D1121");
  EXPECT_EQ(Title(w, 2), "D1120 [ style4 $'Axis Title' 13 ] D1121");
  ASSERT_EQ(w.titleStyles.size(), 3u);
  EXPECT_EQ(w.titleStyles[0].size, 240);
  EXPECT_TRUE(w.titleStyles[0].bold);
  EXPECT_EQ(w.titleStyles[1].size, 200);
  EXPECT_TRUE(w.titleStyles[1].bold);
  EXPECT_EQ(w.titleStyles[2].size, 200);
  // Each axis title follows its axis block.
  EXPECT_EQ(ChartBlock(w.stream, "D1073", "D1121"), "D1073 {3 colourFFFFFFFF } " + Title(w, 1));
}
