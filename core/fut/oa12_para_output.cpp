// Paragraph output: paragraph attributes, tab stops, the bullet or number
// object with its list-number record, and the runs.
#include "oa12_color.h"
#include "oa12_text_internal.h"

namespace {

// Turns a parsed paragraph into calls on the host's function table. Oa12OutputParagraph sets the
// order: paragraph properties with tab stops, then the bullet object or a numbering reset, then
// each run, then the character properties of the paragraph end. Oa12BeginParaProps can also be
// called by itself to send the properties alone. The context carries state from one paragraph to
// the next: nextObjectId numbers the bullet objects, and listResetMask remembers that some earlier
// paragraph turned list numbering on.
constexpr uint32_t kAlignment = 12;
constexpr uint32_t kLineSpacing = 14;
constexpr uint32_t kTabListBegin = 21;
constexpr uint32_t kTabListEnd = 23;
constexpr uint32_t kNumberPlace = 31;
constexpr uint32_t kDefaultTab = 88;
constexpr uint32_t kListNumbering = 93;
constexpr uint32_t kIndent = 97;
constexpr uint32_t kSpaceBefore = 98;
constexpr uint32_t kSpaceAfter = 99;
constexpr uint32_t kRightToLeft = 172;
// Every bullet and number goes to this one list; only the level tells them apart.
constexpr uint32_t kListTen = 10;

// Limits a 64-bit result to 0..INT32_MAX. A negative value becomes 0, so reductions and hanging
// indents that go too far end at zero instead of wrapping to a huge unsigned word.
int32_t clampWord(int64_t v) {
  return static_cast<int32_t>(v < 0 ? 0 : (v > INT32_MAX ? INT32_MAX : v));
}

void sendTabStop(const Oa12TabStopRecord &stop, Oa12Context *c, HostFunctionTable *t) {
  t->HostPutTabStop(&stop, c->hostWord1, c->hostWord2);
}

// Sends the stops between a begin and an end attribute and merges the left margin in as an extra
// plain stop. With a margin of 720 and stops at 360 and 1440, the host receives 360, 720, 1440.
// The merge is a single pass, so it counts on stops in ascending order. With no stops and no
// positive margin nothing is sent, not even the brackets.
void sendTabs(const Oa12ParaProps &p, Oa12Context *c, HostFunctionTable *t) {
  const Oa12TabStop *stops = oa12Items<Oa12TabStop>(p.tabStops);
  const uint32_t count = stops != nullptr ? p.tabStops.count : 0;
  const auto attr = [&](uint32_t code) { t->HostSetAttribute(code, 0, 0, 0, c->hostWord1, c->hostWord2); };
  if (count == 0 && p.leftMargin <= 0) return;
  attr(kTabListBegin);
  bool marginSent = p.leftMargin <= 0;
  for (uint32_t i = 0; i < count; ++i) {
    if (!marginSent && stops[i].tabPosition > p.leftMargin) {
      sendTabStop({1, 0, 0, p.leftMargin}, c, t);
      marginSent = true;
    }
    Oa12TabStopRecord stop = oa12TabStopRecord(stops[i]);
    // The context's flags go on the paragraph's own stops only; the margin stop is sent with its
    // bare kind.
    stop.tabKind |= c->tabFlags;
    sendTabStop(stop, c, t);
  }
  // The early return leaves only a positive margin here when there are no stops, so this list
  // holds just the margin.
  if (count == 0) sendTabStop({1, 0, 0, p.leftMargin}, c, t);
  attr(kTabListEnd);
}

// The first run that holds text.
const Oa12Run *firstTextRun(const Oa12Para &para) {
  const Oa12Run *runs = oa12Items<Oa12Run>(para.runs);
  for (uint32_t i = 0; runs != nullptr && i < para.runs.count; ++i) {
    if (runs[i].runText.textLength != 0) return &runs[i];
  }
  return nullptr;
}

// What the bullet takes from the paragraph's first text run. Worked on a
// copy: outputting a paragraph leaves it as it was, so a second output
// sends the same.
Oa12BulletProps deriveBullet(const Oa12Para &para, const Oa12Context *c) {
  Oa12BulletProps b = para.paraLevel.paraProps.bullet;
  // Only automatic numbers (1) and character bullets (3) take anything from the text.
  if (b.bulletKind != 1 && b.bulletKind != 3) return b;
  if (b.bulletSize > 0 && b.bulletFont != 0 && (b.bulletFlags & OA12_BULLET_COLOR) != 0) return b;
  const Oa12Run *run = firstTextRun(para);
  if (run == nullptr) return b;
  const Oa12CharProps &p = run->charProps;
  if (p.fontSize != 0) {
    // Size 0 means none was stated, so the run's size is used. A negative size is a share of the
    // run's size, marked by the OA12_SPACING_LINES bit and counted in 1/100000: a share of 75000
    // with a run size of 240 gives 180.
    if (b.bulletSize == 0) {
      b.bulletSize = p.fontSize;
    } else if (b.bulletSize < 0) {
      const int64_t share = static_cast<uint32_t>(b.bulletSize) & ~OA12_SPACING_LINES;
      b.bulletSize = clampWord(share * p.fontSize / 100000);
    }
    b.bulletSize = oa12ScaledFontSize(b.bulletSize, c);
  }
  if (b.bulletFont == 0 && p.fonts.latinFont != 0) b.bulletFont = p.fonts.latinFont;
  if ((b.bulletFlags & OA12_BULLET_COLOR) == 0) {
    // The colour is looked for in a fixed order: a fill colour that the run states, the colour of
    // its font reference, its solid default fill, and last a plain zero value.
    if ((p.charFlags & OA12_CHAR_FILL) != 0 && (p.textFill.fillFlags & OA12_FILLF_COLOR) != 0) {
      b.bulletColor = p.textFill.fillColor;
    } else if ((p.fonts.fontRefFlags & OA12_FONTREF_COLOR) != 0) {
      b.bulletColor = p.fonts.fontColor;
    } else if (p.textFill.fillKind == OA12_FILL_SOLID) {
      // The run's default text colour, so that bullet and text agree.
      b.bulletColor = p.textFill.fillColor;
    } else {
      b.bulletColor.colorValue = 0;
    }
    // Set on the copy so that outputBullet sends the derived colour; without the flag it would
    // send none.
    b.bulletFlags |= OA12_BULLET_COLOR;
  }
  return b;
}

// Builds one bullet object and ties it to a list level. The object is filled between
// HostBeginRecord and HostEndRecord, then the list-number record names it by its id, and the
// closing attribute turns numbering on for the level. Keep that order: the id in the record must
// be the one the object was opened with, so nextObjectId moves on only afterwards.
void outputBullet(const Oa12Para &para, uint32_t level, Oa12Context *c, HostFunctionTable *t) {
  const Oa12BulletProps b = deriveBullet(para, c);
  const uint32_t objectId = c->nextObjectId;
  t->HostBeginRecord(OA12_BULLET_OBJECT, objectId, nullptr, c->hostWord1, c->hostWord2);
  // A share that no run size resolved is no size in twips: none is sent.
  if (b.bulletSize > 0) t->HostSetAttribute(9, static_cast<uint32_t>(b.bulletSize), 0, 0, c->hostWord1, c->hostWord2);
  // A bullet that follows the text colour carries both flags, and no colour is sent for it.
  if ((b.bulletFlags & OA12_BULLET_COLOR) != 0 && (b.bulletFlags & OA12_BULLET_COLOR_TX) == 0) {
    uint32_t colour = 0;
    oa12ResolveTextColor(b.bulletColor, c, &colour);
    t->HostSetColor(0, colour, c->hostWord1, c->hostWord2);
  }
  const auto place = [&] { t->HostSetAttribute(kNumberPlace, kListTen, level, 0, c->hostWord1, c->hostWord2); };
  Oa12ListNumberRecord record{};
  if (b.bulletKind == 1) {
    const Oa12AutoNumFormat format = oa12AutoNumFormat(b.autoNumScheme);
    // The place attribute stands where the number belongs, between the scheme's characters: scheme
    // 1 sends an opening bracket, the place, then a closing bracket.
    if (format.prefix != 0) oa12OutputChar(format.prefix, c, t);
    place();
    if (format.suffix != 0) oa12OutputChar(format.suffix, c, t);
    // The parser keeps startAt within 1..32767, so it fits the signed 16-bit field.
    record.startAt = static_cast<int16_t>(b.startAt);
    record.autoNumber = 1;
    record.numberFormat = format.format;
  } else if (b.bulletKind == 3) {
    // The font has to be selected before the character that is drawn in it.
    if (b.bulletFont != 0) t->HostSelectFont(b.bulletFont, c->hostWord1, c->hostWord2);
    oa12OutputChar(b.bulletChar, c, t);
    place();
  }
  t->HostEndRecord(OA12_BULLET_OBJECT, 0xFFFFFFFFu, c->hostWord1, c->hostWord2);
  record.bulletObject = objectId;
  t->HostSlot83(kListTen, level, &record, c->hostWord1, c->hostWord2);
  c->nextObjectId += 1;
  // The mask has 32 bits, and shifting by 32 or more would be undefined. Level 1 sets 0x2.
  if (level < 32) c->listResetMask |= 1u << level;
  t->HostSetAttribute(kListNumbering, kListTen, level, 1, c->hostWord1, c->hostWord2);
}

// Sends size and fonts for the paragraph end. Zero means not given for the size and for each font
// id, and is never sent.
void outputParaEnd(const Oa12CharProps &p, Oa12Context *c, HostFunctionTable *t) {
  if ((p.charFlags & OA12_CHAR_SIZE) != 0 && p.fontSize != 0) {
    t->HostSetAttribute(9, static_cast<uint32_t>(p.fontSize), 0, 0, c->hostWord1, c->hostWord2);
  }
  const Oa12FontRef &f = p.fonts;
  if (f.latinFont != 0) t->HostSelectFont(f.latinFont, c->hostWord1, c->hostWord2);
  const auto script = [&](uint32_t id, uint32_t kind) {
    if (id != 0) t->HostSetScriptFont(119, id, kind, 0, c->hostWord1, c->hostWord2);
  };
  script(f.eaFont, 1);
  script(f.csFont, 4);
  script(f.symFont, 5);
}

}  // namespace

// Sends one spacing value after the body's line-space reduction r, counted in 240ths. A length
// shrinks in proportion: 200 with r = 48 gives 200 * 192 / 240 = 160. A share of the line height,
// marked by OA12_SPACING_LINES, has r subtracted: 288 (120%) becomes 240 (100%). The caller passes
// a separate kind code for each form, and a result below zero is sent as 0.
void oa12SendSpacing(uint32_t code, uint32_t lengthKind, uint32_t shareKind, int32_t value, int32_t r, Oa12Context *c,
                     HostFunctionTable *t) {
  const uint32_t word = static_cast<uint32_t>(value);
  if ((word & OA12_SPACING_LINES) == 0) {
    const int64_t length = static_cast<int64_t>(word) * (240 - static_cast<int64_t>(r)) / 240;
    t->HostSetAttribute(code, lengthKind, static_cast<uint32_t>(clampWord(length)), 0, c->hostWord1, c->hostWord2);
  } else {
    const int64_t share = static_cast<int64_t>(word & ~OA12_SPACING_LINES) - r;
    t->HostSetAttribute(code, shareKind, static_cast<uint32_t>(clampWord(share)), 0, c->hostWord1, c->hostWord2);
  }
}

// Maps the parser's alignment values to host kinds. Left (4), an unset 0 and anything unknown
// share kind 1, the same kind that sendTabs gives the margin stop. The decimal stop also carries
// 0x2E, the full stop character.
Oa12TabStopRecord oa12TabStopRecord(const Oa12TabStop &stop) {
  switch (stop.tabAlign) {
    case 1:
      return {3, 0, 0, stop.tabPosition};
    case 2:
      return {4, 0x2E, 0, stop.tabPosition};
    case 5:
      return {2, 0, 0, stop.tabPosition};
    default:
      return {1, 0, 0, stop.tabPosition};
  }
}

// The scheme numbers are the values in the parser's kAutoNumSchemes table, so the two must change
// together. A prefix or suffix of 0 means that outputBullet writes no character there. A scheme
// without a case of its own, such as 15, gets format 10 without punctuation.
Oa12AutoNumFormat oa12AutoNumFormat(uint32_t scheme) {
  constexpr uint16_t open = '(', close = ')', period = '.';
  constexpr uint32_t lowerLetters = 0x20002, upperLetters = 0x10002, lowerRoman = 0x20003, upperRoman = 0x10003;
  switch (scheme) {
    case 1:
      return {open, close, lowerLetters};
    case 2:
      return {0, close, lowerLetters};
    case 3:
      return {0, period, lowerLetters};
    case 4:
      return {open, close, upperLetters};
    case 5:
      return {0, close, upperLetters};
    case 6:
      return {0, period, upperLetters};
    case 9:
      return {0, period, 10};
    case 11:
      return {open, close, 1};
    case 12:
      return {0, close, 1};
    case 13:
      return {0, period, 1};
    case 14:
      return {0, 0, 1};
    case 18:
    case 20:
      return {0, period, 21};
    case 19:
    case 21:
      return {0, 0, 21};
    case 22:
      return {0, period, 13};
    case 30:
      return {open, close, lowerRoman};
    case 31:
      return {0, close, lowerRoman};
    case 32:
      return {0, period, lowerRoman};
    case 33:
      return {open, close, upperRoman};
    case 34:
      return {0, close, upperRoman};
    case 35:
      return {0, period, upperRoman};
    default:
      return {0, 0, 10};
  }
}

extern "C" {

void Oa12BeginParaProps(Oa12ParaProps *props, Oa12Context *c, HostFunctionTable *t) {
  if (props == nullptr || c == nullptr || t == nullptr) return;
  const Oa12ParaProps &p = *props;
  const Oa12TextData *body = oa12CurrentBody(c, OA12_TEXT_LNSPCRED);
  // Without a body that gives a reduction, r is 0 and oa12SendSpacing passes the values through
  // unreduced.
  const int32_t r = body != nullptr ? body->lineSpaceReduction : 0;
  const auto attr = [&](uint32_t code, uint32_t a, uint32_t b, uint32_t d) {
    t->HostSetAttribute(code, a, b, d, c->hostWord1, c->hostWord2);
  };
  if (p.alignment != 0) attr(kAlignment, p.alignment, 0, 0);
  attr(kIndent, 0, 0, static_cast<uint32_t>(p.leftMargin));
  attr(kIndent, 1, 0, static_cast<uint32_t>(p.rightMargin));
  // The first line is sent as a position, not as an offset from the margin: margin 720 with indent
  // -360 gives 360, and with indent -1080 gives 0. The sum is made in 64 bits so that it cannot
  // overflow.
  attr(kIndent, 2, 0, static_cast<uint32_t>(clampWord(static_cast<int64_t>(p.leftMargin) + p.firstIndent)));
  attr(kDefaultTab, static_cast<uint32_t>(p.defaultTab), 0, 0);
  oa12SendSpacing(kSpaceBefore, 1, 2, p.spaceBefore, r, c, t);
  oa12SendSpacing(kSpaceAfter, 1, 2, p.spaceAfter, r, c, t);
  oa12SendSpacing(kLineSpacing, 3, 4, p.lineSpacing, r, c, t);
  attr(kRightToLeft, (p.paraFlags & OA12_PARA_RTL) != 0 ? 1 : 0, 0, 0);
  sendTabs(p, c, t);
}

void Oa12OutputParagraph(Oa12Para *para, Oa12Context *c, HostFunctionTable *t) {
  if (para == nullptr || c == nullptr || t == nullptr) return;
  Oa12BeginParaProps(&para->paraLevel.paraProps, c, t);
  const uint32_t level = para->paraLevel.levelNumber;
  // A paragraph without text gets no bullet, even when its properties ask for one.
  if (para->hasText == 1 && para->paraLevel.paraProps.bullet.bulletKind != 0) {
    outputBullet(*para, level, c, t);
  } else if (c->listResetMask != 0) {
    // Once any bullet has been sent, a paragraph without one must turn numbering off explicitly.
    // Before the first bullet there is nothing to turn off.
    t->HostSetAttribute(kListNumbering, kListTen, level, 0, c->hostWord1, c->hostWord2);
  }
  Oa12Run *runs = oa12Items<Oa12Run>(para->runs);
  for (uint32_t i = 0; runs != nullptr && i < para->runs.count; ++i) oa12OutputRun(runs[i], c, t);
  outputParaEnd(para->endCharProps, c, t);
}

}  // extern "C"
