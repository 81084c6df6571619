/* The host's function table: 145 slots in a fixed order. The library calls the
 * 50 named slots below, each with its own arguments followed by the host's two
 * words; the other 95 are opaque and never called. Only HostBreak's return
 * value is read; the slots that hand something back do it through an address. */
#ifndef QV_HOST_H
#define QV_HOST_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* An unsigned integer wide enough for a pointer, so the host can pass an address or a plain number
   in either of its two words. */
typedef uintptr_t HostWord;
typedef int32_t HostResult;

/* UTF-16 text, the character set of every text output of the DrawingML code. */
#define HOST_CHARSET_UTF16 0x14B00000u

/* HostBreak events. */
#define HOST_BREAK_PARAGRAPH 1
/* Event numbers go to the host as the first argument of HostBreak. They are not slot indexes, and
   renumbering one changes what the host is told. */
#define HOST_BREAK_MAY_STOP 10
#define HOST_BREAK_VML_QUESTION 11
#define HOST_BREAK_ROW 19
#define HOST_BREAK_CELL 20
#define HOST_BREAK_OBJECT 23

/* Record code of a host object: kind in the high half, payload length low. */
#define HOST_RECORD_CODE(kind, length) ((((uint32_t)(kind)) << 16) | (uint32_t)(length))

/* Stands in for a slot whose real arguments are not known here. It only keeps the pointer-sized
   place; a call through this type would pass no arguments, not even the host's two words. */
typedef HostResult (*HostOpaqueSlot)(void);

/* Expands to two parameters, so it must stand last in a list, or alone as in HostVoidFn. It is
   undefined again after the typedefs. */
#define HOST_W HostWord hostWord1, HostWord hostWord2
typedef HostResult (*HostSetTextStyleFn)(uint32_t styleId, HOST_W);
typedef HostResult (*HostPutCharsFn)(const uint16_t *chars, uint32_t count, uint32_t charSet, HOST_W);
/* The buffer comes back through the first argument. As the result is not read, the pointer stored
   there is all a caller has to go by. */
typedef HostResult (*HostGetCharBufferFn)(uint16_t **buffer, uint32_t count, HOST_W);
/* Takes no pointer: the characters must already be in the buffer that HostGetCharBuffer handed
   out, and count says how many of them to take. */
typedef HostResult (*HostPutCharBufferFn)(uint32_t count, uint32_t charSet, HOST_W);
typedef HostResult (*HostPutSpecialCharFn)(uint32_t code, HOST_W);
typedef HostResult (*HostPutTabStopFn)(const void *tabRecord, HOST_W);
typedef HostResult (*HostBreakFn)(uint32_t event, uint32_t zero, HOST_W);
typedef HostResult (*HostSlot22Fn)(uint32_t a, uint32_t six, uint32_t zero, HOST_W);
typedef HostResult (*HostSlot24Fn)(uint32_t code, HOST_W);
/* One type serves seven slots: 33, 35, 39, 41, 45, 48 and 53. The compiler therefore cannot tell a
   begin call from an end call. */
typedef HostResult (*HostVoidFn)(HOST_W);
typedef HostResult (*HostPutColorFn)(uint32_t r, uint32_t g, uint32_t b, HOST_W);
typedef HostResult (*HostPutAlphaFn)(uint32_t a1, uint32_t a2, uint32_t a3, HOST_W);
typedef HostResult (*HostSelectFontFn)(uint32_t fontId, HOST_W);
typedef HostResult (*HostSlot43Fn)(uint32_t one, const uint16_t *face, HOST_W); /* face: NUL-terminated */
/* Fonts are named by id afterwards, so the ids given here must match those used to select them.
   The legacy text reader passes index | 0x10000000, which makes the font at index 2 0x10000002. */
typedef HostResult (*HostDefineFontFn)(uint32_t fontId, uint32_t one, const uint16_t *name, uint32_t length,
                                       uint32_t charSet, HOST_W);
typedef HostResult (*HostSetDrawingBoundsFn)(const void *bounds48, HOST_W);
/* The payload is raw bytes read by length. Drawing record 1170, for example, is an
   Oa12Chart3DRecord of 112 bytes and 1173 an Oa12ChartOfPieRecord of 28, so a changed struct
   changes what the host receives. */
typedef HostResult (*HostPutDrawingRecordFn)(uint32_t number, uint32_t length, const void *payload, HOST_W);
typedef HostResult (*HostPutPropertyFn)(uint32_t number, uint32_t length, const void *payload, HOST_W);
typedef HostResult (*HostBeginTableRowFn)(uint32_t zero, uint32_t height, uint32_t two, uint32_t zero2,
                                          uint32_t one, uint32_t rowFlags, HOST_W);
typedef HostResult (*HostPutObjectRecordFn)(const void *record, HOST_W);
/* There is no length argument: a code built with HOST_RECORD_CODE carries it in its low half.
   0xA008001C, for example, splits into kind 0xA008 and a payload of 0x1C = 28 bytes. */
typedef HostResult (*HostBeginRecordFn)(uint32_t code, uint32_t objectId, const void *payload, HOST_W);
typedef HostResult (*HostEndRecordFn)(uint32_t code, uint32_t objectId, HOST_W);
/* The character set comes before the length here, while HostPutChars takes the count first. Both
   are uint32_t, so swapped arguments compile without complaint. The new string's id is returned
   through stringId. */
typedef HostResult (*HostAddStringFn)(const uint16_t *chars, uint32_t charSet, uint32_t length, uint32_t *stringId,
                                      HOST_W);
/* The cell is an Oa12ChartCellRef of three 32-bit words: sheet, row, column. OA12_CHART_NONE
   stands for no text style or no number format. */
typedef HostResult (*HostPutCellRefFn)(const void *cellRef, uint32_t textStyleId, uint32_t numberFormatId,
                                       uint32_t kind, HOST_W);
typedef HostResult (*HostSlot73Fn)(uint32_t two, uint32_t zero, uint32_t value, HOST_W);
/* The kind decides how the 8 bytes at value are read: 4 means a double, 1 an unsigned 32-bit
   integer in the first four bytes. */
typedef HostResult (*HostPutNumberFn)(uint32_t kind, uint32_t zero, const void *value, HOST_W);
typedef HostResult (*HostSlot83Fn)(uint32_t ten, uint32_t value, const void *record, HOST_W);
typedef HostResult (*HostSlot86Fn)(uint32_t zero, uint32_t objectId, uint32_t two, HOST_W);
typedef HostResult (*HostPlaceObjectFn)(uint32_t zero, uint32_t objectId, const void *placement, HOST_W);
typedef HostResult (*HostSlot89Fn)(uint32_t flag, uint32_t objectId, const void *record, HOST_W);
typedef HostResult (*HostSlot90Fn)(uint32_t eight, uint32_t two, const void *record, HOST_W);
typedef HostResult (*HostSlot101Fn)(uint32_t one, const void *record, HOST_W);
typedef HostResult (*HostSetColorFn)(uint32_t zero, uint32_t colour, HOST_W);
typedef HostResult (*HostSetCharSetFn)(uint32_t charSet, HOST_W);
/* The object id comes back through the object pointer, as it does for HostSlot106. */
typedef HostResult (*HostSlot105Fn)(uint32_t one, uint32_t size44, uint32_t one2, const void *record,
                                    uint32_t *object, HOST_W);
typedef HostResult (*HostSlot106Fn)(uint32_t code, const void *record, uint32_t *object, HOST_W);
typedef HostResult (*HostSetReferenceFn)(uint32_t *referenceWord, HOST_W);
typedef HostResult (*HostSlot111Fn)(uint32_t value, HOST_W);
typedef HostResult (*HostPutReferenceFn)(uint32_t code, uint32_t flags, uint32_t value, uint32_t extra, HOST_W);
typedef HostResult (*HostSlot118Fn)(uint32_t charSet, uint32_t zero, uint32_t zero2, HOST_W);
typedef HostResult (*HostBeginTableFn)(const void *tableRecord, HOST_W);
typedef HostResult (*HostBeginTableCellFn)(const void *cellRecord220, HOST_W);
typedef HostResult (*HostSetAttributeFn)(uint32_t code, uint32_t a, uint32_t b, uint32_t c, HOST_W);
typedef HostResult (*HostSetScriptFontFn)(uint32_t code119, uint32_t fontId, uint32_t scriptClass, uint32_t zero,
                                          HOST_W);
#undef HOST_W

/* The layout is a binary contract: a slot is found by its position alone, so members must not be
   added, removed or reordered. To name an opaque slot, replace it in place. */
typedef struct HostFunctionTable {
  HostOpaqueSlot slot0;
  HostSetTextStyleFn HostSetTextStyle; /* 1 */
  HostOpaqueSlot slot2;
  HostPutCharsFn HostPutChars;             /* 3 */
  HostGetCharBufferFn HostGetCharBuffer;   /* 4 */
  HostPutCharBufferFn HostPutCharBuffer;   /* 5 */
  HostPutSpecialCharFn HostPutSpecialChar; /* 6 */
  HostOpaqueSlot slot7;
  HostPutTabStopFn HostPutTabStop; /* 8 */
  HostBreakFn HostBreak;           /* 9 */
  /* An array slotA_B covers B - A + 1 slots, here 21 - 10 + 1 = 12. Naming one inside it means
     splitting the array: naming 15 would leave [5] before it and [6] after it. */
  HostOpaqueSlot slot10_21[12];
  HostSlot22Fn HostSlot22; /* 22 */
  HostOpaqueSlot slot23;
  HostSlot24Fn HostSlot24; /* 24 */
  HostOpaqueSlot slot25_32[8];
  HostVoidFn HostBeginColorList; /* 33 */
  HostPutColorFn HostPutColor;   /* 34 */
  HostVoidFn HostEndColorList;   /* 35 */
  HostOpaqueSlot slot36_38[3];
  HostVoidFn HostBeginAlphaList; /* 39 */
  HostPutAlphaFn HostPutAlpha;   /* 40 */
  HostVoidFn HostEndAlphaList;   /* 41 */
  HostSelectFontFn HostSelectFont; /* 42 */
  HostSlot43Fn HostSlot43;         /* 43 */
  HostOpaqueSlot slot44;
  HostVoidFn HostBeginFontTable;                /* 45 */
  HostOpaqueSlot slot46;
  HostDefineFontFn HostDefineFont;              /* 47 */
  HostVoidFn HostEndFontTable;                  /* 48 */
  HostSetDrawingBoundsFn HostSetDrawingBounds;  /* 49 */
  HostPutDrawingRecordFn HostPutDrawingRecord;  /* 50 */
  HostPutPropertyFn HostPutProperty;            /* 51 */
  HostOpaqueSlot slot52;
  /* Closes the table that HostBeginTable opens, although that slot is far away at 130. Slot order
     says nothing about call order. */
  HostVoidFn HostEndTable;                      /* 53 */
  HostBeginTableRowFn HostBeginTableRow;        /* 54 */
  HostOpaqueSlot slot55_56[2];
  HostPutObjectRecordFn HostPutObjectRecord;    /* 57 */
  HostOpaqueSlot slot58_60[3];
  HostBeginRecordFn HostBeginRecord; /* 61 */
  HostEndRecordFn HostEndRecord;     /* 62 */
  HostAddStringFn HostAddString;     /* 63 */
  HostPutCellRefFn HostPutCellRef;   /* 64 */
  HostOpaqueSlot slot65_72[8];
  HostSlot73Fn HostSlot73;         /* 73 */
  HostPutNumberFn HostPutNumber;   /* 74 */
  HostOpaqueSlot slot75_82[8];
  HostSlot83Fn HostSlot83; /* 83 */
  HostOpaqueSlot slot84_85[2];
  HostSlot86Fn HostSlot86; /* 86 */
  HostOpaqueSlot slot87;
  HostPlaceObjectFn HostPlaceObject; /* 88 */
  HostSlot89Fn HostSlot89;           /* 89 */
  HostSlot90Fn HostSlot90;           /* 90 */
  HostOpaqueSlot slot91_100[10];
  HostSlot101Fn HostSlot101; /* 101 */
  HostSetColorFn HostSetColor; /* 102 */
  HostOpaqueSlot slot103;
  HostSetCharSetFn HostSetCharSet; /* 104 */
  HostSlot105Fn HostSlot105;       /* 105 */
  HostSlot106Fn HostSlot106;       /* 106 */
  HostOpaqueSlot slot107_109[3];
  HostSetReferenceFn HostSetReference; /* 110 */
  HostSlot111Fn HostSlot111;           /* 111 */
  HostOpaqueSlot slot112;
  HostPutReferenceFn HostPutReference; /* 113 */
  HostOpaqueSlot slot114_117[4];
  HostSlot118Fn HostSlot118; /* 118 */
  HostOpaqueSlot slot119_129[11];
  HostBeginTableFn HostBeginTable; /* 130 */
  HostOpaqueSlot slot131;
  HostBeginTableCellFn HostBeginTableCell; /* 132 */
  HostOpaqueSlot slot133_140[8];
  HostSetAttributeFn HostSetAttribute; /* 141 */
  HostOpaqueSlot slot142_143[2];
  HostSetScriptFontFn HostSetScriptFont; /* 144 */
} HostFunctionTable;

/* Slots are numbered from 0, so the last index is 144. */
#define HOST_SLOT_COUNT 145

#ifdef __cplusplus
}
/* Catches a slot added or lost: with 8-byte pointers the table must be 145 * 8 = 1160 bytes. These
   checks run only when the header is compiled as C++. */
static_assert(sizeof(HostFunctionTable) == HOST_SLOT_COUNT * sizeof(void *), "145 slots");
/* The size alone would not notice two slots changing places, so these offsets pin chosen members.
   A swap between pinned slots, such as 39 with 41, passes them all; compare such edits with the
   numbers beside the members. */
static_assert(offsetof(HostFunctionTable, HostBreak) == 9 * sizeof(void *), "slot 9");
static_assert(offsetof(HostFunctionTable, HostSlot22) == 22 * sizeof(void *), "slot 22");
static_assert(offsetof(HostFunctionTable, HostBeginColorList) == 33 * sizeof(void *), "slot 33");
static_assert(offsetof(HostFunctionTable, HostDefineFont) == 47 * sizeof(void *), "slot 47");
static_assert(offsetof(HostFunctionTable, HostBeginRecord) == 61 * sizeof(void *), "slot 61");
static_assert(offsetof(HostFunctionTable, HostSlot73) == 73 * sizeof(void *), "slot 73");
static_assert(offsetof(HostFunctionTable, HostSlot83) == 83 * sizeof(void *), "slot 83");
static_assert(offsetof(HostFunctionTable, HostPlaceObject) == 88 * sizeof(void *), "slot 88");
static_assert(offsetof(HostFunctionTable, HostSlot101) == 101 * sizeof(void *), "slot 101");
static_assert(offsetof(HostFunctionTable, HostSetReference) == 110 * sizeof(void *), "slot 110");
static_assert(offsetof(HostFunctionTable, HostPutReference) == 113 * sizeof(void *), "slot 113");
static_assert(offsetof(HostFunctionTable, HostSlot118) == 118 * sizeof(void *), "slot 118");
static_assert(offsetof(HostFunctionTable, HostBeginTable) == 130 * sizeof(void *), "slot 130");
static_assert(offsetof(HostFunctionTable, HostBeginTableCell) == 132 * sizeof(void *), "slot 132");
static_assert(offsetof(HostFunctionTable, HostSetAttribute) == 141 * sizeof(void *), "slot 141");
/* Together with the size check, this proves that nothing follows slot 144. */
static_assert(offsetof(HostFunctionTable, HostSetScriptFont) == 144 * sizeof(void *), "slot 144");
#endif

#endif
