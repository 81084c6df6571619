// Chart legends as the host receives them from whole chart parts: position
// and orientation, the area record, the entries by series (a series without a
// name keeps the later names in place) or by category, entry text styles,
// and legends of charts that give the legend little to go on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support_chart.h"
#include "support_recorder.h"

namespace {

// A series of `points` values, named when `name` is given.
std::string Ser(int idx, const char *name, const std::string &cat = "", int points = 1) {
  std::string s = "<c:ser><c:idx val='" + std::to_string(idx) + "'/>";
  if (name) s += std::string("<c:tx><c:v>") + name + "</c:v></c:tx>";
  s += cat + "<c:val><c:numLit>";
  for (int i = 0; i < points; ++i) s += "<c:pt idx='" + std::to_string(i) + "'><c:v>1</c:v></c:pt>";
  return s + "</c:numLit></c:val></c:ser>";
}

const std::string kTextCategories =
    "<c:cat><c:strLit><c:ptCount val='3'/><c:pt idx='0'><c:v>a</c:v></c:pt><c:pt idx='1'><c:v>b</c:v></c:pt>"
    "<c:pt idx='2'><c:v>c</c:v></c:pt></c:strLit></c:cat>";

std::string TextProps(int size) {
  return "<c:txPr><a:bodyPr/><a:p><a:pPr><a:defRPr sz='" + std::to_string(size) + "'/></a:pPr></a:p></c:txPr>";
}

std::string Chart(const std::string &plot, const std::string &legend) {
  return "<c:chart><c:plotArea>" + plot + "</c:plotArea>" + legend + "</c:chart>";
}

struct Written {
  std::string stream;
  std::vector<HostCall> calls;
};

Written Write(const std::string &body, uint32_t widthTwips = 0) {
  ChartFrame f(body);
  Written w;
  EXPECT_EQ(f.parse(), 0);
  f.shape()->xfrm.extCx = 635 * widthTwips;
  f.shape()->xfrm.extCy = 635 * widthTwips;
  f.outputAll();
  w.stream = ChartStream(f.host());
  w.calls = f.host().calls();
  EXPECT_TRUE(NoHostViolations(f.host()));
  return w;
}

std::string Legend(const Written &w) {
  return ChartBlock(w.stream, "D1056", "D1057");
}

}  // namespace

TEST(ChartLegend, EntriesBySeriesKeepTheirNamesInPlace) {
  const char *kThree[] = {"One", nullptr, "Three"};
  std::string bars = "<c:barChart>";
  for (int i = 0; i < 3; ++i) bars += Ser(i, kThree[i]);
  bars += "</c:barChart>";
  // Entry 1 has text properties of its own; entries without a usable idx
  // have nothing to style.
  const std::string entries = "<c:legendEntry><c:idx val='1'/>" + TextProps(900) +
                              "</c:legendEntry><c:legendEntry>" + TextProps(1000) +
                              "</c:legendEntry><c:legendEntry><c:idx val='-1'/>" + TextProps(1100) +
                              "</c:legendEntry><c:legendEntry><c:idx val='3'/>" + TextProps(1200) + "</c:legendEntry>";
  const Written w = Write(Chart(bars, "<c:legend><c:legendPos val='b'/>" + entries + "</c:legend>"));
  EXPECT_EQ(Legend(w),
            "D1056 P1062=?16 P1060=?2 P1058=?0 P1059=?0 P1061=?3 [ style1 'One' 13 ] [ style2 $'Series' '2' 13 ] "
            "[ style1 'Three' 13 ] D1057");
  // The default style, entry 1's and the placed image: no style for the others.
  EXPECT_EQ(w.stream.find("{4"), std::string::npos);
  // A combination chart lists the series of all its groups.
  const Written combined =
      Write(Chart("<c:barChart>" + Ser(0, "B") + "</c:barChart><c:lineChart>" + Ser(1, "L") + Ser(2, "M") +
                      "</c:lineChart>",
                  "<c:legend/>"));
  EXPECT_EQ(Legend(combined),
            "D1056 P1062=?4 P1060=?1 P1058=?0 P1059=?0 P1061=?3 [ style1 'B' 13 ] [ style1 'L' 13 ] [ style1 'M' 13 ] "
            "D1057");
}

TEST(ChartLegend, PositionsAndOrientations) {
  const struct {
    const char *position;
    const char *expected;
  } cases[] = {{"l", "P1062=?2 P1060=?1"},
               {"r", "P1062=?4 P1060=?1"},
               {"t", "P1062=?8 P1060=?2"},
               {"b", "P1062=?16 P1060=?2"},
               {"tr", "P1062=?4 P1060=?1"}};
  for (const auto &c : cases) {
    const Written w = Write(Chart("<c:lineChart>" + Ser(0, "S") + "</c:lineChart>",
                                  std::string("<c:legend><c:legendPos val='") + c.position + "'/></c:legend>"));
    EXPECT_NE(Legend(w).find(c.expected), std::string::npos) << c.position << ": " << Legend(w);
  }
}

TEST(ChartLegend, TheAreaRecordTakesTheLayoutAndTheShapeProperties) {
  const Written w = Write(
      Chart("<c:barChart>" + Ser(0, "S") + "</c:barChart>",
            "<c:legend><c:layout><c:manualLayout><c:x val='0.1'/><c:y val='0.25'/></c:manualLayout></c:layout>"
            "<c:spPr><a:solidFill><a:srgbClr val='FF0000'/></a:solidFill></c:spPr></c:legend>"),
      8000);
  const HostCall *area = nullptr, *layout = nullptr;
  for (const HostCall &c : w.calls) {
    if (c.is(HOST_SLOT(HostPutProperty)) && c.arg(0) == 1058) area = &c;
    if (c.is(HOST_SLOT(HostPutProperty)) && c.arg(0) == 1059) layout = &c;
  }
  ASSERT_NE(area, nullptr);
  ASSERT_NE(layout, nullptr);
  ASSERT_EQ(area->payload.size(), 116u);
  EXPECT_EQ(area->word(0), 800u);
  EXPECT_EQ(area->word(4), 2000u);
  EXPECT_EQ(area->word(100), 0x0000FFu);  // brush colour
  EXPECT_EQ(area->word(108), 0x0000FFu);  // background colour
  EXPECT_EQ(area->word(112), 1u);
  EXPECT_EQ(layout->word(0), 1u);
}

TEST(ChartLegend, ChartsWhosePointsHaveColoursOfTheirOwnListCategories) {
  // A pie chart: one cell per category, none with a number format.
  const Written pie = Write(Chart("<c:pieChart>" + Ser(0, "P", kTextCategories, 3) + "</c:pieChart>", "<c:legend/>"));
  EXPECT_EQ(Legend(pie),
            "D1056 P1062=?4 P1060=?1 P1058=?0 P1059=?0 [ style1 'a' 13 ] [ style1 'b' 13 ] [ style1 'c' 13 ] D1057");
  // A scatter chart with vary colours lists categories; without, series.
  const std::string x =
      "<c:xVal><c:numLit><c:pt idx='0'><c:v>5</c:v></c:pt><c:pt idx='1'><c:v>6</c:v></c:pt></c:numLit></c:xVal>";
  const std::string y =
      "<c:yVal><c:numLit><c:pt idx='0'><c:v>1</c:v></c:pt><c:pt idx='1'><c:v>2</c:v></c:pt></c:numLit></c:yVal>";
  const std::string scatter = "<c:ser><c:idx val='0'/><c:tx><c:v>S</c:v></c:tx>" + x + y + "</c:ser>";
  EXPECT_NE(Legend(Write(Chart("<c:scatterChart><c:varyColors val='1'/>" + scatter + "</c:scatterChart>",
                               "<c:legend/>")))
                .find("P1059=?0 [ style1 n4:5 13 ] [ style1 n4:6 13 ] D1057"),
            std::string::npos);
  EXPECT_NE(Legend(Write(Chart("<c:scatterChart>" + scatter + "</c:scatterChart>", "<c:legend/>")))
                .find("P1061=?1 [ style1 'S' 13 ] D1057"),
            std::string::npos);
}

TEST(ChartLegend, LegendsThatListNothing) {
  // A surface chart's legend has no entries.
  EXPECT_EQ(Legend(Write(Chart("<c:surfaceChart>" + Ser(0, "S") + "</c:surfaceChart>", "<c:legend/>"))),
            "D1056 P1062=?4 P1060=?1 P1058=?0 P1059=?0 D1057");
  // A chart without any group, and a legend entry of it.
  EXPECT_EQ(Legend(Write("<c:chart><c:legend><c:legendEntry><c:idx val='0'/>" + TextProps(900) +
                         "</c:legendEntry></c:legend></c:chart>")),
            "D1056 P1062=?4 P1060=?1 P1058=?0 P1059=?0 P1061=?0 D1057");
  // A legend without groups of a pie-typed chart is no crash either.
  EXPECT_EQ(Legend(Write(Chart("<c:pieChart/>", "<c:legend/>"))), "D1056 P1062=?4 P1060=?1 P1058=?0 P1059=?0 D1057");
}
