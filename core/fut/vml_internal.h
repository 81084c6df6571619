// Library-internal face of the VML reader: its state, the cache records, the
// per-shape reading state and the services that its modules share.
#ifndef QV_VML_INTERNAL_H
#define QV_VML_INTERNAL_H

#include <cstddef>
#include <cstdint>
#include <functional>

#include "fut.h"
#include "host.h"
#include "qor_fasthashmap.h"
#include "runtime.h"
#include "vml.h"

// ---- Statuses ----
constexpr int16_t kVmlBadArgument = 15;
constexpr int16_t kVmlNoMemory = 13;
constexpr int16_t kVmlReadFailed = 18;
constexpr int16_t kVmlNotFound = 25;
// The growth statuses of native memory (FUTAllocImp).
constexpr int16_t kVmlGrowthBadArgument = -2;
constexpr int16_t kVmlGrowthFailed = -3;
// A host reference or string id that was not made.
constexpr uint32_t kVmlNoReference = 0xFFFFFFFFu;

// ---- Host records that several modules send ----
// Objects: the shape, its picture, and the id marks of the shape object
// (with its sequence) and of the objects numbered by the object counter.
constexpr uint32_t kVmlShapeObject = 0xA0150000;
constexpr uint32_t kVmlPictureObject = 0xA0090000;
constexpr uint32_t kVmlShapeObjectMark = 0x100000;
constexpr uint32_t kVmlObjectMark = 0x300000;
constexpr uint32_t kVmlBrushProperty = 275;
constexpr uint32_t kVmlFlagOlePicture = 2;  // picture flag of an OLE object's picture
// Text: the text property's open and close, the text frame and its end.
constexpr uint32_t kVmlTextOpen = 1024;
constexpr uint32_t kVmlTextClose = 1025;
constexpr uint32_t kVmlTextFrameRecord = 804;
constexpr uint32_t kVmlTextFrameEnd = 805;
// Drawing records.
constexpr uint32_t kVmlDrawOval = 771;
constexpr uint32_t kVmlDrawLine = 773;
constexpr uint32_t kVmlDrawRect = 777;
constexpr uint32_t kVmlGroupEnd = 783;
constexpr uint32_t kVmlDrawPoints = 787;
constexpr uint32_t kVmlDrawArc = 788;
constexpr uint32_t kVmlDrawArcBack = 800;
// The longest target of a relationship that a reference or image takes.
constexpr uint32_t kVmlMaxTargetUnits = 511;

// ---- Namespace groups of the five VML maps, and their element ids ----
constexpr uint32_t kVmlGroupVml = 0xA0000;
constexpr uint32_t kVmlGroupWord = 0xB0000;
constexpr uint32_t kVmlGroupOffice = 0xC0000;
constexpr uint32_t kVmlGroupExcel = 0xE0000;
constexpr uint32_t kVmlGroupPowerPoint = 0xF0000;

// Whether the tag record is an end tag.
inline bool VMLIsEndTag(const XmlTagRecord *tag) {
  return (tag->flags & UTXML_FLAG_END) != 0;
}

// Whether two tag records name the same element.
inline bool VMLSameElement(const XmlTagRecord &a, const XmlTagRecord &b) {
  return a.registrationKey == b.registrationKey && a.elementId == b.elementId;
}

// The characters of an attribute value whose reported length counts its NUL.
inline uint32_t VMLValueUnits(const uint16_t *value, uint32_t length) {
  return value && length ? UTwstrnlen(value, length - 1) : 0;
}

// Whether a namespace group is one of the five; every other group is foreign.
inline bool VMLIsFamilyGroup(uint32_t group) {
  return group == kVmlGroupVml || group == kVmlGroupOffice || group == kVmlGroupWord || group == kVmlGroupExcel ||
         group == kVmlGroupPowerPoint;
}

enum VMLElementId : uint32_t {
  kVmlAction = 1,
  kVmlArc = 2,
  kVmlBackground = 3,
  kVmlBehavior = 4,
  kVmlCurve = 5,
  kVmlF = 6,
  kVmlFill = 7,
  kVmlFormulas = 8,
  kVmlGroup = 9,
  kVmlH = 10,
  kVmlHandles = 11,
  kVmlImage = 12,
  kVmlImageData = 13,
  kVmlLine = 14,
  kVmlOval = 15,
  kVmlPath = 16,
  kVmlPolyline = 17,
  kVmlRect = 18,
  kVmlRoundRect = 19,
  kVmlSequence = 20,
  kVmlShadow = 21,
  kVmlShape = 22,
  kVmlShapeType = 23,
  kVmlStroke = 24,
  kVmlTextBox = 25,
  kVmlTextPath = 26,
  kVmlVmlFrame = 27,
  kVmlWordWrap = 0x1005,
  kVmlOfficeOleObject = 0x2016,
  kVmlExcelAnchor = 0x3003,
  kVmlExcelChecked = 0x300B,
  kVmlExcelClientData = 0x300C,
  kVmlPowerPointIsComment = 0x4001,
  kVmlPowerPointTextData = 0x4002,
};

// ---- Attribute codes of VMLNextAttribute ----
// VML attributes are 1 to 74 in the order of the name table's definition (1
// "id", 2 "adj", ... 74 "size"); Office ones 5001 to 5051, Word ones 10001 to
// 10006, the relationships id 15001. The codes that the shared attribute
// step and the readers of this family name:
enum VMLAttributeCode : uint32_t {
  kVmlAttrId = 1,
  kVmlAttrAdj = 2,
  kVmlAttrPath = 3,
  kVmlAttrHref = 4,
  kVmlAttrTitle = 7,
  kVmlAttrAlt = 8,
  kVmlAttrCoordSize = 11,
  kVmlAttrCoordOrigin = 12,
  kVmlAttrFilled = 13,
  kVmlAttrStroked = 14,
  kVmlAttrFillColor = 15,
  kVmlAttrStrokeColor = 16,
  kVmlAttrStyle = 17,
  kVmlAttrStrokeWeight = 18,
  kVmlAttrType = 19,
  kVmlAttrOfficeTitle = 5043,
  kVmlAttrOfficeRelId = 5048,
  kVmlAttrWordAnchorX = 10001,
  kVmlAttrWordAnchorY = 10002,
  kVmlAttrWordSide = 10004,
  kVmlAttrWordType = 10005,
  kVmlAttrRelationshipId = 15001,
};

// ---- Values ----

// A decimal number: mantissa x 10^exponent, normalised (a non-zero mantissa
// never ends in a decimal zero).
struct VMLDecimal {
  int32_t mantissa;
  int16_t exponent;
};

// Kinds of a number read with its unit.
enum VMLValueKind : uint32_t {
  kVmlValueNone = 1,      // no digits
  kVmlValueUnsigned = 3,  // integer
  kVmlValueSigned = 4,    // integer with a sign
  kVmlValueDecimal = 5,   // decimal
  kVmlValuePixels = 6,    // "PX", "PIXELS": integer
  kVmlValueEm = 7,        // decimal
  kVmlValueEx = 8,        // decimal
  kVmlValueInches = 9,    // decimal
  kVmlValueCm = 10,       // decimal
  kVmlValueMm = 11,       // decimal
  kVmlValuePoints = 12,   // decimal
  kVmlValuePicas = 13,    // decimal
  kVmlValuePercent = 14,  // integer
  kVmlValueDegrees = 15,  // integer
  kVmlValueGrads = 16,    // integer
  kVmlValueRadians = 17,  // decimal
  kVmlValueMs = 18,       // integer
  kVmlValueSeconds = 19,  // integer
  kVmlValueHz = 20,       // integer
  kVmlValueKHz = 21,      // integer
  kVmlValueFd = 23,       // 1/65536 degree, integer
};

// One number with its unit; `integer` or `decimal` by kind (VMLValueHoldsDecimal).
struct VMLValue {
  uint32_t kind;
  union {
    int32_t integer;
    VMLDecimal decimal;
  } number;
};

// A point of the point list, in twips or coordinate units.
struct VMLPoint {
  int32_t x;
  int32_t y;
};

// ---- Styles and frames ----

// The words of a style attribute before its z-index.
struct VMLStyleHead {
  uint32_t flags;
  uint16_t position;
  uint16_t layoutFlow;
  int32_t rotation;  // tenths of a degree
  uint32_t textAnchor;
};

// Bits of VMLStyleHead::flags: the declarations a style attribute gave.
constexpr uint32_t kVmlStyleLeft = 0x1;
constexpr uint32_t kVmlStyleMarginLeft = 0x2;
constexpr uint32_t kVmlStyleCenterX = 0x4;
constexpr uint32_t kVmlStyleAnyX = 0xF;
constexpr uint32_t kVmlStyleTop = 0x10;
constexpr uint32_t kVmlStyleMarginTop = 0x20;
constexpr uint32_t kVmlStyleCenterY = 0x40;
constexpr uint32_t kVmlStyleAnyY = 0xF0;
constexpr uint32_t kVmlStyleFitShapeToText = 0x100;
constexpr uint32_t kVmlStyleWidth = 0x10000;
constexpr uint32_t kVmlStyleHeight = 0x20000;
constexpr uint32_t kVmlStyleZIndex = 0x40000;
constexpr uint32_t kVmlStyleRotation = 0x80000;
constexpr uint32_t kVmlStyleFlipX = 0x100000;
constexpr uint32_t kVmlStyleFlipY = 0x200000;
constexpr uint32_t kVmlStyleLayoutFlow = 0x400000;
constexpr uint32_t kVmlStyleTextAnchor = 0x800000;
constexpr uint32_t kVmlStyleHidden = 0x1000000;
constexpr uint32_t kVmlStyleWrapLeft = 0x10000000;
constexpr uint32_t kVmlStyleWrapRight = 0x20000000;
constexpr uint32_t kVmlStyleWrapTop = 0x40000000;
constexpr uint32_t kVmlStyleWrapBottom = 0x80000000;

// Values of VMLStyleHead::position and ::layoutFlow (horizontal 0,
// horizontal-ideographic 2).
constexpr uint16_t kVmlPositionStatic = 0;
constexpr uint16_t kVmlPositionAbsolute = 1;
constexpr uint16_t kVmlPositionRelative = 2;
constexpr uint16_t kVmlFlowVertical = 1;
constexpr uint16_t kVmlFlowVerticalIdeographic = 3;
constexpr uint16_t kVmlFlowBottomToTop = 4;

// The style attribute of a shape element. The caller zero-fills it; several
// style attributes may be parsed into one record. From its z-index on it is
// the VMLShapeStyle that the process record keeps (where the w10:wrap reader
// fills the wrap type and side, which the style parser never writes), so the
// top-level shape's style goes there by assignment.
struct VMLStyle : VMLStyleHead, VMLShapeStyle {};
static_assert(sizeof(VMLStyle) == sizeof(VMLStyleHead) + sizeof(VMLShapeStyle), "style layout");

// An element's coordinate space (coordorigin, coordsize).
struct VMLFrameSpace {
  int32_t x;
  int32_t y;
  int32_t width;
  int32_t height;
};

// An element's box in its parent's coordinates.
struct VMLFrameBox {
  int32_t x;
  int32_t y;
  int32_t width;
  int32_t height;
  int32_t rotation;  // tenths of a degree, as the style gave it
  uint16_t flips;    // 1 flip x, 2 flip y
};

// One open group or shape element on the group stack.
struct VMLGroupFrame {
  VMLFrameSpace space;
  VMLFrameBox box;
  uint16_t groupFlags;  // 1 a transform group was sent, 2 hidden
  // The points the element's start tag added to the point list: its end
  // takes off exactly these, whatever nested elements or a failed growth did.
  uint32_t pointsAdded;
};

// Bits of VMLGroupFrame::groupFlags and ::box.flips.
constexpr uint16_t kVmlFrameGroupSent = 0x1;
constexpr uint16_t kVmlFrameHidden = 0x2;
constexpr uint16_t kVmlFlipX = 0x1;
constexpr uint16_t kVmlFlipY = 0x2;

// The deepest nesting of group and shape elements that a read follows.
// Writers nest a handful of groups; a part that nests thousands is refused
// rather than given a frame stack of its size.
constexpr uint16_t kVmlMaxGroupFrames = 1024;

// A rectangle of points: left, top, right, bottom.
struct VMLRect {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};

// ---- Host records of the reading state ----

struct VMLPenRecord {
  uint32_t penStyle;  // dash bits 0-3, end cap 8-11, join 12-15; 5 no outline
  uint32_t strokeWeight;
  uint32_t strokeWeight2;
  uint32_t strokeColor;
  uint32_t strokeOpacity;
};

struct VMLLineEndRecord {
  uint32_t size;  // 24
  uint32_t arrowType;
  uint32_t widthWord;   // width << 16 | 1
  uint32_t extentWord;  // width << 16 | length
  uint32_t arrowGiven;  // 6 once an arrow of this end was given
  uint32_t reserved;
};

// The picture record that pictures, image fills, shape frames and controls share.
struct VMLPictureRecord {
  uint32_t size;  // 196
  uint32_t pictureFlags;
  uint32_t pictureMode;
  uint32_t reserved12;
  uint32_t pictureFrameKind;
  uint32_t pictureHeight;
  uint32_t pictureWidth;
  uint32_t reserved28[2];
  uint32_t cropTop;
  uint32_t cropLeft;
  uint32_t cropBottom;
  uint32_t cropRight;
  uint32_t croppedHeight;
  uint32_t croppedWidth;
  uint32_t groups[4][5];  // each {0, 0, 1, 0, 0}
  uint32_t pictureKind;
  uint32_t reserved144[4];
  uint32_t imageRef;
  uint32_t secondRef;
  uint32_t altTextId;
  uint32_t effectsId;
  uint32_t reserved176[4];
  uint32_t titleId;
};
static_assert(sizeof(VMLPictureRecord) == 196, "picture record");
static_assert(offsetof(VMLPictureRecord, pictureKind) == 140 && offsetof(VMLPictureRecord, imageRef) == 160 &&
                  offsetof(VMLPictureRecord, titleId) == 192,
              "picture record");

// The placement record of HostPlaceObject: the frame part (kind, anchoring
// kind, sixteen anchoring words), 24, width, height, the two wrap
// distances, twenty further placement words and the placement tail.
struct VMLPlacementRecord {
  uint32_t words[47];
};
static_assert(sizeof(VMLPlacementRecord) == 188, "placement record");

// The reading state of the shape element being read; cleared at every read.
struct VMLShapeState {
  uint32_t shapeStateFlags;
  XmlReaderState textBoxState;
  XmlReaderState textPathState;
  XmlReaderState textDataState;
  int32_t coordRect[4];  // left, top, right, bottom
  uint32_t textAnchor;
  // Line state.
  uint32_t strokeGiven;
  uint16_t stroked;
  VMLPenRecord pen;
  VMLLineEndRecord startLineEnd;
  VMLLineEndRecord endLineEnd;
  // Fill state.
  uint32_t fillGiven;
  uint16_t filled;
  uint32_t fillType;
  uint32_t fillColor;
  uint32_t fillColor2;
  int32_t fillShade;
  int32_t fillTransparency;
  int32_t fillFocus;
  uint16_t focusX;
  uint16_t focusY;
  int32_t fillAngle;
  uint32_t fillImageRef;
  uint32_t fillTitleId;
  VMLPictureRecord picture;
  int32_t pictureGain;
  int32_t pictureBlackLevel;
  uint32_t polylineCount;
  uint16_t adjCount;
  uint16_t typeIndex;
  uint32_t pendingAltId;
  uint32_t pendingLinkFlags;
  uint32_t pendingLinkRef;
  uint32_t pendingTitleId;
};

static_assert(offsetof(VMLShapeState, fillGiven) - offsetof(VMLShapeState, strokeGiven) == 19 * 4, "line state");
static_assert(offsetof(VMLShapeState, picture) - offsetof(VMLShapeState, fillGiven) == 12 * 4, "fill state");

// Bits of VMLShapeState::shapeStateFlags.
constexpr uint32_t kVmlStateTextBox = 0x1;     // a v:textbox was deferred to the element's end
constexpr uint32_t kVmlStatePicture = 0x2;     // a v:imagedata picture is pending
constexpr uint32_t kVmlStateTextPath = 0x4;    // a v:textpath with a string was met
constexpr uint32_t kVmlStateTextAnchor = 0x8;  // the style gave a text anchor
constexpr uint32_t kVmlStateTextData = 0x10;   // a p:textdata (comment text) was met
constexpr uint32_t kVmlStateControl = 0x20;    // a check box or radio button
constexpr uint32_t kVmlStateChecked = 0x40;    // x:Checked reads 1
constexpr uint32_t kVmlStateCheckBox = 0x80;   // its glyph is still to be drawn
constexpr uint32_t kVmlStateRadio = 0x100;     // likewise

// Bits of VMLState::readerFlags.
constexpr uint32_t kVmlReaderInShape = 0x1;    // a v:shape is open: its elements ask no HostBreak 11
constexpr uint32_t kVmlReaderInTextBox = 0x2;  // deferred text-box content is being read
constexpr uint32_t kVmlReaderInherit = 0x4;    // a shapetype is read for inheritance
constexpr uint32_t kVmlReaderBits = kVmlReaderInShape | kVmlReaderInTextBox | kVmlReaderInherit;
// The caching pass's: a control joined the list since the last x:ClientData end.
constexpr uint32_t kVmlReaderControlListed = 0x8;

// "Given" bits of the shape state: the element itself set the value, so a
// shapetype read for inheritance leaves it.
constexpr uint32_t kVmlGivenOn = 0x1;            // filled / stroked
constexpr uint32_t kVmlStrokeGivenColor = 0x2;   // strokecolor
constexpr uint32_t kVmlStrokeGivenWeight = 0x4;  // strokeweight
constexpr uint32_t kVmlFillGivenColor = 0x4;     // fillcolor
constexpr uint32_t kVmlLinkHasTitle = 0x1;       // pendingLinkFlags

// ---- The cache ----

using VMLIdMap = qor::FastHashMap<const qor::WString *, unsigned int>;

struct VMLRelEntry {
  uint32_t relId;   // pool offset
  uint32_t target;  // pool offset of the target part name
  uint16_t external;
};

struct VMLShapeTypeRec {
  uint32_t id;  // pool offset
  XmlReaderState savedState;
};

// One cached drawing: a whole VML part, or the VML blocks of a host part.
// Its arrays are native memory pairs, locked while held.
struct VMLDrawingRec {
  HIOFILE partStream;
  uint32_t partName;  // pool offset
  SYSHANDLE readerMemory;
  SYSHANDLE relationshipsMemory;
  VMLRelEntry *relationships;
  uint32_t relationshipCount;
  uint32_t relationshipCapacity;
  SYSHANDLE shapesMemory;
  VMLShapeRec *shapes;
  uint32_t shapeCapacity;
  uint32_t shapeCount;
  SYSHANDLE shapeTypesMemory;
  VMLShapeTypeRec *shapeTypes;
  uint32_t shapeTypeCapacity;
  uint32_t shapeTypeCount;  // never beyond VML_NO_SHAPE_TYPE: a shape names its shapetype by a 16-bit index
  SYSHANDLE controlsMemory;
  uint32_t *controls;  // shape indices of check boxes and radio buttons, in row order
  uint32_t controlCapacity;
  uint32_t controlCount;
  VMLIdMap *idMap;    // id attribute -> shape index + 1
  VMLIdMap *spidMap;  // o:spid -> shape index + 1
  // The status of a whole part's caching pass, answered again to every
  // later call for the part: a drawing that failed is never taken as cached.
  int16_t cacheStatus;
};

// The reader's state, allocated by VMLInitImp and hung from the handle.
struct VMLState {
  HostFunctionTable hostTable;
  HostWord hostWord1;
  HostWord hostWord2;
  SYSHANDLE stateMemory;
  VMLHandle *handle;
  VMLProcessInfo *processInfo;
  VMLForeignCallback foreignCallback;
  uint64_t foreignCallbackData;
  uint16_t mode;
  HIOFILE packageStream;
  uint16_t ownsPackageStream;
  uint16_t currentDrawingIndex;
  VMLDrawingRec *currentDrawing;
  uint16_t encrypted;
  uint32_t packageLocatorId;
  LegacyDocTextInfo *legacyTextInfo;
  int32_t currentShape;
  uint32_t readerFlags;
  // Element readings from a restored position (shapetypes, deferred text
  // boxes) that are under way; nested ones are refused past a few levels.
  uint16_t nestedReads;
  uint32_t shapeSequence;
  VMLShapeState shapeState;
  VMLFrameSpace *groupSpace;
  VMLFrameBox *groupBox;
  int32_t adjustValues[8];
  int32_t formulaResults[128];
  uint32_t formulaCount;
  SYSHANDLE stringPoolMemory;
  uint16_t *stringPool;
  uint32_t stringPoolCapacity;
  uint32_t stringPoolUsed;
  uint16_t groupStackVar;
  SYSHANDLE groupStackMemory;
  VMLGroupFrame *groupStack;  // set only while the stack is locked
  // Frames the group stack's block holds. The count and capacity in the
  // process record are the host's and come back with its saved levels; the
  // stack is never accessed beyond this.
  uint16_t groupStackFrames;
  SYSHANDLE pathBufferMemory;
  uint16_t *pathBuffer;
  uint32_t pathBufferCapacity;
  uint32_t pathBufferLength;
  SYSHANDLE pointListMemory;
  VMLPoint *pointList;
  uint32_t pointCapacity;
  uint32_t pointCount;
  SYSHANDLE drawingsMemory;
  VMLDrawingRec *drawings;
  uint16_t drawingCapacity;
  uint16_t drawingCount;
  FUTDynamicStore store;
};

// ---- State and selection (vml_state.cpp, vml_queries.cpp) ----

// The state of a handle, or null.
inline VMLState *VMLStateOf(VMLHandle *handle) {
  return handle ? handle->state : nullptr;
}
// Makes drawing `index` current; null (and nothing changed) when it names no drawing.
VMLDrawingRec *VMLSelectDrawing(VMLState *s, uint16_t index);
// The cached shape `index` of the current drawing, or null.
VMLShapeRec *VMLCurrentShapeRec(VMLState *s, uint32_t index);

// Room for one more element in a cache array whose 32-bit count and
// capacity its owner keeps, growing by `step` elements through the shared
// growth. 0 (also when there is room), -3 when the count is at its limit, or
// the status of FUTArrayReserve; a failure changes nothing.
int32_t VMLReserve32(SYSHANDLE *handle, void **address, uint32_t *capacity, uint32_t count, uint32_t step,
                     uint32_t elementSize);

// Grows a native block whose 16-bit count and capacity its owner keeps, so
// that one more element fits: by `step` elements, never past 0xFFFF. 0 (also
// when there is room), -3 when the array is full or cannot grow, or the
// status of FUTArrayReserve; a failure changes nothing.
int32_t VMLReserve16(SYSHANDLE *handle, void **address, uint16_t *capacity, uint16_t count, uint16_t step,
                     uint32_t elementSize);

// The group stack. Lock it for a read: the host's count and capacity are
// bounded by the frames the block holds, and groupSpace and groupBox point
// at the top frame. Null when there is no stack.
VMLGroupFrame *VMLLockGroupStack(VMLState *s);
void VMLUnlockGroupStack(VMLState *s);
// Room for one more frame: when groupCount has reached groupCapacity the
// stack grows by 4 frames (locked afterwards), never beyond
// kVmlMaxGroupFrames. 0 or 13.
int16_t VMLGrowGroupStack(VMLState *s);

// ---- Drawings and the string pool (vml_drawings.cpp) ----

// Appends a drawing with its part name (nameLength characters, a NUL added)
// and two empty id maps. 0 with the index; otherwise *indexOut is
// VML_NO_DRAWING and the status is 15, 13, or that of a growth.
int16_t VMLAddDrawing(VMLState *s, uint16_t *indexOut, const uint16_t *partName, uint16_t nameLength);
// Appends text to the pool: count is its characters and the terminating NUL
// (the copy stops early at a NUL in the text). 0 with the offset; -2 without
// offsetOut, or the growth status.
int16_t VMLPoolAddString(VMLState *s, uint32_t *offsetOut, const uint16_t *text, uint32_t count);
// The pool string at an offset, or null.
const uint16_t *VMLPoolString(const VMLState *s, uint32_t offset);
// Marks shape `shapeIndex` of the current drawing as an OLE object with the
// relationship relId of part (relIdLength with the NUL); the first
// relationship given wins. 0 when it was one already; 15 for a null part or
// relId or an index out of range; else the status of PKGGetRelAttr (the
// shape then stays as it was) or of the pool.
int16_t VMLSetShapeOLERel(VMLState *s, PKGPart *part, const uint16_t *relId, uint32_t relIdLength, uint32_t shapeIndex);

// ---- The cache (vml_cache.cpp, vml_prep.cpp) ----

// The first drawing whose part name is exactly `length` characters of
// partName. 0 with the index; 25 when there is none; 15 without indexOut.
int16_t VMLFindDrawing(VMLState *s, uint16_t *indexOut, const uint16_t *partName, uint32_t length);
// The first shapetype of the current drawing whose id equals `id` exactly
// (empty ids never match); its index, or VML_NO_SHAPE_TYPE.
uint16_t VMLFindShapeType(VMLState *s, const uint16_t *id);
// The first relationship entry of the current drawing whose id equals relId
// exactly, or null.
const VMLRelEntry *VMLFindDrawingRel(VMLState *s, const uint16_t *relId);
// The entry of relationship relId (relIdLength with the NUL) of part in the
// current drawing, added from the part's relationships the first time.
// 0 with its index (indexOut may be null); 18 without a part; 15 without a
// drawing or relId; else the status of PKGGetRelAttr, of the growth or of
// the pool.
int16_t VMLAddDrawingRel(VMLState *s, PKGPart *part, const uint16_t *relId, uint32_t relIdLength, uint32_t *indexOut);
// Copies `length` characters of text (fewer when a NUL comes first) into the
// path buffer, NUL-terminated, and records the length. 0 or a growth status.
int16_t VMLSetPathString(VMLState *s, const uint16_t *text, uint32_t length);
// The caching pass over the current drawing with `reader`: the whole part
// (no start tag; 0 at the end of the document), or the content of the host
// element whose start tag was just read (0 at its end tag). -1 for a reader
// error; the status of a growth, of the wrap reader or of an id map.
int16_t VMLPrepParse(VMLState *s, const XmlTagRecord *startTag, PKGPart *part, UTXMLReader *reader);

// ---- Style (vml_style.cpp) ----

// Reads the declarations of a style attribute (`length` units, or up to a
// NUL) into style, later ones overwriting earlier ones. Always 0.
int16_t VMLParseStyle(VMLStyle *style, const uint16_t *text, uint32_t length, VMLState *s);

// ---- Geometry and group frames (vml_geometry.cpp, vml_frames.cpp) ----
// All of it computes in 64 bits and saturates where a result meets a 32-bit
// field.

// a x b / c, truncated toward zero; 0 when b or c is 0.
int32_t VMLMulDiv(int32_t a, int32_t b, int32_t c);
// Maps points from one rectangle {x, y, width, height} into another;
// nothing changes when `from` has no width or no height. 0.
int16_t VMLMapPoints(const VMLFrameSpace *from, const VMLFrameSpace *to, VMLPoint *points, uint32_t count);
// The bounds of the points; 15 for a missing argument or no points.
int16_t VMLGetPointsBounds(VMLRect *out, const VMLPoint *points, uint32_t count);
// A top-level box: its rotation (given and nonzero) flipped and brought
// into 1 to 3600; within 45 degrees of upright sideways the box turns
// about its centre. 0.
int16_t VMLNormalizeRotation(VMLStyle *style);
// A width or height below 50 twips becomes 50 about the same centre. 0.
int16_t VMLEnforceMinSize(VMLShapeStyle *box);
// A transform ratio of two extents: destination << 16 | source, both halved
// until they fit in 15 bits, neither 0.
uint32_t VMLPackRatio(int32_t source, int32_t destination);
// The top frame of the group stack (locked), or null.
VMLGroupFrame *VMLTopFrame(VMLState *s);
// Opens the frame of a group or shape element (for a shapetype read for
// inheritance, one that keeps the shape's state). 0, or 13 when the stack
// cannot grow or is as deep as it goes.
int16_t VMLPushFrame(const XmlTagRecord *tag, UTXMLReader *reader, VMLState *s);
// The element's style and coordinate space (coordinateBits: 1 coordorigin,
// 2 coordsize, already in the top frame's space) into its frame; the first
// geometry of a read opens the shape's host object; then the element's
// transform group. 0.
int16_t VMLOutputShapeGeometry(VMLStyle *style, uint32_t coordinateBits, VMLState *s);
// The text frame record of a text box or text path in the current element. 0.
int16_t VMLOutputTextRect(const VMLStyle *style, VMLState *s);

// ---- Shape-id maps (vml_idmap.cpp) ----

// Lookups in the current drawing: the shape index, -1 when the map, the key
// or its value is missing, kVmlLookupNoMemory when the probe key cannot be made.
constexpr int32_t kVmlLookupNoMemory = -2;
int32_t VMLFindShapeId(VMLState *s, const uint16_t *id);
int32_t VMLFindSpid(VMLState *s, const uint16_t *id);
// The id map first, then the spid map.
int32_t VMLFindShape(VMLState *s, const uint16_t *id);
// A new empty map, or null when it cannot be allocated.
VMLIdMap *VMLNewIdMap();
// Deletes every key of the map, then the map; null is ignored.
void VMLDestroyIdMap(VMLIdMap *map);
// Puts a copy of `id` with the value shapeIndex + 1. An equal key already
// there keeps its place and takes the new value (the copy is deleted). 0 or 13.
int16_t VMLIdMapPut(VMLIdMap *map, const uint16_t *id, uint32_t shapeIndex);

// ---- Values (vml_values.cpp) ----

// Leading space, tab, LF and CR characters, up to a NUL or maxLength.
uint32_t VMLCountWhitespace(const uint16_t *text, uint32_t maxLength);
// A decimal within `length` characters (a NUL ends it earlier): an optional
// sign, digits, a fraction. At most ten significant digits are kept, fewer
// where ten would leave the 32-bit mantissa's range; the exponent saturates
// at 16 bits. *charsRead (may be null) gets the characters used. 0.
int16_t VMLParseDecimal(const uint16_t *text, uint32_t length, VMLDecimal *out, uint32_t *charsRead);
// factor x d, exact to the ten digits that the mantissa keeps (truncated).
VMLDecimal VMLMulDecimal(int32_t factor, const VMLDecimal *d);
// The integer part of d, truncated toward zero and saturated at 32 bits.
int32_t VMLDecimalToLong(const VMLDecimal *d);
// The same, saturated at 64 bits.
int64_t VMLDecimalToInt64(const VMLDecimal *d);
// Whether a value kind holds a decimal.
bool VMLValueHoldsDecimal(uint32_t kind);
// A number with its unit (up to 15 letters, any case) within `length`
// characters, leading and trailing white space included in *charsRead (may be
// null). An integer kind that found no digits leaves out->number alone. 0.
int16_t VMLParseNumber(VMLValue *out, const uint16_t *text, uint32_t length, uint32_t *charsRead);
// Twips of a length (a pixel counts as one twip); kinds without a twips
// conversion leave *out as it was. 0, or 15 without value or out.
int16_t VMLConvertToTwips(const VMLValue *value, int32_t *out);
// Reads "x, y" (two lengths, converted to twips) as one more point of the
// point list; a missing y is 0. 25 when no number starts the text, or the
// status of the list's growth (-3, -4).
int16_t VMLParseCoordPair(const uint16_t *text, uint32_t length, uint32_t *charsRead, VMLState *s);
// Room for one more point in the point list (it grows by 8): 0, or a growth status.
int32_t VMLReservePoint(VMLState *s);
// The run of letters, digits and "-" after leading white space, looked up
// exactly in a table sorted by name. 0 with *out and *charsRead (may be
// null); 25 when the run is no keyword (*out is left alone).
int16_t VMLLookupKeyword(uint32_t *out, const uint16_t *text, uint32_t length, const XmlTagMapEntry *table,
                         uint32_t count, uint32_t *charsRead);
// A colour as 0x00BBGGRR: "#rgb", "#rrggbb" or one of the sixteen names (any
// case; text after the name is ignored). The caller's text is not changed. 0;
// 15 without text or out; -1 for an unknown name; the hex reader's status for
// a "#" without digits. *colourOut changes only on success.
int16_t VMLParseColor(const uint16_t *text, uint32_t *colourOut);
// A VML boolean: false for a value beginning with "f" or "F" (f, false, f0)
// and for "0"; true otherwise, the empty value included. `length` as the
// reader reports it (with the NUL).
bool VMLParseTrueFalse(const uint16_t *text, uint32_t length);

// Copies the run of characters that `accept` takes from the start of text
// (within length, before a NUL) into buffer as a NUL-terminated word, each
// letter folded to upper case (fold > 0), lower case (fold < 0) or kept (0).
// Returns the run's length; a run that does not fit the buffer's
// `capacity` - 1 units leaves the buffer empty. The text itself never changes.
uint32_t VMLCopyWord(const uint16_t *text, uint32_t length, bool (*accept)(uint16_t), int fold, uint16_t *buffer,
                     uint32_t capacity);
bool VMLIsLetter(uint16_t c);
bool VMLIsKeywordChar(uint16_t c);  // letters, digits and "-"

// ---- Attributes (vml_attributes.cpp) ----

// The tables of the w10:wrap anchorx and anchory keywords, shared with the
// style's mso-position-horizontal-relative and -vertical-relative.
extern const XmlTagMapEntry kVmlHorizontalRelative[8];
extern const XmlTagMapEntry kVmlVerticalRelative[8];

// The next attribute of the start tag just read that the family knows: its
// code, value and length (with the NUL) as the reader gave them. 25 when the
// element has no further attributes, 18 on a reader error.
int16_t VMLNextAttribute(UTXMLReader *reader, uint32_t *codeOut, const uint16_t **valueOut, uint32_t *lengthOut);
// Hands every further attribute of the start tag just read that the family
// knows to visit(code, value, length) in turn, until visit answers a status
// other than 0. 0 at the end of the list, 18 on a reader error, else that
// status.
template <class Visit>
int16_t VMLForEachAttribute(UTXMLReader *reader, Visit visit) {
  for (;;) {
    uint32_t code = 0, length = 0;
    const uint16_t *value = nullptr;
    int16_t status = VMLNextAttribute(reader, &code, &value, &length);
    if (status != 0) return status == kVmlNotFound ? 0 : status;
    status = visit(code, value, length);
    if (status != 0) return status;
  }
}
// The relationship id of the start tag just read: r:id when it has
// characters, else o:relid. Whether one with characters was found; its text
// and length (with the NUL) as the reader gave them.
bool VMLGetRelationshipId(UTXMLReader *reader, const uint16_t **textOut, uint32_t *lengthOut);
// Reads past the end tag of the element whose start tag was just read. 0, or
// the reader's status; an end tag given as `tag` has nothing to skip. With
// `inner`, every start tag inside is handed to it, the reader on that tag.
int16_t VMLSkipElement(const XmlTagRecord *tag, UTXMLReader *reader,
                       const std::function<void(const XmlTagRecord &)> &inner = nullptr);
// The w10:wrap element (document mode, start tags): the wrap type, wrap side
// and relative-position words of shapeStyle. 0, or 18 on a reader error.
int16_t VMLReadWrap(const XmlTagRecord *tag, UTXMLReader *reader, VMLState *s);
// The attributes every shape element shares: href, title, alt, filled,
// stroked, fillcolor, strokecolor and strokeweight; other codes are ignored. 0.
int16_t VMLApplyShapeAttr(uint32_t code, const uint16_t *value, uint32_t length, VMLState *s);

// ---- Reading (vml_read.cpp, vml_elements.cpp, vml_shapes.cpp) ----

// The deepest nesting of element readings from restored positions.
constexpr uint16_t kVmlMaxNestedReads = 8;

// Arms the next read of a cached shape: the read restarts at the shape's
// saved state, with no frames and no reader bits left over from an earlier
// read. The read mode as given.
void VMLArmRead(VMLState *s, uint16_t readMode);
// The block loop: from the restored position up to the end of the shape's
// top element, a pause the host asked for, or a status. -1 for a reader error.
int16_t VMLReadBlock(UTXMLReader *reader, VMLState *s);
// Reads one element with its content from a restored position (its start
// tag delivered again). 15 when it starts with an end tag, 13 past
// kVmlMaxNestedReads nested readings, -1 for a reader error.
int16_t VMLReadChildren(UTXMLReader *reader, VMLState *s);
// Dispatches one tag (start or end) of the VML family to its reader.
int16_t VMLReadElement(const XmlTagRecord *tag, UTXMLReader *reader, VMLState *s);
// The handle's result words of a read that finished its shape.
void VMLSetResults(VMLState *s);

// The shape element readers: both tags of each element.
int16_t VMLReadGroup(const XmlTagRecord *tag, UTXMLReader *reader, VMLState *s);
int16_t VMLReadShape(const XmlTagRecord *tag, UTXMLReader *reader, VMLState *s);
int16_t VMLReadShapeType(const XmlTagRecord *tag, UTXMLReader *reader, VMLState *s);
int16_t VMLReadRect(const XmlTagRecord *tag, UTXMLReader *reader, VMLState *s);
int16_t VMLReadRoundRect(const XmlTagRecord *tag, UTXMLReader *reader, VMLState *s);
int16_t VMLReadOval(const XmlTagRecord *tag, UTXMLReader *reader, VMLState *s);
int16_t VMLReadPolyline(const XmlTagRecord *tag, UTXMLReader *reader, VMLState *s);
int16_t VMLReadLine(const XmlTagRecord *tag, UTXMLReader *reader, VMLState *s);
int16_t VMLReadArc(const XmlTagRecord *tag, UTXMLReader *reader, VMLState *s);

// ---- Element end, finishing and comment text (vml_pending.cpp, vml_finish.cpp) ----

// The end step of every shape element: what it left pending (picture, text
// path, text box, comment text), the closing of its frame, and the host's
// HostBreak 11 answer. 0.
int16_t VMLOutputPendingContent(const XmlTagRecord *tag, UTXMLReader *reader, VMLState *s);
// The text of the p:textdata met in the current shape, through the legacy
// binary text reader. 0 (also when the part cannot be opened), 18 when the
// saved position is no p:textdata, 25 when its relationship is unknown.
int16_t VMLOutputCommentText(UTXMLReader *reader, VMLState *s);
// The glyph a check box or radio button still names, drawn at the first
// text of its text box; clears the glyph and check bits.
void VMLDrawControlGlyph(VMLState *s);

// ---- Fill, line and image (vml_fill.cpp, vml_image.cpp) ----

// The v:fill, v:stroke and v:imagedata start tags; end tags give 0.
int16_t VMLReadFill(const XmlTagRecord *tag, UTXMLReader *reader, VMLState *s);
int16_t VMLReadStroke(const XmlTagRecord *tag, UTXMLReader *reader, VMLState *s);
int16_t VMLReadImageData(const XmlTagRecord *tag, UTXMLReader *reader, VMLState *s);
// The current element's brush, pen and line ends (and the gradient or image
// fill the brush names). 0.
int16_t VMLOutputFillAndLine(VMLState *s);
// The image location of a relationship (or of a shape's OLE object): its
// byte range in the package, or its link. *madeOut tells whether the host
// was given a reference in *referenceOut; a part that cannot be opened or
// whose range the records cannot hold gives none. 0, 15 without
// referenceOut, 18 for a target of more than 511 characters.
int16_t VMLOutputImage(const VMLRelEntry *rel, uint32_t *referenceOut, bool *madeOut, VMLState *s);
// Opens a target of the current package as a zip entry stream. 0 or the
// package's status.
int16_t VMLOpenTarget(VMLState *s, uint32_t targetOffset, HIOFILE *entry);

// ---- Paths (vml_path.cpp) ----

// Room for one more point, then the point appended. 0 or the growth status.
int16_t VMLAddPoint(int32_t x, int32_t y, VMLState *s);
// A path operand at `position` of the path buffer: an integer, or "@n" for
// formula result n (0 outside the results). The characters read.
uint32_t VMLParsePathOperand(uint32_t position, int32_t *value, VMLState *s);
// One point "x[,] y" at `position` of the path buffer, appended when any
// character was read. 0 or the growth status.
int16_t VMLParsePathPoint(uint32_t position, uint32_t *charsRead, VMLState *s);
// Sends the path held in the path buffer as path records, then empties the
// buffer; the point list is left as it was found. 0.
int16_t VMLParsePath(VMLState *s);

// ---- Adjust values and formulas (vml_formulas.cpp) ----

// An adj list: up to eight values; entries the current shape gave stay. 0.
int16_t VMLParseAdj(const uint16_t *text, uint32_t length, VMLState *s);
// One formula operand: "#n" an adjust value, "@n" a formula result, an
// integer, or a named value of the current frame and shape. 0.
int16_t VMLEvalOperand(const uint16_t *text, uint32_t length, int32_t *value, uint32_t *charsRead, VMLState *s);
// The eqn of the v:f start tag just read, as the next formula result. 0;
// 18 without eqn, 25 for a missing or unknown operator (no result added).
int16_t VMLEvalFormula(UTXMLReader *reader, VMLState *s);

#endif
