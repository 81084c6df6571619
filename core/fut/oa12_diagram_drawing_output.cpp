// A diagram's cached drawing as output: the drawing's shapes go back through
// Oa12OutputShape one by one, inside a transform group that places the
// drawing in the diagram's frame, with a nested transform group for each of
// the drawing's groups. Before the first output the drawing is prepared once.
// Custom paths need no preparation: one without a size of its own is mapped
// from the units its shape's box is held in, EMU here, by the path output.
#include <cstring>

#include "fut_numbers.h"
#include "oa12_context_access.h"
#include "oa12_diagram_internal.h"
#include "oa12_fill.h"
#include "oa12_line.h"
#include "oa12_shape.h"

namespace {

constexpr uint32_t kFrameEntry = 0x4000000Cu;  // offsets apply; the drawing's own frame
constexpr uint32_t kScaleEntry = 0x3Cu;        // offsets and ratios apply
constexpr uint32_t kLt1 = OA12_COLOR_SCHEME | OA12_SLOT_LT1;
constexpr uint32_t kDk1 = OA12_COLOR_SCHEME | OA12_SLOT_DK1;
constexpr int64_t kRatioTermMax = 32767;

struct TransformGroup {
  Oa12GroupHeader header;
  Oa12GroupEntry entries[3];

  Oa12GroupEntry &add(uint32_t kind) {
    Oa12GroupEntry &e = entries[header.entryCount++];
    e.entryKind = kind;
    return e;
  }
  uint32_t length() const {
    return static_cast<uint32_t>(sizeof(Oa12GroupHeader) + header.entryCount * sizeof(Oa12GroupEntry));
  }
};

TransformGroup NewGroup(int32_t left, int32_t top, int64_t right, int64_t bottom) {
  TransformGroup group;
  std::memset(&group, 0, sizeof group);
  group.header.headerSize = sizeof(Oa12GroupHeader);
  group.header.left = left;
  group.header.top = top;
  group.header.right = futClampToInt32(right);
  group.header.bottom = futClampToInt32(bottom);
  return group;
}

// One axis of a group's scale entry: the ratio ext over chExt with both
// terms halved until they fit in 15 bits (a term that ends as 0 counts as
// 1), and the offset that maps the child origin onto the group's.
void ScaleAxis(int32_t off, uint32_t ext, int32_t chOff, uint32_t chExt, int32_t *ratio, int32_t *offset) {
  int64_t numerator = ext, denominator = chExt;
  while (numerator > kRatioTermMax || denominator > kRatioTermMax) {
    numerator /= 2;
    denominator /= 2;
  }
  if (numerator == 0) numerator = 1;
  if (denominator == 0) denominator = 1;
  *ratio = static_cast<int32_t>((static_cast<uint32_t>(numerator) << 16) | static_cast<uint32_t>(denominator));
  const int32_t mapped = futTruncateToInt32(static_cast<double>(chOff) * numerator / denominator);
  *offset = futClampToInt32(static_cast<int64_t>(off) - mapped);
}

void OpenGroup(const Oa12Group &g, const Oa12TableHost &host) {
  const Oa12Xfrm &x = g.xfrm;
  TransformGroup group =
      NewGroup(x.offX, x.offY, static_cast<int64_t>(x.offX) + x.extCx, static_cast<int64_t>(x.offY) + x.extCy);
  Oa12GroupEntry &scale = group.add(kScaleEntry);
  ScaleAxis(x.offX, x.extCx, x.chOffX, x.chExtCx, &scale.ratioX, &scale.offsetX);
  ScaleAxis(x.offY, x.extCy, x.chOffY, x.chExtCy, &scale.ratioY, &scale.offsetY);
  const int32_t cx = futClampToInt32(static_cast<int64_t>(x.offX) + x.extCx / 2);
  const int32_t cy = futClampToInt32(static_cast<int64_t>(x.offY) + x.extCy / 2);
  const bool flipH = (x.xfrmFlags & OA12_XFRM_FLIPH) != 0, flipV = (x.xfrmFlags & OA12_XFRM_FLIPV) != 0;
  if (flipH || flipV) {
    Oa12GroupEntry &flip = group.add((flipH ? OA12_GROUP_FLIPH : 0) | (flipV ? OA12_GROUP_FLIPV : 0));
    flip.centreX = cx;
    flip.centreY = cy;
    if (flipH) flip.ratioX = OA12_GROUP_MIRROR;
    if (flipV) flip.ratioY = OA12_GROUP_MIRROR;
  }
  if (x.rot != 0) {
    Oa12GroupEntry &turn = group.add(OA12_GROUP_ROTATE);
    turn.centreX = cx;
    turn.centreY = cy;
    turn.angle = 3600 - x.rot / 6000;
  }
  host.put(OA12_DR_GROUP_BEGIN, group.length(), &group);
}

void PutBox(const int32_t (&box)[4], Oa12Context *c, HostFunctionTable *t) {
  t->HostPutDrawingRecord(OA12_DR_RECT, sizeof box, box, c->hostWord1, c->hostWord2);
}

// Light text on a light fill of the same scheme colour would vanish: its
// runs take the dark colour.
void DarkenVanishingText(Oa12Shape &shape) {
  Oa12TextData &text = shape.textBody;
  auto *paras = static_cast<Oa12Para *>(text.paragraphs.items);
  if ((text.textFlags & OA12_TEXT_HAS_TEXT) == 0 || paras == nullptr || text.paragraphs.count == 0) return;
  if ((shape.fontRef.fontRefFlags & OA12_FONTREF_COLOR) == 0 || shape.fontRef.fontColor.colorValue != kLt1) return;
  if ((shape.fill.fillFlags & OA12_FILLF_COLOR) == 0 || shape.fill.fillColor.colorValue != kLt1) return;
  for (uint32_t p = 0; p < text.paragraphs.count; ++p) {
    auto *runs = static_cast<Oa12Run *>(paras[p].runs.items);
    if (!paras[p].hasText || runs == nullptr) continue;
    for (uint32_t r = 0; r < paras[p].runs.count; ++r) {
      Oa12Color &colour = runs[r].charProps.textFill.fillColor;
      if (colour.colorValue == kLt1) colour.colorValue = kDk1;
    }
  }
}

void OutputDrawing(Oa12DiagramRecord *d, Oa12Context *c, HostFunctionTable *t) {
  Oa12Shape *const shape = c->currentShape;
  const Oa12ShapeFrame frame = c->shapeFrame;
  const uint16_t state = c->outputState;
  const int32_t box[4] = {frame.frameX, frame.frameY,
                          futClampToInt32(static_cast<int64_t>(frame.frameX) + frame.frameWidth),
                          futClampToInt32(static_cast<int64_t>(frame.frameY) + frame.frameHeight)};
  if ((d->flags & OA12_DIAGRAM_BACKGROUND) != 0) {
    const Oa12Line none{};
    Oa12OutputLine(&none, c, t);
    Oa12OutputFill(&d->background, c, t);
    PutBox(box, c, t);
  }
  TransformGroup placed = NewGroup(box[0], box[1], box[2], box[3]);
  Oa12GroupEntry &offset = placed.add(kFrameEntry);
  offset.offsetX = box[0];
  offset.offsetY = box[1];
  t->HostPutDrawingRecord(OA12_DR_GROUP_BEGIN, placed.length(), &placed, c->hostWord1, c->hostWord2);

  auto *shapes = static_cast<Oa12Shape *>(d->drawingShapes.items);
  const auto count = static_cast<int32_t>(d->drawingShapes.count);
  int32_t current = 0;
  for (int32_t i = 0; i < count; ++i) {
    // Hidden shapes still open the groups that begin at them.
    current = Oa12OutputDiagramGroups(&d->drawingGroups, current, i, t);
    if ((shapes[i].shapeFlags & OA12_SHAPE_HIDDEN) != 0) continue;
    c->outputState = OA12_OUTPUT_IDLE;
    Oa12OutputShape(nullptr, &shapes[i], c);
  }
  Oa12OutputDiagramGroups(&d->drawingGroups, current, count, t);
  t->HostPutDrawingRecord(OA12_DR_GROUP_END, 0, nullptr, c->hostWord1, c->hostWord2);

  if ((d->flags & OA12_DIAGRAM_OUTLINE) != 0) {
    const Oa12Fill none{};
    Oa12OutputLine(&d->wholeLine, c, t);
    Oa12OutputFill(&none, c, t);
    PutBox(box, c, t);
  }
  c->currentShape = shape;
  c->shapeFrame = frame;
  c->outputState = state;
}

}  // namespace

void oa12PrepareDiagramDrawing(Oa12DiagramRecord *d, Oa12Context *c) {
  oa12_hack_data data{d, c->hostId, 0};
  if (Oa12HackKnownBrokenSmartArt(&data)) Oa12HackRepairRotations(&data);
  auto *shapes = static_cast<Oa12Shape *>(d->drawingShapes.items);
  for (uint32_t i = 0; shapes != nullptr && i < d->drawingShapes.count; ++i) {
    Oa12Shape &shape = shapes[i];
    if ((shape.shapeFlags & OA12_SHAPE_HIDDEN) != 0) continue;
    if (shape.shapeKind <= OA12_KIND_PRESET_LAST) DarkenVanishingText(shape);  // no kind, or a preset
  }
  d->flags |= OA12_DIAGRAM_PREPARED;
}

extern "C" {

void Oa12OutputDiagram(Oa12DiagramRecord *d, Oa12Context *c, HostFunctionTable *t) {
  if (d == nullptr || c == nullptr || t == nullptr) return;
  // A drawing read with a shape is output whether or not every definition
  // part could be read.
  if ((d->flags & OA12_DIAGRAM_DRAWING) != 0 && d->drawingShapes.count != 0 && d->drawingShapes.items != nullptr) {
    if ((d->flags & OA12_DIAGRAM_PREPARED) == 0) oa12PrepareDiagramDrawing(d, c);
    OutputDrawing(d, c, t);
  } else if ((d->flags & OA12_DIAGRAM_DEFINITION) != 0) {
    oa12OutputDiagramDefinition(d, c, t);
  }
}

int32_t Oa12OutputDiagramGroups(Oa12Array *groups, int32_t current, int32_t next, HostFunctionTable *t) {
  if (groups == nullptr || t == nullptr) return current;
  const auto *g = static_cast<const Oa12Group *>(groups->items);
  const auto count = static_cast<int32_t>(groups->count);
  // Group 0, the spTree's, is never opened: the drawing's frame stands in for it.
  if (g == nullptr || current < 0 || current >= count) return current;
  const Oa12TableHost host(t);
  const int32_t entry = current;
  while (current >= 1 && next > g[current].last) {
    host.put(OA12_DR_GROUP_END);
    current = g[current].parent;
  }
  for (int32_t k = entry + 1; k < count && g[k].first <= next; ++k) {
    if (g[k].first < 0 || next > g[k].last) continue;
    OpenGroup(g[k], host);
    current = k;
  }
  return current;
}

}  // extern "C"
