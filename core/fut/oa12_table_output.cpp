// The table step of shape output: the frame with the table's background, then
// the rows and cells, each cell merged once with the parts of its style and
// reported with its record and paragraphs.
#include <cstring>

#include "oa12_color.h"
#include "oa12_context.h"
#include "oa12_context_access.h"
#include "oa12_fill.h"
#include "oa12_line.h"
#include "oa12_shape.h"
#include "oa12_steps.h"
#include "oa12_style.h"
#include "oa12_table.h"
#include "oa12_table_internal.h"
#include "oa12_text.h"

namespace {

constexpr uint32_t kFrameFlags = 0x8000;
constexpr uint32_t kListResetAttribute = 93;
constexpr int kLevels = OA12_STYLE_LEVELS;

// EMU to twips in 0..65535: heights and counts that the host takes as 16 bits
// are clamped rather than wrapped.
uint32_t clampU16(int64_t v) {
  // For example -5 gives 0, 1440 stays 1440 and 70000 gives 65535.
  return v < 0 ? 0 : (v > 0xFFFF ? 0xFFFF : static_cast<uint32_t>(v));
}

template <class T>
T *items(const Oa12Array &a) {
  // The array carries an untyped pointer, so the caller must name the element type it really
  // holds. A null pointer comes back as null, and the loops here test for that before they index.
  return static_cast<T *>(a.items);
}

// Where a cell stands in its table.
struct CellPlace {
  // Indices count from 0, and `cells` is the number of cells in this row, not of grid columns. In
  // a table with one row that row is both first and last, and the same goes for a lone cell in its
  // row.
  uint32_t r, rows, c, cells;
  bool lastRow() const { return r + 1 == rows; }
  bool lastCell() const { return c + 1 == cells; }
};

// ---- merging the style parts ----

struct Merge {
  // Refers to the cell's own properties, so whatever is merged is written straight into the table
  // and stays there. `look` holds the table flags that say which parts of the style are switched
  // on.
  Oa12TableCellProps &cell;
  const Oa12TableStyle &style;
  uint32_t look;

  bool has(uint32_t flag) const { return (look & flag) != 0; }
  void apply(int part) {
    const Oa12TableCellProps &p = style.styleParts[part];
    if (p.present) Oa12InheritTableStylePart(&cell, &p);
  }
  // One field of the whole table, when the cell lacks `flag` and the part has `from`.
  bool lacks(const Oa12TableCellProps &whole, uint32_t flag, uint32_t from) const {
    // The two flags differ for borders, where a missing top line may come from the inside line.
    // When `flag` is a pair of on and off bits, either bit counts as a statement by the cell.
    return (cell.cellPropFlags & flag) == 0 && (whole.cellPropFlags & from) != 0;
  }
  void wholeLine(const Oa12TableCellProps &whole, uint32_t flag, int to, bool inside, uint32_t insideFlag,
                 int insideIndex) {
    // Inside the table the source is the inside line and the target is still the cell's side: in
    // row 1 a missing top takes borders[OA12_BORDER_INSIDE_H] but sets OA12_CELLP_TOP. If the
    // whole table has no inside line, the side stays unset and the outer line is not used instead.
    const uint32_t fromFlag = inside ? insideFlag : flag;
    if (!lacks(whole, flag, fromFlag)) return;
    Oa12CopyLine(&cell.borders[to], &whole.borders[inside ? insideIndex : to]);
    cell.cellPropFlags |= flag;
  }
  // Runs after the other parts, so it fills only what is still open. Of three rows, the middle one
  // takes the inside horizontal line for top and bottom, while row 0 takes the outer top and the
  // inside line below.
  void wholeTable(const CellPlace &at) {
    const Oa12TableCellProps &whole = style.styleParts[OA12_TSP_WHOLE_TBL];
    if (!whole.present) return;
    if (lacks(whole, OA12_CELLP_FILL, OA12_CELLP_FILL)) {
      Oa12CopyFill(&cell.cellFill, &whole.cellFill);
      cell.cellPropFlags |= OA12_CELLP_FILL;
    }
    wholeLine(whole, OA12_CELLP_TOP, OA12_BORDER_TOP, at.r > 0, OA12_CELLP_INSIDE_H, OA12_BORDER_INSIDE_H);
    wholeLine(whole, OA12_CELLP_BOTTOM, OA12_BORDER_BOTTOM, !at.lastRow(), OA12_CELLP_INSIDE_H, OA12_BORDER_INSIDE_H);
    wholeLine(whole, OA12_CELLP_LEFT, OA12_BORDER_LEFT, at.c > 0, OA12_CELLP_INSIDE_V, OA12_BORDER_INSIDE_V);
    wholeLine(whole, OA12_CELLP_RIGHT, OA12_BORDER_RIGHT, !at.lastCell(), OA12_CELLP_INSIDE_V, OA12_BORDER_INSIDE_V);
    // On and off are tested together, so a cell that says "not bold" keeps that against a bold
    // whole-table part.
    for (uint32_t bits : {OA12_CELLP_BOLD | OA12_CELLP_BOLD_OFF, OA12_CELLP_ITALIC | OA12_CELLP_ITALIC_OFF})
      if (lacks(whole, bits, bits)) cell.cellPropFlags |= whole.cellPropFlags & bits;
    // The field is a pointer to member, so one lambda serves margins, anchor, fonts and colour.
    // These are plainly assigned, unlike fills and lines, which go through their copy functions.
    auto value = [&](uint32_t flag, auto field) {
      if (!lacks(whole, flag, flag)) return;
      cell.*field = whole.*field;
      cell.cellPropFlags |= flag;
    };
    value(OA12_CELLP_ANCHOR, &Oa12TableCellProps::anchor);
    value(OA12_CELLP_MARL, &Oa12TableCellProps::marL);
    value(OA12_CELLP_MARR, &Oa12TableCellProps::marR);
    value(OA12_CELLP_MART, &Oa12TableCellProps::marT);
    value(OA12_CELLP_MARB, &Oa12TableCellProps::marB);
    value(OA12_CELLP_FONT, &Oa12TableCellProps::textFonts);
    value(OA12_CELLP_TEXT_COLOR, &Oa12TableCellProps::textColor);
    // Reached only when the style has a whole-table part. The flags may have come from the cell
    // itself or from any part merged before.
    if (cell.cellPropFlags != 0) cell.present = 1;
  }
};

// Odd parity with a truncating remainder: the row or column before the first
// band (-1) counts as odd.
bool oddBand(uint32_t index, bool afterHeader) {
  // With a header, row 0 gives -1, whose remainder is -1, so the test has to be "not 0" rather
  // than "equal to 1". Row 1 then gives 0 and starts the first band; without a header row 0 does.
  const int64_t n = static_cast<int64_t>(index) - (afterHeader ? 1 : 0);
  return n % 2 != 0;
}

// Parts are applied from the most specific to the most general: corner, row, column, row band,
// column band, whole table. Changing the order changes which part gets the first chance to supply
// a property.
void mergeStyle(Oa12TableCellProps &cell, const Oa12Table &table, const CellPlace &at) {
  Merge m{cell, table.tableStyle, table.tableFlags};
  const bool firstRow = m.has(OA12_TBL_FIRST_ROW), lastRow = m.has(OA12_TBL_LAST_ROW);
  const bool firstCol = m.has(OA12_TBL_FIRST_COL), lastCol = m.has(OA12_TBL_LAST_COL);
  // The last-row branch needs r > 0, so the only row of a table is treated as the first row and
  // never takes the last-row part. A corner needs both its row flag and its column flag.
  if (at.r > 0 && at.lastRow()) {
    if (at.c == 0 && lastRow && firstCol)
      m.apply(OA12_TSP_SW_CELL);
    else if (at.lastCell() && lastRow && lastCol)
      m.apply(OA12_TSP_SE_CELL);
    if (lastRow) m.apply(OA12_TSP_LAST_ROW);
  } else if (at.r == 0) {
    if (at.c == 0 && firstRow && firstCol)
      m.apply(OA12_TSP_NW_CELL);
    else if (at.lastCell() && firstRow && lastCol)
      m.apply(OA12_TSP_NE_CELL);
    if (firstRow) m.apply(OA12_TSP_FIRST_ROW);
  }
  // A lone cell in its row counts as first column when that flag is on, and as last column only
  // when it is off.
  if (at.c == 0 && firstCol)
    m.apply(OA12_TSP_FIRST_COL);
  else if (at.lastCell() && lastCol)
    m.apply(OA12_TSP_LAST_COL);
  // The last row is left out of the banding when it has a part of its own, but the first row is
  // not: with the first-row flag on, row 0 is also offered BAND2H, after its own part.
  if (m.has(OA12_TBL_BAND_ROW) && !(at.lastRow() && lastRow))
    m.apply(oddBand(at.r, firstRow) ? OA12_TSP_BAND2H : OA12_TSP_BAND1H);
  if (m.has(OA12_TBL_BAND_COL) && !(at.lastCell() && lastCol))
    m.apply(oddBand(at.c, firstCol) ? OA12_TSP_BAND2V : OA12_TSP_BAND1V);
  m.wholeTable(at);
}

// ---- the cell's text ----

struct FontId {
  // Pairs the flag that marks a font as stated with the field that holds it. The cell's fonts and
  // the run's fonts are the same type, so one member pointer reads from the one and writes to the
  // other.
  uint32_t charFlag;
  uint32_t Oa12FontRef::*id;
};
constexpr FontId kFontIds[] = {{OA12_CHAR_LATIN, &Oa12FontRef::latinFont},
                               {OA12_CHAR_EA, &Oa12FontRef::eaFont},
                               {OA12_CHAR_CS, &Oa12FontRef::csFont},
                               {OA12_CHAR_SYM, &Oa12FontRef::symFont},
                               {OA12_CHAR_JPAN, &Oa12FontRef::jpanFont}};

// Bold or italic of the cell, stated on or off, for a run that does not state it.
void takeStyleBit(Oa12CharProps &run, uint32_t cellFlags, uint32_t on, uint32_t off, uint32_t charFlag,
                  uint32_t styleBit) {
  // The flag is set for "off" as well as for "on", because it says that the run states the
  // property, while the style bit holds the value.
  if ((run.charFlags & charFlag) != 0 || (cellFlags & (on | off)) == 0) return;
  run.charFlags |= charFlag;
  if (cellFlags & on)
    run.charStyle |= styleBit;
  else
    run.charStyle &= ~styleBit;
}

// Precedence for a run is its own properties, then the cell's merged style, then the table's text
// style. Each step here marks what it fills in, so the later ones can tell it is taken.
void settleRun(Oa12CharProps &run, const Oa12TableCellProps &cell, const Oa12Table &table) {
  takeStyleBit(run, cell.cellPropFlags, OA12_CELLP_BOLD, OA12_CELLP_BOLD_OFF, OA12_CHAR_BOLD, OA12_STYLE_BOLD);
  takeStyleBit(run, cell.cellPropFlags, OA12_CELLP_ITALIC, OA12_CELLP_ITALIC_OFF, OA12_CHAR_ITALIC, OA12_STYLE_ITALIC);
  if (cell.cellPropFlags & OA12_CELLP_FONT) {
    for (const FontId &font : kFontIds) {
      const uint32_t id = cell.textFonts.*font.id;
      // A font id of 0 means the style names no font for that slot, so the run's slot stays open.
      if (id == 0 || (run.charFlags & font.charFlag) != 0) continue;
      run.fonts.*font.id = id;
      run.charFlags |= font.charFlag;
    }
  }
  if ((cell.cellPropFlags & OA12_CELLP_TEXT_COLOR) && (run.charFlags & OA12_CHAR_FILL) == 0) {
    // The old fill is destroyed before its fields are overwritten with a solid colour, and this
    // happens only when the run states no fill of its own.
    Oa12DestroyFill(&run.textFill);
    run.textFill.fillKind = OA12_FILL_SOLID;
    run.textFill.fillFlags = OA12_FILLF_COLOR;
    run.textFill.fillColor = cell.textColor;
    run.charFlags |= OA12_CHAR_FILL;
  }
  if (table.tableTextStyle.levelHasProps) Oa12InheritCharProps(&run, &table.tableTextStyle.defCharProps);
}

void settleText(Oa12TableCell &cell, const Oa12Table &table) {
  Oa12TextData &text = cell.cellText;
  auto *paras = items<Oa12Para>(text.paragraphs);
  if ((text.textFlags & OA12_TEXT_HAS_TEXT) == 0 || paras == nullptr || text.paragraphs.count == 0) return;
  for (uint32_t i = 0; i < text.paragraphs.count; ++i) {
    Oa12Para &para = paras[i];
    auto *runs = items<Oa12Run>(para.runs);
    if (text.textFlags & OA12_TEXT_LSTSTYLE) {
      // Level 0 is looked up as level 1, without changing the paragraph's own number. A level of
      // kLevels or more finds no list style.
      uint32_t level = para.paraLevel.levelNumber;
      if (level < 1) level = 1;
      if (level < kLevels && text.listStyle.levels[level].levelHasProps)
        Oa12InheritStyle(&para.paraLevel, &text.listStyle.levels[level]);
      // List style properties reach the runs by way of the paragraph level, so the paragraph has
      // to be merged first.
      for (uint32_t k = 0; runs != nullptr && k < para.runs.count; ++k)
        Oa12InheritCharProps(&runs[k].charProps, &para.paraLevel.defCharProps);
    }
    // Comes after the list style, which is thus offered to the runs ahead of the table style.
    for (uint32_t k = 0; runs != nullptr && k < para.runs.count; ++k)
      settleRun(runs[k].charProps, cell.cellProps, table);
  }
}

// Numbers continue from paragraph to paragraph of one cell, level by level.
void numberParagraphs(Oa12TextData &text) {
  // The result is written back into startAt, which afterwards holds the paragraph's own number.
  // Three paragraphs of one scheme and level that all start at 1 end up with 1, 2 and 3: the first
  // sets the counter to 1, the next get 1 + 1 and 2 + 1.
  uint32_t counter[kLevels] = {}, scheme[kLevels] = {}, start[kLevels] = {};
  auto *paras = items<Oa12Para>(text.paragraphs);
  for (uint32_t i = 0; paras != nullptr && i < text.paragraphs.count; ++i) {
    Oa12Para &para = paras[i];
    const uint32_t level = para.paraLevel.levelNumber;
    if (level >= kLevels) continue;
    Oa12ParaProps &props = para.paraLevel.paraProps;
    Oa12BulletProps &bullet = props.bullet;
    // A paragraph without a bullet breaks the list at its level. Scheme and start are remembered,
    // so the next matching paragraph gets 0 + startAt and begins anew.
    if ((props.paraFlags & OA12_PARA_BULLET) == 0) {
      counter[level] = 0;
      continue;
    }
    // A numbered paragraph without text, or a bullet of another kind, neither advances nor resets
    // its own level, but it still resets the deeper ones below.
    if (bullet.bulletKind == 1 && para.hasText) {
      if (scheme[level] == bullet.autoNumScheme) {
        if (start[level] == bullet.startAt) {
          const uint32_t next = counter[level] + bullet.startAt;
          bullet.startAt = static_cast<uint16_t>(next > 0xFFFF ? 0xFFFF : next);
          ++counter[level];
        } else {
          // A different start value opens a new list: the paragraph keeps its startAt as its
          // number, and the counter stands at 1 for the one after it.
          start[level] = bullet.startAt;
          counter[level] = 1;
        }
      } else {
        scheme[level] = bullet.autoNumScheme;
        start[level] = bullet.startAt;
        counter[level] = 1;
      }
    }
    // An item at this level makes sublists start over, so the second level counts from its start
    // again under each new parent.
    for (uint32_t deeper = level + 1; deeper < kLevels; ++deeper) counter[deeper] = 0;
  }
}

// Properties are merged before the text is settled, because the runs read them. The cells to the
// left and above must be settled already, which the row by row walk in outputRows ensures.
void settleCell(Oa12Table &table, const CellPlace &at) {
  auto *rows = items<Oa12TableRow>(table.rows);
  auto *cells = items<Oa12TableCell>(rows[at.r].cells);
  Oa12TableCell &cell = cells[at.c];
  mergeStyle(cell.cellProps, table, at);
  if (cell.cellFlags & OA12_CELL_TEXT) {
    settleText(cell, table);
    numberParagraphs(cell.cellText);
  }
  // A merged cell takes the properties of its neighbour, which may itself have copied them, so
  // those of the first cell pass along the whole merge. Its text has been settled with its own
  // properties by then.
  if ((cell.cellFlags & OA12_CELL_HMERGE) && at.c > 0) {
    Oa12CopyTableStylePart(&cell.cellProps, &cells[at.c - 1].cellProps);
  } else if ((cell.cellFlags & OA12_CELL_VMERGE) && at.r >= 1) {
    const Oa12TableRow &above = rows[at.r - 1];
    // Rows may differ in length; with no cell above, this one keeps its own properties.
    if (at.c < above.cells.count && above.cells.items != nullptr)
      Oa12CopyTableStylePart(&cell.cellProps, &items<Oa12TableCell>(above.cells)[at.c].cellProps);
  }
  // The mark lives in the table, so a cell is merged and numbered once even if the table is output
  // again.
  cell.cellFlags |= OA12_CELL_SETTLED;
}

// ---- the cell record ----

int64_t gridWidth(const Oa12Table &table, uint32_t column, uint32_t span) {
  // The sum is in EMU and 64 bits wide. Columns beyond the grid add nothing: with a grid of 100,
  // 200 and 300, column 1 with span 2 gives 500 and column 2 with span 5 gives 300.
  const auto *grid = items<int32_t>(table.grid);
  int64_t width = 0;
  for (uint32_t k = column; grid != nullptr && k < table.grid.count && k < column + span; ++k) width += grid[k];
  return width;
}

// A picture fills the cell it is in: the brush is sized from a stand-in shape
// with the cell's extent, and the table shape is current again afterwards.
Oa12Brush cellBrush(const Oa12TableCell &cell, const Oa12Table &table, const Oa12TableRow &row, uint32_t column,
                    Oa12Context *c, HostFunctionTable *t) {
  // The context is pointed at a local shape while the brush is made, so the old pointer has to be
  // put back before returning or it would be left dangling. The width covers the spanned columns,
  // the height only this row.
  Oa12Shape *tableShape = c->currentShape;
  Oa12Shape stand{};
  const uint32_t span = (cell.cellFlags & OA12_CELL_GRIDSPAN) ? static_cast<uint32_t>(cell.gridSpan) : 1;
  const int64_t width = gridWidth(table, column, span);
  stand.xfrm.extCx = static_cast<uint32_t>(width > UINT32_MAX ? UINT32_MAX : width);
  stand.xfrm.extCy = static_cast<uint32_t>(row.rowHeight);
  c->currentShape = &stand;
  const Oa12Brush brush = Oa12SetupFillBrush(&cell.cellProps.cellFill, c, t);
  c->currentShape = tableShape;
  return brush;
}

// One entry for each side of a cell: the property that says the line is there, the record bit that
// reports it, and where it is read and written. Inside lines have no entry, since wholeLine puts
// them on the sides.
struct RecordBorder {
  uint32_t propFlag;
  uint32_t recordFlag;
  int index;
  Oa12CellBorderSlot Oa12TableCellRecord::*slot;
};
constexpr RecordBorder kRecordBorders[] = {
    {OA12_CELLP_LEFT, OA12_CELLR_LEFT, OA12_BORDER_LEFT, &Oa12TableCellRecord::left},
    {OA12_CELLP_RIGHT, OA12_CELLR_RIGHT, OA12_BORDER_RIGHT, &Oa12TableCellRecord::right},
    {OA12_CELLP_TOP, OA12_CELLR_TOP, OA12_BORDER_TOP, &Oa12TableCellRecord::top},
    {OA12_CELLP_BOTTOM, OA12_CELLR_BOTTOM, OA12_BORDER_BOTTOM, &Oa12TableCellRecord::bottom}};

struct RecordMargin {
  uint32_t propFlag;
  uint32_t recordFlag;
  int32_t Oa12TableCellProps::*value;
  int32_t Oa12TableCellRecord::*slot;
};
constexpr RecordMargin kRecordMargins[] = {
    {OA12_CELLP_MARL, OA12_CELLR_MARL, &Oa12TableCellProps::marL, &Oa12TableCellRecord::marL},
    {OA12_CELLP_MARR, OA12_CELLR_MARR, &Oa12TableCellProps::marR, &Oa12TableCellRecord::marR},
    {OA12_CELLP_MART, OA12_CELLR_MART, &Oa12TableCellProps::marT, &Oa12TableCellRecord::marT},
    {OA12_CELLP_MARB, OA12_CELLR_MARB, &Oa12TableCellProps::marB, &Oa12TableCellRecord::marB}};

// Only sets fields and adds bits, so the record must come in zeroed. `spanCounter` belongs to the
// caller and carries a column span from one cell to the next.
void fillRecord(Oa12TableCellRecord &rec, const Oa12TableCell &cell, const Oa12Table &table, const Oa12TableRow &row,
                uint32_t column, uint32_t &spanCounter, Oa12Context *c, HostFunctionTable *t) {
  const Oa12TableCellProps &props = cell.cellProps;
  rec.recordSize = OA12_CELL_RECORD_SIZE;
  // A margin the document gives is sent even when it is 0, so that the host
  // does not put its own default in its place.
  for (const RecordMargin &m : kRecordMargins) {
    // A positive margin is sent with or without its flag, a zero only with it, and a negative one
    // not at all.
    const int32_t value = props.*m.value;
    if (value > 0 || ((props.cellPropFlags & m.propFlag) && value == 0)) {
      rec.*m.slot = value;
      rec.recordFlags |= m.recordFlag;
    }
  }
  // This is the width of one grid column even for a spanning cell; the span is told by the merge
  // bits.
  rec.width = oa12EmuToTwips(gridWidth(table, column, 1));
  rec.recordFlags |= OA12_CELLR_WIDTH;
  // Marks the cells of a span except its last. With a gridSpan of 3 the counter starts at 2: this
  // cell and the next get the bit, and the third finds 0.
  if (cell.cellFlags & OA12_CELL_GRIDSPAN) spanCounter = static_cast<uint32_t>(cell.gridSpan) - 1;
  if (spanCounter > 0) {
    rec.mergeBits |= OA12_MERGE_SPANS_ON;
    --spanCounter;
  }
  if (cell.cellFlags & OA12_CELL_ROWSPAN) rec.mergeBits |= OA12_MERGE_ROWSPAN;
  if (cell.cellFlags & OA12_CELL_HMERGE) rec.mergeBits |= OA12_MERGE_HMERGE;
  if (cell.cellFlags & OA12_CELL_VMERGE) rec.mergeBits |= OA12_MERGE_VMERGE;
  if (rec.mergeBits != 0) rec.recordFlags |= OA12_CELLR_MERGE;
  rec.anchor = props.anchor;
  rec.recordFlags |= OA12_CELLR_ANCHOR;
  if (props.cellPropFlags & OA12_CELLP_FILL) {
    rec.brush = cellBrush(cell, table, row, column, c, t);
    // A brush with transparency is reported by its flag alone. Otherwise an opaque colour is given
    // too: the resolved one for a solid fill, white for the other kinds. Unset and empty fills
    // leave opaqueFill at 0.
    if (rec.brush.transparency != 0) {
      rec.recordFlags |= OA12_CELLR_TRANSPARENT;
    } else {
      rec.recordFlags |= OA12_CELLR_OPAQUE;
      const uint32_t kind = props.cellFill.fillKind;
      if (kind != OA12_FILL_UNSET && kind != OA12_FILL_NONE) {
        rec.opaqueFill = 1;
        rec.fillColor = kind == OA12_FILL_SOLID ? Oa12ResolveColor(props.cellFill.fillColor, c) : 0xFFFFFFu;
      }
    }
  }
  for (const RecordBorder &b : kRecordBorders) {
    if ((props.cellPropFlags & b.propFlag) == 0) continue;
    Oa12MakeCellBorder(&(rec.*b.slot).border, &props.borders[b.index], c);
    rec.recordFlags |= b.recordFlag;
  }
  if (cell.cellFlags & OA12_CELL_TEXT) {
    const uint32_t direction = cell.cellText.textDirection;
    // Only these two directions turn the text; for others no rotation is reported.
    if (direction == 4 || direction == 5) {
      rec.rotation = direction == 4 ? 90 : 270;
      rec.recordFlags |= OA12_CELLR_ROTATION;
    }
  }
}

void outputParagraphs(Oa12TableCell &cell, Oa12Context *c, HostFunctionTable *t) {
  const HostWord w1 = c->hostWord1, w2 = c->hostWord2;
  auto *paras = items<Oa12Para>(cell.cellText.paragraphs);
  const uint32_t count = paras != nullptr ? cell.cellText.paragraphs.count : 0;
  // Cleared first, so that bits found after the loop stem from this cell's paragraphs.
  c->listResetMask = 0;
  for (uint32_t i = 0; i < count; ++i) {
    Oa12OutputParagraph(&paras[i], c, t);
    const bool last = i + 1 == count;
    // Breaks stand between paragraphs, and a last one without text gets its own if it is not
    // alone. Three paragraphs give two breaks, or three when the last is empty; a single paragraph
    // gives none.
    if (!last || (count >= 2 && paras[i].hasText == 0)) t->HostBreak(HOST_BREAK_PARAGRAPH, 0, w1, w2);
  }
  if (c->listResetMask == 0) return;
  // List levels are reset after the last paragraph is closed. If that one is empty, no further
  // break is sent here.
  if (count > 0 && paras[count - 1].hasText) t->HostBreak(HOST_BREAK_PARAGRAPH, 0, w1, w2);
  for (uint32_t level = 0; level < kLevels; ++level)
    if (c->listResetMask & (1u << level)) t->HostSetAttribute(kListResetAttribute, kLevels, level, 0, w1, w2);
  c->listResetMask = 0;
}

void outputRows(Oa12Table &table, Oa12Context *c, HostFunctionTable *t) {
  const HostWord w1 = c->hostWord1, w2 = c->hostWord2;
  auto *rows = items<Oa12TableRow>(table.rows);
  for (uint32_t r = 0; rows != nullptr && r < table.rows.count; ++r) {
    Oa12TableRow &row = rows[r];
    auto *cells = items<Oa12TableCell>(row.cells);
    const uint32_t count = cells != nullptr ? row.cells.count : 0;
    t->HostBeginTableRow(0, clampU16(oa12EmuToTwips(row.rowHeight)), 2, 0, 1, clampU16(count), w1, w2);
    // Starts at 0 for each row, so a span wider than the row does not run on into the next one.
    uint32_t spanCounter = 0;
    for (uint32_t i = 0; i < count; ++i) {
      // Settling comes before the record is filled, which reads the merged properties. It is done
      // on the way, row by row and left to right, as merged cells rely on earlier ones.
      if ((cells[i].cellFlags & OA12_CELL_SETTLED) == 0) settleCell(table, CellPlace{r, table.rows.count, i, count});
      Oa12TableCellRecord rec{};
      fillRecord(rec, cells[i], table, row, i, spanCounter, c, t);
      t->HostBeginTableCell(&rec, w1, w2);
      if (cells[i].cellFlags & OA12_CELL_TEXT) outputParagraphs(cells[i], c, t);
      // Sent for merged cells as well, so that each begun cell is ended.
      t->HostBreak(HOST_BREAK_CELL, 0, w1, w2);
    }
    t->HostBreak(HOST_BREAK_ROW, 0, w1, w2);
  }
}

}  // namespace

// The cell properties, runs and numbers are settled in place in the locked block, so they outlast
// this call. Past the lock there is no early return, which keeps lock and unlock paired.
void oa12OutputTable(Oa12Shape *s, Oa12Context *c, HostFunctionTable *t) {
  if (s == nullptr || c == nullptr || t == nullptr || s->kindBlock == 0) return;
  auto *table = static_cast<Oa12Table *>(SYSNativeLock(s->kindBlock));
  if (table == nullptr) return;
  const HostWord w1 = c->hostWord1, w2 = c->hostWord2;
  const Oa12Xfrm &x = s->xfrm;
  Oa12TextFrameRecord frame{};
  frame.left = oa12ShapeTwips(*s, x.offX);
  frame.top = oa12ShapeTwips(*s, x.offY);
  // The offset is widened to 64 bits before the extent is added, so the sum cannot overflow 32
  // bits.
  frame.right = oa12ShapeTwips(*s, static_cast<int64_t>(x.offX) + x.extCx);
  frame.bottom = oa12ShapeTwips(*s, static_cast<int64_t>(x.offY) + x.extCy);
  frame.frameFlags = kFrameFlags;
  const Oa12Fill &background = table->tableStyle.tblBgFill;
  if (background.fillKind != OA12_FILL_UNSET) {
    Oa12OutputFill(&background, c, t);
    // Sends just the first 16 bytes of the frame record as the rectangle, which relies on the four
    // edges standing at its front. It goes out before the table, so that cells are drawn over the
    // background.
    t->HostPutDrawingRecord(OA12_DR_RECT, 16, &frame, w1, w2);
  }
  // Frame, table property and table open in this order and close in reverse after the rows.
  t->HostPutDrawingRecord(OA12_TEXT_FRAME_RECORD, sizeof frame, &frame, w1, w2);
  t->HostPutProperty(OA12_PROP_TABLE_BEGIN, 0, nullptr, w1, w2);
  Oa12TableRecord record{};
  record.rightToLeft = (table->tableFlags & OA12_TBL_RTL) ? 1 : 0;
  t->HostBeginTable(&record, w1, w2);
  outputRows(*table, c, t);
  t->HostEndTable(w1, w2);
  t->HostPutProperty(OA12_PROP_TABLE_END, 0, nullptr, w1, w2);
  t->HostPutDrawingRecord(OA12_TEXT_FRAME_END, 0, nullptr, w1, w2);
  SYSNativeUnlock(s->kindBlock);
}
