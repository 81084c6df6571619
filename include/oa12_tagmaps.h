/* The library's tag maps and the reader slots of the context. */
#ifndef QV_OA12_TAGMAPS_H
#define QV_OA12_TAGMAPS_H

#include <stdint.h>

#include "pkg.h"
#include "runtime.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One namespace as the library registers it on a reader. */
typedef struct Oa12NamespaceMap {
  const char *uri;
  uint32_t registrationKey;
  uint32_t namespaceGroup;
  const XmlTagMapEntry *table;
  uint32_t count;
} Oa12NamespaceMap;

/* Element ids that several namespaces share carry this bit and their DrawingML number. */
#define OA12_SHARED_ID 0x10000u

/* The namespaces of the library's maps, for readers that register a selection of them. */
extern const Oa12NamespaceMap Oa12DrawingMLMap;      /* key 0x90000, group 0x90000, 200 entries */
extern const Oa12NamespaceMap Oa12DrawingMLDraftMap; /* key 0xA0000, the same table */
extern const Oa12NamespaceMap Oa12DiagramMap;        /* key 0x1A0000, group 0x140000, 66 entries */
extern const Oa12NamespaceMap Oa12RelationshipsMap;  /* key 0x10000, group 0x10000, one entry matching no element */

/* Registers maps in order; the first nonzero status of UTXMLAddTagMap ends it and is returned. */
int16_t Oa12RegisterMaps(UTXMLReader *reader, const Oa12NamespaceMap *const *maps, uint32_t count);

/* The DrawingML main namespace and its draft, the chart maps, compatibility, diagram, locked
 * canvas, picture and markup compatibility; not the relationships namespace. 0 or the first
 * failing status. */
int16_t Oa12AddTagMaps(UTXMLReader *reader);
/* The chart namespace, its 2006/3 draft and the chart-drawing namespace. */
int16_t Oa12ChartAddTagMaps(UTXMLReader *reader);

/* A part opened by relationship id, with its reader and the reader's state at the part's start. */
typedef struct Oa12ReaderSlot {
  PKGPart *part;
  UTXMLReader reader;
  XmlReaderState startState;
  int32_t reserved;    /* -1 once the slot is opened */
  uint16_t openStatus; /* 0 open and usable; otherwise the 16-bit status with which opening failed */
} Oa12ReaderSlot;

struct Oa12Context;
/* Opens the part that `part`'s relationship `relId` names on the next reader slot of the context,
 * or rewinds that slot when an earlier pass opened it. 0 with *slotIndex set; otherwise the
 * package status, the allocation status, or -1 when the reader cannot be set up. */
int16_t Oa12OpenFileByRelId(int32_t *slotIndex, const uint16_t *relId, PKGPart *part, struct Oa12Context *context);

#ifdef __cplusplus
}
#endif

#endif
