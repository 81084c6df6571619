// Visual shape properties: transform, geometry, fill, line and soft edge.
#include "oa12_attr.h"
#include "oa12_context.h"
#include "oa12_fill.h"
#include "oa12_line.h"
#include "oa12_parse.h"
#include "oa12_parse_ids.h"
#include "oa12_parse_loop.h"
#include "oa12_path.h"

namespace {

// Reads the visual properties of a shape into an Oa12Shape. Oa12ParseSPPR runs the event loop, and
// ReadChild picks a reader by element id for children in the main namespace and skips the others.
// Bits in shapeFlags record what has been read, so the first fill, line, transform and effect list
// win and later ones are skipped. Geometry has no such bit: it is read only while shapeKind is 0.
constexpr uint32_t kSpPrGroups = Oa12GroupBit(kOa12GroupHost) | Oa12GroupBit(kOa12GroupMain) |
                                 Oa12GroupBit(kOa12GroupChart) | Oa12GroupBit(kOa12GroupPicture) |
                                 Oa12GroupBit(kOa12GroupHost2) | Oa12GroupBit(kOa12GroupDiagram) |
                                 Oa12GroupBit(kOa12GroupChartDrawing) | Oa12GroupBit(kOa12GroupDiagramDrawing);

// An inch is 914400 EMU or 1440 twips, and 914400 / 1440 is 635.
constexpr int32_t kEmuPerTwip = 635;

int32_t ReadSoftEdge(UTXMLReader *reader, Oa12Shape *shape) {
  Oa12Text rad;
  if (Oa12GetAttr(reader, kOa12GroupMain, "rad", &rad)) {
    const int32_t emu = Oa12TextNumber(rad);
    if (emu > 0) {
      shape->softEdgeRadius = emu / kEmuPerTwip;
      // The division drops the fraction: 600 EMU give 0 twips and no flag, while 12700 EMU, one
      // point, give 20.
      if (shape->softEdgeRadius != 0) shape->softEdgeFlags |= OA12_SOFTEDGE_RADIUS;
    }
  }
  return kOa12SkipChild;
}

int16_t ReadEffectList(UTXMLReader *reader, Oa12Shape *shape, O12TagStack *stack) {
  return Oa12ReadElement(
      reader, stack, [](const XmlTagRecord &tag) { return Oa12IsMain(tag, kOa12TagEffectLst); },
      [&](const XmlTagRecord &tag) -> int32_t {
        return Oa12IsMain(tag, kOa12TagSoftEdge) ? ReadSoftEdge(reader, shape) : kOa12SkipChild;
      });
}

// Reads a child whose presence bit is clear and sets the bit when it succeeds.
template <class Read>
int32_t ReadOnce(Oa12Shape *shape, uint32_t bit, Read read) {
  if (shape->shapeFlags & bit) return kOa12SkipChild;
  const int16_t status = read();
  // A failed read leaves the bit clear, and its status ends the caller's loop.
  if (status == 0) shape->shapeFlags |= bit;
  return status;
}

int32_t ReadChild(UTXMLReader *reader, const XmlTagRecord &tag, Oa12Shape *shape, Oa12Context *context) {
  if (tag.namespaceGroup != kOa12GroupMain) return kOa12SkipChild;
  // The first fill element wins, and none is read after a:grpFill.
  if (Oa12IsFillElement(tag)) {
    if (shape->shapeFlags & OA12_SHAPE_GROUP_FILL) return kOa12SkipChild;
    return ReadOnce(shape, OA12_SHAPE_FILL, [&] { return Oa12ParseFillElement(reader, tag, &shape->fill, context); });
  }
  switch (tag.elementId) {
    case kOa12TagLn:
      return ReadOnce(shape, OA12_SHAPE_LINE, [&] { return Oa12ParseLine(reader, &shape->line, context); });
    case kOa12TagGrpFill:
      // The mark is set only when no fill was read before it, so a fill that came first stays in
      // force.
      if ((shape->shapeFlags & (OA12_SHAPE_FILL | OA12_SHAPE_GROUP_FILL)) == 0) {
        shape->shapeFlags |= OA12_SHAPE_GROUP_FILL;
      }
      return kOa12SkipChild;
    case kOa12TagXfrm:
      return ReadOnce(shape, OA12_SHAPE_XFRM, [&] { return Oa12ParseXFRM(reader, &shape->xfrm, context); });
    case kOa12TagPrstGeom:
      // A preset with an unknown name leaves shapeKind at 0, so a geometry element that follows it
      // is still read.
      return shape->shapeKind == 0 ? Oa12ParsePRSTGEOM(reader, shape, context) : kOa12SkipChild;
    case kOa12TagCustGeom:
      return shape->shapeKind == 0 ? Oa12ParseCUSTGEOM(reader, shape, context) : kOa12SkipChild;
    case kOa12TagEffectLst:
      return ReadOnce(shape, OA12_SHAPE_EFFECTS, [&] { return ReadEffectList(reader, shape, &context->tagStack); });
    default:
      return kOa12SkipChild;
  }
}

}  // namespace

extern "C" int16_t Oa12ParseSPPR(UTXMLReader *reader, Oa12Shape *shape, Oa12Context *context) {
  if (reader == nullptr || shape == nullptr || context == nullptr) return 15;
  // A spPr start tag from any of the listed groups counts as the element itself, so one nested
  // inside ends the read with kOa12Misnested.
  auto own = [](const XmlTagRecord &tag) {
    return tag.elementId == kOa12TagSpPr && Oa12InGroups(kSpPrGroups, tag.namespaceGroup);
  };
  return Oa12ReadElement(reader, &context->tagStack, own,
                         [&](const XmlTagRecord &tag) { return ReadChild(reader, tag, shape, context); });
}
