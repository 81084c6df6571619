// Queries over the cached drawings: shapes, comments, controls and ids, and
// the arming of a shape's read.
#include <new>

#include "vml_internal.h"

// Choosing a drawing changes state: it becomes current for the whole VMLState, and later lookups
// that take only a shape index or id work on it. The exports below therefore select first, so even
// a plain count query moves the selection. A null state, VML_NO_DRAWING or an index past the end
// gives null and leaves the earlier selection standing.
VMLDrawingRec *VMLSelectDrawing(VMLState *s, uint16_t index) {
  if (!s || !s->drawings || index == VML_NO_DRAWING || index >= s->drawingCount) return nullptr;
  s->currentDrawingIndex = index;
  s->currentDrawing = &s->drawings[index];
  return s->currentDrawing;
}

// A currentShape of -1 cast to uint32_t becomes 0xFFFFFFFF and fails the range check, so it gives
// null. The pointer leads into the drawing's growable array; don't keep it while more shapes are
// being cached.
VMLShapeRec *VMLCurrentShapeRec(VMLState *s, uint32_t index) {
  const VMLDrawingRec *d = s->currentDrawing;
  return d && d->shapes && index < d->shapeCount ? &d->shapes[index] : nullptr;
}

extern "C" int16_t VMLGetShapeCnt(VMLHandle *handle, uint16_t drawing, uint32_t *countOut) {
  const VMLDrawingRec *d = VMLSelectDrawing(VMLStateOf(handle), drawing);
  if (!d || !countOut) return kVmlBadArgument;
  *countOut = d->shapeCount;
  return 0;
}

// The caller receives a new[] array whose strings still belong to the id map. Shapes cached
// without an id are not in it, so the count can be below that of VMLGetShapeCnt.
extern "C" int16_t VMLGetShapeIds(VMLHandle *handle, uint16_t drawing, const qor::WString ***idsOut,
                                  uint32_t *countOut) {
  if (idsOut) *idsOut = nullptr;
  if (countOut) *countOut = 0;
  const VMLDrawingRec *d = VMLSelectDrawing(VMLStateOf(handle), drawing);
  if (!d || !idsOut || !countOut) return kVmlBadArgument;
  if (!d->shapes || d->shapeCount == 0 || !d->idMap) return kVmlNotFound;
  const uint32_t size = d->idMap->size;
  // The trailing parentheses zero the array, so slots the walk doesn't fill stay null.
  const qor::WString **ids = new (std::nothrow) const qor::WString *[size]();
  if (!ids) return kVmlNoMemory;
  uint32_t n = 0;
  d->idMap->forEach([&](const qor::WString *key, unsigned int) {
    if (n == size) return false;
    ids[n++] = key;
    return true;
  });
  *idsOut = ids;
  *countOut = n;
  return 0;
}

// The ordinal counts comment shapes from 0, in caching order: with shapes 1, 4 and 6 flagged,
// ordinal 1 gives shape index 4.
extern "C" int16_t VMLFileGetCommentInfo(VMLHandle *handle, uint32_t *shapeIndexOut, VMLShapeRec **shapeOut,
                                         uint16_t drawing, uint16_t ordinal) {
  if (shapeIndexOut) *shapeIndexOut = VML_NO_SHAPE;
  if (shapeOut) *shapeOut = nullptr;
  VMLState *s = VMLStateOf(handle);
  if (!s || !shapeIndexOut) return kVmlBadArgument;
  VMLDrawingRec *d = VMLSelectDrawing(s, drawing);
  if (!d) return kVmlBadArgument;
  uint32_t comments = 0;
  for (uint32_t i = 0; d->shapes && i < d->shapeCount; ++i) {
    if (!(d->shapes[i].shapeFlags & VML_SHAPE_COMMENT)) continue;
    if (comments++ == ordinal) {
      *shapeIndexOut = i;
      if (shapeOut) *shapeOut = &d->shapes[i];
      return 0;
    }
  }
  return kVmlNotFound;
}

// Counts the check boxes and radio buttons that clientData listed; scroll bars are not among them.
extern "C" int16_t VMLGetControlCnt(VMLHandle *handle, uint16_t drawing, uint32_t *countOut) {
  const VMLDrawingRec *d = VMLSelectDrawing(VMLStateOf(handle), drawing);
  if (!d || !countOut) return kVmlBadArgument;
  *countOut = d->controlCount;
  return 0;
}

// The control number is a place in the list sortControls keeps by top row, not a shape index. The
// anchors handed out point into the cached record itself.
extern "C" int16_t VMLGetControlLocation(VMLHandle *handle, uint16_t drawing, uint32_t control, VMLCellAnchor **fromOut,
                                         VMLCellAnchor **toOut) {
  VMLState *s = VMLStateOf(handle);
  const VMLDrawingRec *d = VMLSelectDrawing(s, drawing);
  if (!d || !fromOut || !toOut || !d->controls || control >= d->controlCount) return kVmlBadArgument;
  VMLShapeRec *shape = VMLCurrentShapeRec(s, d->controls[control]);
  // Only anchors that the shape's own x:Anchor gave are cell anchors.
  if (!shape || !(shape->shapeFlags & VML_SHAPE_ANCHOR_READ)) return kVmlNotFound;
  *fromOut = &shape->anchoring.cells.from;
  *toOut = &shape->anchoring.cells.to;
  return 0;
}

extern "C" int16_t VMLFileGetDrawingInfo(VMLHandle *handle, uint32_t *shapeIndexOut, VMLShapeRec **shapeOut,
                                         uint16_t drawing, const uint16_t *shapeId) {
  if (shapeIndexOut) *shapeIndexOut = VML_NO_SHAPE;
  if (shapeOut) *shapeOut = nullptr;
  VMLState *s = VMLStateOf(handle);
  if (!s || !shapeIndexOut || !shapeId) return kVmlBadArgument;
  if (!VMLSelectDrawing(s, drawing)) return kVmlBadArgument;
  s->currentShape = VMLFindShape(s, shapeId);
  // Tested before the general failure below, so that running out of memory is not reported as an
  // unknown id.
  if (s->currentShape == kVmlLookupNoMemory) {
    s->currentShape = -1;
    return kVmlNoMemory;
  }
  VMLShapeRec *shape = VMLCurrentShapeRec(s, static_cast<uint32_t>(s->currentShape));
  if (s->currentShape < 0 || !shape) {
    // A failed lookup also drops the shape that was current before.
    s->currentShape = -1;
    return kVmlNotFound;
  }
  *shapeIndexOut = static_cast<uint32_t>(s->currentShape);
  if (shapeOut) *shapeOut = shape;
  return 0;
}

// Must come before a shape's first read: arming makes VMLBlockReadDrawing start from the shape's
// saved position. Calling it after a pause discards the resume point and starts the shape over.
extern "C" int16_t VMLFilePrepDrawing(VMLHandle *handle, uint32_t shapeIndex, uint16_t readMode) {
  VMLState *s = VMLStateOf(handle);
  if (!s || shapeIndex == VML_NO_SHAPE) return kVmlBadArgument;
  VMLArmRead(s, readMode);
  return 0;
}

extern "C" int16_t VMLFileSetDrawingOLE(VMLHandle *handle, uint32_t shapeIndex, uint16_t drawing, const uint16_t *relId,
                                        uint32_t relIdLength, PKGPart *part) {
  VMLState *s = VMLStateOf(handle);
  if (!VMLSelectDrawing(s, drawing)) return kVmlBadArgument;
  return VMLSetShapeOLERel(s, part, relId, relIdLength, shapeIndex);
}
