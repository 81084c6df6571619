// Data labels and data points as the host receives them from whole chart
// parts: the settings of a series' dLbls, its per-point dLbl entries and
// their cells (rich text, referenced text, text properties, rotation), the
// per-point block of pie series with the points' own fills, and reading that
// runs out of memory at every step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support_chart.h"
#include "support_recorder.h"
#include "ut_mem.h"

namespace {

std::string Ser(const std::string &more, int points = 3) {
  std::string s = "<c:ser><c:idx val='0'/>" + more + "<c:val><c:numLit>";
  for (int i = 0; i < points; ++i)
    s += "<c:pt idx='" + std::to_string(i) + "'><c:v>" + std::to_string(i + 1) + "</c:v></c:pt>";
  return s + "</c:numLit></c:val></c:ser>";
}

std::string Bars(const std::string &series, const std::string &group = "") {
  return "<c:chart><c:plotArea><c:barChart>" + series + group + "</c:barChart></c:plotArea></c:chart>";
}

std::string Labels(const std::string &inside) {
  return "<c:dLbls>" + inside + "</c:dLbls>";
}

struct Written {
  std::string stream;
  std::vector<HostCall> calls;
  std::vector<uint32_t> property(uint32_t number, size_t offset = 0) const {
    std::vector<uint32_t> out;
    for (const HostCall &c : calls)
      if (c.is(HOST_SLOT(HostPutProperty)) && c.arg(0) == number) out.push_back(c.word(offset));
    return out;
  }
};

Written Write(const std::string &body) {
  ChartFrame f(body);
  Written w;
  EXPECT_EQ(f.parse(), 0);
  f.outputAll();
  w.stream = ChartStream(f.host());
  w.calls = f.host().calls();
  EXPECT_TRUE(NoHostViolations(f.host()));
  return w;
}

std::string LabelCells(const Written &w) {
  return ChartBlock(w.stream, "P1150=?0", "P1151=?0");
}

const char kRotatedA[] =
    "<c:dLbl><c:idx val='0'/><c:tx><c:rich><a:bodyPr rot='-5400000'/><a:p><a:r><a:t>A</a:t></a:r></a:p></c:rich>"
    "</c:tx></c:dLbl>";
const char kReferencedB[] =
    "<c:dLbl><c:idx val='1'/><c:tx><c:strRef><c:f>S!$A$1</c:f><c:strCache><c:pt idx='0'><c:v>B</c:v></c:pt>"
    "</c:strCache></c:strRef></c:tx></c:dLbl>";

}  // namespace

TEST(ChartLabels, WhatASeriesShows) {
  const struct {
    std::string labels, group;
    const char *records;  // "" for none at all
  } cases[] = {
      {Labels("<c:showVal val='1'/><c:showCatName val='0'/>"), "", "P1162=1 P1143=?1 P1144=?0 P1145=?0"},
      // In dLbls a show element without val, or with a word outside the
      // boolean table, counts as true.
      {Labels("<c:showVal/><c:showPercent val='maybe'/>"), "", "P1162=1 P1143=?3 P1144=?0 P1145=?0"},
      {Labels("<c:showSerName val='on'/><c:showBubbleSize val='1'/><c:showLeaderLines val='1'/>"), "",
       "P1162=1 P1143=268566528 P1144=?0 P1145=?0"},
      // The series' own position: the group's is not added.
      {Labels("<c:showVal val='1'/><c:dLblPos val='outEnd'/>"), Labels("<c:dLblPos val='inEnd'/>"),
       "P1162=1 P1143=?65 P1144=?0 P1145=?0"},
      {Labels("<c:showVal val='1'/><c:dLblPos val='nowhere'/>"), Labels("<c:dLblPos val='inEnd'/>"),
       "P1162=1 P1143=?1 P1144=?0 P1145=?0"},
      {"", Labels("<c:showVal val='1'/><c:dLblPos val='inEnd'/>"), "P1162=1 P1143=?17 P1144=?0 P1145=?0"},
      // Deleted labels without entries of their own send no label records.
      {Labels("<c:showVal val='1'/><c:delete val='1'/>"), "", ""},
      {Labels("<c:delete/>"), Labels("<c:showVal val='1'/>"), ""},
      // Vertical label text turns all labels of the series.
      {Labels("<c:showVal val='1'/><c:txPr><a:bodyPr vert='vert270'/><a:p><a:pPr><a:defRPr/></a:pPr></a:p></c:txPr>"),
       "", "P1162=2 P1167=4294901670 P1143=?1 P1144=?0 P1145=?0"},
  };
  for (const auto &c : cases) {
    const Written w = Write(Bars(Ser(c.labels), c.group));
    const std::string records = ChartBlock(w.stream, "P1162=1", "P1145=?0") + ChartBlock(w.stream, "P1162=2", "P1145=?0");
    EXPECT_EQ(records, c.records) << c.labels << c.group;
  }
  // A number format of the labels' own, defined as an object before its record.
  const Written formatted = Write(Bars(Ser(Labels("<c:numFmt formatCode='0.0%' sourceLinked='0'/><c:showVal/>"))));
  ASSERT_EQ(formatted.property(1164).size(), 1u);
  EXPECT_NE(formatted.stream.find("{2 256 259 256 260 306 }"), std::string::npos);
  EXPECT_NE(formatted.stream.find("P1162=1 P1164=2 P1143=?1"), std::string::npos);
}

TEST(ChartLabels, PointLabelsAndTheirCells) {
  // idx 2: a position and a shown value; idx 0: a showVal without val,
  // which in a dLbl counts as false.
  Written w = Write(Bars(Ser(Labels("<c:dLbl><c:idx val='2'/><c:dLblPos val='t'/><c:showVal val='1'/></c:dLbl>"
                                    "<c:dLbl><c:idx val='0'/><c:showVal/></c:dLbl><c:showVal/>"))));
  EXPECT_NE(w.stream.find("P1143=?9 P1150"), std::string::npos);  // value, own entries
  EXPECT_EQ(LabelCells(w), "P1150=?0 [ style1 ] [ ] [ P1130=128 style1 ] P1151=?0");  // 0x10080
  // Rich text turned by its body, and text from a cell: each entry finds its
  // own text, wherever the other entries' texts are.
  w = Write(Bars(Ser(Labels(std::string(kRotatedA) + kReferencedB))));
  // 0x10800000 with a rotation of -90; 0x800000.
  EXPECT_EQ(LabelCells(w),
            "P1150=?0 [ P1130=276758528 P1131=4294901670 style1 colourFFFFFFFF 'A' ] [ P1130=8323072 style1 'B' 13 ] "
            "[ ] P1151=?0");
  // An entry with text properties of its own styles its cell with them and
  // its category label with a style of its own.
  w = Write(Bars(Ser(Labels("<c:dLbl><c:idx val='1'/><c:txPr><a:bodyPr/><a:p><a:pPr><a:defRPr b='1'/></a:pPr></a:p>"
                            "</c:txPr></c:dLbl><c:showVal/>"))));
  EXPECT_EQ(LabelCells(w), "P1150=?0 [ ] [ colour00000000 ] [ ] P1151=?0");
  EXPECT_EQ(w.property(1163), (std::vector<uint32_t>{0x10001, 0x10002, 0x10001}));
  // Deleted labels: the points without an entry say so.
  w = Write(Bars(Ser(Labels("<c:dLbl><c:idx val='1'/><c:showVal val='true'/></c:dLbl><c:delete val='1'/>"))));
  EXPECT_EQ(LabelCells(w), "P1150=?0 [ P1130=2147418112 ] [ P1130=0 style1 ] [ P1130=2147418112 ] P1151=?0");
}

TEST(ChartLabels, APieSeriesPointsTakeTheirOwnFillsAndExplosions) {
  // Four points, the second with a red fill and an explosion of its own.
  const std::string point =
      "<c:dPt><c:idx val='1'/><c:explosion val='30'/><c:spPr><a:solidFill><a:srgbClr val='FF0000'/></a:solidFill>"
      "</c:spPr></c:dPt>";
  const std::string body = "<c:chart><c:plotArea><c:pieChart><c:varyColors val='1'/>" +
                           Ser("<c:explosion val='12'/>" + point, 4) + Ser("", 4) +
                           "</c:pieChart></c:plotArea></c:chart>";
  const Written w = Write(body);
  std::vector<uint32_t> colours;
  bool block = false;
  for (const HostCall &c : w.calls) {
    if (c.is(HOST_SLOT(HostPutProperty)) && c.arg(0) == 1138) block = c.word(0) == 258;
    if (block && c.is(HOST_SLOT(HostPutProperty)) && c.arg(0) == 258) colours.push_back(c.word(4));
  }
  ASSERT_EQ(colours.size(), 4u);
  EXPECT_EQ(colours[1], 0x0000FFu);
  // The others keep the series' colours of their positions.
  for (size_t p : {0, 2, 3}) EXPECT_NE(colours[p], 0x0000FFu) << p;
  // The per-point block and the explosion series come once per chart.
  EXPECT_EQ(w.property(1138), (std::vector<uint32_t>{256, 258, 257, 256}));
  EXPECT_NE(w.stream.find("P1138=?257 P1139=?0 D1148 [ n1:12 ] [ n1:30 ] [ n1:12 ] [ n1:12 ] D1149"),
            std::string::npos);
  // The point's value cell carries its own fill too.
  EXPECT_NE(w.stream.find("[ n4:1 ] [ P258=?0 n4:2 ]"), std::string::npos);
}

TEST(ChartLabels, AnOfPieSeriesKeepsItsExtraPointsBrush) {
  const std::string point =
      "<c:dPt><c:idx val='4'/><c:spPr><a:solidFill><a:srgbClr val='00FF00'/></a:solidFill></c:spPr></c:dPt>";
  const Written w = Write("<c:chart><c:plotArea><c:ofPieChart><c:ofPieType val='pie'/>" + Ser(point, 4) +
                          "</c:ofPieChart></c:plotArea></c:chart>");
  EXPECT_NE(w.stream.find("P1138=?258 P1139=?0 D1148 [ P258=?0 P257=?5 ] [ P258=?0 P257=?5 ] [ P258=?0 P257=?5 ] "
                          "[ P258=?0 P257=?5 ] D1149"),
            std::string::npos);
  const HostCall *pie = nullptr;
  for (const HostCall &c : w.calls)
    if (c.is(HOST_SLOT(HostPutDrawingRecord)) && c.arg(0) == 1168) pie = &c;
  ASSERT_NE(pie, nullptr);
  EXPECT_EQ(pie->word(40), 0x00FF00u);  // the fifth point's brush colour
}

class ChartLabelsMemory : public RecordingContextTest {};

// Memory that runs out at any step of the output leaves every label entry
// and data point that was read to the series end, which frees them.
TEST_F(ChartLabelsMemory, EveryFailedStepIsSurvived) {
  std::string entries;
  for (int i = 0; i < 9; ++i)
    entries += "<c:dLbl><c:idx val='" + std::to_string(i) +
               "'/><c:tx><c:rich><a:bodyPr/><a:p><a:r><a:t>x</a:t></a:r></a:p></c:rich></c:tx></c:dLbl>";
  std::string points;
  for (int i = 0; i < 6; ++i)
    points += "<c:dPt><c:idx val='" + std::to_string(i) +
              "'/><c:spPr><a:solidFill><a:srgbClr val='FF0000'/></a:solidFill></c:spPr></c:dPt>";
  const std::string body = "<c:chart><c:plotArea><c:pieChart>" +
                           Ser(points + Labels(entries + kRotatedA + kReferencedB + "<c:showVal/>"), 9) +
                           "</c:pieChart></c:plotArea></c:chart>";
  bool failed = false;
  for (uint32_t n = 1; n < 400; n += 3) {
    ChartFrame f(body);
    ASSERT_EQ(f.parse(), 0);
    SYSNativeTestFailNth(SYS_NATIVE_FAIL_ANY, n);
    f.outputAll();
    SYSNativeTestFailNth(0, 0);
    const std::string stream = ChartStream(f.host());
    failed = failed || stream.find("P1151=?0") == std::string::npos;
  }
  EXPECT_TRUE(failed);
}
