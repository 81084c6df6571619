/* Charts as the DrawingML core sees them: the chart record that a chart
 * graphic frame owns as its kind block, and the operations that create, read,
 * output, save, restore and destroy it. */
#ifndef QV_OA12_CHART_H
#define QV_OA12_CHART_H

#include <stdint.h>

#include "oa12_context.h"
#include "oa12_records.h"
#include "ut_xml.h"

#ifdef __cplusplus
extern "C" {
#endif

#define OA12_CHART_OBJECT 0xA0150000u
#define OA12_IMAGE_OBJECT 0xA0090000u

/* Texts of a chart, each terminated, named by their offset in units. */
typedef struct Oa12ChartTextBuffer {
  SYSHANDLE handle;
  uint16_t *units;
  uint32_t capacity;
  uint32_t used;
} Oa12ChartTextBuffer;

typedef struct Oa12ChartStringPoint {
  uint32_t idx;
  uint16_t flags; /* 0x1 cell reference, 0x2 text, 0x4 first point of a block */
  uint32_t sheet;
  uint32_t row;
  uint32_t column;
  uint32_t textOffset;
} Oa12ChartStringPoint;

typedef struct Oa12ChartStringPoints {
  SYSHANDLE handle;
  Oa12ChartStringPoint *points;
  uint32_t capacity;
  uint32_t count;
} Oa12ChartStringPoints;

/* One chart group; it owns the text body of its labels. */
typedef struct Oa12ChartGroupRecord {
  uint32_t groupType;
  uint32_t optionWord;
  Oa12TextData textBody;
} Oa12ChartGroupRecord;

typedef struct Oa12ChartCategoryCell {
  uint16_t kind; /* 0 blank, 1 cell reference, 2 number, 3 text, 0x1000 empty */
  uint32_t numberFormatId;
  uint32_t sheet;
  uint32_t row;
  uint32_t column;
  double number;
  uint16_t numberKind;
  uint32_t textOffset;
} Oa12ChartCategoryCell;

/* The kind block of a chart shape. Its first word is the reader slot of the
 * chart part. Every array handle is 0 or a block locked into its pointer;
 * only a chart save leaves saved arrays absent (handles 0, counts kept). */
typedef struct Oa12ChartRecord {
  int32_t chartPartSlot;
  uint32_t chartObjectId;
  uint32_t outputFlags;
  uint32_t defaultTextStyleId;
  int32_t userShapesSlot;
  Oa12Xfrm frame;
  Oa12ChartTextBuffer textBuffer;
  Oa12ChartStringPoints stringPoints;
  SYSHANDLE groupsHandle;
  Oa12ChartGroupRecord *groups;
  uint16_t groupCount;
  uint16_t currentGroup;
  SYSHANDLE categoriesHandle;
  Oa12ChartCategoryCell *categories;
  uint16_t categoryCount;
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

#ifdef __cplusplus
}
#endif

#endif
