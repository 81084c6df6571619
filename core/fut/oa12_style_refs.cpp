// Style references: a:lnRef, a:fillRef and a:fontRef pick an entry of the
// theme's format or font scheme and give the colour that stands in for the
// placeholder phClr.
#include <initializer_list>

#include "oa12_attr.h"
#include "oa12_color.h"
#include "oa12_context.h"
#include "oa12_fill.h"
#include "oa12_line.h"
#include "oa12_parse_ids.h"
#include "oa12_parse_loop.h"
#include "oa12_style.h"
#include "oa12_theme.h"

namespace {

constexpr uint32_t kDiagramStyle = 53;  // "style" in the diagram tag map
constexpr uint32_t kPlaceholder = OA12_COLOR_SCHEME | OA12_SLOT_PHCLR;

// What an a:fontRef gave.
constexpr uint32_t kTookFonts = 0x1;
constexpr uint32_t kTookColor = 0x2;

bool isStyle(const XmlTagRecord &tag) {
  return tag.elementId == kOa12TagStyle || (tag.namespaceGroup == kOa12GroupDiagram && tag.elementId == kDiagramStyle);
}

// The idx attribute (unprefixed, in the reference's group), wide enough that
// idx - 1 and idx - 1001 cannot overflow.
bool readIndex(UTXMLReader *reader, uint32_t group, int64_t *index) {
  Oa12Text value;
  if (!Oa12GetAttr(reader, group, "idx", &value)) return false;
  *index = Oa12TextNumber(value);
  return true;
}

// Entry n of a style list of the theme that answers for formats: the
// override's when its list holds n, else the current theme's when its does.
template <class T>
const T *styleEntry(const Oa12Context *c, Oa12Array Oa12Theme::*list, int64_t n) {
  if (n < 0) return nullptr;
  for (const Oa12Theme *theme : {oa12SchemeOverride(c, OA12_THEME_FORMATS), oa12CurrentThemeRecord(c)}) {
    if (theme != nullptr && n < (theme->*list).count && (theme->*list).items != nullptr)
      return static_cast<const T *>((theme->*list).items) + n;
  }
  return nullptr;
}

// The children of a reference: its colour goes to `colour`, whose presence
// bit is set in *flags once it is read.
int16_t readReferenceColor(UTXMLReader *reader, uint32_t ownId, Oa12Color *colour, uint32_t *flags, uint32_t bit,
                           Oa12Context *c, uint32_t ownGroup = kOa12GroupMain) {
  bool read = false;
  const int16_t status = Oa12ReadColorHolder(reader, c, ownId, ownId, colour, &read, ownGroup);
  if (read) *flags |= bit;
  return status;
}

// A pattern taken from a style entry paints its placeholder colours in the
// reference colour, as gradient stops and duotones do; left to the colour map,
// phClr would resolve to whatever the map's slot 14 holds.
void resolvePatternPlaceholder(Oa12Fill *fill) {
  if (fill->fillKind != OA12_FILL_PATTERN || (fill->fillFlags & OA12_FILLF_COLOR) == 0 || fill->fillDetail == 0) return;
  auto *pattern = static_cast<Oa12PattFill *>(SYSNativeLock(fill->fillDetail));
  if (pattern == nullptr) return;
  for (Oa12Color *colour : {&pattern->fgColor, &pattern->bgColor}) {
    if (colour->colorValue == kPlaceholder) colour->colorValue = fill->fillColor.colorValue;
  }
  SYSNativeUnlock(fill->fillDetail);
}

int16_t readFontRef(UTXMLReader *reader, Oa12FontRef *fonts, Oa12Context *c, uint32_t *taken) {
  *taken = 0;
  Oa12Text idx;
  if (Oa12GetAttr(reader, kOa12GroupMain, "idx", &idx)) {
    const Oa12Theme *theme = oa12SchemeTheme(c, OA12_THEME_FONTS);
    const bool major = Oa12TextEquals(idx, "major");
    if (theme != nullptr && (major || Oa12TextEquals(idx, "minor"))) {
      *fonts = major ? theme->majorFont : theme->minorFont;
      *taken |= kTookFonts;
    }
  }
  // Whatever idx names, the colour child is the reference's own and is kept.
  const uint32_t hadColor = fonts->fontRefFlags & OA12_FONTREF_COLOR;
  fonts->fontRefFlags &= ~OA12_FONTREF_COLOR;
  const int16_t status =
      readReferenceColor(reader, kOa12TagFontRef, &fonts->fontColor, &fonts->fontRefFlags, OA12_FONTREF_COLOR, c);
  if (fonts->fontRefFlags & OA12_FONTREF_COLOR) *taken |= kTookColor;
  fonts->fontRefFlags |= hadColor;
  return status;
}

// A font reference that gives only a colour leaves the shape the fonts its
// text would have had without it: those of the minor collection.
void keepDefaultFonts(Oa12FontRef *fonts, const Oa12Context *c) {
  const Oa12Theme *theme = oa12SchemeTheme(c, OA12_THEME_FONTS);
  if (theme == nullptr) return;
  fonts->latinFont = theme->minorFont.latinFont;
  fonts->eaFont = theme->minorFont.eaFont;
  fonts->csFont = theme->minorFont.csFont;
  fonts->symFont = theme->minorFont.symFont;
  fonts->jpanFont = theme->minorFont.jpanFont;
}

}  // namespace

extern "C" int16_t Oa12ParseLNREF(UTXMLReader *reader, Oa12Line *line, Oa12Context *c) {
  Oa12Line working{};
  int64_t index = 0;
  const bool indexed = readIndex(reader, kOa12GroupMain, &index);
  if (indexed) {
    const Oa12Line *entry = styleEntry<Oa12Line>(c, &Oa12Theme::lineStyles, index - 1);
    if (entry == nullptr) return O12SkipTag(reader, &c->tagStack);
    working = *entry;  // shares the entry's fill block until the merge copies it
  }
  const int16_t status = readReferenceColor(reader, kOa12TagLnRef, &working.lineFill.fillColor,
                                            &working.lineFill.fillFlags, OA12_FILLF_COLOR, c);
  if (indexed) {
    const bool takesFill = (line->lineFlags & OA12_LINEF_FILL) == 0 && (working.lineFlags & OA12_LINEF_FILL) != 0;
    Oa12InheritLine(line, &working);
    if (takesFill) resolvePatternPlaceholder(&line->lineFill);
  }
  return status;
}

int16_t Oa12ParseFillReference(UTXMLReader *reader, Oa12Fill *fill, uint32_t group, uint32_t id, Oa12Context *c) {
  Oa12Fill working{};
  int64_t index = 0;
  const bool indexed = readIndex(reader, group, &index);
  if (indexed) {
    const Oa12Fill *entry = nullptr;
    if (index == 0 || index == 1000) {
      working.fillKind = OA12_FILL_NONE;
    } else {
      entry = index < 1000 ? styleEntry<Oa12Fill>(c, &Oa12Theme::fillStyles, index - 1)
                           : styleEntry<Oa12Fill>(c, &Oa12Theme::bgFillStyles, index - 1001);
      if (entry == nullptr) return O12SkipTag(reader, &c->tagStack);
      working = *entry;  // shares the entry's detail block until the merge copies it
    }
  }
  const int16_t status =
      readReferenceColor(reader, id, &working.fillColor, &working.fillFlags, OA12_FILLF_COLOR, c, group);
  if (indexed) {
    const bool takesKind = fill->fillKind == OA12_FILL_UNSET && working.fillKind != OA12_FILL_UNSET;
    Oa12InheritFill(fill, &working);
    if (takesKind) resolvePatternPlaceholder(fill);
  }
  return status;
}

extern "C" int16_t Oa12ParseFILLREF(UTXMLReader *reader, Oa12Fill *fill, Oa12Context *c) {
  return Oa12ParseFillReference(reader, fill, kOa12GroupMain, kOa12TagFillRef, c);
}

extern "C" int16_t Oa12ParseFONTREF(UTXMLReader *reader, Oa12FontRef *fonts, Oa12Context *c) {
  uint32_t taken = 0;
  return readFontRef(reader, fonts, c, &taken);
}

extern "C" int16_t Oa12ParseSTYLE(UTXMLReader *reader, Oa12Shape *shape, Oa12Context *c) {
  return Oa12ReadElement(reader, &c->tagStack, isStyle, [&](const XmlTagRecord &tag) -> int32_t {
    if (tag.namespaceGroup != kOa12GroupMain) return kOa12SkipChild;
    switch (tag.elementId) {
      case kOa12TagLnRef: {
        const int16_t status = Oa12ParseLNREF(reader, &shape->line, c);
        if (status == 0) shape->shapeFlags |= OA12_SHAPE_LINE;
        return status;
      }
      case kOa12TagFillRef: {
        // A fill of the shape's own wins: the reference is passed over.
        if (shape->shapeFlags & (OA12_SHAPE_FILL | OA12_SHAPE_GROUP_FILL)) return 0;
        const int16_t status = Oa12ParseFILLREF(reader, &shape->fill, c);
        if (status == 0) shape->shapeFlags |= OA12_SHAPE_FILL;
        return status;
      }
      case kOa12TagFontRef: {
        // The flag tells the text to take the reference whole, so it is set
        // only when the reference gave something.
        uint32_t taken = 0;
        const int16_t status = readFontRef(reader, &shape->fontRef, c, &taken);
        if (taken == kTookColor && (shape->shapeFlags & OA12_SHAPE_FONTREF) == 0) keepDefaultFonts(&shape->fontRef, c);
        if (taken != 0) shape->shapeFlags |= OA12_SHAPE_FONTREF;
        return status;
      }
      default:
        return kOa12SkipChild;
    }
  });
}
