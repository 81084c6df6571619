// The chart code's own records and functions: the output context that every
// chart reader and writer receives, the numeric data of a cache, the data-label
// records of a series, and the readers and writers of series data, number
// formats, data cells, categories and chart text styles.
#ifndef QV_OA12_CHART_INTERNAL_H
#define QV_OA12_CHART_INTERNAL_H

#include <cstdint>

#include "oa12_attr.h"
#include "oa12_chart.h"
#include "oa12_fill.h"
#include "oa12_line.h"
#include "oa12_parse_loop.h"
#include "oa12_shape.h"
#include "oa12_tagmaps.h"

// ---- numeric data --------------------------------------------------------

// The point carries the idx its pt gave.
constexpr uint16_t kOa12ChartPointIndexed = 0x1;

struct Oa12ChartNumericPoint {
  uint32_t idx;
  uint16_t flags;
  Oa12ChartNumberValue value;
  uint16_t kind;  // OA12_CHART_NUMBER_*
};

// ptCount as "not given".
constexpr uint32_t kOa12ChartNoCount = 0xFFFFFFFFu;
// The HostSlot24 code that tells the host points of the chart were left out.
constexpr uint32_t kOa12ChartLostPoints = 9;

// A numeric cache (numRef, numLit) as read. sortedCount as for string points.
struct Oa12ChartNumericData {
  int32_t numberFormatOffset;   // -1 none; into the output context's text buffer
  uint32_t numberFormatLength;  // units
  uint32_t numberFormatId;      // OA12_CHART_NONE until defined
  Oa12ChartCellRanges ranges;
  SYSHANDLE pointsHandle;
  Oa12ChartNumericPoint *points;
  uint32_t pointCapacity;
  uint32_t pointCount;
  uint32_t highestIndex;  // the largest idx of this cache's points
  uint32_t ptCount;       // the cache's ptCount, kOa12ChartNoCount when absent
  uint32_t sortedCount;
};

// ---- data labels (filled by the data-label reader) ----------------------------

// Label record flags.
constexpr uint32_t kOa12LabelsOwnText = 0x1;
constexpr uint32_t kOa12LabelsOwnTextProps = 0x2;
constexpr uint32_t kOa12LabelsOwnSettings = 0x4;
constexpr uint32_t kOa12LabelsDeleted = 0x80000000u;
// Label entry flags.
constexpr uint32_t kOa12LabelEntryTextProps = 0x1;
constexpr uint32_t kOa12LabelEntryTx = 0x2;
constexpr uint32_t kOa12LabelEntryRich = 0x4;

// One dLbl of a series. The points of its tx/strRef are the output
// context's string points from firstStringPoint on, stringPointCount of them.
struct Oa12ChartLabelEntry {
  uint32_t entryFlags;
  uint32_t entryWord;
  int32_t idx;  // -1 until read
  int32_t rotation;
  Oa12TextData richBody;
  Oa12TextData textPropertiesBody;
  uint32_t firstStringPoint;
  uint32_t stringPointCount;
};

// The dLbls of one series.
struct Oa12ChartLabelRecord {
  uint32_t flagWord;
  SYSHANDLE entriesHandle;
  Oa12ChartLabelEntry *entries;
  uint32_t entryCapacity;
  uint32_t entryCount;
  uint32_t numberFormatId;  // OA12_CHART_NONE when none
  Oa12TextData textBody;
};

// ---- the output context -------------------------------------------------------

// Series flags.
constexpr uint32_t kOa12SeriesLabelPositionTaken = 0x1;
constexpr uint32_t kOa12SeriesHasCategories = 0x2;  // a cat or xVal element was seen

// The dedup index of the chart's category table for one output call: slots of
// entry number + 1 (0 empty), covering the first `indexed` entries.
struct Oa12ChartCategoryIndex {
  SYSHANDLE handle;
  uint32_t *slots;
  uint32_t slotCount;  // a power of two, or 0 before the first use
  uint32_t indexed;
};

// Made zero-filled at each entry into chart output; its storage is released
// (Oa12ChartReleaseOutputContext) when that call returns.
struct Oa12ChartOutputContext {
  HostFunctionTable *hostTable;
  Oa12Context *context;
  Oa12Shape *shape;
  Oa12ChartRecord *chartRecord;
  // Per series.
  uint32_t seriesFlags;
  uint32_t labelFlags;
  uint32_t textStyleId;
  uint32_t valuesNumberFormatId;
  uint32_t bubbleNumberFormatId;
  XmlReaderState categoryState;  // at the start tag of cat or xVal
  uint32_t pointCount;
  // The cache being read.
  Oa12ChartTextBuffer textBuffer;
  Oa12ChartStringPoints stringPoints;
  Oa12ChartNumericData numericData;
  Oa12ChartCategoryIndex categoryIndex;
};

// The chart record of a shape, locked, or null when there is none.
inline Oa12ChartRecord *oa12ChartLock(const Oa12Shape *shape) {
  if (!shape || !shape->kindBlock) return nullptr;
  return static_cast<Oa12ChartRecord *>(SYSNativeLock(shape->kindBlock));
}

// An output context for the chart of `shape`, whose record is locked at
// `record`; the caches start empty.
void Oa12ChartInitOutputContext(Oa12ChartOutputContext *output, Oa12Shape *shape, Oa12ChartRecord *record,
                                Oa12Context *context, HostFunctionTable *host);
// Frees the storage of the caches and of the category index.
void Oa12ChartReleaseOutputContext(Oa12ChartOutputContext *output);

// Special characters of chart cells, and the HostSlot24 code for a host that
// gave no character buffer.
constexpr uint32_t kOa12ChartTab = 1;
constexpr uint32_t kOa12ChartLineBreak = 5;
constexpr uint32_t kOa12ChartCellEnd = 13;
constexpr uint32_t kOa12ChartNoCharBuffer = 30;

// Whether the host wants workbook references for resolved caches.
inline bool oa12ChartCellRefs(const Oa12ChartOutputContext *output) {
  return (output->context->options & OA12_OPT_CHART_CELL_REFS) != 0;
}

// Points a chart may still take once `used` are taken: OA12_CHART_MAX_CHART_POINTS in all.
inline uint32_t oa12ChartPointRoom(uint32_t used) {
  return used < OA12_CHART_MAX_CHART_POINTS ? OA12_CHART_MAX_CHART_POINTS - used : 0;
}

// Tells the host that points of the chart were left out.
inline void oa12ChartLostPoints(const Oa12ChartOutputContext *output) {
  const Oa12Context *c = output ? output->context : nullptr;
  if (c && output->hostTable) output->hostTable->HostSlot24(kOa12ChartLostPoints, c->hostWord1, c->hostWord2);
}

// Status of a failed growth of a chart array or text.
constexpr int16_t kOa12ChartNoMemory = -102;
// Status of a range formula without a callback.
constexpr int16_t kOa12ChartNoCallback = -103;

// What a start-tag handler of oa12ChartReadContent answers besides a status:
// it has read the element through its end tag itself.
constexpr int32_t kOa12ChartConsumed = 0x10000;

// Reads the content of the element whose start tag was just read, through its
// end tag, without the tag stack (the chart readers leave it as they find
// it). Start tags of any namespace go to onStart(tag, depth) and end tags
// inside to onEnd(tag, depth), depth 1 being the element's children; text is
// passed over. 0 at the element's end, else the first nonzero status of a
// handler or of the reader.
template <class OnStart, class OnEnd>
int16_t oa12ChartReadContent(UTXMLReader *reader, OnStart onStart, OnEnd onEnd) {
  for (uint32_t depth = 0;;) {
    XmlTagRecord tag{};
    const int16_t event = UTXMLReadNextTag(reader, &tag, nullptr);
    if (event == UTXML_TEXT) continue;
    if (!Oa12IsTagEvent(event)) return event;
    int32_t status = 0;
    if (Oa12IsEndTag(tag)) {
      if (depth == 0) return 0;
      status = onEnd(tag, depth--);
    } else {
      status = onStart(tag, ++depth);
      if (status == kOa12ChartConsumed) {
        --depth;
        status = 0;
      }
    }
    if (status != 0) return static_cast<int16_t>(status);
  }
}

// The same for a content loop that has nothing to do at end tags.
template <class OnStart>
int16_t oa12ChartReadContent(UTXMLReader *reader, OnStart onStart) {
  return oa12ChartReadContent(reader, onStart, [](const XmlTagRecord &, uint32_t) -> int32_t { return 0; });
}

// Makes room for `needed` items in a chart array of *count items whose room
// is *capacity, growing at least by `minStep` items and by the room already
// held, so that arrays filled one item at a time double rather than creep;
// never beyond `maxItems`. 0, or -102 with the array as it was (a block that
// grew but cannot be locked again is given up, and the array is then empty).
template <class T, class Capacity, class Count>
int16_t oa12ChartReserve(SYSHANDLE *handle, T **items, Capacity *capacity, Count *count, uint64_t needed,
                         uint32_t minStep, uint64_t maxItems) {
  const uint64_t current = *handle == 0 ? 0 : *capacity;
  if (needed <= current) return 0;
  if (needed > maxItems) return kOa12ChartNoMemory;
  uint64_t step = minStep;
  if (step < current) step = current;
  if (step < needed - current) step = needed - current;
  if (current + step > maxItems) step = maxItems - current;
  uint32_t room = static_cast<uint32_t>(current);
  void *address = *items;
  const int32_t status = FUTArrayReserve(handle, &address, &room, static_cast<uint32_t>(current + step),
                                         static_cast<uint32_t>(step), static_cast<uint32_t>(sizeof(T)));
  if (address == nullptr && *handle != 0) address = SYSNativeLock(*handle);
  *items = static_cast<T *>(address);
  if (address == nullptr) {
    void *none = nullptr;
    FUTFreeImp(handle, &none);
    *capacity = 0;
    *count = 0;
    return kOa12ChartNoMemory;
  }
  if (status != 0) return kOa12ChartNoMemory;
  *capacity = static_cast<Capacity>(room);
  return 0;
}

// ---- reading helpers shared by the chart readers ---------------------------------

// Status of a group element met before any chart group.
constexpr int16_t kOa12ChartNoGroup = -103;

inline bool oa12ChartIs(const XmlTagRecord &tag, uint32_t id) {
  return tag.namespaceGroup == kOa12GroupChart && tag.elementId == id;
}

// The value of the chart-namespace attribute `val` of the start tag just read.
bool oa12ChartVal(UTXMLReader *reader, Oa12Text *value);
// `val` as a decimal, clamped to 32 bits; false when absent or not a number.
bool oa12ChartValDecimal(UTXMLReader *reader, int32_t *value);
// `val` as a double; false when absent or not a number.
bool oa12ChartValDouble(UTXMLReader *reader, double *value);
// A word of the chart boolean table ("0", "1", "false", "off", "on",
// "true"); a word outside it counts as true.
bool oa12ChartBooleanWord(const Oa12Text &word);
// `val` through the boolean table; `absent` when there is none.
bool oa12ChartValBoolean(UTXMLReader *reader, bool absent);
// Whether `val` is a word of the boolean table that means true: no `val`, or
// a word outside the table, is false here.
bool oa12ChartValTrue(UTXMLReader *reader);
// The series label position bit of a dLblPos word ("b" 0x1000, "bestFit"
// 0x100, "ctr" 0x80, "inBase" 0x20, "inEnd" 0x10, "l" 0x200, "outEnd" 0x40,
// "r" 0x400, "t" 0x800); 0 for a word outside the table.
uint32_t oa12ChartLabelPosition(const Oa12Text &word);
// The label flag of a show element of a dLbls (showVal 0x1, showPercent 0x2,
// showCatName 0x4, showSerName 0x10000, showBubbleSize 0x20000,
// showLeaderLines 0x10000000); 0 for any other element.
uint32_t oa12ChartLabelShowBit(uint32_t element);

// The group at the chart's current group index, or null when that index
// names no group (an element outside any open group).
inline Oa12ChartGroupRecord *oa12ChartCurrentGroup(Oa12ChartRecord *r) {
  return r && r->groups && r->currentGroup < r->groupCount ? &r->groups[r->currentGroup] : nullptr;
}

// For the content loops: skips a child element with its content and answers
// kOa12ChartConsumed, or the skip's status. A name no map knows is not
// skipped (its children then come to the loop one by one).
int32_t oa12ChartSkipChild(XmlTagRecord &tag, UTXMLReader *reader);

// For the content loops: reads a spPr child (start tag just read) into
// `shape` and answers kOa12ChartConsumed, or the read's status.
int32_t oa12ChartShapeChild(const XmlTagRecord &tag, UTXMLReader *reader, Oa12Shape *shape, Oa12Context *context);
// Reads the content of an element whose only child of note is its spPr
// (gridlines, serLines, hiLowLines), through its end tag, that spPr into
// `shape`. 0 or the status that stopped the read.
int16_t oa12ChartReadShapeProperties(UTXMLReader *reader, Oa12Shape *shape, Oa12Context *context);

// Runs parse() with `tag` pushed on the context's tag stack, as the DrawingML
// parsers expect; the stack is put back to its depth whatever they return.
template <class Parse>
int16_t oa12ChartParsePushed(const XmlTagRecord &tag, Oa12Context *context, Parse parse) {
  O12TagStack *stack = &context->tagStack;
  const int32_t depth = O12TagStackDepth(stack);
  int16_t status = O12TagStackPush(&tag, stack);
  if (status == 0) status = parse();
  O12TagStackTruncate(stack, depth);
  return status;
}

// Reads an element again from the reader state saved at its start tag: the
// reader goes there, the start tag itself is read again (so the real tag, of
// the part's own chart namespace, is pushed), parse() reads the element, and
// the reader goes back to where it was. The status of parse(), or of getting
// there.
template <class Parse>
int16_t oa12ChartParseSaved(UTXMLReader *reader, const XmlReaderState &at, Oa12Context *context, Parse parse) {
  XmlReaderState resume{};
  int16_t status = UTXMLGetStateInfo(reader, &resume);
  if (status != 0) return status;
  status = UTXMLRestoreStateInfoEx(reader, &at);
  XmlTagRecord tag{};
  if (status == 0) status = UTXMLReadNextTag(reader, &tag, nullptr);
  if (status == 0 && Oa12IsEndTag(tag)) status = UTXML_E_ARGUMENT;
  if (status == 0) status = oa12ChartParsePushed(tag, context, parse);
  UTXMLRestoreStateInfo(reader, &resume);
  return status;
}

// Host calls of the chart records, with the context's host words.
void oa12ChartRecord(Oa12ChartOutputContext *output, uint32_t number, uint32_t length, const void *payload);
void oa12ChartProperty(Oa12ChartOutputContext *output, uint32_t number, uint32_t length, const void *payload);
inline void oa12ChartProperty32(Oa12ChartOutputContext *output, uint32_t number, uint32_t value) {
  oa12ChartProperty(output, number, 4, &value);
}

// The first 12 bytes of a brush.
inline Oa12ChartBrushWords oa12ChartBrushWords(const Oa12Brush &brush) {
  return {brush.brushStyle, brush.brushColor, brush.brushObject};
}
// The brush words with their colour darkened by `shade` (in 1/1000 %).
Oa12ChartBrushWords oa12ChartShadedBrush(Oa12ChartBrushWords brush, int32_t shade);

// ---- the passes and the element dispatcher -----------------------------------------

// Hands one tag of the chart part to its handler: the pre-read for the
// graphic frame's chart, the output of every other element.
int16_t Oa12ChartParseElement(XmlTagRecord *tag, UTXMLReader *reader, Oa12ChartOutputContext *output);
// Skips the element of a start tag with its content; end tags and names no
// map knows read nothing. 0 or the reader's status.
int16_t Oa12ChartSkipElement(XmlTagRecord *tag, UTXMLReader *reader);
// A layout element into a rectangle of twips (left, top, right, bottom) and
// its position (0x1) and size (0x2) flags.
int16_t Oa12ChartParseLayout(int32_t rect[4], uint32_t *flags, XmlTagRecord *tag, UTXMLReader *reader,
                             Oa12ChartOutputContext *output);
// The graphic frame's chart (start tag): opens and pre-reads the chart part.
// The chart part's chart end tag (output pass): writes the axes and the
// chart-kind words.
int32_t Oa12ChartParseChart(XmlTagRecord *tag, UTXMLReader *reader, Oa12ChartOutputContext *output);
// Reads the chart part on the record's chart part slot, from the reader's
// position, for what the output needs, and rewinds it there.
int16_t oa12ChartPreRead(Oa12ChartOutputContext *output);
// A legend element (start tag read) through its end tag, and its block.
int16_t Oa12ChartParseLegend(XmlTagRecord *tag, UTXMLReader *reader, Oa12ChartOutputContext *output);
// A title element (start tag read) through its end tag, and its block. Title
// kinds: 0 the chart title; 2 to 7 an axis title, its axis' binding word + 2.
int16_t Oa12ChartOutputTitle(uint32_t titleKind, XmlTagRecord *tag, UTXMLReader *reader,
                             Oa12ChartOutputContext *output);
// The chart space's start and end records; 0.
int16_t Oa12ChartParseChartSpace(XmlTagRecord *tag, UTXMLReader *reader, Oa12ChartOutputContext *output);
void Oa12ChartDefaultWallFill(Oa12Shape *wall, Oa12ChartOutputContext *output);
// Reads an axis element (pre-read) into the axis record its axId names.
int16_t Oa12ChartParseAxis(XmlTagRecord *tag, Oa12ChartOutputContext *output);
// Writes one axis block; 0.
int16_t Oa12ChartOutputAxis(uint32_t index, UTXMLReader *reader, Oa12ChartOutputContext *output);
// The chart's default text style from the chart space's text properties.
void Oa12ChartDefaultTextStyle(Oa12CharProps *properties, Oa12ChartOutputContext *output);

// ---- style defaults and colours ----------------------------------------------------

// The 80-byte line record of chart area, title and label records.
struct Oa12ChartLineRecord {
  struct Entry {
    uint32_t width;
    uint32_t color;
    uint32_t dash;
    uint32_t zero[2];
  } entries[4];
};
static_assert(sizeof(Oa12ChartLineRecord) == 80, "line record");

// The chart area's record.
constexpr uint32_t kOa12ChartAreaRecord = 1049;

// The 116-byte area record of records 1042, 1049, 1058 and 1144.
struct Oa12ChartAreaRecord {
  int32_t rect[4];
  Oa12ChartLineRecord line;
  Oa12ChartBrushWords brush;
  uint32_t backgroundColor;
  uint32_t last;
};
static_assert(sizeof(Oa12ChartAreaRecord) == 116, "area record");

// The payload of drawing record 1120: the title kind, then the layout
// rectangle, line, brush and background colour as in an area record, a zero
// word and the layout flags.
struct Oa12ChartTitleRecord {
  uint32_t titleKind;
  Oa12ChartAreaRecord area;  // last: 0
  uint32_t layoutFlags;
};
static_assert(sizeof(Oa12ChartTitleRecord) == 124, "title record");

void Oa12ChartGetStyleFill(uint16_t index, Oa12Fill *fill, Oa12ChartOutputContext *output);
void Oa12ChartGetStyleLine(uint16_t index, Oa12Line *line, Oa12ChartOutputContext *output);
int32_t Oa12ChartMakeLineRecord(Oa12ChartLineRecord *record, Oa12Line *line, Oa12ChartOutputContext *output);
void Oa12ChartGetSeriesColor(uint32_t index, uint32_t count, uint16_t variant, Oa12Color *color,
                             Oa12ChartOutputContext *output);
// The colour variant of the chart's style number.
uint16_t Oa12ChartColorVariant(const Oa12ChartOutputContext *output);
void Oa12ChartDefaultSeriesFill(uint32_t index, uint32_t count, Oa12Shape *shape, Oa12ChartOutputContext *output);
void Oa12ChartDefaultSeriesFillAlt(uint32_t index, uint32_t count, Oa12Shape *shape, Oa12ChartOutputContext *output);
void Oa12ChartDefaultSeriesOutline(uint32_t index, uint32_t count, Oa12Shape *shape, Oa12ChartOutputContext *output);
void Oa12ChartDefaultSeriesLine(Oa12Shape *shape, Oa12ChartOutputContext *output);
void Oa12ChartDefaultPlotAreaFill(Oa12Shape *shape, Oa12ChartOutputContext *output);
void Oa12ChartDefaultAreaFormat(Oa12Shape *shape, Oa12ChartOutputContext *output);
void Oa12ChartDefaultLine(Oa12Line *line, Oa12ChartOutputContext *output);
void Oa12ChartDefaultGridLine(Oa12Shape *shape, Oa12ChartOutputContext *output);
// Writes the high-low lines record once per output.
void Oa12ChartOutputHiLowLines(Oa12Line *line, Oa12ChartOutputContext *output);
// 260 high, 261 low, 262 close, 263 open.
uint32_t Oa12ChartStockSeriesRole(uint32_t seriesPosition, Oa12ChartOutputContext *output);
// An area record of a shape's line and fill; background 0x2FFFFFF unless
// the fill gives one.
Oa12ChartAreaRecord oa12ChartAreaRecord(const int32_t rect[4], Oa12Shape *shape, bool background, uint32_t last,
                                        Oa12ChartOutputContext *output);

// ---- series -------------------------------------------------------------------------

struct Oa12ChartMarker {
  uint32_t symbol;  // 0 automatic
  uint32_t size;    // twips
  Oa12Shape shape;
};

// Data point flags.
constexpr uint16_t kOa12DataPointShape = 0x1;
constexpr uint16_t kOa12DataPointExplosion = 0x2;

struct Oa12ChartDataPoint {
  uint16_t flags;
  int32_t idx;  // -1 until read
  Oa12Shape shape;
  uint32_t explosion;
};

struct Oa12ChartDataPoints {
  SYSHANDLE handle;
  Oa12ChartDataPoint *points;
  uint32_t capacity;
  uint32_t count;
  uint32_t sortedCount;  // the points are in idx order up to here
};

// A series element through its end tag, with the series-end records.
int16_t Oa12ChartParseSeries(XmlTagRecord *tag, UTXMLReader *reader, Oa12ChartOutputContext *output);
void Oa12ChartDefaultSeriesFormat(Oa12Shape *series, Oa12ChartMarker *marker, Oa12ChartOutputContext *output);
void Oa12ChartDefaultMarkerFormat(Oa12ChartMarker *marker, Oa12ChartOutputContext *output);
// A series' dLbls (start tag read) through its end tag: the settings into the
// label flags and series flags of the output context and into `labels`, its
// spPr into `labelShape`. 0, -102 when the entries cannot grow, or the status
// that stopped the read.
int16_t Oa12ChartParseDataLabels(Oa12ChartLabelRecord *labels, Oa12Shape *labelShape, XmlTagRecord *tag,
                                 UTXMLReader *reader, Oa12ChartOutputContext *output);
// One label cell of an entry's rich text.
void Oa12ChartOutputRichTextCells(Oa12ChartLabelEntry *entry, uint32_t textStyleId, Oa12ChartLabelRecord *labels,
                                  Oa12ChartOutputContext *output);
// The per-point block of a pie or doughnut series, once per output.
void Oa12ChartOutputDataPoints(Oa12ChartDataPoints *points, Oa12Shape *series, Oa12ChartOutputContext *output);

// ---- series data: references, caches and point arrays ---------------------------

// Resolves a formula through the host's callback (opcode 2): 0, the
// callback's status (ranges emptied), or -103 without a callback or ranges.
int16_t Oa12ChartParseRangeFormula(Oa12ChartCellRanges *ranges, const uint16_t *formula,
                                   Oa12ChartOutputContext *output);
// Cells of the usable ranges, at most the ranges' cell limit and
// OA12_CHART_MAX_FORMULA_CELLS.
uint32_t Oa12ChartCountRangeCells(const Oa12ChartCellRanges *ranges);
// Cell n of the ranges (as counted above); false beyond them.
bool Oa12ChartRangeCell(const Oa12ChartCellRanges *ranges, uint32_t n, Oa12ChartCellRef *cell);

// The content of the element just read, at most 511 units, as a double:
// *given stays false for empty content. 0 or the reader's status.
int16_t Oa12ChartReadContentDouble(UTXMLReader *reader, double *value, bool *given);
// Appends the content of the element just read, terminated, and returns its
// offset; OA12_CHART_NONE when the buffer cannot grow (nothing is kept then).
uint32_t Oa12ChartReadText(Oa12ChartTextBuffer *text, UTXMLReader *reader, uint32_t *length);
// Makes at least 512 units free: 0 or -102 (the buffer then stays as it was).
int16_t Oa12ChartGrowTextBuffer(Oa12ChartTextBuffer *text);
// Makes room for `units` more units: 0 or -102.
int16_t Oa12ChartReserveText(Oa12ChartTextBuffer *text, uint32_t units);
// Appends a text of `length` units and its terminator; OA12_CHART_NONE when
// the buffer cannot grow.
uint32_t Oa12ChartAppendText(Oa12ChartTextBuffer *text, const uint16_t *units, uint32_t length);
void Oa12ChartResetTextBuffer(Oa12ChartTextBuffer *text);

// The cache readers: entered on the start tag of their container (strRef,
// strLit, multiLvlStrRef; numRef, numLit), they read through its end tag;
// given an end tag they return 0 at once. They do not touch the tag stack.
int16_t Oa12ChartParseStrData(Oa12ChartStringPoints *points, Oa12ChartTextBuffer *text, const XmlTagRecord *tag,
                              UTXMLReader *reader, Oa12ChartOutputContext *output);
int16_t Oa12ChartParseNumData(Oa12ChartNumericData *data, Oa12ChartTextBuffer *text, const XmlTagRecord *tag,
                              UTXMLReader *reader, Oa12ChartOutputContext *output);
// Room for `wanted` points: 0, or -102 with the points as they were.
int16_t Oa12ChartGrowStringPoints(Oa12ChartStringPoints *points, uint32_t wanted);
int16_t Oa12ChartGrowNumPoints(Oa12ChartNumericData *data, uint32_t wanted);
// Empties the data for the next cache; the point storage stays.
void Oa12ChartResetNumData(Oa12ChartNumericData *data);
void Oa12ChartResetPointCount(Oa12ChartStringPoints *points);
// Orders the points by idx; points of equal idx keep their order. 0.
int16_t Oa12ChartSortNumPoints(Oa12ChartNumericData *data);
void Oa12ChartSortStrPoints(Oa12ChartStringPoints *points);
// The first point in array order with that idx; -1 when absent.
int32_t Oa12ChartFindNumPoint(uint32_t idx, const Oa12ChartNumericData *data);
// The first point at or after `start` with that idx; OA12_CHART_NONE when absent.
uint32_t Oa12ChartFindStrPoint(uint32_t idx, uint32_t start, const Oa12ChartStringPoints *points);

// ---- number formats -------------------------------------------------------------

// Converts a spreadsheet number-format code into host number-format objects;
// the id of the outermost one, OA12_CHART_NONE for an empty code.
uint32_t Oa12ChartDefineNumberFormat(uint32_t length, const uint16_t *code, Oa12Context *context,
                                     HostFunctionTable *host);

// ---- data cells and categories -------------------------------------------------

// Cache kinds.
constexpr uint32_t kOa12CacheStrRef = 0x1;
constexpr uint32_t kOa12CacheStrLit = 0x2;
constexpr uint32_t kOa12CacheNumRef = 0x4;
constexpr uint32_t kOa12CacheNumLit = 0x8;
constexpr uint32_t kOa12CacheMultiLevel = 0x10;

// Host calls of the cells, with the context's host words.
void oa12ChartDrawingRecord(Oa12ChartOutputContext *output, uint32_t number);
void oa12ChartSpecialChar(Oa12ChartOutputContext *output, uint32_t code);
void oa12ChartCellBegin(Oa12ChartOutputContext *output);
void oa12ChartCellEnd(Oa12ChartOutputContext *output);
// The character set, then the text style when one is given.
void oa12ChartTextStart(Oa12ChartOutputContext *output, uint32_t textStyleId);
// A terminated text of `text` from `offset` in runs, tabs and line breaks as
// special characters.
void oa12ChartSendText(Oa12ChartOutputContext *output, const Oa12ChartTextBuffer *text, uint32_t offset);
void oa12ChartNumberCell(Oa12ChartOutputContext *output, uint32_t textStyleId, uint32_t numberFormatId, uint32_t kind,
                         const Oa12ChartNumberValue &value);
void oa12ChartCellRef(Oa12ChartOutputContext *output, const Oa12ChartCellRef &cell, uint32_t textStyleId,
                      uint32_t numberFormatId);

void Oa12ChartOutputNthCellRef(uint32_t n, const Oa12ChartCellRanges *ranges, uint32_t textStyleId,
                               uint32_t numberFormatId, Oa12ChartOutputContext *output);
void Oa12ChartOutputStrPoint(const Oa12ChartTextBuffer *text, const Oa12ChartStringPoints *points, uint32_t index,
                             uint32_t textStyleId, Oa12ChartOutputContext *output);
void Oa12ChartOutputStrPointCell(const Oa12ChartTextBuffer *text, const Oa12ChartStringPoints *points, uint32_t index,
                                 uint32_t textStyleId, Oa12ChartOutputContext *output);
void Oa12ChartOutputDataCell(uint32_t idx, uint32_t kinds, uint32_t textStyleId, uint32_t numberFormatId,
                             Oa12ChartOutputContext *output);
// Appends a zeroed entry to the category table: 0, or -102 when the table is
// full or cannot grow.
int16_t Oa12ChartAddCategoryCell(uint16_t *index, Oa12ChartOutputContext *output);
// Appends a cell-reference entry unless one for the same cell exists.
int16_t Oa12ChartAddCategoryRef(const Oa12ChartCellRef *cell, uint32_t numberFormatId, Oa12ChartOutputContext *output);
// Records the category of point idx of the current cache: 0 or -102.
int16_t Oa12ChartRecordCategory(uint32_t idx, uint32_t kinds, Oa12ChartOutputContext *output);
void Oa12ChartOutputCategoryCell(uint32_t entry, uint32_t textStyleId, uint32_t numberFormatId,
                                 Oa12ChartOutputContext *output);
// The category block of the current series (records 1153 to 1154).
int16_t Oa12ChartOutputCategories(Oa12ChartLabelRecord *labels, Oa12ChartGroupRecord *group, UTXMLReader *reader,
                                  Oa12ChartOutputContext *output);
// Rotation in degrees of chart text from its body properties.
int32_t Oa12ChartGetTextRotation(const Oa12TextData *text);

// ---- text styles and label cells ---------------------------------------------

// Text style kinds.
constexpr int32_t kOa12ChartTextPlain = 0;
constexpr int32_t kOa12ChartTextTitle = 1;
constexpr int32_t kOa12ChartTextAxisTitle = 2;
constexpr int32_t kOa12ChartTextLegend = 3;

// Defines a text style object from the first paragraph of `text` (which it
// completes with the chart's defaults) and returns its id, or the chart's
// default text style id when no object is made.
uint32_t Oa12ChartDefineTextStyle(int32_t kind, Oa12TextData *text, Oa12ChartOutputContext *output);
// One cell with a host resource string and a number: OA12_CHART_NONE for no
// string, 0 for no number, OA12_CHART_NONE for no text style.
void Oa12ChartOutputLabelCell(uint32_t stringId, uint32_t number, uint32_t textStyleId, Oa12ChartOutputContext *output);
// The name cell of series number `series` (from 1) of the chart: the name
// block that starts at series-name point *at (its points in one cell), or,
// for an empty block or when the names are used up, the default series name
// with the number. *at moves to the next block.
void oa12ChartOutputSeriesNameCell(uint32_t *at, uint32_t series, uint32_t textStyleId, Oa12ChartOutputContext *output);
// Whether series-name block `n` (from 0) of the chart holds a name.
bool oa12ChartSeriesNamed(const Oa12ChartRecord *record, uint32_t n);
// The paragraphs of a rich body, each under the text style and ended by a
// paragraph break: paragraph defaults taken from `shared` (when given), or
// with `titleDefaults` centred and bold; each run completed from its
// paragraph's default properties, with the chart's default text colour, and
// with `defaultSize` its default text size.
void oa12ChartOutputRichText(Oa12TextData *body, uint32_t textStyleId, const Oa12Para *shared, bool titleDefaults,
                             bool defaultSize, Oa12ChartOutputContext *output);

// ---- user shapes ----------------------------------------------------------------

// Group stack entry flag: a transform group record was opened for the group.
constexpr uint16_t kOa12UserGroupOpened = 0x1;

// The user shape being read, zeroed at each anchor. The group stack holds one
// entry per open grpSp; `openRecords` counts the transform group records not
// yet closed, `unstacked` the groups nested too deep to be stacked.
struct Oa12ChartUserShape {
  int32_t anchor[4];  // left, top, width, height; twips
  SYSHANDLE groupsHandle;
  uint16_t *groups;
  uint16_t groupDepth;
  uint16_t groupCapacity;
  uint32_t openRecords;
  uint32_t unstacked;
  Oa12Shape shape;
};

// Outputs the record's shape as a nested shape: at the anchor (EMU) when no
// transform group is open around it, else in its group's child units. 0.
int16_t Oa12ChartOutputUserShape(Oa12ChartUserShape *user, Oa12ChartOutputContext *output);
// A ratio as the transform group entries hold it: numerator and denominator
// halved together until both fit 15 bits, each signed 16 bits.
uint32_t Oa12ChartPackScale(int32_t numerator, int32_t denominator);
// The chart's user shapes from its user-shapes slot, after the chart space's
// closing record; nothing without a usable slot.
void oa12ChartOutputUserShapes(Oa12ChartOutputContext *output);

#endif
