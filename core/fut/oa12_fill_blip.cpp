// Reading picture fills: the blip's location in the package or its external
// link, its crop, stretch and tile, and its picture effects.
#include <algorithm>

#include "oa12_color.h"
#include "oa12_context_access.h"
#include "oa12_fill_internal.h"
#include "oa12_frame.h"
#include "oa12_parse_ids.h"
#include "oa12_parse_loop.h"
#include "pkg.h"

namespace {

// Turns a blipFill element into an Oa12BlipFill detail block. Oa12ParseBLIPFILL starts the block
// and keeps it locked while its child loop hands the elements to their readers: Oa12ParseBLIP
// finds the picture and its effects, the others take the crop, stretch and tile. Crop, stretch
// rectangle, tile and effects set bits in blipFlags, which tell a value read as zero from one that
// was absent. An element's attributes are read before its children, because the child loop moves
// the reader on.
constexpr int16_t kNoMemory = -102;
// Percentages come in thousandths of a percent, so 100000 stands for 100%.
constexpr int32_t kFullPercent = 100000;

// The drawing namespaces whose blipFill this reader takes: the host's,
// DrawingML main, picture, chart drawing and diagram drawing.
constexpr uint32_t kBlipFillGroups = Oa12GroupBit(kOa12GroupHost) | Oa12GroupBit(kOa12GroupMain) |
                                     Oa12GroupBit(kOa12GroupPicture) | Oa12GroupBit(kOa12GroupHost2) |
                                     Oa12GroupBit(kOa12GroupChartDrawing) | Oa12GroupBit(kOa12GroupDiagramDrawing);

// rotWithShape true (xsd:boolean) in any of the drawing namespaces.
bool RotatesWithShape(UTXMLReader *reader) {
  uint32_t group = 0, nameLength = 0, valueLength = 0;
  const uint16_t *name = nullptr, *value = nullptr;
  bool rotates = false;
  while (UTXMLGetNextAttribute(reader, &group, &name, &value, &nameLength, &valueLength) == UTXML_OK) {
    if (name == nullptr || value == nullptr || !Oa12InGroups(kBlipFillGroups, group)) continue;
    // The reported lengths are taken to include the terminator, hence the minus one; the test
    // keeps a length of 0 from wrapping round.
    const Oa12Text nameText{name, nameLength > 0 ? nameLength - 1 : 0};
    const Oa12Text valueText{value, valueLength > 0 ? valueLength - 1 : 0};
    if (Oa12TextEquals(nameText, "rotWithShape") && Oa12IsTrue(valueText)) rotates = true;
  }
  return rotates;
}

// The byte range of the embedded picture part. The record holds 32-bit
// offsets and lengths: a range it cannot carry is not recorded.
void ReadEmbed(const Oa12Text &id, Oa12BlipFill *blip, Oa12Context *context) {
  if (id.length == 0 || context->pkgFile == nullptr) return;
  IOBYTERANGE range{};
  // A part that cannot be found is not reported as an error: the range stays unset and parsing
  // goes on with the picture's effects.
  if (PKGGetFileRange(&range, id.units, context->pkgFile) != 0) return;
  if (!oa12TakeRange(range, &blip->rangeStart, &blip->rangeLength)) return;
  // This flag belongs to a recorded range, so it is set only after oa12TakeRange has accepted the
  // range.
  if (range.rangeWord != 0) blip->blipFlags |= OA12_BLIP_RANGE_WORD;
}

// The target of an external link relationship, kept with its terminator.
int16_t ReadLink(const Oa12Text &id, Oa12BlipFill *blip, Oa12Context *context) {
  if (id.length == 0 || context->pkgFile == nullptr) return 0;
  PKGRelAttr rel{};
  // Internal, unresolved or empty targets leave the picture without a link and count as success;
  // only a failed text copy is reported.
  if (PKGGetRelAttr(&rel, id.units, context->pkgFile) != 0 || rel.external != 1 || rel.targetUnits == 0) return 0;
  const Oa12Text target{rel.targetText, rel.targetUnits};
  if (Oa12CopyText(target, true, &blip->linkHandle, &blip->linkText) != 0) return kNoMemory;
  // Set last, once the text exists. The length leaves out the terminator, which CopyPicture adds
  // back when it duplicates the text.
  blip->linkLength = rel.targetUnits;
  return 0;
}

int32_t ReadDuotone(UTXMLReader *reader, Oa12BlipFill *blip, Oa12Context *context) {
  uint32_t read = 0;
  const int16_t status =
      Oa12ReadElement(reader, &context->tagStack, oa12MainElement(kOa12TagDuotone), [&](const XmlTagRecord &tag) {
        // The count test keeps the index at 0 or 1, so a third colour is skipped.
        if (!Oa12IsColorElement(tag) || read >= 2) return kOa12SkipChild;
        const int16_t colour = Oa12ParseColorType(reader, tag.elementId, &blip->duotone[read], context);
        if (colour == 0) ++read;
        return static_cast<int32_t>(colour);
      });
  // One colour alone is not a duotone: the first entry is then filled, but the flag stays clear.
  if (status == 0 && read == 2) blip->blipFlags |= OA12_BLIP_DUOTONE;
  return status;
}

// A colour change to a fully transparent copy of the same colour makes that
// colour transparent; any other change is not kept.
int32_t ReadColorChange(UTXMLReader *reader, Oa12BlipFill *blip, Oa12Context *context) {
  Oa12Color from{}, to{};
  const int16_t status =
      Oa12ReadElement(reader, &context->tagStack, oa12MainElement(kOa12TagClrChange), [&](const XmlTagRecord &tag) {
        if (Oa12IsMain(tag, kOa12TagClrFrom)) {
          return static_cast<int32_t>(
              Oa12ReadColorHolder(reader, context, kOa12TagClrFrom, kOa12TagClrFrom, &from, nullptr));
        }
        if (Oa12IsMain(tag, kOa12TagClrTo)) {
          return static_cast<int32_t>(Oa12ReadColorHolder(reader, context, kOa12TagClrTo, kOa12TagClrTo, &to, nullptr));
        }
        return kOa12SkipChild;
      });
  // For example, white to white with alpha 0 marks white as transparent. Both colours start
  // zeroed, so without a clrTo the alpha flag is clear and nothing is recorded.
  if (from.colorValue == to.colorValue && (to.colorFlags & OA12_CLR_ALPHA) != 0 && to.alpha == 0) {
    blip->transparentColor = from;
    blip->blipFlags |= OA12_BLIP_TRANSPARENT;
  }
  return status;
}

void ReadLuminance(UTXMLReader *reader, Oa12BlipFill *blip) {
  int32_t value = 0;
  if (Oa12AttrNumber(reader, "bright", &value)) {
    // Goes from thousandths of a percent to whole percent: 20000 gives 20, -2500 gives -2 because
    // the division truncates, and 150000 is held at 100.
    blip->brightness = std::clamp(value / 1000, -100, 100);
    blip->blipFlags |= OA12_BLIP_BRIGHTNESS;
  }
  if (Oa12AttrNumber(reader, "contrast", &value)) {
    blip->contrast = std::clamp(value / 1000, -100, 100);
    blip->blipFlags |= OA12_BLIP_CONTRAST;
  }
}

int32_t ReadBlipChild(UTXMLReader *reader, const XmlTagRecord &tag, Oa12BlipFill *blip, Oa12Context *context) {
  if (tag.namespaceGroup != kOa12GroupMain) return kOa12SkipChild;
  int32_t value = 0;
  switch (tag.elementId) {
    case kOa12TagAlphaModFix:
      if (Oa12AttrNumber(reader, "amt", &value)) {
        // Kept in the scale of the file, so 50000 means half.
        blip->alphaModAmount = std::clamp(value, 0, kFullPercent);
        blip->blipFlags |= OA12_BLIP_ALPHAMOD;
      }
      return kOa12SkipChild;
    case kOa12TagBiLevel:
      // A negative threshold is ignored rather than clamped, since clamping would turn it into a
      // real threshold of 0.
      if (Oa12AttrNumber(reader, "thresh", &value) && value >= 0) {
        // Stored in tenths of a percent: 50000 becomes 500, and the largest value is 1000.
        blip->biLevelThreshold = std::clamp(value, 0, kFullPercent) / 100;
        blip->blipFlags |= OA12_BLIP_BILEVEL;
      }
      return kOa12SkipChild;
    case kOa12TagLum:
      ReadLuminance(reader, blip);
      return kOa12SkipChild;
    case kOa12TagGrayscl:
      blip->blipFlags |= OA12_BLIP_GRAYSCALE;
      return kOa12SkipChild;
    case kOa12TagDuotone:
      return ReadDuotone(reader, blip, context);
    case kOa12TagClrChange:
      return ReadColorChange(reader, blip, context);
    default:
      return kOa12SkipChild;
  }
}

int32_t ReadStretch(UTXMLReader *reader, Oa12BlipFill *blip, Oa12Context *context) {
  return Oa12ReadElement(reader, &context->tagStack, oa12MainElement(kOa12TagStretch),
                         [&](const XmlTagRecord &tag) -> int32_t {
                           if (!Oa12IsMain(tag, kOa12TagFillRect)) return kOa12SkipChild;
                           // Set even when no side is given, so an empty fillRect still differs
                           // from a stretch without one.
                           blip->blipFlags |= OA12_BLIP_FILLRECT;
                           oa12ReadSides(reader, blip->fillRect);
                           return 0;
                         });
}

int32_t ReadBlipFillChild(UTXMLReader *reader, const XmlTagRecord &tag, Oa12BlipFill *blip, Oa12Context *context) {
  if (tag.namespaceGroup != kOa12GroupMain) return kOa12SkipChild;
  switch (tag.elementId) {
    case kOa12TagBlip:
      return Oa12ParseBLIP(reader, blip, context);
    case kOa12TagSrcRect:
      blip->blipFlags |= OA12_BLIP_SRCRECT;
      oa12ReadSides(reader, blip->srcRect);
      return 0;
    case kOa12TagStretch:
      return ReadStretch(reader, blip, context);
    case kOa12TagTile:
      return Oa12ParseTILE(reader, blip, context);
    default:
      return kOa12SkipChild;
  }
}

}  // namespace

extern "C" {

int16_t Oa12ParseBLIPFILL(UTXMLReader *reader, Oa12Fill *fill, Oa12Context *context) {
  if (reader == nullptr || fill == nullptr || context == nullptr) return 15;
  void *detail = nullptr;
  const int16_t started = oa12StartDetailFill(fill, OA12_FILL_BLIP, sizeof(Oa12BlipFill), &detail);
  // Comes after oa12StartDetailFill, which may clear fillFlags through Oa12DestroyFill, and before
  // the failure check, so the record keeps the flag even when it gets no block.
  if (RotatesWithShape(reader)) fill->fillFlags |= OA12_FILLF_ROT_WITH_SHAPE;
  if (started != 0) return started;
  auto *blip = static_cast<Oa12BlipFill *>(detail);
  // The element may belong to any of the accepted namespaces, such as the picture one, so the test
  // from oa12MainElement would be too narrow.
  auto own = [](const XmlTagRecord &tag) {
    return tag.elementId == kOa12TagBlipFill && Oa12InGroups(kBlipFillGroups, tag.namespaceGroup);
  };
  const int16_t status = Oa12ReadElement(reader, &context->tagStack, own, [&](const XmlTagRecord &tag) {
    return ReadBlipFillChild(reader, tag, blip, context);
  });
  // The block stays locked until here because blip points into it. On failure the details read so
  // far remain in the fill, for Oa12DestroyFill to release.
  oa12EndDetail(*fill);
  return status;
}

int16_t Oa12ParseBLIP(UTXMLReader *reader, Oa12BlipFill *blip, Oa12Context *context) {
  if (reader == nullptr || blip == nullptr || context == nullptr) return 15;
  Oa12Text id;
  // An embedded picture takes precedence: when embed is present, link is not looked at, even if
  // the part is not found.
  if (Oa12GetAttr(reader, UTXML_GROUP_RELATIONSHIPS, "embed", &id)) {
    ReadEmbed(id, blip, context);
  } else if (Oa12GetAttr(reader, UTXML_GROUP_RELATIONSHIPS, "link", &id)) {
    const int16_t linked = ReadLink(id, blip, context);
    // Running out of memory for the link text ends the parse before the effects are read.
    if (linked != 0) return linked;
  }
  return Oa12ReadElement(reader, &context->tagStack, oa12MainElement(kOa12TagBlip),
                         [&](const XmlTagRecord &tag) { return ReadBlipChild(reader, tag, blip, context); });
}

int16_t Oa12ParseTILE(UTXMLReader *reader, Oa12BlipFill *blip, Oa12Context *) {
  if (reader == nullptr || blip == nullptr) return 15;
  blip->blipFlags |= OA12_BLIP_TILE;
  int32_t emu = 0;
  // Offsets go from EMU to twips: one inch is 914400 EMU or 1440 twips. An absent offset keeps its
  // earlier value, which is 0 in a fresh block.
  if (Oa12AttrNumber(reader, "tx", &emu)) blip->tileOffsetX = oa12EmuToTwips(emu);
  if (Oa12AttrNumber(reader, "ty", &emu)) blip->tileOffsetY = oa12EmuToTwips(emu);
  return 0;
}

}  // extern "C"
