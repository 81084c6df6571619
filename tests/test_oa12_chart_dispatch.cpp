// The chart pre-read, the element dispatcher, axes and series as the host
// receives them from real chart parts: group records, chart-kind words, the
// series-end sequence, and the faults of documents that they must survive.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "oa12_chart_internal.h"
#include "oa12_shape.h"
#include "oa12_text.h"
#include "support_chart.h"

namespace {

std::string Plot(const std::string &inner) {
  return "<c:chart><c:plotArea>" + inner + "</c:plotArea></c:chart>";
}

std::string Ser(int idx, const std::string &more = "") {
  return "<c:ser><c:idx val=\"" + std::to_string(idx) + "\"/>" + more +
         "<c:val><c:numLit><c:ptCount val=\"2\"/><c:pt idx=\"0\"><c:v>1</c:v></c:pt><c:pt idx=\"1\"><c:v>2</c:v>"
         "</c:pt></c:numLit></c:val></c:ser>";
}

struct Output {
  std::vector<HostCall> calls;
  std::vector<HostCall> drawn(uint32_t number) const {
    std::vector<HostCall> out;
    for (const HostCall &c : calls)
      if (c.is(HOST_SLOT(HostPutDrawingRecord)) && c.arg(0) == number) out.push_back(c);
    return out;
  }
  std::vector<uint32_t> property(uint32_t number, size_t offset = 0) const {
    std::vector<uint32_t> out;
    for (const HostCall &c : calls)
      if (c.is(HOST_SLOT(HostPutProperty)) && c.arg(0) == number) out.push_back(c.word(offset));
    return out;
  }
};

// Reads and outputs a chart part; the parse status to *parsed.
Output ReadAndWrite(const std::string &body, int16_t *parsed = nullptr) {
  ChartFrame f(body);
  const int16_t status = f.parse();
  if (parsed) *parsed = status;
  Output out;
  if (status == 0) {
    f.host().clear();
    f.outputAll();
    out.calls = f.host().calls();
  }
  return out;
}

}  // namespace

TEST(ChartDispatch, BarShares) {
  struct Case {
    std::string settings;
    int series;
    uint32_t share;
  } cases[] = {
      {"<c:gapWidth val=\"150\"/>", 2, 42},
      {"<c:gapWidth val=\"150\"/><c:overlap val=\"100\"/>", 2, 60},
      {"<c:gapWidth val=\"600\"/>", 2, 42},                     // above 500: the default 150
      {"<c:gapWidth val=\"0\"/><c:overlap val=\"0\"/>", 0, 0},  // nothing to divide by
      // 500 × 100 / (1 × (100 + 2^31) + 500 − 2^31), in 64 bits.
      {"<c:gapWidth val=\"500\"/><c:overlap val=\"-2147483648\"/>", 1, 83},
  };
  for (const Case &c : cases) {
    std::string sers;
    for (int i = 0; i < c.series; ++i) sers += Ser(i);
    const Output out = ReadAndWrite(Plot("<c:barChart>" + sers + c.settings + "</c:barChart>"));
    const auto bar = out.drawn(1171);
    ASSERT_EQ(bar.size(), 1u) << c.settings;
    EXPECT_EQ(bar[0].word(0), c.share) << c.settings;
    EXPECT_EQ(bar[0].word(28), uint32_t(c.series)) << c.settings;
  }
}

TEST(ChartDispatch, ChartKindWords) {
  struct Case {
    std::string groups;
    std::vector<uint32_t> words;
  } cases[] = {
      {"<c:barChart>" + Ser(0) + "</c:barChart><c:lineChart>" + Ser(1) + "</c:lineChart>", {11, 0, 0}},
      {"<c:pieChart>" + Ser(0) + "</c:pieChart><c:doughnutChart>" + Ser(1) + "</c:doughnutChart>", {11, 0, 0}},
      {"<c:bar3DChart><c:grouping val=\"clustered\"/><c:shape val=\"cylinder\"/>" + Ser(0) + "</c:bar3DChart>",
       {2, 0x22, 2}},
      {"<c:bar3DChart><c:barDir val=\"bar\"/><c:grouping val=\"standard\"/>" + Ser(0) + "</c:bar3DChart>",
       {1, 0x10002, 1}},
      {"<c:stockChart>" + Ser(0) + Ser(1) + Ser(2) + Ser(3) + "</c:stockChart>", {23, 0x11, 0x78000024}},
      {"<c:pieChart>" + Ser(0, "<c:explosion val=\"5\"/>") + "</c:pieChart>", {7, 0x801, 0x400014}},
      {"<c:ofPieChart><c:ofPieType val=\"bar\"/>" + Ser(0) + "</c:ofPieChart>", {7, 0x1001, 0x2500019}},
      {"<c:lineChart>" + Ser(0) + "<c:marker val=\"0\"/></c:lineChart>", {4, 0x11, 0x20009}},
  };
  for (const Case &c : cases) {
    const Output out = ReadAndWrite(Plot(c.groups));
    EXPECT_EQ((std::vector<uint32_t>{out.property(1044).at(0), out.property(1050).at(0), out.property(1051).at(0)}),
              c.words)
        << c.groups;
  }
}

TEST(ChartDispatch, ValueElements) {
  const Output pie = ReadAndWrite(Plot("<c:pieChart>" + Ser(0) + "<c:firstSliceAng val=\"360\"/></c:pieChart>"));
  ASSERT_EQ(pie.drawn(1168).size(), 1u);
  EXPECT_EQ(pie.drawn(1168)[0].word(12), 0u);
  const Output turned = ReadAndWrite(Plot("<c:pieChart>" + Ser(0) + "<c:firstSliceAng val=\"400\"/></c:pieChart>"));
  EXPECT_EQ(turned.drawn(1168)[0].word(12), 4000u);
  // view3D: the defaults, a right-angled view, hPercent.
  struct View {
    std::string view;
    int32_t perspective;
    uint32_t flags;
  } views[] = {{"<c:view3D/>", 15, 0x200},
               {"<c:view3D><c:rAngAx val=\"1\"/><c:perspective val=\"30\"/></c:view3D>", 15, 0x600},
               {"<c:view3D><c:perspective val=\"30\"/></c:view3D>", 15, 0x200},
               {"<c:view3D><c:hPercent val=\"100\"/></c:view3D>", 15, 0}};
  for (const View &v : views) {
    const Output out = ReadAndWrite("<c:chart>" + v.view + "<c:plotArea><c:bar3DChart>" + Ser(0) +
                                    "</c:bar3DChart></c:plotArea></c:chart>");
    const auto d = out.drawn(1170);
    ASSERT_EQ(d.size(), 1u) << v.view;
    EXPECT_EQ(static_cast<int32_t>(d[0].word(4)), v.perspective) << v.view;
    EXPECT_EQ(d[0].word(24), v.flags) << v.view;
  }
  // Of-pie with a custom split: 1173, the second-plot points, 1174, the pie.
  const Output ofPie =
      ReadAndWrite(Plot("<c:ofPieChart>" + Ser(0) +
                        "<c:custSplit><c:secondPiePt val=\"3\"/><c:secondPiePt val=\"5\"/></c:custSplit>"
                        "</c:ofPieChart>"));
  std::vector<uint32_t> order;
  for (const HostCall &c : ofPie.calls)
    if (c.is(HOST_SLOT(HostPutDrawingRecord)) && c.arg(0) >= 1168 && c.arg(0) <= 1175)
      order.push_back(c.arg(0) == 1175 ? 1175000 + c.word(0) : c.arg(0));
  EXPECT_EQ(order, (std::vector<uint32_t>{1173, 1175003, 1175005, 1174, 1168}));
  EXPECT_EQ(ofPie.drawn(1173)[0].word(4), 1u);  // (2 points + 2) / 3, of the last series read
}

TEST(ChartDispatch, SeriesEndSequence) {
  // A series without a name keeps the names of the later series in place.
  const Output named = ReadAndWrite(Plot("<c:barChart>" + Ser(0, "<c:tx><c:v>A</c:v></c:tx>") + Ser(1) +
                                         Ser(2, "<c:tx><c:v>C</c:v></c:tx>") + "</c:barChart>"));
  std::vector<std::string> names;
  bool inName = false;
  std::u16string text;
  for (const HostCall &c : named.calls) {
    if (c.is(HOST_SLOT(HostPutDrawingRecord)) && c.arg(0) == 1134) {
      inName = true;
      text.clear();
    } else if (c.is(HOST_SLOT(HostPutDrawingRecord)) && c.arg(0) == 1135) {
      inName = false;
      names.emplace_back(text.begin(), text.end());
    } else if (inName && c.is(HOST_SLOT(HostPutChars))) {
      text += c.text();
    }
  }
  EXPECT_EQ(names, (std::vector<std::string>{"A", "", "C"}));
  // Stock roles; one series begin per series, with or without idx.
  const Output stock =
      ReadAndWrite(Plot("<c:stockChart>" + Ser(0) + Ser(1) + Ser(2) + Ser(3) +
                        "<c:ser><c:val><c:numLit><c:pt idx=\"0\"><c:v>1</c:v></c:pt></c:numLit></c:val></c:ser>"
                        "</c:stockChart>"));
  EXPECT_EQ(stock.property(1138), (std::vector<uint32_t>{263, 260, 261, 262, 262}));
  EXPECT_EQ(stock.drawn(1136).size(), 5u);
  // Markers: the automatic symbol by idx, size in twips.
  const Output line =
      ReadAndWrite(Plot("<c:lineChart>" + Ser(10, "<c:marker><c:symbol val=\"auto\"/><c:size val=\"7\"/></c:marker>") +
                        "</c:lineChart>"));
  ASSERT_EQ(line.property(1141).size(), 1u);
  EXPECT_EQ(line.property(1141)[0], 16386u);
  EXPECT_EQ(line.property(1141, 4)[0], 140u);
  // A pie series: the per-point block and the explosion series, once.
  const Output pie = ReadAndWrite(Plot("<c:pieChart>" + Ser(0, "<c:explosion val=\"9\"/>") + Ser(1) + "</c:pieChart>"));
  std::vector<uint32_t> positions;
  for (const HostCall &c : pie.drawn(1136)) positions.push_back(c.word(0));
  EXPECT_EQ(positions, (std::vector<uint32_t>{0, 2, 3, 1}));
  EXPECT_EQ(pie.property(1138), (std::vector<uint32_t>{256, 258, 257, 256}));
}

TEST(ChartDispatch, DamagedGroupsAreSurvived) {
  int16_t parsed = 0;
  // A group element before any group ends the pre-read.
  ReadAndWrite(Plot("<c:axId val=\"1\"/><c:barChart>" + Ser(0) + "</c:barChart>"), &parsed);
  EXPECT_EQ(parsed, -103);
  // After a group has ended, group elements and series are no group's.
  Output out = ReadAndWrite(Plot("<c:barChart>" + Ser(0) + "</c:barChart><c:grouping val=\"stacked\"/>" + Ser(1) +
                                 "<c:hiLowLines/><c:serLines/><c:varyColors val=\"1\"/>"),
                            &parsed);
  EXPECT_EQ(parsed, 0);
  EXPECT_EQ(out.drawn(1136).size(), 1u);
  EXPECT_EQ(out.property(1139), (std::vector<uint32_t>{0}));
  // A group inside a group: the inner one is the current one, the outer keeps its record.
  out = ReadAndWrite(
      Plot("<c:barChart>" + Ser(0) + "<c:lineChart>" + Ser(1) + "</c:lineChart>" + Ser(2) + "</c:barChart>"), &parsed);
  EXPECT_EQ(parsed, 0);
  EXPECT_EQ(out.property(1138), (std::vector<uint32_t>{1, 4}));
}

TEST(ChartDispatch, DataLabelWordsOfTheGroup) {
  const Output shown =
      ReadAndWrite(Plot("<c:barChart><c:dLbls><c:showVal/><c:showCatName val=\"0\"/><c:dLblPos "
                        "val=\"outEnd\"/></c:dLbls>" +
                        Ser(0) + "</c:barChart>"));
  EXPECT_EQ(shown.property(1143), (std::vector<uint32_t>{0x41}));
  EXPECT_EQ(shown.property(1145), (std::vector<uint32_t>{0}));
  const Output hidden =
      ReadAndWrite(Plot("<c:barChart><c:dLbls><c:showVal val=\"0\"/></c:dLbls>" + Ser(0) + "</c:barChart>"));
  EXPECT_TRUE(hidden.property(1143).empty());
}

TEST(ChartDispatch, ValuesAreCompletedWithinTheirCache) {
  const auto values = [](const std::string &points) {
    const Output out = ReadAndWrite(Plot("<c:barChart><c:ser><c:idx val=\"0\"/><c:val><c:numLit>" + points +
                                         "</c:numLit></c:val></c:ser>"
                                         "</c:barChart>"));
    std::vector<double> got;
    bool inValues = false;
    for (const HostCall &c : out.calls) {
      if (c.is(HOST_SLOT(HostPutDrawingRecord)) && (c.arg(0) == 1148 || c.arg(0) == 1149)) inValues = c.arg(0) == 1148;
      if (inValues && c.is(HOST_SLOT(HostPutNumber))) {
        double v = 0;
        std::memcpy(&v, c.payload.data(), sizeof v);
        got.push_back(v);
      }
    }
    return got;
  };
  // Missing points up to the highest idx; a point without idx takes the first free one.
  EXPECT_EQ(values("<c:pt idx=\"0\"><c:v>5</c:v></c:pt><c:pt idx=\"3\"><c:v>6</c:v></c:pt><c:pt><c:v>7</c:v></c:pt>"),
            (std::vector<double>{5, 7, 0, 6}));
  // No further than ptCount says, whatever idx a point claims.
  EXPECT_EQ(
      values("<c:ptCount val=\"3\"/><c:pt idx=\"0\"><c:v>5</c:v></c:pt><c:pt idx=\"4000000000\"><c:v>7</c:v></c:pt>"),
      (std::vector<double>{5, 0, 7}));
}

// A point at the last row of a whole column asks for a sheet's rows in every
// series: the chart takes them up to its point budget, then only what the
// caches hold, and says so each time.
namespace {
uint32_t gLostPoints = 0;
HostResult countLostPoints(uint32_t code, HostWord, HostWord) {
  if (code == 9) ++gLostPoints;
  return 0;
}
}  // namespace

TEST(ChartDispatch, GapsFillAChartOnlyUpToItsPointBudget) {
  const std::string far =
      "<c:val><c:numLit><c:ptCount val=\"1048576\"/><c:pt idx=\"1048575\"><c:v>1</c:v></c:pt>"
      "<c:pt idx=\"0\"><c:v>2</c:v></c:pt></c:numLit></c:val>";
  std::string series;
  for (int i = 0; i < 3; ++i) series += "<c:ser><c:idx val=\"" + std::to_string(i) + "\"/>" + far + "</c:ser>";
  ChartFrame f(Plot("<c:barChart>" + series + "</c:barChart>"));
  ASSERT_EQ(f.parse(), 0);
  // Millions of calls otherwise: the warnings are counted on their own.
  f.host().setCallLimit(1 << 12);
  gLostPoints = 0;
  f.context()->hostTable.HostSlot24 = countLostPoints;
  f.outputAll();
  const Oa12ChartRecord *r = f.lock();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->seriesCount, 3u);
  EXPECT_EQ(r->pointsOutput, OA12_CHART_MAX_CHART_POINTS + 2 + 2);
  EXPECT_EQ(r->seriesPointCount, 2u);
  f.unlock();
  EXPECT_EQ(gLostPoints, 3u);
}

TEST(ChartDispatch, AxesByUnsignedIdsWithTheirFormats) {
  const std::string code(600, '0');
  const Output out =
      ReadAndWrite(Plot("<c:barChart>" + Ser(0) +
                        "<c:axId val=\"4294967294\"/><c:axId val=\"2147483648\"/></c:barChart>"
                        "<c:catAx><c:axId val=\"4294967294\"/><c:delete val=\"1\"/><c:majorTickMark "
                        "val=\"cross\"/></c:catAx><c:valAx><c:axId val=\"2147483648\"/><c:numFmt formatCode=\"" +
                        code +
                        "\"/><c:tickLblSkip val=\"3\"/><c:tickMarkSkip val=\"1\"/><c:scaling><c:logBase "
                        "val=\"10\"/><c:min val=\"0\"/><c:max val=\"100\"/></c:scaling></c:valAx>"));
  EXPECT_EQ(out.drawn(1072).size(), 2u);
  EXPECT_EQ(out.property(1088).size(), 0u);
  const auto types = out.drawn(1088);
  ASSERT_EQ(types.size(), 2u);
  EXPECT_EQ(types[0].word(0), 1u);
  EXPECT_EQ(types[1].word(0), 0u);
  EXPECT_EQ(out.property(1086), (std::vector<uint32_t>{0, 2}));  // deleted: no tick marks, cross ignored
  const auto scale = out.property(1074);
  EXPECT_EQ(scale[0] & 0x4100u, 0x4100u);
  EXPECT_EQ(scale[1] & 0xDu, 0xDu);
  EXPECT_EQ(out.property(1081), (std::vector<uint32_t>{0, 3}));
  EXPECT_EQ(out.property(1085), (std::vector<uint32_t>{16 * 0, 0, 1}));
  // The long code comes whole to the number-format conversion.
  ASSERT_EQ(out.property(1092).size(), 1u);
}

TEST(ChartDispatch, TextRotationKeepsTheWritersNoRotation) {
  Oa12TextData text{};
  text.textFlags = OA12_TEXT_ROTATION;
  text.bodyRotation = -60000000;
  text.textXfrm.rot = -60000000 % 21600000;
  EXPECT_EQ(Oa12ChartGetTextRotation(&text), 0);
  text.bodyRotation = -5400000;
  EXPECT_EQ(Oa12ChartGetTextRotation(&text), -90);
}

TEST(ChartDispatch, AChartIsPreReadOnce) {
  ChartFrame f(Plot("<c:barChart>" + Ser(0) + "</c:barChart>"));
  ASSERT_EQ(f.parse(), 0);
  EXPECT_EQ(f.context()->readerSlotCount, 1);
  Oa12ChartRecord *r = f.lock();
  EXPECT_EQ(r->chartPartSlot, 0);
  EXPECT_EQ(r->groupCount, 1u);
  EXPECT_EQ(r->seriesTotal, 1u);
  f.unlock();
  // The chart element of the chart part, met in every output, opens nothing.
  f.outputAll();
  f.outputAll();
  EXPECT_EQ(f.context()->readerSlotCount, 1);
}
