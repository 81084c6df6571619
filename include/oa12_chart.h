/* Charts as the DrawingML core sees them: the chart record that a chart
 * graphic frame owns as its kind block, the records it holds (groups, axes,
 * texts, series-name points, category cells), the range-formula request the
 * host's callback answers, and the operations that create, read, output,
 * save, restore and destroy a chart. */
#ifndef QV_OA12_CHART_H
#define QV_OA12_CHART_H

#include <stddef.h>
#include <stdint.h>

#include "oa12_context.h"
#include "oa12_records.h"
#include "ut_xml.h"

#ifdef __cplusplus
extern "C" {
#endif

#define OA12_CHART_OBJECT 0xA0150000u
#define OA12_IMAGE_OBJECT 0xA0090000u
#define OA12_TEXT_STYLE_OBJECT 0xA008001Cu
#define OA12_NUMBER_FORMAT_OBJECT 0xA0100000u

/* "None" for text style ids, number-format ids, string ids and offsets. */
#define OA12_CHART_NONE 0xFFFFFFFFu

/* ---- texts and points ----------------------------------------------------- */

/* Texts of a chart, each terminated by a 0 unit, named by their offset in
 * units from the start. */
typedef struct Oa12ChartTextBuffer {
  SYSHANDLE handle;
  uint16_t *units;
  uint32_t capacity;
  uint32_t used;
} Oa12ChartTextBuffer;

/* A 64-bit number of chart data: a double for number kind 4, an unsigned
 * 32-bit integer (in the first four bytes) for kind 1. */
typedef union Oa12ChartNumberValue {
  double number;
  uint32_t integer;
} Oa12ChartNumberValue;

/* Number kinds of points, cells and HostPutNumber. */
#define OA12_CHART_NUMBER_NONE 0u
#define OA12_CHART_NUMBER_U32 1u
#define OA12_CHART_NUMBER_DOUBLE 4u

/* A workbook cell as HostPutCellRef receives it. */
typedef struct Oa12ChartCellRef {
  uint32_t sheet;
  uint32_t row;
  uint32_t column;
} Oa12ChartCellRef;

/* A rectangle of workbook cells; usable when both sheets are equal and the
 * last row and column are not before the first. */
typedef struct Oa12ChartCellRange {
  uint32_t sheet;
  uint32_t firstRow;
  uint32_t firstColumn;
  uint32_t endSheet;
  uint32_t lastRow;
  uint32_t lastColumn;
} Oa12ChartCellRange;

#define OA12_CHART_MAX_RANGES 20u
/* No formula yields more cells than a sheet has rows, whatever its ranges
 * cover: a whole-sheet range is 2^34 cells. */
#define OA12_CHART_MAX_FORMULA_CELLS 0x100000u
/* Points one chart's series may add up to through gaps of their caches and
 * resolved formulas, about as many as its category table holds: a few bytes
 * of idx or formula could otherwise ask for a sheet's rows in every series.
 * The points a cache holds are never cut. */
#define OA12_CHART_MAX_CHART_POINTS 0x10000u

/* What a range formula resolves to. The host's callback fills `ranges` and
 * `count`; `cellLimit` is the library's own (the cache's point count when it
 * gave one, 0 for none) and survives the callback. The cells of the usable
 * ranges are numbered from 0 in range order, down each column first. */
typedef struct Oa12ChartCellRanges {
  Oa12ChartCellRange ranges[OA12_CHART_MAX_RANGES];
  uint16_t count;
  uint32_t cellLimit;
} Oa12ChartCellRanges;

/* The request record of the range-formula callback: Oa12Callback(2, ranges,
 * request). On 0 the host has filled the ranges and their count. */
#define OA12_CALLBACK_RANGE_FORMULA 2u
typedef struct Oa12ChartRangeRequest {
  uint64_t callbackData;   /* the data word given to Oa12SetCallback */
  const uint16_t *formula; /* terminated */
  uint32_t chartFlags;     /* the chart record's chart flags; 0x2 plotVisOnly */
} Oa12ChartRangeRequest;

/* String point flags. */
#define OA12_CHART_POINT_CELL 0x1u
#define OA12_CHART_POINT_TEXT 0x2u
#define OA12_CHART_POINT_FIRST 0x4u

typedef struct Oa12ChartStringPoint {
  uint32_t idx;
  uint16_t flags;
  uint32_t sheet;
  uint32_t row;
  uint32_t column;
  uint32_t textOffset; /* into the owner's text buffer */
} Oa12ChartStringPoint;

/* sortedCount: the count at which the points were last ordered by idx (the
 * lookups use it while the count is unchanged); 0 when they are not. */
typedef struct Oa12ChartStringPoints {
  SYSHANDLE handle;
  Oa12ChartStringPoint *points;
  uint32_t capacity;
  uint32_t count;
  uint32_t sortedCount;
} Oa12ChartStringPoints;

/* ---- category cells ------------------------------------------------------- */

#define OA12_CATEGORY_BLANK 0u
#define OA12_CATEGORY_CELL 1u
#define OA12_CATEGORY_NUMBER 2u
#define OA12_CATEGORY_TEXT 3u
#define OA12_CATEGORY_EMPTY 0x1000u
#define OA12_CHART_MAX_CATEGORIES 0xFFFFu

/* One distinct category of the chart. An empty entry keeps its point number
 * in the value's first 32 bits. */
typedef struct Oa12ChartCategoryCell {
  uint16_t kind;
  uint32_t numberFormatId;
  uint32_t sheet;
  uint32_t row;
  uint32_t column;
  Oa12ChartNumberValue value;
  uint16_t numberKind;
  uint32_t textOffset; /* into the chart record's text buffer */
} Oa12ChartCategoryCell;

/* ---- groups and axes ------------------------------------------------------ */

/* Group flags. */
#define OA12_GROUP_NO_LINES 0x1u
#define OA12_GROUP_NO_MARKERS 0x2u
#define OA12_GROUP_WIREFRAME 0x4u
#define OA12_GROUP_VARY_COLORS 0x8u
#define OA12_GROUP_OF_PIE 0x10u
#define OA12_GROUP_BAR_OF_PIE 0x20u
#define OA12_GROUP_PIE_OF_PIE 0x40u
#define OA12_GROUP_SERIES_LINES 0x80u
#define OA12_GROUP_LABEL_TEXT 0x100u /* labelTextState holds the group's dLbls/txPr */
#define OA12_GROUP_LABEL_SHAPE 0x200u
#define OA12_GROUP_CATEGORIES_RECORDED 0x400u

/* One chart-group element (barChart, lineChart, ...), in document order. */
typedef struct Oa12ChartGroupRecord {
  uint16_t groupFlags;
  uint32_t groupType;  /* 1 bar, 4 line, 5 area, 12 radar, 14 surface, 17 bubble, 22 scatter, 23 stock, 256 pie */
  uint32_t optionWord; /* 0x1 3-D, 0x2 stacked, 0x4 percent, 0x8 horizontal bars */
  uint16_t barShape;
  uint16_t groupStyle;
  uint32_t axisList[3]; /* indexes into the chart record's axes */
  uint32_t axisCount;
  uint32_t firstSeriesPosition;
  uint32_t endSeriesPosition;
  uint32_t firstLabelWord;
  uint32_t secondLabelWord;
  XmlReaderState labelShapeState; /* at the group's dLbls/spPr, with OA12_GROUP_LABEL_SHAPE */
  Oa12Pen seriesLinePen;          /* with OA12_GROUP_SERIES_LINES */
  uint32_t bubbleFlags;
  uint32_t bubbleScale;
  /* The group's dLbls/txPr is read again from here where a series needs it,
   * so that the group owns no text body: saved and restored groups are plain
   * bytes. */
  XmlReaderState labelTextState; /* with OA12_GROUP_LABEL_TEXT */
} Oa12ChartGroupRecord;

/* A number of an axis scale: the payload of records 1075, 1076, 1079, 1080. */
typedef struct Oa12ChartNumberCell {
  double value;
  uint32_t zero;
  uint32_t kind; /* OA12_CHART_NUMBER_DOUBLE when given */
} Oa12ChartNumberCell;

typedef struct Oa12ChartAxisRecord {
  uint32_t axisId; /* 0xFFFFFFFF while the record holds no axis */
  uint16_t kind;   /* 1 value, 2 category, 3 date, 4 series */
  uint16_t axisFlags;
  XmlReaderState titleState;
  XmlReaderState textState;
  XmlReaderState shapeState;
  uint32_t numberFormatOffset; /* into the chart record's text buffer */
  uint32_t numberFormatLength;
  uint32_t bindingWord;
  uint32_t scaleFlags;
  uint32_t positionBits;
  uint32_t majorTickMark;
  uint32_t minorTickMark;
  uint32_t majorTimeUnit;
  uint32_t minorTimeUnit;
  uint32_t baseTimeUnit;
  Oa12Pen majorGridlinePen;
  Oa12Pen minorGridlinePen;
  double majorUnit;
  double minorUnit;
  uint32_t tickLabelInterval;
  uint32_t tickMarkInterval;
  uint32_t gridlineFlags;
  Oa12ChartNumberCell minimum;
  Oa12ChartNumberCell maximum;
  uint32_t crossesAtZero;
  int32_t textRotation;
} Oa12ChartAxisRecord;

#define OA12_CHART_MAX_AXES 4u

/* The first 12 bytes of an Oa12Brush, as chart records carry it. */
typedef struct Oa12ChartBrushWords {
  uint32_t brushStyle;
  uint32_t brushColor;
  uint32_t brushObject;
} Oa12ChartBrushWords;

/* The payload of drawing record 1170. */
typedef struct Oa12Chart3DRecord {
  uint32_t zero0;
  int32_t perspective;
  int32_t rotationX;
  int32_t rotationY;
  uint32_t zero16;
  uint32_t gapDepth;
  uint32_t flags3D; /* 0x200 no hPercent, 0x400 right-angle axes */
  Oa12Pen backWallPen;
  Oa12Pen floorPen;
  Oa12Pen sideWallPen;
  Oa12ChartBrushWords backWallBrush;
  Oa12ChartBrushWords floorBrush;
  Oa12ChartBrushWords sideWallBrush;
} Oa12Chart3DRecord;

/* The payload of drawing record 1173. The split value is a u32 in its first
 * word for value kind 1 and a double across both words for kind 4. */
typedef struct Oa12ChartOfPieRecord {
  uint32_t splitType;
  uint32_t splitValue[2];
  uint32_t zero12;
  uint32_t splitValueKind;
  uint32_t secondPieSize;
  uint32_t gapWidth;
} Oa12ChartOfPieRecord;

/* ---- the chart record ----------------------------------------------------- */

/* Output flags. */
#define OA12_CHART_OUT_DEFINE_STYLE 0x1u
#define OA12_CHART_OUT_BACK_WALL 0x4u
#define OA12_CHART_OUT_FLOOR 0x8u
#define OA12_CHART_OUT_SIDE_WALL 0x10u
#define OA12_CHART_OUT_PLOT_AREA 0x20u
#define OA12_CHART_OUT_CHART_AREA 0x40u
#define OA12_CHART_OUT_DATA_POINTS 0x80u
#define OA12_CHART_OUT_HIGH_LOW 0x100u
#define OA12_CHART_OUT_EXPLOSION 0x200u
#define OA12_CHART_OUT_CUSTOM_SPLIT 0x400u
#define OA12_CHART_OUT_SPLIT_POSITION 0x800u
/* The first series of this output has recorded its categories: later series
 * of every group add only categories not yet in the table. */
#define OA12_CHART_OUT_CATEGORIES_RECORDED 0x1000u

/* Scope flags. */
#define OA12_CHART_SCOPE_SPACE 0x1u
#define OA12_CHART_SCOPE_PLOT_AREA 0x2u
#define OA12_CHART_SCOPE_FROM 0x4u
/* The host chart object is open: set by the output start, cleared by the finish. */
#define OA12_CHART_SCOPE_OBJECT 0x8u

/* Chart flags. */
#define OA12_CHART_HAS_TEXT_PROPS 0x1u
#define OA12_CHART_PLOT_VISIBLE_ONLY 0x2u
#define OA12_CHART_DATE_1904 0x4u /* date1904 is true: dates count from 1 January 1904 */

/* The kind block of a chart shape. Every array handle is 0 or a block locked
 * into its pointer; only a chart save leaves saved arrays absent (handles 0,
 * counts kept). Capacities are the library's own and count the room of the
 * block as allocated. */
typedef struct Oa12ChartRecord {
  int32_t chartPartSlot; /* reader slot of the chart part, -1 until the pre-read opens it */
  XmlReaderState partStartState;
  uint32_t chartObjectId;
  uint32_t outputFlags;
  uint32_t scopeFlags; /* OA12_CHART_SCOPE_* */
  uint16_t chartFlags;
  uint32_t styleNumber;
  XmlReaderState chartSpaceTextState;
  uint32_t defaultTextStyleId;
  uint32_t defaultTextSize; /* twips */
  uint32_t defaultTextColor;
  XmlReaderState backWallState;
  XmlReaderState floorState;
  XmlReaderState sideWallState;
  uint32_t chartType; /* 7 pie, 9 doughnut, 11 combination, else the group type */
  uint32_t lastOptionWord;
  uint32_t seriesCount;
  uint32_t seriesTotal;
  uint32_t currentSeriesIdx;
  Oa12ChartAxisRecord axes[OA12_CHART_MAX_AXES];
  uint32_t axisCount;
  int32_t currentAxisIndex;
  uint16_t currentAxisKind;
  Oa12Xfrm frame; /* twips */
  uint32_t plotLayoutFlags;
  int32_t chartAreaRect[4]; /* left, top, right, bottom */
  int32_t plotAreaRect[4];
  uint32_t dataPointSeriesPosition;
  uint32_t explosionSeriesPosition;
  uint32_t pieExplosion;
  uint32_t holeSize;
  uint32_t firstSliceAngle;
  Oa12ChartBrushWords pointBrush;
  Oa12Chart3DRecord threeDRecord;
  int32_t overlap;
  uint32_t gapWidth;
  Oa12ChartOfPieRecord ofPieRecord;
  XmlReaderState customSplitState;
  int32_t userShapesSlot;
  /* Series names and axis number formats from the pre-read, then the
   * category texts of the current output. */
  Oa12ChartTextBuffer textBuffer;
  /* The text buffer's used length when the pre-read ended: each output start
   * cuts the buffer back to it, dropping the previous output's categories. */
  uint32_t preReadTextUsed;
  Oa12ChartStringPoints seriesNamePoints;
  SYSHANDLE groupsHandle;
  Oa12ChartGroupRecord *groups;
  uint16_t groupCount;
  uint16_t currentGroup; /* groupCount outside an open group */
  uint16_t groupCapacity;
  /* The groups started so far in this pass: a group start makes the next
   * group current, its end none, in both passes alike. */
  uint16_t groupsStarted;
  SYSHANDLE categoriesHandle;
  Oa12ChartCategoryCell *categories;
  uint16_t categoryCount;
  uint16_t categoryCapacity;
  /* The point count of the series written last in this output (an of-pie
   * group's split needs it at the group's end, maybe after a suspension). */
  uint32_t seriesPointCount;
  /* Value points of the series written so far in this output, against
   * OA12_CHART_MAX_CHART_POINTS. */
  uint32_t pointsOutput;
  /* The kind block the record was saved from, to tell at a restore whether
   * the snapshot is this shape's. */
  SYSHANDLE savedFrom;
} Oa12ChartRecord;

/* Reads one chart element met in a graphic frame (its start tag read and
 * pushed on the context's tag stack) into the shape's chart record; 0 without
 * one, -102 when it cannot be locked. */
int16_t Oa12ChartParseTag(XmlTagRecord *tag, UTXMLReader *reader, Oa12Shape *shape, Oa12Context *context);
/* 0; 30 when the record cannot be allocated, 13 when it cannot be locked. A
 * shape that already has a kind block keeps it. */
uint16_t Oa12ChartCreate(Oa12Shape *shape);
/* Opens the host chart object; 15 without a usable chart record. */
uint16_t Oa12ChartStart(Oa12Shape *shape, Oa12Context *context, HostFunctionTable *table);
/* Sends the chart's content, asking the host after each element whether to
 * stop (unless OA12_OPT_NO_SUSPEND); a stop sets outputState 2. */
int16_t Oa12ChartOutput(Oa12Shape *shape, Oa12Context *context, HostFunctionTable *table);
/* Closes the chart object and places it; 15 without a usable chart record. */
uint16_t Oa12ChartFinish(Oa12Shape *shape, Oa12Context *context, HostFunctionTable *table);
/* Stores the record and its four arrays at the level; the arrays leave the
 * record only when the store took them. */
int16_t Oa12ChartSaveData(Oa12Shape *shape, uint16_t level, Oa12Context *context);
/* Brings back the record and arrays stored at the level; 25 when nothing is
 * stored there, in which case the shape keeps what it holds. */
int16_t Oa12ChartRestoreData(Oa12Shape *shape, uint16_t level, Oa12Context *context);
/* Frees what the record owns; the caller frees the kind block. */
void Oa12ChartDestroy(Oa12Shape *shape);
/* The background colour (0x00BBGGRR) a fill gives chart records: 1 with
 * *colour written, 0 (nothing written) when the fill gives none. */
uint64_t Oa12ChartGetBkColor(uint32_t *colour, Oa12Fill *fill, Oa12Context *context);

/* What a caller of nested shape output keeps of the context: the package
 * part, the output state, the shape frame and the current shape. */
typedef struct Oa12NestedShapeState {
  PKGPart *pkgFile;
  uint16_t outputState;
  Oa12ShapeFrame shapeFrame;
  Oa12Shape *currentShape;
} Oa12NestedShapeState;

/* Around shapes output inside another shape's output (a chart's user
 * shapes): the start keeps the context's package part, output state, shape
 * frame and current shape in `save` and makes the next Oa12OutputShape start
 * a new shape; the end puts all four back. Between them shapes go out with
 * Oa12OutputShape without a done word. */
void Oa12StartNestedShape(Oa12NestedShapeState *save, Oa12Context *context);
void Oa12EndNestedShape(Oa12NestedShapeState *save, Oa12Context *context);

#ifdef __cplusplus
}

static_assert(sizeof(Oa12ChartCellRef) == 12, "cell reference of HostPutCellRef");
static_assert(sizeof(Oa12ChartNumberValue) == 8, "8-byte number value");
static_assert(sizeof(Oa12ChartCellRange) == 24, "six words");
static_assert(sizeof(Oa12ChartNumberCell) == 16, "number cell of the axis scale records");
static_assert(sizeof(Oa12ChartBrushWords) == 12, "brush words");
static_assert(sizeof(Oa12Chart3DRecord) == 112, "3-D record");
static_assert(offsetof(Oa12Chart3DRecord, backWallPen) == 28 && offsetof(Oa12Chart3DRecord, backWallBrush) == 76,
              "3-D record layout");
static_assert(sizeof(Oa12ChartOfPieRecord) == 28, "of-pie record");
static_assert(offsetof(Oa12ChartOfPieRecord, splitValueKind) == 16, "of-pie record layout");
#endif

#endif
