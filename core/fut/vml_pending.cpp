// The end step of a VML shape element: what the element left for its end
// (the picture of a v:imagedata, the text of a v:textpath, the content of a
// v:textbox, the text of a comment), the closing of its frame, and the
// host's answer whether to pause there. Also the text of a comment, which
// the legacy binary text reader sends from the part its p:textdata names.
#include <cstring>

#include "fut_numbers.h"
#include "msbin.h"
#include "pkg.h"
#include "pkg_internal.h"
#include "vml_internal.h"

namespace {

constexpr uint32_t kBreakVml = 11;
constexpr uint32_t kAlignAttribute = 12;
constexpr uint32_t kTextPathAnchor = 0x4040;
constexpr int32_t kTextPathInsetX = 144;
constexpr int32_t kTextPathInsetY = 72;
constexpr uint32_t kTextPathOutline = 13;
constexpr uint32_t kColourNear = 0x20;
constexpr uint32_t kTextPathChunk = 2048;
constexpr uint32_t kSpecialTab = 1;
constexpr uint32_t kSpecialLineBreak = 5;
constexpr uint32_t kPlacementPicture = 2;  // anchoring kind: a picture inside its shape

struct TextPathFrame {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
  uint32_t anchor;
  uint32_t zero[5];
};
static_assert(sizeof(TextPathFrame) == 40, "text frame record");

bool hidden(const VMLGroupFrame *frame) {
  return frame && (frame->groupFlags & kVmlFrameHidden);
}

const VMLShapeRec *currentRec(VMLState *s) {
  return s->currentShape >= 0 ? VMLCurrentShapeRec(s, static_cast<uint32_t>(s->currentShape)) : nullptr;
}

void putProperty(VMLState *s, uint32_t number) {
  s->hostTable.HostPutProperty(number, 0, nullptr, s->hostWord1, s->hostWord2);
}

// A picture of a v:imagedata: inside text-box content the record alone,
// else placed over the element's coordinate space; an OLE shape that the
// host reads keeps it for the placeholder that VMLFinishDrawing sends.
void outputPicture(const VMLGroupFrame *frame, VMLState *s) {
  VMLShapeState &st = s->shapeState;
  VMLProcessInfo *p = s->processInfo;
  HostFunctionTable &t = s->hostTable;
  const HostWord w1 = s->hostWord1, w2 = s->hostWord2;
  if (s->readerFlags & kVmlReaderInTextBox) {
    t.HostPutObjectRecord(&st.picture, w1, w2);
    return;
  }
  const VMLShapeRec *rec = currentRec(s);
  if (p->readMode == VML_PREP_EMBEDDED || !rec || !(rec->shapeFlags & VML_SHAPE_OLE)) {
    VMLPlacementRecord placement{};
    placement.words[0] = 1;
    placement.words[1] = kPlacementPicture;
    if (frame) {
      placement.words[2] = static_cast<uint32_t>(frame->space.x);
      placement.words[3] = static_cast<uint32_t>(frame->space.y);
      placement.words[19] = static_cast<uint32_t>(frame->space.width);
      placement.words[20] = static_cast<uint32_t>(frame->space.height);
    }
    placement.words[18] = 24;
    const uint32_t id = p->objectCounter | kVmlObjectMark;
    t.HostPlaceObject(0, id, &placement, w1, w2);
    t.HostBeginRecord(kVmlPictureObject, id, nullptr, w1, w2);
    t.HostPutObjectRecord(&st.picture, w1, w2);
    t.HostEndRecord(kVmlPictureObject, id, w1, w2);
    ++p->objectCounter;
    return;
  }
  VMLShapeRec *ole = VMLCurrentShapeRec(s, static_cast<uint32_t>(s->currentShape));
  const VMLPictureRecord &pic = st.picture;
  ole->oleFrame[0] = static_cast<int32_t>(pic.imageRef);
  ole->oleFrame[1] = static_cast<int32_t>(pic.effectsId);
  VMLPoint crops[2] = {{static_cast<int32_t>(pic.cropLeft), static_cast<int32_t>(pic.cropTop)},
                       {static_cast<int32_t>(pic.cropRight), static_cast<int32_t>(pic.cropBottom)}};
  if (frame) {
    const VMLFrameSpace box{frame->box.x, frame->box.y, frame->box.width, frame->box.height};
    VMLMapPoints(&frame->space, &box, crops, 2);
  }
  ole->oleFrame[2] = crops[0].x;
  ole->oleFrame[3] = crops[0].y;
  ole->oleFrame[4] = crops[1].x;
  ole->oleFrame[5] = crops[1].y;
}

// The characters of a text path's string: tabs and line feeds as special
// characters, the rest in pieces of at most 2048.
void sendTextPathString(const uint16_t *text, uint32_t units, VMLState *s) {
  HostFunctionTable &t = s->hostTable;
  const HostWord w1 = s->hostWord1, w2 = s->hostWord2;
  uint32_t from = 0;
  const auto flush = [&](uint32_t to, bool always) {
    if (to > from || always) t.HostPutChars(text + from, to - from, HOST_CHARSET_UTF16, w1, w2);
  };
  for (uint32_t i = 0; i < units; ++i) {
    const uint16_t c = text[i];
    if (c == '\t' || c == '\n') {
      flush(i, false);
      t.HostPutSpecialChar(c == '\t' ? kSpecialTab : kSpecialLineBreak, w1, w2);
      from = i + 1;
    } else if (i + 1 - from == kTextPathChunk) {
      flush(i + 1, false);
      from = i + 1;
    }
  }
  flush(units, true);
}

bool coloursApart(uint32_t a, uint32_t b) {
  for (int shift = 0; shift < 24; shift += 8) {
    const int32_t d = static_cast<int32_t>((a >> shift) & 0xFF) - static_cast<int32_t>((b >> shift) & 0xFF);
    if (d > static_cast<int32_t>(kColourNear) || -d > static_cast<int32_t>(kColourNear)) return true;
  }
  return false;
}

// The text of a v:textpath, read again from its start tag.
void outputTextPath(UTXMLReader *reader, VMLState *s) {
  VMLShapeState &st = s->shapeState;
  HostFunctionTable &t = s->hostTable;
  const HostWord w1 = s->hostWord1, w2 = s->hostWord2;
  const int32_t *r = st.coordRect;
  const TextPathFrame record{futClampToInt32(int64_t(r[0]) + kTextPathInsetX),
                             futClampToInt32(int64_t(r[1]) + kTextPathInsetY),
                             futClampToInt32(int64_t(r[2]) - kTextPathInsetX),
                             futClampToInt32(int64_t(r[3]) - kTextPathInsetY),
                             kTextPathAnchor,
                             {0, 0, 0, 0, 0}};
  XmlReaderState here{};
  UTXMLGetStateInfo(reader, &here);
  XmlTagRecord tag{};
  if (UTXMLRestoreStateInfoEx(reader, &st.textPathState) == 0 && UTXMLReadNextTag(reader, &tag, nullptr) == 0 &&
      tag.namespaceGroup == kVmlGroupVml && tag.elementId == kVmlTextPath && !(tag.flags & UTXML_FLAG_END)) {
    t.HostPutDrawingRecord(kVmlTextFrameRecord, sizeof record, &record, w1, w2);
    t.HostSetAttribute(kAlignAttribute, 0x30000, 0, 0, w1, w2);
    t.HostSetAttribute(kAlignAttribute, 3, 0, 0, w1, w2);
    t.HostSetColor(0, st.fillColor, w1, w2);
    if (coloursApart(st.fillColor, st.pen.strokeColor)) {
      const uint32_t outline[5] = {kTextPathOutline, 0, 0, st.pen.strokeColor, 0};
      t.HostSlot101(1, outline, w1, w2);
    }
    const uint16_t *value = nullptr;
    uint32_t length = 0;
    if (UTXMLGetAttribute(reader, kVmlGroupVml, "string", &value, &length) == UTXML_OK)
      sendTextPathString(value, length ? UTwstrnlen(value, length - 1) : 0, s);
    t.HostPutDrawingRecord(kVmlTextFrameEnd, 0, nullptr, w1, w2);
  }
  UTXMLRestoreStateInfo(reader, &here);
}

// A text box kept for the element's end, or the comment text of one that
// holds none.
void outputText(UTXMLReader *reader, VMLState *s) {
  VMLShapeState &st = s->shapeState;
  const uint32_t before = s->readerFlags & kVmlReaderInTextBox;
  s->readerFlags |= kVmlReaderInTextBox;
  if (st.shapeStateFlags & kVmlStateTextBox) {
    XmlReaderState here{};
    UTXMLGetStateInfo(reader, &here);
    if (UTXMLRestoreStateInfoEx(reader, &st.textBoxState) == 0) VMLReadChildren(reader, s);
    UTXMLRestoreStateInfo(reader, &here);
  } else if (st.shapeStateFlags & kVmlStateTextData) {
    VMLOutputTextRect(nullptr, s);
    putProperty(s, kVmlTextOpen);
    VMLOutputCommentText(reader, s);
    putProperty(s, kVmlTextClose);
    s->hostTable.HostPutDrawingRecord(kVmlTextFrameEnd, 0, nullptr, s->hostWord1, s->hostWord2);
  }
  // Text-box content that holds a shape of its own is still text-box content
  // after that shape's end.
  s->readerFlags = (s->readerFlags & ~kVmlReaderInTextBox) | before;
}

// Closes the element's frame: its transform group, its points; the parent
// frame becomes the current one, and the element's coordinate rectangle
// moves into the parent's coordinates.
void closeFrame(VMLState *s) {
  VMLProcessInfo *p = s->processInfo;
  if (p->groupCount == 0 || !s->groupStack) return;
  const VMLGroupFrame closed = s->groupStack[--p->groupCount];
  if (closed.groupFlags & kVmlFrameGroupSent)
    s->hostTable.HostPutDrawingRecord(kVmlGroupEnd, 0, nullptr, s->hostWord1, s->hostWord2);
  s->pointCount -= closed.pointsAdded < s->pointCount ? closed.pointsAdded : s->pointCount;
  s->groupSpace = nullptr;
  s->groupBox = nullptr;
  if (p->groupCount == 0) return;
  int32_t *r = s->shapeState.coordRect;
  VMLPoint corners[2] = {{r[0], r[1]}, {r[2], r[3]}};
  const VMLFrameSpace box{closed.box.x, closed.box.y, closed.box.width, closed.box.height};
  VMLMapPoints(&closed.space, &box, corners, 2);
  r[0] = corners[0].x, r[1] = corners[0].y, r[2] = corners[1].x, r[3] = corners[1].y;
  VMLGroupFrame &top = s->groupStack[p->groupCount - 1];
  s->groupSpace = &top.space;
  s->groupBox = &top.box;
}

}  // namespace

int16_t VMLOutputPendingContent(const XmlTagRecord *tag, UTXMLReader *reader, VMLState *s) {
  const VMLGroupFrame *frame = VMLTopFrame(s);
  VMLShapeState &st = s->shapeState;
  // A shapetype's pending content is its shape's, sent at the shape's end.
  const bool shapeType = tag->namespaceGroup == kVmlGroupVml && tag->elementId == kVmlShapeType;
  if (!shapeType) {
    const bool hide = hidden(frame);
    if (st.shapeStateFlags & kVmlStatePicture) {
      st.shapeStateFlags &= ~kVmlStatePicture;
      if (!hide) outputPicture(frame, s);
    }
    if (st.shapeStateFlags & kVmlStateTextPath) {
      st.shapeStateFlags &= ~kVmlStateTextPath;
      if (!hide) outputTextPath(reader, s);
    }
    if (!hide) outputText(reader, s);
    st.shapeStateFlags &= ~(kVmlStateTextBox | kVmlStateTextData);
  }
  closeFrame(s);
  if (!(s->readerFlags & kVmlReaderInShape))
    s->processInfo->breakAnswer = s->hostTable.HostBreak(kBreakVml, 0, s->hostWord1, s->hostWord2);
  return 0;
}

int16_t VMLOpenTarget(VMLState *s, uint32_t targetOffset, HIOFILE *entry) {
  *entry = nullptr;
  const uint16_t *target = VMLPoolString(s, targetOffset);
  if (!target || !s->packageStream) return PKG_E_NOT_FOUND;
  return pkg::openTarget(s->packageStream, target, _UTwstrlen(target), entry);
}

int16_t VMLOutputCommentText(UTXMLReader *reader, VMLState *s) {
  XmlReaderState here{};
  UTXMLGetStateInfo(reader, &here);
  XmlTagRecord tag{};
  if (UTXMLRestoreStateInfoEx(reader, &s->shapeState.textDataState) != 0 ||
      UTXMLReadNextTag(reader, &tag, nullptr) != 0 || tag.namespaceGroup != kVmlGroupPowerPoint ||
      tag.elementId != kVmlPowerPointTextData || (tag.flags & UTXML_FLAG_END)) {
    UTXMLRestoreStateInfo(reader, &here);
    return kVmlReadFailed;
  }
  const uint16_t *id = nullptr;
  uint32_t length = 0;
  const VMLRelEntry *rel = UTXMLGetAttribute(reader, kVmlGroupPowerPoint, "id", &id, &length) == UTXML_OK
                               ? VMLFindDrawingRel(s, id)
                               : nullptr;
  UTXMLRestoreStateInfo(reader, &here);
  if (!rel) return kVmlNotFound;
  const uint16_t *target = VMLPoolString(s, rel->target);
  if (rel->external || !target || _UTwstrlen(target) > kVmlMaxTargetUnits) return 0;
  HIOFILE entry = nullptr;
  if (VMLOpenTarget(s, rel->target, &entry) != 0 || !entry) return 0;
  MSBINOutputTextDataImp(entry, s->legacyTextInfo, &s->hostTable, s->hostWord1, s->hostWord2);
  entry->close(entry);
  return 0;
}
