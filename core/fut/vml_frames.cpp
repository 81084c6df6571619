// The group frames of a VML read: one per open group or shape element, each
// with its box in its parent's coordinates and its own coordinate space; the
// host object that the first geometry of a read opens, and the transform
// group of every element.
#include <cstring>

#include "fut_numbers.h"
#include "oa12_shape.h"
#include "vml_internal.h"

namespace {

constexpr uint32_t kVerticalGridAttribute = 253;
constexpr uint32_t kHorizontalGridAttribute = 254;
constexpr uint32_t kFrameKind = 1;
constexpr uint32_t kPlacementKind = 24;
constexpr int32_t kDefaultWrapSide = 180;  // left and right, when the style gives none
// Kinds of a transform entry beside the core's flips and rotation.
constexpr uint32_t kEntryOffsetX = 4;
constexpr uint32_t kEntryOffsetY = 8;
constexpr uint32_t kEntryScaleX = 16;
constexpr uint32_t kEntryScaleY = 32;

// What the host takes as the drawing's bounds when the object opens.
struct BoundsRecord {
  uint32_t size;  // 48
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
  uint32_t unitsX;  // 1440
  uint32_t unitsY;  // 1440
  uint32_t flags;   // 0x10000000
  uint32_t zero[2];
  uint32_t background;  // 0xFFFFFF
  uint32_t zero2;
};
static_assert(sizeof(BoundsRecord) == 48, "bounds record");

// The state every shape element starts with: filled white, stroked black
// at 15 twips, no shapetype.
void resetShapeState(VMLShapeState &st) {
  std::memset(&st, 0, sizeof st);
  st.filled = 1;
  st.fillColor = 0xFFFFFF;
  st.fillImageRef = 0xFFFFFFFFu;
  st.stroked = 1;
  st.pen.penStyle = 512;
  st.pen.strokeWeight = 15;
  st.pen.strokeWeight2 = 15;
  const VMLLineEndRecord lineEnd{sizeof(VMLLineEndRecord), 0, 0x10001, 0x10001, 0, 0};
  st.startLineEnd = lineEnd;
  st.endLineEnd = lineEnd;
  st.picture.titleId = 0xFFFFFFFFu;
  st.typeIndex = VML_NO_SHAPE_TYPE;
}

// The frame records of the top-level shape, from its normalised style.
void fillFrameRecords(const VMLStyle &style, VMLState *s) {
  VMLProcessInfo *p = s->processInfo;
  std::memset(p->frameRecord, 0, sizeof p->frameRecord);
  std::memset(p->placementValues, 0, sizeof p->placementValues);
  p->placementTail1 = 0;
  p->placementTail2 = 0;
  p->placementTail3 = 0;
  p->frameRecord[0] = kFrameKind;
  p->frameRecord[1] = s->mode;
  uint32_t *v = p->placementValues;
  v[0] = kPlacementKind;
  v[1] = static_cast<uint32_t>(style.width);
  v[2] = static_cast<uint32_t>(style.height);
  v[3] = static_cast<uint32_t>(style.flags & kVmlStyleWrapLeft ? style.wrapLeft : kDefaultWrapSide);
  v[4] = static_cast<uint32_t>(style.flags & kVmlStyleWrapRight ? style.wrapRight : kDefaultWrapSide);
  v[5] = static_cast<uint32_t>(style.flags & kVmlStyleWrapTop ? style.wrapTop : 0);
  v[6] = static_cast<uint32_t>(style.flags & kVmlStyleWrapBottom ? style.wrapBottom : 0);
  p->zOrder = static_cast<uint32_t>(style.flags & kVmlStyleZIndex ? style.zIndex : 1);
  p->textFrameMark = 0xFFFFFFFFu;
  VMLShapeState &st = s->shapeState;
  p->linkAltId = st.pendingAltId;
  p->linkFlags = st.pendingLinkFlags;
  p->linkRef = st.pendingLinkRef;
  p->linkTitleId = st.pendingTitleId;
  st.pendingAltId = st.pendingLinkFlags = st.pendingLinkRef = st.pendingTitleId = 0;
  p->topLevelY = style.y;
  p->topLevelX = style.x;
  p->shapeStyle = style;
  p->shapeStyle.wrapType = 0;
  p->shapeStyle.wrapSide = 0;
  // A shape in the flow of the text: static, or relative without a position.
  const bool placed = (style.flags & (kVmlStyleAnyX | kVmlStyleAnyY)) != 0;
  if (style.position == kVmlPositionStatic || (style.position == kVmlPositionRelative && !placed))
    p->shapeStyle.horizontalRelative = 1;
}

// The host object of the top-level shape, opened by the first geometry of a
// read unless the DrawingML side holds one open itself.
void openShapeObject(VMLStyle *style, VMLState *s) {
  VMLProcessInfo *p = s->processInfo;
  const VMLShapeRec *shape =
      s->currentShape >= 0 ? VMLCurrentShapeRec(s, static_cast<uint32_t>(s->currentShape)) : nullptr;
  const uint32_t id = (shape ? shape->sequence : 0) | kVmlShapeObjectMark;
  HostFunctionTable &t = s->hostTable;
  const HostWord w1 = s->hostWord1, w2 = s->hostWord2;
  t.HostBeginRecord(kVmlShapeObject, id, nullptr, w1, w2);
  t.HostSlot22(6, 6, 0, w1, w2);
  if (p->verticalGrid[0] == 1 || p->horizontalGrid[0] == 1) {
    t.HostSetAttribute(kVerticalGridAttribute, p->verticalGrid[0], p->verticalGrid[1], p->verticalGrid[2], w1, w2);
    t.HostSetAttribute(kHorizontalGridAttribute, p->horizontalGrid[0], p->horizontalGrid[1], p->horizontalGrid[2], w1,
                       w2);
  }
  VMLNormalizeRotation(style);
  VMLEnforceMinSize(style);
  const BoundsRecord bounds{sizeof(BoundsRecord),
                            style->x,
                            style->y,
                            futClampToInt32(int64_t(style->x) + style->width),
                            futClampToInt32(int64_t(style->y) + style->height),
                            1440,
                            1440,
                            0x10000000,
                            {0, 0},
                            0xFFFFFF,
                            0};
  t.HostSetDrawingBounds(&bounds, w1, w2);
  t.HostSetCharSet(HOST_CHARSET_UTF16, w1, w2);
  fillFrameRecords(*style, s);
}

// The element's transform group: its space mapped into its box, then flips
// and rotation about the box's centre.
void outputTransformGroup(VMLGroupFrame &frame, VMLState *s) {
  const VMLFrameBox &box = frame.box;
  const VMLFrameSpace &space = frame.space;
  Oa12GroupRecord group;
  std::memset(&group, 0, sizeof group);
  uint32_t n = 0;
  Oa12GroupEntry &map = group.entries[n];
  map.centreX = space.x;
  map.centreY = space.y;
  map.offsetX = futClampToInt32(int64_t(box.x) - space.x);
  map.offsetY = futClampToInt32(int64_t(box.y) - space.y);
  if (map.offsetX != 0) map.entryKind |= kEntryOffsetX;
  if (map.offsetY != 0) map.entryKind |= kEntryOffsetY;
  if (space.width != box.width) {
    map.entryKind |= kEntryScaleX;
    map.ratioX = static_cast<int32_t>(VMLPackRatio(space.width, box.width));
  }
  if (space.height != box.height) {
    map.entryKind |= kEntryScaleY;
    map.ratioY = static_cast<int32_t>(VMLPackRatio(space.height, box.height));
  }
  if (map.entryKind != 0) ++n;
  const int32_t cx = futClampToInt32(int64_t(box.x) + static_cast<uint32_t>(box.width) / 2);
  const int32_t cy = futClampToInt32(int64_t(box.y) + static_cast<uint32_t>(box.height) / 2);
  if (box.flips & (kVmlFlipX | kVmlFlipY)) {
    Oa12GroupEntry &flip = group.entries[n++];
    flip.centreX = cx;
    flip.centreY = cy;
    if (box.flips & kVmlFlipX) flip.entryKind |= OA12_GROUP_FLIPH, flip.ratioX = OA12_GROUP_MIRROR;
    if (box.flips & kVmlFlipY) flip.entryKind |= OA12_GROUP_FLIPV, flip.ratioY = OA12_GROUP_MIRROR;
  }
  if (box.rotation != 0) {
    Oa12GroupEntry &turn = group.entries[n++];
    turn.entryKind = OA12_GROUP_ROTATE;
    turn.centreX = cx;
    turn.centreY = cy;
    // The host turns the other way round; one flip mirrors the sense back,
    // and a second undoes the first.
    int64_t angle = -int64_t(box.rotation);
    if (box.flips & kVmlFlipX) angle = -angle;
    if (box.flips & kVmlFlipY) angle = -angle;
    turn.angle = futClampToInt32(angle);
  }
  if (n == 0) return;
  group.header = {sizeof(Oa12GroupHeader),
                  box.x,
                  box.y,
                  futClampToInt32(int64_t(box.x) + box.width),
                  futClampToInt32(int64_t(box.y) + box.height),
                  n,
                  0};
  frame.groupFlags |= kVmlFrameGroupSent;
  const uint32_t length = static_cast<uint32_t>(sizeof(Oa12GroupHeader) + n * sizeof(Oa12GroupEntry));
  s->hostTable.HostPutDrawingRecord(OA12_DR_GROUP_BEGIN, length, &group, s->hostWord1, s->hostWord2);
}

}  // namespace

VMLGroupFrame *VMLTopFrame(VMLState *s) {
  const uint16_t count = s->processInfo->groupCount;
  return s->groupStack && count ? &s->groupStack[count - 1] : nullptr;
}

int16_t VMLPushFrame(const XmlTagRecord *tag, UTXMLReader *, VMLState *s) {
  if (VMLGrowGroupStack(s) != 0) return kVmlNoMemory;
  VMLProcessInfo *p = s->processInfo;
  const VMLGroupFrame *parent = VMLTopFrame(s);
  VMLGroupFrame &frame = s->groupStack[p->groupCount];
  std::memset(&frame, 0, sizeof frame);
  // Inside an open object a child starts as the whole of its parent's space;
  // without a parent frame it starts empty.
  if ((p->processFlags & VML_PROCESS_OBJECT_OPEN) && parent) {
    frame.space = parent->space;
    frame.box.x = parent->space.x;
    frame.box.y = parent->space.y;
    frame.box.width = parent->space.width;
    frame.box.height = parent->space.height;
  }
  s->groupSpace = &frame.space;
  s->groupBox = &frame.box;
  // A shapetype read for inheritance works on the state of its shape.
  if (tag && tag->namespaceGroup == kVmlGroupVml && tag->elementId == kVmlShapeType) {
    s->shapeState.typeIndex = VML_NO_SHAPE_TYPE;
    // The shapetype draws its shape: a hidden shape stays hidden in it.
    if (parent) frame.groupFlags |= parent->groupFlags & kVmlFrameHidden;
  } else {
    resetShapeState(s->shapeState);
    // Formulas and adjust values are the element's own: an element without
    // formulas reads none of an earlier shape's.
    s->formulaCount = 0;
    std::memset(s->adjustValues, 0, sizeof s->adjustValues);
  }
  ++p->groupCount;
  return 0;
}

int16_t VMLOutputShapeGeometry(VMLStyle *style, uint32_t coordinateBits, VMLState *s) {
  VMLGroupFrame *frame = VMLTopFrame(s);
  if (!frame) return 0;
  VMLFrameBox &box = frame->box;
  VMLShapeState &st = s->shapeState;
  if (style) {
    const uint32_t f = style->flags;
    if (f & kVmlStyleAnyX) box.x = style->x;
    if (f & kVmlStyleAnyY) box.y = style->y;
    if (f & kVmlStyleWidth) box.width = style->width;
    if (f & kVmlStyleHeight) box.height = style->height;
    if (f & kVmlStyleRotation) box.rotation = style->rotation;
    if (f & kVmlStyleFlipX) box.flips |= kVmlFlipX;
    if (f & kVmlStyleFlipY) box.flips |= kVmlFlipY;
    if (f & kVmlStyleTextAnchor) st.shapeStateFlags |= kVmlStateTextAnchor, st.textAnchor = style->textAnchor;
    if (f & kVmlStyleHidden) frame->groupFlags |= kVmlFrameHidden;
  }
  VMLFrameSpace &space = frame->space;
  if (coordinateBits & 2) {
    if (space.height == 0) space.height = box.height;
    if (!(coordinateBits & 1)) space.x = space.y = 0;
  } else {
    // Without a space of its own the element counts in its parent's units.
    space.width = box.width;
    space.height = box.height;
    if (!(coordinateBits & 1)) space.x = box.x, space.y = box.y;
  }
  st.coordRect[0] = space.x;
  st.coordRect[1] = space.y;
  st.coordRect[2] = futClampToInt32(int64_t(space.x) + space.width);
  st.coordRect[3] = futClampToInt32(int64_t(space.y) + space.height);
  VMLProcessInfo *p = s->processInfo;
  if (!(p->processFlags & VML_PROCESS_OBJECT_OPEN)) {
    // The first geometry of a read: the top-level shape's own.
    VMLStyle none{};
    VMLStyle *top = style ? style : &none;
    p->processFlags |= VML_PROCESS_OBJECT_OPEN;
    if (top->flags & kVmlStyleHidden) p->processFlags |= VML_PROCESS_HIDDEN;
    if (p->readMode != VML_PREP_EMBEDDED) openShapeObject(top, s);
  }
  outputTransformGroup(*frame, s);
  return 0;
}
