// Theme and theme-override parts: the records, their lookups by part name,
// and the colour scheme.
#include "oa12_color.h"
#include "oa12_context.h"
#include "oa12_parse_ids.h"
#include "oa12_parse_loop.h"
#include "oa12_theme.h"

namespace {

constexpr int16_t kBadArgument = 15;
constexpr int16_t kThemeArrayFull = 30;
constexpr int32_t kNotScheme = -1;

// The scheme slot of a colour-scheme entry element, or -1.
int32_t entrySlot(const XmlTagRecord &tag) {
  if (tag.namespaceGroup != kOa12GroupMain) return -1;
  switch (tag.elementId) {
    case kOa12TagDk1:
      return OA12_SLOT_DK1;
    case kOa12TagLt1:
      return OA12_SLOT_LT1;
    case kOa12TagDk2:
      return OA12_SLOT_DK2;
    case kOa12TagLt2:
      return OA12_SLOT_LT2;
    case kOa12TagAccent1:
      return OA12_SLOT_ACCENT1;
    case kOa12TagAccent2:
      return OA12_SLOT_ACCENT2;
    case kOa12TagAccent3:
      return OA12_SLOT_ACCENT3;
    case kOa12TagAccent4:
      return OA12_SLOT_ACCENT4;
    case kOa12TagAccent5:
      return OA12_SLOT_ACCENT5;
    case kOa12TagAccent6:
      return OA12_SLOT_ACCENT6;
    case kOa12TagHlink:
      return OA12_SLOT_HLINK;
    case kOa12TagFolHlink:
      return OA12_SLOT_FOLHLINK;
    default:
      return -1;
  }
}

void copyPartName(uint16_t *stored, const uint16_t *name) {
  for (int i = 0; name != nullptr && i < OA12_THEME_PARTNAME_UNITS && name[i] != 0; ++i) stored[i] = name[i];
}

// Part names agree when their first 256 units do (or both end together before).
bool samePartName(const uint16_t *stored, const uint16_t *name) {
  static const uint16_t kEmpty[1] = {0};
  if (name == nullptr) name = kEmpty;
  for (int i = 0; i < OA12_THEME_PARTNAME_UNITS; ++i) {
    if (stored[i] != name[i]) return false;
    if (name[i] == 0) return true;
  }
  return true;
}

uint32_t findByName(const Oa12Theme *themes, int32_t count, const uint16_t *name) {
  for (int32_t i = 0; themes != nullptr && i < count; ++i) {
    if (samePartName(themes[i].partName, name)) return static_cast<uint32_t>(i);
  }
  return OA12_NO_THEME;
}

// a:clrScheme, a:fontScheme or a:fmtScheme into a record, which then replaces
// that scheme; kNotScheme for any other element.
int32_t readScheme(UTXMLReader *reader, const XmlTagRecord &tag, Oa12Theme *theme, Oa12Context *c) {
  if (tag.namespaceGroup != kOa12GroupMain) return kNotScheme;
  int16_t status = 0;
  uint32_t scheme = 0;
  switch (tag.elementId) {
    case kOa12TagClrScheme:
      status = Oa12ParseClrScheme(reader, theme->schemeColors, c);
      scheme = OA12_THEME_COLORS;
      break;
    case kOa12TagFontScheme:
      status = Oa12ParseFontScheme(reader, theme, c);
      scheme = OA12_THEME_FONTS;
      break;
    case kOa12TagFmtScheme:
      status = Oa12ParseFormatScheme(reader, theme, c);
      scheme = OA12_THEME_FORMATS;
      break;
    default:
      return kNotScheme;
  }
  if (status == 0) theme->themeFlags |= scheme;
  return status;
}

int16_t readThemeElements(UTXMLReader *reader, Oa12Theme *theme, Oa12Context *c) {
  return Oa12ReadElement(
      reader, &c->tagStack, [](const XmlTagRecord &tag) { return Oa12IsMain(tag, kOa12TagThemeElements); },
      [&](const XmlTagRecord &tag) -> int32_t {
        const int32_t status = readScheme(reader, tag, theme, c);
        return status == kNotScheme ? kOa12SkipChild : status;
      });
}

// A theme or override part from before its root element: the first root
// start tag opens the record, named and made current, a second one is
// misnested, and the root's end tag ends the part. readChild(tag, record or
// null) answers for every other element.
template <class ReadChild>
int16_t readPart(UTXMLReader *reader, const uint16_t *partName, Oa12Context *c, bool override, ReadChild readChild) {
  if (reader == nullptr || c == nullptr) return kBadArgument;
  const uint32_t root = override ? kOa12TagThemeOverride : kOa12TagTheme;
  Oa12Theme *theme = nullptr;
  auto isOwn = [&](const XmlTagRecord &tag) {
    return Oa12IsMain(tag, root) && (Oa12IsEndTag(tag) || theme != nullptr);
  };
  return Oa12ReadElement(reader, &c->tagStack, isOwn, [&](const XmlTagRecord &tag) -> int32_t {
    if (!Oa12IsMain(tag, root)) return readChild(tag, theme);
    const int16_t added = Oa12AddTheme(c, override, &theme);
    if (added != 0) return added;
    copyPartName(theme->partName, partName);
    if (override)
      Oa12SetCurrentThemeOverride(c->themeOverrideCount - 1, c);
    else
      Oa12SetCurrentTheme(c->themeCount - 1, c);
    return 0;
  });
}

}  // namespace

extern "C" int16_t Oa12AddTheme(Oa12Context *c, int32_t override, Oa12Theme **theme) {
  int32_t &count = override ? c->themeOverrideCount : c->themeCount;
  SYSHANDLE &handle = override ? c->themeOverridesHandle : c->themesHandle;
  Oa12Theme *&items = override ? c->themeOverrides : c->themes;
  Oa12Array array{static_cast<uint32_t>(count), handle, items};
  void *added = nullptr;
  const int32_t status = FUTArrayAppend(&array, sizeof(Oa12Theme), &added);
  // A failed growth keeps the records read so far, locked as before.
  if (array.items == nullptr && array.handle != 0) array.items = SYSNativeLock(array.handle);
  handle = array.handle;
  items = static_cast<Oa12Theme *>(array.items);
  if (status != 0) return kThemeArrayFull;
  count = static_cast<int32_t>(array.count);
  *theme = static_cast<Oa12Theme *>(added);
  return 0;
}

extern "C" int16_t Oa12ParseTheme(UTXMLReader *reader, const uint16_t *partName, Oa12Context *c) {
  return readPart(reader, partName, c, false, [&](const XmlTagRecord &tag, Oa12Theme *theme) -> int32_t {
    // Without a record its children come here one by one and are skipped.
    if (Oa12IsMain(tag, kOa12TagThemeElements)) return theme != nullptr ? readThemeElements(reader, theme, c) : 0;
    return kOa12SkipChild;
  });
}

extern "C" int16_t Oa12ParseThemeOverride(UTXMLReader *reader, const uint16_t *partName, Oa12Context *c) {
  // The schemes are read wherever they stand inside the override, so every
  // other element is passed over rather than skipped.
  return readPart(reader, partName, c, true, [&](const XmlTagRecord &tag, Oa12Theme *theme) -> int32_t {
    if (theme == nullptr) return 0;
    const int32_t status = readScheme(reader, tag, theme, c);
    return status == kNotScheme ? 0 : status;
  });
}

extern "C" uint32_t Oa12FindTheme(const uint16_t *partName, Oa12Context *c) {
  return findByName(c->themes, c->themeCount, partName);
}

extern "C" uint32_t Oa12FindThemeOverride(const uint16_t *partName, Oa12Context *c) {
  return findByName(c->themeOverrides, c->themeOverrideCount, partName);
}

extern "C" int16_t Oa12ParseClrScheme(UTXMLReader *reader, Oa12Color *schemeColors, Oa12Context *c) {
  const int16_t status = Oa12ReadElement(
      reader, &c->tagStack, [](const XmlTagRecord &tag) { return Oa12IsMain(tag, kOa12TagClrScheme); },
      [&](const XmlTagRecord &tag) -> int32_t {
        const int32_t slot = entrySlot(tag);
        if (slot < 0) return kOa12SkipChild;
        // A faulty entry keeps what it read; the scheme goes on with the next one.
        Oa12ParseSchemeColor(reader, &schemeColors[slot], c);
        return 0;
      });
  schemeColors[OA12_SLOT_BG1] = schemeColors[OA12_SLOT_LT1];
  schemeColors[OA12_SLOT_BG2] = schemeColors[OA12_SLOT_LT2];
  schemeColors[OA12_SLOT_TX1] = schemeColors[OA12_SLOT_DK1];
  schemeColors[OA12_SLOT_TX2] = schemeColors[OA12_SLOT_DK2];
  return status;
}

extern "C" int16_t Oa12ParseSchemeColor(UTXMLReader *reader, Oa12Color *slot, Oa12Context *c) {
  return Oa12ReadElement(
      reader, &c->tagStack, [](const XmlTagRecord &tag) { return entrySlot(tag) >= 0; },
      [&](const XmlTagRecord &tag) -> int32_t {
        if (!Oa12IsColorElement(tag)) return kOa12SkipChild;
        return Oa12ParseColorType(reader, tag.elementId, slot, c);
      });
}
