// Reading colour elements and colour mappings.
#include <algorithm>
#include <cstdint>
#include <initializer_list>

#include "oa12_attr.h"
#include "oa12_color.h"
#include "oa12_color_tables.h"
#include "oa12_context.h"
#include "oa12_parse_ids.h"
#include "oa12_parse_loop.h"

// Turns colour elements into Oa12Color records, which keep a base value and the transforms apart;
// the arithmetic is not done here. Oa12ReadColorHolder looks through a holder's children and hands
// a colour element to Oa12ParseColorType, which reads the value from the element's attributes
// first and then its transform children, each setting a field and its flags. This function serves
// twice, to pick the colour among the children and to tell the reading loop which element is its
// own. Oa12ParseColorMap works separately, on attributes alone, and resolves scheme names through
// the theme.
bool Oa12IsColorElement(const XmlTagRecord &tag) {
  if (tag.namespaceGroup != kOa12GroupMain) return false;
  switch (tag.elementId) {
    case kOa12TagHslClr:
    case kOa12TagPrstClr:
    case kOa12TagSchemeClr:
    case kOa12TagScrgbClr:
    case kOa12TagSrgbClr:
    case kOa12TagSysClr:
      return true;
    default:
      return false;
  }
}

namespace {

int32_t NumberAttr(UTXMLReader *reader, const char *name, int32_t absent) {
  int32_t value = absent;
  Oa12AttrNumber(reader, name, &value);
  return value;
}

// Brings hue to tenths of a degree and the others to thousandths: hue 7200000 gives 1200, sat
// 50000 gives 500. A missing lum counts as full, so an element without attributes comes out white.
void ReadHsl(UTXMLReader *reader, Oa12Color *colour) {
  const int32_t hue = std::clamp(NumberAttr(reader, "hue", 0) / 6000, 0, 3600);
  const int32_t sat = std::clamp(NumberAttr(reader, "sat", 0) / 100, 0, 1000);
  const int32_t lum = std::clamp(NumberAttr(reader, "lum", 100000) / 100, 0, 1000);
  colour->colorValue = Oa12ConvertHSLtoRGB(hue, sat, lum);
}

// Each channel is a linear share that the table lookup turns into a byte, red lowest: r 100000
// with g and b absent gives 0x000000FF.
void ReadScrgb(UTXMLReader *reader, Oa12Color *colour) {
  colour->colorValue = Oa12ScrgbByte(NumberAttr(reader, "r", 0)) | Oa12ScrgbByte(NumberAttr(reader, "g", 0)) << 8 |
                       Oa12ScrgbByte(NumberAttr(reader, "b", 0)) << 16;
}

// The value of the colour element's own attributes; an absent or unknown
// value, or an srgbClr value that is not six hex digits, leaves it unchanged.
void ReadValue(UTXMLReader *reader, uint32_t elementId, Oa12Color *colour) {
  // These two kinds spread their value over several attributes, so they are handled before val is
  // looked for.
  if (elementId == kOa12TagHslClr) return ReadHsl(reader, colour);
  if (elementId == kOa12TagScrgbClr) return ReadScrgb(reader, colour);
  Oa12Text val;
  if (!Oa12GetAttr(reader, kOa12GroupMain, "val", &val)) return;
  uint32_t value = 0;
  switch (elementId) {
    case kOa12TagPrstClr:
      if (Oa12FindPresetColor(val, &value)) colour->colorValue = value;
      break;
    case kOa12TagSchemeClr:
      if (Oa12FindSchemeSlot(val, &value)) colour->colorValue = value;
      break;
    case kOa12TagSrgbClr:
      if (UTXMLGetRGBColor(val.units, &value) == UTXML_OK) colour->colorValue = value;
      break;
    case kOa12TagSysClr:
      // Only these two system colours are known here; another name keeps the value the caller had
      // in the record.
      if (Oa12TextEquals(val, "window")) colour->colorValue = 0x00FFFFFF;
      if (Oa12TextEquals(val, "windowText")) colour->colorValue = 0;
      break;
    default:
      break;
  }
}

// One row for each transform element. The divisor is applied before the limits, so clampShare and
// nonNegative act on the stored unit, not on the document's number.
struct TransformRule {
  uint32_t id;
  int32_t Oa12Color::*field;
  uint32_t flags;
  int32_t divisor;
  bool clampShare;   // 0..100000
  bool nonNegative;  // a negative factor becomes 0
};

// With these divisors a lumMod of 75000 is stored as 750 and a hueOff of 5400000 as 900, while
// tint, shade and alpha keep the document's scale. The hue, saturation and luminance rows also set
// OA12_CLR_HSL, without which Oa12CalculateColor returns before its HSL steps.
constexpr TransformRule kTransforms[] = {
    {kOa12TagTint, &Oa12Color::tint, OA12_CLR_TINT, 1, true, false},
    {kOa12TagShade, &Oa12Color::shade, OA12_CLR_SHADE, 1, true, false},
    {kOa12TagAlpha, &Oa12Color::alpha, OA12_CLR_ALPHA, 1, true, false},
    {kOa12TagHueMod, &Oa12Color::hueMod, OA12_CLR_HUEMOD | OA12_CLR_HSL, 100, false, true},
    {kOa12TagHueOff, &Oa12Color::hueOff, OA12_CLR_HUEOFF | OA12_CLR_HSL, 6000, false, false},
    {kOa12TagLumMod, &Oa12Color::lumMod, OA12_CLR_LUMMOD | OA12_CLR_HSL, 100, false, true},
    {kOa12TagLumOff, &Oa12Color::lumOff, OA12_CLR_LUMOFF | OA12_CLR_HSL, 100, false, false},
    {kOa12TagSatMod, &Oa12Color::satMod, OA12_CLR_SATMOD | OA12_CLR_HSL, 100, false, true},
    {kOa12TagSatOff, &Oa12Color::satOff, OA12_CLR_SATOFF | OA12_CLR_HSL, 100, false, false},
};

// A transform without a readable val sets no flag and so has no effect. If the same one occurs
// twice, the later value replaces the earlier; the order of different transforms is not kept.
int32_t ReadTransform(UTXMLReader *reader, const XmlTagRecord &tag, Oa12Color *colour) {
  if (tag.namespaceGroup != kOa12GroupMain) return kOa12SkipChild;
  for (const TransformRule &rule : kTransforms) {
    if (rule.id != tag.elementId) continue;
    int32_t v = 0;
    if (Oa12AttrNumber(reader, "val", &v)) {
      v /= rule.divisor;
      if (rule.clampShare) v = std::clamp(v, 0, 100000);
      if (rule.nonNegative && v < 0) v = 0;
      colour->*rule.field = v;
      colour->colorFlags |= rule.flags;
    }
    return 0;  // attributes only: the loop pops its end tag
  }
  return kOa12SkipChild;
}

}  // namespace

extern "C" int16_t Oa12ParseColorType(UTXMLReader *reader, uint32_t elementId, Oa12Color *colour,
                                      Oa12Context *context) {
  if (reader == nullptr || colour == nullptr || context == nullptr) return 15;
  // Clearing the flags disables transforms left from an earlier use of the record. colorValue is
  // not cleared, so the caller's value remains as the default when ReadValue finds nothing it
  // knows.
  colour->colorFlags = 0;
  ReadValue(reader, elementId, colour);
  return Oa12ReadElement(reader, &context->tagStack, Oa12IsColorElement,
                         [&](const XmlTagRecord &tag) { return ReadTransform(reader, tag, colour); });
}

// The holder may go by either of two ids in ownGroup. colourRead is only ever set to true, so the
// caller must start it as false. With several colour children the last one read stands.
int16_t Oa12ReadColorHolder(UTXMLReader *reader, Oa12Context *context, uint32_t ownA, uint32_t ownB, Oa12Color *colour,
                            bool *colourRead, uint32_t ownGroup) {
  auto own = [&](const XmlTagRecord &tag) {
    return tag.namespaceGroup == ownGroup && (tag.elementId == ownA || tag.elementId == ownB);
  };
  return Oa12ReadElement(reader, &context->tagStack, own, [&](const XmlTagRecord &tag) -> int32_t {
    if (!Oa12IsColorElement(tag)) return kOa12SkipChild;
    const int16_t status = Oa12ParseColorType(reader, tag.elementId, colour, context);
    if (status == 0 && colourRead != nullptr) *colourRead = true;
    return status;
  });
}

extern "C" int16_t Oa12ParseColorMap(UTXMLReader *reader, Oa12Color *map, Oa12Context *context) {
  if (reader == nullptr || map == nullptr) return 0;
  uint32_t group = 0, nameLength = 0, valueLength = 0;
  const uint16_t *name = nullptr, *value = nullptr;
  while (UTXMLGetNextAttribute(reader, &group, &name, &value, &nameLength, &valueLength) == UTXML_OK) {
    // The reported length is one more than the text's; a length of 0 is kept at 0 because
    // subtracting would wrap around.
    const Oa12Text nameText{name, nameLength > 0 ? nameLength - 1 : 0};
    const Oa12Text valueText{value, valueLength > 0 ? valueLength - 1 : 0};
    uint32_t entry = 0, slot = 0;
    if (name == nullptr || value == nullptr || !Oa12FindSchemeSlot(nameText, &entry) ||
        !Oa12FindSchemeSlot(valueText, &slot)) {
      continue;
    }
    // An attribute bg1 with the value lt1 puts the theme's lt1 colour into the bg1 entry. The
    // scheme bit is removed for the index but left on the slot that is looked up, and map must
    // have room for the highest slot.
    Oa12GetThemeColor(slot, &map[entry & ~OA12_COLOR_SCHEME].colorValue, context);
  }
  // Runs after the attributes, so these four entries come straight from the theme even if an
  // attribute named one of them.
  for (uint32_t slot : {OA12_SLOT_LT1, OA12_SLOT_LT2, OA12_SLOT_DK1, OA12_SLOT_DK2}) {
    Oa12GetThemeColor(OA12_COLOR_SCHEME | slot, &map[slot].colorValue, context);
  }
  return 0;
}
