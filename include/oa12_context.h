/* The library context: everything the DrawingML, chart and diagram code keeps
 * between two calls hangs from this host-allocated record. The host zero-fills
 * it, calls Oa12InitFunc, and ends it with Oa12DeInit. */
#ifndef QV_OA12_CONTEXT_H
#define QV_OA12_CONTEXT_H

#include <stddef.h>
#include <stdint.h>

#include "fut.h"
#include "host.h"
#include "o12.h"
#include "oa12_records.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct PKGPart PKGPart;
typedef struct VMLHandle VMLHandle;
typedef struct Oa12ReaderSlot Oa12ReaderSlot; /* oa12_tagmaps.h */
typedef struct Oa12TableStyle Oa12TableStyle;

/* Option bits of Oa12SetOptions. */
#define OA12_OPT_CHART_CELL_REFS 0x1u
#define OA12_OPT_NO_SUSPEND 0x2u
#define OA12_OPT_CHART_NOFILL_DEFAULTS 0x4u

/* outputState values. */
#define OA12_OUTPUT_IDLE 0u
#define OA12_OUTPUT_RUNNING 1u
#define OA12_OUTPUT_SUSPENDED 2u

#define OA12_FIRST_OBJECT_ID 0x10000u
#define OA12_NO_PACKAGE_LOCATOR 0xFFFFFFFFu
#define OA12_NO_VML_DRAWING 0xFFFFu
#define OA12_TEXT_BUFFER_UNITS 512

/* Host callbacks: opcode 1 foreign graphic data, 2 chart range formula, 3
 * action hyperlink; a nonzero reply stops the reader with that status. */
typedef uint16_t (*Oa12Callback)(uint32_t opcode, void *buffer, void *request);

/* The frame of the shape being output or saved; positions and sizes in twips,
 * the child offset and extent as read. */
typedef struct Oa12ShapeFrame {
  uint32_t frameKind;
  uint32_t frameFlags;
  uint32_t frameXfrmFlags;
  int32_t frameRotation;
  int32_t frameX;
  int32_t frameY;
  int32_t frameWidth;
  int32_t frameHeight;
  int32_t frameChildX;
  int32_t frameChildY;
  int32_t frameChildWidth;
  int32_t frameChildHeight;
} Oa12ShapeFrame;

typedef struct Oa12Context {
  /* The first nineteen words are the block that the state snapshot copies. */
  uint32_t saveWord0;
  uint32_t saveWord1;
  int32_t readerSlotCursor;
  uint32_t saveWord2;
  uint32_t saveWord3;
  Oa12ShapeFrame shapeFrame;
  uint16_t outputState;
  uint16_t outputStatePad;
  uint32_t options;

  int32_t currentTheme;
  int32_t currentThemeOverride;
  uint32_t nextObjectId;
  uint32_t slideNumber;
  uint32_t listResetMask;
  uint32_t defaultAltStringId;
  uint16_t encrypted;
  uint16_t tabFlags;
  uint32_t packageLocatorId;
  uint16_t shapeObjectFlag;
  FUTDynamicStore store;
  uint16_t chartRecordVar;
  uint16_t chartGroupsVar;
  uint16_t chartTextVar;
  uint16_t chartStringsVar;
  uint16_t chartCategoriesVar;
  uint16_t textBuffer[OA12_TEXT_BUFFER_UNITS];
  Oa12ColorMap *colorMap;
  struct Oa12Shape *currentShape;
  PKGPart *pkgFile;
  Oa12Callback callback;
  uintptr_t callbackData;
  Oa12Callback hyperlinkCallback;
  uintptr_t hyperlinkCallbackData;
  VMLHandle *vmlHandle;
  uint16_t vmlDrawing;
  int32_t tableStyleCount;
  int32_t defaultTableStyle;
  SYSHANDLE tableStylesHandle;
  Oa12TableStyle *tableStyles;
  int32_t themeCount;
  SYSHANDLE themesHandle;
  Oa12Theme *themes;
  int32_t themeOverrideCount;
  SYSHANDLE themeOverridesHandle;
  Oa12Theme *themeOverrides;
  int32_t fontCount;
  SYSHANDLE fonts;
  int32_t readerSlotCount;
  SYSHANDLE readerSlotsHandle;
  Oa12ReaderSlot *readerSlots;
  O12TagStack tagStack;
  HostFunctionTable hostTable;
  HostWord hostWord1;
  HostWord hostWord2;
  uint16_t hostId;
  uint32_t appVersion;
} Oa12Context;

/* The host's copy of the context's output state; the layout is the library's own. */
typedef struct Oa12StateSnapshot {
  int32_t currentTheme;
  int32_t currentThemeOverride;
  int32_t readerSlotCursor;
  uint32_t nextObjectId;
  uint32_t slideNumber;
  Oa12ShapeFrame shapeFrame;
  uint16_t outputState;
  uint16_t outputStatePad;
  uint32_t options;
} Oa12StateSnapshot;

int16_t Oa12InitFunc(Oa12Context *context, uint16_t hostId, const HostFunctionTable *hostTable, HostWord hostWord1,
                     HostWord hostWord2);
void Oa12DeInit(Oa12Context *context);

struct Oa12Shape *Oa12GetCurrentShape(Oa12Context *context);
int32_t Oa12GetCurrentTheme(Oa12Context *context);
int32_t Oa12GetCurrentThemeOverride(Oa12Context *context);
uint32_t Oa12GetDefaultAltStringId(Oa12Context *context);
PKGPart *Oa12GetPkgFile(Oa12Context *context);

void Oa12SetAppVersion(uint32_t version, Oa12Context *context);
void Oa12SetCallback(Oa12Callback callback, uintptr_t data, Oa12Context *context);
void Oa12SetHyperlinkCallback(Oa12Callback callback, uintptr_t data, Oa12Context *context);
void Oa12SetColorMap(Oa12ColorMap *map, Oa12Context *context);
void Oa12SetCurrentShape(struct Oa12Shape *shape, Oa12Context *context);
/* 0, or 15 when the index names no theme read (nothing changes then). */
int16_t Oa12SetCurrentTheme(int32_t index, Oa12Context *context);
/* Takes any index; the library reads an override only through an index
 * that names one that was read. */
void Oa12SetCurrentThemeOverride(int32_t index, Oa12Context *context);
void Oa12SetDefaultAltStringId(uint32_t id, Oa12Context *context);
void Oa12SetEncrypted(uint16_t encrypted, Oa12Context *context);
void Oa12SetPackageLocatorId(uint32_t id, Oa12Context *context);
void Oa12SetPkgFile(PKGPart *part, Oa12Context *context);
void Oa12SetSlideNumber(uint32_t number, Oa12Context *context);
void Oa12SetTabFlags(uint16_t flags, Oa12Context *context);
void Oa12SetVmlInfo(VMLHandle *handle, uint16_t drawingIndex, Oa12Context *context);
void Oa12SetOptions(uint32_t bits, uint16_t on, Oa12Context *context);

void Oa12SaveState(Oa12StateSnapshot *snapshot, Oa12Context *context);
void Oa12RestoreState(Oa12StateSnapshot *snapshot, Oa12Context *context);

#ifdef __cplusplus
}

static_assert(sizeof(Oa12ShapeFrame) == 48, "the frame is twelve words");
static_assert(offsetof(Oa12Context, shapeFrame) == 20, "snapshot block: frame");
static_assert(offsetof(Oa12Context, outputState) == 68, "snapshot block: output state");
static_assert(offsetof(Oa12Context, options) == 72, "snapshot block: options");
static_assert(offsetof(Oa12Context, currentTheme) == 76, "the snapshot block is nineteen words");
static_assert(sizeof(Oa12StateSnapshot) == 76, "state snapshot");
static_assert(offsetof(Oa12StateSnapshot, nextObjectId) == 12, "snapshot object id");
static_assert(offsetof(Oa12StateSnapshot, slideNumber) == 16, "snapshot slide number");
static_assert(offsetof(Oa12StateSnapshot, shapeFrame) == 20, "snapshot frame");
static_assert(offsetof(Oa12StateSnapshot, outputState) == 68, "snapshot output state");
static_assert(offsetof(Oa12StateSnapshot, options) == 72, "snapshot options");
static_assert(sizeof(((Oa12Context *)0)->hostTable) == 1160, "the host table is 1160 bytes");
#endif

#endif
