// Paragraph readers: a:p with its runs, line breaks and fields, paragraph and
// list-level properties, bullets, spacing and tab stops.
#include <algorithm>

#include "oa12_color.h"
#include "oa12_context_access.h"
#include "oa12_fill.h"
#include "oa12_text_internal.h"
#include "oa12_theme.h"

namespace {

// Reads a:p from the XML reader into an Oa12Para. Oa12ParseP drives the work: it fills in defaults
// if asked, hands a:pPr to readPPr, and appends a run for each text run, break or field.
// Attributes overwrite what the properties already hold, while most child elements count only as
// long as their flag is still clear, so the first one wins. Lengths are stored in twips and shares
// carry the OA12_SPACING_LINES bit, the form that the paragraph output expects. A child reader's
// status goes back through Oa12ReadElement to the caller.
constexpr Oa12Keyword kAlignments[] = {{"ctr", 3}, {"just", 4}, {"l", 1}, {"r", 2}};
constexpr Oa12Keyword kTabAlignments[] = {{"ctr", 1}, {"dec", 2}, {"l", 4}, {"r", 5}};

// Byte order, so that the lookup can halve the table.
constexpr Oa12Keyword kFieldTypes[] = {
    {"datetime", 2},    {"datetime1", 3}, {"datetime10", 12}, {"datetime11", 13}, {"datetime12", 14},
    {"datetime13", 15}, {"datetime2", 4}, {"datetime3", 5},   {"datetime4", 6},   {"datetime5", 7},
    {"datetime6", 8},   {"datetime7", 9}, {"datetime8", 10},  {"datetime9", 11},  {"slidenum", 1},
};

// Like the other keyword tables, this one must stay in byte order for the lookup. The values are
// also the case labels in oa12AutoNumFormat, so a new name goes in at its sorted place without
// renumbering the others.
constexpr Oa12Keyword kAutoNumSchemes[] = {
    {"alphaLcParenBoth", 1},       {"alphaLcParenR", 2},      {"alphaLcPeriod", 3},     {"alphaUcParenBoth", 4},
    {"alphaUcParenR", 5},          {"alphaUcPeriod", 6},      {"arabic1Minus", 7},      {"arabic2Minus", 8},
    {"arabicDbPeriod", 9},         {"arabicDbPlain", 10},     {"arabicParenBoth", 11},  {"arabicParenR", 12},
    {"arabicPeriod", 13},          {"arabicPlain", 14},       {"circleNumDbPlain", 15}, {"circleNumWdBlackPlain", 16},
    {"circleNumWdWhitePlain", 17}, {"ea1ChsPeriod", 18},      {"ea1ChsPlain", 19},      {"ea1ChtPeriod", 20},
    {"ea1ChtPlain", 21},           {"ea1JpnChsDbPeriod", 22}, {"ea1JpnKorPeriod", 23},  {"ea1JpnKorPlain", 24},
    {"hebrew2Minus", 25},          {"hindiAlpha1Period", 26}, {"hindiAlphaPeriod", 27}, {"hindiNumParenR", 28},
    {"hindiNumPeriod", 29},        {"romanLcParenBoth", 30},  {"romanLcParenR", 31},    {"romanLcPeriod", 32},
    {"romanUcParenBoth", 33},      {"romanUcParenR", 34},     {"romanUcPeriod", 35},    {"thaiAlphaParenBoth", 36},
    {"thaiAlphaParenR", 37},       {"thaiAlphaPeriod", 38},   {"thaiNumParenBoth", 39}, {"thaiNumParenR", 40},
    {"thaiNumPeriod", 41},
};
static_assert(sizeof kAutoNumSchemes / sizeof kAutoNumSchemes[0] == 41, "41 numbering schemes");

// In twips: 80640 / 1440 is 56 inches.
constexpr int32_t kMaxMargin = 80640;

// An unknown or missing type leaves the kind flag clear, so a later bullet element can still
// decide the kind. The start number is set in either case and defaults to 1.
void parseBuAutoNum(UTXMLReader *reader, Oa12BulletProps *b) {
  b->startAt = 1;
  Oa12Text value;
  if (Oa12GetAttr(reader, kOa12GroupMain, "type", &value)) {
    if (const Oa12Keyword *k = Oa12FindKeyword(kAutoNumSchemes, value)) {
      b->autoNumScheme = k->value;
      b->bulletKind = 1;
      b->bulletFlags |= OA12_BULLET_KIND;
    }
  }
  int32_t v;
  // Limited to 1..32767 because the output stores it in a signed 16-bit field.
  if (Oa12AttrNumber(reader, "startAt", &v)) b->startAt = static_cast<uint16_t>(v <= 0 ? 1 : (v > 32767 ? 32767 : v));
}

// Without the char attribute the kind stays open for a later element. An empty one still makes a
// character bullet, with character 0.
void parseBuChar(UTXMLReader *reader, Oa12BulletProps *b) {
  Oa12Text value;
  if (!Oa12GetAttr(reader, kOa12GroupMain, "char", &value)) return;
  b->bulletKind = 3;
  b->bulletChar = value.length != 0 ? value.units[0] : 0;
  b->bulletFlags |= OA12_BULLET_KIND;
}

void parseBuSzPts(UTXMLReader *reader, Oa12BulletProps *b) {
  int32_t v;
  if (!Oa12AttrNumber(reader, "val", &v)) return;
  // Hundredths of a point become twips by dividing by 5: 1200 (12 pt) gives 240. Anything below
  // 100 becomes 20, one point, so a stated size is never 0, which would read as not given.
  b->bulletSize = v <= 99 ? 20 : (v > 400000 ? 400000 : v) / 5;
  b->bulletFlags |= OA12_BULLET_SIZE;
}

void parseBuSzPct(UTXMLReader *reader, Oa12BulletProps *b) {
  int32_t v;
  if (!Oa12AttrNumber(reader, "val", &v)) return;
  // A percentage stays in thousandths of a percent (100000 is the full size), limited to
  // 25%..400%. The added bit marks it as a share, which deriveBullet later multiplies by the run's
  // size. Line spacing uses another scale for its shares, with 240 as 100%.
  b->bulletSize = static_cast<int32_t>(OA12_SPACING_LINES | static_cast<uint32_t>(std::clamp(v, 25000, 400000)));
  b->bulletFlags |= OA12_BULLET_SIZE;
}

int16_t parseBuClr(UTXMLReader *reader, Oa12BulletProps *b, Oa12Context *context) {
  bool colourRead = false;
  const int16_t status =
      Oa12ReadColorHolder(reader, context, kOa12TagBuClr, kOa12TagBuClr, &b->bulletColor, &colourRead);
  // An element that yields no colour leaves the flag clear, so the bullet can still take its
  // colour from the text.
  if (colourRead) b->bulletFlags |= OA12_BULLET_COLOR;
  return status;
}

// The three spacing elements have the same content, so parseSpacing reads any of them and uses
// this test to recognise its own element.
bool isSpacingTag(const XmlTagRecord &tag) {
  return tag.namespaceGroup == kOa12GroupMain &&
         (tag.elementId == kOa12TagLnSpc || tag.elementId == kOa12TagSpcBef || tag.elementId == kOa12TagSpcAft);
}

int16_t parseSpacing(UTXMLReader *reader, int32_t *spacing, Oa12Context *context) {
  return Oa12ReadElement(reader, &context->tagStack, isSpacingTag, [&](const XmlTagRecord &tag) -> int32_t {
    if (tag.namespaceGroup != kOa12GroupMain) return kOa12SkipChild;
    int32_t v;
    // Hundredths of a point to twips, so 600 gives 120. Negative values become 0, values above
    // 158400 become 31680, and a missing val counts as 240.
    if (tag.elementId == kOa12TagSpcPts) {
      *spacing = !Oa12AttrNumber(reader, "val", &v) ? 240 : (v < 0 ? 0 : (v > 158400 ? 31680 : v / 5));
    } else if (tag.elementId == kOa12TagSpcPct) {
      // Thousandths of a percent become 240ths of a line: 100000 * 3 / 1250 = 240. The clamp comes
      // before the multiplication, which keeps the product (at most 39600000) inside 32 bits and
      // limits the result to 31680, the same cap as for points.
      const uint32_t share =
          !Oa12AttrNumber(reader, "val", &v) ? 240u : static_cast<uint32_t>(std::clamp(v, 0, 13200000)) * 3 / 1250;
      *spacing = static_cast<int32_t>(OA12_SPACING_LINES | share);
    }
    return kOa12SkipChild;
  });
}

int16_t parseTabList(UTXMLReader *reader, Oa12Array *stops, Oa12Context *context) {
  auto own = [](const XmlTagRecord &tag) { return Oa12IsMain(tag, kOa12TagTabLst); };
  return Oa12ReadElement(reader, &context->tagStack, own, [&](const XmlTagRecord &tag) -> int32_t {
    if (!Oa12IsMain(tag, kOa12TagTab)) return kOa12SkipChild;
    void *added = nullptr;
    // The stop is filled in place inside the array, so a failed append ends the read with the
    // growth error instead of writing through a null pointer.
    if (FUTArrayAppend(stops, sizeof(Oa12TabStop), &added) != 0 || added == nullptr) return kOa12TextGrowthFailed;
    auto *stop = static_cast<Oa12TabStop *>(added);
    int32_t v;
    if (Oa12AttrNumber(reader, "pos", &v)) stop->tabPosition = oa12EmuToTwips(v);
    Oa12Text value;
    if (Oa12GetAttr(reader, kOa12GroupMain, "algn", &value)) {
      const Oa12Keyword *k = Oa12FindKeyword(kTabAlignments, value);
      // An alignment that is not in the table counts as left (4); without the attribute the field
      // stays as the append left it.
      stop->tabAlign = k != nullptr ? k->value : 4;
    }
    return kOa12SkipChild;
  });
}

// A spacing element read while its property is not yet given.
int32_t readSpacing(UTXMLReader *reader, Oa12ParaProps *p, uint32_t bit, int32_t *field, Oa12Context *context) {
  // The flag is set before the element is read, so a second element of the same kind is skipped
  // even if the first held no usable value.
  if ((p->paraFlags & bit) != 0) return kOa12SkipChild;
  p->paraFlags |= bit;
  return parseSpacing(reader, field, context);
}

// a:fld: a field of a known type, or (without a type or with another one)
// plain text that keeps its own run properties.
int16_t parseField(UTXMLReader *reader, Oa12Run *run, Oa12Context *context) {
  Oa12Text value;
  if (Oa12GetAttr(reader, kOa12GroupMain, "type", &value)) {
    // An unknown type leaves fieldType alone. Oa12ParseP then judges the run by its text, as it
    // does for a plain run.
    if (const Oa12Keyword *k = Oa12FindKeyword(kFieldTypes, value)) run->fieldType = k->value;
  }
  auto own = [](const XmlTagRecord &tag) { return Oa12IsMain(tag, kOa12TagFld); };
  return Oa12ReadElement(reader, &context->tagStack, own, [&](const XmlTagRecord &tag) -> int32_t {
    if (Oa12IsMain(tag, kOa12TagRPr)) return oa12ParseRPR(reader, &run->charProps, context);
    if (Oa12IsMain(tag, kOa12TagT)) return oa12ReadTextContent(reader, run, context);
    return kOa12SkipChild;
  });
}

int16_t readPPr(UTXMLReader *reader, Oa12ListLevel *level, Oa12Context *context) {
  int32_t v;
  // The attribute counts from 0 and levelNumber from 1, so lvl 0..8 becomes 1..9. A value outside
  // that range gives 0, and a missing one leaves the level unchanged.
  if (Oa12AttrNumber(reader, "lvl", &v)) level->levelNumber = v >= 0 && v <= 8 ? static_cast<uint32_t>(v) + 1 : 0;
  Oa12ParaProps &p = level->paraProps;
  oa12ReadLevelAttributes(reader, &p);
  Oa12Text value;
  if (Oa12GetAttr(reader, kOa12GroupMain, "rtl", &value)) {
    // Either a true word or any non-zero number turns right-to-left on. A stated false value must
    // clear the bit, since it may already be set in the properties.
    if (Oa12IsTrue(value) || Oa12TextNumber(value) != 0) {
      p.paraFlags |= OA12_PARA_RTL;
    } else {
      p.paraFlags &= ~OA12_PARA_RTL;
    }
  }
  return oa12ReadParaChildren(reader, level, context,
                              [](const XmlTagRecord &tag) { return Oa12IsMain(tag, kOa12TagPPr); });
}

}  // namespace

// Reads the attributes that each list level shares with a:pPr. One that is present replaces the
// value and sets its flag; one that is absent changes neither, so defaults filled in earlier
// survive.
void oa12ReadLevelAttributes(UTXMLReader *reader, Oa12ParaProps *p) {
  int32_t v;
  if (Oa12AttrNumber(reader, "marL", &v)) {
    p->leftMargin = std::clamp(oa12EmuToTwips(v), 0, kMaxMargin);
    p->paraFlags |= OA12_PARA_MARL;
  }
  if (Oa12AttrNumber(reader, "marR", &v)) {
    p->rightMargin = std::clamp(oa12EmuToTwips(v), 0, kMaxMargin);
    p->paraFlags |= OA12_PARA_MARR;
  }
  if (Oa12AttrNumber(reader, "indent", &v)) {
    // Negative values are kept because they make a hanging indent; the output adds this to the
    // left margin.
    p->firstIndent = std::clamp(oa12EmuToTwips(v), -kMaxMargin, kMaxMargin);
    p->paraFlags |= OA12_PARA_INDENT;
  }
  Oa12Text value;
  if (Oa12GetAttr(reader, kOa12GroupMain, "algn", &value)) {
    const Oa12Keyword *k = Oa12FindKeyword(kAlignments, value);
    p->alignment = k != nullptr ? k->value : 1;
    p->paraFlags |= OA12_PARA_ALIGN;
  }
}

// Handles one child of a paragraph or list-level property element. Kind, colour, font and size of
// the bullet each have their own flag, and a child is used only while its flag is clear. Thus
// buNone followed by buChar leaves the paragraph without the character, yet a buClr between them
// still counts. Simple children return kOa12SkipChild; those with content of their own return the
// status of the reader that consumed them.
int32_t oa12ReadParaChild(UTXMLReader *reader, const XmlTagRecord &tag, Oa12ListLevel *level, Oa12Context *context) {
  if (tag.namespaceGroup != kOa12GroupMain) return kOa12SkipChild;
  Oa12ParaProps &p = level->paraProps;
  Oa12BulletProps &b = p.bullet;
  const bool kindOpen = (b.bulletFlags & OA12_BULLET_KIND) == 0;
  const bool colourOpen = (b.bulletFlags & OA12_BULLET_COLOR) == 0;
  const bool fontOpen = (b.bulletFlags & OA12_BULLET_FONT) == 0;
  const bool sizeOpen = (b.bulletFlags & OA12_BULLET_SIZE) == 0;
  switch (tag.elementId) {
    case kOa12TagBuNone:
      if (kindOpen) {
        // Closing the kind without touching bulletKind is what makes buNone work: no later bullet
        // element can set one.
        b.bulletFlags |= OA12_BULLET_KIND;
        p.paraFlags |= OA12_PARA_BULLET;
      }
      break;
    case kOa12TagBuChar:
      if (kindOpen) {
        parseBuChar(reader, &b);
        p.paraFlags |= OA12_PARA_BULLET;
      }
      break;
    case kOa12TagBuAutoNum:
      if (kindOpen) {
        parseBuAutoNum(reader, &b);
        p.paraFlags |= OA12_PARA_BULLET;
      }
      break;
    case kOa12TagBuBlip:
      // Pictures are not bulleted by the host: a round bullet in the text's font stands in.
      if (kindOpen) {
        b.bulletChar = 0x2022;
        b.bulletKind = 3;
        b.bulletFlags |= OA12_BULLET_FONT_TX | OA12_BULLET_KIND | OA12_BULLET_FONT;
        p.paraFlags |= OA12_PARA_BULLET;
      }
      break;
    case kOa12TagBuClr:
      if (colourOpen) return parseBuClr(reader, &b, context);
      break;
    case kOa12TagBuClrTx:
      // Both flags are needed: COLOR stops deriveBullet from filling in a colour, and COLOR_TX
      // stops outputBullet from sending one.
      if (colourOpen) b.bulletFlags |= OA12_BULLET_COLOR_TX | OA12_BULLET_COLOR;
      break;
    case kOa12TagBuFont:
      if (fontOpen) {
        const int16_t status = Oa12ParseTypeface(reader, &b.bulletFont, context);
        // A failed typeface read returns before the flag is set, so the font does not count as
        // given.
        if (status != 0) return status;
        b.bulletFlags |= OA12_BULLET_FONT;
      }
      break;
    case kOa12TagBuFontTx:
      // No font id is stored here; while it is 0, deriveBullet takes the Latin font of the first
      // text run.
      if (fontOpen) b.bulletFlags |= OA12_BULLET_FONT_TX | OA12_BULLET_FONT;
      break;
    case kOa12TagBuSzPct:
      if (sizeOpen) parseBuSzPct(reader, &b);
      break;
    case kOa12TagBuSzPts:
      if (sizeOpen) parseBuSzPts(reader, &b);
      break;
    case kOa12TagBuSzTx:
      if (sizeOpen) b.bulletFlags |= OA12_BULLET_SIZE_TX | OA12_BULLET_SIZE;
      break;
    case kOa12TagLnSpc:
      return readSpacing(reader, &p, OA12_PARA_LNSPC, &p.lineSpacing, context);
    case kOa12TagSpcBef:
      return readSpacing(reader, &p, OA12_PARA_SPCBEF, &p.spaceBefore, context);
    case kOa12TagSpcAft:
      return readSpacing(reader, &p, OA12_PARA_SPCAFT, &p.spaceAfter, context);
    case kOa12TagTabLst:
      if ((p.paraFlags & OA12_PARA_TABS) != 0) break;
      p.paraFlags |= OA12_PARA_TABS;
      return parseTabList(reader, &p.tabStops, context);
    // Run defaults have no flag check here: each defRPr is read into the level's defCharProps.
    case kOa12TagDefRPr:
      return oa12ParseRPR(reader, &level->defCharProps, context);
    default:
      break;
  }
  return kOa12SkipChild;
}

// Returns 15 when a pointer is null, otherwise the status of the element read. Defaults are
// written before any child is read, so that what the paragraph states can replace them. The
// hasText flag set here decides whether the output draws a bullet.
extern "C" int16_t Oa12ParseP(UTXMLReader *reader, Oa12Para *para, int16_t applyDefaults, Oa12Context *context) {
  if (reader == nullptr || para == nullptr || context == nullptr) return 15;
  if (applyDefaults != 0) {
    Oa12SetDefaultParaProps(&para->paraLevel.paraProps);
    Oa12SetDefaultCharProps(&para->paraLevel.defCharProps, context);
  }
  auto own = [](const XmlTagRecord &tag) { return Oa12IsMain(tag, kOa12TagP); };
  return Oa12ReadElement(reader, &context->tagStack, own, [&](const XmlTagRecord &tag) -> int32_t {
    if (tag.namespaceGroup != kOa12GroupMain) return kOa12SkipChild;
    const uint32_t id = tag.elementId;
    if (id == kOa12TagPPr) return readPPr(reader, &para->paraLevel, context);
    if (id == kOa12TagEndParaRPr) return oa12ParseRPR(reader, &para->endCharProps, context);
    if (id != kOa12TagR && id != kOa12TagBr && id != kOa12TagFld) return kOa12SkipChild;
    if (Oa12AddRun(&para->runs) != 0) return kOa12TextGrowthFailed;
    // The run just added is the last item, and the child's content is read straight into it.
    Oa12Run *run = oa12LastItem<Oa12Run>(para->runs);
    if (run == nullptr) return kOa12TextGrowthFailed;
    int16_t status;
    if (id == kOa12TagFld) {
      status = parseField(reader, run, context);
      // A field of a known type counts as text even when the document stores no text for it.
      if (run->fieldType != 0 || run->runText.textLength != 0) para->hasText = 1;
    } else {
      status = oa12ParseRun(reader, run, applyDefaults, context);
      if (id == kOa12TagBr) {
        // A break never sets hasText, so a paragraph made only of breaks gets no bullet.
        run->runKind = OA12_RUN_BREAK;
      } else if (run->runText.textLength == 0) {
        // A run without characters loses its underline and does not count as text.
        run->charProps.charStyle &= ~OA12_STYLE_UNDERLINE;
      } else {
        para->hasText = 1;
      }
      // Only a:r runs are checked for effects; breaks and fields do not set hasEffects.
      if (id == kOa12TagR && (run->charProps.charFlags & OA12_CHAR_EFFECTS) != 0) para->hasEffects = 1;
    }
    return status;
  });
}
