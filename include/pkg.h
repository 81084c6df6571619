/* The package reader: a document package's zip archive, its parts and their relationships. */
#ifndef QV_PKG_H
#define QV_PKG_H

#include <stdint.h>

#include "runtime.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Statuses of the package layer (16-bit, signed). */
#define PKG_OK 0
#define PKG_NONE 1 /* lookups only: no such Id, or no relationship of that type left */
#define PKG_E_ARG (-2)
#define PKG_E_ALLOC (-3)
#define PKG_E_LOCK (-4)
#define PKG_E_PIECES (-5) /* answered inside the reader, never returned */
#define PKG_E_NOT_FOUND (-6)
#define PKG_E_OPEN (-7)
#define PKG_E_XML_SETUP (-8)
#define PKG_E_MALFORMED (-9)
#define PKG_E_TOO_LONG (-10)
#define PKG_E_NO_INFO (-11)
#define PKG_E_EXTERNAL (-12)

/* Targets of this many UTF-16 units or more cannot be opened. */
#define PKG_MAX_TARGET_UNITS 512u

/* One relationship; offsets and lengths count UTF-16 units of the owning pool. */
typedef struct PKGRelationship {
  uint32_t targetOffset;
  uint16_t targetUnits;
  uint32_t typeOffset;
  uint16_t typeUnits;
  uint32_t idOffset;
  uint16_t idUnits;
  uint16_t external;
} PKGRelationship;

/* One opened part, or the package root (the record whose stream is its zipStream). */
typedef struct PKGPart {
  SYSHANDLE selfHandle;
  HIOFILE stream;
  HIOFILE zipStream;
  /* The relationship the part was opened through; its strings live in ownPool, which never grows
   * after the part is opened, so that answers about it stay valid while the part is open. */
  PKGRelationship ownRel;
  uint16_t ownsStream;
  uint16_t relsLoaded;
  uint32_t loadedRelCount;
  /* Set once the part is known to have no relationship part, so that later lookups do not search
   * the archive for it again. */
  uint32_t relsAbsent;
  SYSHANDLE relTableHandle;
  PKGRelationship *relTable;
  uint32_t relCount;
  uint32_t relCapacity;
  /* The part's relationship strings; it grows only while the relationship part is read, before any
   * answer points into it. */
  SYSHANDLE stringPoolHandle;
  uint16_t *stringPool;
  uint32_t poolCapacity;
  uint32_t poolUsed;
  SYSHANDLE ownPoolHandle;
  uint16_t *ownPool;
  uint32_t ownPoolCapacity;
} PKGPart;

/* The answer of a relationship lookup. Its texts are NUL-terminated (empty for an absent attribute) and
 * stay valid until the part closes; only the root's own relationship is a record of zeros. */
typedef struct PKGRelAttr {
  uint16_t external;
  const uint16_t *idText;
  const uint16_t *typeText;
  const uint16_t *targetText;
  uint16_t idUnits;
  uint16_t typeUnits;
  uint16_t targetUnits;
} PKGRelAttr;

/* ---- Relationships ---- */
int16_t PKGGetRelAttr(PKGRelAttr *attr, const uint16_t *id, PKGPart *part);
int16_t PKGGetRelAttrByType(PKGRelAttr *attr, uint32_t *index, const char *type, PKGPart *part);
int16_t PKGGetRelAttrByHandle(PKGRelAttr *attr, PKGPart *part);

/* ---- Opening the package and its parts ---- */
int16_t PKGInit(HIOFILE stream, PKGPart **root);
int16_t PKGInitEx(HIOFILE archive, PKGPart **root);
int16_t PKGOpenFileByRelId(PKGPart **out, const uint16_t *id, PKGPart *part);
int16_t PKGOpenFileByType(PKGPart **out, uint32_t *index, const char *type, PKGPart *part);
int16_t PKGOpenFileByTarget(PKGPart **out, const uint16_t *target, PKGPart *parent);
int16_t PKGOpenPieceFile(IOSPECZIPNODEtag spec, HIOFILE *out);
int16_t PKGGetFileRange(IOBYTERANGE *range, const uint16_t *id, PKGPart *part);
HIOFILE PKGGetHIOFILE(PKGPart *part);
HIOFILE PKGGetZipHIOFILE(PKGPart *part);
void PKGCloseFile(PKGPart *part);
void PKGDeinit(PKGPart *root);

/* The zip entry name of a resolved internal target: percent-encoding decoded, UTF-16 encoded as
 * UTF-8, NUL-terminated in at most `capacity` bytes. 0, or PKG_E_TOO_LONG when it does not fit. */
int16_t PKGTargetToEntryName(const uint16_t *target, uint32_t units, char *name, uint32_t capacity);

#ifdef __cplusplus
}
#endif

#endif
