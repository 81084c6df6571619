// The format scheme of a theme: its fill, line and background-fill style
// lists, which style references index.
#include "oa12_context.h"
#include "oa12_fill.h"
#include "oa12_line.h"
#include "oa12_parse_ids.h"
#include "oa12_parse_loop.h"
#include "oa12_theme.h"

namespace {

constexpr int16_t kNoMemory = -102;

// One reader serves both fill lists, so the end tag of either one ends its loop.
bool isFillList(const XmlTagRecord &tag) {
  return Oa12IsMain(tag, kOa12TagFillStyleLst) || Oa12IsMain(tag, kOa12TagBgFillStyleLst);
}

// A style list holds the fills that style indices count: no fill (and group
// fill, which is no fill element) takes no place.
bool isListedFill(const XmlTagRecord &tag) {
  return Oa12IsFillElement(tag) && !Oa12IsMain(tag, kOa12TagNoFill);
}

// Each a:ln gets its record first and is read into it in place. If reading fails, the record stays
// in the list and is released by Oa12DestroyFormatScheme.
int16_t readLineList(UTXMLReader *reader, Oa12Array *lines, Oa12Context *c) {
  return Oa12ReadElement(
      reader, &c->tagStack, [](const XmlTagRecord &tag) { return Oa12IsMain(tag, kOa12TagLnStyleLst); },
      [&](const XmlTagRecord &tag) -> int32_t {
        if (!Oa12IsMain(tag, kOa12TagLn)) return kOa12SkipChild;
        void *line = nullptr;
        if (FUTArrayAppend(lines, sizeof(Oa12Line), &line) != 0) return kNoMemory;
        return Oa12ParseLine(reader, static_cast<Oa12Line *>(line), c);
      });
}

// The fills are destroyed before the array that holds them is freed. A list that was never filled
// has no items, and the loop is passed over.
void destroyFillList(Oa12Array *fills) {
  auto *items = static_cast<Oa12Fill *>(fills->items);
  for (uint32_t i = 0; items != nullptr && i < fills->count; ++i) Oa12DestroyFill(&items[i]);
  FUTArrayFree(fills);
}

}  // namespace

// Writes the pointer only on success; after kNoMemory the caller's variable is unchanged.
extern "C" int16_t Oa12AddFill(Oa12Array *fills, Oa12Fill **fill) {
  void *added = nullptr;
  if (FUTArrayAppend(fills, sizeof(Oa12Fill), &added) != 0) return kNoMemory;
  *fill = static_cast<Oa12Fill *>(added);
  return 0;
}

// Records keep document order, which gives them their index: a solid fill, a:noFill and a gradient
// make two records, with the gradient second.
extern "C" int16_t Oa12ParseFillStyleList(UTXMLReader *reader, Oa12Array *fills, Oa12Context *c) {
  return Oa12ReadElement(reader, &c->tagStack, isFillList, [&](const XmlTagRecord &tag) -> int32_t {
    if (!isListedFill(tag)) return kOa12SkipChild;
    Oa12Fill *fill = nullptr;
    const int16_t added = Oa12AddFill(fills, &fill);
    return added != 0 ? added : Oa12ParseFillElement(reader, tag, fill, c);
  });
}

// The three lists may come in any order, and each goes to its own array in the theme. The
// arguments are used unchecked, so none may be null.
extern "C" int16_t Oa12ParseFormatScheme(UTXMLReader *reader, Oa12Theme *theme, Oa12Context *c) {
  return Oa12ReadElement(
      reader, &c->tagStack, [](const XmlTagRecord &tag) { return Oa12IsMain(tag, kOa12TagFmtScheme); },
      [&](const XmlTagRecord &tag) -> int32_t {
        if (Oa12IsMain(tag, kOa12TagFillStyleLst)) return Oa12ParseFillStyleList(reader, &theme->fillStyles, c);
        if (Oa12IsMain(tag, kOa12TagBgFillStyleLst)) return Oa12ParseFillStyleList(reader, &theme->bgFillStyles, c);
        if (Oa12IsMain(tag, kOa12TagLnStyleLst)) return readLineList(reader, &theme->lineStyles, c);
        return kOa12SkipChild;
      });
}

// Lines are released like the fills, contents first and then the array. All the theme's flags are
// cleared along with the lists.
extern "C" void Oa12DestroyFormatScheme(Oa12Theme *theme) {
  destroyFillList(&theme->fillStyles);
  destroyFillList(&theme->bgFillStyles);
  auto *lines = static_cast<Oa12Line *>(theme->lineStyles.items);
  for (uint32_t i = 0; lines != nullptr && i < theme->lineStyles.count; ++i) Oa12DestroyLine(&lines[i]);
  FUTArrayFree(&theme->lineStyles);
  theme->themeFlags = 0;
}
