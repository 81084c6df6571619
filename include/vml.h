/* Legacy VML drawings: the host-owned handle and process record, the cached
 * shape records that the queries hand out, and the exports of the VML reader.
 *
 * The host zero-fills a VMLHandle and a VMLProcessInfo, calls VMLInitImp with
 * both, and keeps both alive until VMLDeinit. Every export takes the handle
 * first; a handle without state (its first word null) answers 15, and the
 * setters and VMLDeinit then do nothing. A drawing index of 0xFFFF never names
 * a drawing; an export that accepts a drawing index makes that drawing the
 * current one. */
#ifndef QV_VML_H
#define QV_VML_H

#include <stddef.h>
#include <stdint.h>

#include "host.h"
#include "ut_xml.h"

#ifdef __cplusplus
namespace qor {
class WString;
}
extern "C" {
#endif

typedef struct PKGPart PKGPart;
typedef struct LegacyDocTextInfo LegacyDocTextInfo; /* msbin.h */
struct VMLState;

#define VML_NO_DRAWING 0xFFFFu
#define VML_NO_SHAPE 0xFFFFFFFFu
#define VML_NO_SHAPE_TYPE 0xFFFFu

/* Modes of VMLInitImp. */
#define VML_MODE_DOCUMENT 0u
#define VML_MODE_SPREADSHEET 1u

/* Read mode of VMLFilePrepDrawing in which the caller (the DrawingML core's
 * OLE frames) opens and closes the host object itself. */
#define VML_PREP_EMBEDDED 2u

/* The host-owned handle: four 64-bit words. The first holds the reader's
 * state. After a read that finished a shape the second points at the process
 * record's frameRecord, and the third and fourth report the shape's
 * percentage position, until VMLFinishDrawing clears them. */
typedef struct VMLHandle {
  struct VMLState *state;
  uint32_t *frameRecord;
  uint32_t resultLeftPercent; /* valid with VML_RESULT_LEFT_PERCENT */
  uint32_t resultTopPercent;  /* valid with VML_RESULT_TOP_PERCENT */
  uint32_t resultFlags;
  uint32_t reserved;
} VMLHandle;

#define VML_RESULT_TOP_PERCENT 0x1u
#define VML_RESULT_LEFT_PERCENT 0x2u

/* The style values of the current top-level shape, in the order of the style
 * record from its z-index on; lengths in twips. */
typedef struct VMLShapeStyle {
  int32_t zIndex;
  int32_t x;
  int32_t y;
  int32_t width;
  int32_t height;
  int32_t leftPercent;
  int32_t topPercent;
  uint32_t horizontalAlign;
  uint32_t verticalAlign;
  uint32_t horizontalRelative; /* 1 once the shape is placed inline */
  uint32_t verticalRelative;
  uint32_t wrapType; /* from w10:wrap */
  uint32_t wrapSide; /* from w10:wrap */
  int32_t wrapLeft;
  int32_t wrapRight;
  int32_t wrapTop;
  int32_t wrapBottom;
  uint32_t layoutFlags; /* VML_LAYOUT_* */
} VMLShapeStyle;

#define VML_LAYOUT_NOT_IN_CELL 0x1u  /* o:allowincell false */
#define VML_LAYOUT_TOP_PERCENT 0x2u  /* mso-top-percent given */
#define VML_LAYOUT_NO_OVERLAP 0x4u   /* o:allowoverlap false */
#define VML_LAYOUT_LEFT_PERCENT 0x8u /* mso-left-percent given */

/* The host-owned process record: the reader's position, depths, group-stack
 * count, the current shape's style and output frames, an object counter and
 * the two grids, carried between calls. The host allocates it zero-filled,
 * saves and restores it together with its VMLSaveData levels, and keeps it
 * alive until VMLDeinit. */
typedef struct VMLProcessInfo {
  uint16_t breakAnswer; /* the host's last answer to HostBreak 11 */
  XmlReaderState resumeState;
  uint32_t processFlags; /* VML_PROCESS_* */
  XmlTagRecord blockTag;
  uint16_t blockDepth;
  uint16_t prepDepth;
  uint16_t readMode; /* as given to VMLFilePrepDrawing */
  uint16_t groupCount;
  uint16_t groupCapacity;
  VMLShapeStyle shapeStyle;
  /* The frame record (kind 1, the anchoring kind, sixteen anchoring words),
   * then the placement values and the placement tail: the 196 bytes that
   * HostSlot89 receives in document mode. */
  uint32_t frameRecord[18];
  uint32_t placementValues[27];
  uint32_t placementTail1;
  uint64_t placementTail2;
  uint32_t placementTail3;
  /* The text-frame values: the z-order, -1, then the link block. */
  uint32_t zOrder;
  uint32_t textFrameMark;
  uint32_t linkAltId;
  uint32_t linkFlags;
  uint32_t linkRef;
  uint32_t linkTitleId;
  uint32_t objectCounter; /* ids of further objects: objectCounter | 0x300000 */
  uint32_t controlValueA;
  uint32_t controlValueB;
  int32_t topLevelY;
  int32_t topLevelX;
  uint32_t verticalGrid[3];
  uint32_t horizontalGrid[3];
} VMLProcessInfo;

#define VML_PROCESS_OBJECT_OPEN 0x1u
#define VML_PROCESS_FLOATING 0x2u
#define VML_PROCESS_RESTART 0x4u /* the next read starts at the shape's saved state */
#define VML_PROCESS_FINISHED 0x8u
#define VML_PROCESS_ANCHOR_READ 0x10u
#define VML_PROCESS_HIDDEN 0x20u
#define VML_PROCESS_IN_FONT 0x40u

/* A cell anchor of a spreadsheet shape: column and row (-1 for a plain
 * position) and the offsets in twips. */
typedef struct VMLCellAnchor {
  int32_t anchorMarker; /* -1 */
  int32_t column;
  int32_t row;
  int32_t xOffset;
  int32_t yOffset;
  uint32_t reserved[3];
} VMLCellAnchor;

/* The anchoring of a shape in a document. */
typedef struct VMLDocumentAnchor {
  uint32_t vertAnchor;
  uint32_t horzAnchor;
  int32_t xOffset;
  int32_t yOffset;
  uint32_t placement;
  uint32_t reserved5;
  uint32_t reserved6;
  uint32_t wrapMode;
  uint32_t reserved8[8];
} VMLDocumentAnchor;

/* One cached top-level shape of a drawing. */
typedef struct VMLShapeRec {
  uint32_t anchorKind; /* 0 document; 0x101 cells, set at the shape's end */
  union {
    VMLDocumentAnchor document;
    struct {
      VMLCellAnchor from;
      VMLCellAnchor to;
    } cells;
  } anchoring;
  XmlReaderState savedState; /* just after the shape's start tag */
  uint32_t sequence;         /* object ids: sequence | 0x100000 the shape, | 0x200000 its frame */
  uint16_t shapeFlags;       /* VML_SHAPE_* */
  uint32_t oleRelId;         /* pool offsets of the OLE object's relationship id and target */
  uint32_t oleTarget;
  uint16_t oleExternal;
  int32_t oleFrame[6];
  uint16_t shapeTypeIndex; /* VML_NO_SHAPE_TYPE until the reader resolves it */
} VMLShapeRec;

#define VML_SHAPE_COMMENT 0x1u
#define VML_SHAPE_OLE 0x2u
#define VML_SHAPE_SCROLL_BAR 0x4u
/* The caching pass read this shape's x:Anchor: its cell anchors are its own.
 * VMLGetControlLocation and VMLProcessControl ask this of the shape itself,
 * not of whichever shape was cached last. */
#define VML_SHAPE_ANCHOR_READ 0x8u

/* The callback for elements outside the five VML namespaces, given with each
 * read: opcode 0 a tag (start or end as the record says), 1 a text event. A
 * non-zero answer is a status. */
typedef uint16_t (*VMLForeignCallback)(uint32_t opcode, XmlTagRecord *tag, UTXMLReader *reader,
                                       const uint16_t *localName, uint64_t data);

/* ---- Lifecycle and settings ---- */

/* Creates the reader's state for a document (mode 0) or a spreadsheet (1).
 * 15 for a null handle, process record or table; otherwise 0 or the status of
 * the allocation (-2, -3, -4). Call it again only after VMLDeinit: a second
 * call clears the handle without freeing the state it held. */
int16_t VMLInitImp(VMLHandle *handle, VMLProcessInfo *processInfo, uint16_t mode, const HostFunctionTable *table,
                   HostWord hostWord1, HostWord hostWord2);
/* Frees the state and everything cached; the handle's first word is then null.
 * Call it after the DrawingML context is torn down and before the package
 * parts close. */
void VMLDeinit(VMLHandle *handle);
void VMLSetEncrypted(VMLHandle *handle, uint16_t flag);
void VMLSetPackageLocatorId(VMLHandle *handle, uint32_t id);
void VMLSetLegacyDocTextInfo(VMLHandle *handle, LegacyDocTextInfo *info);
void VMLSetVerticalGrid(VMLHandle *handle, uint32_t a, uint32_t b, uint32_t c);
void VMLSetHorizontalGrid(VMLHandle *handle, uint32_t a, uint32_t b, uint32_t c);

/* Registers the VML, Office, Word, Excel and PowerPoint VML maps in that
 * order; 15 for a null reader, else 0 or the status of the first registration
 * that failed (the maps before it stay registered). */
int16_t VMLAddTagMaps(UTXMLReader *reader);

/* Keep and bring back the group stack at a host save level (the store's
 * rules: nothing is kept of an empty stack or at a level not above the last
 * one kept). 15 without state, else the store's status. */
int16_t VMLSaveData(VMLHandle *handle, uint16_t level);
int16_t VMLRestoreData(VMLHandle *handle, uint16_t level);

/* ---- Caching ---- */

/* Caches the VML part that the host opened as `part` (through a
 * relationship: its target is the part's name) from the package whose stream
 * is packageStream, and puts the drawing's index in *drawingOut (VML_NO_DRAWING
 * until success). The first call opens packageStream as a zip archive, kept
 * until VMLDeinit; later calls use that archive whatever stream they pass. A
 * part is cached once: a later call for it answers the first call's index,
 * or its status again. 15 for a missing argument; the statuses of the
 * archive, of the part's entry and of its reader; -1 when the part cannot be
 * read to its end (the shapes before the fault stay cached). */
int16_t VMLFileCache(VMLHandle *handle, uint16_t *drawingOut, HIOFILE packageStream, PKGPart *part);
/* Caches the VML content of one host element of `part` whose start tag
 * `reader` has just read; the reader then delivers that element's end tag
 * again. On success with a shape, *shapeIndexOut and *drawingOut name the
 * shape to read (the last top-level shape of the block; one cached already
 * for an earlier block gives its index again) and the read is armed;
 * *shapeIndexOut is VML_NO_SHAPE until then and *drawingOut is not written
 * without a shape. 15 for a missing argument, -1 for a reader error. */
int16_t VMLBlockPrepDrawing(VMLHandle *handle, uint32_t *shapeIndexOut, uint16_t *drawingOut, XmlTagRecord *startTag,
                            PKGPart *part, UTXMLReader *reader);

/* ---- Queries over cached drawings ----
 * Each answers 15 without state or for a drawing index that names no drawing.
 * Records, anchors and strings handed out point into the cache and stay valid
 * until a caching call grows the drawing's arrays, or VMLDeinit. */

/* The number of cached top-level shapes. */
int16_t VMLGetShapeCnt(VMLHandle *handle, uint16_t drawing, uint32_t *countOut);
/* The ordinal-th comment shape (from 0) in index order: its index, and its
 * record when shapeOut is given; 25 when there are not so many. *shapeIndexOut
 * is VML_NO_SHAPE and *shapeOut null until found; 15 without shapeIndexOut. */
int16_t VMLFileGetCommentInfo(VMLHandle *handle, uint32_t *shapeIndexOut, VMLShapeRec **shapeOut, uint16_t drawing,
                              uint16_t ordinal);
/* The number of check boxes and radio buttons. */
int16_t VMLGetControlCnt(VMLHandle *handle, uint16_t drawing, uint32_t *countOut);
/* The two cell anchors of the control-th control in row order; 15 when control
 * is not below the control count, 25 when its shape is missing or its
 * x:Anchor was not read. */
int16_t VMLGetControlLocation(VMLHandle *handle, uint16_t drawing, uint32_t control, VMLCellAnchor **fromOut,
                              VMLCellAnchor **toOut);
/* A cached shape by its id attribute, else by its o:spid; 25 when neither is
 * known, 13 when the lookup cannot allocate. *shapeIndexOut is VML_NO_SHAPE
 * and *shapeOut null until found; 15 without shapeIndexOut or shapeId. */
int16_t VMLFileGetDrawingInfo(VMLHandle *handle, uint32_t *shapeIndexOut, VMLShapeRec **shapeOut, uint16_t drawing,
                              const uint16_t *shapeId);
/* Arms the next read of a cached shape: it starts at the shape's beginning,
 * with nothing left of an earlier read. 15 without state or for VML_NO_SHAPE. */
int16_t VMLFilePrepDrawing(VMLHandle *handle, uint32_t shapeIndex, uint16_t readMode);
/* Marks a cached shape as an OLE object with the relationship relId of part;
 * relIdLength counts relId's characters and its terminating NUL. The first
 * relationship given wins. 15 for a shape index not below the shape count,
 * a null part or relId; else 0 or the status of the relationship lookup or
 * of the string pool. */
int16_t VMLFileSetDrawingOLE(VMLHandle *handle, uint32_t shapeIndex, uint16_t drawing, const uint16_t *relId,
                             uint32_t relIdLength, PKGPart *part);

/* ---- Reading ---- */

/* Reads the next block of an armed cached shape: from its start (after a
 * prep call), or on from where the last block paused. The shape's records go
 * to the host; elements outside the VML family go to the callback when one
 * is given (its non-zero answer ends the read with that status). After each
 * shape element the host is asked HostBreak(11, 0): a non-zero answer pauses
 * the read there. *done is 1 when the shape has been read to its end (the
 * handle's result words are then set), 0 when more remains. 15 for a bad
 * argument (*done is then 1), -1 for a reader error, or the status of an
 * element reader or of the callback; after a status the shape can be armed
 * again. In read mode VML_PREP_EMBEDDED the caller holds the host object open
 * itself; a read that stops with a status closes the transform groups it
 * opened. VMLBlockReadDrawing reads with `reader`, which must read the part
 * in which the shape was cached, and gives it back at the position it had;
 * VMLFileReadDrawing with the drawing's own reader (a whole VML part: a
 * drawing of blocks has none and answers 15). */
int16_t VMLBlockReadDrawing(VMLHandle *handle, uint32_t shapeIndex, uint16_t drawing, UTXMLReader *reader,
                            VMLForeignCallback callback, uint64_t callbackData, uint16_t *done);
int16_t VMLFileReadDrawing(VMLHandle *handle, uint32_t shapeIndex, uint16_t drawing, VMLForeignCallback callback,
                           uint64_t callbackData, uint16_t *done);
/* The placeholder of a shape that a read finished with its own visible
 * object: a picture record referring to that object (an OLE shape's to its
 * object's part), placed as an anchored frame (documents), a placed frame
 * (spreadsheets) or inline, inside a hyperlink object when the shape has a
 * link. Nothing for a shape that did not finish so. Clears the handle's
 * result words. 0; 15 for a bad argument; the status of the OLE object's
 * location. */
int16_t VMLFinishDrawing(VMLHandle *handle, uint16_t drawing, uint32_t shapeIndex);
/* Reads the control-th check box or radio button of a spreadsheet drawing
 * (row order) to its end, with its glyph, and places it; valueB is the
 * height the glyph is centred in (twips), valueA is kept. The status of the
 * read; 15 for a bad argument or a drawing without a reader of its own, 25
 * when the control's shape is missing or its x:Anchor was not read. */
int16_t VMLProcessControl(VMLHandle *handle, uint16_t drawing, uint32_t control, uint32_t valueA, uint32_t valueB);

#ifdef __cplusplus
/* The ids of the drawing's shapes as the id map holds them, in the map's
 * order: a new array of *countOut pointers (release it with delete[]; the
 * strings belong to the cache). 25 when the drawing has no shapes, 13 when
 * the array cannot be allocated; 15 without idsOut or countOut. */
int16_t VMLGetShapeIds(VMLHandle *handle, uint16_t drawing, const qor::WString ***idsOut, uint32_t *countOut);
#endif

#ifdef __cplusplus
}

static_assert(sizeof(VMLHandle) == 32, "four host words");
static_assert(offsetof(VMLHandle, resultLeftPercent) == 16 && offsetof(VMLHandle, resultFlags) == 24, "result words");
static_assert(sizeof(VMLShapeStyle) == 18 * 4, "eighteen style words");
static_assert(offsetof(VMLProcessInfo, resumeState) == 8, "process record layout");
static_assert(offsetof(VMLProcessInfo, processFlags) == 56, "process record layout");
static_assert(offsetof(VMLProcessInfo, blockTag) == 60, "process record layout");
static_assert(offsetof(VMLProcessInfo, groupCount) == 82, "process record layout");
static_assert(offsetof(VMLProcessInfo, shapeStyle) == 88, "process record layout");
static_assert(offsetof(VMLProcessInfo, frameRecord) == 160, "process record layout");
static_assert(offsetof(VMLProcessInfo, placementTail2) == 344, "process record layout");
static_assert(offsetof(VMLProcessInfo, zOrder) - offsetof(VMLProcessInfo, frameRecord) == 196,
              "the frame record, placement values and tail that HostSlot89 reads");
static_assert(offsetof(VMLProcessInfo, objectCounter) == 380, "process record layout");
static_assert(offsetof(VMLProcessInfo, verticalGrid) == 400, "process record layout");
static_assert(sizeof(VMLProcessInfo) == 424, "process record layout");
static_assert(sizeof(VMLCellAnchor) == 32, "eight anchor words");
static_assert(sizeof(VMLDocumentAnchor) == 64, "sixteen anchoring words");
static_assert(offsetof(VMLShapeRec, savedState) == 72, "shape record layout");
static_assert(offsetof(VMLShapeRec, sequence) == 120, "shape record layout");
static_assert(offsetof(VMLShapeRec, oleRelId) == 128, "shape record layout");
static_assert(offsetof(VMLShapeRec, oleFrame) == 140, "shape record layout");
static_assert(offsetof(VMLShapeRec, shapeTypeIndex) == 164, "shape record layout");
static_assert(sizeof(VMLShapeRec) == 168, "shape record layout");
#endif

#endif
