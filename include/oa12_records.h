/* DrawingML records: the shape record and every record it embeds (transform,
 * hyperlink, adjust values, colours, fills, lines, fonts, media, paths, text).
 * All of them are plain data that the owner zero-fills; zero is the
 * nothing-given state of every field unless a reader or default says otherwise.
 * Memory blocks are native handles of the runtime; a handle kept next to a
 * pointer is held locked and the pointer is its address. */
#ifndef QV_OA12_RECORDS_H
#define QV_OA12_RECORDS_H

#include <stddef.h>
#include <stdint.h>

#include "fut.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Counted arrays (Oa12Array) and their growth are declared in fut.h. */

/* ---- transform ----------------------------------------------------------- */

#define OA12_XFRM_FLIPH 0x1u
#define OA12_XFRM_FLIPV 0x2u
#define OA12_ROT_FULL 21600000

/* A transform in EMU, or in the child coordinates of the group around the
 * shape when its twipsFlag is set; rotation in 60000ths of a degree, kept
 * within 0..21600000. */
typedef struct Oa12Xfrm {
  uint32_t xfrmFlags;
  int32_t rot;
  int32_t offX;
  int32_t offY;
  uint32_t extCx;
  uint32_t extCy;
  int32_t chOffX;
  int32_t chOffY;
  uint32_t chExtCx;
  uint32_t chExtCy;
} Oa12Xfrm;

/* ---- hyperlinks ---------------------------------------------------------- */

#define OA12_LINK_NONE 0xFFFFu
#define OA12_LINK_INTERNAL 0u
#define OA12_LINK_EXTERNAL 1u

/* A click hyperlink: the target text holds exactly targetLength UTF-16 units,
 * no terminator, and stays locked until the record is destroyed. */
typedef struct Oa12Hyperlink {
  uint32_t linkKind;
  uint32_t targetLength;
  SYSHANDLE targetHandle;
  uint16_t *target;
} Oa12Hyperlink;

/* What the hyperlink callback receives with opcode 3. */
typedef struct Oa12ActionRequest {
  uintptr_t hyperlinkCallbackData;
  const uint16_t *action; /* as the reader gives it, terminated */
} Oa12ActionRequest;

#define OA12_ACTION_BUFFER_UNITS 256

/* ---- adjust values ------------------------------------------------------- */

/* One adjust value: index 1 "adj", 2..9 "adj1".."adj8", 0 an unknown name. */
typedef struct Oa12AV {
  uint32_t index;
  int32_t value;
} Oa12AV;

/* ---- colours ------------------------------------------------------------- */

/* Colour values: 0x00BBGGRR, a scheme slot, or a failed lookup. */
#define OA12_COLOR_SCHEME 0x80000000u
#define OA12_COLOR_INVALID 0xFFFFFFFFu
#define OA12_IS_SCHEME_COLOR(v) (((v) & OA12_COLOR_SCHEME) != 0 && (v) != OA12_COLOR_INVALID)

/* Scheme slots, in the order that indexes a theme's colour scheme and a colour map. */
enum {
  OA12_SLOT_ACCENT1 = 0,
  OA12_SLOT_ACCENT2 = 1,
  OA12_SLOT_ACCENT3 = 2,
  OA12_SLOT_ACCENT4 = 3,
  OA12_SLOT_ACCENT5 = 4,
  OA12_SLOT_ACCENT6 = 5,
  OA12_SLOT_BG1 = 6,
  OA12_SLOT_BG2 = 7,
  OA12_SLOT_DK1 = 8,
  OA12_SLOT_DK2 = 9,
  OA12_SLOT_FOLHLINK = 10,
  OA12_SLOT_HLINK = 11,
  OA12_SLOT_LT1 = 12,
  OA12_SLOT_LT2 = 13,
  OA12_SLOT_PHCLR = 14,
  OA12_SLOT_TX1 = 15,
  OA12_SLOT_TX2 = 16,
  OA12_SLOT_COUNT = 17
};

/* colorFlags: which transform fields are present. */
#define OA12_CLR_TINT 0x1u
#define OA12_CLR_SHADE 0x2u
#define OA12_CLR_ALPHA 0x4u
#define OA12_CLR_HUEMOD 0x8u
#define OA12_CLR_HUEOFF 0x10u
#define OA12_CLR_LUMMOD 0x20u
#define OA12_CLR_LUMOFF 0x40u
#define OA12_CLR_SATMOD 0x80u
#define OA12_CLR_SATOFF 0x100u
#define OA12_CLR_RAW_CHANNELS 0x200u /* tint and shade act on the 8-bit channels */
#define OA12_CLR_HSL 0x80000000u     /* set with each of the six HSL bits */

/* A colour with its transforms. Percentages in thousandths of a percent; HSL
 * factors and offsets in thousandths; hue offsets in tenths of a degree. */
typedef struct Oa12Color {
  uint32_t colorFlags;
  uint32_t colorValue;
  int32_t tint;
  int32_t shade;
  int32_t alpha;
  int32_t hueMod;
  int32_t hueOff;
  int32_t lumMod;
  int32_t lumOff;
  int32_t satMod;
  int32_t satOff;
} Oa12Color;

/* The host-owned colour map: per slot, the resolved RGB of the slot it maps to. */
typedef struct Oa12ColorMap {
  Oa12Color colors[OA12_SLOT_COUNT];
} Oa12ColorMap;

/* ---- fills --------------------------------------------------------------- */

enum {
  OA12_FILL_UNSET = 0,
  OA12_FILL_BLIP = 1,
  OA12_FILL_GRADIENT = 2,
  OA12_FILL_NONE = 3,
  OA12_FILL_PATTERN = 4,
  OA12_FILL_SOLID = 5
};

#define OA12_FILLF_COLOR 0x1u
#define OA12_FILLF_ROT_WITH_SHAPE 0x2u

/* A fill; fillDetail is the unlocked detail block of kinds 1, 2 and 4. */
typedef struct Oa12Fill {
  uint32_t fillKind;
  uint32_t fillFlags;
  Oa12Color fillColor;
  SYSHANDLE fillDetail;
} Oa12Fill;

typedef struct Oa12GradStop {
  uint32_t position; /* 0..100000 */
  Oa12Color color;
} Oa12GradStop;

enum { OA12_GRAD_NONE = 0, OA12_GRAD_CIRCLE = 1, OA12_GRAD_LINEAR = 2, OA12_GRAD_RECT = 3 };
#define OA12_GRADF_SCALED 0x1u

typedef struct Oa12GradFill {
  uint32_t gradKind;
  uint32_t gradFlags;
  int32_t linAngle;
  int32_t fillToRect[4]; /* l, t, r, b */
  uint32_t stopCount;
  SYSHANDLE stopHandle;
  Oa12GradStop *stops;
} Oa12GradFill;

#define OA12_BLIP_SRCRECT 0x1u
#define OA12_BLIP_TILE 0x2u
#define OA12_BLIP_TRANSPARENT 0x4u
#define OA12_BLIP_BRIGHTNESS 0x8u
#define OA12_BLIP_CONTRAST 0x10u
#define OA12_BLIP_RANGE_WORD 0x20u
#define OA12_BLIP_GRAYSCALE 0x40u
#define OA12_BLIP_BILEVEL 0x80u
#define OA12_BLIP_DUOTONE 0x100u
#define OA12_BLIP_ALPHAMOD 0x200u
#define OA12_BLIP_FILLRECT 0x400u

typedef struct Oa12BlipFill {
  uint32_t blipFlags;
  uint32_t rangeStart;
  uint32_t rangeLength;
  int32_t srcRect[4];  /* l, t, r, b */
  int32_t fillRect[4]; /* l, t, r, b */
  int32_t tileOffsetX;
  int32_t tileOffsetY;
  int32_t alphaModAmount;
  int32_t brightness;
  int32_t contrast;
  int32_t biLevelThreshold;
  Oa12Color duotone[2];
  uint32_t linkLength;
  SYSHANDLE linkHandle;
  uint16_t *linkText; /* terminated */
  Oa12Color transparentColor;
} Oa12BlipFill;

typedef struct Oa12PattFill {
  uint32_t pattPreset; /* 1..54, 0 none */
  Oa12Color fgColor;
  Oa12Color bgColor;
} Oa12PattFill;

/* ---- fill and line output payloads --------------------------------------- */

typedef struct Oa12Brush {
  uint32_t brushStyle;
  uint32_t brushColor;
  uint32_t brushObject;
  uint32_t transparency;
} Oa12Brush;

typedef struct Oa12GradientHeader {
  uint32_t gradientType;
  int32_t focusX;
  int32_t focusY;
  int32_t angle;
  uint32_t reserved;
} Oa12GradientHeader;

typedef struct Oa12PatternBitmap {
  uint32_t one;
  uint32_t width;
  uint32_t height;
  uint32_t bytesPerRow;
  uint32_t planes;
  uint32_t bitsPerPixel;
  uint16_t rows[8];
  uint32_t reserved;
} Oa12PatternBitmap;

typedef struct Oa12PictureFit {
  uint32_t fitMode; /* 48 stretched, 3 tiled */
  int32_t width;
  int32_t height;
  int32_t tileOffsetX;
  int32_t tileOffsetY;
} Oa12PictureFit;

typedef struct Oa12Pen {
  uint32_t penStyle;
  uint32_t penWidthX;
  uint32_t penWidthY;
  uint32_t penColor;
} Oa12Pen;

typedef struct Oa12LineEndRecord {
  uint32_t reserved0;
  uint32_t endKind;
  uint32_t marker; /* 0x50002 */
  uint32_t size;   /* width factor high, length factor low */
  uint32_t style;  /* 0x202, +0x4 when filled */
  uint32_t reserved1;
} Oa12LineEndRecord;

typedef struct Oa12CellBorder {
  uint32_t borderWidth;
  uint32_t borderColor;
  uint32_t borderStyle;
} Oa12CellBorder;

/* ---- lines --------------------------------------------------------------- */

#define OA12_LINEF_DASH 0x1u
#define OA12_LINEF_WIDTH 0x2u
#define OA12_LINEF_JOIN 0x4u
#define OA12_LINEF_CAP 0x8u
#define OA12_LINEF_HEAD 0x10u
#define OA12_LINEF_TAIL 0x20u
#define OA12_LINEF_FILL 0x40u

typedef struct Oa12LineEnd {
  uint32_t endType;
  uint32_t endLength;
  uint32_t endWidth;
} Oa12LineEnd;

typedef struct Oa12Line {
  uint32_t dashKind;
  uint32_t lineFlags;
  uint32_t lineWidth; /* twips */
  uint32_t lineJoin;
  uint32_t lineCap;
  Oa12LineEnd headEnd;
  Oa12LineEnd tailEnd;
  Oa12Fill lineFill;
} Oa12Line;

/* ---- fonts and themes ---------------------------------------------------- */

#define OA12_FONTREF_COLOR 0x1u

/* A font collection or font reference; the ids are entries of the context's font table. */
typedef struct Oa12FontRef {
  uint32_t fontRefFlags;
  uint32_t latinFont;
  uint32_t eaFont;
  uint32_t csFont;
  uint32_t symFont;
  uint32_t jpanFont;
  Oa12Color fontColor;
} Oa12FontRef;

/* One font-table entry; the name block holds nameLength + 1 units, terminated. */
typedef struct Oa12FontEntry {
  uint32_t fontId;
  uint32_t nameLength;
  SYSHANDLE nameHandle;
} Oa12FontEntry;

#define OA12_THEME_COLORS 0x1u
#define OA12_THEME_FONTS 0x2u
#define OA12_THEME_FORMATS 0x4u
#define OA12_THEME_PARTNAME_UNITS 256

typedef struct Oa12Theme {
  uint32_t themeFlags;
  Oa12Color schemeColors[OA12_SLOT_COUNT];
  Oa12FontRef majorFont;
  Oa12FontRef minorFont;
  Oa12Array fillStyles;   /* of Oa12Fill */
  Oa12Array lineStyles;   /* of Oa12Line */
  Oa12Array bgFillStyles; /* of Oa12Fill */
  uint16_t partName[OA12_THEME_PARTNAME_UNITS];
} Oa12Theme;

/* ---- media and legacy drawings ------------------------------------------- */

#define OA12_VIDEO_RANGE_WORD 0x20u

typedef struct Oa12Video {
  uint32_t videoFlags;
  uint32_t linkKind;
  uint32_t linkNumber;
  uint32_t hostReference;
  uint32_t targetLength;
  SYSHANDLE targetHandle;
  uint16_t *target; /* targetLength units and a terminating zero */
  uint32_t rangeWord;
  uint32_t rangeStart;
  uint32_t rangeLength;
} Oa12Video;

/* Kind block of an OLE object or legacy drawing. */
typedef struct Oa12LegacyDrawingRef {
  uint32_t vmlShapeIndex;
  uint16_t vmlDrawingIndex;
} Oa12LegacyDrawingRef;

struct Oa12Shape;

/* What the foreign-element callback receives with opcode 1. */
typedef struct Oa12GraphicDataRequest {
  void *reader;
  struct Oa12Shape *shape;
  void *context;
} Oa12GraphicDataRequest;

/* ---- custom geometry ----------------------------------------------------- */

enum {
  OA12_PATH_ARCTO = 1,
  OA12_PATH_CUBICBEZTO = 2,
  OA12_PATH_QUADBEZTO = 3,
  OA12_PATH_CLOSE = 4,
  OA12_PATH_LNTO = 5,
  OA12_PATH_MOVETO = 6
};

enum {
  OA12_PATHFILL_DARKEN = 1,
  OA12_PATHFILL_DARKENLESS = 2,
  OA12_PATHFILL_LIGHTEN = 3,
  OA12_PATHFILL_LIGHTENLESS = 4,
  OA12_PATHFILL_NONE = 5,
  OA12_PATHFILL_NORM = 6
};

typedef struct Oa12Point {
  int32_t x;
  int32_t y;
} Oa12Point;

/* Points grow by 10; capacity always exceeds count. */
typedef struct Oa12PointList {
  uint32_t count;
  uint32_t capacity;
  SYSHANDLE handle;
  Oa12Point *points;
} Oa12PointList;

typedef struct Oa12PathCommand {
  uint16_t kind;
  uint16_t pointCount;
} Oa12PathCommand;

typedef struct Oa12Path {
  uint16_t valid;
  uint16_t stroke;
  uint32_t fillMode;
  int32_t w;
  int32_t h;
  Oa12Array commands; /* of Oa12PathCommand */
  Oa12PointList points;
} Oa12Path;

/* ---- text bodies --------------------------------------------------------- */

#define OA12_TEXT_ANCHOR 0x1u
#define OA12_TEXT_ANCHOR_CTR 0x2u
#define OA12_TEXT_LSTSTYLE 0x4u
#define OA12_TEXT_LINS 0x8u
#define OA12_TEXT_RINS 0x10u
#define OA12_TEXT_TINS 0x20u
#define OA12_TEXT_BINS 0x40u
#define OA12_TEXT_SPC_FIRST_LAST 0x80u
#define OA12_TEXT_OWN_XFRM 0x100u
#define OA12_TEXT_NOWRAP 0x200u
#define OA12_TEXT_FONTSCALE 0x400u
#define OA12_TEXT_LNSPCRED 0x800u
#define OA12_TEXT_DIRECTION 0x1000u
#define OA12_TEXT_DIAGRAM 0x2000u
#define OA12_TEXT_DIAGRAM_REPAIR 0x4000u
#define OA12_TEXT_NUMCOL 0x8000u
#define OA12_TEXT_ROTATION 0x10000u /* bodyRotation holds a bodyPr rot as written */
#define OA12_TEXT_EFFECTS 0x40000000u
#define OA12_TEXT_HAS_TEXT 0x80000000u

/* Spacing value: a length in twips, or OA12_SPACING_LINES | 240ths of the line. */
#define OA12_SPACING_LINES 0x80000000u

#define OA12_BULLET_COLOR 0x1u
#define OA12_BULLET_FONT 0x2u
#define OA12_BULLET_SIZE 0x4u
#define OA12_BULLET_KIND 0x8u
#define OA12_BULLET_COLOR_TX 0x80000000u
#define OA12_BULLET_FONT_TX 0x40000000u
#define OA12_BULLET_SIZE_TX 0x20000000u

typedef struct Oa12BulletProps {
  uint32_t bulletFlags;
  uint32_t bulletKind; /* 0 none, 1 auto-number, 3 character */
  uint16_t bulletChar;
  uint16_t startAt;
  uint32_t autoNumScheme;
  int32_t bulletSize;
  uint32_t bulletFont;
  Oa12Color bulletColor;
} Oa12BulletProps;

typedef struct Oa12TabStop {
  int32_t tabPosition;
  uint32_t tabAlign;
} Oa12TabStop;

#define OA12_PARA_ALIGN 0x1u
#define OA12_PARA_MARL 0x2u
#define OA12_PARA_MARR 0x4u
#define OA12_PARA_INDENT 0x8u
#define OA12_PARA_BULLET 0x10u
#define OA12_PARA_DEFTAB 0x20u
#define OA12_PARA_LNSPC 0x40u
#define OA12_PARA_SPCBEF 0x80u
#define OA12_PARA_SPCAFT 0x100u
#define OA12_PARA_TABS 0x200u
#define OA12_PARA_RTL 0x400u /* a value bit */

typedef struct Oa12ParaProps {
  uint32_t paraFlags;
  uint32_t alignment;
  int32_t leftMargin;
  int32_t rightMargin;
  int32_t firstIndent;
  int32_t defaultTab;
  int32_t lineSpacing;
  int32_t spaceBefore;
  int32_t spaceAfter;
  Oa12BulletProps bullet;
  Oa12Array tabStops; /* of Oa12TabStop */
} Oa12ParaProps;

#define OA12_CHAR_SIZE 0x1u
#define OA12_CHAR_BOLD 0x2u
#define OA12_CHAR_ITALIC 0x4u
#define OA12_CHAR_UNDERLINE 0x8u
#define OA12_CHAR_STRIKE 0x10u
#define OA12_CHAR_BASELINE 0x20u
#define OA12_CHAR_FILL 0x40u
#define OA12_CHAR_LATIN 0x80u
#define OA12_CHAR_EA 0x100u
#define OA12_CHAR_CS 0x200u
#define OA12_CHAR_SYM 0x400u
#define OA12_CHAR_HYPERLINK 0x800u
#define OA12_CHAR_CAPS 0x1000u
#define OA12_CHAR_SPACING 0x2000u
#define OA12_CHAR_JPAN 0x4000u
#define OA12_CHAR_NOFILL 0x8000u
#define OA12_CHAR_EFFECTS 0x10000000u

#define OA12_STYLE_BOLD 0x1u
#define OA12_STYLE_ITALIC 0x2u
#define OA12_STYLE_UNDERLINE 0x4u
#define OA12_STYLE_NOFILL 0x10u

typedef struct Oa12CharProps {
  uint32_t charFlags;
  uint32_t charStyle;
  int32_t fontSize; /* twips */
  int32_t baseline;
  uint32_t strike;
  uint32_t caps;
  int32_t charSpacing;
  uint32_t language;
  Oa12Fill textFill;
  Oa12FontRef fonts;
  Oa12Hyperlink hyperlink;
} Oa12CharProps;

typedef struct Oa12ListLevel {
  uint32_t levelNumber;
  uint16_t levelHasProps;
  Oa12ParaProps paraProps;
  Oa12CharProps defCharProps;
} Oa12ListLevel;

#define OA12_STYLE_LEVELS 10

typedef struct Oa12StyleList {
  uint16_t hasLevels;
  Oa12ListLevel levels[OA12_STYLE_LEVELS]; /* 0 a:defPPr, 1..9 a:lvl1pPr..a:lvl9pPr */
} Oa12StyleList;

/* Run text: exactly textLength UTF-16 units, not terminated, locked. */
typedef struct Oa12RunText {
  uint32_t textLength;
  SYSHANDLE textHandle;
  uint16_t *text;
} Oa12RunText;

enum { OA12_RUN_TEXT = 0, OA12_RUN_BREAK = 1 };

typedef struct Oa12Run {
  uint16_t runKind;
  uint32_t fieldType;
  Oa12CharProps charProps;
  Oa12RunText runText;
} Oa12Run;

typedef struct Oa12Para {
  uint16_t hasText;
  uint16_t hasEffects;
  Oa12ListLevel paraLevel;
  Oa12CharProps endCharProps;
  Oa12Array runs; /* of Oa12Run */
} Oa12Para;

typedef struct Oa12TextData {
  uint32_t textFlags;
  uint32_t anchor;
  uint32_t textDirection;
  int32_t leftInset;
  int32_t topInset;
  int32_t rightInset;
  int32_t bottomInset;
  int32_t fontScale;
  int32_t lineSpaceReduction;
  uint32_t columnCount;
  Oa12Xfrm textXfrm;
  Oa12StyleList listStyle;
  Oa12Array paragraphs; /* of Oa12Para */
  /* Repair words: written only by the diagram repairs. */
  int32_t textRotation;
  uint16_t textRectFlag;
  uint16_t rotateAboutCentre;
  /* The last bodyPr rot as written (60000ths of a degree), with
   * OA12_TEXT_ROTATION: textXfrm.rot is reduced to one turn, which loses the
   * writers' "no rotation" values -60000000 and -120000000. */
  int32_t bodyRotation;
} Oa12TextData;

/* ---- table cell formats ------------------------------------------------- */

/* cellPropFlags: which properties a cell or a table style part carries. */
#define OA12_CELLP_BOLD 0x1u
#define OA12_CELLP_ITALIC 0x2u
#define OA12_CELLP_LEFT 0x4u
#define OA12_CELLP_RIGHT 0x8u
#define OA12_CELLP_TOP 0x10u
#define OA12_CELLP_BOTTOM 0x20u
#define OA12_CELLP_BOLD_OFF 0x40u   /* bold stated off */
#define OA12_CELLP_ITALIC_OFF 0x80u /* italic stated off */
#define OA12_CELLP_INSIDE_H 0x100u
#define OA12_CELLP_INSIDE_V 0x200u
#define OA12_CELLP_FILL 0x400u
#define OA12_CELLP_ANCHOR 0x800u
#define OA12_CELLP_MARL 0x1000u
#define OA12_CELLP_MARR 0x2000u
#define OA12_CELLP_MART 0x4000u
#define OA12_CELLP_MARB 0x8000u
#define OA12_CELLP_FONT 0x10000u
#define OA12_CELLP_TEXT_COLOR 0x20000u

/* Border lines of a cell format, in this order. */
enum {
  OA12_BORDER_LEFT = 0,
  OA12_BORDER_TOP = 1,
  OA12_BORDER_RIGHT = 2,
  OA12_BORDER_BOTTOM = 3,
  OA12_BORDER_INSIDE_H = 4,
  OA12_BORDER_INSIDE_V = 5,
  OA12_BORDER_COUNT = 6
};

/* The format of a table cell, or of one part of a table style; margins in twips. */
typedef struct Oa12TableCellProps {
  uint16_t present;
  uint32_t cellPropFlags;
  Oa12Fill cellFill;
  Oa12Line borders[OA12_BORDER_COUNT];
  int32_t marL;
  int32_t marR;
  int32_t marT;
  int32_t marB;
  uint32_t anchor;
  Oa12FontRef textFonts;
  Oa12Color textColor;
} Oa12TableCellProps;

/* ---- the shape record ---------------------------------------------------- */

#define OA12_KIND_NONE 0u
#define OA12_KIND_PRESET_FIRST 1u
#define OA12_KIND_PRESET_LAST 187u
#define OA12_KIND_CHART 0x80000001u
#define OA12_KIND_CUSTOM 0x80000002u
#define OA12_KIND_TABLE 0x80000003u
#define OA12_KIND_OLE 0x80000004u
#define OA12_KIND_DIAGRAM 0x80000005u

#define OA12_SHAPE_FILL 0x1u
#define OA12_SHAPE_HIDDEN 0x2u
#define OA12_SHAPE_HLINK 0x4u
#define OA12_SHAPE_LINE 0x8u
#define OA12_SHAPE_PICTURE 0x10u
#define OA12_SHAPE_TEXT 0x40u
#define OA12_SHAPE_XFRM 0x80u
#define OA12_SHAPE_FONTREF 0x100u
#define OA12_SHAPE_GROUP_FILL 0x400u
#define OA12_SHAPE_EFFECTS 0x800u
#define OA12_SHAPE_MEDIA 0x2000u

#define OA12_SOFTEDGE_RADIUS 0x1u

/* The shape record: host-owned, zero-filled before the first parser. */
typedef struct Oa12Shape {
  uint32_t shapeId;      /* cNvPr id; low half of the per-shape object id */
  uint32_t hostWords[3]; /* for the host; the first is the high half of that id */
  uint32_t shapeKind;
  uint32_t shapeFlags;
  uint32_t hostTextKind; /* for the host; read by the text frame output */
  uint32_t hostExtra[2]; /* for the host; never read */
  /* 0: the transform, paths and text rectangle hold EMU, which output turns
   * into twips. Otherwise they hold the child coordinates of the group around
   * the shape (for a shape of a diagram's drawing, the index of its drawing
   * group), which output sends as they stand, the group's transform mapping
   * them; text insets then apply unconverted too. */
  uint32_t twipsFlag;
  uint16_t textBox;
  /* Set by the host, never by the library: a chart keeps the frame its
   * record holds instead of taking the shape's transform at each output. */
  uint16_t frameKept;
  Oa12Xfrm xfrm;
  uint32_t softEdgeFlags;
  int32_t softEdgeRadius; /* twips */
  Oa12Fill fill;
  Oa12Line line;
  Oa12FontRef fontRef;
  Oa12Hyperlink hyperlink;
  Oa12Fill pictureFill;
  Oa12Video video;
  Oa12Array adjustList; /* of Oa12AV */
  Oa12Array pathList;   /* of Oa12Path */
  Oa12TextData textBody;
  uint32_t descrLength; /* UTF-16 units, no terminator */
  SYSHANDLE descrHandle;
  uint32_t nameLength;
  SYSHANDLE nameHandle;
  SYSHANDLE kindBlock;
} Oa12Shape;

#ifdef __cplusplus
}

/* Byte sizes and offsets that hosts and other records rely on. */
static_assert(sizeof(Oa12Xfrm) == 40, "the transform is ten words");
static_assert(sizeof(Oa12ActionRequest) == 16, "action request");
static_assert(offsetof(Oa12ActionRequest, action) == 8, "action request text");
static_assert(sizeof(Oa12GraphicDataRequest) == 24, "graphic data request");
static_assert(offsetof(Oa12GraphicDataRequest, shape) == 8, "graphic data request shape");
static_assert(offsetof(Oa12GraphicDataRequest, context) == 16, "graphic data request context");
static_assert(sizeof(Oa12Brush) == 16, "brush");
static_assert(offsetof(Oa12Brush, transparency) == 12, "brush transparency");
static_assert(sizeof(Oa12Pen) == 16, "pen");
static_assert(offsetof(Oa12Pen, penColor) == 12, "pen colour");
static_assert(sizeof(Oa12LineEndRecord) == 24, "line end record");
static_assert(sizeof(Oa12GradientHeader) == 20, "gradient header");
static_assert(sizeof(Oa12PatternBitmap) == 44, "pattern bitmap");
static_assert(offsetof(Oa12PatternBitmap, rows) == 24, "pattern bitmap rows");
static_assert(offsetof(Oa12PatternBitmap, reserved) == 40, "pattern bitmap tail");
static_assert(sizeof(Oa12PictureFit) == 20, "picture fit");
static_assert(sizeof(Oa12CellBorder) == 12, "cell border");
static_assert(sizeof(Oa12ColorMap) == OA12_SLOT_COUNT * sizeof(Oa12Color), "colour map is 17 colours");
static_assert(sizeof(((Oa12Theme *)0)->partName) == 512, "theme part name is 256 units");
#endif

#endif
