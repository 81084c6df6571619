// Text body records: defaults, inheritance between levels, list growth and
// teardown.
#include <cstring>

#include "oa12_context.h"
#include "oa12_fill.h"
#include "oa12_parse.h"
#include "oa12_text.h"
#include "oa12_theme.h"

namespace {

// Fills text property records with defaults, merges one level's properties into another, grows
// paragraph and run lists and frees a whole body. Merging goes by presence bits: a value moves if
// the target's bit is clear and the source's is set, and the target's bit is then set too. The
// nearest source must therefore be merged first and the farthest last. Most defaults are written
// without their bit, so a later merge still replaces them. Teardown frees what the records own and
// clears their flags.
constexpr int16_t kGrowthFailed = 30;

template <class T>
T *itemsOf(const Oa12Array &array) {
  return static_cast<T *>(array.items);
}

// Any failure of the append becomes status 30, so callers see either 0 or 30.
int16_t appendZeroed(Oa12Array *array, uint32_t size) {
  return FUTArrayAppend(array, size, nullptr) == 0 ? 0 : kGrowthFailed;
}

// Copies a tab-stop list whole; without memory the target keeps none.
bool copyTabStops(Oa12Array *to, const Oa12Array &from) {
  // The target's old list goes before the new one is made, so the two arguments must be different
  // lists.
  FUTArrayFree(to);
  const uint32_t bytes = from.count * static_cast<uint32_t>(sizeof(Oa12TabStop));
  // Taken in 64 bits, so that a room too large for a 32-bit size fails below instead of wrapping
  // to a small allocation.
  const uint64_t room = uint64_t(FUTArrayRoom(from.count)) * sizeof(Oa12TabStop);
  if (room > UINT32_MAX || FUTAllocImp(&to->handle, &to->items, static_cast<uint32_t>(room)) != 0) {
    // Reached both when the size is too large, with no allocation tried, and when the allocation
    // fails. The caller then leaves the tab bit clear.
    FUTFreeImp(&to->handle, &to->items);
    return false;
  }
  std::memcpy(to->items, from.items, bytes);
  to->count = from.count;
  return true;
}

// The member pointer picks the script. Each script has its own bit, so the Latin font can come
// from one level and the East Asian one from another.
void copyFontId(Oa12CharProps *to, const Oa12CharProps &from, uint32_t bit, uint32_t Oa12FontRef::*id) {
  if ((to->charFlags & bit) == 0 && (from.charFlags & bit) != 0) {
    to->fonts.*id = from.fonts.*id;
    to->charFlags |= bit;
  }
}

// An id of 0 counts as no font and sets no bit, which leaves that script open to inheritance.
void setFontBits(Oa12CharProps *props) {
  const Oa12FontRef &f = props->fonts;
  if (f.latinFont != 0) props->charFlags |= OA12_CHAR_LATIN;
  if (f.eaFont != 0) props->charFlags |= OA12_CHAR_EA;
  if (f.csFont != 0) props->charFlags |= OA12_CHAR_CS;
  if (f.symFont != 0) props->charFlags |= OA12_CHAR_SYM;
  if (f.jpanFont != 0) props->charFlags |= OA12_CHAR_JPAN;
}

}  // namespace

extern "C" {

// No presence bit is set here, so these values last just until a level that states its own is
// merged in.
void Oa12SetDefaultParaProps(Oa12ParaProps *p) {
  p->alignment = 1;
  p->defaultTab = 1440;
  // Spacing given as a share counts in 240ths of a line, so 240 is one full line.
  p->lineSpacing = static_cast<int32_t>(OA12_SPACING_LINES | 240u);
}

void Oa12SetDefaultCharProps(Oa12CharProps *p, Oa12Context *c) {
  p->fontSize = 360;
  const Oa12Shape *shape = c != nullptr ? c->currentShape : nullptr;
  if (shape != nullptr && (shape->shapeFlags & OA12_SHAPE_FONTREF) != 0) {
    p->fonts = shape->fontRef;
    // Unlike the theme fonts below, the shape's own fonts get their bits and so hold against
    // inherited ones.
    setFontBits(p);
    if ((shape->fontRef.fontRefFlags & OA12_FONTREF_COLOR) != 0) {
      // The old fill is released before its kind is overwritten, since the kind and detail belong
      // together.
      Oa12DestroyFill(&p->textFill);
      p->textFill.fillKind = OA12_FILL_SOLID;
      p->textFill.fillColor = shape->fontRef.fontColor;
      p->charFlags |= OA12_CHAR_FILL;
    }
    return;
  }
  if (c != nullptr) {
    if (const Oa12Theme *theme = oa12SchemeTheme(c, OA12_THEME_FONTS)) p->fonts = theme->minorFont;
  }
  // The default text colour is a solid tx1 fill without its presence bit: the
  // output then resolves it through the theme, and any stated or inherited
  // fill still replaces it. A kind already there is kept.
  if (p->textFill.fillKind == OA12_FILL_UNSET) p->textFill.fillKind = OA12_FILL_SOLID;
  p->textFill.fillColor.colorValue = OA12_COLOR_SCHEME | OA12_SLOT_TX1;
}

// If the first source gives alignment 3 and a farther one gives 1, an unset target ends with 3,
// because the first merge sets the bit. Bullets are left to Oa12InheritBulletProps.
void Oa12InheritParaProps(Oa12ParaProps *to, const Oa12ParaProps *from) {
  const auto take = [&](uint32_t bit, auto Oa12ParaProps::*field) {
    if ((to->paraFlags & bit) == 0 && (from->paraFlags & bit) != 0) {
      to->*field = from->*field;
      to->paraFlags |= bit;
    }
  };
  take(OA12_PARA_ALIGN, &Oa12ParaProps::alignment);
  take(OA12_PARA_LNSPC, &Oa12ParaProps::lineSpacing);
  take(OA12_PARA_SPCBEF, &Oa12ParaProps::spaceBefore);
  take(OA12_PARA_SPCAFT, &Oa12ParaProps::spaceAfter);
  take(OA12_PARA_MARL, &Oa12ParaProps::leftMargin);
  take(OA12_PARA_MARR, &Oa12ParaProps::rightMargin);
  take(OA12_PARA_INDENT, &Oa12ParaProps::firstIndent);
  take(OA12_PARA_DEFTAB, &Oa12ParaProps::defaultTab);
  // Tab stops are taken as a whole list, not merged stop by stop. An empty source list, or a copy
  // that fails, leaves the bit clear, so a farther level can still supply its stops.
  if ((to->paraFlags & OA12_PARA_TABS) == 0 && (from->paraFlags & OA12_PARA_TABS) != 0 && from->tabStops.count != 0) {
    if (copyTabStops(&to->tabStops, from->tabStops)) to->paraFlags |= OA12_PARA_TABS;
  }
}

void Oa12InheritBulletProps(Oa12ParaProps *to, const Oa12ParaProps *from) {
  Oa12BulletProps &t = to->bullet;
  const Oa12BulletProps &f = from->bullet;
  // This test guards the kind with its data. Colour, font and size below have their own bits, so a
  // target with its own bullet kind can still inherit them.
  if ((from->paraFlags & OA12_PARA_BULLET) != 0 && (to->paraFlags & OA12_PARA_BULLET) == 0) {
    if ((f.bulletFlags & OA12_BULLET_KIND) != 0) {
      t.bulletKind = f.bulletKind;
      // Kind 1 carries its scheme and start number, kind 3 its character; for other kinds the kind
      // alone is copied.
      if (f.bulletKind == 1) {
        t.autoNumScheme = f.autoNumScheme;
        t.startAt = f.startAt;
      } else if (f.bulletKind == 3) {
        t.bulletChar = f.bulletChar;
      }
      t.bulletFlags |= OA12_BULLET_KIND;
    }
    to->paraFlags |= OA12_PARA_BULLET;
  }
  // When the source has the follow bit, that bit is copied in place of a value. A source with both
  // colour bits thus gives the target both bits and leaves its bulletColor as it was.
  const auto take = [&](uint32_t bit, uint32_t follow, auto copyValue) {
    if ((t.bulletFlags & bit) != 0 || (f.bulletFlags & bit) == 0) return;
    if ((f.bulletFlags & follow) != 0) {
      t.bulletFlags |= follow;
    } else {
      copyValue();
    }
    t.bulletFlags |= bit;
  };
  take(OA12_BULLET_COLOR, OA12_BULLET_COLOR_TX, [&] { t.bulletColor = f.bulletColor; });
  take(OA12_BULLET_FONT, OA12_BULLET_FONT_TX, [&] { t.bulletFont = f.bulletFont; });
  take(OA12_BULLET_SIZE, OA12_BULLET_SIZE_TX, [&] { t.bulletSize = f.bulletSize; });
}

void Oa12InheritCharProps(Oa12CharProps *to, const Oa12CharProps *from) {
  const auto lacks = [&](uint32_t bit) { return (to->charFlags & bit) == 0 && (from->charFlags & bit) != 0; };
  const auto take = [&](uint32_t bit, auto Oa12CharProps::*field) {
    if (lacks(bit)) {
      to->*field = from->*field;
      to->charFlags |= bit;
    }
  };
  // Styles share one word, so the mask replaces a single style and keeps the rest. A stated "off"
  // is inherited too: a source with the bold presence bit but no bold style turns bold off in the
  // target.
  const auto takeStyle = [&](uint32_t bit, uint32_t style) {
    if (lacks(bit)) {
      to->charStyle = (to->charStyle & ~style) | (from->charStyle & style);
      to->charFlags |= bit;
    }
  };
  take(OA12_CHAR_SIZE, &Oa12CharProps::fontSize);
  take(OA12_CHAR_BASELINE, &Oa12CharProps::baseline);
  takeStyle(OA12_CHAR_BOLD, OA12_STYLE_BOLD);
  takeStyle(OA12_CHAR_ITALIC, OA12_STYLE_ITALIC);
  takeStyle(OA12_CHAR_UNDERLINE, OA12_STYLE_UNDERLINE);
  take(OA12_CHAR_STRIKE, &Oa12CharProps::strike);
  take(OA12_CHAR_CAPS, &Oa12CharProps::caps);
  take(OA12_CHAR_SPACING, &Oa12CharProps::charSpacing);
  if (lacks(OA12_CHAR_FILL)) {
    // Copied through Oa12CopyFill, not by plain assignment, because a fill can refer to a separate
    // detail block.
    Oa12CopyFill(&to->textFill, &from->textFill);
    to->charFlags |= OA12_CHAR_FILL;
  }
  copyFontId(to, *from, OA12_CHAR_LATIN, &Oa12FontRef::latinFont);
  copyFontId(to, *from, OA12_CHAR_EA, &Oa12FontRef::eaFont);
  copyFontId(to, *from, OA12_CHAR_CS, &Oa12FontRef::csFont);
  copyFontId(to, *from, OA12_CHAR_SYM, &Oa12FontRef::symFont);
  copyFontId(to, *from, OA12_CHAR_JPAN, &Oa12FontRef::jpanFont);
  if (lacks(OA12_CHAR_EFFECTS)) to->charFlags |= OA12_CHAR_EFFECTS;
  // The font colour's presence is kept in fontRefFlags, apart from the charFlags bits of the font
  // ids.
  if ((to->fonts.fontRefFlags & OA12_FONTREF_COLOR) == 0 && (from->fonts.fontRefFlags & OA12_FONTREF_COLOR) != 0) {
    to->fonts.fontColor = from->fonts.fontColor;
    to->fonts.fontRefFlags |= OA12_FONTREF_COLOR;
  }
}

void Oa12InheritStyle(Oa12ListLevel *to, const Oa12ListLevel *from) {
  // Set even if nothing is taken from the source.
  to->levelHasProps = 1;
  Oa12InheritParaProps(&to->paraProps, &from->paraProps);
  Oa12InheritCharProps(&to->defCharProps, &from->defCharProps);
}

int16_t Oa12AddPara(Oa12Array *paragraphs) {
  return appendZeroed(paragraphs, sizeof(Oa12Para));
}

int16_t Oa12AddRun(Oa12Array *runs) {
  return appendZeroed(runs, sizeof(Oa12Run));
}

void Oa12DestroyCharProps(Oa12CharProps *p) {
  Oa12DestroyFill(&p->textFill);
  Oa12DestroyHyperlink(&p->hyperlink);
  p->charFlags = 0;
  p->charStyle = 0;
}

void Oa12DestroyListLevel(Oa12ListLevel *level) {
  FUTArrayFree(&level->paraProps.tabStops);
  level->paraProps.paraFlags = 0;
  Oa12DestroyCharProps(&level->defCharProps);
  level->levelHasProps = 0;
}

void Oa12DestroyStyleList(Oa12StyleList *list) {
  for (Oa12ListLevel &level : list->levels) Oa12DestroyListLevel(&level);
}

// Works from the inside out: a run's text handle lies in the runs array, and the runs array in its
// paragraph, so each must be freed before the block that holds it.
void Oa12DestroyTextData(Oa12TextData *text) {
  Oa12DestroyStyleList(&text->listStyle);
  Oa12Para *paras = itemsOf<Oa12Para>(text->paragraphs);
  for (uint32_t i = 0; paras != nullptr && i < text->paragraphs.count; ++i) {
    Oa12Para &para = paras[i];
    Oa12DestroyListLevel(&para.paraLevel);
    Oa12DestroyCharProps(&para.endCharProps);
    Oa12Run *runs = itemsOf<Oa12Run>(para.runs);
    for (uint32_t r = 0; runs != nullptr && r < para.runs.count; ++r) {
      Oa12DestroyCharProps(&runs[r].charProps);
      FUTFreeImp(&runs[r].runText.textHandle, reinterpret_cast<void **>(&runs[r].runText.text));
      runs[r].runText.textLength = 0;
    }
    FUTArrayFree(&para.runs);
    para.hasText = 0;
  }
  FUTArrayFree(&text->paragraphs);
  // With no flags left, oa12CurrentBody no longer returns this body for any bit.
  text->textFlags = 0;
}

}  // extern "C"
