// The context's font table and the font schemes: typeface names become font
// ids, each announced to the host the first time it is met.
#include <algorithm>

#include "oa12_attr.h"
#include "oa12_context_access.h"
#include "oa12_parse_ids.h"
#include "oa12_parse_loop.h"
#include "oa12_theme.h"

namespace {

constexpr int16_t kNoMemory = -102;
constexpr int16_t kBadArgument = 15;
constexpr uint32_t kScriptJpan = 4;

// Script keywords of a collection's a:font entries; only "Jpan" is kept.
constexpr Oa12Keyword kScripts[] = {{"Hang", 1}, {"Hans", 2}, {"Hant", 3}, {"Jpan", kScriptJpan}};

// The theme keywords name a field of a collection of the font theme.
bool themeKeyword(const Oa12Theme &theme, const Oa12Text &name, uint32_t *id) {
  struct Keyword {
    const char *text;
    bool major;
    uint32_t Oa12FontRef::*field;
  };
  static constexpr Keyword kKeywords[] = {
      {"+mj-lt", true, &Oa12FontRef::latinFont}, {"+mj-ea", true, &Oa12FontRef::eaFont},
      {"+mj-cs", true, &Oa12FontRef::csFont},    {"+mn-lt", false, &Oa12FontRef::latinFont},
      {"+mn-ea", false, &Oa12FontRef::eaFont},   {"+mn-cs", false, &Oa12FontRef::csFont},
  };
  // Every keyword is six characters from a '+': most names are passed over at once.
  if (name.length != 6 || name.units[0] != '+') return false;
  for (const Keyword &k : kKeywords) {
    if (!Oa12TextEquals(name, k.text)) continue;
    *id = (k.major ? theme.majorFont : theme.minorFont).*k.field;
    return true;
  }
  return false;
}

// The font table keeps no locked pointer: it is locked for each use.
struct LockedFonts {
  explicit LockedFonts(Oa12Context *c) : context(c) {
    if (c->fonts != 0) entries = static_cast<Oa12FontEntry *>(SYSNativeLock(c->fonts));
  }
  ~LockedFonts() {
    if (entries != nullptr) SYSNativeUnlock(context->fonts);
  }
  LockedFonts(const LockedFonts &) = delete;
  LockedFonts &operator=(const LockedFonts &) = delete;
  int32_t count() const { return entries != nullptr ? context->fontCount : 0; }

  Oa12Context *context;
  Oa12FontEntry *entries = nullptr;
};

bool nameEquals(const Oa12FontEntry &entry, const uint16_t *name, uint32_t length) {
  if (entry.nameLength != length || entry.nameHandle == 0) return false;
  const auto *stored = static_cast<const uint16_t *>(SYSNativeLock(entry.nameHandle));
  if (stored == nullptr) return false;
  const bool same = std::equal(name, name + length, stored);
  SYSNativeUnlock(entry.nameHandle);
  return same;
}

// A typeface name through the table: the id of a known name, or a new entry
// announced to the host. The name is stored before the entry exists, so that
// no entry without a name can ever match a lookup.
int16_t defineTypeface(const Oa12Text &name, uint32_t *fontId, Oa12Context *c) {
  if (const uint32_t known = Oa12FindFontByName(c, name.units, name.length)) {
    *fontId = known;
    return 0;
  }
  SYSHANDLE nameHandle = 0;
  if (Oa12CopyText(name, true, &nameHandle, nullptr) != 0) return kNoMemory;
  Oa12FontEntry *entry = nullptr;
  {
    LockedFonts fonts(c);
    if (c->fonts != 0 && fonts.entries == nullptr) {
      SYSNativeFree(nameHandle);
      return kNoMemory;
    }
    Oa12Array table{static_cast<uint32_t>(fonts.count()), c->fonts, fonts.entries};
    void *added = nullptr;
    const int32_t grown = FUTArrayAppend(&table, sizeof(Oa12FontEntry), &added);
    // A failed growth keeps the old entries; the handle may still have moved.
    c->fonts = table.handle;
    fonts.entries = static_cast<Oa12FontEntry *>(table.items);
    if (grown != 0) {
      SYSNativeFree(nameHandle);
      return kNoMemory;
    }
    c->fontCount = static_cast<int32_t>(table.count);
    entry = static_cast<Oa12FontEntry *>(added);
    entry->fontId = c->nextObjectId++;
    entry->nameLength = name.length;
    entry->nameHandle = nameHandle;
    *fontId = entry->fontId;
  }
  c->hostTable.HostDefineFont(*fontId, 1, name.units, name.length, HOST_CHARSET_UTF16, c->hostWord1, c->hostWord2);
  return 0;
}

bool isCollection(const XmlTagRecord &tag) {
  return Oa12IsMain(tag, kOa12TagMajorFont) || Oa12IsMain(tag, kOa12TagMinorFont);
}

// A script font entry of a collection: only a "Jpan" entry with a typeface
// counts (the typeface of any other is never asked for).
int16_t readScriptFont(UTXMLReader *reader, Oa12FontRef *fonts, Oa12Context *c) {
  Oa12Text script, typeface;
  if (!Oa12GetAttr(reader, kOa12GroupMain, "script", &script)) return 0;
  const Oa12Keyword *found = Oa12FindKeyword(kScripts, script);
  if (found == nullptr || found->value != kScriptJpan) return 0;
  if (!Oa12GetAttr(reader, kOa12GroupMain, "typeface", &typeface) || typeface.length == 0) return 0;
  return defineTypeface(typeface, &fonts->jpanFont, c);
}

}  // namespace

const Oa12Theme *oa12CurrentThemeRecord(const Oa12Context *c) {
  // A restored state may name any index; only one that was read counts.
  const int32_t index = c->currentTheme;
  return c->themes != nullptr && index >= 0 && index < c->themeCount ? c->themes + index : nullptr;
}

const Oa12Theme *oa12SchemeOverride(const Oa12Context *c, uint32_t scheme) {
  const Oa12Theme *theme = oa12CurrentThemeOverride(c);
  return theme != nullptr && (theme->themeFlags & scheme) != 0 ? theme : nullptr;
}

const Oa12Theme *oa12SchemeTheme(const Oa12Context *c, uint32_t scheme) {
  const Oa12Theme *theme = oa12SchemeOverride(c, scheme);
  return theme != nullptr ? theme : oa12CurrentThemeRecord(c);
}

uint32_t oa12FontIdFloor(Oa12Context *c) {
  LockedFonts fonts(c);
  uint32_t floor = 0;
  for (int32_t i = 0; i < fonts.count(); ++i) floor = std::max(floor, fonts.entries[i].fontId + 1);
  return floor;
}

extern "C" uint32_t Oa12FindFontByName(Oa12Context *c, const uint16_t *name, uint32_t length) {
  if (c == nullptr || (name == nullptr && length != 0)) return 0;
  LockedFonts fonts(c);
  for (int32_t i = 0; i < fonts.count(); ++i) {
    if (nameEquals(fonts.entries[i], name, length)) return fonts.entries[i].fontId;
  }
  return 0;
}

extern "C" int16_t Oa12ParseTypeface(UTXMLReader *reader, uint32_t *fontIdOut, Oa12Context *c) {
  *fontIdOut = 0;
  Oa12Text name;
  if (!Oa12GetAttr(reader, kOa12GroupMain, "typeface", &name)) return 0;
  if (const Oa12Theme *theme = oa12SchemeTheme(c, OA12_THEME_FONTS)) {
    if (themeKeyword(*theme, name, fontIdOut)) return 0;
  }
  if (name.length == 0) return 0;
  return defineTypeface(name, fontIdOut, c);
}

extern "C" int16_t Oa12ParseFontCollection(UTXMLReader *reader, Oa12FontRef *fonts, Oa12Context *c) {
  // a:font entries open inside the collection; one that opens inside another
  // is ignored, and an a:font end tag that closes none of them closes the
  // collection itself (a table style's a:font).
  uint32_t openFonts = 0;
  auto isOwn = [&](const XmlTagRecord &tag) {
    if (!Oa12IsEndTag(tag)) return isCollection(tag);
    if (Oa12IsMain(tag, kOa12TagFont)) {
      if (openFonts == 0) return true;
      --openFonts;
      return false;
    }
    return isCollection(tag);
  };
  return Oa12ReadElement(reader, &c->tagStack, isOwn, [&](const XmlTagRecord &tag) -> int32_t {
    if (tag.namespaceGroup != kOa12GroupMain) return kOa12SkipChild;
    switch (tag.elementId) {
      case kOa12TagLatin:
        return Oa12ParseTypeface(reader, &fonts->latinFont, c);
      case kOa12TagEa:
        return Oa12ParseTypeface(reader, &fonts->eaFont, c);
      case kOa12TagCs:
        return Oa12ParseTypeface(reader, &fonts->csFont, c);
      case kOa12TagFont:
        return ++openFonts == 1 ? readScriptFont(reader, fonts, c) : 0;
      default:
        return kOa12SkipChild;
    }
  });
}

extern "C" int16_t Oa12ParseFontScheme(UTXMLReader *reader, Oa12Theme *theme, Oa12Context *c) {
  return Oa12ReadElement(
      reader, &c->tagStack, [](const XmlTagRecord &tag) { return Oa12IsMain(tag, kOa12TagFontScheme); },
      [&](const XmlTagRecord &tag) -> int32_t {
        if (Oa12IsMain(tag, kOa12TagMajorFont)) return Oa12ParseFontCollection(reader, &theme->majorFont, c);
        if (Oa12IsMain(tag, kOa12TagMinorFont)) return Oa12ParseFontCollection(reader, &theme->minorFont, c);
        return kOa12SkipChild;
      });
}

extern "C" int16_t Oa12GetThemeFont(int32_t collection, int32_t script, uint32_t *fontIdOut, Oa12Context *c) {
  if (fontIdOut == nullptr) return kBadArgument;
  *fontIdOut = OA12_NO_FONT_ID;
  const Oa12Theme *theme = c != nullptr ? oa12SchemeTheme(c, OA12_THEME_FONTS) : nullptr;
  if (theme == nullptr) return kBadArgument;
  const Oa12FontRef *fonts = collection == OA12_FONT_MAJOR   ? &theme->majorFont
                             : collection == OA12_FONT_MINOR ? &theme->minorFont
                                                             : nullptr;
  if (fonts == nullptr) return kBadArgument;
  switch (script) {
    case OA12_SCRIPT_LATIN:
      *fontIdOut = fonts->latinFont;
      return 0;
    case OA12_SCRIPT_EA:
      *fontIdOut = fonts->eaFont;
      return 0;
    case OA12_SCRIPT_CS:
      *fontIdOut = fonts->csFont;
      return 0;
    default:
      return kBadArgument;
  }
}
