// Reading a:tbl: the look and background of a:tblPr with the table's copy of
// its style, the grid of column widths, and the rows with their cells.
#include <cstring>

#include "oa12_attr.h"
#include "oa12_context.h"
#include "oa12_context_access.h"
#include "oa12_fill.h"
#include "oa12_line.h"
#include "oa12_parse_ids.h"
#include "oa12_parse_loop.h"
#include "oa12_steps.h"
#include "oa12_style.h"
#include "oa12_table.h"
#include "oa12_table_internal.h"
#include "oa12_text.h"

namespace {

// Reads a table element into an Oa12Table and releases it again. oa12ParseTableBlock makes the
// zeroed record and gives it to the shape, then Oa12ParseTBL passes the properties, the grid and
// each row to their readers. Attributes are read before Oa12ReadElement walks the children, and
// all levels share the context's tag stack. The grid has to come before the rows, because its
// column count limits how many cells a row may keep. Oa12DestroyTable releases what the readers
// stored, but not the record itself.
constexpr int16_t kNoRoom = -102;
constexpr uint32_t kLongestStyleId = 47;

// Adds one element of T's size and hands back its place. The pointer holds only until the next
// append to the same array, which may move the items; the readers here finish one element before
// adding its neighbour. On failure *element is left alone.
template <class T>
int16_t append(Oa12Array *array, T **element) {
  void *added = nullptr;
  if (FUTArrayAppend(array, sizeof(T), &added) != 0 || added == nullptr) return kNoRoom;
  *element = static_cast<T *>(added);
  return 0;
}

// ---- a:tblPr ----

struct LookFlag {
  const char *name;
  uint32_t flag;
};
constexpr LookFlag kLookFlags[] = {{"firstRow", OA12_TBL_FIRST_ROW},
                                   {"lastRow", OA12_TBL_LAST_ROW},
                                   {"firstCol", OA12_TBL_FIRST_COL},
                                   {"lastCol", OA12_TBL_LAST_COL},
                                   {"bandRow", OA12_TBL_BAND_ROW},
                                   {"bandCol", OA12_TBL_BAND_COL},
                                   {"rtl", OA12_TBL_RTL}};

// The table takes its own copy of the style's parts, so that it stays whole
// when the context's style array later grows and moves.
void takeStyle(Oa12Table *table, Oa12Context *c) {
  // styleIndex must be a real index by now; readStyleId calls this only when the lookup gave 0 or
  // more.
  const Oa12TableStyle &style = c->tableStyles[table->styleIndex];
  // A background that the table stated ahead of its style id wins over the style's.
  if (table->tableStyle.tblBgFill.fillKind == OA12_FILL_UNSET)
    Oa12CopyFill(&table->tableStyle.tblBgFill, &style.tblBgFill);
  for (int i = 0; i < OA12_TABLE_STYLE_PARTS; ++i)
    Oa12CopyTableStylePart(&table->tableStyle.styleParts[i], &style.styleParts[i]);
}

// Consumes the text and the end tag of the id element itself, without Oa12ReadElement, so it also
// has to pop the tag stack. An empty element leaves length at 0 and the table keeps the styleIndex
// it had.
int32_t readStyleId(UTXMLReader *reader, Oa12Table *table, Oa12Context *c) {
  uint32_t length = 0;
  XmlTagRecord tag{};
  int16_t event = UTXMLReadNextTag(reader, &tag, nullptr);
  if (event == UTXML_TEXT) {
    const int16_t read = UTXMLReadContent(reader, 0, c->textBuffer, OA12_TEXT_BUFFER_UNITS, &length);
    if (read != 0) return read;
    // The length is held to the buffer's size, so the lookup never reads past textBuffer.
    if (length > OA12_TEXT_BUFFER_UNITS) length = OA12_TEXT_BUFFER_UNITS;
    event = UTXMLReadNextTag(reader, &tag, nullptr);
  }
  if (event != UTXML_TAG) return event;
  // Only the end tag may follow the text; a child element inside the id is an error.
  if (!Oa12IsEndTag(tag)) return kOa12Misnested;
  const int16_t popped = O12TagStackPop(&tag, &c->tagStack);
  if (popped != 0) return popped;
  // An id in braces such as {5C22544A-7EE6-4342-B048-85BDC9FD1C3A} has 38 units and passes. One of
  // 48 or more is ignored without failing the table.
  if (length >= 1 && length <= kLongestStyleId) {
    // The lookup may append a built-in style and move the context's array, so takeStyle fetches
    // its reference only afterwards, by index.
    table->styleIndex = Oa12FindTableStyle(c->textBuffer, length, c);
    if (table->styleIndex >= 0) takeStyle(table, c);
  }
  return 0;
}

int32_t readTablePr(UTXMLReader *reader, Oa12Table *table, Oa12Context *c) {
  // Flags are only ever added: a false or absent attribute leaves its bit as it was.
  for (const LookFlag &look : kLookFlags)
    if (Oa12AttrIsTrue(reader, kOa12GroupMain, look.name)) table->tableFlags |= look.flag;
  return Oa12ReadElement(
      reader, &c->tagStack, [](const XmlTagRecord &tag) { return Oa12IsMain(tag, kOa12TagTblPr); },
      [&](const XmlTagRecord &tag) -> int32_t {
        if (Oa12IsMain(tag, kOa12TagTableStyleId)) return readStyleId(reader, table, c);
        // a:noFill counts too: a table that says it has no fill does not
        // take the style's background.
        if (!Oa12IsFillElement(tag)) return kOa12SkipChild;
        return Oa12ParseFillElement(reader, tag, &table->tableStyle.tblBgFill, c);
      });
}

// ---- a:tblGrid ----

int32_t readGrid(UTXMLReader *reader, Oa12Table *table, Oa12Context *c) {
  // Each a:gridCol adds one column, whatever its width says, since the number of columns later
  // serves as the cell limit of every row.
  return Oa12ReadElement(
      reader, &c->tagStack, [](const XmlTagRecord &tag) { return Oa12IsMain(tag, kOa12TagTblGrid); },
      [&](const XmlTagRecord &tag) -> int32_t {
        if (!Oa12IsMain(tag, kOa12TagGridCol)) return kOa12SkipChild;
        int32_t *width = nullptr;
        if (append(&table->grid, &width) != 0) return kNoRoom;
        int32_t w = 0;
        // A missing, zero or negative width leaves the new element as the append made it.
        if (Oa12AttrNumber(reader, "w", &w) && w > 0) *width = w;
        return 0;
      });
}

// ---- a:tcPr ----

constexpr Oa12Keyword kAnchors[] = {{"b", 0x20000}, {"ctr", 0x30000}, {"just", 0x40000}, {"t", 0x10000}};
// Kept in byte order of the names, as the other keyword tables are; a new name belongs at its
// sorted place.
constexpr Oa12Keyword kDirections[] = {{"eaVert", 1},  {"horz", 2},        {"mongolianVert", 3}, {"vert", 4},
                                       {"vert270", 5}, {"wordArtVert", 6}, {"wordArtVertRtl", 7}};

// Ties an attribute name to its flag and, through a member pointer, to the field it fills, so that
// one loop serves all four margins.
struct Margin {
  const char *name;
  uint32_t flag;
  int32_t Oa12TableCellProps::*value;
};
constexpr Margin kMargins[] = {{"marL", OA12_CELLP_MARL, &Oa12TableCellProps::marL},
                               {"marR", OA12_CELLP_MARR, &Oa12TableCellProps::marR},
                               {"marT", OA12_CELLP_MART, &Oa12TableCellProps::marT},
                               {"marB", OA12_CELLP_MARB, &Oa12TableCellProps::marB}};

struct CellLine {
  uint32_t elementId;
  uint32_t flag;
  int index;
};
constexpr CellLine kCellLines[] = {{kOa12TagLnL, OA12_CELLP_LEFT, OA12_BORDER_LEFT},
                                   {kOa12TagLnR, OA12_CELLP_RIGHT, OA12_BORDER_RIGHT},
                                   {kOa12TagLnT, OA12_CELLP_TOP, OA12_BORDER_TOP},
                                   {kOa12TagLnB, OA12_CELLP_BOTTOM, OA12_BORDER_BOTTOM}};

void readCellAttributes(UTXMLReader *reader, Oa12TableCell *cell) {
  Oa12TableCellProps &props = cell->cellProps;
  Oa12Text value;
  if (Oa12GetAttr(reader, kOa12GroupMain, "anchor", &value)) {
    // The flag records that an anchor was given, even if its word is unknown; the value then stays
    // at the 0x10000 set by readCellPr, the same as "t".
    props.cellPropFlags |= OA12_CELLP_ANCHOR;
    if (const Oa12Keyword *anchor = Oa12FindKeyword(kAnchors, value)) props.anchor = anchor->value;
  }
  for (const Margin &margin : kMargins) {
    int32_t emu = 0;
    if (!Oa12AttrNumber(reader, margin.name, &emu)) continue;
    // There are 635 EMU to a twip, so 91440 becomes 144. A margin of 0 is stored and flagged like
    // any other, which sets it apart from an absent one.
    props.*margin.value = oa12EmuToTwips(emu);
    props.cellPropFlags |= margin.flag;
  }
  if (Oa12GetAttr(reader, kOa12GroupMain, "vert", &value)) {
    Oa12TextData &text = cell->cellText;
    const Oa12Keyword *direction = Oa12FindKeyword(kDirections, value);
    if (direction != nullptr) text.textDirection = direction->value;
    // An unknown word changes no direction, but the flag is still raised when the text already has
    // one.
    if (direction != nullptr || text.textDirection != 0) text.textFlags |= OA12_TEXT_DIRECTION;
  }
}

int32_t readCellPr(UTXMLReader *reader, Oa12TableCell *cell, Oa12Context *c) {
  Oa12TableCellProps &props = cell->cellProps;
  // The default has to be in place before the attributes are read, or it would wipe out a stated
  // anchor.
  props.anchor = 0x10000;
  readCellAttributes(reader, cell);
  const int16_t status = Oa12ReadElement(
      reader, &c->tagStack, [](const XmlTagRecord &tag) { return Oa12IsMain(tag, kOa12TagTcPr); },
      [&](const XmlTagRecord &tag) -> int32_t {
        if (tag.namespaceGroup != kOa12GroupMain) return kOa12SkipChild;
        for (const CellLine &line : kCellLines) {
          if (line.elementId != tag.elementId) continue;
          // The first of each border counts; a repeated one is skipped whole.
          if (props.cellPropFlags & line.flag) return kOa12SkipChild;
          // Marked before the line is parsed, so the mark is there for the repeat check above even
          // if the parse fails.
          props.cellPropFlags |= line.flag;
          return Oa12ParseLine(reader, &props.borders[line.index], c);
        }
        // The first fill counts, as with the borders; later ones are skipped.
        if (!Oa12IsFillElement(tag) || (props.cellPropFlags & OA12_CELLP_FILL)) return kOa12SkipChild;
        props.cellPropFlags |= OA12_CELLP_FILL;
        return Oa12ParseFillElement(reader, tag, &props.cellFill, c);
      });
  // Properties that state nothing stay not present. This runs after a failed read as well, for
  // whatever was flagged until then.
  if (props.cellPropFlags != 0) props.present = 1;
  return status;
}

// ---- a:tc ----

void readSpan(UTXMLReader *reader, const char *name, uint32_t flag, int32_t *span, uint32_t *flags) {
  // A gridSpan of 3 stores 3 and raises the flag; 0 or less stores 0 without it; an absent
  // attribute changes nothing.
  int32_t n = 0;
  if (!Oa12AttrNumber(reader, name, &n)) return;
  *span = n >= 1 ? n : 0;
  if (n >= 1) *flags |= flag;
}

int32_t readCell(UTXMLReader *reader, Oa12TableCell *cell, Oa12Context *c) {
  // The default margins go in without flags, so a reader can still tell them from margins stated
  // in a:tcPr, which overwrite them later.
  cell->cellProps.marL = OA12_CELL_MARGIN_LR;
  cell->cellProps.marR = OA12_CELL_MARGIN_LR;
  cell->cellProps.marT = OA12_CELL_MARGIN_TB;
  cell->cellProps.marB = OA12_CELL_MARGIN_TB;
  if (Oa12AttrIsTrue(reader, kOa12GroupMain, "hMerge")) cell->cellFlags |= OA12_CELL_HMERGE;
  if (Oa12AttrIsTrue(reader, kOa12GroupMain, "vMerge")) cell->cellFlags |= OA12_CELL_VMERGE;
  readSpan(reader, "gridSpan", OA12_CELL_GRIDSPAN, &cell->gridSpan, &cell->cellFlags);
  readSpan(reader, "rowSpan", OA12_CELL_ROWSPAN, &cell->rowSpan, &cell->cellFlags);
  return Oa12ReadElement(
      reader, &c->tagStack, [](const XmlTagRecord &tag) { return Oa12IsMain(tag, kOa12TagTc); },
      [&](const XmlTagRecord &tag) -> int32_t {
        if (Oa12IsMain(tag, kOa12TagTxBody)) {
          cell->cellFlags |= OA12_CELL_TEXT;
          return Oa12ParseTXBODY(reader, &cell->cellText, 1, c);
        }
        if (Oa12IsMain(tag, kOa12TagTcPr)) return readCellPr(reader, cell, c);
        return kOa12SkipChild;
      });
}

// ---- a:tr ----

int32_t readRow(UTXMLReader *reader, Oa12Table *table, Oa12Context *c) {
  Oa12TableRow *row = nullptr;
  if (append(&table->rows, &row) != 0) return kNoRoom;
  // The row pointer stays good during this call, which appends to the row's cells and not to
  // table->rows.
  const int16_t status = Oa12ParseTableRow(reader, row, table->grid.count, c);
  if (status != 0) return status;
  const uint32_t height = static_cast<uint32_t>(row->rowHeight);
  // An unsigned sum that comes out smaller than it began has wrapped: 4294967000 + 500 gives 204.
  // The row is then refused and tableHeight keeps its old value.
  if (table->tableHeight + height < table->tableHeight) return kOa12Misnested;
  table->tableHeight += height;
  return 0;
}

}  // namespace

extern "C" {

// Expects a prepared record, as oa12ParseTableBlock makes it, because the readers append to its
// arrays and add to its height.
int16_t Oa12ParseTBL(UTXMLReader *reader, Oa12Table *table, Oa12Context *c) {
  if (reader == nullptr || table == nullptr || c == nullptr) return 15;
  return Oa12ReadElement(
      reader, &c->tagStack, [](const XmlTagRecord &tag) { return Oa12IsMain(tag, kOa12TagTbl); },
      [&](const XmlTagRecord &tag) -> int32_t {
        if (tag.namespaceGroup != kOa12GroupMain) return kOa12SkipChild;
        switch (tag.elementId) {
          case kOa12TagTblPr:
            return readTablePr(reader, table, c);
          case kOa12TagTblGrid:
            return readGrid(reader, table, c);
          case kOa12TagTr:
            return readRow(reader, table, c);
          default:
            return kOa12SkipChild;
        }
      });
}

int16_t Oa12ParseTableRow(UTXMLReader *reader, Oa12TableRow *row, uint32_t gridColumns, Oa12Context *c) {
  if (reader == nullptr || row == nullptr || c == nullptr) return 15;
  int32_t height = 0;
  // A negative height is no height; it must not spoil the table's sum.
  if (Oa12AttrNumber(reader, "h", &height) && height > 0) row->rowHeight = height;
  // Every a:tc uses one column of the budget whatever its gridSpan: with 3 columns and 5 cells,
  // the first three are kept and two are skipped without error. A row read before any grid has a
  // budget of 0 and keeps no cells.
  uint32_t budget = gridColumns;
  return Oa12ReadElement(
      reader, &c->tagStack, [](const XmlTagRecord &tag) { return Oa12IsMain(tag, kOa12TagTr); },
      [&](const XmlTagRecord &tag) -> int32_t {
        // Tested before the decrement below, so the unsigned budget cannot wrap.
        if (!Oa12IsMain(tag, kOa12TagTc) || budget < 1) return kOa12SkipChild;
        Oa12TableCell *cell = nullptr;
        if (append(&row->cells, &cell) != 0) return kNoRoom;
        --budget;
        return readCell(reader, cell, c);
      });
}

// Works from the inside out: the contents of the cells, then each row's cell array, then the rows,
// because each array holds the handles needed for the level below it. The style released here is
// the table's own copy, not the context's.
void Oa12DestroyTable(Oa12Table *table) {
  if (table == nullptr) return;
  Oa12DestroyListLevel(&table->tableTextStyle);
  Oa12DestroyTableStyle(&table->tableStyle);
  FUTArrayFree(&table->grid);
  auto *rows = static_cast<Oa12TableRow *>(table->rows.items);
  for (uint32_t r = 0; rows != nullptr && r < table->rows.count; ++r) {
    auto *cells = static_cast<Oa12TableCell *>(rows[r].cells.items);
    for (uint32_t i = 0; cells != nullptr && i < rows[r].cells.count; ++i) {
      Oa12DestroyTableStylePart(&cells[i].cellProps);
      Oa12DestroyTextData(&cells[i].cellText);
    }
    FUTArrayFree(&rows[r].cells);
  }
  FUTArrayFree(&table->rows);
}

}  // extern "C"

// Untyped way in to Oa12DestroyTable; the cast checks nothing, so the pointer must be to an
// Oa12Table.
void oa12DestroyTableContent(void *table) {
  Oa12DestroyTable(static_cast<Oa12Table *>(table));
}

int16_t oa12ParseTableBlock(UTXMLReader *reader, Oa12Shape *shape, Oa12Context *c) {
  constexpr int16_t kNoBlock = 30;
  SYSHANDLE block = SYSNativeAlloc(sizeof(Oa12Table));
  auto *table = block != 0 ? static_cast<Oa12Table *>(SYSNativeLock(block)) : nullptr;
  if (table == nullptr) {
    SYSNativeFree(block);
    return kNoBlock;
  }
  // Zeroing gives empty arrays and a height of 0, from which the readers build up.
  std::memset(table, 0, sizeof *table);
  // Zero would name the first style of the context, so "no style" needs its own value.
  table->styleIndex = OA12_NO_TABLE_STYLE;
  // The shape gets the block before parsing starts, so after a failed read the partly filled table
  // still has an owner that can release it.
  shape->kindBlock = block;
  const int16_t status = Oa12ParseTBL(reader, table, c);
  SYSNativeUnlock(block);
  return status;
}
