// Transforms: rotation, flips, offset and extent, child offset and extent.
#include "oa12_attr.h"
#include "oa12_context.h"
#include "oa12_parse.h"
#include "oa12_parse_ids.h"
#include "oa12_parse_loop.h"

namespace {

// Reads a transform into an Oa12Xfrm: rotation and flips from the attributes of the tag on top of
// the stack, then offsets and extents from the children. Oa12ParseXFRM reads the attributes before
// its loop, which moves the reader on to the next tag. An absent rotation or flip leaves its field
// unchanged.
constexpr uint32_t kXfrmGroups = Oa12GroupBit(kOa12GroupHost) | Oa12GroupBit(kOa12GroupMain) |
                                 Oa12GroupBit(kOa12GroupHost2) | Oa12GroupBit(kOa12GroupChartDrawing) |
                                 Oa12GroupBit(kOa12GroupDiagramDrawing);

// Rotation into 0..21600000; a negative whole turn lands on 21600000.
int32_t NormaliseRotation(int32_t r) {
  // The remainder keeps the sign of r, hence the addition: -5400000 becomes 16200000.
  if (r < 0) return r % OA12_ROT_FULL + OA12_ROT_FULL;
  // Exactly one full turn is kept as it is, while 27000000 becomes 5400000.
  if (r > OA12_ROT_FULL) return r % OA12_ROT_FULL;
  return r;
}

void ReadExtent(UTXMLReader *reader, const char *name, uint32_t *out) {
  int32_t v = 0;
  // The field is unsigned, so a negative extent is stored as 0 instead of wrapping round to a huge
  // size.
  if (Oa12AttrNumber(reader, name, &v)) *out = v < 0 ? 0u : static_cast<uint32_t>(v);
}

}  // namespace

extern "C" int16_t Oa12ParseOFF(UTXMLReader *reader, int32_t *pair) {
  if (reader == nullptr || pair == nullptr) return 0;
  Oa12AttrNumber(reader, "x", &pair[0]);
  Oa12AttrNumber(reader, "y", &pair[1]);
  return 0;
}

extern "C" int16_t Oa12ParseEXT(UTXMLReader *reader, uint32_t *pair) {
  if (reader == nullptr || pair == nullptr) return 0;
  ReadExtent(reader, "cx", &pair[0]);
  ReadExtent(reader, "cy", &pair[1]);
  return 0;
}

extern "C" int16_t Oa12ParseXFRM(UTXMLReader *reader, Oa12Xfrm *xfrm, Oa12Context *context) {
  if (reader == nullptr || xfrm == nullptr || context == nullptr) return 15;
  const XmlTagRecord *start = Oa12CurrentTag(context->tagStack);
  const uint32_t group = start != nullptr ? start->namespaceGroup : 0;
  if (Oa12InGroups(kXfrmGroups, group)) {
    Oa12Text value;
    if (Oa12GetAttr(reader, group, "rot", &value)) xfrm->rot = NormaliseRotation(Oa12TextNumber(value));
    if (Oa12GetAttr(reader, group, "flipH", &value) && Oa12IsTrue(value)) xfrm->xfrmFlags |= OA12_XFRM_FLIPH;
    if (Oa12GetAttr(reader, group, "flipV", &value) && Oa12IsTrue(value)) xfrm->xfrmFlags |= OA12_XFRM_FLIPV;
  }
  auto own = [](const XmlTagRecord &tag) {
    return tag.elementId == kOa12TagXfrm && Oa12InGroups(kXfrmGroups, tag.namespaceGroup);
  };
  return Oa12ReadElement(reader, &context->tagStack, own, [&](const XmlTagRecord &tag) -> int32_t {
    if (tag.namespaceGroup != kOa12GroupMain) return kOa12SkipChild;
    switch (tag.elementId) {
      case kOa12TagOff:
        // The address stands for a pair: pair[1] is written to the field right after offX, so the
        // two must stay next to each other in Oa12Xfrm. The same goes for the other three cases.
        Oa12ParseOFF(reader, &xfrm->offX);
        break;
      case kOa12TagChOff:
        Oa12ParseOFF(reader, &xfrm->chOffX);
        break;
      case kOa12TagExt:
        Oa12ParseEXT(reader, &xfrm->extCx);
        break;
      case kOa12TagChExt:
        Oa12ParseEXT(reader, &xfrm->chExtCx);
        break;
      default:
        break;
    }
    // Only attributes are taken, so known and unknown children alike are skipped through their end
    // tags.
    return kOa12SkipChild;
  });
}
