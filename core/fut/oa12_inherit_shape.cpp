// A shape record filling its gaps from another (a chart point from its
// series), and the whole copy of a line.
#include "oa12_fill.h"
#include "oa12_line.h"
#include "oa12_style.h"

namespace {

// Takes one body property whose presence bit the shape lacks and the parent has.
template <class T>
void inheritBodyValue(Oa12TextData &to, const Oa12TextData &from, uint32_t bit, T Oa12TextData::*value) {
  if ((to.textFlags & bit) != 0 || (from.textFlags & bit) == 0) return;
  to.textFlags |= bit;
  if (value != nullptr) to.*value = from.*value;
}

void inheritBodyBit(Oa12TextData &to, const Oa12TextData &from, uint32_t bit) {
  inheritBodyValue<uint32_t>(to, from, bit, nullptr);
}

// Paragraphs without a level take the level of the parent's first paragraph.
void inheritLevels(Oa12TextData &to, const Oa12TextData &from) {
  const auto *parentParas = static_cast<const Oa12Para *>(from.paragraphs.items);
  if (from.paragraphs.count == 0 || parentParas == nullptr) return;
  const uint32_t level = parentParas[0].paraLevel.levelNumber;
  if (level == 0) return;
  auto *paras = static_cast<Oa12Para *>(to.paragraphs.items);
  for (uint32_t i = 0; paras != nullptr && i < to.paragraphs.count; ++i) {
    if (paras[i].paraLevel.levelNumber == 0) paras[i].paraLevel.levelNumber = level;
  }
}

void inheritText(Oa12TextData &to, const Oa12TextData &from) {
  inheritBodyValue(to, from, OA12_TEXT_ANCHOR, &Oa12TextData::anchor);
  inheritBodyBit(to, from, OA12_TEXT_ANCHOR_CTR);
  inheritBodyValue(to, from, OA12_TEXT_LINS, &Oa12TextData::leftInset);
  inheritBodyValue(to, from, OA12_TEXT_TINS, &Oa12TextData::topInset);
  inheritBodyValue(to, from, OA12_TEXT_RINS, &Oa12TextData::rightInset);
  inheritBodyValue(to, from, OA12_TEXT_BINS, &Oa12TextData::bottomInset);
  inheritLevels(to, from);
  inheritBodyBit(to, from, OA12_TEXT_NOWRAP);
  inheritBodyValue(to, from, OA12_TEXT_DIRECTION, &Oa12TextData::textDirection);
}

bool lacks(const Oa12Shape &shape, const Oa12Shape &parent, uint32_t bit) {
  return (shape.shapeFlags & bit) == 0 && (parent.shapeFlags & bit) != 0;
}

}  // namespace

extern "C" void Oa12InheritShapeProps(Oa12Shape *shape, const Oa12Shape *parent) {
  if (shape->shapeKind == OA12_KIND_NONE) shape->shapeKind = parent->shapeKind;
  if (lacks(*shape, *parent, OA12_SHAPE_XFRM)) {
    shape->xfrm = parent->xfrm;
    shape->xfrm.xfrmFlags &= ~(OA12_XFRM_FLIPH | OA12_XFRM_FLIPV);
    shape->shapeFlags |= OA12_SHAPE_XFRM;
  }
  if (lacks(*shape, *parent, OA12_SHAPE_FILL)) {
    Oa12CopyFill(&shape->fill, &parent->fill);
    shape->shapeFlags |= OA12_SHAPE_FILL;
  }
  if (lacks(*shape, *parent, OA12_SHAPE_LINE)) {
    Oa12CopyLine(&shape->line, &parent->line);
    shape->shapeFlags |= OA12_SHAPE_LINE;
  }
  if ((shape->shapeFlags & OA12_SHAPE_TEXT) != 0 && (shape->textBody.textFlags & OA12_TEXT_HAS_TEXT) != 0 &&
      (parent->shapeFlags & OA12_SHAPE_TEXT) != 0)
    inheritText(shape->textBody, parent->textBody);
}

extern "C" void Oa12CopyLine(Oa12Line *to, const Oa12Line *from) {
  if (to->dashKind != 0) Oa12DestroyLine(to);
  to->dashKind = from->dashKind;
  // The presence bits go along: without them a copy would read as no line
  // at all and lose its width.
  to->lineFlags = from->lineFlags;
  to->lineWidth = from->lineWidth;
  to->lineJoin = from->lineJoin;
  to->lineCap = from->lineCap;
  to->headEnd = from->headEnd;
  to->tailEnd = from->tailEnd;
  Oa12CopyFill(&to->lineFill, &from->lineFill);
}
