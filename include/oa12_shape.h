/* The shape record's lifecycle (destroy, lists, save and restore at host save
 * levels) and its output. The record itself is in oa12_records.h. */
#ifndef QV_OA12_SHAPE_H
#define QV_OA12_SHAPE_H

#include <stdint.h>

#include "oa12_context.h"
#include "oa12_diagram.h"
#include "oa12_geometry.h"
#include "oa12_records.h"

#ifdef __cplusplus
extern "C" {
#endif

#define OA12_SHAPE_OBJECT 0x5C0010u
#define OA12_HYPERLINK_OBJECT 0x8003000Cu
#define OA12_ADJUST_SLOTS 8

/* Drawing records of shape output. */
#define OA12_DR_ELLIPSE 771u
#define OA12_DR_LINE 773u
#define OA12_DR_PIE 774u
#define OA12_DR_RECT 777u
#define OA12_DR_GROUP_BEGIN 782u
#define OA12_DR_GROUP_END 783u
#define OA12_DR_ROUNDRECT 784u
#define OA12_DR_ARC 800u

/* Entry kinds of the transform group. */
#define OA12_GROUP_ROTATE 2u
#define OA12_GROUP_FLIPH 16u
#define OA12_GROUP_FLIPV 32u
#define OA12_GROUP_END 0x80000000u
#define OA12_GROUP_MIRROR ((int32_t)0xFFFF0001)

/* Payload of a preset drawing record. */
typedef struct Oa12PresetPayload {
  uint32_t size; /* 88 */
  uint32_t zero;
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
  SOADJUSTVALtag adjust[OA12_ADJUST_SLOTS];
} Oa12PresetPayload;

typedef struct Oa12GroupHeader {
  uint32_t headerSize; /* 28 */
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
  uint32_t entryCount;
  uint32_t zero;
} Oa12GroupHeader;

typedef struct Oa12GroupEntry {
  uint32_t entryKind;
  int32_t centreX;
  int32_t centreY;
  int32_t offsetX;
  int32_t offsetY;
  int32_t ratioX;
  int32_t ratioY;
  uint32_t reserved[2];
  int32_t angle; /* tenths of a degree */
} Oa12GroupEntry;

/* A transform group record as the library sends it: the header and at most
 * three entries, of which the header's count go out. */
typedef struct Oa12GroupRecord {
  Oa12GroupHeader header;
  Oa12GroupEntry entries[3];
} Oa12GroupRecord;

void Oa12DestroyShape(Oa12Shape *shape);
void Oa12DestroyShapeList(Oa12Array *shapes);
/* Appends a byte copy of the shape; 0, or 30 with the list unchanged. */
int16_t Oa12AddShape(Oa12Array *shapes, Oa12Shape *shape);
/* Appends a zero-filled group; 0, or 30 with the list unchanged. */
int16_t Oa12AddGroup(Oa12Array *groups);
void Oa12DestroyGroupList(Oa12Array *groups);
/* 50 for a shape that is not a chart, else the status of the chart save. */
int16_t Oa12SaveShape(Oa12Shape *shape, uint16_t level, Oa12Context *context);
/* 25 for a shape that is not a chart, else the status of the chart restore. */
int16_t Oa12RestoreShape(Oa12Shape *shape, uint16_t level, Oa12Context *context);

/* Outputs the shape; call until *done reads 1. A call that leaves it 0 has
 * suspended a chart. Without a done word the shape goes out in one call. */
void Oa12OutputShape(uint16_t *done, Oa12Shape *shape, Oa12Context *context);
void Oa12FinishShapeOutput(Oa12Shape *shape, Oa12Context *context, HostFunctionTable *table);

#ifdef __cplusplus
}

static_assert(sizeof(Oa12PresetPayload) == 88, "preset payload");
static_assert(offsetof(Oa12PresetPayload, left) == 8, "preset payload box");
static_assert(offsetof(Oa12PresetPayload, adjust) == 24, "preset payload adjust slots");
static_assert(sizeof(Oa12GroupHeader) == 28, "group header");
static_assert(sizeof(Oa12GroupEntry) == 40, "group entry");
static_assert(offsetof(Oa12GroupEntry, ratioX) == 20, "group entry x ratio");
static_assert(offsetof(Oa12GroupEntry, angle) == 36, "group entry angle");
#endif

#endif
