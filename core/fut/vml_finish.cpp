// The placeholder of a VML shape that the host has read to its end: a
// picture record referring to the shape's own object (or, for an OLE shape,
// to the object's part), placed as an anchored frame in documents, as a
// placed image frame in spreadsheets, or inline. Form controls of a
// spreadsheet are read and placed in one call each, and their check-box and
// radio-button glyphs drawn with their text.
#include <cstring>

#include "fut_numbers.h"
#include "vml_internal.h"

namespace {

constexpr uint32_t kDocumentFrame = 0xA0260000;
constexpr uint32_t kHyperlinkObject = 0x8003000C;
constexpr uint32_t kShapeMark = 0x100000;
// Or-ed into a shape's sequence number, this and kShapeMark give one shape two ids: sequence 5
// becomes 0x100005 for its own object and 0x200005 for its spreadsheet frame. The two ranges stay
// apart as long as sequences are below 0x100000.
constexpr uint32_t kFrameMark = 0x200000;
constexpr uint32_t kReferenceItem = 193;
constexpr uint32_t kReferenceEnd = 194;
constexpr uint32_t kReferenceObject = 16384;
constexpr uint32_t kReferenceObjectKind = 6;
constexpr uint32_t kAnchoredFrame = 0x100000;  // HostSlot89
constexpr uint32_t kFrameKindShape = 1654;
constexpr uint32_t kKindShapeFrame = 42;
constexpr uint32_t kKindOleFrame = 64;
constexpr uint32_t kKindControl = 35;
constexpr uint32_t kModeOleFrame = 5;
constexpr uint32_t kPenProperty = 257;
// Offsets from the control's left edge. 225 - 50 equals kGlyphSize, so the glyph is square, and
// kGlyphMiddle is where the two strokes of the check mark meet.
constexpr int64_t kGlyphLeft = 50;
constexpr int64_t kGlyphRight = 225;
constexpr int64_t kGlyphMiddle = 108;
constexpr int64_t kGlyphSize = 175;
constexpr int64_t kGlyphLift = 100;

void clearResults(VMLHandle *handle) {
  handle->frameRecord = nullptr;
  handle->resultTopPercent = 0;
  handle->resultFlags = 0;
}

void reference(VMLState *s, uint32_t code, uint32_t flags, uint32_t value, uint32_t extra) {
  s->hostTable.HostPutReference(code, flags, value, extra, s->hostWord1, s->hostWord2);
}

// A reference to the shape's own object, drawn by the read.
uint32_t shapeReference(VMLState *s, const VMLShapeRec &shape) {
  uint32_t ref = 0;
  // Set before the item and end are put. The value filled in here is what a picture record carries
  // as its imageRef, so the reference has to exist before that record is built.
  s->hostTable.HostSetReference(&ref, s->hostWord1, s->hostWord2);
  reference(s, kReferenceItem, kReferenceObject, shape.sequence | kShapeMark, kReferenceObjectKind);
  reference(s, kReferenceEnd, 0, 0, 0);
  return ref;
}

// A picture record of the shape's size from its style.
VMLPictureRecord shapePicture(const VMLProcessInfo *p) {
  VMLPictureRecord r{};
  r.size = sizeof r;
  r.pictureMode = 1;
  // The full and the cropped size start out equal, which means nothing is cropped away.
  r.pictureHeight = r.croppedHeight = static_cast<uint32_t>(p->shapeStyle.height);
  r.pictureWidth = r.croppedWidth = static_cast<uint32_t>(p->shapeStyle.width);
  for (auto &group : r.groups) group[2] = 1;
  // Zero initialisation would leave 0 here, so the all-ones value has to be set by hand.
  r.titleId = 0xFFFFFFFFu;
  return r;
}

uint32_t averaged(uint32_t a, uint32_t b) {
  // The sum is taken in 64 bits because two large 32-bit values would overflow. The operands count
  // as signed and the division drops the fraction toward zero: 100 and 201 give 150, -3 and 0 give
  // -1.
  return static_cast<uint32_t>(
      futClampToInt32((int64_t{static_cast<int32_t>(a)} + int64_t{static_cast<int32_t>(b)}) / 2));
}

// The placement of a spreadsheet frame, from the process record.
VMLPlacementRecord spreadsheetPlacement(const VMLProcessInfo *p) {
  VMLPlacementRecord r{};
  uint32_t *w = r.words;
  const uint32_t *v = p->placementValues;
  // Words are filled by position: the frame record from word 0, then the placement values from
  // word 18. The 27 values take only 25 words, since v[3] with v[4] and v[5] with v[6] are each
  // merged into their mean.
  std::memcpy(w, p->frameRecord, sizeof p->frameRecord);
  w[18] = v[0];
  w[19] = v[1];
  w[20] = v[2];
  w[21] = averaged(v[3], v[4]);
  w[22] = averaged(v[5], v[6]);
  // v[7] to v[26] land in words 23 to 42, which makes 43 the next word to fill. A change to this
  // count must move the tail words too.
  std::memcpy(&w[23], &v[7], 20 * sizeof(uint32_t));
  w[43] = p->placementTail1;
  std::memcpy(&w[44], &p->placementTail2, sizeof p->placementTail2);
  w[46] = p->placementTail3;
  return r;
}

void putPicture(VMLState *s, uint32_t object, uint32_t id, const VMLPictureRecord &picture) {
  HostFunctionTable &t = s->hostTable;
  // Begin and end must get the same object code and id, as they bracket the one picture record
  // between them.
  t.HostBeginRecord(object, id, nullptr, s->hostWord1, s->hostWord2);
  t.HostPutObjectRecord(&picture, s->hostWord1, s->hostWord2);
  t.HostEndRecord(object, id, s->hostWord1, s->hostWord2);
}

// Boxes come in as 64-bit values so that callers can add offsets to a coordinate near the 32-bit
// limit; each is clamped only here. For a line the four numbers are its start and end points, not
// a rectangle.
void putDrawing(VMLState *s, uint32_t number, const int64_t (&box)[4]) {
  const int32_t payload[4] = {futClampToInt32(box[0]), futClampToInt32(box[1]), futClampToInt32(box[2]),
                              futClampToInt32(box[3])};
  s->hostTable.HostPutDrawingRecord(number, sizeof payload, payload, s->hostWord1, s->hostWord2);
}

void putProperty(VMLState *s, uint32_t number, const uint32_t (&record)[4]) {
  s->hostTable.HostPutProperty(number, sizeof record, record, s->hostWord1, s->hostWord2);
}

}  // namespace

// Draws the glyph that the state flags ask for, at the top-level position and around half of
// controlValueB, which VMLProcessControl sets before its read. If both kind flags are set, the
// radio button wins.
void VMLDrawControlGlyph(VMLState *s) {
  VMLShapeState &st = s->shapeState;
  const VMLProcessInfo *p = s->processInfo;
  const bool checked = (st.shapeStateFlags & kVmlStateChecked) != 0;
  const int64_t x = p->topLevelX, y = p->topLevelY, h = p->controlValueB / 2;
  const uint32_t pen[4] = {0, 1, 0, 0};
  if (st.shapeStateFlags & kVmlStateRadio) {
    putProperty(s, kPenProperty, pen);
    // The checked state of a radio button shows only in this brush value; no separate mark is
    // drawn as for a check box.
    const uint32_t brush[4] = {0, checked ? 0u : 0xFFFFFFu, 0, 0};
    putProperty(s, kVmlBrushProperty, brush);
    const int64_t lift = h + y - kGlyphLift;
    const int64_t top = lift < 0 ? -lift : lift;
    putDrawing(s, kVmlDrawOval, {x + kGlyphLeft, top, x + kGlyphRight, top + kGlyphSize});
  } else if (st.shapeStateFlags & kVmlStateCheckBox) {
    putProperty(s, kPenProperty, pen);
    const uint32_t brush[4] = {0, 0xFFFFFF, 0, 0};
    putProperty(s, kVmlBrushProperty, brush);
    // The distance is made non-negative before y is added. With controlValueB 300, h is 150 and d
    // is 50, so at y = 1000 the box runs from 1050 to 1225.
    const int64_t d = h < kGlyphLift ? kGlyphLift - h : h - kGlyphLift;
    putDrawing(s, kVmlDrawRect, {x + kGlyphLeft, d + y, x + kGlyphRight, d + kGlyphSize + y});
    if (checked) {
      // The first stroke falls from the middle of the left edge to the bottom, the second rises
      // from that point to the top right corner. With x = y = 0 and d = 50 they run (50,112) to
      // (108,225), then to (225,50).
      putDrawing(s, kVmlDrawLine, {x + kGlyphLeft, (d + kGlyphSize) / 2 + y, x + kGlyphMiddle, d + kGlyphSize + y});
      putDrawing(s, kVmlDrawLine, {x + kGlyphMiddle, d + kGlyphSize + y, x + kGlyphRight, d + y});
    }
  }
  // Cleared so that the same glyph is not drawn again by a later call; the other state flags are
  // kept.
  st.shapeStateFlags &= ~(kVmlStateChecked | kVmlStateCheckBox | kVmlStateRadio);
}

extern "C" int16_t VMLFinishDrawing(VMLHandle *handle, uint16_t drawing, uint32_t shapeIndex) {
  if (!handle) return kVmlBadArgument;
  VMLState *s = handle->state;
  if (!s || shapeIndex == VML_NO_SHAPE) {
    handle->frameRecord = nullptr;
    return kVmlBadArgument;
  }
  if (!VMLSelectDrawing(s, drawing)) return kVmlBadArgument;
  const VMLShapeRec *shape = VMLCurrentShapeRec(s, shapeIndex);
  if (!shape) return kVmlBadArgument;
  s->currentShape = static_cast<int32_t>(shapeIndex);
  VMLProcessInfo *p = s->processInfo;
  // A shape not yet read to its end is no error: nothing is put, the results are emptied and 0 is
  // returned.
  if (!(p->processFlags & VML_PROCESS_FINISHED)) {
    clearResults(handle);
    return 0;
  }
  const uint32_t ref = shapeReference(s, *shape);
  VMLPictureRecord picture = shapePicture(p);
  picture.altTextId = p->linkAltId;
  picture.secondRef = 0xFFFFFFFFu;
  // An OLE shape takes its picture fields from the six oleFrame values and its secondRef from the
  // part written by VMLOutputImage. Any other shape points back to its own object through ref.
  if (shape->shapeFlags & VML_SHAPE_OLE) {
    picture.pictureFlags |= kVmlFlagOlePicture;
    picture.pictureMode = kModeOleFrame;
    picture.cropLeft = static_cast<uint32_t>(shape->oleFrame[2]);
    picture.cropTop = static_cast<uint32_t>(shape->oleFrame[3]);
    picture.cropRight = static_cast<uint32_t>(shape->oleFrame[4]);
    picture.cropBottom = static_cast<uint32_t>(shape->oleFrame[5]);
    picture.pictureKind = kKindOleFrame;
    picture.imageRef = static_cast<uint32_t>(shape->oleFrame[0]);
    picture.effectsId = static_cast<uint32_t>(shape->oleFrame[1]);
    const VMLRelEntry ole{shape->oleRelId, shape->oleTarget, shape->oleExternal};
    bool made = false;
    // Done before a hyperlink or picture record is begun, so that a failure can return without
    // leaving one open.
    const int16_t status = VMLOutputImage(&ole, &picture.secondRef, &made, s);
    if (status != 0) {
      clearResults(handle);
      return status;
    }
  } else {
    picture.pictureFrameKind = kFrameKindShape;
    picture.pictureKind = kKindShapeFrame;
    picture.imageRef = ref;
  }
  HostFunctionTable &t = s->hostTable;
  const HostWord w1 = s->hostWord1, w2 = s->hostWord2;
  const bool linked = p->linkRef != 0;
  // Fixed now because the counter may move before the link is ended. With the counter at 7, a
  // floating document frame steps it to 8, yet the end must carry the id made from 7.
  const uint32_t linkId = p->objectCounter | kVmlObjectMark;
  if (linked) {
    const uint32_t link[3] = {p->linkFlags, p->linkRef, p->linkTitleId};
    t.HostBeginRecord(kHyperlinkObject, linkId, link, w1, w2);
  }
  // An inline picture is the bare record, with no begin, end or placement around it.
  if (!(p->processFlags & VML_PROCESS_FLOATING)) {
    t.HostPutObjectRecord(&picture, w1, w2);
  } else if (s->mode == VML_MODE_SPREADSHEET) {
    const VMLPlacementRecord placement = spreadsheetPlacement(p);
    // Built from the shape's sequence, so a spreadsheet frame does not use up a number of
    // objectCounter.
    const uint32_t id = shape->sequence | kFrameMark;
    t.HostPlaceObject(0, id, &placement, w1, w2);
    putPicture(s, kVmlPictureObject, id, picture);
  } else {
    const uint32_t id = p->objectCounter | kVmlObjectMark;
    // The anchor data and the picture record that follows are tied together by the same id, so the
    // counter may step only after both.
    t.HostSlot89(kAnchoredFrame, id, p->frameRecord, w1, w2);
    putPicture(s, kDocumentFrame, id, picture);
    ++p->objectCounter;
  }
  if (linked) {
    t.HostEndRecord(kHyperlinkObject, linkId, w1, w2);
    ++p->objectCounter;
  }
  clearResults(handle);
  return 0;
}

// Reads one control out of order: jumps the drawing's reader to the state saved for the shape,
// reads its block, puts the picture and its placement, then returns the reader to where it was.
// The control number indexes the drawing's controls list, which gives the shape index.
extern "C" int16_t VMLProcessControl(VMLHandle *handle, uint16_t drawing, uint32_t control, uint32_t valueA,
                                     uint32_t valueB) {
  VMLState *s = VMLStateOf(handle);
  VMLDrawingRec *d = VMLSelectDrawing(s, drawing);
  if (!d || !d->controls || control >= d->controlCount) return kVmlBadArgument;
  const uint32_t shapeIndex = d->controls[control];
  const VMLShapeRec *shape = VMLCurrentShapeRec(s, shapeIndex);
  if (!shape || !(shape->shapeFlags & VML_SHAPE_ANCHOR_READ)) return kVmlNotFound;
  // Only a whole part has a reader of its own to read the control with.
  auto *reader = d->readerMemory ? static_cast<UTXMLReader *>(SYSNativeLock(d->readerMemory)) : nullptr;
  // Covers both no reader memory and a failed lock. Nothing is locked or changed at this point, so
  // a plain return is enough.
  if (!reader) return kVmlBadArgument;
  VMLProcessInfo *p = s->processInfo;
  s->currentShape = static_cast<int32_t>(shapeIndex);
  p->controlValueA = valueA;
  p->controlValueB = valueB;
  s->foreignCallback = nullptr;
  s->foreignCallbackData = 0;
  // A control is the host's own read, whatever the last arming was for.
  VMLArmRead(s, 0);
  // Flags and picture fields of the shape read before must not reach this control. The zeroing
  // also wipes titleId, which therefore has to be set again afterwards.
  std::memset(&s->shapeState, 0, sizeof s->shapeState);
  s->shapeState.picture.titleId = 0xFFFFFFFFu;
  XmlReaderState here{};
  // The present position must be taken before the jump to the shape's saved state, or there would
  // be nothing to go back to.
  UTXMLGetStateInfo(reader, &here);
  int16_t status = UTXMLRestoreStateInfoEx(reader, &shape->savedState);
  if (status == 0) {
    p->processFlags &= ~VML_PROCESS_RESTART;
    status = VMLReadBlock(reader, s);
    // Taken before the reader is moved back, so that it records where the block's read stopped.
    UTXMLGetStateInfo(reader, &p->resumeState);
    // At any other depth the block has not been closed, so no picture is put and only the status
    // goes back to the caller.
    if (p->blockDepth == 0) {
      const uint32_t ref = shapeReference(s, *shape);
      VMLPictureRecord picture = shapePicture(p);
      picture.pictureFrameKind = kFrameKindShape;
      picture.pictureKind = kKindControl;
      picture.imageRef = ref;
      picture.secondRef = picture.altTextId = 0xFFFFFFFFu;
      const uint32_t id = shape->sequence | kFrameMark;
      putPicture(s, kVmlPictureObject, id, picture);
      const VMLPlacementRecord placement = spreadsheetPlacement(p);
      s->hostTable.HostPlaceObject(0, id, &placement, s->hostWord1, s->hostWord2);
      s->shapeState.shapeStateFlags &= ~kVmlStateControl;
      VMLSetResults(s);
    }
  }
  // Runs whether or not the jump and the read succeeded, and before the unlock, because the reader
  // lives in the locked memory.
  UTXMLRestoreStateInfoEx(reader, &here);
  SYSNativeUnlock(d->readerMemory);
  return status;
}
