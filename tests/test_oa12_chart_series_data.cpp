// Series data: range formulas through the host's callback, string and numeric
// caches through the real XML reader into point arrays.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "oa12_chart_ids.h"
#include "oa12_chart_internal.h"
#include "oa12_tagmaps.h"
#include "support_chart.h"
#include "support_recorder.h"
#include "support_wide.h"
#include "support_zip.h"
#include "ut_mem.h"

namespace {

struct Num {
  uint32_t idx;
  uint16_t flags;
  uint16_t kind;
  double value;
  bool operator==(const Num &o) const { return idx == o.idx && flags == o.flags && kind == o.kind && value == o.value; }
};
std::ostream &operator<<(std::ostream &os, const Num &n) {
  return os << "{" << n.idx << ", flags " << n.flags << ", kind " << n.kind << ", " << n.value << "}";
}

std::vector<Num> nums(const Oa12ChartNumericData &d) {
  std::vector<Num> out;
  for (uint32_t i = 0; i < d.pointCount; ++i)
    out.push_back({d.points[i].idx, d.points[i].flags, d.points[i].kind,
                   d.points[i].kind == OA12_CHART_NUMBER_DOUBLE ? d.points[i].value.number : 0.0});
  return out;
}

struct Str {
  uint32_t idx;
  uint16_t flags;
  std::string where;  // "sheet,row,column" for a cell, else the text
  bool operator==(const Str &o) const { return idx == o.idx && flags == o.flags && where == o.where; }
};
std::ostream &operator<<(std::ostream &os, const Str &s) {
  return os << "{" << s.idx << ", flags " << s.flags << ", " << s.where << "}";
}

std::vector<Str> strs(ChartDoc &doc, const Oa12ChartStringPoints &p) {
  std::vector<Str> out;
  for (uint32_t i = 0; i < p.count; ++i) {
    const Oa12ChartStringPoint &s = p.points[i];
    std::string where;
    if (s.flags & OA12_CHART_POINT_CELL)
      where = std::to_string(s.sheet) + "," + std::to_string(s.row) + "," + std::to_string(s.column);
    if (s.flags & OA12_CHART_POINT_TEXT) where += (where.empty() ? "" : " ") + narrow(doc.text(s.textOffset));
    out.push_back({s.idx, s.flags, where});
  }
  return out;
}

// Reads the first numeric or string container of the document into the
// output context's caches; the reader then stands after its end tag.
int16_t readNum(ChartDoc &doc, uint32_t container = kChartTagNumRef) {
  EXPECT_TRUE(doc.enter(container));
  return Oa12ChartParseNumData(&doc.output()->numericData, &doc.output()->textBuffer, doc.tag(), doc.reader(),
                               doc.output());
}
int16_t readStr(ChartDoc &doc, uint32_t container = kChartTagStrRef) {
  EXPECT_TRUE(doc.enter(container));
  return Oa12ChartParseStrData(&doc.output()->stringPoints, &doc.output()->textBuffer, doc.tag(), doc.reader(),
                               doc.output());
}

// The tag after the container: reading went exactly to its end.
uint32_t nextStartTag(ChartDoc &doc) {
  XmlTagRecord t{};
  while (doc.next(&t) == UTXML_TAG)
    if (!(t.flags & UTXML_FLAG_END)) return t.elementId;
  return 0;
}

constexpr uint16_t kIdx = kOa12ChartPointIndexed;
constexpr uint16_t kD = OA12_CHART_NUMBER_DOUBLE;

}  // namespace

TEST(ChartSeriesData, NumericCacheIntoPoints) {
  // Read as its first 511 units: 3, not 3e5.
  const std::string v600 = std::string(510, '0') + "3e5" + std::string(87, '0');
  ChartDoc doc(
      "<c:val><c:numRef><c:f>Sheet1!$B$2:$B$5</c:f><c:numCache><c:formatCode>0.00%</c:formatCode>"
      "<c:ptCount val='6'/>"
      "<c:pt idx='3'><c:v>2.5</c:v></c:pt>"
      "<c:pt idx='0'><c:v>-1e3</c:v></c:pt>"
      "<c:pt><c:v>9</c:v></c:pt>"  // no idx: a missing point for the value output
      "<c:pt idx='4'/>"            // no v: no value
      "<c:pt idx='5'><c:v>" +
      v600 +
      "</c:v></c:pt>"
      "<c:pt idx='4294967295'><c:v>1</c:v></c:pt>"
      "<c:extLst><c:ext><x:pt xmlns:x='urn:other'/></c:ext></c:extLst>"
      "</c:numCache></c:numRef></c:val><c:after/>");
  ASSERT_EQ(readNum(doc), 0);
  EXPECT_EQ(nextStartTag(doc), UTXML_UNKNOWN_ID);  // c:after, right after the container
  const Oa12ChartNumericData &d = doc.output()->numericData;
  EXPECT_EQ(nums(d), (std::vector<Num>{{3, kIdx, kD, 2.5},
                                       {0, kIdx, kD, -1000},
                                       {0, 0, kD, 9},
                                       {4, kIdx, 0, 0},
                                       {5, kIdx, kD, 3},
                                       {4294967295u, kIdx, kD, 1}}));
  EXPECT_EQ(d.highestIndex, 4294967295u);
  EXPECT_EQ(d.ptCount, 6u);
  EXPECT_EQ(d.ranges.count, 0u);  // no callback: the formula is ignored
  ASSERT_GE(d.numberFormatOffset, 0);
  EXPECT_EQ(narrow(doc.text(d.numberFormatOffset)), "0.00%");
  EXPECT_EQ(d.numberFormatLength, 5u);
  EXPECT_EQ(doc.output()->textBuffer.used, 6u);  // the formula did not stay
}

TEST(ChartSeriesData, EachCacheHasItsOwnHighestIndexAndCount) {
  ChartDoc doc(
      "<c:numLit><c:ptCount val='9'/><c:pt idx='8'><c:v>1</c:v></c:pt></c:numLit>"
      "<c:numLit><c:pt idx='1'><c:v>2</c:v></c:pt></c:numLit>"
      "<c:strLit><c:ptCount val='1'/><c:pt idx='0'><c:v>a</c:v></c:pt><c:pt idx='1'><c:v>b</c:v></c:pt></c:strLit>");
  Oa12ChartNumericData &d = doc.output()->numericData;
  ASSERT_EQ(readNum(doc, kChartTagNumLit), 0);
  EXPECT_EQ(d.highestIndex, 8u);
  EXPECT_EQ(d.ptCount, 9u);
  Oa12ChartResetNumData(&d);
  EXPECT_EQ(d.pointCount, 0u);
  EXPECT_NE(d.points, nullptr);  // the storage stays for the next cache
  EXPECT_EQ(d.numberFormatOffset, -1);
  EXPECT_EQ(d.numberFormatId, OA12_CHART_NONE);
  ASSERT_EQ(readNum(doc, kChartTagNumLit), 0);
  EXPECT_EQ(d.highestIndex, 1u);
  EXPECT_EQ(d.ptCount, kOa12ChartNoCount);
  // A count smaller than the points bounds nothing that the cache holds.
  ASSERT_EQ(readStr(doc, kChartTagStrLit), 0);
  EXPECT_EQ(doc.output()->stringPoints.count, 2u);
}

TEST(ChartSeriesData, StringCacheWithAndWithoutTheHostResolvingItsFormula) {
  const std::string xml =
      "<c:strRef><c:f>Sheet1!$A$1:$A$3</c:f><c:strCache><c:ptCount val='3'/>"
      "<c:pt idx='0'><c:v>North</c:v></c:pt><c:pt idx='1'><c:v>South</c:v></c:pt>"
      "<c:pt idx='2'><c:v>East &amp; West</c:v></c:pt></c:strCache></c:strRef>";
  {
    ChartDoc doc(xml);
    ASSERT_EQ(readStr(doc), 0);
    EXPECT_EQ(strs(doc, doc.output()->stringPoints),
              (std::vector<Str>{{0, 0x6, "North"}, {1, 0x2, "South"}, {2, 0x2, "East & West"}}));
  }
  ChartDoc doc(xml);
  RangeScript script;
  script.set(u"Sheet1!$A$1:$A$3", {SheetRange(0, 0, 0, 2, 0)});
  script.install(doc.context());
  doc.record()->chartFlags = OA12_CHART_PLOT_VISIBLE_ONLY;
  ASSERT_EQ(readStr(doc), 0);
  EXPECT_EQ(strs(doc, doc.output()->stringPoints),
            (std::vector<Str>{{0, 0x7, "0,0,0 North"}, {1, 0x3, "0,1,0 South"}, {2, 0x3, "0,2,0 East & West"}}));
  ASSERT_EQ(script.formulas.size(), 1u);
  EXPECT_EQ(script.chartFlags[0], OA12_CHART_PLOT_VISIBLE_ONLY);
  EXPECT_EQ(script.dataWords[0], reinterpret_cast<uint64_t>(&script));
  // Only the texts stay in the buffer, not the formula.
  EXPECT_EQ(doc.output()->textBuffer.used, 6u + 6u + 12u);
}

TEST(ChartSeriesData, FormulaCellsAreBoundedByTheCacheAndTheRecord) {
  // A whole sheet (2^34 cells) and a cache of three points: three reference points.
  ChartDoc doc(
      "<c:strRef><c:f>Sheet1!1:1048576</c:f><c:strCache><c:ptCount val='3'/>"
      "<c:pt idx='1'><c:v>b</c:v></c:pt></c:strCache></c:strRef>"
      "<c:numRef><c:f>Sheet1!1:1048576</c:f><c:numCache><c:ptCount val='5'/></c:numCache></c:numRef>"
      "<c:numRef><c:f>Sheet1!1:1048576</c:f></c:numRef>");
  RangeScript script;
  script.set(u"Sheet1!1:1048576", {SheetRange(0, 0, 0, 1048575, 16383)});
  script.install(doc.context());
  ASSERT_EQ(readStr(doc), 0);
  EXPECT_EQ(strs(doc, doc.output()->stringPoints),
            (std::vector<Str>{{0, 0x5, "0,0,0"}, {1, 0x3, "0,1,0 b"}, {2, 0x1, "0,2,0"}}));
  Oa12ChartNumericData &d = doc.output()->numericData;
  ASSERT_EQ(readNum(doc), 0);
  EXPECT_EQ(Oa12ChartCountRangeCells(&d.ranges), 5u);
  Oa12ChartCellRef cell{};
  EXPECT_TRUE(Oa12ChartRangeCell(&d.ranges, 4, &cell));
  EXPECT_FALSE(Oa12ChartRangeCell(&d.ranges, 5, &cell));
  Oa12ChartResetNumData(&d);
  ASSERT_EQ(readNum(doc), 0);
  EXPECT_EQ(Oa12ChartCountRangeCells(&d.ranges), OA12_CHART_MAX_FORMULA_CELLS);
}

uint32_t gLostPoints = 0;
HostResult countLostPoints(uint32_t code, HostWord, HostWord) {
  if (code == 9) ++gLostPoints;
  return 0;
}

// Series names, titles and labels read into one list: whole columns named by
// their formulas fill it no further than the chart's point budget, the host
// hearing of the cells left out, while the points a cache holds still come.
TEST(ChartSeriesData, FormulaReferencesShareTheChartPointBudget) {
  const std::string column = "<c:strRef><c:f>Sheet1!$A:$A</c:f></c:strRef>";
  ChartDoc doc(column + column +
               "<c:strRef><c:f>Sheet1!$A:$A</c:f><c:strCache><c:pt idx='0'><c:v>kept</c:v></c:pt>"
               "</c:strCache></c:strRef>");
  RangeScript script;
  script.set(u"Sheet1!$A:$A", {SheetRange(0, 0, 0, 1048575, 0)});
  script.install(doc.context());
  gLostPoints = 0;
  doc.context()->hostTable.HostSlot24 = countLostPoints;
  const Oa12ChartStringPoints &points = doc.output()->stringPoints;
  ASSERT_EQ(readStr(doc), 0);
  EXPECT_EQ(points.count, OA12_CHART_MAX_CHART_POINTS);
  EXPECT_EQ(gLostPoints, 1u);
  ASSERT_EQ(readStr(doc), 0);
  EXPECT_EQ(points.count, OA12_CHART_MAX_CHART_POINTS);
  EXPECT_EQ(gLostPoints, 2u);
  ASSERT_EQ(readStr(doc), 0);
  ASSERT_EQ(points.count, OA12_CHART_MAX_CHART_POINTS + 1);
  EXPECT_EQ(strs(doc, points).back(), (Str{0, 0x6, "kept"}));
  EXPECT_EQ(gLostPoints, 3u);
}

TEST(ChartSeriesData, RangesAsTheHostGivesThem) {
  ChartDoc doc("");
  RangeScript script;
  Oa12ChartCellRanges ranges{};
  // Without a callback nothing is asked.
  EXPECT_EQ(Oa12ChartParseRangeFormula(&ranges, W(u"A1"), doc.output()), -103);
  script.install(doc.context());
  // A failing host empties the ranges; its status comes back sign-extended.
  ranges.count = 3;
  script.otherStatus = 0xFF00;
  EXPECT_EQ(Oa12ChartParseRangeFormula(&ranges, W(u"unknown"), doc.output()), int16_t(0xFF00));
  EXPECT_EQ(ranges.count, 0u);
  // Reversed and cross-sheet ranges hold no cells; cells go down each column first.
  script.set(u"f", {SheetRange(0, 5, 0, 4, 0), {1, 0, 0, 2, 0, 0}, SheetRange(2, 1, 1, 2, 2)});
  EXPECT_EQ(Oa12ChartParseRangeFormula(&ranges, W(u"f"), doc.output()), 0);
  EXPECT_EQ(Oa12ChartCountRangeCells(&ranges), 4u);
  Oa12ChartCellRef cell{};
  ASSERT_TRUE(Oa12ChartRangeCell(&ranges, 2, &cell));
  EXPECT_EQ(cell.sheet, 2u);
  EXPECT_EQ(cell.row, 1u);
  EXPECT_EQ(cell.column, 2u);
  // A host that reports more ranges than the record holds: twenty are kept.
  std::vector<Oa12ChartCellRange> many(25, SheetRange(0, 0, 0, 0, 0));
  script.set(u"many", many);
  script.answers[u"many"].reportedCount = 25;
  EXPECT_EQ(Oa12ChartParseRangeFormula(&ranges, W(u"many"), doc.output()), 0);
  EXPECT_EQ(ranges.count, 20u);
  EXPECT_EQ(Oa12ChartCountRangeCells(&ranges), 20u);
}

TEST(ChartSeriesData, MultiLevelCategories) {
  const std::string xml =
      "<c:multiLvlStrRef><c:f>Sheet1!$B$1:$C$2</c:f><c:multiLvlStrCache><c:ptCount val='2'/>"
      "<c:lvl><c:pt idx='0'><c:v>Q1</c:v></c:pt><c:pt idx='1'><c:v>Q2</c:v></c:pt></c:lvl>"
      "<c:lvl><c:pt idx='0'><c:v>2020</c:v></c:pt></c:lvl>"
      "</c:multiLvlStrCache></c:multiLvlStrRef>";
  {
    // The levels fill the points of each column from the bottom row up.
    ChartDoc doc(xml);
    RangeScript script;
    script.set(u"Sheet1!$B$1:$C$2", {SheetRange(0, 0, 1, 1, 2)});
    script.install(doc.context());
    ASSERT_EQ(readStr(doc, kChartTagMultiLvlStrRef), 0);
    EXPECT_EQ(
        strs(doc, doc.output()->stringPoints),
        (std::vector<Str>{{0, 0x7, "0,1,1 Q1"}, {0, 0x3, "0,0,1 2020"}, {1, 0x3, "0,1,2 Q2"}, {1, 0x1, "0,0,2"}}));
  }
  ChartDoc doc(xml);
  ASSERT_EQ(readStr(doc, kChartTagMultiLvlStrRef), 0);
  EXPECT_EQ(strs(doc, doc.output()->stringPoints),
            (std::vector<Str>{{0, 0x6, "Q1"}, {1, 0x2, "Q2"}, {0, 0x2, "2020"}}));
}

TEST(ChartSeriesData, StringPointsOfOneIdxAndPointCountHints) {
  // Two pt of one idx: the second is a point of its own. A pt without v is a
  // blank of its idx; a v outside a pt, or a pt without idx, adds nothing.
  ChartDoc doc(
      "<c:strLit><c:ptCount val='4000000000'/><c:pt idx='0'><c:v>a</c:v></c:pt>"
      "<c:pt idx='0'><c:v>b</c:v></c:pt><c:pt idx='2'/><c:v>stray</c:v><c:pt><c:v>x</c:v></c:pt>"
      "</c:strLit>");
  ASSERT_EQ(readStr(doc, kChartTagStrLit), 0);
  const Oa12ChartStringPoints &p = doc.output()->stringPoints;
  EXPECT_EQ(strs(doc, p), (std::vector<Str>{{0, 0x6, "a"}, {0, 0x2, "b"}, {2, 0x0, ""}}));
  EXPECT_LE(p.capacity, 512u);  // the document's count is only a hint
  // Appending to an array that holds points: this call's first point is flagged.
  ChartDoc two(
      "<c:strLit><c:pt idx='0'><c:v>x</c:v></c:pt></c:strLit><c:strLit><c:pt idx='5'><c:v>y</c:v></c:pt>"
      "</c:strLit><c:strLit/>");
  ASSERT_EQ(readStr(two, kChartTagStrLit), 0);
  ASSERT_EQ(readStr(two, kChartTagStrLit), 0);
  ASSERT_EQ(readStr(two, kChartTagStrLit), 0);
  EXPECT_EQ(strs(two, two.output()->stringPoints), (std::vector<Str>{{0, 0x6, "x"}, {5, 0x6, "y"}}));
  EXPECT_EQ(Oa12ChartFindStrPoint(5, 0, &two.output()->stringPoints), 1u);
  EXPECT_EQ(Oa12ChartFindStrPoint(0, 1, &two.output()->stringPoints), OA12_CHART_NONE);
  EXPECT_EQ(Oa12ChartFindStrPoint(0, 2, &two.output()->stringPoints), OA12_CHART_NONE);
}

TEST(ChartSeriesData, TextsOfAnyLengthAndReaderErrors) {
  const std::string long5000(5000, 'q');
  ChartDoc doc("<c:strLit><c:pt idx='0'><c:v>" + long5000 + "</c:v></c:pt></c:strLit><c:strLit><c:pt idx='1'>");
  ASSERT_EQ(readStr(doc, kChartTagStrLit), 0);
  EXPECT_EQ(narrow(doc.text(doc.output()->stringPoints.points[0].textOffset)), long5000);
  // A document that ends inside a cache ends the read with the reader's status.
  EXPECT_EQ(readStr(doc, kChartTagStrLit), UTXML_E_SYNTAX);
  ChartDoc num("<c:numLit><c:pt idx='0'><c:v>1");
  EXPECT_EQ(readNum(num, kChartTagNumLit), UTXML_E_SYNTAX);
  // Given an end tag, the readers return at once.
  XmlTagRecord end{0x100000, kChartTagStrRef, UTXML_FLAG_END, 0, 0xD0000};
  EXPECT_EQ(
      Oa12ChartParseStrData(&doc.output()->stringPoints, &doc.output()->textBuffer, &end, doc.reader(), doc.output()),
      0);
}

class ChartSeriesDataMemory : public RecordingContextTest {};

TEST_F(ChartSeriesDataMemory, AFailedGrowthKeepsWhatWasReadAndSaysSo) {
  // Every growth of a string cache failing in turn: the read reports -102 and
  // the array and buffer stay whole, with what was read before.
  for (uint32_t n = 1; n < 12; ++n) {
    ChartDoc doc("<c:strLit><c:pt idx='0'><c:v>first</c:v></c:pt><c:pt idx='1'><c:v>" + std::string(700, 's') +
                 "</c:v></c:pt><c:pt idx='2'><c:v>third</c:v></c:pt></c:strLit>");
    ASSERT_TRUE(doc.enter(kChartTagStrLit));
    Oa12ChartOutputContext *o = doc.output();
    SYSNativeTestFailNth(SYS_NATIVE_FAIL_ANY, n);
    const int16_t status = Oa12ChartParseStrData(&o->stringPoints, &o->textBuffer, doc.tag(), doc.reader(), o);
    SYSNativeTestFailNth(0, 0);
    ASSERT_TRUE(status == 0 || status == -102) << n;
    for (uint32_t i = 0; i < o->stringPoints.count; ++i) {
      const Oa12ChartStringPoint &p = o->stringPoints.points[i];
      if (p.flags & OA12_CHART_POINT_TEXT) {
        EXPECT_LT(p.textOffset, o->textBuffer.used) << n;
      }
    }
    if (status == 0) {
      EXPECT_EQ(o->stringPoints.count, 3u) << n;
    }
  }
  for (uint32_t n = 1; n < 8; ++n) {
    ChartDoc doc(
        "<c:numLit><c:formatCode>0.0</c:formatCode><c:pt idx='0'><c:v>1</c:v></c:pt>"
        "<c:pt idx='1'><c:v>2</c:v></c:pt></c:numLit>");
    ASSERT_TRUE(doc.enter(kChartTagNumLit));
    Oa12ChartOutputContext *o = doc.output();
    SYSNativeTestFailNth(SYS_NATIVE_FAIL_ANY, n);
    const int16_t status = Oa12ChartParseNumData(&o->numericData, &o->textBuffer, doc.tag(), doc.reader(), o);
    SYSNativeTestFailNth(0, 0);
    ASSERT_TRUE(status == 0 || status == -102) << n;
    EXPECT_LE(o->numericData.pointCount, o->numericData.pointCapacity) << n;
    if (o->numericData.pointCount) {
      EXPECT_NE(o->numericData.points, nullptr) << n;
    }
  }
}

TEST(ChartSeriesData, SortAndFindByIdx) {
  ChartDoc doc(
      "<c:numLit><c:pt idx='5'><c:v>5</c:v></c:pt><c:pt idx='1'><c:v>10</c:v></c:pt>"
      "<c:pt idx='3'><c:v>3</c:v></c:pt><c:pt idx='1'><c:v>11</c:v></c:pt></c:numLit>");
  Oa12ChartNumericData &d = doc.output()->numericData;
  ASSERT_EQ(readNum(doc, kChartTagNumLit), 0);
  EXPECT_EQ(Oa12ChartFindNumPoint(1, &d), 1);
  EXPECT_EQ(Oa12ChartFindNumPoint(4, &d), -1);
  EXPECT_EQ(Oa12ChartSortNumPoints(&d), 0);
  std::vector<uint32_t> order;
  for (const Num &n : nums(d)) order.push_back(n.idx);
  EXPECT_EQ(order, (std::vector<uint32_t>{1, 1, 3, 5}));
  EXPECT_EQ(d.points[0].value.number, 10.0);  // equal idx keep their order
  EXPECT_EQ(Oa12ChartFindNumPoint(1, &d), 0);
  EXPECT_EQ(Oa12ChartFindNumPoint(5, &d), 3);
  EXPECT_EQ(Oa12ChartFindNumPoint(2, &d), -1);
}

// Every numeric and string cache of the corpus charts, read with the cache
// readers, holds the points its XML writes, in order; every format code of a
// numeric cache converts into balanced objects.
TEST(ChartSeriesDataCorpus, CachesHoldThePointsOfTheirXml) {
  if (!std::filesystem::is_directory(QV_CORPUS)) GTEST_SKIP() << "no corpus";
  const std::regex cache("<c:(numCache|strCache|numLit|strLit)>([\\s\\S]*?)</c:\\1>");
  const std::regex point("<c:pt idx=\"(\\d+)\"[^>]*>\\s*<c:v>([^<]*)</c:v>");
  int caches = 0;
  for (const auto &file : std::filesystem::directory_iterator(QV_CORPUS)) {
    for (const qvtest::ZipPart &part : qvtest::zipParts(file.path().string(), "charts/chart", ".xml")) {
      SCOPED_TRACE(file.path().filename().string() + part.name);
      // What the XML itself says, cache by cache.
      std::vector<std::vector<std::pair<uint32_t, std::string>>> want;
      for (auto c = std::sregex_iterator(part.text.begin(), part.text.end(), cache); c != std::sregex_iterator(); ++c) {
        want.emplace_back();
        const std::string body = (*c)[2];
        for (auto p = std::sregex_iterator(body.begin(), body.end(), point); p != std::sregex_iterator(); ++p)
          want.back().push_back({static_cast<uint32_t>(std::stoul((*p)[1])), (*p)[2]});
      }
      HostRecorder host;
      Oa12Context context{};
      ASSERT_EQ(Oa12InitFunc(&context, 1, host.table(), host.word1(), host.word2()), 0);
      XmlText xml(part.text);
      ASSERT_EQ(xml.initStatus(), 0);
      ASSERT_EQ(Oa12AddTagMaps(xml.reader()), 0);
      Oa12ChartOutputContext o;
      Oa12ChartInitOutputContext(&o, nullptr, nullptr, &context, &context.hostTable);
      size_t next = 0;
      XmlTagRecord tag{};
      int16_t status;
      while ((status = UTXMLReadNextTag(xml.reader(), &tag, nullptr)) == UTXML_TAG || status == UTXML_TEXT) {
        if (status != UTXML_TAG || (tag.flags & UTXML_FLAG_END) || tag.namespaceGroup != 0xD0000) continue;
        const bool numeric = tag.elementId == kChartTagNumRef || tag.elementId == kChartTagNumLit;
        if (!numeric && tag.elementId != kChartTagStrRef && tag.elementId != kChartTagStrLit) continue;
        Oa12ChartResetNumData(&o.numericData);
        Oa12ChartResetPointCount(&o.stringPoints);
        Oa12ChartResetTextBuffer(&o.textBuffer);
        std::vector<std::pair<uint32_t, std::string>> got;
        if (numeric) {
          ASSERT_EQ(Oa12ChartParseNumData(&o.numericData, &o.textBuffer, &tag, xml.reader(), &o), 0);
          for (uint32_t i = 0; i < o.numericData.pointCount; ++i) got.push_back({o.numericData.points[i].idx, ""});
          const Oa12ChartNumericData &d = o.numericData;
          if (d.numberFormatOffset >= 0) {
            const size_t from = host.calls().size();
            Oa12ChartDefineNumberFormat(d.numberFormatLength, o.textBuffer.units + d.numberFormatOffset, &context,
                                        &context.hostTable);
            const std::string stream = ChartStream(host, from);
            EXPECT_EQ(std::count(stream.begin(), stream.end(), '{'), std::count(stream.begin(), stream.end(), '}'));
          }
        } else {
          ASSERT_EQ(Oa12ChartParseStrData(&o.stringPoints, &o.textBuffer, &tag, xml.reader(), &o), 0);
          for (uint32_t i = 0; i < o.stringPoints.count; ++i) {
            std::u16string t = wideText(o.textBuffer.units + o.stringPoints.points[i].textOffset);
            got.push_back({o.stringPoints.points[i].idx, std::string(t.begin(), t.end())});
          }
        }
        ASSERT_LT(next, want.size());
        ASSERT_EQ(got.size(), want[next].size());
        for (size_t i = 0; i < got.size(); ++i) {
          EXPECT_EQ(got[i].first, want[next][i].first);
          if (numeric) {
            EXPECT_EQ(o.numericData.points[i].kind, OA12_CHART_NUMBER_DOUBLE);
            EXPECT_DOUBLE_EQ(o.numericData.points[i].value.number, std::stod(want[next][i].second));
          } else {
            EXPECT_EQ(got[i].second, want[next][i].second);
          }
        }
        ++next;
        ++caches;
      }
      EXPECT_EQ(status, UTXML_END_OF_DOCUMENT);
      EXPECT_EQ(next, want.size());
      Oa12ChartReleaseOutputContext(&o);
      Oa12DeInit(&context);
      EXPECT_TRUE(NoHostViolations(host));
    }
  }
  EXPECT_GT(caches, 8);
}
