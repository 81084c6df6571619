/*
 * Sends one shape to the host as drawing records, in one call or over several. Oa12OutputShape
 * first sends the hyperlink, line, fill and transform group, then the body chosen by shapeKind,
 * and finally the group end, media, picture and text. The context's outputState tells a fresh
 * shape from a suspended one, and its shapeFrame keeps the position, size and transform between
 * calls. The caller therefore has to keep both intact and repeat the call with the same shape
 * until done is set.
 */
#include "oa12_shape_output.h"

#include <algorithm>
#include <cstring>

#include "oa12_chart.h"
#include "oa12_context_access.h"
#include "oa12_steps.h"
#include "vml.h"

namespace {

constexpr int32_t kArcStartDefault = 16200000;
constexpr int32_t kAngleMax = 21599999;
constexpr int32_t kRoundRectDefault = 16667;
constexpr int32_t kRoundRectMax = 50000;

// A VML read that neither finishes nor fails goes on with the next block; a
// reader that stops making progress would keep the host here for ever, so the
// number of reads of one shape is bounded.
constexpr int kMaxVmlReads = 1 << 16;

// Box edges and centres are sums of two 32-bit values; they are computed wide
// and sent as the 32-bit words the records hold.
int32_t word(int64_t v) {
  // The value wraps: INT32_MAX plus 1, summed in 64 bits, comes out as INT32_MIN, with no signed
  // overflow on the way.
  return static_cast<int32_t>(static_cast<uint32_t>(v));
}

struct Box {
  int32_t l, t, r, b, w, h;
};

Box boxOf(const Oa12ShapeFrame &f) {
  return {f.frameX,     f.frameY,     word(int64_t(f.frameX) + f.frameWidth), word(int64_t(f.frameY) + f.frameHeight),
          f.frameWidth, f.frameHeight};
}

// Offset and extent are converted to twips here, while the child coordinates are copied as stored.
// The box, the group and the presets all work from these converted values.
void fillFrame(const Oa12Shape &s, Oa12ShapeFrame &f) {
  f.frameKind = s.shapeKind;
  f.frameFlags = s.shapeFlags;
  f.frameXfrmFlags = s.xfrm.xfrmFlags;
  f.frameRotation = s.xfrm.rot;
  f.frameX = oa12ShapeTwips(s, s.xfrm.offX);
  f.frameY = oa12ShapeTwips(s, s.xfrm.offY);
  f.frameWidth = oa12ShapeTwips(s, s.xfrm.extCx);
  f.frameHeight = oa12ShapeTwips(s, s.xfrm.extCy);
  f.frameChildX = s.xfrm.chOffX;
  f.frameChildY = s.xfrm.chOffY;
  f.frameChildWidth = static_cast<int32_t>(s.xfrm.chExtCx);
  f.frameChildHeight = static_cast<int32_t>(s.xfrm.chExtCy);
}

// The same test opens and closes the group, so the frame must hold the same values both times or
// the begin and end records no longer pair up. An OLE shape gets a group even without flip or
// rotation.
bool hasTransformGroup(const Oa12ShapeFrame &f) {
  return f.frameKind == OA12_KIND_OLE || f.frameXfrmFlags != 0 || f.frameRotation != 0;
}

void putDrawing(Oa12Context &c, uint32_t number, const void *payload, uint32_t length) {
  c.hostTable.HostPutDrawingRecord(number, length, payload, c.hostWord1, c.hostWord2);
}

void beginTransformGroup(Oa12Context &c) {
  const Oa12ShapeFrame &f = c.shapeFrame;
  Oa12GroupRecord group;
  std::memset(&group, 0, sizeof group);
  const Box box = boxOf(f);
  group.header = {sizeof(Oa12GroupHeader), box.l, box.t, box.r, box.b, 0, 0};
  // Halving is done in whole units: x 100 and width 51 give a centre of 125.
  const int32_t cx = word(int64_t(f.frameX) + f.frameWidth / 2);
  const int32_t cy = word(int64_t(f.frameY) + f.frameHeight / 2);
  auto add = [&](uint32_t kind) -> Oa12GroupEntry & {
    Oa12GroupEntry &e = group.entries[group.header.entryCount++];
    e.entryKind = kind;
    if (kind != OA12_GROUP_END) e.centreX = cx, e.centreY = cy;
    return e;
  };
  if (f.frameXfrmFlags & OA12_XFRM_FLIPH) add(OA12_GROUP_FLIPH).ratioX = OA12_GROUP_MIRROR;
  if (f.frameXfrmFlags & OA12_XFRM_FLIPV) add(OA12_GROUP_FLIPV).ratioY = OA12_GROUP_MIRROR;
  // An OLE shape gets the end entry in place of a rotation, so its angle is not sent. Otherwise
  // the angle goes from 60000ths of a degree to tenths and turns the other way: 5400000, a quarter
  // turn, becomes 900 and is sent as 2700.
  if (f.frameKind == OA12_KIND_OLE)
    add(OA12_GROUP_END);
  else if (f.frameRotation != 0)
    add(OA12_GROUP_ROTATE).angle = 3600 - f.frameRotation / 6000;
  // The length covers only the entries in use: a horizontal flip with a rotation sends the header
  // and two entries.
  putDrawing(c, OA12_DR_GROUP_BEGIN, &group,
             static_cast<uint32_t>(sizeof(Oa12GroupHeader) + group.header.entryCount * sizeof(Oa12GroupEntry)));
}

// Converts 60000ths of a degree to tenths, counted the other way round. The start default 16200000
// gives 2700 and so 900. After clamping, the result lies between 1 (for 21599999) and 3600 (for
// 0).
int32_t arcAngle(const SOADJUSTVALtag &slot, int32_t fallback) {
  return 3600 - std::clamp(slot.present ? slot.value : fallback, 0, kAngleMax) / 6000;
}

void outputPreset(Oa12Context &c, const Oa12Shape &s) {
  Oa12PresetPayload p;
  std::memset(&p, 0, sizeof p);
  const Box box = boxOf(c.shapeFrame);
  p.size = sizeof p;
  p.left = box.l;
  p.top = box.t;
  p.right = box.r;
  p.bottom = box.b;
  // The slots are filled before the switch because the arc and the rounded rectangle read them as
  // well as the general payload.
  oa12FillAdjustSlots(s.adjustList, p.adjust);
  switch (s.shapeKind) {
    case kPresetRect:
    case kPresetEllipse:
    case kPresetLine:
    case kPresetStraightConnector: {
      const int32_t edges[4] = {box.l, box.t, box.r, box.b};
      putDrawing(c,
                 s.shapeKind == kPresetEllipse ? OA12_DR_ELLIPSE
                 : s.shapeKind == kPresetRect  ? OA12_DR_RECT
                                               : OA12_DR_LINE,
                 edges, sizeof edges);
      return;
    }
    case kPresetLineInv: {
      // Top and bottom are swapped so that the line rises: a box from 0,0 to 100,50 is sent as
      // 0,50 to 100,0.
      const int32_t edges[4] = {box.l, box.b, box.r, box.t};
      putDrawing(c, OA12_DR_LINE, edges, sizeof edges);
      return;
    }
    case kPresetPieWedge: {
      // The wedge is a quarter of an ellipse twice the size of the box. A 100 by 50 box at 0,0
      // sends the ellipse 0,0,200,100 and the two end points 100,0 and 0,50.
      const int32_t wedge[8] = {
          box.l, box.t, word(box.l + 2 * int64_t(box.w)), word(box.t + 2 * int64_t(box.h)), box.r, box.t, box.l, box.b};
      putDrawing(c, OA12_DR_PIE, wedge, sizeof wedge);
      return;
    }
    case kPresetArc: {
      const int32_t arc[6] = {
          box.l, box.t, box.r, box.b, arcAngle(p.adjust[0], kArcStartDefault), arcAngle(p.adjust[1], 0)};
      putDrawing(c, OA12_DR_ARC, arc, sizeof arc);
      return;
    }
    case kPresetRoundRect: {
      const int32_t a = p.adjust[0].present ? std::clamp(p.adjust[0].value, 0, kRoundRectMax) : kRoundRectDefault;
      const int32_t m = box.w >= box.h ? box.h : box.w;
      // The adjustment is a radius in 100000ths of the shorter side, and dividing by 50000 turns
      // it into a diameter. The default 16667 on a side of 300 gives 100; the maximum 50000 gives
      // the whole side. The product is formed as a double because it can exceed 32 bits.
      const int32_t d = static_cast<int32_t>(double(a) * m / kRoundRectMax);
      const int32_t round[6] = {box.l, box.t, box.r, box.b, d, d};
      putDrawing(c, OA12_DR_ROUNDRECT, round, sizeof round);
      return;
    }
    default:
      // Record number 0 means the table has no entry, and nothing is sent.
      if (uint32_t number = oa12PresetRecordNumber(s.shapeKind)) putDrawing(c, number, &p, sizeof p);
  }
}

void outputVml(Oa12Context &c, Oa12Shape &s) {
  if (!s.kindBlock || !c.vmlHandle) return;
  auto *ref = static_cast<Oa12LegacyDrawingRef *>(SYSNativeLock(s.kindBlock));
  if (!ref) return;
  // Reads start only after a successful prepare. A failed read ends the loop but still reaches the
  // unlock, and no error is passed to the caller.
  if (VMLFilePrepDrawing(c.vmlHandle, ref->vmlShapeIndex, VML_PREP_EMBEDDED) == 0) {
    uint16_t finished = 0;
    for (int reads = 0; reads < kMaxVmlReads && finished == 0; ++reads)
      if (VMLFileReadDrawing(c.vmlHandle, ref->vmlShapeIndex, ref->vmlDrawingIndex, nullptr, 0, &finished) != 0) break;
  }
  SYSNativeUnlock(s.kindBlock);
}

void outputDiagram(Oa12Context &c, Oa12Shape &s) {
  if (!s.kindBlock) return;
  auto *diagram = static_cast<Oa12DiagramRecord *>(SYSNativeLock(s.kindBlock));
  if (!diagram) return;
  // The block stays locked for the whole output because the diagram record is used in place.
  Oa12OutputDiagram(diagram, &c, &c.hostTable);
  SYSNativeUnlock(s.kindBlock);
}

void outputKind(Oa12Context &c, Oa12Shape &s) {
  HostFunctionTable *t = &c.hostTable;
  // Presets are taken out by range before the switch, which handles only the remaining kinds.
  if (s.shapeKind >= OA12_KIND_PRESET_FIRST && s.shapeKind <= OA12_KIND_PRESET_LAST) return outputPreset(c, s);
  switch (s.shapeKind) {
    case OA12_KIND_CUSTOM: {
      auto *paths = static_cast<Oa12Path *>(s.pathList.items);
      for (uint32_t i = 0; paths && i < s.pathList.count; ++i)
        if (paths[i].valid) Oa12OutputPath(&s, &paths[i], t);
      return;
    }
    case OA12_KIND_TABLE:
      if (s.kindBlock) oa12OutputTable(&s, &c, t);
      return;
    case OA12_KIND_CHART:
      Oa12ChartOutput(&s, &c, t);
      return;
    case OA12_KIND_OLE:
      return outputVml(c, s);
    case OA12_KIND_DIAGRAM:
      return outputDiagram(c, s);
    default:
      return;
  }
}

}  // namespace

void oa12FillAdjustSlots(const Oa12Array &adjustList, SOADJUSTVALtag slots[OA12_ADJUST_SLOTS]) {
  std::memset(slots, 0, sizeof(SOADJUSTVALtag) * OA12_ADJUST_SLOTS);
  const auto *values = static_cast<const Oa12AV *>(adjustList.items);
  for (uint32_t i = 0; values && i < adjustList.count; ++i) {
    const uint32_t index = values[i].index;
    if (index < 1 || index > OA12_ADJUST_SLOTS + 1) continue;
    // Indexes 1 and 2 share slot 0, index 3 goes to slot 1 and index 4 to slot 2, so the highest
    // accepted index lands in the last slot. When two values map to the same slot, the later one
    // wins.
    SOADJUSTVALtag &slot = slots[index <= 2 ? 0 : index - 2];
    slot.present = 1;
    slot.value = values[i].value;
  }
}

// Oa12OutputShape asks this once to open the link and again to close it, so the fields tested must
// not change in between. The length is checked before the first character is read.
bool oa12ShapeSendsHyperlink(const Oa12Shape &s) {
  const Oa12Hyperlink &link = s.hyperlink;
  return (s.shapeFlags & OA12_SHAPE_HLINK) && link.linkKind == OA12_LINK_EXTERNAL && link.target &&
         link.targetLength > 0 && link.target[0] != 0;
}

extern "C" void Oa12FinishShapeOutput(Oa12Shape *s, Oa12Context *c, HostFunctionTable *table) {
  // The chart is finished before the group end record, so whatever it still sends stays inside the
  // transform group.
  if (s->shapeKind == OA12_KIND_CHART) Oa12ChartFinish(s, c, table);
  if (hasTransformGroup(c->shapeFrame))
    table->HostPutDrawingRecord(OA12_DR_GROUP_END, 0, nullptr, c->hostWord1, c->hostWord2);
}

// With a null done the caller cannot learn of a suspension, so the body runs with suspending
// switched off. Otherwise done stays 0 until the call that completes the shape.
extern "C" void Oa12OutputShape(uint16_t *done, Oa12Shape *s, Oa12Context *c) {
  HostFunctionTable *t = &c->hostTable;
  if (done) *done = 0;
  c->currentShape = s;
  // The host word fills the upper half: word 2 with shape id 5 gives 0x00020005.
  const uint32_t objectId = (s->hostWords[0] << 16) | s->shapeId;
  if (c->shapeObjectFlag) t->HostBeginRecord(OA12_SHAPE_OBJECT, objectId, s, c->hostWord1, c->hostWord2);

  if (c->outputState == OA12_OUTPUT_IDLE) {
    if (oa12ShapeSendsHyperlink(*s)) Oa12OutputHyperlink(&s->hyperlink, c, t);
    Oa12OutputLine(&s->line, c, t);
    Oa12OutputFill(&s->fill, c, t);
    if (s->shapeKind != OA12_KIND_NONE) {
      // The frame is filled on the first call only; a resumed call relies on the one still in the
      // context.
      fillFrame(*s, c->shapeFrame);
      if (hasTransformGroup(c->shapeFrame)) beginTransformGroup(*c);
      if (s->shapeKind == OA12_KIND_CHART) Oa12ChartStart(s, c, t);
    }
  }
  // Set before the body runs: a body that leaves this value alone has finished, and one that
  // changes it has paused.
  c->outputState = OA12_OUTPUT_RUNNING;

  bool finished = true;
  if (s->shapeKind != OA12_KIND_NONE) {
    const uint32_t options = c->options;
    if (!done) c->options |= OA12_OPT_NO_SUSPEND;
    // Nested outputs (the shapes of a diagram's drawing, a chart's user
    // shapes) set the frame and current shape for themselves; the finish
    // step and the text frame need this shape's.
    const Oa12ShapeFrame frame = c->shapeFrame;
    outputKind(*c, *s);
    c->shapeFrame = frame;
    c->currentShape = s;
    // Puts back the caller's options, so the no-suspend bit set above does not outlast this call.
    c->options = options;
    finished = c->outputState == OA12_OUTPUT_RUNNING;
    if (finished) Oa12FinishShapeOutput(s, c, t);
  }

  if (finished) {
    // The transform group is closed by now, so media, picture and text are sent outside it. The
    // hyperlink is closed after them and so covers them too.
    if (s->shapeFlags & OA12_SHAPE_MEDIA) oa12OutputMedia(s, c, t);
    if (s->shapeFlags & OA12_SHAPE_PICTURE) oa12OutputPicture(s, c, t);
    if (s->shapeFlags & OA12_SHAPE_TEXT) Oa12OutputShapeText(s, c, t);
    if (oa12ShapeSendsHyperlink(*s)) t->HostEndRecord(OA12_HYPERLINK_OBJECT, 0xFFFFFFFFu, c->hostWord1, c->hostWord2);
    // Back to idle, so the next shape sends its own line, fill and frame.
    c->outputState = OA12_OUTPUT_IDLE;
    if (done) *done = 1;
  }
  // The object record is closed on every call, suspended or not, to match the begin record that
  // each call sends.
  if (c->shapeObjectFlag) t->HostEndRecord(OA12_SHAPE_OBJECT, objectId, c->hostWord1, c->hostWord2);
  c->currentShape = nullptr;
}
