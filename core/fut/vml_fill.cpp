// Fill and outline of VML shape elements: the v:fill and v:stroke readers,
// and the brush, pen and line ends that every element but a group sends at
// its end, with the gradient or image fill its brush names. While a
// shapetype is read for inheritance every value its shape gave stays.
#include <cmath>
#include <cstring>

#include "fut_numbers.h"
#include "oa12_frame.h"
#include "vml_internal.h"

namespace {

constexpr uint32_t kPenProperty = 274;
constexpr uint32_t kStartEndProperty = 276;
constexpr uint32_t kEndEndProperty = 277;
constexpr uint32_t kSecondColourProperty = 264;
constexpr uint32_t kImageFrameProperty = 271;
constexpr uint32_t kGradientCode = 177;
// This replaces the whole pen style, cap and join bits included. It lies outside the dash kinds 0
// to 4, so no dash style can be mistaken for it.
constexpr uint32_t kPenNone = 5;
// The three masks split the pen style into separate fields. The values in kDashStyles, kEndCaps
// and kJoinStyles must stay within their own mask, or replaceBits cuts them off.
constexpr uint32_t kDashBits = 0xF;
constexpr uint32_t kCapBits = 0xF00;
constexpr uint32_t kJoinBits = 0xF000;
constexpr uint32_t kArrowGiven = 6;
constexpr uint32_t kFocusFlag = 0x80000000u;
constexpr uint32_t kLinkFlagSource = 2;  // HostPutReference flag of a linked src
constexpr uint32_t kKindImageFill = 8;
constexpr uint32_t kFlagImageFill = 16;
constexpr uint32_t kTiled = 3;

// Brush styles are the numbers sent in the brush record, fill types the ones kept in the shape
// state. They differ, a gradient being 6 in one and 1 in the other, so VMLOutputFillAndLine
// translates between them.
enum BrushStyle : uint32_t { kBrushSolid = 0, kBrushNone = 1, kBrushGradient = 6, kBrushImage = 8 };
enum FillType : uint32_t { kFillSolid = 0, kFillGradient, kFillRadial, kFillTile, kFillPattern, kFillFrame };

// These repeat codes of kVmlAttributes and must change together with that table.
enum FillAttribute : uint32_t {
  kAttrType = 19,
  kAttrOpacity = 20,
  kAttrStartArrow = 26,
  kAttrStartArrowWidth = 27,
  kAttrStartArrowLength = 28,
  kAttrEndArrow = 29,
  kAttrEndArrowWidth = 30,
  kAttrEndArrowLength = 31,
  kAttrSrc = 42,
  kAttrOn = 48,
  kAttrWeight = 49,
  kAttrColor = 50,
  kAttrJoinStyle = 53,
  kAttrEndCap = 54,
  kAttrDashStyle = 55,
  kAttrColor2 = 60,
  kAttrAngle = 63,
  kAttrFocus = 66,
  kAttrFocusPosition = 67,
  kAttrFocusSize = 68,
};

// Given bits of the fill and line state beyond the shared ones.
enum : uint32_t {
  // Fill and line keep their bits in separate words, fillGiven and strokeGiven, which is why the
  // same value may appear in both lists.
  kFillGivenType = 0x2,
  kFillGivenColour2 = 0x8,
  kFillGivenShade = 0x10,
  kFillGivenOpacity = 0x20,
  kFillGivenFocus = 0x40,
  kFillGivenFocusSize = 0x80,
  kFillGivenFocusPosition = 0x100,
  kFillGivenAngle = 0x200,
  kFillGivenImage = 0x400,
  kFillGivenTitle = 0x800,
  kStrokeGivenStartArrow = 0x8,
  kStrokeGivenEndArrow = 0x10,
  kStrokeGivenDash = 0x20,
  kStrokeGivenJoin = 0x40,
  kStrokeGivenCap = 0x80,
  kStrokeGivenOpacity = 0x100,
};

// Both spellings of the radial gradient are listed, the one with the capital R first because it
// sorts before the small r.
const XmlTagMapEntry kFillTypes[7] = {
    {kFillFrame, 0, "frame"},
    {kFillGradient, 0, "gradient"},
    {kFillRadial, 0, "gradientRadial"},
    {kFillRadial, 0, "gradientradial"},
    {kFillPattern, 0, "pattern"},
    {kFillSolid, 0, "solid"},
    {kFillTile, 0, "tile"},
};

// Several names share a code: "block", "chevron" and "doublechevron" all become 1.
const XmlTagMapEntry kArrowTypes[8] = {
    {1, 0, "block"},         {1, 0, "chevron"}, {3, 0, "classic"}, {4, 0, "diamond"},
    {1, 0, "doublechevron"}, {0, 0, "none"},    {2, 0, "open"},    {5, 0, "oval"},
};

// Widths and lengths both run from 1 to 3. VMLReadStroke packs them into the high and low halves
// of one word.
const XmlTagMapEntry kArrowWidths[3] = {{2, 0, "medium"}, {1, 0, "narrow"}, {3, 0, "wide"}};
const XmlTagMapEntry kArrowLengths[3] = {{3, 0, "long"}, {2, 0, "medium"}, {1, 0, "short"}};
const XmlTagMapEntry kJoinStyles[3] = {{0x1000, 0, "bevel"}, {0x2000, 0, "miter"}, {0, 0, "round"}};
const XmlTagMapEntry kEndCaps[3] = {{0x200, 0, "flat"}, {0x100, 0, "round"}, {0, 0, "square"}};
// Short, plain and long variants fall together, leaving five kinds: 0 solid, 1 dash, 2 dot, 3
// dash-dot and 4 dash-dot-dot. dashesOf answers with the same numbers.
const XmlTagMapEntry kDashStyles[11] = {
    {1, 0, "dash"},      {3, 0, "dashdot"},      {2, 0, "dot"},
    {1, 0, "longdash"},  {3, 0, "longdashdot"},  {4, 0, "longdashdotdot"},
    {1, 0, "shortdash"}, {3, 0, "shortdashdot"}, {4, 0, "shortdashdotdot"},
    {2, 0, "shortdot"},  {0, 0, "solid"},
};

// Sent to the host as raw bytes with its sizeof, so the order and width of the fields are part of
// the format.
struct BrushRecord {
  uint32_t brushStyle;
  uint32_t brushColor;
  uint32_t brushObject;
  uint32_t brushTransparency;
};

struct GradientRecord {
  uint32_t gradientKind;
  uint32_t focus[2];
  int32_t angle;
  uint32_t zero;
};
// The record goes out by pointer without a length, so its size of five 4-byte fields is fixed
// here.
static_assert(sizeof(GradientRecord) == 20, "gradient record");

// Whether a value of the element is taken: a shapetype read for inheritance
// leaves what its shape gave; otherwise the value is marked as given.
bool take(uint32_t *given, uint32_t bit, const VMLState *s) {
  if ((*given & bit) && (s->readerFlags & kVmlReaderInherit)) return false;
  *given |= bit;
  return true;
}

// A number followed by "%" (percent), for opacities "f" (units of 1/65535,
// at most 1), or nothing.
struct Amount {
  // At most one of the two flags is set, since both are decided by the same character after the
  // number.
  double value = 0;
  bool percent = false;
  bool fixed = false;
};

Amount readAmount(const uint16_t *text, bool fixedUnits) {
  Amount a;
  uint32_t used = 0;
  // When no number is read, the suffix is looked for at the very start of the text.
  if (UTXMLGetDouble(text, &a.value, &used) != 0) used = 0;
  if (text[used] == '%') a.percent = true;
  if (fixedUnits && (text[used] == 'f' || text[used] == 'F')) {
    a.fixed = true;
    // "32768f" becomes 32768 / 65535, about 0.5. Results outside 0 to 1 are brought to the nearer
    // end.
    a.value = a.value / 65535.0;
    a.value = a.value < 0 ? 0 : (a.value > 1 ? 1 : a.value);
  }
  return a;
}

// An opacity as a fraction of 1: a plain number above 1 is a percentage.
double opacityOf(const uint16_t *text) {
  const Amount a = readAmount(text, true);
  // "0.5", "50%" and "50" all give 0.5. A plain "1" is the whole, while "1%" is 0.01, which is why
  // the percent sign is tested as well.
  if (a.fixed || (a.value > 0 && a.value <= 1 && !a.percent)) return a.value;
  return a.value / 100;
}

// Keeps the result within one byte: values below 0 become 0 and those above 255 become 255.
int32_t byteOf(double v) {
  const int32_t b = futTruncateToInt32(v);
  return b < 0 ? 0 : (b > 255 ? 255 : b);
}

// A focus in percent, -100 to 100; `symmetric`: fractions from -1 to 1, else
// only positive ones, are scaled.
int32_t focusOf(const uint16_t *text, bool symmetric) {
  // "0.5" and "50%" both give 50, and "1" gives 100 but "1%" gives 1. With `symmetric`, "-0.5"
  // gives -50; without it the value is not scaled and ends as 0.
  const Amount a = readAmount(text, false);
  const bool fraction = symmetric ? a.value >= -1 && a.value <= 1 : a.value > 0 && a.value <= 1;
  const double f = fraction && !a.percent ? a.value * 100 : a.value;
  const int32_t v = futTruncateToInt32(f);
  // A focus out of range is dropped to 0, not held at the limit: "150%" gives 0.
  return v < -100 || v > 100 ? 0 : v;
}

// "fill lighten N" and "fill darken N": a second colour derived from the
// first. Any other value is a colour.
void readColor2(const uint16_t *value, uint32_t length, VMLShapeState &st) {
  const uint32_t units = VMLValueUnits(value, length);
  const auto shade = [&](uint32_t from, bool lighten) {
    // Marked before the number is looked for, so a shade without digits is still not tried as a
    // colour; it leaves fillShade as it was.
    st.fillGiven |= kFillGivenShade;
    uint32_t at = from;
    while (at < units && !(value[at] >= '0' && value[at] <= '9')) ++at;
    if (at >= units) return;
    uint64_t n = 0;
    // Digits past a value of 1000 are read but not added, so a long run of them cannot overflow.
    for (; at < units && value[at] >= '0' && value[at] <= '9'; ++at)
      if (n < 1000) n = n * 10 + (value[at] - '0');
    if (lighten) {
      // The sign tells the direction and the size its strength: lighten 128 is stored as 128 and
      // darken 128 as -128, lighten 0 as 256 and darken 0 as -256. Numbers above 255 give 0, which
      // outputGradient takes as no shade.
      st.fillShade = n <= 255 ? static_cast<int32_t>(256 - n) : 0;
    } else {
      st.fillShade = n < 256 ? static_cast<int32_t>(n) - 256 : 0;
    }
  };
  // 12 and 11 are the lengths of the two phrases; the search for digits starts one unit further
  // on, past the character that follows the phrase.
  if (units >= 12 && UTwsstrncmp(value, "fill lighten", 12) == 0) {
    shade(13, true);
  } else if (units >= 11 && UTwsstrncmp(value, "fill darken", 11) == 0) {
    shade(12, false);
  }
  // For a shade only the number is kept here. The colour is worked out in outputGradient, since
  // the first colour may still change with a later attribute.
  if (!(st.fillGiven & kFillGivenShade)) VMLParseColor(value, &st.fillColor2);
}

// A dash list: dash and gap lengths in pairs; the gaps part the dashes into
// up to three groups, whose sums tell the dash kind.
uint32_t dashesOf(const uint16_t *value, uint32_t units) {
  int64_t groups[3] = {0, 0, 0};
  uint32_t k = 0, at = 0;
  // Reads the next number after any white space and moves on past it. False at the end of the text
  // or where no number stands, which ends the list.
  const auto number = [&](int32_t *out) {
    at += VMLCountWhitespace(value + at, units - at);
    uint32_t used = 0;
    if (at >= units || UTXMLGetDecDWord(value + at, out, &used) != 0 || used == 0) return false;
    at += used;
    return true;
  };
  for (;;) {
    int32_t dash = 0, gap = 0;
    if (!number(&dash)) break;
    groups[k] += dash;
    if (!number(&gap)) break;
    // Only a gap other than 0 closes a group: "4 0 2 3" is one group of 6. Leaving at three closed
    // groups keeps k within the array.
    if (gap != 0 && ++k == 3) break;
  }
  // With equal groups the pattern is one repeated mark: a length of 1 is a dot (2), any other a
  // dash (1).
  const auto single = [&] { return groups[0] == 1 ? 2u : 1u; };
  // k counts the groups closed by a gap. No gap at all is a solid line; "4 2" gives 1, "1 1" gives
  // 2, "4 2 1 2" gives 3 and "4 2 1 2 1 2" gives 4. A last dash without a gap after it is not
  // compared.
  if (k == 0) return 0;
  if (k == 3) return groups[0] == groups[1] && groups[1] == groups[2] ? single() : 4u;
  if (k == 2) return groups[0] == groups[1] ? single() : 3u;
  return single();
}

// Bits of the word outside the mask stay as they are, so setting the cap does not disturb dash or
// join.
void replaceBits(uint32_t *word, uint32_t mask, uint32_t bits) {
  *word = (*word & ~mask) | (bits & mask);
}

void putProperty(VMLState *s, uint32_t number, uint32_t length, const void *payload) {
  s->hostTable.HostPutProperty(number, length, payload, s->hostWord1, s->hostWord2);
}

// The gradient of a brush: its kind, focus and angle, the second colour;
// the host's id for it.
uint32_t outputGradient(VMLState *s) {
  VMLShapeState &st = s->shapeState;
  GradientRecord g{};
  g.gradientKind = st.fillType == kFillRadial ? 2 : 0;
  // Turns the direction round and moves its zero: 0 becomes 90, 90 becomes 0, 180 becomes 270. The
  // sum is 64 bits wide so that an extreme angle cannot overflow; angles above 450 give a negative
  // remainder.
  g.angle = static_cast<int32_t>((450 - int64_t{st.fillAngle}) % 360);
  // Without a second colour the gradient runs to white.
  if (!(st.fillGiven & kFillGivenColour2)) st.fillColor2 = 0xFFFFFF;
  if ((st.fillGiven & kFillGivenShade) && st.fillShade != 0) {
    const int64_t shade = st.fillShade;
    uint32_t derived = 0;
    for (int shift = 0; shift < 24; shift += 8) {
      const int64_t c = (st.fillColor >> shift) & 0xFF;
      // Lightening moves each channel towards 255, darkening towards 0. A channel of 100 becomes
      // 100 + (155 * 128 >> 8) = 177 with shade 128, and 100 * 128 >> 8 = 50 with shade -128. All
      // channels are treated alike, so their order does not matter.
      const int64_t v = shade > 0 ? c + (((255 - c) * shade) >> 8) : (c * (shade + 256)) >> 8;
      derived |= static_cast<uint32_t>(v & 0xFF) << shift;
    }
    st.fillColor2 = derived;
  }
  if (st.fillType == kFillRadial) {
    // A radial gradient uses the focus only for this flag; its two focus fields carry the position
    // instead.
    if (st.fillFocus < -50 || st.fillFocus > 50) g.gradientKind |= kFocusFlag;
    g.focus[0] = st.focusX;
    g.focus[1] = st.focusY;
  } else {
    int32_t f = st.fillFocus;
    // A negative angle swaps the ends of the gradient: focus 100 becomes 0, and focus 0 becomes
    // -100, which the next step turns into the flag with 0.
    if (st.fillAngle < 0) f = f >= 0 ? f - 100 : f + 100;
    // A negative focus is sent as the flag plus its distance from -100, so -30 goes out as 70 with
    // the flag. The field itself stays between 0 and 100.
    if (f < 0) {
      g.gradientKind |= kFocusFlag;
      f += 100;
    }
    g.focus[0] = g.focus[1] = static_cast<uint32_t>(f);
  }
  // The gradient record has no room for the second colour, which therefore goes out as a property
  // of its own.
  putProperty(s, kSecondColourProperty, sizeof st.fillColor2, &st.fillColor2);
  uint32_t id = 0;
  s->hostTable.HostSlot106(kGradientCode, &g, &id, s->hostWord1, s->hostWord2);
  return id;
}

// An image fill: an object holding the image's frame property and its
// picture record. Its object id.
uint32_t outputImageFill(VMLState *s) {
  VMLShapeState &st = s->shapeState;
  VMLProcessInfo *p = s->processInfo;
  const VMLGroupFrame *frame = VMLTopFrame(s);
  // The size comes from the innermost open group frame; without a frame it is 0 by 0.
  const int32_t width = frame ? frame->box.width : 0, height = frame ? frame->box.height : 0;
  VMLPictureRecord pic{};
  pic.size = sizeof pic;
  pic.pictureFlags = kFlagImageFill;
  pic.pictureMode = 1;
  pic.croppedWidth = static_cast<uint32_t>(width);
  for (auto &group : pic.groups) group[2] = 1;
  pic.pictureKind = kKindImageFill;
  pic.imageRef = st.fillImageRef;
  pic.secondRef = kVmlNoReference;
  pic.titleId = (st.fillGiven & kFillGivenTitle) ? st.fillTitleId : kVmlNoReference;
  uint32_t placing[5] = {0, 0, 0, 0, 0};
  // A frame fill is stretched over the box, so its size is sent. Tiles and patterns send only the
  // tiling mode and leave the size at 0.
  if (st.fillType == kFillFrame) {
    placing[1] = static_cast<uint32_t>(width);
    placing[2] = static_cast<uint32_t>(height);
  } else {
    placing[0] = kTiled;
  }
  // The id is fixed before the object is opened, so that begin and end name the same one. The
  // counter moves on only after the end, giving the next object a new id.
  const uint32_t id = p->objectCounter | kVmlObjectMark;
  HostFunctionTable &t = s->hostTable;
  t.HostBeginRecord(kVmlShapeObject, id, nullptr, s->hostWord1, s->hostWord2);
  putProperty(s, kImageFrameProperty, sizeof placing, placing);
  t.HostPutObjectRecord(&pic, s->hostWord1, s->hostWord2);
  t.HostEndRecord(kVmlShapeObject, id, s->hostWord1, s->hostWord2);
  ++p->objectCounter;
  return id;
}

// The image of a v:fill: a linked file or a part of the package.
int16_t readFillImage(uint32_t code, const uint16_t *value, uint32_t length, VMLState *s) {
  VMLShapeState &st = s->shapeState;
  // take() is not used here because it would mark the image as given at once. The bit is set
  // further down, only when there really is an image, so an empty or unknown source leaves the
  // place open for another attribute.
  if ((st.fillGiven & kFillGivenImage) && (s->readerFlags & kVmlReaderInherit)) return 0;
  if (code == kAttrSrc) {
    const uint32_t units = VMLValueUnits(value, length);
    if (units == 0) return 0;
    HostFunctionTable &t = s->hostTable;
    uint32_t id = 0;
    t.HostAddString(value, HOST_CHARSET_UTF16, units, &id, s->hostWord1, s->hostWord2);
    // The reference to the linked file is built in order: opened, given its single item, closed.
    t.HostSetReference(&st.fillImageRef, s->hostWord1, s->hostWord2);
    t.HostPutReference(OA12_REF_ITEM, kLinkFlagSource, id, 0, s->hostWord1, s->hostWord2);
    t.HostPutReference(OA12_REF_END, 0, 0, 0, s->hostWord1, s->hostWord2);
    st.fillGiven |= kFillGivenImage;
    return 0;
  }
  // Only relationships already listed for the current drawing are found. An unknown id is no
  // error: the element is read on without an image.
  const VMLRelEntry *rel = VMLFindDrawingRel(s, value);
  if (!rel) return 0;
  bool made = false;
  const int16_t status = VMLOutputImage(rel, &st.fillImageRef, &made, s);
  if (made) st.fillGiven |= kFillGivenImage;
  return status;
}

}  // namespace

// Gathers the fill in the shape state; the brush itself is sent later by VMLOutputFillAndLine.
// Only image references and title strings reach the host from here, since the state keeps just
// their ids.
int16_t VMLReadFill(const XmlTagRecord *tag, UTXMLReader *reader, VMLState *s) {
  if (VMLIsEndTag(tag)) return 0;
  VMLShapeState &st = s->shapeState;
  return VMLForEachAttribute(reader, [&](uint32_t code, const uint16_t *value, uint32_t length) -> int16_t {
    switch (code) {
      case kAttrOn:
        if (take(&st.fillGiven, kVmlGivenOn, s)) st.filled = VMLParseTrueFalse(value, length) ? 1 : 0;
        break;
      case kAttrType:
        if (take(&st.fillGiven, kFillGivenType, s))
          VMLLookupKeyword(&st.fillType, value, VMLValueUnits(value, length), kFillTypes, 7, nullptr);
        break;
      case kAttrColor:
        if (take(&st.fillGiven, kVmlFillGivenColor, s)) VMLParseColor(value, &st.fillColor);
        break;
      case kAttrColor2:
        if (take(&st.fillGiven, kFillGivenColour2, s)) readColor2(value, length, st);
        break;
      case kAttrOpacity:
        // The state holds transparency, the reverse of opacity: "100%" gives 0 and "50%" gives
        // 127.5, cut to 127.
        if (take(&st.fillGiven, kFillGivenOpacity, s)) st.fillTransparency = byteOf(255 - 255 * opacityOf(value));
        break;
      case kAttrAngle:
        if (take(&st.fillGiven, kFillGivenAngle, s)) {
          // An angle that reads nothing is 0.
          st.fillAngle = 0;
          UTXMLGetDecDWord(value, &st.fillAngle, nullptr);
        }
        break;
      case kAttrFocus:
        if (take(&st.fillGiven, kFillGivenFocus, s)) st.fillFocus = focusOf(value, true);
        break;
      case kAttrFocusPosition:
        // Two numbers parted by a comma: "0.5,0.25" gives 50 and 25.
        if (take(&st.fillGiven, kFillGivenFocusPosition, s)) {
          const uint32_t units = VMLValueUnits(value, length);
          uint32_t at = VMLCountWhitespace(value, units);
          st.focusX = static_cast<uint16_t>(focusOf(value + at, false));
          while (at < units && value[at] != ',') ++at;
          // The comma is passed only if one was found, so `at` never goes beyond the end and the
          // length left below cannot wrap round.
          if (at < units) ++at;
          at += VMLCountWhitespace(value + at, units - at);
          st.focusY = static_cast<uint16_t>(focusOf(value + at, false));
        }
        break;
      case kAttrFocusSize:
        // The size is only marked as given; its value is not kept.
        take(&st.fillGiven, kFillGivenFocusSize, s);
        break;
      case kAttrSrc:
      case kVmlAttrOfficeRelId:
      case kVmlAttrRelationshipId:
        return readFillImage(code, value, length, s);
      case kVmlAttrOfficeTitle:
        // Marked by hand for the same reason as an image: an empty title must not count as given.
        if (!((st.fillGiven & kFillGivenTitle) && (s->readerFlags & kVmlReaderInherit)) &&
            VMLValueUnits(value, length) > 0) {
          s->hostTable.HostAddString(value, HOST_CHARSET_UTF16, VMLValueUnits(value, length), &st.fillTitleId,
                                     s->hostWord1, s->hostWord2);
          st.fillGiven |= kFillGivenTitle;
        }
        break;
      default:
        break;
    }
    return 0;
  });
}

// Gathers the outline in the pen and line-end records of the shape state, which
// VMLOutputFillAndLine sends at the end of the shape.
int16_t VMLReadStroke(const XmlTagRecord *tag, UTXMLReader *reader, VMLState *s) {
  if (VMLIsEndTag(tag)) return 0;
  VMLShapeState &st = s->shapeState;
  VMLPenRecord &pen = st.pen;
  // Widths in the high and lengths in the low half of each end's extents.
  uint32_t widths[2] = {st.startLineEnd.extentWord >> 16, st.endLineEnd.extentWord >> 16};
  // Both halves are unpacked first because width and length are separate attributes in any order;
  // one that is absent keeps its earlier value when the words are packed again.
  uint32_t lengths[2] = {st.startLineEnd.extentWord & 0xFFFF, st.endLineEnd.extentWord & 0xFFFF};
  VMLLineEndRecord *ends[2] = {&st.startLineEnd, &st.endLineEnd};
  const int16_t status =
      VMLForEachAttribute(reader, [&](uint32_t code, const uint16_t *value, uint32_t length) -> int16_t {
        const uint32_t units = VMLValueUnits(value, length);
        uint32_t keyword = 0;
        switch (code) {
          case kAttrOn:
            if (take(&st.strokeGiven, kVmlGivenOn, s)) st.stroked = VMLParseTrueFalse(value, length) ? 1 : 0;
            break;
          case kAttrColor:
            if (take(&st.strokeGiven, kVmlStrokeGivenColor, s)) VMLParseColor(value, &pen.strokeColor);
            break;
          case kAttrWeight:
            if (take(&st.strokeGiven, kVmlStrokeGivenWeight, s)) {
              VMLValue weight{};
              VMLParseNumber(&weight, value, length, nullptr);
              auto twips = static_cast<int32_t>(pen.strokeWeight);
              VMLConvertToTwips(&weight, &twips);
              pen.strokeWeight = pen.strokeWeight2 = static_cast<uint32_t>(twips);
            }
            break;
          case kAttrDashStyle:
            if (take(&st.strokeGiven, kStrokeGivenDash, s)) {
              pen.penStyle &= ~kDashBits;
              // A value that is no known keyword is read as a list of lengths. Text without
              // numbers yields 0, a solid line.
              if (VMLLookupKeyword(&keyword, value, units, kDashStyles, 11, nullptr) != 0)
                keyword = dashesOf(value, units);
              pen.penStyle |= keyword & kDashBits;
            }
            break;
          case kAttrJoinStyle:
            // The attribute counts as given even when its keyword is unknown; only the join bits
            // then stay unchanged.
            if (take(&st.strokeGiven, kStrokeGivenJoin, s) &&
                VMLLookupKeyword(&keyword, value, units, kJoinStyles, 3, nullptr) == 0)
              replaceBits(&pen.penStyle, kJoinBits, keyword);
            break;
          case kAttrEndCap:
            if (take(&st.strokeGiven, kStrokeGivenCap, s) &&
                VMLLookupKeyword(&keyword, value, units, kEndCaps, 3, nullptr) == 0)
              replaceBits(&pen.penStyle, kCapBits, keyword);
            break;
          case kAttrOpacity:
            if (take(&st.strokeGiven, kStrokeGivenOpacity, s)) {
              // The same byte is repeated three times: an opacity of 0.5 gives 127, stored as
              // 0x7F7F7F.
              const auto b = static_cast<uint32_t>(byteOf(opacityOf(value) * 255));
              pen.strokeOpacity = b | b << 8 | b << 16;
            }
            break;
          case kAttrStartArrow:
          case kAttrEndArrow: {
            const bool start = code == kAttrStartArrow;
            if (take(&st.strokeGiven, start ? kStrokeGivenStartArrow : kStrokeGivenEndArrow, s)) {
              VMLLineEndRecord *end = ends[start ? 0 : 1];
              // Set for any arrow attribute that is taken, "none" included, so it marks presence
              // and not a visible arrow.
              end->arrowGiven = kArrowGiven;
              VMLLookupKeyword(&end->arrowType, value, units, kArrowTypes, 8, nullptr);
            }
            break;
          }
          case kAttrStartArrowWidth:
          case kAttrEndArrowWidth:
            VMLLookupKeyword(&widths[code == kAttrStartArrowWidth ? 0 : 1], value, units, kArrowWidths, 3, nullptr);
            break;
          case kAttrStartArrowLength:
          case kAttrEndArrowLength:
            VMLLookupKeyword(&lengths[code == kAttrStartArrowLength ? 0 : 1], value, units, kArrowLengths, 3, nullptr);
            break;
          default:
            break;
        }
        return 0;
      });
  // Both ends are packed again even if the walk failed or named no arrow. Width 3 with length 2
  // gives 0x30001 and 0x30002.
  for (int i = 0; i < 2; ++i) {
    ends[i]->widthWord = (widths[i] & 0xFFFF) << 16 | 1;
    ends[i]->extentWord = (widths[i] & 0xFFFF) << 16 | (lengths[i] & 0xFFFF);
  }
  return status;
}

// Sends brush, pen, start and end in this order. A gradient or image has to go out before the
// brush, which names it by the id received.
int16_t VMLOutputFillAndLine(VMLState *s) {
  VMLShapeState &st = s->shapeState;
  const VMLGroupFrame *frame = VMLTopFrame(s);
  // In a hidden frame the four properties are still sent, but with an empty brush and no pen, and
  // no gradient or image is made.
  const bool hidden = frame && (frame->groupFlags & kVmlFrameHidden);
  BrushRecord brush{};
  if (hidden) {
    brush.brushStyle = kBrushNone;
  } else {
    brush.brushColor = st.fillColor;
    // Transparency counts only if an opacity was given; otherwise the record keeps its 0.
    if (st.fillGiven & kFillGivenOpacity) brush.brushTransparency = static_cast<uint32_t>(st.fillTransparency);
    const bool image = st.fillType == kFillTile || st.fillType == kFillPattern || st.fillType == kFillFrame;
    if (st.filled == 0) {
      brush.brushStyle = kBrushNone;
    } else if (st.fillType == kFillGradient || st.fillType == kFillRadial) {
      brush.brushObject = outputGradient(s);
      brush.brushStyle = kBrushGradient;
    } else if (image && st.fillImageRef != kVmlNoReference) {
      brush.brushObject = outputImageFill(s);
      brush.brushStyle = kBrushImage;
      brush.brushColor = 0;
      brush.brushTransparency = (st.fillGiven & kFillGivenOpacity) ? static_cast<uint32_t>(st.fillTransparency) : 0;
    } else {
      brush.brushStyle = kBrushSolid;
    }
  }
  putProperty(s, kVmlBrushProperty, sizeof brush, &brush);
  // Changes the pen in the shape state itself, not a copy. Colour and weight still go out with it.
  if (hidden || st.stroked == 0) st.pen.penStyle = kPenNone;
  putProperty(s, kPenProperty, sizeof st.pen, &st.pen);
  putProperty(s, kStartEndProperty, sizeof st.startLineEnd, &st.startLineEnd);
  putProperty(s, kEndEndProperty, sizeof st.endLineEnd, &st.endLineEnd);
  return 0;
}
