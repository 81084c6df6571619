// Data cells of the chart's data table: each cell is bracketed by drawing
// records 1024 and 1025 and holds text, a number with its number format, or a
// reference to a workbook cell.
#include <algorithm>

#include "oa12_chart_internal.h"

namespace {

constexpr uint32_t kCellBegin = 1024;
constexpr uint32_t kCellEnd = 1025;
constexpr uint32_t kRunUnits = 2048;
constexpr uint32_t kReferenceNumberFormat = 92;

}  // namespace

// A bare marker with no payload. Records that carry data go through oa12ChartRecord.
void oa12ChartDrawingRecord(Oa12ChartOutputContext *o, uint32_t number) {
  o->hostTable->HostPutDrawingRecord(number, 0, nullptr, o->context->hostWord1, o->context->hostWord2);
}

void oa12ChartSpecialChar(Oa12ChartOutputContext *o, uint32_t code) {
  o->hostTable->HostPutSpecialChar(code, o->context->hostWord1, o->context->hostWord2);
}

// Must be paired with oa12ChartCellEnd. The record that closes a cell is separate from the special
// character kOa12ChartCellEnd, which text and number cells send just before it.
void oa12ChartCellBegin(Oa12ChartOutputContext *o) {
  oa12ChartDrawingRecord(o, kCellBegin);
}
void oa12ChartCellEnd(Oa12ChartOutputContext *o) {
  oa12ChartDrawingRecord(o, kCellEnd);
}

// Goes before the characters or the number of a cell. OA12_CHART_NONE as style makes no style call
// at all.
void oa12ChartTextStart(Oa12ChartOutputContext *o, uint32_t textStyleId) {
  HostFunctionTable *t = o->hostTable;
  t->HostSetCharSet(HOST_CHARSET_UTF16, o->context->hostWord1, o->context->hostWord2);
  if (textStyleId != OA12_CHART_NONE) t->HostSetTextStyle(textStyleId, o->context->hostWord1, o->context->hostWord2);
}

// A terminated text of a chart buffer from `offset`, in runs of at most 2048
// units: a tab and a CR LF pair end the run and go as special characters; a
// lone CR is dropped. An offset outside the buffer sends nothing.
void oa12ChartSendText(Oa12ChartOutputContext *o, const Oa12ChartTextBuffer *text, uint32_t offset) {
  if (!text || !text->units || offset >= text->used) return;
  const uint16_t *s = text->units + offset;
  // Bounds the scan to the used part of the buffer, so a text that lacks its terminator still ends
  // there.
  const uint32_t limit = text->used - offset;
  uint16_t run[kRunUnits];
  uint32_t n = 0;
  // Sends what has gathered and empties the run. Nothing goes out for an empty run, so two tabs in
  // a row cause no empty call between them.
  const auto send = [&]() {
    if (n) o->hostTable->HostPutChars(run, n, HOST_CHARSET_UTF16, o->context->hostWord1, o->context->hostWord2);
    n = 0;
  };
  for (uint32_t i = 0; i < limit && s[i] != 0; ++i) {
    // The look at the next unit is bounded too, so a CR as the last unit counts as a lone one.
    if (s[i] == '\t' || (s[i] == '\r' && i + 1 < limit && s[i + 1] == '\n')) {
      // The run goes first to keep the order: "A", tab, "B", CR, LF, "C" is sent as A, tab, B,
      // line break, C. A lone LF stays in the run as an ordinary unit.
      send();
      oa12ChartSpecialChar(o, s[i] == '\t' ? kOa12ChartTab : kOa12ChartLineBreak);
      if (s[i] == '\r') ++i;
      continue;
    }
    if (s[i] == '\r') continue;
    run[n++] = s[i];
    // Flushed as soon as it is full, so the store above always has room.
    if (n == kRunUnits) send();
  }
  send();
}

// A number cell: the value of a point or category with its number format.
void oa12ChartNumberCell(Oa12ChartOutputContext *o, uint32_t textStyleId, uint32_t numberFormatId, uint32_t kind,
                         const Oa12ChartNumberValue &value) {
  oa12ChartCellBegin(o);
  oa12ChartTextStart(o, textStyleId);
  // The format reference has to come before the number it applies to.
  HostFunctionTable *t = o->hostTable;
  if (numberFormatId != OA12_CHART_NONE)
    t->HostPutReference(kReferenceNumberFormat, 0, numberFormatId, 0, o->context->hostWord1, o->context->hostWord2);
  t->HostPutNumber(kind, 0, &value, o->context->hostWord1, o->context->hostWord2);
  oa12ChartSpecialChar(o, kOa12ChartCellEnd);
  oa12ChartCellEnd(o);
}

// A workbook cell reference with what is given of style and format.
void oa12ChartCellRef(Oa12ChartOutputContext *o, const Oa12ChartCellRef &cell, uint32_t textStyleId,
                      uint32_t numberFormatId) {
  // Bit 0x1 says a style is given, 0x2 a number format, 0x8 that no format is given. Style and
  // format make 3, format alone 2, style alone 9, neither 8.
  const uint32_t kind =
      (textStyleId != OA12_CHART_NONE ? 0x1u : 0u) | (numberFormatId != OA12_CHART_NONE ? 0x2u : 0x8u);
  oa12ChartCellBegin(o);
  o->hostTable->HostPutCellRef(&cell, textStyleId, numberFormatId, kind, o->context->hostWord1, o->context->hostWord2);
  oa12ChartCellEnd(o);
}

// Where the ranges have no n-th cell, a cell holding only the end character is written, so the
// cells after it keep their place.
void Oa12ChartOutputNthCellRef(uint32_t n, const Oa12ChartCellRanges *ranges, uint32_t textStyleId,
                               uint32_t numberFormatId, Oa12ChartOutputContext *o) {
  Oa12ChartCellRef cell{};
  if (Oa12ChartRangeCell(ranges, n, &cell)) {
    oa12ChartCellRef(o, cell, textStyleId, numberFormatId);
    return;
  }
  oa12ChartCellBegin(o);
  oa12ChartSpecialChar(o, kOa12ChartCellEnd);
  oa12ChartCellEnd(o);
}

// Writes the content without the surrounding cell records, so that several points can share one
// cell. An index outside the points sends only the end character.
void Oa12ChartOutputStrPoint(const Oa12ChartTextBuffer *text, const Oa12ChartStringPoints *points, uint32_t index,
                             uint32_t textStyleId, Oa12ChartOutputContext *o) {
  if (points && index < points->count) {
    const Oa12ChartStringPoint &p = points->points[index];
    if ((p.flags & OA12_CHART_POINT_CELL) && oa12ChartCellRefs(o)) {
      const Oa12ChartCellRef cell{p.sheet, p.row, p.column};
      const bool styled = textStyleId != OA12_CHART_NONE;
      // The values 9 and 8 follow the bits of oa12ChartCellRef with no number format given. A
      // missing style is passed as 0. No end character follows a reference.
      o->hostTable->HostPutCellRef(&cell, styled ? textStyleId : 0, 0, styled ? 9 : 8, o->context->hostWord1,
                                   o->context->hostWord2);
      return;
    }
    if (p.flags & OA12_CHART_POINT_TEXT) {
      oa12ChartTextStart(o, textStyleId);
      oa12ChartSendText(o, text, p.textOffset);
    }
  }
  oa12ChartSpecialChar(o, kOa12ChartCellEnd);
}

void Oa12ChartOutputStrPointCell(const Oa12ChartTextBuffer *text, const Oa12ChartStringPoints *points, uint32_t index,
                                 uint32_t textStyleId, Oa12ChartOutputContext *o) {
  oa12ChartCellBegin(o);
  Oa12ChartOutputStrPoint(text, points, index, textStyleId, o);
  oa12ChartCellEnd(o);
}

// Writes one cell for point idx from the caches that kinds names, numeric before text before
// multi-level, and nothing if it names none. The caches must already be sorted for the lookups by
// index.
void Oa12ChartOutputDataCell(uint32_t idx, uint32_t kinds, uint32_t textStyleId, uint32_t numberFormatId,
                             Oa12ChartOutputContext *o) {
  if (kinds & (kOa12CacheNumRef | kOa12CacheNumLit)) {
    // Not const: the format id is stored back, so the definition happens at the first cell and the
    // later cells of the same cache reuse it.
    Oa12ChartNumericData &data = o->numericData;
    // The cache's own format, defined once for all its cells.
    if (data.numberFormatOffset >= 0 && data.numberFormatId == OA12_CHART_NONE &&
        uint64_t(data.numberFormatOffset) + data.numberFormatLength < o->textBuffer.used)
      data.numberFormatId = Oa12ChartDefineNumberFormat(
          data.numberFormatLength, o->textBuffer.units + data.numberFormatOffset, o->context, o->hostTable);
    // The cache's own format wins; the caller's is only a fallback.
    const uint32_t format = data.numberFormatId != OA12_CHART_NONE ? data.numberFormatId : numberFormatId;
    if (data.ranges.count && oa12ChartCellRefs(o)) {
      Oa12ChartOutputNthCellRef(idx, &data.ranges, textStyleId, format, o);
      return;
    }
    const int32_t at = Oa12ChartFindNumPoint(idx, &data);
    // A pt without a value is a missing point.
    if (at >= 0 && data.points[at].kind != OA12_CHART_NUMBER_NONE) {
      oa12ChartNumberCell(o, textStyleId, format, data.points[at].kind, data.points[at].value);
    } else if (kinds & kOa12CacheNumLit) {
      // A literal without this point shows its position instead, so idx 0 becomes 1.
      Oa12ChartNumberValue number{};
      number.integer = idx + 1;
      oa12ChartNumberCell(o, textStyleId, format, OA12_CHART_NUMBER_U32, number);
    } else {
      // A referenced cache without the point gives an empty cell, which keeps later cells aligned
      // with their points.
      oa12ChartCellBegin(o);
      oa12ChartCellEnd(o);
    }
    return;
  }
  const Oa12ChartStringPoints &points = o->stringPoints;
  if (kinds & (kOa12CacheStrRef | kOa12CacheStrLit)) {
    Oa12ChartOutputStrPointCell(&o->textBuffer, &points, Oa12ChartFindStrPoint(idx, 0, &points), textStyleId, o);
    return;
  }
  if (kinds & kOa12CacheMultiLevel) {
    // One cell with every level of the category, a line break between them.
    oa12ChartCellBegin(o);
    uint32_t at = Oa12ChartFindStrPoint(idx, 0, &points);
    Oa12ChartOutputStrPoint(&o->textBuffer, &points, at, textStyleId, o);
    // Each search starts just after the last hit, so hits at 4 and 5 give both texts and then
    // stop. The first test keeps at + 1 from being formed when nothing was found.
    while (at != OA12_CHART_NONE && (at = Oa12ChartFindStrPoint(idx, at + 1, &points)) != OA12_CHART_NONE) {
      oa12ChartSpecialChar(o, kOa12ChartLineBreak);
      Oa12ChartOutputStrPoint(&o->textBuffer, &points, at, textStyleId, o);
    }
    oa12ChartCellEnd(o);
  }
}

// Replays one entry of the chart-wide table. An entry number past the table writes nothing, not
// even an empty cell. The numberFormatId argument overrides the recorded format only for cell
// references; number entries use their own.
void Oa12ChartOutputCategoryCell(uint32_t entry, uint32_t textStyleId, uint32_t numberFormatId,
                                 Oa12ChartOutputContext *o) {
  const Oa12ChartRecord *r = o->chartRecord;
  if (!r || !r->categories || entry >= r->categoryCount) return;
  const Oa12ChartCategoryCell &c = r->categories[entry];
  switch (c.kind) {
    case OA12_CATEGORY_CELL:
      oa12ChartCellRef(o, {c.sheet, c.row, c.column}, textStyleId,
                       numberFormatId != OA12_CHART_NONE ? numberFormatId : c.numberFormatId);
      return;
    case OA12_CATEGORY_NUMBER:
      oa12ChartNumberCell(o, textStyleId, c.numberFormatId, c.numberKind, c.value);
      return;
    case OA12_CATEGORY_TEXT:
      oa12ChartCellBegin(o);
      oa12ChartTextStart(o, textStyleId);
      // Read from the chart's own text buffer, where the category was copied when it was recorded.
      // The output context's buffer is reset for each series and no longer holds it.
      oa12ChartSendText(o, &r->textBuffer, c.textOffset);
      oa12ChartSpecialChar(o, kOa12ChartCellEnd);
      oa12ChartCellEnd(o);
      return;
    default:
      // Blank and empty categories keep their place as empty cells.
      oa12ChartCellBegin(o);
      oa12ChartCellEnd(o);
      return;
  }
}
