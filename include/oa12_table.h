/* DrawingML tables and table styles: the table kind block of a graphic frame
 * with its grid, rows and cells, the styles of the table-style part and the
 * built-in styles known by id, and the host records of table output.
 *
 * The readers follow the parser loop of the tag stack: each is entered just
 * after its element's start tag, which the caller has pushed on the context's
 * tag stack, and reads through that element's end tag. Nothing is output while
 * reading. */
#ifndef QV_OA12_TABLE_H
#define QV_OA12_TABLE_H

#include <stddef.h>
#include <stdint.h>

#include "host.h"
#include "oa12_records.h"
#include "ut_xml.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct Oa12Context Oa12Context;

/* ---- table styles --------------------------------------------------------- */

#define OA12_TABLE_STYLE_ID_UNITS 48
#define OA12_TABLE_STYLE_PARTS 13
#define OA12_NO_TABLE_STYLE (-1)

/* Parts of a table style, in their order in the record. */
enum {
  OA12_TSP_WHOLE_TBL = 0,
  OA12_TSP_BAND1H = 1,
  OA12_TSP_BAND2H = 2,
  OA12_TSP_BAND1V = 3,
  OA12_TSP_BAND2V = 4,
  OA12_TSP_FIRST_COL = 5,
  OA12_TSP_LAST_COL = 6,
  OA12_TSP_FIRST_ROW = 7,
  OA12_TSP_LAST_ROW = 8,
  OA12_TSP_NE_CELL = 9,
  OA12_TSP_NW_CELL = 10,
  OA12_TSP_SE_CELL = 11,
  OA12_TSP_SW_CELL = 12
};

/* A table style: its id (terminated; empty when the id was too long to keep),
 * the table background and the formats of its 13 parts. */
typedef struct Oa12TableStyle {
  uint16_t styleId[OA12_TABLE_STYLE_ID_UNITS];
  Oa12Fill tblBgFill;
  Oa12TableCellProps styleParts[OA12_TABLE_STYLE_PARTS];
} Oa12TableStyle;

/* Reads the a:tblStyleLst of a table-style part (the reader stands before
 * it) through its end tag into the context's styles, then sets the default
 * style. 9 a misnested element; 30 the style array cannot grow. */
int16_t Oa12ParseTableStyles(UTXMLReader *reader, Oa12Context *context);

/* Index of the first style whose whole id equals these `length` units, else
 * of the built-in style of that id (built from the current theme on first
 * use), else -1. An empty id names no style. */
int32_t Oa12FindTableStyle(const uint16_t *id, uint32_t length, Oa12Context *context);
/* Appends one zero-filled style: 0, or 30 with the array unchanged. */
int16_t Oa12AddTableStyle(Oa12Context *context, Oa12TableStyle **style);
/* The number (1 to 61) of a built-in style id, 0 for any other text. */
uint32_t Oa12BuiltInTableStyleNumber(const uint16_t *id, uint32_t length);

/* a:fill of a style part or of a:tblBg into `fill`. */
int16_t Oa12ParseTableStyleFill(UTXMLReader *reader, Oa12Fill *fill, Oa12Context *context);
/* One border element of a:tcBdr: its first a:ln or a:lnRef. */
int16_t Oa12ParseTableCellBorder(UTXMLReader *reader, Oa12Line *line, Oa12Context *context);

/* Frees what a part holds; it is then empty. */
void Oa12DestroyTableStylePart(Oa12TableCellProps *part);
void Oa12DestroyTableStyle(Oa12TableStyle *style);

/* ---- tables --------------------------------------------------------------- */

/* tableFlags: the look of a:tblPr. */
#define OA12_TBL_BAND_ROW 0x1u
#define OA12_TBL_BAND_COL 0x2u
#define OA12_TBL_FIRST_ROW 0x4u
#define OA12_TBL_LAST_ROW 0x8u
#define OA12_TBL_FIRST_COL 0x10u
#define OA12_TBL_LAST_COL 0x20u
#define OA12_TBL_RTL 0x40u

/* cellFlags. */
#define OA12_CELL_TEXT 0x1u
#define OA12_CELL_HMERGE 0x2u
#define OA12_CELL_VMERGE 0x4u
#define OA12_CELL_GRIDSPAN 0x8u
#define OA12_CELL_ROWSPAN 0x100u
#define OA12_CELL_SETTLED 0x80000000u /* merged with its style on its first output */

/* Margins of a new cell, in twips. */
#define OA12_CELL_MARGIN_LR 144
#define OA12_CELL_MARGIN_TB 72

typedef struct Oa12TableCell {
  uint32_t cellFlags;
  int32_t gridSpan;
  int32_t rowSpan;
  Oa12TableCellProps cellProps;
  Oa12TextData cellText;
} Oa12TableCell;

typedef struct Oa12TableRow {
  int32_t rowHeight; /* EMU */
  Oa12Array cells;   /* of Oa12TableCell */
} Oa12TableRow;

/* The kind block of a table shape. Column widths and row heights in EMU. */
typedef struct Oa12Table {
  uint32_t tableFlags;
  int32_t styleIndex; /* into the context's styles; -1 none */
  uint32_t tableHeight;
  Oa12ListLevel tableTextStyle;
  Oa12TableStyle tableStyle; /* the table's own copy; its background holds the table's fill */
  Oa12Array grid;            /* of int32_t */
  Oa12Array rows;            /* of Oa12TableRow */
} Oa12Table;

/* Reads a:tbl into a zero-filled table whose styleIndex is -1. 9 a misnested
 * element or a row height sum that wraps; -102 an array cannot grow. What was
 * read before a failure stays in the record. */
int16_t Oa12ParseTBL(UTXMLReader *reader, Oa12Table *table, Oa12Context *context);
/* Reads a:tr into a zero-filled row, storing at most `gridColumns` cells. */
int16_t Oa12ParseTableRow(UTXMLReader *reader, Oa12TableRow *row, uint32_t gridColumns, Oa12Context *context);
/* Frees what the table holds (the record itself stays). */
void Oa12DestroyTable(Oa12Table *table);

/* ---- output --------------------------------------------------------------- */

#define OA12_TABLE_RECORD_SIZE 184u
#define OA12_CELL_RECORD_SIZE 220u
#define OA12_PROP_TABLE_BEGIN 1024u
#define OA12_PROP_TABLE_END 1025u

/* Cell record flags. */
#define OA12_CELLR_MARL 0x4u
#define OA12_CELLR_MARR 0x8u
#define OA12_CELLR_MART 0x10u
#define OA12_CELLR_MARB 0x20u
#define OA12_CELLR_WIDTH 0x40u
#define OA12_CELLR_MERGE 0x100u
#define OA12_CELLR_OPAQUE 0x200u
#define OA12_CELLR_ANCHOR 0x400u
#define OA12_CELLR_LEFT 0x1000u
#define OA12_CELLR_RIGHT 0x2000u
#define OA12_CELLR_TOP 0x4000u
#define OA12_CELLR_BOTTOM 0x8000u
#define OA12_CELLR_TRANSPARENT 0x40000u
#define OA12_CELLR_ROTATION 0x80000u

/* Merge bits of a cell record. */
#define OA12_MERGE_HMERGE 0x1u
#define OA12_MERGE_SPANS_ON 0x2u
#define OA12_MERGE_VMERGE 0x4u
#define OA12_MERGE_ROWSPAN 0x8u

/* A border slot of the cell record: the border and 8 bytes of 0. */
typedef struct Oa12CellBorderSlot {
  Oa12CellBorder border;
  uint32_t reserved[2];
} Oa12CellBorderSlot;

/* The record of HostBeginTableCell. */
typedef struct Oa12TableCellRecord {
  uint32_t recordSize; /* 220 */
  uint32_t recordFlags;
  uint32_t reserved8[3];
  int32_t marL;
  int32_t marR;
  int32_t marT;
  int32_t marB;
  int32_t width; /* twips */
  uint32_t reserved40[2];
  int32_t rotation;
  uint32_t mergeBits;
  uint32_t opaqueFill;
  uint32_t reserved60[2];
  uint32_t fillColor;
  uint32_t reserved72;
  Oa12Brush brush;
  uint32_t anchor;
  uint32_t reserved96;
  Oa12CellBorderSlot left;
  Oa12CellBorderSlot right;
  Oa12CellBorderSlot top;
  Oa12CellBorderSlot bottom;
  uint32_t reserved180[10];
} Oa12TableCellRecord;

/* The record of HostBeginTable: all 0 but the right-to-left word. */
typedef struct Oa12TableRecord {
  uint32_t reserved0;
  uint32_t rightToLeft;
  uint32_t reserved8[44];
} Oa12TableRecord;

#ifdef __cplusplus
}

static_assert(sizeof(Oa12TableStyle::styleId) == 96, "style id is 48 units");
static_assert(sizeof(Oa12TableCellRecord) == OA12_CELL_RECORD_SIZE, "cell record");
static_assert(offsetof(Oa12TableCellRecord, marL) == 20, "cell record margins");
static_assert(offsetof(Oa12TableCellRecord, width) == 36, "cell record width");
static_assert(offsetof(Oa12TableCellRecord, rotation) == 48, "cell record rotation");
static_assert(offsetof(Oa12TableCellRecord, mergeBits) == 52, "cell record merge bits");
static_assert(offsetof(Oa12TableCellRecord, opaqueFill) == 56, "cell record opaque fill");
static_assert(offsetof(Oa12TableCellRecord, fillColor) == 68, "cell record fill colour");
static_assert(offsetof(Oa12TableCellRecord, brush) == 76, "cell record brush");
static_assert(offsetof(Oa12TableCellRecord, anchor) == 92, "cell record anchor");
static_assert(offsetof(Oa12TableCellRecord, left) == 100, "cell record left border");
static_assert(offsetof(Oa12TableCellRecord, right) == 120, "cell record right border");
static_assert(offsetof(Oa12TableCellRecord, top) == 140, "cell record top border");
static_assert(offsetof(Oa12TableCellRecord, bottom) == 160, "cell record bottom border");
static_assert(sizeof(Oa12TableRecord) == OA12_TABLE_RECORD_SIZE, "table record");
#endif

#endif
