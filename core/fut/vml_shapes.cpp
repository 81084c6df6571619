// The VML shape elements: v:group, v:shape with the v:shapetype it inherits
// from, v:rect, v:roundrect, v:oval, v:polyline, v:line and v:arc. A start
// tag opens the element's frame, reads its attributes, sends its geometry
// and leaves its primitive's points on the point list; the end tag sends its
// fill, line and primitive and runs the end step, which closes the frame.
#include <algorithm>

#include "fut_numbers.h"
#include "vml_internal.h"

namespace {

constexpr uint32_t kDrawPolyBegin = 775;
constexpr uint32_t kDrawPolyEnd = 776;
constexpr uint32_t kDrawRoundRect = 784;
constexpr uint32_t kShapeProperty = 259;
constexpr uint32_t kPolylineKind = 1;
constexpr uint32_t kCoordOriginGiven = 1;
constexpr uint32_t kCoordSizeGiven = 2;
constexpr uint32_t kLineBox = kVmlStyleMarginLeft | kVmlStyleMarginTop | kVmlStyleWidth | kVmlStyleHeight;
constexpr uint32_t kMitreJoin = 0x2000;
constexpr uint32_t kDefaultCornerFactor = 20;

enum ShapeAttribute : uint32_t {
  kAttrArcSize = 24,
  kAttrFrom = 43,
  kAttrTo = 44,
  kAttrPoints = 45,
  kAttrStartAngle = 46,
  kAttrEndAngle = 47,
  kAttrOfficeHr = 5010,
};

// What an element makes of one of its attributes.
enum class Take { kShared, kOwn };

void putDrawing(VMLState *s, uint32_t number, uint32_t length, const void *payload) {
  s->hostTable.HostPutDrawingRecord(number, length, payload, s->hostWord1, s->hostWord2);
}

// "x,y" of coordorigin and coordsize into two values; a second value that
// is missing leaves its field as it was.
void readCoordPair(const uint16_t *value, uint32_t length, int32_t *first, int32_t *second) {
  const uint32_t units = VMLValueUnits(value, length);
  uint32_t used = 0;
  UTXMLGetDecDWord(value, first, &used);
  uint32_t at = used;
  while (at < units && !((value[at] >= '0' && value[at] <= '9') || value[at] == '-')) ++at;
  if (at < units) UTXMLGetDecDWord(value + at, second, nullptr);
}

// The attributes of a shape element's start tag: its own through `own`,
// coordorigin and coordsize into its frame's space when it has one
// (`coordinateBits` given), style into `style` and the shared ones otherwise
// (both only when a style is given). 0 at the end of the list, else the
// reader's status.
template <class Own>
int16_t readAttributes(UTXMLReader *reader, VMLState *s, VMLStyle *style, uint32_t *coordinateBits, Own own) {
  return VMLForEachAttribute(reader, [&](uint32_t code, const uint16_t *value, uint32_t length) -> int16_t {
    if (code == kVmlAttrCoordOrigin || code == kVmlAttrCoordSize) {
      VMLGroupFrame *frame = VMLTopFrame(s);
      if (!coordinateBits || !frame) return 0;
      const bool origin = code == kVmlAttrCoordOrigin;
      readCoordPair(value, length, origin ? &frame->space.x : &frame->space.width,
                    origin ? &frame->space.y : &frame->space.height);
      *coordinateBits |= origin ? kCoordOriginGiven : kCoordSizeGiven;
      return 0;
    }
    if (own(code, value, length) == Take::kOwn || !style) return 0;
    if (code == kVmlAttrStyle) {
      VMLParseStyle(style, value, length, s);
    } else {
      VMLApplyShapeAttr(code, value, length, s);
    }
    return 0;
  });
}

Take noOwnAttributes(uint32_t, const uint16_t *, uint32_t) {
  return Take::kShared;
}

// The start tag of an element whose attributes need nothing of what is read
// before the geometry: frame, attributes, geometry. 0, 13 when no frame
// could be opened (*opened false), or the attribute list's status.
template <class Own>
int16_t beginElement(const XmlTagRecord *tag, UTXMLReader *reader, VMLState *s, VMLStyle *style,
                     uint32_t *coordinateBits, bool *opened, Own own) {
  *opened = VMLPushFrame(tag, reader, s) == 0;
  if (!*opened) return kVmlNoMemory;
  uint32_t bits = 0;
  const int16_t status = readAttributes(reader, s, style, coordinateBits ? &bits : nullptr, own);
  if (coordinateBits) *coordinateBits = bits;
  VMLOutputShapeGeometry(style, bits, s);
  return status;
}

// Points that the current element's start tag adds: counted in its frame,
// so that its end takes off exactly these.
void addPoint(VMLState *s, int64_t x, int64_t y) {
  if (VMLAddPoint(futClampToInt32(x), futClampToInt32(y), s) != 0) return;
  if (VMLGroupFrame *frame = VMLTopFrame(s)) ++frame->pointsAdded;
}

// A coordinate pair in twips as one more point of the current element.
uint32_t addCoordPair(const uint16_t *text, uint32_t units, VMLState *s) {
  uint32_t used = 0;
  const uint32_t before = s->pointCount;
  VMLParseCoordPair(text, units, &used, s);
  if (s->pointCount > before)
    if (VMLGroupFrame *frame = VMLTopFrame(s)) ++frame->pointsAdded;
  return s->pointCount > before ? used : 0;
}

// The current element's own points, when it added exactly `wanted` of them.
const VMLPoint *ownPoints(VMLState *s, uint32_t wanted) {
  const VMLGroupFrame *frame = VMLTopFrame(s);
  if (!frame || frame->pointsAdded != wanted || wanted == 0 || s->pointCount < wanted) return nullptr;
  return s->pointList + (s->pointCount - wanted);
}

// A box-shaped primitive: the two corners of the element's box.
void addBoxCorners(VMLState *s) {
  const VMLGroupFrame *frame = VMLTopFrame(s);
  if (!frame) return;
  const VMLFrameBox &b = frame->box;
  addPoint(s, b.x, b.y);
  addPoint(s, int64_t(b.x) + b.width, int64_t(b.y) + b.height);
}

// A box made of points, for the style of an element that gives none: the
// box of its line or polyline.
bool givesWholeBox(const VMLStyle &style) {
  const uint32_t f = style.flags;
  return (f & kVmlStyleAnyX) && (f & kVmlStyleAnyY) && (f & kVmlStyleWidth) && (f & kVmlStyleHeight);
}

void takeBox(VMLStyle *style, const VMLRect &r) {
  style->flags |= kLineBox;
  style->x = r.left;
  style->y = r.top;
  style->width = futClampToInt32(int64_t(r.right) - r.left);
  style->height = futClampToInt32(int64_t(r.bottom) - r.top);
}

// The end of a primitive: its fill and line, its record when its points
// are all there, and the end step. An arc whose angles turn back sends
// `backward` in place of `number`.
int16_t endPrimitive(const XmlTagRecord *tag, UTXMLReader *reader, VMLState *s, uint32_t number, uint32_t points,
                     uint32_t backward = 0) {
  VMLOutputFillAndLine(s);
  if (const VMLPoint *p = ownPoints(s, points)) {
    int32_t payload[6];
    for (uint32_t i = 0; i < points; ++i) payload[2 * i] = p[i].x, payload[2 * i + 1] = p[i].y;
    if (backward && p[2].y < p[2].x) number = backward;
    putDrawing(s, number, points * 8, payload);
  }
  return VMLOutputPendingContent(tag, reader, s);
}

}  // namespace

int16_t VMLAddPoint(int32_t x, int32_t y, VMLState *s) {
  const int32_t grown = VMLReservePoint(s);
  if (grown != 0) return static_cast<int16_t>(grown);
  s->pointList[s->pointCount++] = VMLPoint{x, y};
  return 0;
}

int16_t VMLReadGroup(const XmlTagRecord *tag, UTXMLReader *reader, VMLState *s) {
  if (VMLIsEndTag(tag)) return VMLOutputPendingContent(tag, reader, s);
  VMLStyle style{};
  uint32_t bits = 0;
  bool opened = false;
  return beginElement(tag, reader, s, &style, &bits, &opened, noOwnAttributes);
}

int16_t VMLReadShape(const XmlTagRecord *tag, UTXMLReader *reader, VMLState *s) {
  VMLShapeState &st = s->shapeState;
  if (VMLIsEndTag(tag)) {
    VMLOutputFillAndLine(s);
    // Inside a shapetype read for inheritance a shape inherits nothing: a
    // shapetype holding a shape of its own type would read itself for ever.
    const VMLDrawingRec *d = s->currentDrawing;
    if (st.typeIndex != VML_NO_SHAPE_TYPE && !(s->readerFlags & kVmlReaderInherit) && d && d->shapeTypes &&
        st.typeIndex < d->shapeTypeCount) {
      XmlReaderState here{};
      UTXMLGetStateInfo(reader, &here);
      if (UTXMLRestoreStateInfoEx(reader, &d->shapeTypes[st.typeIndex].savedState) == 0) {
        s->readerFlags |= kVmlReaderInherit;
        VMLReadChildren(reader, s);
        s->readerFlags &= ~kVmlReaderInherit;
      }
      UTXMLRestoreStateInfo(reader, &here);
    }
    if (s->pathBufferLength) VMLParsePath(s);
    s->readerFlags &= ~kVmlReaderInShape;
    return VMLOutputPendingContent(tag, reader, s);
  }
  VMLStyle style{};
  uint32_t bits = 0;
  bool opened = false;
  const int16_t status =
      beginElement(tag, reader, s, &style, &bits, &opened, [&](uint32_t code, const uint16_t *value, uint32_t length) {
        switch (code) {
          case kVmlAttrId:
            return Take::kOwn;
          case kVmlAttrAdj:
            st.adjCount = 0;
            VMLParseAdj(value, length, s);
            return Take::kOwn;
          case kVmlAttrPath:
            VMLSetPathString(s, value, length);
            return Take::kOwn;
          case kVmlAttrType: {
            // The top element finds its shapetype once: later reads take the
            // index that the shape's record keeps.
            const bool top = !(s->processInfo->processFlags & VML_PROCESS_OBJECT_OPEN);
            VMLShapeRec *rec =
                top && s->currentShape >= 0 ? VMLCurrentShapeRec(s, static_cast<uint32_t>(s->currentShape)) : nullptr;
            if (rec && rec->shapeTypeIndex != VML_NO_SHAPE_TYPE) {
              st.typeIndex = rec->shapeTypeIndex;
            } else {
              st.typeIndex = VMLFindShapeType(s, value[0] == '#' ? value + 1 : value);
              if (rec) rec->shapeTypeIndex = st.typeIndex;
            }
            return Take::kOwn;
          }
          default:
            return Take::kShared;
        }
      });
  if (!opened) return status;
  const uint32_t one = 1;
  s->hostTable.HostPutProperty(kShapeProperty, sizeof one, &one, s->hostWord1, s->hostWord2);
  s->readerFlags |= kVmlReaderInShape;
  return status;
}

int16_t VMLReadShapeType(const XmlTagRecord *tag, UTXMLReader *reader, VMLState *s) {
  // In the ordinary flow a shapetype is only kept for the shapes that name it.
  if (!(s->readerFlags & kVmlReaderInherit)) {
    VMLSkipElement(tag, reader);
    return 0;
  }
  if (VMLIsEndTag(tag)) {
    VMLOutputFillAndLine(s);
    if (s->pathBufferLength) VMLParsePath(s);
    return VMLOutputPendingContent(tag, reader, s);
  }
  VMLShapeState &st = s->shapeState;
  uint32_t bits = 0;
  bool opened = false;
  return beginElement(tag, reader, s, nullptr, &bits, &opened,
                      [&](uint32_t code, const uint16_t *value, uint32_t length) {
                        // What the shape gave itself stays.
                        switch (code) {
                          case kVmlAttrAdj:
                            VMLParseAdj(value, length ? length - 1 : 0, s);
                            break;
                          case kVmlAttrPath:
                            if (s->pathBufferLength == 0) VMLSetPathString(s, value, length);
                            break;
                          case kVmlAttrFilled:
                            if (!(st.fillGiven & kVmlGivenOn)) st.filled = VMLParseTrueFalse(value, length) ? 1 : 0;
                            break;
                          case kVmlAttrStroked:
                            if (!(st.strokeGiven & kVmlGivenOn)) st.stroked = VMLParseTrueFalse(value, length) ? 1 : 0;
                            break;
                          default:
                            break;
                        }
                        return Take::kOwn;
                      });
}

int16_t VMLReadRect(const XmlTagRecord *tag, UTXMLReader *reader, VMLState *s) {
  if (VMLIsEndTag(tag)) return endPrimitive(tag, reader, s, kVmlDrawRect, 2);
  if (VMLPushFrame(tag, reader, s) != 0) return kVmlNoMemory;
  s->shapeState.pen.penStyle |= kMitreJoin;
  VMLStyle style{};
  bool rule = false;
  const int16_t status =
      readAttributes(reader, s, &style, nullptr, [&](uint32_t code, const uint16_t *value, uint32_t length) {
        if (code != kAttrOfficeHr) return Take::kShared;
        rule = rule || (VMLValueUnits(value, length) && value[0] == 't');
        return Take::kOwn;
      });
  // A horizontal rule is the host's to draw: it has no geometry and no
  // points, but its fill and line are its own, wherever they stand among
  // its attributes.
  if (rule) return status;
  VMLOutputShapeGeometry(&style, 0, s);
  addBoxCorners(s);
  return status;
}

int16_t VMLReadOval(const XmlTagRecord *tag, UTXMLReader *reader, VMLState *s) {
  if (VMLIsEndTag(tag)) return endPrimitive(tag, reader, s, kVmlDrawOval, 2);
  VMLStyle style{};
  bool opened = false;
  const int16_t status = beginElement(tag, reader, s, &style, nullptr, &opened, noOwnAttributes);
  if (opened) addBoxCorners(s);
  return status;
}

int16_t VMLReadRoundRect(const XmlTagRecord *tag, UTXMLReader *reader, VMLState *s) {
  if (VMLIsEndTag(tag)) return endPrimitive(tag, reader, s, kDrawRoundRect, 3);
  VMLStyle style{};
  bool opened = false;
  uint64_t factor = kDefaultCornerFactor;
  const int16_t status = beginElement(tag, reader, s, &style, nullptr, &opened,
                                      [&](uint32_t code, const uint16_t *value, uint32_t length) {
                                        if (code != kAttrArcSize) return Take::kShared;
                                        const uint32_t units = VMLValueUnits(value, length);
                                        VMLDecimal d{};
                                        uint32_t used = 0;
                                        VMLParseDecimal(value, units, &d, &used);
                                        const auto whole = static_cast<uint32_t>(VMLDecimalToLong(&d));
                                        if (whole != 0) {
                                          // With "f" the size is a fraction in 16.16.
                                          const bool fixed = used < units && (value[used] == 'f' || value[used] == 'F');
                                          factor = fixed ? 2 * ((uint64_t{whole} * 100) >> 16) : 2 * uint64_t{whole};
                                        } else {
                                          const VMLDecimal percent = VMLMulDecimal(100, &d);
                                          factor = 2 * uint64_t{static_cast<uint32_t>(VMLDecimalToLong(&percent))};
                                        }
                                        return Take::kOwn;
                                      });
  if (!opened) return status;
  addBoxCorners(s);
  if (const VMLGroupFrame *frame = VMLTopFrame(s)) {
    const uint32_t w = static_cast<uint32_t>(frame->box.width), h = static_cast<uint32_t>(frame->box.height);
    const uint64_t corner = factor * std::min(w, h) / 100;
    const auto c = static_cast<int64_t>(std::min<uint64_t>(corner, INT32_MAX));
    addPoint(s, c, c);
  }
  return status;
}

int16_t VMLReadPolyline(const XmlTagRecord *tag, UTXMLReader *reader, VMLState *s) {
  VMLShapeState &st = s->shapeState;
  if (VMLIsEndTag(tag)) {
    VMLOutputFillAndLine(s);
    const VMLGroupFrame *frame = VMLTopFrame(s);
    const uint32_t n = frame ? frame->pointsAdded : 0;
    // A record length holds 32 bits: a polyline beyond it sends none.
    if (frame && n <= s->pointCount && n <= UINT32_MAX / sizeof(VMLPoint)) {
      const uint32_t header[2] = {kPolylineKind, n};
      putDrawing(s, kDrawPolyBegin, sizeof header, header);
      putDrawing(s, kVmlDrawPoints, n * static_cast<uint32_t>(sizeof(VMLPoint)),
                 s->pointList ? s->pointList + (s->pointCount - n) : nullptr);
      putDrawing(s, kDrawPolyEnd, 0, nullptr);
    }
    st.polylineCount = 0;
    return VMLOutputPendingContent(tag, reader, s);
  }
  if (VMLPushFrame(tag, reader, s) != 0) return kVmlNoMemory;
  VMLStyle style{};
  VMLRect bounds{};
  const int16_t status =
      readAttributes(reader, s, &style, nullptr, [&](uint32_t code, const uint16_t *value, uint32_t length) {
        if (code != kAttrPoints) return Take::kShared;
        const uint32_t units = VMLValueUnits(value, length);
        for (uint32_t at = 0; at < units;) {
          const uint32_t used = addCoordPair(value + at, units - at, s);
          if (used == 0) break;
          const VMLPoint &p = s->pointList[s->pointCount - 1];
          bounds = st.polylineCount++ == 0 ? VMLRect{p.x, p.y, p.x, p.y}
                                           : VMLRect{std::min(bounds.left, p.x), std::min(bounds.top, p.y),
                                                     std::max(bounds.right, p.x), std::max(bounds.bottom, p.y)};
          at += used;
          at += VMLCountWhitespace(value + at, units - at);
          if (at < units && value[at] == ',') ++at;
        }
        return Take::kOwn;
      });
  if (st.polylineCount && !givesWholeBox(style)) takeBox(&style, bounds);
  VMLOutputShapeGeometry(&style, 0, s);
  return status;
}

int16_t VMLReadLine(const XmlTagRecord *tag, UTXMLReader *reader, VMLState *s) {
  if (VMLIsEndTag(tag)) return endPrimitive(tag, reader, s, kVmlDrawLine, 2);
  if (VMLPushFrame(tag, reader, s) != 0) return kVmlNoMemory;
  VMLStyle style{};
  const int16_t status =
      readAttributes(reader, s, &style, nullptr, [&](uint32_t code, const uint16_t *value, uint32_t length) {
        if (code != kAttrFrom && code != kAttrTo) return Take::kShared;
        addCoordPair(value, VMLValueUnits(value, length), s);
        return Take::kOwn;
      });
  VMLRect bounds{};
  if (const VMLPoint *ends = ownPoints(s, 2))
    if (!givesWholeBox(style) && VMLGetPointsBounds(&bounds, ends, 2) == 0) takeBox(&style, bounds);
  VMLOutputShapeGeometry(&style, 0, s);
  return status;
}

int16_t VMLReadArc(const XmlTagRecord *tag, UTXMLReader *reader, VMLState *s) {
  if (VMLIsEndTag(tag)) return endPrimitive(tag, reader, s, kVmlDrawArc, 3, kVmlDrawArcBack);
  VMLStyle style{};
  bool opened = false;
  int32_t startAngle = 90, endAngle = 0;
  const int16_t status =
      beginElement(tag, reader, s, &style, nullptr, &opened, [&](uint32_t code, const uint16_t *value, uint32_t) {
        if (code == kAttrStartAngle) return UTXMLGetDecDWord(value, &startAngle, nullptr), Take::kOwn;
        if (code == kAttrEndAngle) return UTXMLGetDecDWord(value, &endAngle, nullptr), Take::kOwn;
        return Take::kShared;
      });
  if (!opened) return status;
  // The box of the style as the geometry left it, then the two angles in
  // tenths of a degree from the top.
  addPoint(s, style.x, style.y);
  addPoint(s, int64_t(style.x) + style.width, int64_t(style.y) + style.height);
  addPoint(s, (90 - int64_t(startAngle)) * 10, (90 - int64_t(endAngle)) * 10);
  return status;
}
