// The style attribute of VML shapes: its CSS-like declarations read into a
// VMLStyle, lengths in twips and angles in tenths of a degree.
#include "fut_numbers.h"
#include "vml_internal.h"

namespace {

enum Property : uint32_t {
  kUnknown = 0,
  kVisibility = 1,
  kTop = 2,
  kMarginTop = 3,
  kCenterY = 4,
  kLeft = 5,
  kMarginLeft = 6,
  kCenterX = 7,
  kWidth = 8,
  kHeight = 9,
  kZIndex = 10,
  kRotation = 11,
  kFlip = 12,
  kPosition = 13,
  kPositionHorizontal = 15,
  kPositionHorizontalRelative = 16,
  kPositionVertical = 17,
  kPositionVerticalRelative = 18,
  kWrapDistanceBottom = 23,
  kWrapDistanceLeft = 24,
  kWrapDistanceRight = 25,
  kWrapDistanceTop = 26,
  kLayoutFlow = 34,
  kFitShapeToText = 36,
  kLayoutFlowAlt = 38,
  kTextAnchor = 47,
  kTopPercent = 52,
  kLeftPercent = 55,
};

// Every property a writer is known to use; those without an effect are
// passed over like names that are not here. Sorted by name in byte order.
const XmlTagMapEntry kProperties[55] = {
    {7, 0, "center-x"},
    {4, 0, "center-y"},
    {27, 0, "direction"},
    {12, 0, "flip"},
    {28, 0, "font"},
    {29, 0, "font-family"},
    {30, 0, "font-size"},
    {31, 0, "font-style"},
    {32, 0, "font-variant"},
    {33, 0, "font-weight"},
    {9, 0, "height"},
    {34, 0, "layout-flow"},
    {5, 0, "left"},
    {19, 0, "margin-bottom"},
    {6, 0, "margin-left"},
    {20, 0, "margin-right"},
    {3, 0, "margin-top"},
    {35, 0, "mso-direction-alt"},
    {36, 0, "mso-fit-shape-to-text"},
    {37, 0, "mso-fit-text-to-shape"},
    {53, 0, "mso-height-relative"},
    {38, 0, "mso-layout-flow-alt"},
    {55, 0, "mso-left-percent"},
    {39, 0, "mso-next-textbox"},
    {15, 0, "mso-position-horizontal"},
    {16, 0, "mso-position-horizontal-relative"},
    {17, 0, "mso-position-vertical"},
    {18, 0, "mso-position-vertical-relative"},
    {40, 0, "mso-rotate"},
    {41, 0, "mso-text-scale"},
    {42, 0, "mso-text-shadow"},
    {52, 0, "mso-top-percent"},
    {14, 0, "mso-width-percent"},
    {54, 0, "mso-width-relative"},
    {23, 0, "mso-wrap-distance-bottom"},
    {24, 0, "mso-wrap-distance-left"},
    {25, 0, "mso-wrap-distance-right"},
    {26, 0, "mso-wrap-distance-top"},
    {21, 0, "mso-wrap-edited"},
    {22, 0, "mso-wrap-mode"},
    {13, 0, "position"},
    {11, 0, "rotation"},
    {43, 0, "text-decoration"},
    {2, 0, "top"},
    {44, 0, "v-rotate-letters"},
    {45, 0, "v-same-letter-heights"},
    {46, 0, "v-text-align"},
    {47, 0, "v-text-anchor"},
    {48, 0, "v-text-kern"},
    {49, 0, "v-text-reverse"},
    {51, 0, "v-text-spacing"},
    {50, 0, "v-text-spacing-mode"},
    {1, 0, "visibility"},
    {8, 0, "width"},
    {10, 0, "z-index"},
};

constexpr uint32_t kHidden = 2;  // of the visibility keywords
const XmlTagMapEntry kVisibilities[4] = {
    {1, 0, "collapse"},
    {kHidden, 0, "hidden"},
    {3, 0, "inherit"},
    {4, 0, "visible"},
};

const XmlTagMapEntry kPositions[3] = {{1, 0, "absolute"}, {2, 0, "relative"}, {0, 0, "static"}};

const XmlTagMapEntry kHorizontalPositions[6] = {
    {0, 0, "absolute"}, {128, 0, "center"}, {1, 0, "inside"}, {1, 0, "left"}, {4, 0, "outside"}, {4, 0, "right"},
};

// "outside" is at the top here, unlike its horizontal counterpart.
const XmlTagMapEntry kVerticalPositions[6] = {
    {0, 0, "absolute"}, {4, 0, "bottom"}, {128, 0, "center"}, {1, 0, "inside"}, {1, 0, "outside"}, {1, 0, "top"},
};

const XmlTagMapEntry kLayoutFlows[4] = {
    {0, 0, "horizontal"},
    {2, 0, "horizontal-ideographic"},
    {1, 0, "vertical"},
    {3, 0, "vertical-ideographic"},
};

const XmlTagMapEntry kLayoutFlowsAlt[1] = {{kVmlFlowBottomToTop, 0, "bottom-to-top"}};

// The low byte anchors vertically, 0x2000 centres horizontally; the
// baseline forms are their plain ones.
const XmlTagMapEntry kTextAnchors[10] = {
    {0x20, 0, "bottom"},
    {0x20, 0, "bottom-baseline"},
    {0x2020, 0, "bottom-center"},
    {0x2020, 0, "bottom-center-baseline"},
    {0x40, 0, "middle"},
    {0x2040, 0, "middle-center"},
    {0x10, 0, "top"},
    {0x10, 0, "top-baseline"},
    {0x2010, 0, "top-center"},
    {0x2010, 0, "top-center-baseline"},
};

// Radians to tenths of a degree: x 1800 / pi, as 180000000 / 314159.
constexpr int32_t kRadianFactor = 180000000;
constexpr int64_t kRadianDivisor = 314159;

// The value of a declaration: its text up to the end of the whole attribute.
struct Value {
  const uint16_t *text;
  uint32_t length;
};

uint32_t readLength(const Value &v, int32_t *field) {
  VMLValue number{};
  uint32_t used = 0;
  VMLParseNumber(&number, v.text, v.length, &used);
  // A unit without a twips conversion leaves the field as it was.
  VMLConvertToTwips(&number, field);
  return used;
}

int32_t rotationOf(const VMLValue &n, int32_t previous) {
  const int64_t integer = n.number.integer;
  switch (n.kind) {
    case kVmlValueUnsigned:
    case kVmlValueSigned:
    case kVmlValueDegrees:
      return futClampToInt32(integer * 10);
    case kVmlValueDecimal: {
      const VMLDecimal tenths = VMLMulDecimal(10, &n.number.decimal);
      return VMLDecimalToLong(&tenths);
    }
    case kVmlValueGrads:
      return futClampToInt32(integer * 9);
    case kVmlValueRadians: {
      const VMLDecimal scaled = VMLMulDecimal(kRadianFactor, &n.number.decimal);
      return futClampToInt32(VMLDecimalToInt64(&scaled) / kRadianDivisor);
    }
    case kVmlValueFd:
      // 16.16 degrees: steps of half a degree.
      return futClampToInt32(static_cast<int64_t>(n.number.integer >> 15) * 5);
    default:
      return previous;
  }
}

// Where the ';' or NUL that ends the value stands, calling `each` for every
// character before it.
template <class Each>
uint32_t scanValue(const Value &v, Each each) {
  uint32_t i = 0;
  for (; i < v.length && v.text[i] && v.text[i] != ';'; ++i) each(v.text[i]);
  return i;
}

uint32_t keyword(const Value &v, const XmlTagMapEntry *table, uint32_t count, uint32_t *out) {
  uint32_t used = 0;
  return VMLLookupKeyword(out, v.text, v.length, table, count, &used) == 0 ? used : 0;
}

// Runs a property on its value; the characters of the value it used.
uint32_t apply(uint32_t property, const Value &v, VMLStyle *s) {
  uint32_t word = 0;
  switch (property) {
    case kVisibility: {
      const uint32_t used = keyword(v, kVisibilities, 4, &word);
      if (used && word == kHidden) s->flags |= kVmlStyleHidden;
      return used;
    }
    case kTop:
    case kMarginTop:
    case kCenterY:
      s->flags |= property == kTop ? kVmlStyleTop : property == kMarginTop ? kVmlStyleMarginTop : kVmlStyleCenterY;
      return readLength(v, &s->y);
    case kLeft:
    case kMarginLeft:
    case kCenterX:
      s->flags |= property == kLeft ? kVmlStyleLeft : property == kMarginLeft ? kVmlStyleMarginLeft : kVmlStyleCenterX;
      return readLength(v, &s->x);
    case kWidth:
      s->flags |= kVmlStyleWidth;
      return readLength(v, &s->width);
    case kHeight:
      s->flags |= kVmlStyleHeight;
      return readLength(v, &s->height);
    case kZIndex:
      s->flags |= kVmlStyleZIndex;
      return readLength(v, &s->zIndex);
    case kRotation: {
      VMLValue n{};
      uint32_t used = 0;
      VMLParseNumber(&n, v.text, v.length, &used);
      s->rotation = rotationOf(n, s->rotation);
      s->flags |= kVmlStyleRotation;
      return used;
    }
    case kFlip:
      return scanValue(v, [s](uint16_t c) {
        if (c == 'x') s->flags |= kVmlStyleFlipX;
        if (c == 'y') s->flags |= kVmlStyleFlipY;
      });
    case kPosition: {
      const uint32_t used = keyword(v, kPositions, 3, &word);
      if (used) s->position = static_cast<uint16_t>(word);
      return used;
    }
    case kPositionHorizontal:
    case kPositionVertical: {
      const bool horizontal = property == kPositionHorizontal;
      uint32_t *align = horizontal ? &s->horizontalAlign : &s->verticalAlign;
      const uint32_t used = keyword(v, horizontal ? kHorizontalPositions : kVerticalPositions, 6, align);
      // A length in place of a keyword positions the shape; no x or y flag.
      return used ? used : readLength(v, horizontal ? &s->x : &s->y);
    }
    case kPositionHorizontalRelative:
      return keyword(v, kVmlHorizontalRelative, 8, &s->horizontalRelative);
    case kPositionVerticalRelative:
      return keyword(v, kVmlVerticalRelative, 8, &s->verticalRelative);
    case kWrapDistanceBottom:
      s->flags |= kVmlStyleWrapBottom;
      return readLength(v, &s->wrapBottom);
    case kWrapDistanceLeft:
      s->flags |= kVmlStyleWrapLeft;
      return readLength(v, &s->wrapLeft);
    case kWrapDistanceRight:
      s->flags |= kVmlStyleWrapRight;
      return readLength(v, &s->wrapRight);
    case kWrapDistanceTop:
      s->flags |= kVmlStyleWrapTop;
      return readLength(v, &s->wrapTop);
    case kLayoutFlow: {
      // The alternate flow, once given, wins over any later plain one.
      if (s->flags & kVmlStyleLayoutFlow) return 0;
      const uint32_t used = keyword(v, kLayoutFlows, 4, &word);
      if (used) s->layoutFlow = static_cast<uint16_t>(word), s->flags |= kVmlStyleLayoutFlow;
      return used;
    }
    case kFitShapeToText:
      return scanValue(v, [s](uint16_t c) {
        if (c == 't') s->flags |= kVmlStyleFitShapeToText;
      });
    case kLayoutFlowAlt: {
      const uint32_t used = keyword(v, kLayoutFlowsAlt, 1, &word);
      if (used) s->layoutFlow = static_cast<uint16_t>(word), s->flags |= kVmlStyleLayoutFlow;
      return used;
    }
    case kTextAnchor: {
      const uint32_t used = keyword(v, kTextAnchors, 10, &s->textAnchor);
      if (used) s->flags |= kVmlStyleTextAnchor;
      return used;
    }
    case kTopPercent:
      s->layoutFlags |= VML_LAYOUT_TOP_PERCENT;
      return readLength(v, &s->topPercent);
    case kLeftPercent:
      s->layoutFlags |= VML_LAYOUT_LEFT_PERCENT;
      return readLength(v, &s->leftPercent);
    default:
      return 0;
  }
}

}  // namespace

int16_t VMLParseStyle(VMLStyle *style, const uint16_t *text, uint32_t length, VMLState *) {
  if (!style || !text) return 0;
  // The declarations end at the reported length or at a NUL before it.
  uint32_t end = 0;
  while (end < length && text[end]) ++end;
  uint32_t at = 0;
  while (at < end) {
    at += VMLCountWhitespace(text + at, end - at);
    if (at == end) break;
    uint16_t name[64];
    const uint32_t run = VMLCopyWord(text + at, end - at, VMLIsKeywordChar, 0, name, 64);
    // A name that the text ends on has no value to read.
    if (at + run == end) break;
    uint32_t property = kUnknown;
    if (run > 0 && run < 64) UTXMLFindStringInMap(name, kProperties, 55, &property);
    at += run;
    while (at < end && text[at] != ':' && text[at] != ';') ++at;
    if (at < end && text[at] == ':') ++at;
    at += apply(property, Value{text + at, end - at}, style);
    // Whatever follows the value (an !important, say) goes with it.
    while (at < end && text[at] != ';') ++at;
    if (at < end) ++at;
  }
  return 0;
}
