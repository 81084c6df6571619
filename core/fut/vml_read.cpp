// Reading a cached VML shape: the two read exports, the block loop that reads
// from the shape's saved position up to the end of its top element or to a
// pause the host asks for, the reading of one element from a restored
// position, and the HTML-like content of text boxes.
#include <cstring>

#include "vml_internal.h"

namespace {

constexpr uint32_t kBreakEndOfObject = 23;
constexpr uint32_t kTextPiece = 256;
constexpr uint32_t kSizeAttribute = 9;
constexpr uint32_t kNoCharBuffer = 30;
constexpr uint32_t kInlineRelative = 1;
constexpr int16_t kReaderError = -1;
// The words of a cached shape that the frame record takes from its second
// word on: the anchoring kind and the sixteen anchoring words.
constexpr size_t kAnchoringWords = 17;

bool isStart(int16_t event, const XmlTagRecord &tag) {
  return event == UTXML_TAG && !(tag.flags & UTXML_FLAG_END);
}

bool isEnd(int16_t event, const XmlTagRecord &tag) {
  return event == UTXML_TAG && (tag.flags & UTXML_FLAG_END);
}

bool isSpace(uint16_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The text of a text event, 256 characters at a time through the host's own
// buffer, every run of white space one space (also across pieces).
void sendText(UTXMLReader *reader, VMLState *s) {
  HostFunctionTable &t = s->hostTable;
  bool inSpace = false;
  for (;;) {
    uint16_t piece[kTextPiece];
    uint32_t n = 0;
    if (UTXMLReadContent(reader, 1, piece, kTextPiece, &n) != 0 || n > kTextPiece) n = 0;
    uint16_t *buffer = nullptr;
    t.HostGetCharBuffer(&buffer, kTextPiece, s->hostWord1, s->hostWord2);
    if (buffer) {
      uint32_t count = 0;
      for (uint32_t i = 0; i < n; ++i) {
        const bool space = isSpace(piece[i]);
        if (!space || !inSpace) buffer[count++] = space ? ' ' : piece[i];
        inSpace = space;
      }
      t.HostPutCharBuffer(count, HOST_CHARSET_UTF16, s->hostWord1, s->hostWord2);
    } else {
      t.HostSlot24(kNoCharBuffer, s->hostWord1, s->hostWord2);
    }
    if (n == 0) return;
  }
}

// The content of a deferred text box without a callback: the text, and the
// face and size of HTML "font" elements. A control's text shows only inside
// a "font" of a box with a height; its glyph goes with its first text.
int16_t htmlContent(int16_t event, const XmlTagRecord &tag, const uint16_t *local, UTXMLReader *reader, VMLState *s) {
  VMLProcessInfo *p = s->processInfo;
  if (event == UTXML_TEXT) {
    const bool control = (s->shapeState.shapeStateFlags & kVmlStateControl) != 0;
    const VMLGroupFrame *top = VMLTopFrame(s);
    const bool silent = control && (!top || top->box.height == 0 || !(p->processFlags & VML_PROCESS_IN_FONT));
    if (!silent) sendText(reader, s);
    if (control) VMLDrawControlGlyph(s);
    return 0;
  }
  if (!local || UTwsstrcmp(local, "font") != 0) return 0;
  if (tag.flags & UTXML_FLAG_END) {
    p->processFlags &= ~VML_PROCESS_IN_FONT;
    return 0;
  }
  p->processFlags |= VML_PROCESS_IN_FONT;
  const uint16_t *value = nullptr;
  uint32_t length = 0;
  if (UTXMLGetAttribute(reader, 0, "face", &value, &length) == UTXML_OK && length > 1 && value[0])
    s->hostTable.HostSlot43(1, value, s->hostWord1, s->hostWord2);
  if (UTXMLGetAttribute(reader, 0, "size", &value, &length) == UTXML_OK && length > 1 && value[0])
    s->hostTable.HostSetAttribute(kSizeAttribute, static_cast<uint32_t>(UTwtoi(value)), 0, 0, s->hostWord1,
                                  s->hostWord2);
  return 0;
}

// One event: VML tags to their readers, foreign ones to the caller's
// callback. Inside an element reading from a restored position a callback's
// 1 counts as 0, and without a callback deferred text-box content is the
// HTML-like text.
int16_t dispatch(int16_t event, XmlTagRecord &tag, const uint16_t *local, UTXMLReader *reader, VMLState *s,
                 bool children) {
  const bool text = event == UTXML_TEXT;
  if (VMLIsFamilyGroup(tag.namespaceGroup)) return text ? 0 : VMLReadElement(&tag, reader, s);
  if (s->foreignCallback) {
    const uint16_t answer = s->foreignCallback(text ? 1 : 0, &tag, reader, local, s->foreignCallbackData);
    return children && answer == 1 ? 0 : static_cast<int16_t>(answer);
  }
  if (children && (s->readerFlags & kVmlReaderInTextBox)) return htmlContent(event, tag, local, reader, s);
  return 0;
}

int16_t readTag(UTXMLReader *reader, XmlTagRecord *tag, const uint16_t **local) {
  *tag = XmlTagRecord{};
  *local = nullptr;
  return UTXMLReadNextTag(reader, tag, local);
}

// The end of the shape's top element: its object closes (unless the
// DrawingML side holds it), and the frame record takes the shape's anchoring.
void endShape(VMLState *s) {
  VMLProcessInfo *p = s->processInfo;
  if (!(p->processFlags & VML_PROCESS_OBJECT_OPEN)) return;
  p->processFlags &= ~VML_PROCESS_OBJECT_OPEN;
  if (p->readMode == VML_PREP_EMBEDDED) return;
  if (p->processFlags & VML_PROCESS_HIDDEN) {
    p->processFlags &= ~VML_PROCESS_HIDDEN;
  } else {
    p->processFlags |= VML_PROCESS_FINISHED;
  }
  if (p->shapeStyle.horizontalRelative == kInlineRelative) p->processFlags &= ~VML_PROCESS_FLOATING;
  const VMLShapeRec *shape =
      s->currentShape >= 0 ? VMLCurrentShapeRec(s, static_cast<uint32_t>(s->currentShape)) : nullptr;
  if (!shape) return;
  static_assert(offsetof(VMLShapeRec, anchoring) + sizeof shape->anchoring == kAnchoringWords * 4, "anchoring words");
  std::memcpy(&p->frameRecord[1], shape, kAnchoringWords * 4);
  if (shape->sequence == 0) return;
  s->hostTable.HostBreak(kBreakEndOfObject, 0, s->hostWord1, s->hostWord2);
  s->hostTable.HostEndRecord(kVmlShapeObject, shape->sequence | kVmlShapeObjectMark, s->hostWord1, s->hostWord2);
}

// A read inside a DrawingML frame that stops with a status closes the
// transform groups it opened: the frame's own records around them stay whole.
void closeOpenFrames(VMLState *s) {
  VMLProcessInfo *p = s->processInfo;
  for (; p->groupCount > 0 && s->groupStack; --p->groupCount) {
    if (s->groupStack[p->groupCount - 1].groupFlags & kVmlFrameGroupSent)
      s->hostTable.HostPutDrawingRecord(kVmlGroupEnd, 0, nullptr, s->hostWord1, s->hostWord2);
  }
  s->pointCount = 0;
  VMLLockGroupStack(s);
}

}  // namespace

void VMLArmRead(VMLState *s, uint16_t readMode) {
  VMLProcessInfo *p = s->processInfo;
  p->readMode = readMode;
  p->processFlags = VML_PROCESS_RESTART;
  p->blockDepth = 0;
  p->groupCount = 0;
  s->readerFlags &= ~kVmlReaderBits;
  // Nor points or a path that a read stopped by a status left.
  s->pointCount = 0;
  s->pathBufferLength = 0;
}

void VMLSetResults(VMLState *s) {
  VMLProcessInfo *p = s->processInfo;
  VMLHandle *h = s->handle;
  h->frameRecord = p->frameRecord;
  h->resultFlags = 0;
  h->resultLeftPercent = 0;
  h->resultTopPercent = 0;
  if (p->shapeStyle.layoutFlags & VML_LAYOUT_TOP_PERCENT) {
    h->resultFlags |= VML_RESULT_TOP_PERCENT;
    h->resultTopPercent = static_cast<uint32_t>(p->shapeStyle.topPercent);
  }
  if (p->shapeStyle.layoutFlags & VML_LAYOUT_LEFT_PERCENT) {
    h->resultFlags |= VML_RESULT_LEFT_PERCENT;
    h->resultLeftPercent = static_cast<uint32_t>(p->shapeStyle.leftPercent);
  }
}

int16_t VMLReadBlock(UTXMLReader *reader, VMLState *s) {
  VMLProcessInfo *p = s->processInfo;
  XmlTagRecord tag{};
  const uint16_t *local = nullptr;
  int16_t event = readTag(reader, &tag, &local);
  if (event != UTXML_TAG && event != UTXML_TEXT) return kReaderError;
  // A read that begins the shape takes its first tag as the top element.
  if (p->blockDepth == 0) {
    p->blockTag = tag;
    p->processFlags |= VML_PROCESS_FLOATING;
  }
  VMLLockGroupStack(s);
  p->breakAnswer = 0;
  int16_t status = 0;
  bool complete = false;
  while (p->breakAnswer == 0) {
    const bool top = VMLSameElement(tag, p->blockTag);
    if (top && isStart(event, tag) && p->blockDepth < UINT16_MAX) ++p->blockDepth;
    status = dispatch(event, tag, local, reader, s, false);
    if (top && isEnd(event, tag) && p->blockDepth > 0 && --p->blockDepth == 0) {
      complete = true;
      break;
    }
    if (status != 0 || p->breakAnswer != 0) break;
    event = readTag(reader, &tag, &local);
    if (event != UTXML_TAG && event != UTXML_TEXT) {
      status = kReaderError;
      break;
    }
  }
  if (complete) endShape(s);
  if (status != 0 && p->readMode == VML_PREP_EMBEDDED) closeOpenFrames(s);
  VMLUnlockGroupStack(s);
  return status;
}

int16_t VMLReadChildren(UTXMLReader *reader, VMLState *s) {
  if (s->nestedReads >= kVmlMaxNestedReads) return kVmlNoMemory;
  XmlTagRecord tag{};
  const uint16_t *local = nullptr;
  int16_t event = readTag(reader, &tag, &local);
  if (isEnd(event, tag)) return kVmlBadArgument;
  if (event != UTXML_TAG && event != UTXML_TEXT) return kReaderError;
  ++s->nestedReads;
  const XmlTagRecord first = tag;
  uint32_t depth = 0;
  int16_t status = 0;
  for (;;) {
    const bool same = VMLSameElement(tag, first);
    if (same && isStart(event, tag)) ++depth;
    status = dispatch(event, tag, local, reader, s, true);
    if (same && isEnd(event, tag) && depth > 0 && --depth == 0) break;
    if (status != 0) break;
    event = readTag(reader, &tag, &local);
    if (event != UTXML_TAG && event != UTXML_TEXT) {
      status = kReaderError;
      break;
    }
  }
  --s->nestedReads;
  return status;
}

extern "C" int16_t VMLBlockReadDrawing(VMLHandle *handle, uint32_t shapeIndex, uint16_t drawing, UTXMLReader *reader,
                                       VMLForeignCallback callback, uint64_t callbackData, uint16_t *done) {
  if (done) *done = 1;
  VMLState *s = VMLStateOf(handle);
  if (!s || !done || !reader || shapeIndex == VML_NO_SHAPE || !VMLSelectDrawing(s, drawing)) return kVmlBadArgument;
  VMLShapeRec *shape = VMLCurrentShapeRec(s, shapeIndex);
  if (!shape) return kVmlBadArgument;
  VMLProcessInfo *p = s->processInfo;
  s->currentShape = static_cast<int32_t>(shapeIndex);
  s->foreignCallback = callback;
  s->foreignCallbackData = callbackData;
  std::memset(&s->shapeState, 0, sizeof s->shapeState);
  s->shapeState.picture.titleId = 0xFFFFFFFFu;
  XmlReaderState here{};
  UTXMLGetStateInfo(reader, &here);
  // A saved position that this reader cannot give back (a block cached with
  // another reader) reads nothing.
  const bool restart = (p->processFlags & VML_PROCESS_RESTART) != 0;
  int16_t status =
      restart ? UTXMLRestoreStateInfoEx(reader, &shape->savedState) : UTXMLRestoreStateInfo(reader, &p->resumeState);
  if (status != 0) {
    UTXMLRestoreStateInfoEx(reader, &here);
    return status;
  }
  if (restart) p->processFlags &= ~VML_PROCESS_RESTART;
  status = VMLReadBlock(reader, s);
  UTXMLGetStateInfo(reader, &p->resumeState);
  if (p->blockDepth != 0) {
    *done = 0;
  } else {
    VMLSetResults(s);
  }
  UTXMLRestoreStateInfoEx(reader, &here);
  return status;
}

extern "C" int16_t VMLFileReadDrawing(VMLHandle *handle, uint32_t shapeIndex, uint16_t drawing,
                                      VMLForeignCallback callback, uint64_t callbackData, uint16_t *done) {
  VMLState *s = VMLStateOf(handle);
  VMLDrawingRec *d = VMLSelectDrawing(s, drawing);
  // A block drawing has no reader of its own: the host reads its shapes with
  // the reader of its part.
  auto *reader = d && d->readerMemory ? static_cast<UTXMLReader *>(SYSNativeLock(d->readerMemory)) : nullptr;
  const int16_t status = VMLBlockReadDrawing(handle, shapeIndex, drawing, reader, callback, callbackData, done);
  if (reader) SYSNativeUnlock(d->readerMemory);
  return status;
}
