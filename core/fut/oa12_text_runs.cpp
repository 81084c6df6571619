// Run readers: a:r and a:br, run properties and text content.
#include <algorithm>
#include <cstring>

#include "oa12_fill.h"
#include "oa12_parse.h"
#include "oa12_text_internal.h"
#include "oa12_theme.h"

namespace {

constexpr Oa12Keyword kCaps[] = {{"all", 9}, {"none", 0}, {"small", 6}};
constexpr Oa12Keyword kStrikes[] = {{"dblStrike", 40}, {"noStrike", 0}, {"sngStrike", 12}};
constexpr Oa12Keyword kLanguages[] = {{"ja-JP", 2}, {"ko-KR", 1}, {"zh-Hans", 3}, {"zh-Hant", 4}};
// Value 0 for "none", which takes the underline away; every other style underlines.
constexpr Oa12Keyword kUnderlines[] = {
    {"dash", 1},          {"dashHeavy", 1},   {"dashLong", 1},
    {"dashLongHeavy", 1}, {"dbl", 1},         {"dotDash", 1},
    {"dotDashHeavy", 1},  {"dotDotDash", 1},  {"dotDotDashHeavy", 1},
    {"dotted", 1},        {"dottedHeavy", 1}, {"heavy", 1},
    {"none", 0},          {"sng", 1},         {"wavy", 1},
    {"wavyDbl", 1},       {"wavyHeavy", 1},   {"words", 1},
};

// True sets the style bits and false clears them. A value that is neither leaves the style alone,
// but the attribute is still recorded in charFlags. When the attribute is absent nothing changes.
void readToggle(UTXMLReader *reader, const char *name, uint32_t bit, uint32_t style, Oa12CharProps *p) {
  Oa12Text value;
  if (!Oa12GetAttr(reader, kOa12GroupMain, name, &value)) return;
  const Oa12Bool on = Oa12ParseBoolean(value);
  if (on == Oa12Bool::True) p->charStyle |= style;
  if (on == Oa12Bool::False) p->charStyle &= ~style;
  p->charFlags |= bit;
}

// The table comes as a bare pointer, so count has to match its length; both callers pass 3. An
// unknown keyword keeps the field's earlier value and still sets the bit.
void readKeyword(UTXMLReader *reader, const char *name, const Oa12Keyword *table, size_t count, uint32_t *field,
                 uint32_t bit, Oa12CharProps *p) {
  Oa12Text value;
  if (!Oa12GetAttr(reader, kOa12GroupMain, name, &value)) return;
  if (const Oa12Keyword *k = Oa12FindKeyword(table, count, value)) *field = k->value;
  p->charFlags |= bit;
}

void readRunAttributes(UTXMLReader *reader, Oa12CharProps *p) {
  readToggle(reader, "b", OA12_CHAR_BOLD, OA12_STYLE_BOLD, p);
  readToggle(reader, "i", OA12_CHAR_ITALIC, OA12_STYLE_ITALIC, p);
  int32_t v;
  if (Oa12AttrNumber(reader, "baseline", &v)) {
    // From thousandths to tenths of a percent: a superscript of 30000 becomes 300, a subscript of
    // -25000 becomes -250.
    p->baseline = v / 100;
    p->charFlags |= OA12_CHAR_BASELINE;
  }
  readKeyword(reader, "cap", kCaps, 3, &p->caps, OA12_CHAR_CAPS, p);
  readKeyword(reader, "strike", kStrikes, 3, &p->strike, OA12_CHAR_STRIKE, p);
  Oa12Text value;
  if (Oa12GetAttr(reader, kOa12GroupMain, "lang", &value)) {
    // A language outside the table, such as "en-US", leaves the field as it was. No flag is set,
    // unlike the attributes around it.
    if (const Oa12Keyword *k = Oa12FindKeyword(kLanguages, value)) p->language = k->value;
  }
  if (Oa12AttrNumber(reader, "spc", &v)) {
    // Hundredths of a point divided by 5 are twips: 300, which is 3 points, gives 60. Negative
    // values tighten the text and are kept, down to the lower limit.
    p->charSpacing = std::clamp(v / 5, -80000, 80000);
    p->charFlags |= OA12_CHAR_SPACING;
  }
  if (Oa12AttrNumber(reader, "sz", &v)) {
    const int32_t twips = v / 5;
    // The size is in twips, from hundredths of a point: 1800 gives 360, which is 18 points. Sizes
    // under one point rise to 20, so 50 gives 10 and then 20. A negative result takes the upper
    // limit of 80000, not the lower one.
    p->fontSize = twips < 0 || twips > 80000 ? 80000 : (twips < 20 ? 20 : twips);
    p->charFlags |= OA12_CHAR_SIZE;
  }
  if (Oa12GetAttr(reader, kOa12GroupMain, "u", &value)) {
    // An unknown style is passed over entirely: neither the style bit nor the flag changes, so an
    // earlier underline setting stands.
    if (const Oa12Keyword *k = Oa12FindKeyword(kUnderlines, value)) {
      if (k->value != 0) {
        p->charStyle |= OA12_STYLE_UNDERLINE;
      } else {
        p->charStyle &= ~OA12_STYLE_UNDERLINE;
      }
      p->charFlags |= OA12_CHAR_UNDERLINE;
    }
  }
}

// The member pointer picks which of the four font slots to fill, so latin, ea, cs and sym share
// this code. The slot is written even with id 0, but only a non-zero id sets the flag. A failed
// read leaves both alone.
int16_t readTypeface(UTXMLReader *reader, uint32_t Oa12FontRef::*id, uint32_t bit, Oa12CharProps *p,
                     Oa12Context *context) {
  uint32_t font = 0;
  const int16_t status = Oa12ParseTypeface(reader, &font, context);
  if (status != 0) return status;
  p->fonts.*id = font;
  if (font != 0) p->charFlags |= bit;
  return 0;
}

// Run, default and end-of-paragraph properties are read by the same loop in oa12ParseRPR, so the
// end tag of any of the three may end it.
bool isRunPropsTag(const XmlTagRecord &tag) {
  return tag.namespaceGroup == kOa12GroupMain &&
         (tag.elementId == kOa12TagRPr || tag.elementId == kOa12TagDefRPr || tag.elementId == kOa12TagEndParaRPr);
}

// The fill cases hand back the status of their parser directly. The other cases return
// kOa12SkipChild once they have what they need, and an error takes precedence over that.
int32_t readRunChild(UTXMLReader *reader, const XmlTagRecord &tag, Oa12CharProps *p, Oa12Context *context) {
  if (tag.namespaceGroup != kOa12GroupMain) return kOa12SkipChild;
  int16_t status = 0;
  switch (tag.elementId) {
    case kOa12TagLatin:
      status = readTypeface(reader, &Oa12FontRef::latinFont, OA12_CHAR_LATIN, p, context);
      break;
    case kOa12TagEa:
      status = readTypeface(reader, &Oa12FontRef::eaFont, OA12_CHAR_EA, p, context);
      break;
    case kOa12TagCs:
      status = readTypeface(reader, &Oa12FontRef::csFont, OA12_CHAR_CS, p, context);
      break;
    case kOa12TagSym:
      status = readTypeface(reader, &Oa12FontRef::symFont, OA12_CHAR_SYM, p, context);
      break;
    case kOa12TagSolidFill:
      p->charFlags |= OA12_CHAR_FILL;
      return Oa12ParseSOLIDFILL(reader, &p->textFill, context);
    case kOa12TagGradFill:
      // Unlike a solid fill, a gradient or pattern also marks the run as having effects. The flags
      // are set before the fill is read and stay set if reading fails.
      p->charFlags |= OA12_CHAR_FILL | OA12_CHAR_EFFECTS;
      return Oa12ParseGRADFILL(reader, &p->textFill, context);
    case kOa12TagPattFill:
      p->charFlags |= OA12_CHAR_FILL | OA12_CHAR_EFFECTS;
      return Oa12ParsePATTFILL(reader, &p->textFill, context);
    case kOa12TagNoFill:
      // Kept as a style bit apart from OA12_CHAR_FILL; textFill is not touched.
      p->charStyle |= OA12_STYLE_NOFILL;
      break;
    case kOa12TagEffectLst:
    // Only the presence of an outline or effect list is recorded; their content is skipped.
    case kOa12TagLn:
      p->charFlags |= OA12_CHAR_EFFECTS;
      break;
    case kOa12TagHlinkClick:
      status = Oa12ParseHLINKCLICK(reader, &p->hyperlink, context);
      // A link whose target cannot be found is dropped; the run stays plain.
      if (status == 0 && p->hyperlink.linkKind != OA12_LINK_NONE) p->charFlags |= OA12_CHAR_HYPERLINK;
      break;
    default:
      break;
  }
  return status != 0 ? status : kOa12SkipChild;
}

}  // namespace

int16_t oa12ParseRPR(UTXMLReader *reader, Oa12CharProps *p, Oa12Context *context) {
  // The attributes belong to the start tag, so they are read before the loop moves on to the
  // children.
  readRunAttributes(reader, p);
  return Oa12ReadElement(reader, &context->tagStack, isRunPropsTag,
                         [&](const XmlTagRecord &tag) { return readRunChild(reader, tag, p, context); });
}

// Appends the content to the run one buffer at a time, so several a:t elements in a run are
// joined. The text has no terminator; textLength alone tells where it ends.
int16_t oa12ReadTextContent(UTXMLReader *reader, Oa12Run *run, Oa12Context *context) {
  Oa12RunText &text = run->runText;
  for (;;) {
    uint32_t units = 0;
    const int16_t status = UTXMLReadContent(reader, 1, context->textBuffer, OA12_TEXT_BUFFER_UNITS, &units);
    if (status != 0) return status;
    // Keeps the copy below within textBuffer, whatever count comes back.
    if (units > OA12_TEXT_BUFFER_UNITS) units = OA12_TEXT_BUFFER_UNITS;
    if (units != 0) {
      // Summed in 64 bits because the allocator takes a 32-bit byte count. At two bytes a unit,
      // 2147483647 units still pass and one more is refused.
      const uint64_t total = static_cast<uint64_t>(text.textLength) + units;
      if (total * sizeof(uint16_t) > UINT32_MAX) return kOa12TextNoMemory;
      void *address = text.text;
      const int32_t grown = FUTAllocImp(&text.textHandle, &address, static_cast<uint32_t>(total * sizeof(uint16_t)));
      text.text = static_cast<uint16_t *>(address);
      // If growing failed but the old block is still there, the run keeps its earlier text and
      // length, and only the new piece is lost.
      if (grown != 0 || text.text == nullptr) {
        // A pair that lost its block or its lock holds no text any more.
        if (text.text == nullptr) {
          FUTFreeImp(&text.textHandle, &address);
          text.textLength = 0;
        }
        return kOa12TextNoMemory;
      }
      std::memcpy(text.text + text.textLength, context->textBuffer, units * sizeof(uint16_t));
      text.textLength = static_cast<uint32_t>(total);
    }
    // A full buffer may mean that more is waiting, so only a short read ends the loop. Content
    // that fills the buffer exactly costs one more read, which returns 0 units.
    if (units < OA12_TEXT_BUFFER_UNITS) return 0;
  }
}

// The defaults go in first so that a:rPr can overwrite them. A run without a:rPr keeps the
// defaults, or what charProps already held when none are asked for.
int16_t oa12ParseRun(UTXMLReader *reader, Oa12Run *run, int16_t applyDefaults, Oa12Context *context) {
  if (applyDefaults != 0) Oa12SetDefaultCharProps(&run->charProps, context);
  // a:r and a:br share this reader, so either end tag closes it.
  auto own = [](const XmlTagRecord &tag) {
    return tag.namespaceGroup == kOa12GroupMain && (tag.elementId == kOa12TagR || tag.elementId == kOa12TagBr);
  };
  return Oa12ReadElement(reader, &context->tagStack, own, [&](const XmlTagRecord &tag) -> int32_t {
    if (Oa12IsMain(tag, kOa12TagRPr)) return oa12ParseRPR(reader, &run->charProps, context);
    if (Oa12IsMain(tag, kOa12TagT)) return oa12ReadTextContent(reader, run, context);
    return kOa12SkipChild;
  });
}
