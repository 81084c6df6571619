// Tables read through the real reader into a table shape's kind block, and
// the table step of shape output on the recording host.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "oa12_context.h"
#include "oa12_fill.h"
#include "oa12_parse_ids.h"
#include "oa12_shape.h"
#include "oa12_table.h"
#include "oa12_text.h"
#include "oa12_theme.h"
#include "support_drawingml.h"
#include "ut_mem.h"

namespace {

// Builds small DrawingML tables as strings, has the reader turn them into an Oa12Table, and checks
// either that record or the calls that shape output makes on a recording host. The string helpers
// nest from paragraph to table; the TableShape constructor then does the read and keeps its
// status. Reading tests look at the record through table(), row() and cell(), while output tests
// call output() first and pick the recorded calls by the slots named here. Grid widths and row
// heights stay in EMU until output, but margins and line widths are already twips after the read,
// at 635 EMU to the twip.
constexpr unsigned kBreak = HOST_SLOT(HostBreak);
constexpr unsigned kDrawingRecord = HOST_SLOT(HostPutDrawingRecord);
constexpr unsigned kProperty = HOST_SLOT(HostPutProperty);
constexpr unsigned kBeginTable = HOST_SLOT(HostBeginTable);
constexpr unsigned kEndTable = HOST_SLOT(HostEndTable);
constexpr unsigned kBeginRow = HOST_SLOT(HostBeginTableRow);
constexpr unsigned kBeginCell = HOST_SLOT(HostBeginTableCell);

// Swaps the first and the last byte, so 0xFF0000 becomes 0x0000FF, which is the order the records
// hold. The swap is its own inverse, so the tests also use it to turn a record's colour back into
// the order written in the XML.
uint32_t Rgb(uint32_t rrggbb) {
  return (rrggbb >> 16) | (rrggbb & 0xFF00) | (rrggbb & 0xFF) << 16;
}

// The attributes are pasted directly behind the tag name, so a caller's string has to begin with a
// space, as in " hMerge=\"1\"". An a:tcPr and a text body both go into the body argument.
std::string Cell(const std::string &attrs = "", const std::string &body = "") {
  return "<a:tc" + attrs + ">" + body + "</a:tc>";
}
std::string Text(const std::string &paragraphs) {
  return "<a:txBody><a:bodyPr/>" + paragraphs + "</a:txBody>";
}
// An empty text gives a paragraph without any run, which is how the tests make the empty last
// paragraph of a cell. The text is not escaped, so it must already be valid XML.
std::string Para(const std::string &text, const std::string &pPr = "") {
  return "<a:p>" + pPr + (text.empty() ? "" : "<a:r><a:t>" + text + "</a:t></a:r>") + "</a:p>";
}
// The default width of 635000 EMU is exactly 1000 twips, so conversions from it leave no
// remainder.
std::string Grid(int columns, int width = 635000) {
  std::string grid = "<a:tblGrid>";
  for (int i = 0; i < columns; ++i) grid += "<a:gridCol w=\"" + std::to_string(width) + "\"/>";
  return grid + "</a:tblGrid>";
}
// The height is a string so that tests can pass negative and very large values as they would stand
// in a file. The default of 370840 EMU is 584 twips.
std::string Row(const std::string &cells, const std::string &h = "370840") {
  return "<a:tr h=\"" + h + "\">" + cells + "</a:tr>";
}
std::string Table(const std::string &body) {
  return "<a:tbl>" + body + "</a:tbl>";
}

// A document read as a host reads a slide: a style list (when given) before
// the table, the table into the kind block of a table shape of 6 x 3 inches
// at (1, 2) inches.
class TableShape {
 public:
  // With `failFrom`, the native memory operations of the read fail from the
  // n-th on.
  explicit TableShape(const std::string &table, const std::string &styles = "", uint32_t failFrom = 0)
      : doc_("<x/>" + styles + "<a:graphicData>" + table + "</a:graphicData>") {
    // The reader has to be moved past the leading element first, so that the style list, when
    // there is one, is the next thing to be read.
    XmlTagRecord root{};
    EXPECT_EQ(doc_.next(&root), 0);
    // The styles must be in the context before the table is read, because the read looks up the
    // table's style id and copies the style it finds.
    if (!styles.empty()) {
      EXPECT_EQ(Oa12ParseTableStyles(doc_.reader(), context()), 0);
    }
    shape.shapeKind = OA12_KIND_TABLE;
    shape.xfrm = Oa12Xfrm{0, 0, 914400, 1828800, 5486400, 2743200, 0, 0, 0, 0};
    shape.shapeFlags = OA12_SHAPE_XFRM;
    // The table record lives in a native block, as the shape expects, and is reached by locking
    // it. The block is made before any failure is switched on, so this allocation cannot be the
    // one that fails.
    shape.kindBlock = SYSNativeAlloc(sizeof(Oa12Table));
    Oa12Table *t = lock();
    *t = Oa12Table{};
    // Zero is a valid index, that of the first style, so a cleared record alone would claim a
    // style. A table whose style id matches nothing must still show -1 after the read.
    t->styleIndex = -1;
    EXPECT_TRUE(doc_.enter(kOa12TagTbl));
    // Switched on only after the styles are read and the table is entered, so that the count n
    // covers nothing but the operations of Oa12ParseTBL.
    if (failFrom != 0) SYSNativeTestFailFrom(SYS_NATIVE_FAIL_ALLOC | SYS_NATIVE_FAIL_REALLOC, failFrom);
    status = Oa12ParseTBL(doc_.reader(), t, context());
    // Failures are switched off again whatever the status was, so that later locking, output and
    // clean-up run normally.
    SYSNativeTestFailNth(SYS_NATIVE_FAIL_ANY, 0);
    unlock();
  }
  // The body runs before the members are destroyed, so the document and its context still exist
  // while the shape is taken down.
  ~TableShape() { Oa12DestroyShape(&shape); }

  Oa12Context *context() { return doc_.context(); }
  HostRecorder &host() { return doc_.host(); }
  // Each lock needs its own unlock by the caller. The block stays locked while the pointer is in
  // use.
  Oa12Table *lock() { return static_cast<Oa12Table *>(SYSNativeLock(shape.kindBlock)); }
  void unlock() { SYSNativeUnlock(shape.kindBlock); }
  // A copy of the table record for looking at (the arrays are shared).
  Oa12Table table() {
    Oa12Table copy = *lock();
    unlock();
    return copy;
  }
  uint32_t rowCount() { return table().rows.count; }
  // Does not check the index; a test has to know from rowCount() or the status that the row was
  // read. The row is a copy, but its cell array is still that of the table.
  Oa12TableRow row(uint32_t r) { return static_cast<Oa12TableRow *>(table().rows.items)[r]; }
  // Gives a reference into the table's own cell array, so a change made through it is seen by the
  // next output.
  Oa12TableCell &cell(uint32_t r, uint32_t c) { return static_cast<Oa12TableCell *>(row(r).cells.items)[c]; }
  // One entry per row, in row order, holding the number of cells kept, which can be smaller than
  // the number in the XML.
  std::vector<uint32_t> cellCounts() {
    std::vector<uint32_t> counts;
    for (uint32_t r = 0; r < rowCount(); ++r) counts.push_back(row(r).cells.count);
    return counts;
  }

  void output() {
    // Clearing first means that the recorder holds one output only, so a test can call output()
    // twice and compare the two.
    host().clear();
    uint16_t done = 0;
    Oa12OutputShape(&done, &shape, context());
    EXPECT_EQ(done, 1);
  }
  // The calls from the table frame to its end.
  std::vector<HostCall> tableCalls() {
    // The flag is raised before the call is stored and lowered after it, so the frame record and
    // the frame end are both part of the result. Calls outside the frame, such as those for a
    // table background, are left out.
    std::vector<HostCall> calls;
    bool in = false;
    for (const HostCall &c : host().calls()) {
      if (c.is(kDrawingRecord) && c.arg(0) == OA12_TEXT_FRAME_RECORD) in = true;
      if (in) calls.push_back(c);
      if (c.is(kDrawingRecord) && c.arg(0) == OA12_TEXT_FRAME_END) in = false;
    }
    return calls;
  }
  // Copies the records out of the recorded payloads in output order, row by row, so cell c of row
  // r in a table of n full columns is at r * n + c.
  std::vector<Oa12TableCellRecord> cellRecords() {
    std::vector<Oa12TableCellRecord> records;
    for (const HostCall &c : host().callsOf(kBeginCell)) records.push_back(c.as<Oa12TableCellRecord>());
    return records;
  }

  Oa12Shape shape{};
  // Starts as a value that is not success, so a read that never took place cannot pass for a good
  // one.
  int16_t status = -1;

 private:
  DrawingMLDoc doc_;
};

// ---- reading ----

TEST(TableRead, GridRowsAndTheColumnBudget) {
  // The second row holds a cell spanning both columns and one more cell, and keeps both, since the
  // limit counts cells and not the columns they cover. The first row loses its third cell to the
  // same limit.
  TableShape t(Table("<a:tblPr firstRow=\"1\" bandRow=\"true\" lastCol=\"1\" rtl=\"1\"/>" + Grid(2) +
                     "<a:gridCol w=\"-5\"/>" +  // outside a:tblGrid: skipped
                     Row(Cell() + Cell() + Cell(), "100") + Row(Cell(" gridSpan=\"2\"") + Cell(), "-5") +
                     Row(Cell(), "300")));
  ASSERT_EQ(t.status, 0);
  const Oa12Table table = t.table();
  // The look flags are xsd:booleans: "true" counts as "1" does.
  EXPECT_EQ(table.tableFlags, OA12_TBL_FIRST_ROW | OA12_TBL_BAND_ROW | OA12_TBL_LAST_COL | OA12_TBL_RTL);
  // The count shows that the stray a:gridCol with width -5 was not added to the two real columns.
  EXPECT_EQ(table.grid.count, 2u);
  EXPECT_EQ(static_cast<int32_t *>(table.grid.items)[0], 635000);
  // At most one cell per grid column, whatever a cell spans.
  EXPECT_EQ(t.cellCounts(), (std::vector<uint32_t>{2, 2, 1}));
  // A negative height is no height, and the table is read on.
  EXPECT_EQ(t.row(1).rowHeight, 0);
  // The sum is in EMU as read: 100 + 0 + 300, with the negative height of the second row counted
  // as 0.
  EXPECT_EQ(table.tableHeight, 400u);
}

TEST(TableRead, NoGridNoCells) {
  // The limit of cells is the number of columns known when the row is read. The first row comes
  // before the grid, so its two cells are dropped, while the row itself stays; the grid does not
  // act backwards.
  TableShape t(Table(Row(Cell() + Cell()) + Grid(2) + Row(Cell())));
  ASSERT_EQ(t.status, 0);
  EXPECT_EQ(t.cellCounts(), (std::vector<uint32_t>{0, 1}));
}

TEST(TableRead, SpansAndMerges) {
  // A span that is zero or negative leaves both the flag and the value at 0, so it reads like a
  // span that was never given. A merge attribute of "0" sets no flag either.
  TableShape t(Table(Grid(6) + Row(Cell(" gridSpan=\"2\" rowSpan=\"3\"") + Cell(" hMerge=\"1\"") +
                                   Cell(" hMerge=\"true\" vMerge=\"1\"") + Cell(" gridSpan=\"0\" rowSpan=\"-2\"") +
                                   Cell(" vMerge=\"0\""))));
  ASSERT_EQ(t.status, 0);
  struct Expected {
    uint32_t flags;
    int32_t gridSpan, rowSpan;
  } expected[] = {{OA12_CELL_GRIDSPAN | OA12_CELL_ROWSPAN, 2, 3},
                  {OA12_CELL_HMERGE, 0, 0},
                  {OA12_CELL_HMERGE | OA12_CELL_VMERGE, 0, 0},
                  {0, 0, 0},
                  {0, 0, 0}};
  // All five cells are there because the grid has six columns, one more than the row uses.
  for (uint32_t c = 0; c < 5; ++c) {
    EXPECT_EQ(t.cell(0, c).cellFlags, expected[c].flags) << c;
    EXPECT_EQ(t.cell(0, c).gridSpan, expected[c].gridSpan) << c;
    EXPECT_EQ(t.cell(0, c).rowSpan, expected[c].rowSpan) << c;
  }
}

TEST(TableRead, CellProperties) {
  TableShape t(
      Table(Grid(5) +
            Row(Cell() + Cell("", "<a:tcPr/>") +
                Cell("",
                     "<a:tcPr marL=\"91440\" marR=\"-318\" marT=\"-953\" marB=\"0\" anchor=\"ctr\" vert=\"vert270\">"
                     "<a:lnL w=\"12700\"><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></a:lnL>"
                     "<a:lnL w=\"38100\"/><a:lnTlToBr w=\"1\"/>"
                     "<a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill>"
                     "<a:gradFill/></a:tcPr>") +
                Cell("", "<a:tcPr anchor=\"middle\"><a:noFill/></a:tcPr>") + Cell("", "<a:tcPr vert=\"sideways\"/>"))));
  // The margins come out in twips: 91440 / 635 is 144. The negative ones show that the result
  // moves towards zero: -318 is just over half a twip and gives 0, and -953 is just over one and a
  // half and gives -1.
  ASSERT_EQ(t.status, 0);
  // Without a:tcPr: no anchor, the default margins without their flags.
  const Oa12TableCellProps &bare = t.cell(0, 0).cellProps;
  // Zero means that no anchor was set at all, which differs from the top anchor 0x10000 that an
  // a:tcPr brings with it.
  EXPECT_EQ(bare.anchor, 0u);
  EXPECT_EQ(bare.marL, 144);
  EXPECT_EQ(bare.marT, 72);
  EXPECT_EQ(bare.cellPropFlags, 0u);
  // An empty a:tcPr anchors at the top and is still not present.
  EXPECT_EQ(t.cell(0, 1).cellProps.anchor, 0x10000u);
  // So the present field cannot be used to tell whether the cell had an a:tcPr; it needs something
  // inside it or on it.
  EXPECT_EQ(t.cell(0, 1).cellProps.present, 0);
  const Oa12TableCellProps &full = t.cell(0, 2).cellProps;
  EXPECT_EQ(full.present, 1);
  EXPECT_EQ(full.marL, 144);
  EXPECT_EQ(full.marR, 0);
  EXPECT_EQ(full.marT, -1);
  EXPECT_EQ(full.marB, 0);
  EXPECT_EQ(full.anchor, 0x30000u);
  // The flags tell given values from defaults, so marB="0" sets its flag although the value is 0.
  // The diagonal a:lnTlToBr adds no flag to this set.
  EXPECT_EQ(full.cellPropFlags, OA12_CELLP_MARL | OA12_CELLP_MARR | OA12_CELLP_MART | OA12_CELLP_MARB |
                                    OA12_CELLP_ANCHOR | OA12_CELLP_LEFT | OA12_CELLP_FILL);
  // The first border and the first fill count.
  EXPECT_EQ(full.borders[OA12_BORDER_LEFT].lineWidth, 20u);
  EXPECT_EQ(full.borders[OA12_BORDER_LEFT].lineFill.fillColor.colorValue, Rgb(0xFF0000));
  EXPECT_EQ(full.cellFill.fillKind, uint32_t(OA12_FILL_SOLID));
  EXPECT_EQ(full.cellFill.fillColor.colorValue, Rgb(0x00FF00));
  // Text direction is an attribute of a:tcPr but is stored with the cell's text, together with a
  // flag that says it was given. The cell has no text body here and still keeps it.
  EXPECT_EQ(t.cell(0, 2).cellText.textDirection, 5u);
  EXPECT_EQ(t.cell(0, 2).cellText.textFlags & OA12_TEXT_DIRECTION, OA12_TEXT_DIRECTION);
  // An unknown anchor still counts as given and leaves the top.
  EXPECT_EQ(t.cell(0, 3).cellProps.anchor, 0x10000u);
  EXPECT_EQ(t.cell(0, 3).cellProps.cellPropFlags, OA12_CELLP_ANCHOR | OA12_CELLP_FILL);
  EXPECT_EQ(t.cell(0, 3).cellProps.cellFill.fillKind, uint32_t(OA12_FILL_NONE));
  // An unknown vert value is dropped without setting the flag, unlike an unknown anchor, which
  // counts as given.
  EXPECT_EQ(t.cell(0, 4).cellText.textFlags & OA12_TEXT_DIRECTION, 0u);
}

TEST(TableRead, StatusesEndTheRead) {
  // Each body makes the read stop with status 9, either by an element nested in its own kind, by
  // an element within the style id text, or by a sum that is too large. The row count shows that a
  // row already begun stays in the table when the error lies inside it.
  struct Case {
    std::string body;
    int16_t status;
    uint32_t rows;
  } cases[] = {
      {Grid(1) + Row(Cell()) + "<a:tbl/>", 9, 1},
      {"<a:tblPr><a:tblPr/></a:tblPr>", 9, 0},
      {"<a:tblGrid><a:tblGrid/></a:tblGrid>", 9, 0},
      {Grid(1) + "<a:tr><a:tr/></a:tr>", 9, 1},
      {Grid(1) + Row(Cell("", "<a:tc/>")), 9, 1},
      {Grid(1) + Row(Cell("", "<a:tcPr><a:tcPr/></a:tcPr>")), 9, 1},
      {"<a:tblPr><a:tableStyleId>{A}<a:b/></a:tableStyleId></a:tblPr>", 9, 0},
      // Three rows of the largest height wrap the 32-bit sum.
      {Grid(1) + Row(Cell(), "2147483647") + Row(Cell(), "2147483647") + Row(Cell(), "2147483647"), 9, 3},
  };
  // Two rows of 2147483647 add up to 4294967294, which still fits into 32 bits, so in the last
  // case it is the third row that ends the read. That row is already counted, hence three rows.
  for (const Case &c : cases) {
    TableShape t(Table(c.body));
    EXPECT_EQ(t.status, c.status) << c.body;
    EXPECT_EQ(t.rowCount(), c.rows) << c.body;
  }
}

TEST(TableRead, FailedGrowthKeepsWhatWasRead) {
  const std::string body = Table(Grid(3) + Row(Cell() + Cell() + Cell()) + Row(Cell() + Cell() + Cell()));
  // Moves the first failing operation one step later on each pass, until n lies beyond the last
  // operation of the read and the read succeeds. Every point of growth is thereby the first to
  // fail once.
  for (uint32_t n = 1;; ++n) {
    TableShape t(body, "", n);
    if (t.status == 0) break;
    EXPECT_EQ(t.status, -102) << n;
    // What was read before stays, and nothing was lost of it.
    uint32_t cells = 0;
    // Walking the counts also checks that the rows left behind by a failed read can still be used.
    for (uint32_t count : t.cellCounts()) cells += count;
    EXPECT_LT(cells, 6u) << n;
    EXPECT_LE(t.rowCount(), 2u) << n;
    // Ends the loop if the read never succeeds, since the loop has no other bound.
    ASSERT_LT(n, 40u);
  }
}

// ---- the table's style ----

std::string Styles(const std::string &body, const std::string &def = "") {
  return "<a:tblStyleLst" + (def.empty() ? "" : " def=\"" + def + "\"") + ">" + body + "</a:tblStyleLst>";
}
std::string Solid(const std::string &rgb) {
  return "<a:solidFill><a:srgbClr val=\"" + rgb + "\"/></a:solidFill>";
}
// Makes a style part that has only a fill, so the colour found on a cell tells which part won.
std::string PartFill(const std::string &part, const std::string &rgb, const std::string &more = "") {
  return "<a:" + part + ">" + more + "<a:tcStyle><a:fill>" + Solid(rgb) + "</a:fill></a:tcStyle></a:" + part + ">";
}
std::string StyleId(const std::string &id) {
  return "<a:tableStyleId>" + id + "</a:tableStyleId>";
}

TEST(TableStyle, TheTableTakesItsOwnCopyOfTheStyle) {
  // The list holds a single style, so a match must give index 0.
  const std::string styles = Styles("<a:tblStyle styleId=\"{S}\"><a:tblBg><a:fill>" + Solid("ABCDEF") +
                                    "</a:fill></a:tblBg>" + PartFill("band1H", "111111") + "</a:tblStyle>");
  struct Case {
    std::string tblPr;
    int32_t index;
    uint32_t background;
    uint32_t colour;
  } cases[] = {
      {StyleId("{S}"), 0, OA12_FILL_SOLID, Rgb(0xABCDEF)},
      {Solid("010203") + StyleId("{S}"), 0, OA12_FILL_SOLID, Rgb(0x010203)},
      // The table says it has no fill: the style's background does not come.
      {"<a:noFill/>" + StyleId("{S}"), 0, OA12_FILL_NONE, 0},
      {StyleId("{unknown}"), -1, OA12_FILL_UNSET, 0},
      {StyleId(""), -1, OA12_FILL_UNSET, 0},
  };
  // The table's own fill takes precedence over the background of the style: with both present,
  // 010203 stays and ABCDEF is not taken. The other parts of the style are copied in either case,
  // as band1H shows.
  for (const Case &c : cases) {
    TableShape t(Table("<a:tblPr>" + c.tblPr + "</a:tblPr>" + Grid(1) + Row(Cell())), styles);
    ASSERT_EQ(t.status, 0) << c.tblPr;
    const Oa12Table table = t.table();
    EXPECT_EQ(table.styleIndex, c.index) << c.tblPr;
    EXPECT_EQ(table.tableStyle.tblBgFill.fillKind, c.background) << c.tblPr;
    EXPECT_EQ(table.tableStyle.tblBgFill.fillColor.colorValue, c.colour) << c.tblPr;
    EXPECT_EQ(table.tableStyle.styleParts[OA12_TSP_BAND1H].present, c.index == 0) << c.tblPr;
    // The table's copy of the style does not carry the id, even when the lookup succeeded;
    // styleIndex is what tells whether there was a match.
    EXPECT_EQ(table.tableStyle.styleId[0], 0) << c.tblPr;
    t.output();
    // A background with a fill kind goes out as a rectangle before the frame,
    // after its brush: none for the table that says it has no fill.
    const std::vector<HostCall> calls = t.host().calls();
    // Zero stands for no rectangle. A rectangle cannot rightly be the first call, because its
    // brush comes before it, and this also keeps the index rectangle - 1 below in range.
    size_t rectangle = 0;
    for (size_t i = 0; i < calls.size(); ++i)
      if (calls[i].is(kDrawingRecord) && calls[i].arg(0) == OA12_DR_RECT) rectangle = i;
    EXPECT_EQ(rectangle != 0, c.background != OA12_FILL_UNSET) << c.tblPr;
    if (rectangle != 0) {
      const HostCall &brush = calls[rectangle - 1];
      EXPECT_TRUE(brush.is(kProperty) && brush.arg(0) == 275) << c.tblPr;
      EXPECT_EQ(brush.as<Oa12Brush>().brushStyle, c.background == OA12_FILL_NONE ? 1u : 0u) << c.tblPr;
      EXPECT_EQ(brush.as<Oa12Brush>().brushColor, c.colour) << c.tblPr;
    }
  }
}

TEST(TableStyle, ABuiltInStyleIsBuiltOnceAndCopied) {
  const std::string table = Table("<a:tblPr firstRow=\"1\">" + StyleId("{5C22544A-7EE6-4342-B048-85BDC9FD1C3A}") +
                                  "</a:tblPr>" + Grid(1) + Row(Cell()));
  // No style list is given, so the one entry found in the context afterwards was added by reading
  // this table.
  TableShape t(table);
  ASSERT_EQ(t.status, 0);
  EXPECT_EQ(t.table().styleIndex, 0);
  EXPECT_EQ(t.context()->tableStyleCount, 1);
  EXPECT_EQ(t.table().tableStyle.styleParts[OA12_TSP_FIRST_ROW].cellPropFlags, 0x30421u);
}

// ---- output ----

TEST(TableOutput, FrameTableRowsAndCells) {
  // The second row has one cell in a two-column grid and a negative height, so the expected calls
  // cover a short row and a row without height as well.
  TableShape t(Table("<a:tblPr rtl=\"1\"/>" + Grid(2, 914400) +
                     Row(Cell("", Text(Para("a"))) + Cell("", Text(Para("b") + Para("")))) + Row(Cell(), "-7")));
  ASSERT_EQ(t.status, 0);
  t.output();
  // The table's own calls, without those of the paragraphs.
  const unsigned own[] = {kDrawingRecord, kProperty, kBeginTable, kBeginRow, kBeginCell, kBreak, kEndTable};
  std::vector<unsigned> slots;
  for (const HostCall &c : t.tableCalls())
    if (std::find(std::begin(own), std::end(own), c.slot) != std::end(own)) slots.push_back(c.slot);
  // One paragraph sends no break; two, the last empty, send two.
  EXPECT_EQ(slots, (std::vector<unsigned>{kDrawingRecord, kProperty, kBeginTable, kBeginRow, kBeginCell, kBreak,
                                          kBeginCell, kBreak, kBreak, kBreak, kBreak, kBeginRow, kBeginCell, kBreak,
                                          kBreak, kEndTable, kProperty, kDrawingRecord}))
      << t.host().dump();
  const std::vector<HostCall> calls = t.tableCalls();
  const HostCall &frame = calls.front();
  // The words of the frame are edges in twips, not a position and a size. One inch is 1440 twips,
  // so the left edge is 1440 and the right one 1440 + 6 * 1440 = 10080; top and bottom are 2880
  // and 2880 + 3 * 1440 = 7200.
  EXPECT_EQ(frame.arg(1), 40u);
  EXPECT_EQ(frame.word(0), 1440u);
  EXPECT_EQ(frame.word(4), 2880u);
  EXPECT_EQ(frame.word(8), 1440u + 8640u);
  EXPECT_EQ(frame.word(12), 2880u + 4320u);
  EXPECT_EQ(frame.word(16), 0x8000u);
  EXPECT_EQ(t.host().callsOf(kBeginTable).at(0).word(4), 1u);
  // Break 20 ends each cell and break 19 follows the last cell of each row. The two breaks of kind
  // 1 belong to the second cell, which has two paragraphs; a cell with one paragraph goes straight
  // to its 20.
  std::vector<uint32_t> breaks;
  for (const HostCall &c : t.host().callsOf(kBreak)) breaks.push_back(c.arg(0));
  EXPECT_EQ(breaks, (std::vector<uint32_t>{20, 1, 1, 20, 19, 20, 19}));
  const std::vector<HostCall> rows = t.host().callsOf(kBeginRow);
  // The height is in twips, 370840 / 635 = 584, and 0 for the negative one. The last value differs
  // with the cells in the row, 2 and then 1.
  EXPECT_EQ(rows[0].args, (std::vector<uint64_t>{0, 584, 2, 0, 1, 2}));
  EXPECT_EQ(rows[1].args, (std::vector<uint64_t>{0, 0, 2, 0, 1, 1}));
  const Oa12TableCellRecord cell = t.cellRecords().at(0);
  EXPECT_EQ(cell.recordSize, 220u);
  EXPECT_EQ(cell.width, 1440);
  EXPECT_EQ(cell.marL, 144);
  EXPECT_EQ(cell.marT, 72);
  EXPECT_EQ(cell.anchor, 0u);
  // All four margins and the anchor are flagged although the cell gave none of them, so the host
  // receives the defaults 144 and 72 and an anchor of 0.
  EXPECT_EQ(cell.recordFlags, OA12_CELLR_MARL | OA12_CELLR_MARR | OA12_CELLR_MART | OA12_CELLR_MARB | OA12_CELLR_WIDTH |
                                  OA12_CELLR_ANCHOR);
}

TEST(TableOutput, GivenMarginsAreSentEvenWhenZero) {
  // The middle margin reads as -1 twip, and output leaves out its flag and sends 0 instead. The
  // zero on the left is kept with its flag, and the bottom margin, which is not given, goes out as
  // the default 72.
  TableShape t(Table(Grid(1) + Row(Cell("", "<a:tcPr marL=\"0\" marR=\"-953\" marT=\"635\"/>"))));
  t.output();
  const Oa12TableCellRecord cell = t.cellRecords().at(0);
  EXPECT_EQ(cell.recordFlags & (OA12_CELLR_MARL | OA12_CELLR_MARR | OA12_CELLR_MART | OA12_CELLR_MARB),
            OA12_CELLR_MARL | OA12_CELLR_MART | OA12_CELLR_MARB);
  EXPECT_EQ(cell.marL, 0);
  EXPECT_EQ(cell.marR, 0);
  EXPECT_EQ(cell.marT, 1);
  EXPECT_EQ(cell.marB, 72);
  EXPECT_EQ(cell.anchor, 0x10000u);
}

TEST(TableOutput, FillAndRotationOfTheCellRecord) {
  TableShape t(
      Table(Grid(5) + Row(Cell("", "<a:tcPr vert=\"vert\">" + Solid("102030") + "</a:tcPr>" + Text(Para("a"))) +
                          Cell("",
                               "<a:tcPr vert=\"vert270\"><a:solidFill><a:srgbClr val=\"102030\">"
                               "<a:alpha val=\"50000\"/></a:srgbClr></a:solidFill></a:tcPr>" +
                                   Text(Para("b"))) +
                          Cell("", "<a:tcPr vert=\"vert\"><a:noFill/></a:tcPr>") +
                          Cell("",
                               "<a:tcPr><a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"FF0000\"/>"
                               "</a:gs></a:gsLst></a:gradFill></a:tcPr>") +
                          Cell())));
  ASSERT_EQ(t.status, 0);
  t.output();
  const std::vector<Oa12TableCellRecord> cells = t.cellRecords();
  ASSERT_EQ(cells.size(), 5u);
  // Limits the comparison to the fill and rotation flags, since margins, width and anchor are
  // flagged for these cells as well.
  const uint32_t look = OA12_CELLR_OPAQUE | OA12_CELLR_TRANSPARENT | OA12_CELLR_ROTATION;
  struct Expected {
    uint32_t flags, opaque, colour;
    int32_t rotation;
  } expected[] = {
      {OA12_CELLR_OPAQUE | OA12_CELLR_ROTATION, 1, Rgb(0x102030), 90},
      {OA12_CELLR_TRANSPARENT | OA12_CELLR_ROTATION, 0, 0, 270},
      {OA12_CELLR_OPAQUE, 0, 0, 0},  // no text body: no rotation
      {OA12_CELLR_OPAQUE, 1, 0xFFFFFF, 0},
      {0, 0, 0, 0},
  };
  // A plain colour goes out as opaque with its own value, while one with alpha takes the
  // transparent flag and leaves the colour at 0. The cell with a:noFill still sets the opaque
  // flag, but with the value 0, which differs from the last cell, where nothing was said. A
  // gradient is opaque with white as its plain colour.
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(cells[i].recordFlags & look, expected[i].flags) << i;
    EXPECT_EQ(cells[i].opaqueFill, expected[i].opaque) << i;
    EXPECT_EQ(cells[i].fillColor, expected[i].colour) << i;
    EXPECT_EQ(cells[i].rotation, expected[i].rotation) << i;
  }
  EXPECT_EQ(cells[0].brush.brushColor, Rgb(0x102030));
  // The half-transparent fill is carried by the brush, not by the record's own colour.
  EXPECT_NE(cells[1].brush.transparency, 0u);
}

TEST(TableOutput, RowHeightIsClampedToSixteenBits) {
  // 41615360 EMU is exactly 65536 twips, one more than 16 bits can hold, so a plain cast would
  // give a height of 0. The other row is far above the limit and must give the same largest value.
  TableShape t(Table(Grid(1) + Row(Cell(), "2147483647") + Row(Cell(), "41615360")));
  t.output();
  const std::vector<HostCall> rows = t.host().callsOf(kBeginRow);
  EXPECT_EQ(rows[0].arg(1), 0xFFFFu);
  EXPECT_EQ(rows[1].arg(1), 0xFFFFu);  // 65536 twips does not wrap to 0
}

TEST(TableOutput, SpanAndMergeBits) {
  TableShape t(Table(
      Grid(5) +
      Row(Cell(" gridSpan=\"3\"") + Cell(" hMerge=\"1\"") + Cell(" hMerge=\"1\"") + Cell(" rowSpan=\"2\"") + Cell()) +
      Row(Cell() + Cell() + Cell() + Cell(" vMerge=\"1\"") + Cell())));
  t.output();
  const std::vector<Oa12TableCellRecord> cells = t.cellRecords();
  ASSERT_EQ(cells.size(), 10u);
  // A span over three columns reads 0x2, 0x3, 0x1: the first cell goes on to the right, the middle
  // one is joined on both sides, and the last only to its left. Downwards, 0x8 marks the cell that
  // goes on below and 0x4 the one joined to it from above.
  const uint32_t bits[] = {0x2, 0x3, 0x1, 0x8, 0, 0, 0, 0, 0x4, 0};
  for (size_t i = 0; i < 10; ++i) {
    EXPECT_EQ(cells[i].mergeBits, bits[i]) << i;
    EXPECT_EQ((cells[i].recordFlags & OA12_CELLR_MERGE) != 0, bits[i] != 0) << i;
  }
}

// A 3 x 3 table whose style gives each part its own fill colour, and the
// whole table a fill and six borders of their own colours.
const std::string kPartColours = Styles(
    "<a:tblStyle styleId=\"{P}\">"
    "<a:wholeTbl><a:tcStyle><a:tcBdr>"
    "<a:left><a:ln><a:solidFill><a:srgbClr val=\"0000A1\"/></a:solidFill></a:ln></a:left>"
    "<a:right><a:ln><a:solidFill><a:srgbClr val=\"0000A2\"/></a:solidFill></a:ln></a:right>"
    "<a:top><a:ln><a:solidFill><a:srgbClr val=\"0000A3\"/></a:solidFill></a:ln></a:top>"
    "<a:bottom><a:ln><a:solidFill><a:srgbClr val=\"0000A4\"/></a:solidFill></a:ln></a:bottom>"
    "<a:insideH><a:ln><a:solidFill><a:srgbClr val=\"0000A5\"/></a:solidFill></a:ln></a:insideH>"
    "<a:insideV><a:ln><a:solidFill><a:srgbClr val=\"0000A6\"/></a:solidFill></a:ln></a:insideV>"
    "</a:tcBdr><a:fill>" +
    Solid("000001") + "</a:fill></a:tcStyle></a:wholeTbl>" + PartFill("band1H", "000010") +
    PartFill("band2H", "000020") + PartFill("band1V", "000030") + PartFill("band2V", "000040") +
    PartFill("firstCol", "000050") + PartFill("lastCol", "000060") + PartFill("firstRow", "000070") +
    PartFill("lastRow", "000080") + PartFill("neCell", "000090") + PartFill("nwCell", "0000B0") +
    PartFill("seCell", "0000C0") + PartFill("swCell", "0000D0") + "</a:tblStyle>");

// Runs a 3 x 3 table with the given look attributes through read and output and returns nine
// fills, row by row. The colours are swapped back to XML order, so 0x70 means the fill of
// firstRow.
std::vector<uint32_t> CellFills(const std::string &look) {
  std::string rows;
  for (int r = 0; r < 3; ++r) rows += Row(Cell() + Cell() + Cell());
  TableShape t(Table("<a:tblPr" + look + ">" + StyleId("{P}") + "</a:tblPr>" + Grid(3) + rows), kPartColours);
  EXPECT_EQ(t.status, 0);
  t.output();
  std::vector<uint32_t> fills;
  for (const Oa12TableCellRecord &c : t.cellRecords()) fills.push_back(Rgb(c.fillColor));
  return fills;
}

TEST(TableOutput, StylePartsInTheirOrderOfPrecedence) {
  struct Case {
    std::string look;
    std::vector<uint32_t> fills;
  } cases[] = {
      // Corners before rows, rows before columns.
      {" firstRow=\"1\" lastRow=\"1\" firstCol=\"1\" lastCol=\"1\" bandRow=\"1\" bandCol=\"1\"",
       {0xB0, 0x70, 0x90, 0x50, 0x10, 0x60, 0xD0, 0x80, 0xC0}},
      // Without the column flags the corners do not apply.
      {" firstRow=\"1\" lastRow=\"1\"", {0x70, 0x70, 0x70, 0x01, 0x01, 0x01, 0x80, 0x80, 0x80}},
      // Row bands count from the row after the header; row bands come before column bands.
      {" firstRow=\"1\" bandRow=\"1\" bandCol=\"1\"", {0x70, 0x70, 0x70, 0x10, 0x10, 0x10, 0x20, 0x20, 0x20}},
      {" bandRow=\"1\"", {0x10, 0x10, 0x10, 0x20, 0x20, 0x20, 0x10, 0x10, 0x10}},
      {" bandCol=\"1\" firstCol=\"1\"", {0x50, 0x30, 0x40, 0x50, 0x30, 0x40, 0x50, 0x30, 0x40}},
      // The last column takes no band.
      {" bandCol=\"1\" lastCol=\"1\"", {0x30, 0x40, 0x60, 0x30, 0x40, 0x60, 0x30, 0x40, 0x60}},
      {"", {0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01}},
  };
  // In the first case the centre cell is 0x10: it is in the first row after the header, so it
  // takes band1H, which also wins over band1V. Column bands count in the same way from the column
  // after a first column, which makes the second column 0x30 when firstCol is set.
  for (const Case &c : cases) EXPECT_EQ(CellFills(c.look), c.fills) << c.look;
}

TEST(TableOutput, InsideBordersInsideAndOuterBordersAtTheEdges) {
  std::string rows;
  for (int r = 0; r < 3; ++r) rows += Row(Cell() + Cell() + Cell());
  TableShape t(Table("<a:tblPr>" + StyleId("{P}") + "</a:tblPr>" + Grid(3) + rows), kPartColours);
  t.output();
  const std::vector<Oa12TableCellRecord> cells = t.cellRecords();
  ASSERT_EQ(cells.size(), 9u);
  auto colours = [](const Oa12TableCellRecord &c) {
    return std::vector<uint32_t>{Rgb(c.left.border.borderColor), Rgb(c.right.border.borderColor),
                                 Rgb(c.top.border.borderColor), Rgb(c.bottom.border.borderColor)};
  };
  // left, right, top, bottom
  EXPECT_EQ(colours(cells[0]), (std::vector<uint32_t>{0xA1, 0xA6, 0xA3, 0xA5}));
  EXPECT_EQ(colours(cells[4]), (std::vector<uint32_t>{0xA6, 0xA6, 0xA5, 0xA5}));
  EXPECT_EQ(colours(cells[8]), (std::vector<uint32_t>{0xA6, 0xA2, 0xA5, 0xA4}));
  for (const Oa12TableCellRecord &c : cells) {
    const uint32_t borders = OA12_CELLR_LEFT | OA12_CELLR_RIGHT | OA12_CELLR_TOP | OA12_CELLR_BOTTOM;
    EXPECT_EQ(c.recordFlags & borders, borders);
    EXPECT_EQ(c.recordFlags & OA12_CELLR_OPAQUE, OA12_CELLR_OPAQUE);
    EXPECT_EQ(c.opaqueFill, 1u);
  }
}

TEST(TableOutput, MergedCellsTakeTheFormatOfTheirNeighbour) {
  // The second cell has a blue fill of its own, which must not show because the cell is merged
  // with its green left neighbour. The cell below it is merged upwards, so it has to receive the
  // green that its neighbour took over, not that neighbour's own blue.
  TableShape t(Table(Grid(2) +
                     Row(Cell("", "<a:tcPr>" + Solid("00AA00") + "</a:tcPr>") +
                         Cell(" hMerge=\"1\"", "<a:tcPr>" + Solid("0000BB") + "</a:tcPr>")) +
                     Row(Cell(" vMerge=\"1\"") + Cell(" vMerge=\"1\""))));
  t.output();
  std::vector<uint32_t> fills;
  for (const Oa12TableCellRecord &c : t.cellRecords()) fills.push_back(Rgb(c.fillColor));
  EXPECT_EQ(fills, (std::vector<uint32_t>{0x00AA00, 0x00AA00, 0x00AA00, 0x00AA00}));
}

TEST(TableOutput, StyleTextFormatReachesTheRuns) {
  const std::string styles = Styles(
      "<a:tblStyle styleId=\"{T}\"><a:wholeTbl><a:tcTxStyle b=\"on\"><a:srgbClr val=\"123456\"/>"
      "</a:tcTxStyle></a:wholeTbl><a:firstRow><a:tcTxStyle b=\"off\" i=\"on\"/></a:firstRow></a:tblStyle>");
  TableShape t(
      Table("<a:tblPr firstRow=\"1\">" + StyleId("{T}") + "</a:tblPr>" + Grid(1) + Row(Cell("", Text(Para("head")))) +
            Row(Cell("", Text(Para("body") + "<a:p><a:r><a:rPr b=\"0\"/><a:t>own</a:t></a:r></a:p>")))),
      styles);
  ASSERT_EQ(t.status, 0);
  t.output();
  // Looks at the runs stored in the shape, not at the host calls, so the format of the style must
  // have been put into the run properties themselves.
  auto run = [&](uint32_t r, uint32_t p) -> const Oa12CharProps & {
    const Oa12Para *paras = static_cast<const Oa12Para *>(t.cell(r, 0).cellText.paragraphs.items);
    return static_cast<const Oa12Run *>(paras[p].runs.items)[0].charProps;
  };
  // The header row's "off" wins over the whole table's bold.
  EXPECT_EQ(run(0, 0).charFlags & OA12_CHAR_BOLD, OA12_CHAR_BOLD);
  EXPECT_EQ(run(0, 0).charStyle & (OA12_STYLE_BOLD | OA12_STYLE_ITALIC), OA12_STYLE_ITALIC);
  EXPECT_EQ(run(1, 0).charStyle & OA12_STYLE_BOLD, OA12_STYLE_BOLD);
  EXPECT_EQ(run(1, 1).charStyle & OA12_STYLE_BOLD, 0u);  // the run's own word stays
  EXPECT_EQ(run(1, 0).textFill.fillKind, uint32_t(OA12_FILL_SOLID));
  EXPECT_EQ(run(1, 0).textFill.fillColor.colorValue, Rgb(0x123456));
}

TEST(TableOutput, NumberedParagraphsContinueWithinACell) {
  // Both kinds of paragraph are on level 0, so a plain one interrupts the numbering of the same
  // level.
  const std::string numbered = "<a:pPr lvl=\"0\"><a:buAutoNum type=\"arabicPeriod\"/></a:pPr>";
  const std::string plain = "<a:pPr lvl=\"0\"/>";
  struct Case {
    std::vector<bool> isNumbered;
    std::vector<uint32_t> startAt;  // of the numbered paragraphs
  } cases[] = {
      {{true, true, true}, {1, 2, 3}},
      {{true, false, true, true}, {1, 1, 2}},
  };
  // Three numbered paragraphs in a row start at 1, 2 and 3. With a plain one in second place, the
  // count begins again, so the two after it start at 1 and 2.
  for (const Case &c : cases) {
    std::string paras;
    for (bool n : c.isNumbered) paras += Para("x", n ? numbered : plain);
    TableShape t(Table(Grid(1) + Row(Cell("", Text(paras)))));
    ASSERT_EQ(t.status, 0);
    t.output();
    std::vector<uint32_t> starts;
    const Oa12TextData &text = t.cell(0, 0).cellText;
    for (uint32_t i = 0; i < text.paragraphs.count; ++i) {
      const Oa12Para &p = static_cast<const Oa12Para *>(text.paragraphs.items)[i];
      // Plain paragraphs have another bullet kind and are passed over, so the list holds just the
      // start numbers of the numbered ones.
      if (p.paraLevel.paraProps.bullet.bulletKind == 1) starts.push_back(p.paraLevel.paraProps.bullet.startAt);
    }
    EXPECT_EQ(starts, c.startAt);
    // The cell ends by resetting the numbered level, after a last break.
    const std::vector<HostCall> calls = t.host().calls();
    // Searches backwards and stops with end one past the last cell break, so that the break is at
    // end - 1, the attribute reset at end - 2 and the paragraph break at end - 3.
    size_t end = calls.size();
    while (end > 0 && !(calls[end - 1].is(kBreak) && calls[end - 1].arg(0) == HOST_BREAK_CELL)) --end;
    // Makes sure that the three indexes below exist, also when no cell break was found and end is
    // 0.
    ASSERT_GE(end, 3u);
    EXPECT_TRUE(calls[end - 2].is(HOST_SLOT(HostSetAttribute))) << HostRecorder::format(calls[end - 2]);
    EXPECT_EQ(calls[end - 2].args, (std::vector<uint64_t>{93, 10, 1, 0}));
    EXPECT_TRUE(calls[end - 3].is(kBreak) && calls[end - 3].arg(0) == HOST_BREAK_PARAGRAPH);
  }
}

TEST(TableOutput, ThePictureOfACellFillsTheCell) {
  // The sizes are multiples of 635 so that the expected fit is exact: 1000 twips wide and 300
  // high, the size of the cell and not of the whole table.
  TableShape t(Table(Grid(2, 635 * 1000) + Row(Cell() + Cell(" gridSpan=\"1\"",
                                                             "<a:tcPr><a:blipFill><a:blip/><a:stretch/></a:blipFill>"
                                                             "</a:tcPr>"),
                                               std::to_string(635 * 300))));
  ASSERT_EQ(t.status, 0);
  Oa12Fill &fill = t.cell(0, 1).cellProps.cellFill;
  ASSERT_EQ(fill.fillKind, uint32_t(OA12_FILL_BLIP));
  // The a:blip names no picture, so the test writes a byte range into the fill itself. The lock is
  // released before output, which works on the same block.
  auto *blip = static_cast<Oa12BlipFill *>(SYSNativeLock(fill.fillDetail));
  blip->rangeStart = 10;
  blip->rangeLength = 20;
  SYSNativeUnlock(fill.fillDetail);
  t.output();
  // Without this flag the test would pass when no fit was sent at all, since the checks inside the
  // loop would not run.
  bool fitted = false;
  for (const HostCall &c : t.host().callsOf(kProperty)) {
    if (c.arg(0) != 271) continue;
    const Oa12PictureFit fit = c.as<Oa12PictureFit>();
    EXPECT_EQ(fit.width, 1000);
    EXPECT_EQ(fit.height, 300);
    fitted = true;
  }
  EXPECT_TRUE(fitted);
  EXPECT_EQ(t.cellRecords().at(1).brush.brushStyle, 8u);
  // As with a gradient, the plain colour of a picture fill is white; the picture itself goes with
  // the brush.
  EXPECT_EQ(t.cellRecords().at(1).fillColor, 0xFFFFFFu);
}

TEST(TableOutput, TheSameTableTwiceGivesTheSameRecords) {
  // Mixes the things that output resolves from elsewhere: style parts, a merged cell in the middle
  // row, cells merged upwards even in the first row where nothing is above, a zero margin and
  // empty last paragraphs.
  std::string rows;
  for (int r = 0; r < 3; ++r)
    rows += Row(Cell("", Text(Para("c" + std::to_string(r)) + Para(""))) + Cell(r == 1 ? " hMerge=\"1\"" : "") +
                Cell(" vMerge=\"1\"", "<a:tcPr marL=\"0\"/>"));
  TableShape t(
      Table("<a:tblPr firstRow=\"1\" bandRow=\"1\" lastCol=\"1\">" + StyleId("{P}") + "</a:tblPr>" + Grid(3) + rows),
      kPartColours);
  ASSERT_EQ(t.status, 0);
  t.output();
  // The result is a copy, so it outlives the clearing of the recorder by the second output. Any
  // value that the first output left changed in the shape, and that affects what is sent, would
  // show up as a difference.
  const std::vector<HostCall> first = t.tableCalls();
  t.output();
  const std::vector<HostCall> second = t.tableCalls();
  // Must stop the test when the counts differ, because the loop indexes both lists by the size of
  // the first.
  ASSERT_EQ(first.size(), second.size());
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i].slot, second[i].slot) << i;
    EXPECT_EQ(first[i].args, second[i].args) << i;
    EXPECT_EQ(first[i].payload, second[i].payload) << i;
  }
}

}  // namespace
