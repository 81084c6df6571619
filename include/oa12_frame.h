/* Graphic frames, pictures and media: the readers of a:graphic and its graphic
 * data (tables, charts, diagrams, OLE objects and legacy drawings, pictures,
 * markup-compatibility alternate content, elements handed to the host), of
 * pic:pic and of a:videoFile, and the records the picture output sends.
 * Parsers follow the contract of oa12_parse.h. */
#ifndef QV_OA12_FRAME_H
#define QV_OA12_FRAME_H

#include <stddef.h>
#include <stdint.h>

#include "host.h"
#include "oa12_records.h"
#include "ut_xml.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct Oa12Context Oa12Context;

/* Callback opcode of an element of the host's namespaces in graphic data; the
 * request is an Oa12GraphicDataRequest. */
#define OA12_CALLBACK_GRAPHIC_DATA 1u

/* a:graphic: its graphic data is read while the shape has no kind yet. The
 * shape is the context's current shape meanwhile; the previous one comes back. */
int16_t Oa12ParseGRAPHIC(UTXMLReader *reader, Oa12Shape *shape, Oa12Context *context);
/* a:graphicData: the uri sets the kind; content of an unknown uri is not read. */
int16_t Oa12ParseGRAPHICDATA(UTXMLReader *reader, Oa12Shape *shape, Oa12Context *context);
/* pic:pic (also the pic of chart drawings and of the main namespace). */
int16_t Oa12ParsePIC(UTXMLReader *reader, Oa12Shape *shape, Oa12Context *context);
/* The r:link of a:videoFile; attributes only. */
int16_t Oa12ParseVIDEOFILE(UTXMLReader *reader, Oa12Video *video, Oa12Context *context);
/* Frees the target text and zero-fills the record; 0. */
int16_t Oa12DestroyVideo(Oa12Video *video);

/* Image locations: HostPutReference codes and flags. */
#define OA12_REF_ITEM 193u
#define OA12_REF_END 194u
#define OA12_REF_LOCATOR 1u
#define OA12_REF_RANGE 8u
#define OA12_REF_RANGE_ENCRYPTED 256u
#define OA12_REF_RANGE_WORD 8192u
#define OA12_REF_LINK 128u
#define OA12_REF_LINK_FRAGMENT 512u

/* The 188-byte placement record (HostPlaceObject). */
typedef struct Oa12PlacementRecord {
  uint32_t one;
  uint32_t two;
  int32_t left;
  int32_t top;
  uint32_t reserved0[14];
  uint32_t twentyFour;
  int32_t width;
  int32_t height;
  uint32_t reserved1[26];
} Oa12PlacementRecord;

#ifdef __cplusplus
}

/* The byte range of a part as the 32-bit start and length that records keep;
 * the end is inclusive, so a part of one byte has length 1. False for a range
 * that is empty or that the 32-bit fields cannot hold. */
bool oa12TakeRange(const IOBYTERANGE &range, uint32_t *start, uint32_t *length);
/* The package a range lies in: the host's locator id for it (0xFFFFFFFF none)
 * and whether it is encrypted. */
struct Oa12PackageLocation {
  uint32_t locatorId;
  bool encrypted;
};
/* Sends the image location of a part's byte range between HostSetReference
 * (which may set *referenceWord) and the location's end: the locator when one
 * is set, the range (start and length; flag 256 in an encrypted package), the
 * range word, when there is one, after the range. Every location inside the
 * package goes to the host thus, from the DrawingML side (the context's
 * package) and from the VML reader (which has a package of its own). */
void oa12PutPackageRange(HostFunctionTable *table, HostWord hostWord1, HostWord hostWord2,
                         const Oa12PackageLocation &where, uint32_t *referenceWord, uint32_t start, uint32_t length,
                         bool hasWord, uint32_t word);
void oa12PutPackageRange(Oa12Context *context, HostFunctionTable *table, uint32_t *referenceWord, uint32_t start,
                         uint32_t length, bool hasWord, uint32_t word);

static_assert(sizeof(Oa12PlacementRecord) == 188, "placement record");
static_assert(offsetof(Oa12PlacementRecord, left) == 8, "placement position");
static_assert(offsetof(Oa12PlacementRecord, twentyFour) == 72, "placement size marker");
static_assert(offsetof(Oa12PlacementRecord, height) == 80, "placement size");
#endif

#endif
