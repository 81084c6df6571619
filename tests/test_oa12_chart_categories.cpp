// Data cells, the category block of a series and the chart's category table,
// chart text styles and label cells, from caches read through the real XML
// reader. Streams as ChartStream renders them ("[" ... "]" a cell).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "oa12_chart_ids.h"
#include "oa12_chart_internal.h"
#include "oa12_text.h"
#include "support_chart.h"
#include "support_recorder.h"
#include "support_wide.h"
#include "ut_mem.h"

namespace {

std::string ser(const std::string &cat) {
  return "<c:ser><c:cat>" + cat + "</c:cat></c:ser>";
}

// Points are numbered from 0 without gaps. The texts go into the XML unescaped, which lets a
// caller pass character references, but markup characters must come already escaped.
std::string strLit(std::initializer_list<const char *> texts) {
  std::string x = "<c:strLit><c:ptCount val='" + std::to_string(texts.size()) + "'/>";
  uint32_t i = 0;
  for (const char *t : texts) x += "<c:pt idx='" + std::to_string(i++) + "'><c:v>" + t + "</c:v></c:pt>";
  return x + "</c:strLit>";
}

// Has no ptCount, unlike strLit, so the number of points must come from the points themselves.
std::string numLit(std::initializer_list<const char *> values) {
  std::string x = "<c:numLit>";
  uint32_t i = 0;
  for (const char *v : values) x += "<c:pt idx='" + std::to_string(i++) + "'><c:v>" + v + "</c:v></c:pt>";
  return x + "</c:numLit>";
}

// The category block of the next series of the document, as the series
// output writes it after `points` values.
int16_t categories(ChartDoc &doc, uint32_t points, Oa12ChartGroupRecord *group = nullptr,
                   Oa12ChartLabelRecord *labels = nullptr) {
  // Each call moves the reader on to the next c:cat, so successive calls walk through the
  // document's series and their order matters.
  Oa12ChartOutputContext *o = doc.output();
  o->pointCount = points;
  // Cleared because the output context is shared by all calls on a document; a flag left by an
  // earlier series would claim categories this one may not have.
  o->seriesFlags = 0;
  if (doc.enter(kChartTagCat)) {
    // The state is taken right at the c:cat element. The flag tells the output that categoryState
    // is filled; without it the points are only numbered.
    EXPECT_EQ(UTXMLGetStateInfo(doc.reader(), &o->categoryState), 0);
    o->seriesFlags |= kOa12SeriesHasCategories;
  }
  return Oa12ChartOutputCategories(labels, group, doc.reader(), o);
}

// The table as text: T'x' text, N<kind>:<value> number, R<s,r,c> reference,
// E<n> empty, B blank.
std::string table(ChartDoc &doc) {
  std::string out;
  const Oa12ChartRecord *r = doc.record();
  for (uint32_t i = 0; i < r->categoryCount; ++i) {
    const Oa12ChartCategoryCell &c = r->categories[i];
    if (!out.empty()) out += " ";
    switch (c.kind) {
      case OA12_CATEGORY_TEXT:
        out += "T'" + narrow(doc.recordText(c.textOffset)) + "'";
        break;
      case OA12_CATEGORY_NUMBER:
        // Doubles are cut to four characters, so 1 shows as "1.00" and 10 as "10.0". Values that
        // differ only further on would look alike here.
        out += "N" + std::to_string(c.numberKind) + ":" +
               (c.numberKind == OA12_CHART_NUMBER_DOUBLE ? std::to_string(c.value.number).substr(0, 4)
                                                         : std::to_string(c.value.integer));
        break;
      case OA12_CATEGORY_CELL:
        out += "R" + std::to_string(c.sheet) + "," + std::to_string(c.row) + "," + std::to_string(c.column);
        break;
      case OA12_CATEGORY_EMPTY:
        out += "E" + std::to_string(c.value.integer);
        break;
      default:
        out += "B";
        break;
    }
  }
  return out;
}

std::string categoryCells(ChartDoc &doc) {
  // Only the calls from this point on are rendered, so the series output already in the recording
  // does not mix with the table's cells.
  const size_t from = doc.host().calls().size();
  for (uint32_t i = 0; i < doc.record()->categoryCount; ++i)
    Oa12ChartOutputCategoryCell(i, OA12_CHART_NONE, OA12_CHART_NONE, doc.output());
  return ChartStream(doc.host(), from);
}

}  // namespace

TEST(ChartCategories, TheFirstSeriesKeepsItsCategoriesInPlaceLaterOnesAddOnlyNewOnes) {
  // Texts repeat inside the first series on purpose. Its table entries must line up with the
  // points, so the second "A" is kept. The later series adds only "C", since its other texts are
  // already in the table.
  ChartDoc doc(ser(strLit({"A", "B", "A"})) + ser(strLit({"A", "B", "A", "C"})));
  ASSERT_EQ(categories(doc, 3), 0);
  // The category block has two parts: in the first the points are numbered from 1, in the second
  // they carry their texts.
  EXPECT_EQ(ChartStream(doc.host()),
            "D1153 D1155 [ n1:1 ] [ n1:2 ] [ n1:3 ] D1156 D1157 [ 'A' 13 ] [ 'B' 13 ] [ 'A' 13 ] D1158 D1154");
  EXPECT_EQ(table(doc), "T'A' T'B' T'A'");
  EXPECT_TRUE(doc.record()->outputFlags & OA12_CHART_OUT_CATEGORIES_RECORDED);
  ASSERT_EQ(categories(doc, 4), 0);
  EXPECT_EQ(table(doc), "T'A' T'B' T'A' T'C'");
  EXPECT_EQ(categoryCells(doc), "[ 'A' 13 ] [ 'B' 13 ] [ 'A' 13 ] [ 'C' 13 ]");
}

TEST(ChartCategories, OneTableForAllGroupsOfACombinationChart) {
  // The groups have separate records but share the chart's table, so the second group's series
  // counts as a later one: "X" is found and only "Z" is added. Each group is still marked as
  // having its categories recorded.
  ChartDoc doc(ser(strLit({"X", "Y"})) + ser(strLit({"X", "Z"})));
  Oa12ChartGroupRecord bars{}, lines{};
  ASSERT_EQ(categories(doc, 2, &bars), 0);
  ASSERT_EQ(categories(doc, 2, &lines), 0);
  EXPECT_EQ(table(doc), "T'X' T'Y' T'Z'");
  EXPECT_TRUE(bars.groupFlags & OA12_GROUP_CATEGORIES_RECORDED);
  EXPECT_TRUE(lines.groupFlags & OA12_GROUP_CATEGORIES_RECORDED);
}

TEST(ChartCategories, NumbersFollowTheTextRule) {
  // The double 1 of the first series stays to keep points and entries aligned; of the second
  // series only 3 is new.
  ChartDoc doc(ser(numLit({"1", "1", "2"})) + ser(numLit({"1", "2", "3"})));
  ASSERT_EQ(categories(doc, 3), 0);
  EXPECT_EQ(table(doc), "N4:1.00 N4:1.00 N4:2.00");
  ASSERT_EQ(categories(doc, 3), 0);
  EXPECT_EQ(table(doc), "N4:1.00 N4:1.00 N4:2.00 N4:3.00");
}

TEST(ChartCategories, MissingPointsOfLiteralAndReferencedCaches) {
  // Both series are asked for three points but hold fewer. In a literal cache the missing third
  // point gets its number, 3, as its value. In a referenced cache the missing points stay empty.
  ChartDoc doc(ser("<c:numLit><c:formatCode>0</c:formatCode><c:pt idx='0'><c:v>10</c:v></c:pt>"
                   "<c:pt idx='1'><c:v>20</c:v></c:pt></c:numLit>") +
               ser("<c:numRef><c:f>x</c:f><c:numCache><c:pt idx='1'><c:v>20</c:v></c:pt></c:numCache></c:numRef>"));
  ASSERT_EQ(categories(doc, 3), 0);
  // The format object is defined once, before the first cell that carries it.
  EXPECT_EQ(ChartStream(doc.host()),
            "D1153 D1155 {0 256 306 } [ fmt0 n4:10 13 ] [ fmt0 n4:20 13 ] [ fmt0 n1:3 13 ] D1156 D1157 "
            "[ fmt0 n4:10 13 ] [ fmt0 n4:20 13 ] [ fmt0 n1:3 13 ] D1158 D1154");
  EXPECT_EQ(table(doc), "N4:10.0 N4:20.0 N1:3");
  // Marks the end of the first series' calls, so the second can be compared alone.
  const size_t from = doc.host().calls().size();
  ASSERT_EQ(categories(doc, 3), 0);
  EXPECT_EQ(ChartStream(doc.host(), from),
            "D1153 D1155 [ ] [ n4:20 13 ] [ ] D1156 D1157 [ ] [ n4:20 13 ] [ ] D1158 D1154");
  // The 20 matches the entry of the first series although that one carries a number format and
  // this one does not. The empty points are added with their one-based numbers, 1 and 3, which
  // keeps them apart from each other.
  EXPECT_EQ(table(doc), "N4:10.0 N4:20.0 N1:3 E1 E3");
  // An entry keeps the format of the series that recorded it, so the table's cells come out
  // formatted where the first series was.
  EXPECT_EQ(categoryCells(doc), "[ fmt0 n4:10 13 ] [ fmt0 n4:20 13 ] [ fmt0 n1:3 13 ] [ ] [ ]");
}

TEST(ChartCategories, BlankCellsKeepTheLaterLabelsInPlace) {
  // There are two kinds of blank: point 1 is missing altogether and point 3 is there without a
  // value. Both must hold their place, or "c" would move up to the second label.
  const std::string blanks =
      "<c:strRef><c:f>x</c:f><c:strCache><c:ptCount val='4'/><c:pt idx='0'><c:v>a</c:v></c:pt>"
      "<c:pt idx='2'><c:v>c</c:v></c:pt><c:pt idx='3'/></c:strCache></c:strRef>";
  ChartDoc doc(ser(blanks) + ser(blanks));
  ASSERT_EQ(categories(doc, 4), 0);
  EXPECT_EQ(ChartStream(doc.host()),
            "D1153 D1155 [ n1:1 ] [ n1:2 ] [ n1:3 ] [ n1:4 ] D1156 D1157 "
            "[ 'a' 13 ] [ 13 ] [ 'c' 13 ] [ 13 ] D1158 D1154");
  EXPECT_EQ(table(doc), "T'a' B T'c' B");
  // The same series again adds nothing, so its blanks must not count as new entries either.
  ASSERT_EQ(categories(doc, 4), 0);
  EXPECT_EQ(table(doc), "T'a' B T'c' B");
  EXPECT_EQ(categoryCells(doc), "[ 'a' 13 ] [ ] [ 'c' 13 ] [ ]");
}

TEST(ChartCategories, ASeriesWithoutCategoriesIsNumberedNotGivenItsValues) {
  ChartDoc doc("<c:ser><c:val>" + numLit({"5", "6", "7"}) + "</c:val></c:ser>");
  Oa12ChartOutputContext *o = doc.output();
  // The values are parsed first, so 5, 6 and 7 are in the context when the categories are written
  // and could be taken for them.
  ASSERT_TRUE(doc.enter(kChartTagNumLit));
  ASSERT_EQ(Oa12ChartParseNumData(&o->numericData, &o->textBuffer, doc.tag(), doc.reader(), o), 0);
  o->pointCount = o->numericData.pointCount;
  o->seriesFlags = 0;
  const size_t from = doc.host().calls().size();
  // Called directly rather than through categories(), which would search for a c:cat that this
  // series does not have. With seriesFlags at 0 the points are numbered.
  ASSERT_EQ(Oa12ChartOutputCategories(nullptr, nullptr, doc.reader(), o), 0);
  EXPECT_EQ(ChartStream(doc.host(), from),
            "D1153 D1155 [ n1:1 13 ] [ n1:2 13 ] [ n1:3 13 ] D1156 D1157 "
            "[ '1' 13 ] [ '2' 13 ] [ '3' 13 ] D1158 D1154");
  EXPECT_EQ(table(doc), "N1:1 N1:2 N1:3");
}

TEST(ChartCategories, CellReferencesWhenTheHostAsksForThem) {
  // The values part has a format code but no points, so the cells it gives can come only from the
  // resolved range.
  ChartDoc doc(ser("<c:strRef><c:f>Sheet1!$A$2:$A$3</c:f><c:strCache><c:pt idx='0'><c:v>a</c:v></c:pt>"
                   "<c:pt idx='1'><c:v>b</c:v></c:pt></c:strCache></c:strRef>") +
               "<c:val><c:numRef><c:f>Sheet1!$B$2:$B$5</c:f><c:numCache><c:formatCode>0</c:formatCode>"
               "</c:numCache></c:numRef></c:val>");
  RangeScript script;
  // The script answers each formula with sheet, first row and column, last row and column, all
  // counted from 0: A2:A3 is rows 1 to 2 of column 0, and B2:B5 is rows 1 to 4 of column 1.
  script.set(u"Sheet1!$A$2:$A$3", {SheetRange(0, 1, 0, 2, 0)});
  script.set(u"Sheet1!$B$2:$B$5", {SheetRange(0, 1, 1, 4, 1)});
  script.install(doc.context());
  // Must be set before the output: with it the cells refer to the sheet, and the cached "a" and
  // "b" appear in neither the stream nor the table.
  Oa12SetOptions(OA12_OPT_CHART_CELL_REFS, 1, doc.context());
  ASSERT_EQ(categories(doc, 2), 0);
  EXPECT_EQ(ChartStream(doc.host()),
            "D1153 D1155 [ n1:1 ] [ n1:2 ] D1156 D1157 [ ref0,1,0/?0,?0,8 ] [ ref0,2,0/?0,?0,8 ] D1158 D1154");
  EXPECT_EQ(table(doc), "R0,1,0 R0,2,0");
  // A values cache resolved to B2:B5: four references with the cache's format, then a cell past the range.
  Oa12ChartOutputContext *o = doc.output();
  // Clears the number data of the shared output context before another cache is parsed into it.
  Oa12ChartResetNumData(&o->numericData);
  ASSERT_TRUE(doc.enter(kChartTagNumRef));
  ASSERT_EQ(Oa12ChartParseNumData(&o->numericData, &o->textBuffer, doc.tag(), doc.reader(), o), 0);
  const size_t from = doc.host().calls().size();
  for (uint32_t n = 0; n < 5; ++n) Oa12ChartOutputDataCell(n, kOa12CacheNumRef, OA12_CHART_NONE, OA12_CHART_NONE, o);
  EXPECT_EQ(ChartStream(doc.host(), from),
            "{0 256 306 } [ ref0,1,1/-,0,2 ] [ ref0,2,1/-,0,2 ] [ ref0,3,1/-,0,2 ] "
            "[ ref0,4,1/-,0,2 ] [ 13 ]");
}

TEST(ChartCategories, MultiLevelAndTextRuns) {
  // The levels are listed from the innermost out, and only point 0 has an outer label. In the
  // second series the carriage returns are written as character references, because an XML reader
  // turns literal line ends into plain line feeds.
  ChartDoc doc(ser("<c:multiLvlStrRef><c:multiLvlStrCache><c:lvl><c:pt idx='0'><c:v>Q1</c:v></c:pt>"
                   "<c:pt idx='1'><c:v>Q2</c:v></c:pt></c:lvl><c:lvl><c:pt idx='0'><c:v>2020</c:v></c:pt></c:lvl>"
                   "</c:multiLvlStrCache></c:multiLvlStrRef>") +
               ser(strLit({"a&#9;b&#13;&#10;c&#13;d"})));
  ASSERT_EQ(categories(doc, 2), 0);
  // A cell shows all levels its point has, separated by code 5, while the table below keeps only
  // the innermost text.
  EXPECT_EQ(ChartStream(doc.host()),
            "D1153 D1155 [ 'Q1' 13 5 '2020' 13 ] [ 'Q2' 13 ] D1156 D1157 [ 'Q1' 13 5 '2020' 13 ] [ 'Q2' 13 ] D1158 "
            "D1154");
  EXPECT_EQ(table(doc), "T'Q1' T'Q2'");
  const size_t from = doc.host().calls().size();
  ASSERT_EQ(categories(doc, 1), 0);
  // A tab becomes code 1 and the pair of carriage return and line feed becomes code 5. A carriage
  // return on its own is dropped, which joins "c" and "d".
  EXPECT_EQ(ChartStream(doc.host(), from), "D1153 D1155 [ n1:1 ] D1156 D1157 [ 'a' 1 'b' 5 'cd' 13 ] D1158 D1154");
  // A text of any length is recorded whole and sent in runs of 2048 units.
  const std::string long3000(3000, 'z');
  ChartDoc longText(ser(strLit({long3000.c_str()})));
  ASSERT_EQ(categories(longText, 1), 0);
  EXPECT_EQ(table(longText), "T'" + long3000 + "'");
  // Counted from here, because the series output above has sent the same long text already.
  const size_t cells = longText.host().calls().size();
  categoryCells(longText);
  const std::vector<HostCall> &calls = longText.host().calls();
  std::vector<uint32_t> runs;
  for (size_t i = cells; i < calls.size(); ++i)
    if (calls[i].is(HOST_SLOT(HostPutChars))) runs.push_back(calls[i].arg(1));
  // 3000 units are split into 2048 and the remaining 952.
  EXPECT_EQ(runs, (std::vector<uint32_t>{2048, 952}));
}

TEST(ChartCategories, TextsCompareAsWideText) {
  // The bytes are UTF-8 for U+00C4, U+4E00 and U+4E01. The last two differ by one, so a comparison
  // that narrowed the texts could take them for the same label and leave out the fourth entry.
  ChartDoc doc(ser(strLit({"AB", "\xC3\x84", "\xE4\xB8\x80"})) + ser(strLit({"AB", "\xC3\x84", "\xE4\xB8\x81"})));
  ASSERT_EQ(categories(doc, 3), 0);
  ASSERT_EQ(categories(doc, 3), 0);
  ASSERT_EQ(doc.record()->categoryCount, 4u);
  EXPECT_EQ(doc.recordText(doc.record()->categories[3].textOffset), u"\u4E01");
}

TEST(ChartCategories, EachOutputStartsItsOwnTable) {
  ChartDoc doc(ser(strLit({"A", "A"})) + ser(strLit({"A", "A"})));
  Oa12ChartRecord *r = doc.record();
  // Stands for text stored before the output starts. It takes 5 units, four letters and a
  // terminator, so the first category text recorded after the restart begins at offset 5.
  ASSERT_NE(Oa12ChartAppendText(&r->textBuffer, W(u"name"), 4), OA12_CHART_NONE);
  // Marks how much of the buffer the start must keep; the category texts appended behind it are
  // dropped with the table.
  r->preReadTextUsed = r->textBuffer.used;
  ASSERT_EQ(categories(doc, 2), 0);
  EXPECT_EQ(table(doc), "T'A' T'A'");
  // The output start needs the chart part's reader slot; one that was never
  // opened serves here.
  Oa12ReaderSlot slot{};
  Oa12Context *c = doc.context();
  c->readerSlots = &slot;
  c->readerSlotCount = 1;
  r->chartPartSlot = 0;
  ASSERT_EQ(Oa12ChartStart(doc.shape(), c, &c->hostTable), 0);
  // The slot is a local variable, so the context must not keep pointing to it once the start is
  // done.
  c->readerSlots = nullptr;
  c->readerSlotCount = 0;
  EXPECT_EQ(r->categoryCount, 0u);
  EXPECT_EQ(r->textBuffer.used, 5u);
  // Comparing the whole word shows that the mark for recorded categories is gone. Were it left,
  // the next series would count as a later one and its second "A" would be missing.
  EXPECT_EQ(r->outputFlags, OA12_CHART_OUT_DEFINE_STYLE);
  ASSERT_EQ(categories(doc, 2), 0);
  EXPECT_EQ(table(doc), "T'A' T'A'");  // the first series of this output again
  EXPECT_EQ(narrow(doc.recordText(0)), "name");
  EXPECT_EQ(doc.record()->categories[0].textOffset, 5u);
}

class ChartCategoriesMemory : public RecordingContextTest {};

TEST_F(ChartCategoriesMemory, AFailedGrowthRecordsNothingForThatPoint) {
  bool failed = false, recorded = false;
  // Each round makes the nth request after arming fail, on a fresh document, so that the failure
  // moves through the steps of recording one category.
  for (uint32_t n = 1; n <= 6; ++n) {
    ChartDoc doc(ser(strLit({"kept"})));
    Oa12ChartOutputContext *o = doc.output();
    ASSERT_TRUE(doc.enter(kChartTagStrLit));
    // Parsed before the failure is armed, so that only the recording itself can be hit.
    ASSERT_EQ(Oa12ChartParseStrData(&o->stringPoints, &o->textBuffer, doc.tag(), doc.reader(), o), 0);
    SYSNativeTestFailNth(SYS_NATIVE_FAIL_ANY, n);
    const int16_t status = Oa12ChartRecordCategory(0, kOa12CacheStrLit, o);
    // Disarmed before the table is read and the document destroyed, since neither is meant to
    // fail.
    SYSNativeTestFailNth(0, 0);
    if (status != 0) {
      failed = true;
      EXPECT_EQ(status, -102) << n;
      // A failed point must leave no trace: neither a table entry without text nor text without an
      // entry.
      EXPECT_EQ(table(doc), "") << n;
      EXPECT_EQ(doc.record()->textBuffer.used, 0u) << n;
    } else {
      recorded = true;
      EXPECT_EQ(table(doc), "T'kept'") << n;
    }
  }
  // Both outcomes have to occur. If no round failed, or all did, the loop would have checked only
  // one branch.
  EXPECT_TRUE(failed && recorded);
  // A full table takes no more entries.
  ChartDoc doc("");
  // Only the count is raised; no such entries exist. It has to go back to 0 before the document is
  // destroyed, so that nothing walks over cells that were never made.
  doc.record()->categoryCount = OA12_CHART_MAX_CATEGORIES;
  uint16_t at = 0;
  EXPECT_EQ(Oa12ChartAddCategoryCell(&at, doc.output()), -102);
  doc.record()->categoryCount = 0;
}

TEST(ChartCategories, PerPointTextStylesOfTheLabels) {
  ChartDoc doc(ser(strLit({"a", "b", "c"})));
  Oa12ChartOutputContext *o = doc.output();
  // The default differs from the series' style, 0x501, so the check below shows which of the two a
  // label without properties falls back to.
  doc.record()->defaultTextStyleId = 0x500;
  o->textStyleId = 0x501;
  Oa12ChartLabelEntry entries[2] = {};
  // Entries belong to points by idx and not by their place in the array: the first is for point 1.
  entries[0].idx = 1;
  entries[0].entryFlags = kOa12LabelEntryTextProps;
  ASSERT_EQ(Oa12AddPara(&entries[0].textPropertiesBody.paragraphs), 0);
  entries[1].idx = 2;  // no text properties of its own
  Oa12ChartLabelRecord labels{};
  labels.entries = entries;
  labels.entryCount = 2;
  ASSERT_EQ(categories(doc, 3, nullptr, &labels), 0);
  // Property 1163 carries the style of a cell. The three values are in point order: the series'
  // style, the new style defined for point 1, and the series' style again for point 2, whose entry
  // lacks the flag.
  std::vector<uint32_t> styles;
  for (const HostCall &c : doc.host().callsOf(HOST_SLOT(HostPutProperty)))
    if (c.arg(0) == 1163) styles.push_back(c.word(0));
  EXPECT_EQ(styles, (std::vector<uint32_t>{0x501, 0x10000, 0x501}));
  // Only the first entry was given a paragraph, so it alone has something to free.
  Oa12DestroyTextData(&entries[0].textPropertiesBody);
}

TEST(ChartCategories, TextRotation) {
  struct Case {
    uint32_t direction;
    int32_t rot;
    int32_t degrees;
  };
  // Rotations are in 60000ths of a degree: 27000000 is 450 degrees and counts as 90, and 45
  // degrees plus 59999 units are cut to 45. The -1000 and -2000 degrees of the two large negative
  // values give 0. Directions 3, 4, 6 and 7 turn the text by 90 without any rotation, and
  // direction 5 gives -90 even against a rotation of +90.
  const Case cases[] = {{0, 0, 0},
                        {0, -5400000, -90},
                        {0, 5400000, 90},
                        {0, 27000000, 90},
                        {0, -60000000, 0},
                        {0, -120000000, 0},
                        {0, 60000 * 45 + 59999, 45},
                        {1, 5400000, 90},
                        {3, 0, 90},
                        {4, 0, 90},
                        {5, 5400000, -90},
                        {6, 0, 90},
                        {7, 0, 90},
                        {2, 5400000, 90}};
  for (const Case &c : cases) {
    Oa12TextData t{};
    // The flag says that a direction was given, so the rows with 0 stand for a text without one.
    if (c.direction) t.textFlags |= OA12_TEXT_DIRECTION;
    t.textDirection = c.direction;
    t.textXfrm.rot = c.rot;
    EXPECT_EQ(Oa12ChartGetTextRotation(&t), c.degrees) << c.direction << " " << c.rot;
  }
}

TEST(ChartTextStyles, StylesCompleteTheirPropertiesWithTheChartsDefaults) {
  ChartDoc doc("");
  Oa12ChartOutputContext *o = doc.output();
  Oa12ChartRecord *r = doc.record();
  r->defaultTextStyleId = 0x777;
  r->defaultTextSize = 200;
  r->defaultTextColor = 0x123456;
  // Plain and legend text without properties use the default style.
  EXPECT_EQ(Oa12ChartDefineTextStyle(kOa12ChartTextPlain, nullptr, o), 0x777u);
  EXPECT_EQ(Oa12ChartDefineTextStyle(kOa12ChartTextLegend, nullptr, o), 0x777u);
  EXPECT_TRUE(doc.host().calls().empty());
  // Titles get a style of their own even so: the parent is the default style.
  EXPECT_EQ(Oa12ChartDefineTextStyle(kOa12ChartTextTitle, nullptr, o), 0x10000u);
  const std::vector<HostCall> begins = doc.host().callsOf(HOST_SLOT(HostBeginRecord));
  ASSERT_EQ(begins.size(), 1u);
  EXPECT_EQ(begins[0].arg(0), OA12_TEXT_STYLE_OBJECT);
  // The first word is the record's length, 7 words of 4 bytes, and 0x777 is the default style set
  // above.
  const uint32_t font[7] = {28, 0x10000, 1, 0, 0xFFFFFFFF, 0x777, 0x10000};
  for (uint32_t i = 0; i < 7; ++i) EXPECT_EQ(begins[0].word(4 * i), font[i]) << i;
  struct Case {
    int32_t kind;
    uint32_t alignment;
    int32_t size;
    bool bold;
  };
  // A title is bold and enlarged by a fifth, 200 * 1.2 = 240. An axis title is bold at the default
  // size, and a legend differs from plain text only in its alignment.
  for (const Case &c : {Case{kOa12ChartTextPlain, 3, 200, false}, Case{kOa12ChartTextTitle, 3, 240, true},
                        Case{kOa12ChartTextAxisTitle, 3, 200, true}, Case{kOa12ChartTextLegend, 1, 200, false}}) {
    Oa12TextData text{};
    // The defaults are written into the first paragraph, so the text needs one even if it is
    // empty.
    ASSERT_EQ(Oa12AddPara(&text.paragraphs), 0);
    EXPECT_NE(Oa12ChartDefineTextStyle(c.kind, &text, o), 0x777u);
    // The missing properties are filled in within the caller's own text, which is why they can be
    // checked here after the call.
    const Oa12Para &p = *static_cast<Oa12Para *>(text.paragraphs.items);
    EXPECT_EQ(p.paraLevel.paraProps.alignment, c.alignment) << c.kind;
    EXPECT_EQ(p.paraLevel.defCharProps.fontSize, c.size) << c.kind;
    EXPECT_EQ((p.paraLevel.defCharProps.charStyle & OA12_STYLE_BOLD) != 0, c.bold) << c.kind;
    EXPECT_EQ(p.paraLevel.defCharProps.textFill.fillKind, uint32_t(OA12_FILL_SOLID)) << c.kind;
    EXPECT_EQ(p.paraLevel.defCharProps.textFill.fillColor.colorValue, 0x123456u) << c.kind;
    Oa12DestroyTextData(&text);
  }
  // What the text gives stays: a size of its own is not scaled for a title.
  Oa12TextData sized{};
  ASSERT_EQ(Oa12AddPara(&sized.paragraphs), 0);
  // Points into the paragraph's storage, so it holds only until the text is destroyed below.
  Oa12CharProps &chars = static_cast<Oa12Para *>(sized.paragraphs.items)->paraLevel.defCharProps;
  chars.fontSize = 300;
  // The flag says that boldness was given, while the style bit stays clear: the text is explicitly
  // not bold. The title default must respect that, just as it respects the size.
  chars.charFlags = OA12_CHAR_SIZE | OA12_CHAR_BOLD;
  Oa12ChartDefineTextStyle(kOa12ChartTextTitle, &sized, o);
  EXPECT_EQ(chars.fontSize, 300);
  EXPECT_EQ(chars.charStyle & OA12_STYLE_BOLD, 0u);
  Oa12DestroyTextData(&sized);
  EXPECT_TRUE(NoHostViolations(doc.host()));
}

TEST(ChartTextStyles, LabelCells) {
  ChartDoc doc("");
  Oa12ChartOutputContext *o = doc.output();
  // The arguments are a text resource, a number and a style. Passing OA12_CHART_NONE, as the next
  // call does, leaves out the text or the style, while the number is still written.
  Oa12ChartOutputLabelCell(UT_STR_SERIES, 12, 0x10005, o);
  Oa12ChartOutputLabelCell(OA12_CHART_NONE, 3, OA12_CHART_NONE, o);
  Oa12ChartOutputLabelCell(1, 0, OA12_CHART_NONE, o);  // not a resource: no text
  EXPECT_EQ(ChartStream(doc.host()), "[ style5 $'Series' '12' 13 ] [ '3' 13 ] [ 13 ]");
  const size_t from = doc.host().calls().size();
  doc.host().setCharBufferFails(true);
  // With the character buffer failing, the resource text cannot be delivered as before, but the
  // number must still follow and the cell must end. The value is the largest 32 bit number, which
  // would show as -1 if it were formatted as signed.
  Oa12ChartOutputLabelCell(UT_STR_SERIES, 4294967295u, OA12_CHART_NONE, o);
  EXPECT_EQ(ChartStream(doc.host(), from), "[ slot24:30 '4294967295' 13 ]");
  EXPECT_TRUE(NoHostViolations(doc.host()));
}
