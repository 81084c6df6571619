// The text frame of a shape: the text rectangle less the insets, its
// rotation, anchoring and wrapping, then the paragraphs.
#include "fut_numbers.h"
#include "oa12_context_access.h"
#include "oa12_shape_output.h"
#include "oa12_text_internal.h"

namespace {

// 180 degrees in 60000ths of a degree, the unit of the rotations until Oa12OutputShapeText divides
// them by 6000.
constexpr int64_t kHalfTurn = 10800000;
constexpr int32_t kTenthsPerTurn = 3600;

// Bits of frameFlags in the frame record. Exactly one of top, bottom and centre is set, and
// kFrameNoWrap excludes kFrameDiagramWrap.
enum : uint32_t {
  kFrameNoWrap = 0x4,
  kFrameTop = 0x10,
  kFrameBottom = 0x20,
  kFrameCentre = 0x40,
  kFrameHostKind = 0x80,
  kFrameAnchorCtr = 0x2000,
  kFrameEffects = 0x4000,
  kFrameAlways = 0x8000,
  kFrameRepaired = 0x10000,
  kFrameDiagramWrap = 0x20000,
};

// These have to match the numbers for "horz" and "vert270" in the direction table of the text body
// reader.
constexpr uint32_t kDirectionHorizontal = 2;
constexpr uint32_t kDirectionVert270 = 5;

// Held in 64 bits so that insets, turns and sums cannot overflow; the values are clamped to 32
// bits only when the record is filled. The centre stays 0, 0 unless the text is turned.
struct Frame {
  int64_t left = 0, top = 0, right = 0, bottom = 0;
  int64_t rotation = 0;  // 60000ths of a degree, then tenths
  int64_t cx = 0, cy = 0;
};

void centreOf(const Oa12Xfrm &x, Frame *f) {
  f->cx = x.offX + static_cast<int64_t>(x.extCx) / 2;
  f->cy = x.offY + static_cast<int64_t>(x.extCy) / 2;
}

bool isVertical(const Oa12TextData &text) {
  return (text.textFlags & OA12_TEXT_DIRECTION) != 0 && text.textDirection != kDirectionHorizontal;
}

// Finds the untrimmed text rectangle, the rotation and the centre of rotation. Text with its own
// transform is placed by that alone; otherwise the shape's transform places it and the body's
// rotation is added to the shape's.
void placeFrame(Oa12Shape *shape, Frame *f) {
  Oa12TextData &text = shape->textBody;
  GDIRECTtag rect{};
  if ((text.textFlags & OA12_TEXT_OWN_XFRM) != 0) {
    const uint32_t direction = (text.textFlags & OA12_TEXT_DIRECTION) != 0 ? text.textDirection : kDirectionHorizontal;
    Oa12GetShapeTextRect(shape, &text.textXfrm, text.textRotation, text.textRectFlag, direction, &rect);
    // The centre is needed for vertical text even without a rotation, because turnVertical builds
    // the turned box around it.
    if (direction != kDirectionHorizontal || text.textXfrm.rot != 0) {
      f->rotation = text.textXfrm.rot;
      centreOf(text.rotateAboutCentre == 1 ? shape->xfrm : text.textXfrm, f);
    }
    if ((text.textXfrm.xfrmFlags & OA12_XFRM_FLIPV) != 0) {
      // A vertical flip is shown as a half turn of the text. The sum may pass one full turn, 270
      // plus 180 degrees for example; the caller brings it back into range.
      f->rotation += kHalfTurn;
      centreOf(text.textXfrm, f);
    }
  } else {
    Oa12GetShapeTextRect(shape, &shape->xfrm, 0, text.textRectFlag, kDirectionHorizontal, &rect);
    if (shape->xfrm.rot != 0 || text.textXfrm.rot != 0 || isVertical(text)) {
      f->rotation = static_cast<int64_t>(shape->xfrm.rot) + text.textXfrm.rot;
      centreOf(shape->xfrm, f);
    }
    if ((shape->xfrm.xfrmFlags & OA12_XFRM_FLIPV) != 0) {
      f->rotation += kHalfTurn;
      centreOf(shape->xfrm, f);
    }
  }
  f->left = rect.left;
  f->top = rect.top;
  f->right = rect.right;
  f->bottom = rect.bottom;
}

// Insets are EMU, as the frame is until it goes to twips: a shape whose
// twipsFlag is set holds the child coordinates of the group around it, which
// are EMU too, and the group's transform maps frame and insets alike.
void applyInsets(const Oa12Shape &shape, Frame *f) {
  const Oa12TextData &text = shape.textBody;
  const int64_t l = text.leftInset, r = text.rightInset;
  const int64_t t = text.topInset, b = text.bottomInset;
  // Each axis is trimmed only if something is left over. With side insets of 91440, a width of
  // 200000 shrinks to 17120, while a width of 182880 or less keeps its edges instead of turning
  // inside out.
  if (f->right - f->left > l + r) {
    f->left += l;
    f->right -= r;
  }
  if (f->bottom - f->top > t + b) {
    f->top += t;
    f->bottom -= b;
  }
}

void toTwips(Frame *f) {
  for (int64_t *v : {&f->left, &f->top, &f->right, &f->bottom, &f->cx, &f->cy}) *v = oa12EmuToTwips(*v);
}

// Swaps width and height around the centre. A box 2000 by 1000 centred at 1000, 500 becomes left
// 500, right 1500, top -500, bottom 1500. The added 1 rounds odd sizes up, so a height of 5 gives
// a width of 6. The rotation must already be in tenths of a degree, as 900 and 2700 are.
void turnVertical(const Oa12TextData &text, Frame *f) {
  const int64_t w = f->right - f->left, h = f->bottom - f->top;
  f->left = f->cx - (h + 1) / 2;
  f->right = f->cx + (h + 1) / 2;
  f->top = f->cy - (w + 1) / 2;
  f->bottom = f->cy + (w + 1) / 2;
  f->rotation += text.textDirection == kDirectionVert270 ? 2700 : 900;
}

uint32_t frameFlags(const Oa12Shape &shape) {
  const Oa12TextData &text = shape.textBody;
  uint32_t flags = kFrameAlways;
  flags |= text.anchor == 3 ? kFrameBottom : (text.anchor == 1 ? kFrameCentre : kFrameTop);
  if ((text.textFlags & OA12_TEXT_ANCHOR_CTR) != 0) flags |= kFrameAnchorCtr;
  if ((text.textFlags & OA12_TEXT_NOWRAP) != 0) {
    flags |= kFrameNoWrap;
  } else if ((text.textFlags & OA12_TEXT_DIAGRAM) != 0) {
    flags |= kFrameDiagramWrap;
  }
  if (shape.hostTextKind == 4 || shape.hostTextKind == 16) flags |= kFrameHostKind;
  if ((text.textFlags & OA12_TEXT_EFFECTS) != 0) flags |= kFrameEffects;
  if ((text.textFlags & OA12_TEXT_DIAGRAM_REPAIR) != 0) flags |= kFrameRepaired;
  return flags;
}

}  // namespace

extern "C" {

// Starts from the box of the given transform and lets Oa12DetermineTextRectangle replace it in
// place with the text area of the shape's preset.
void Oa12GetShapeTextRect(Oa12Shape *shape, Oa12Xfrm *xfrm, int32_t rotation, uint16_t mode, uint32_t direction,
                          GDIRECTtag *rect) {
  if (shape == nullptr || xfrm == nullptr || rect == nullptr) return;
  rect->left = xfrm->offX;
  rect->top = xfrm->offY;
  rect->right = futClampToInt32(static_cast<int64_t>(xfrm->offX) + xfrm->extCx);
  rect->bottom = futClampToInt32(static_cast<int64_t>(xfrm->offY) + xfrm->extCy);
  // Zeroed first, so that a slot the shape does not fill reads as not present and the preset's
  // default is used for it.
  SOADJUSTVALtag adjust[OA12_ADJUST_SLOTS] = {};
  oa12FillAdjustSlots(shape->adjustList, adjust);
  Oa12DetermineTextRectangle(static_cast<int>(shape->shapeKind), rotation, mode, direction, adjust, rect);
}

// Writes the frame record, the paragraphs and the closing records in strictly nested order. Shapes
// without text return before the first host call, so no frame is left open.
void Oa12OutputShapeText(Oa12Shape *shape, Oa12Context *c, HostFunctionTable *t) {
  if (shape == nullptr || c == nullptr || t == nullptr) return;
  Oa12TextData &text = shape->textBody;
  // Taken before nextObjectId moves on, because the nested frame must be ended with the same id it
  // was begun with, whatever the paragraphs do to the counter.
  const uint32_t frameId = c->nextObjectId;
  Oa12Para *paras = oa12Items<Oa12Para>(text.paragraphs);
  if (paras == nullptr || text.paragraphs.count == 0 || (text.textFlags & OA12_TEXT_HAS_TEXT) == 0) return;
  c->listResetMask = 0;

  Frame f;
  placeFrame(shape, &f);
  applyInsets(*shape, &f);
  if (shape->twipsFlag == 0) toTwips(&f);
  // From 60000ths to tenths of a degree: 5400000 gives 900. This has to come before turnVertical,
  // which adds tenths.
  f.rotation /= 6000;
  if (isVertical(text)) turnVertical(text, &f);
  // The remainder keeps the sign of the rotation, so a negative one needs a full turn added: -900
  // becomes 2700.
  f.rotation %= kTenthsPerTurn;
  if (f.rotation < 0) f.rotation += kTenthsPerTurn;

  Oa12TextFrameRecord record{};
  record.left = futClampToInt32(f.left);
  record.top = futClampToInt32(f.top);
  record.right = futClampToInt32(f.right);
  record.bottom = futClampToInt32(f.bottom);
  record.frameFlags = frameFlags(*shape);
  record.rotation = static_cast<int32_t>(f.rotation);
  record.centreX = futClampToInt32(f.cx);
  record.centreY = futClampToInt32(f.cy);
  t->HostPutDrawingRecord(OA12_TEXT_FRAME_RECORD, sizeof record, &record, c->hostWord1, c->hostWord2);
  t->HostPutProperty(1024, 0, nullptr, c->hostWord1, c->hostWord2);

  const bool nested = shape->hostTextKind == 7 || shape->hostTextKind == 8;
  if (nested) {
    const bool seven = shape->hostTextKind == 7;
    const uint8_t zeros[84] = {};
    t->HostSlot90(seven ? 16 : 8, seven ? 1 : 2, zeros, c->hostWord1, c->hostWord2);
    t->HostSlot86(0, frameId, seven ? 1 : 2, c->hostWord1, c->hostWord2);
    t->HostBeginRecord(OA12_NESTED_FRAME_OBJECT, frameId, nullptr, c->hostWord1, c->hostWord2);
    c->nextObjectId += 1;
  }
  for (uint32_t i = 0; i < text.paragraphs.count; ++i) {
    Oa12OutputParagraph(&paras[i], c, t);
    t->HostBreak(1, 0, c->hostWord1, c->hostWord2);
  }
  if (nested) t->HostEndRecord(OA12_NESTED_FRAME_OBJECT, frameId, c->hostWord1, c->hostWord2);
  // The mask was cleared before the paragraphs, so a bit found here was raised while they were
  // written. Each such level gets one call, and the mask is cleared again for the next shape.
  for (uint32_t level = 0; level < OA12_STYLE_LEVELS; ++level) {
    if ((c->listResetMask & (1u << level)) != 0) {
      t->HostSetAttribute(93, 10, level, 0, c->hostWord1, c->hostWord2);
    }
  }
  c->listResetMask = 0;
  t->HostPutProperty(1025, 0, nullptr, c->hostWord1, c->hostWord2);
  t->HostPutDrawingRecord(OA12_TEXT_FRAME_END, 0, nullptr, c->hostWord1, c->hostWord2);
}

}  // extern "C"
