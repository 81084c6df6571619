/* Custom geometry: a:custGeom read into the shape's path list, and the output
 * of one path as drawing records. Parsers follow the contract of oa12_parse.h. */
#ifndef QV_OA12_PATH_H
#define QV_OA12_PATH_H

#include <stdint.h>

#include "host.h"
#include "oa12_records.h"
#include "ut_xml.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct Oa12Context Oa12Context;

/* Drawing records of a path. */
#define OA12_REC_PATH_BEGIN 778u
#define OA12_REC_RUN_BEGIN 775u
#define OA12_REC_RUN_POINTS 787u
#define OA12_REC_RUN_END 776u
#define OA12_REC_MOVETO 791u
#define OA12_REC_CLOSE 780u
#define OA12_REC_FIGURE_END 818u
#define OA12_REC_FIGURES_END 779u
#define OA12_REC_PAINT 781u
#define OA12_PAINT_STROKE 1u
#define OA12_PAINT_FILL 2u

/* Run kinds of record 775. */
#define OA12_RUN_LINES 7u
#define OA12_RUN_CUBICS 9u
#define OA12_RUN_ARC 11u
#define OA12_RUN_MAX_POINTS 128u

/* The 64-byte header of record 778. */
typedef struct Oa12PathHeader {
  uint32_t headerSize; /* 24 */
  int32_t spaceLeft;
  int32_t spaceTop;
  int32_t spaceWidth;
  int32_t spaceHeight;
  uint32_t one;
  uint32_t sixty;
  uint32_t reserved0[2];
  int32_t boxLeft; /* twips */
  int32_t boxTop;
  uint32_t horizontalRatio; /* box width << 16 | space width, reduced to 16 bits each */
  uint32_t verticalRatio;
  uint32_t reserved1[3];
} Oa12PathHeader;

/* Reads a:custGeom: its guides (a:avLst, a:gdLst, which coordinates given by
 * name are evaluated over) and the paths of a:pathLst; a pathLst read without
 * error makes the shape custom geometry (0x80000002). */
int16_t Oa12ParseCUSTGEOM(UTXMLReader *reader, Oa12Shape *shape, Oa12Context *context);
/* The a:pt children of the current drawing command into the path's points;
 * their number goes to the path's last command. Coordinates are numbers. */
int16_t Oa12ParsePathPoints(UTXMLReader *reader, Oa12Path *path, Oa12Context *context);
/* Appends a zero-filled command: 0, or -102. */
int16_t Oa12AddPathCommand(Oa12Array *commands);
/* Appends a zero-filled point (the list grows by 10): 0, or -102. */
int16_t Oa12AddPoint(Oa12PointList *points);
/* Frees the list's block; count and capacity become 0. */
void Oa12DestroyPointList(Oa12PointList *points);
/* Sends one valid path, mapped onto the shape's box. */
void Oa12OutputPath(Oa12Shape *shape, Oa12Path *path, HostFunctionTable *table);
/* Sends one run: 775 {kind, count}, the points 128 to a 787 record, 776. */
void Oa12OutputPathPoints(uint32_t runKind, Oa12PointList *points, HostFunctionTable *table);

#ifdef __cplusplus
}

static_assert(sizeof(Oa12PathHeader) == 64, "path header");
static_assert(offsetof(Oa12PathHeader, boxLeft) == 36, "path header box");
static_assert(offsetof(Oa12PathHeader, horizontalRatio) == 44, "path header ratios");
static_assert(sizeof(Oa12Point) == 8, "a point is two 32-bit words");
#endif

#endif
