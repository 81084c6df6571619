// The caching pass over a VML drawing: every top-level shape with the reader
// position just after its start tag, every shapetype likewise, the
// relationships its fills, images and comment text name, OLE objects,
// comments, form controls in row order, and the anchoring of each shape:
// document anchoring words from its style, or the two cell anchors of a
// spreadsheet shape from its x:Anchor.
#include <cstring>
#include <initializer_list>

#include "fut_numbers.h"
#include "vml_internal.h"

namespace {

constexpr uint32_t kShapeGrowth = 8;
constexpr uint32_t kShapeTypeGrowth = 8;
constexpr uint32_t kControlGrowth = 4;
constexpr uint32_t kAnchorPiece = 255;
constexpr int64_t kTwipsPerPixel = 15;
constexpr uint32_t kAnchorValues = 8;
constexpr uint32_t kCellsAnchor = 0x101;

// Horizontal and vertical position keywords (of the style), and the words
// the document anchoring is made of.
constexpr uint32_t kAlignNear = 4;  // right, outside; bottom
constexpr uint32_t kAlignCenter = 128;
constexpr uint32_t kWrapNone = 1;
constexpr uint32_t kWrapInFront = 0x20;

enum HorizontalRelative : uint32_t {
  kHChar = 2,
  kHInnerMargin = 3,
  kHLeftMargin = 4,
  kHMargin = 5,
  kHOuterMargin = 6,
  kHPage = 7,
  kHRightMargin = 8,
  kHText = 9,
};

enum VerticalRelative : uint32_t {
  kVBottomMargin = 1,
  kVInnerMargin = 2,
  kVLine = 3,
  kVMargin = 4,
  kVOuterMargin = 5,
  kVPage = 6,
  kVText = 7,
  kVTopMargin = 8,
};

bool isShapeElement(uint32_t id) {
  switch (id) {
    case kVmlArc:
    case kVmlCurve:
    case kVmlGroup:
    case kVmlImage:
    case kVmlLine:
    case kVmlOval:
    case kVmlPolyline:
    case kVmlRect:
    case kVmlRoundRect:
    case kVmlShape:
      return true;
    default:
      return false;
  }
}

// An attribute of the start tag just read; its text stays valid until the
// reader moves.
struct Attribute {
  const uint16_t *text = nullptr;
  uint32_t length = 0;  // as reported, with the NUL
  uint32_t units() const { return VMLValueUnits(text, length); }
  bool given() const { return text != nullptr; }
  bool equals(const char *word) const { return text && UTwsstrcmp(text, word) == 0; }
  bool beginsFalse() const { return units() && (text[0] == 'f' || text[0] == 'F'); }
};

Attribute attribute(UTXMLReader *reader, uint32_t group, const char *name) {
  Attribute a;
  if (UTXMLGetAttribute(reader, group, name, &a.text, &a.length) != 0) a = Attribute{};
  return a;
}

Attribute relationshipId(UTXMLReader *reader) {
  Attribute a;
  if (!VMLGetRelationshipId(reader, &a.text, &a.length)) a = Attribute{};
  return a;
}

int32_t add(int64_t a, int64_t b) {
  return futClampToInt32(a + b);
}

// The text of an x:Anchor: eight numbers separated by commas and white
// space (an empty field between commas counting as 0), read piece by piece.
class AnchorText {
 public:
  // Takes one piece; false once the text cannot be an anchor.
  bool take(const uint16_t *piece, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) {
      const uint16_t c = piece[i];
      if (c >= '0' && c <= '9') {
        if (!inNumber_ && !startValue()) return false;
        inNumber_ = true;
        digits_ = true;
        if (magnitude_ <= INT32_MAX) magnitude_ = magnitude_ * 10 + (c - '0');
      } else if ((c == '-' || c == '+') && !inNumber_) {
        if (!startValue()) return false;
        inNumber_ = true;
        negative_ = c == '-';
      } else if (c == ',') {
        if (!endNumber()) return false;
        // A comma with no value since the last one stands for an empty field.
        if (!valueSinceComma_ && !push(0)) return false;
        valueSinceComma_ = false;
      } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
        if (!endNumber()) return false;
      } else {
        return false;
      }
    }
    return true;
  }
  // The text ended with an empty read: a number it ended on counts.
  bool finish() { return endNumber() && count_ == kAnchorValues; }
  // A read failed: a number it cut off does not count.
  bool finishCut() const { return count_ == kAnchorValues; }
  const int32_t *values() const { return values_; }

 private:
  bool startValue() {
    magnitude_ = 0;
    negative_ = false;
    digits_ = false;
    return count_ < kAnchorValues;
  }
  bool endNumber() {
    if (!inNumber_) return true;
    inNumber_ = false;
    if (!digits_) return false;
    valueSinceComma_ = true;
    return push(futClampToInt32(negative_ ? -magnitude_ : magnitude_));
  }
  bool push(int32_t v) {
    if (count_ == kAnchorValues) return false;
    values_[count_++] = v;
    return true;
  }

  int32_t values_[kAnchorValues] = {};
  uint32_t count_ = 0;
  int64_t magnitude_ = 0;
  bool negative_ = false;
  bool digits_ = false;
  bool inNumber_ = false;
  bool valueSinceComma_ = false;
};

class PrepPass {
 public:
  PrepPass(VMLState *s, const XmlTagRecord *start, PKGPart *part, UTXMLReader *reader)
      : s_(s), p_(s->processInfo), start_(start), part_(part), reader_(reader) {}

  int16_t run() {
    setDepth(0);
    uint32_t nesting = start_ ? 1 : 0;
    for (;;) {
      XmlTagRecord tag{};
      const int16_t event = UTXMLReadNextTag(reader_, &tag, nullptr);
      if (event == UTXML_TEXT) continue;
      if (event != UTXML_TAG) return !start_ && event == UTXML_END_OF_DOCUMENT ? 0 : kReaderError;
      const bool end = (tag.flags & UTXML_FLAG_END) != 0;
      if (start_ && VMLSameElement(tag, *start_)) {
        if (!end) {
          ++nesting;
        } else if (--nesting == 0) {
          return 0;
        }
      }
      if (!VMLIsFamilyGroup(tag.namespaceGroup)) continue;
      const int16_t status = end ? endTag(tag) : startTag(tag);
      if (status != 0) return status;
    }
  }

 private:
  static constexpr int16_t kReaderError = -1;

  void setDepth(uint32_t depth) {
    depth_ = depth;
    p_->prepDepth = static_cast<uint16_t>(depth > 0xFFFFu ? 0xFFFFu : depth);
  }

  VMLDrawingRec &drawing() { return *s_->currentDrawing; }
  VMLShapeRec *current() {
    return s_->currentShape >= 0 ? VMLCurrentShapeRec(s_, static_cast<uint32_t>(s_->currentShape)) : nullptr;
  }
  // The top-level shape being cached, when the pass is inside one.
  VMLShapeRec *inside() { return depth_ >= 1 ? current() : nullptr; }

  int16_t skip(const XmlTagRecord &tag, const std::function<void(const XmlTagRecord &)> &inner = nullptr) {
    return VMLSkipElement(&tag, reader_, inner) == 0 ? 0 : kReaderError;
  }

  int16_t startTag(const XmlTagRecord &tag) {
    const uint32_t id = tag.elementId;
    if (tag.namespaceGroup == kVmlGroupVml && isShapeElement(id)) {
      setDepth(depth_ + 1);
      return depth_ == 1 ? beginShape(tag) : 0;
    }
    switch (id) {
      case kVmlShapeType:
        return shapeType(tag);
      case kVmlFill:
      case kVmlImageData:
        addRelationship(relationshipId(reader_));
        return 0;
      case kVmlPowerPointTextData:
        addRelationship(attribute(reader_, kVmlGroupPowerPoint, "id"));
        return 0;
      case kVmlOfficeOleObject:
        oleObject();
        return 0;
      case kVmlWordWrap:
        return depth_ == 1 ? VMLReadWrap(&tag, reader_, s_) : 0;
      case kVmlPowerPointIsComment:
        return isComment();
      case kVmlExcelClientData:
        clientData();
        return 0;
      case kVmlExcelAnchor:
        return anchor();
      default:
        return 0;
    }
  }

  int16_t endTag(const XmlTagRecord &tag) {
    const uint32_t id = tag.elementId;
    if (tag.namespaceGroup == kVmlGroupVml && isShapeElement(id)) {
      if (depth_ == 0) return 0;
      if (depth_ == 1) endShape();
      setDepth(depth_ - 1);
      return 0;
    }
    if (id == kVmlWordWrap && depth_ == 1) return VMLReadWrap(&tag, reader_, s_);
    if (id == kVmlPowerPointIsComment) return isComment();
    if (id == kVmlExcelClientData) sortControls();
    return 0;
  }

  // A top-level shape element: cached unless a shape with its id (or, without
  // one, its o:spid) is cached already.
  int16_t beginShape(const XmlTagRecord &tag) {
    p_->processFlags = 0;
    std::memset(&p_->shapeStyle, 0, sizeof p_->shapeStyle);
    const Attribute id = attribute(reader_, kVmlGroupVml, "id");
    const Attribute spid = attribute(reader_, kVmlGroupOffice, "spid");
    const Attribute style = attribute(reader_, kVmlGroupVml, "style");
    // Each decision starts afresh: the shape cached last says nothing of this one.
    int32_t known = -1;
    if (id.units()) {
      known = VMLFindShapeId(s_, id.text);
    } else if (spid.units()) {
      known = VMLFindSpid(s_, spid.text);
    }
    // In a document a styled shape is always cached anew.
    if (known < 0 || (s_->mode == VML_MODE_DOCUMENT && style.given())) known = -1;
    s_->currentShape = known;
    if (known != -1) {
      setDepth(depth_ - 1);
      return skip(tag);
    }
    VMLDrawingRec &d = drawing();
    const int32_t grown = VMLReserve32(&d.shapesMemory, reinterpret_cast<void **>(&d.shapes), &d.shapeCapacity,
                                       d.shapeCount, kShapeGrowth, sizeof(VMLShapeRec));
    if (grown != 0) return static_cast<int16_t>(grown);
    const uint32_t index = d.shapeCount;
    VMLShapeRec &shape = d.shapes[index];
    std::memset(&shape, 0, sizeof shape);
    shape.sequence = ++s_->shapeSequence;
    shape.shapeTypeIndex = VML_NO_SHAPE_TYPE;
    UTXMLGetStateInfo(reader_, &shape.savedState);
    ++d.shapeCount;
    s_->currentShape = static_cast<int32_t>(index);
    int16_t status = 0;
    if (id.units()) status = VMLIdMapPut(d.idMap, id.text, index);
    if (status == 0 && spid.units()) status = VMLIdMapPut(d.spidMap, spid.text, index);
    if (status != 0) return status;
    VMLShapeStyle &box = p_->shapeStyle;
    if (style.given()) {
      VMLStyle parsed{};
      VMLParseStyle(&parsed, style.text, style.length, s_);
      VMLNormalizeRotation(&parsed);
      box = parsed;
    }
    if (s_->mode == VML_MODE_DOCUMENT) {
      if (attribute(reader_, kVmlGroupOffice, "allowincell").beginsFalse()) box.layoutFlags |= VML_LAYOUT_NOT_IN_CELL;
      if (attribute(reader_, kVmlGroupOffice, "allowoverlap").beginsFalse()) box.layoutFlags |= VML_LAYOUT_NO_OVERLAP;
    }
    if (tag.elementId == kVmlLine || tag.elementId == kVmlPolyline) pointBounds(tag.elementId == kVmlLine);
    return 0;
  }

  // The box of a line or polyline is that of its points.
  void pointBounds(bool line) {
    const uint32_t before = s_->pointCount;
    if (line) {
      for (const char *name : {"from", "to"}) {
        const Attribute a = attribute(reader_, kVmlGroupVml, name);
        if (a.given()) VMLParseCoordPair(a.text, a.units(), nullptr, s_);
      }
    } else {
      const Attribute a = attribute(reader_, kVmlGroupVml, "points");
      const uint32_t units = a.units();
      for (uint32_t at = 0; at < units;) {
        uint32_t used = 0;
        if (VMLParseCoordPair(a.text + at, units - at, &used, s_) != 0 || used == 0) break;
        at += used;
        at += VMLCountWhitespace(a.text + at, units - at);
        if (at < units && a.text[at] == ',') ++at;
      }
    }
    const uint32_t added = s_->pointCount - before;
    VMLRect r{};
    if ((line ? added == 2 : added >= 2) && VMLGetPointsBounds(&r, s_->pointList + before, added) == 0) {
      VMLShapeStyle &box = p_->shapeStyle;
      box.x = r.left;
      box.y = r.top;
      box.width = add(r.right, -int64_t(r.left));
      box.height = add(r.bottom, -int64_t(r.top));
    }
    s_->pointCount = before;
    VMLEnforceMinSize(&p_->shapeStyle);
  }

  // The first definition of a shapetype id is kept; its content is read
  // only when a shape inherits from it. The images it names are registered
  // now, as a shape's are, for the shapes that inherit them.
  int16_t shapeType(const XmlTagRecord &tag) {
    const Attribute id = attribute(reader_, kVmlGroupVml, "id");
    VMLDrawingRec &d = drawing();
    // Beyond 0xFFFF shapetypes no shape could name one by its 16-bit index.
    if (id.units() && VMLFindShapeType(s_, id.text) == VML_NO_SHAPE_TYPE && d.shapeTypeCount < VML_NO_SHAPE_TYPE) {
      const int32_t grown =
          VMLReserve32(&d.shapeTypesMemory, reinterpret_cast<void **>(&d.shapeTypes), &d.shapeTypeCapacity,
                       d.shapeTypeCount, kShapeTypeGrowth, sizeof(VMLShapeTypeRec));
      if (grown != 0) return static_cast<int16_t>(grown);
      VMLShapeTypeRec &type = d.shapeTypes[d.shapeTypeCount];
      std::memset(&type, 0, sizeof type);
      UTXMLGetStateInfo(reader_, &type.savedState);
      const int16_t pooled = VMLPoolAddString(s_, &type.id, id.text, id.units() + 1);
      if (pooled != 0) return pooled;
      ++d.shapeTypeCount;
    }
    return skip(tag, [&](const XmlTagRecord &inner) {
      if (inner.namespaceGroup == kVmlGroupVml && (inner.elementId == kVmlFill || inner.elementId == kVmlImageData))
        addRelationship(relationshipId(reader_));
    });
  }

  void addRelationship(const Attribute &id) {
    if (id.units()) VMLAddDrawingRel(s_, part_, id.text, id.length, nullptr);
  }

  void oleObject() {
    const Attribute shapeId = attribute(reader_, kVmlGroupOffice, "ShapeID");
    const Attribute relId = relationshipId(reader_);
    if (!shapeId.units() || !relId.units()) return;
    const int32_t index = VMLFindShape(s_, shapeId.text);
    if (index >= 0) VMLSetShapeOLERel(s_, part_, relId.text, relId.length, static_cast<uint32_t>(index));
  }

  // p:iscomment marks the top-level shape it stands in, and only that one.
  int16_t isComment() {
    if (VMLShapeRec *shape = inside()) shape->shapeFlags |= VML_SHAPE_COMMENT;
    return 0;
  }

  void clientData() {
    VMLShapeRec *shape = inside();
    if (s_->mode != VML_MODE_SPREADSHEET || depth_ != 1 || !shape) return;
    const Attribute type = attribute(reader_, kVmlGroupExcel, "ObjectType");
    if (type.equals("Scroll")) shape->shapeFlags |= VML_SHAPE_SCROLL_BAR;
    if (!type.equals("Checkbox") && !type.equals("Radio")) return;
    VMLDrawingRec &d = drawing();
    if (VMLReserve32(&d.controlsMemory, reinterpret_cast<void **>(&d.controls), &d.controlCapacity, d.controlCount,
                     kControlGrowth, sizeof(uint32_t)) != 0)
      return;
    d.controls[d.controlCount++] = static_cast<uint32_t>(s_->currentShape);
    s_->readerFlags |= kVmlReaderControlListed;
  }

  // The control just listed moves up past those below it: the list stays in
  // order of top rows, equal rows in document order.
  void sortControls() {
    VMLDrawingRec &d = drawing();
    if (!(s_->readerFlags & kVmlReaderControlListed)) return;
    s_->readerFlags &= ~kVmlReaderControlListed;
    const auto row = [&](uint32_t at) {
      const uint32_t shape = d.controls[at];
      return shape < d.shapeCount ? static_cast<uint32_t>(d.shapes[shape].anchoring.cells.from.row) : UINT32_MAX;
    };
    for (uint32_t i = d.controlCount; i >= 2 && row(i - 1) < row(i - 2); --i) {
      const uint32_t moved = d.controls[i - 1];
      d.controls[i - 1] = d.controls[i - 2];
      d.controls[i - 2] = moved;
    }
  }

  // x:Anchor: left column, left offset, top row, top offset, right column,
  // right offset, bottom row, bottom offset; the offsets in pixels.
  int16_t anchor() {
    VMLShapeRec *shape = inside();
    if (s_->mode != VML_MODE_SPREADSHEET || depth_ != 1 || !shape) return 0;
    AnchorText text;
    bool complete = false;
    for (;;) {
      uint16_t piece[kAnchorPiece];
      uint32_t n = 0;
      if (UTXMLReadContent(reader_, 0, piece, kAnchorPiece, &n) != 0) {
        complete = text.finishCut();
        break;
      }
      if (n == 0) {
        complete = text.finish();
        break;
      }
      if (!text.take(piece, n)) return 0;
    }
    if (!complete) return 0;
    const int32_t *v = text.values();
    const auto twips = [](int32_t pixels) { return futClampToInt32(pixels * kTwipsPerPixel); };
    VMLCellAnchor &from = shape->anchoring.cells.from;
    VMLCellAnchor &to = shape->anchoring.cells.to;
    from = VMLCellAnchor{-1, v[0], v[2], twips(v[1]), twips(v[3]), {0, 0, 0}};
    to = VMLCellAnchor{-1, v[4], v[6], twips(v[5]), twips(v[7]), {0, 0, 0}};
    // A scroll bar keeps to its first cell.
    if (shape->shapeFlags & VML_SHAPE_SCROLL_BAR) to.column = v[0], to.row = v[2];
    p_->processFlags |= VML_PROCESS_ANCHOR_READ;
    shape->shapeFlags |= VML_SHAPE_ANCHOR_READ;
    return 0;
  }

  void endShape() {
    VMLShapeRec *shape = current();
    if (!shape) return;
    if (s_->mode == VML_MODE_SPREADSHEET) {
      anchorCells(*shape);
    } else if (s_->mode == VML_MODE_DOCUMENT) {
      anchorDocument(*shape);
    }
  }

  void anchorCells(VMLShapeRec &shape) {
    const VMLShapeStyle &box = p_->shapeStyle;
    shape.anchorKind = kCellsAnchor;
    VMLCellAnchor &from = shape.anchoring.cells.from;
    VMLCellAnchor &to = shape.anchoring.cells.to;
    from.anchorMarker = -1;
    to.anchorMarker = -1;
    if (shape.shapeFlags & VML_SHAPE_ANCHOR_READ) return;
    // Without cells of its own the shape stands at its style's position.
    from = VMLCellAnchor{-1, -1, -1, box.x, box.y, {0, 0, 0}};
    to = VMLCellAnchor{-1, -1, -1, add(box.x, box.width), add(box.y, box.height), {0, 0, 0}};
  }

  void anchorDocument(VMLShapeRec &shape) {
    VMLShapeStyle &box = p_->shapeStyle;
    VMLDocumentAnchor &a = shape.anchoring.document;
    shape.anchorKind = 0;
    int64_t x = box.x, y = box.y;
    const uint32_t hKey = box.horizontalAlign, vKey = box.verticalAlign;
    if (hKey != 0) x = 0, a.horzAnchor |= hKey;
    if (hKey == 0 && box.horizontalRelative == 0) box.horizontalRelative = kHText, a.horzAnchor |= 0x100;
    switch (box.horizontalRelative) {
      case kHChar:
        a.horzAnchor |= 2;
        break;
      case kHInnerMargin:
      case kHRightMargin:
        if (hKey == kAlignNear) {
          a.horzAnchor = 0xC;
        } else {
          a.horzAnchor = 0x24;
          x = -x - box.width;
        }
        break;
      case kHLeftMargin:
      case kHOuterMargin:
        if (hKey == kAlignNear) {
          a.horzAnchor = 0x21;
          x -= box.width;
        } else {
          a.horzAnchor = 9;
        }
        break;
      case kHMargin:
        a.horzAnchor |= 0x20;
        break;
      case kHPage:
        a.horzAnchor |= 8;
        break;
      case kHText:
        a.horzAnchor |= 0x100;
        break;
      default:
        break;
    }
    if (vKey != 0) y = 0, a.vertAnchor |= vKey;
    if (vKey == 0 && box.verticalRelative == 0) box.verticalRelative = kVText;
    switch (box.verticalRelative) {
      case kVLine:
      case kVText:
        a.vertAnchor = 3;
        a.placement = 0x20;
        if (vKey == kAlignNear) y -= box.height;
        if (vKey == kAlignCenter) y -= static_cast<uint32_t>(box.height) / 2;
        break;
      case kVBottomMargin:
        if (vKey == kAlignNear) {
          a.vertAnchor = 0xC;
        } else {
          a.vertAnchor = 0x24;
          y = -y - box.height;
        }
        a.placement = 0x40;
        break;
      case kVInnerMargin:
      case kVOuterMargin:
      case kVTopMargin:
        if (vKey == kAlignNear) {
          a.vertAnchor = 0x21;
          y -= box.height;
        } else {
          a.vertAnchor = 9;
        }
        a.placement = 0x40;
        break;
      case kVMargin:
        a.vertAnchor |= 0x20;
        a.placement = 0x40;
        break;
      case kVPage:
        a.vertAnchor |= 8;
        a.placement = 0x40;
        break;
      default:
        break;
    }
    a.xOffset = futClampToInt32(x);
    a.yOffset = futClampToInt32(y);
    if (box.wrapType == 0) box.wrapType = kWrapNone;
    if (box.wrapType == kWrapNone && box.zIndex >= 0) box.wrapType = kWrapInFront;
    a.wrapMode = box.wrapSide | box.wrapType;
    a.placement |= 0x200;
    if (box.wrapType == kWrapNone || box.wrapType == kWrapInFront) a.placement |= 0xC00;
    if (box.layoutFlags & VML_LAYOUT_NOT_IN_CELL) a.placement |= 0x1000;
    if (box.layoutFlags & VML_LAYOUT_NO_OVERLAP) a.placement |= 0x2000;
  }

  VMLState *s_;
  VMLProcessInfo *p_;
  const XmlTagRecord *start_;
  PKGPart *part_;
  UTXMLReader *reader_;
  uint32_t depth_ = 0;
};

}  // namespace

int16_t VMLPrepParse(VMLState *s, const XmlTagRecord *startTag, PKGPart *part, UTXMLReader *reader) {
  if (!s || !s->currentDrawing || !reader) return kVmlBadArgument;
  return PrepPass(s, startTag, part, reader).run();
}
