// Character output: run attributes, text colour, hyperlinks and the content
// of runs, line breaks and fields.
#include <cstdint>

#include "oa12_color.h"
#include "oa12_shape.h"
#include "oa12_text_internal.h"

namespace {

// Sends runs to the host through its function table. oa12OutputRun sets the order: hyperlink
// start, attributes, content, attributes off, hyperlink end. The switching off reads the same
// properties as the switching on, so a run must not change in between. Colours pass through the
// scheme lookup and sizes through the body's font scale before they go out. The context supplies
// the two host words that go with each host call, the current shape and a scratch text buffer.
constexpr uint32_t kToggle = 8;
constexpr uint32_t kSize = 9;
constexpr uint32_t kBaselineShift = 94;
constexpr uint32_t kSpacingReference = 62;
constexpr uint32_t kScriptFont = 119;
constexpr uint32_t kSliceUnits = 2048;

enum : uint32_t {
  kSpecialTab = 1,
  kSpecialLineBreak = 5,
  kSpecialDateTimeGap = 6,
  kSpecialDate = 9,
  kSpecialTime = 10,
};

// Tells whether a property is stated, while styled tells whether it is on. Both are needed to tell
// a stated "off" from a property not mentioned.
bool has(const Oa12CharProps &p, uint32_t bit) {
  return (p.charFlags & bit) != 0;
}
bool styled(const Oa12CharProps &p, uint32_t bit) {
  return (p.charStyle & bit) != 0;
}
// A hyperlink counts as underlined whatever its own underline style says.
bool underlined(const Oa12CharProps &p) {
  return has(p, OA12_CHAR_HYPERLINK) || styled(p, OA12_STYLE_UNDERLINE);
}

}  // namespace

// A baseline of -250 at font size 360 gives 250 * 360 / 1000 = 90. The sign is dropped here;
// oa12BeginBaseline sends the direction as a separate argument.
uint32_t oa12BaselineShift(const Oa12CharProps &p) {
  // Widened before negating, because the lowest 32-bit value has no positive counterpart in 32
  // bits.
  const int64_t b = p.baseline < 0 ? -static_cast<int64_t>(p.baseline) : p.baseline;
  const int64_t shift = b * p.fontSize / 1000;
  return static_cast<uint32_t>(shift < 0 ? 0 : (shift > INT32_MAX ? INT32_MAX : shift));
}

void oa12BeginBaseline(const Oa12CharProps &p, Oa12Context *c, HostFunctionTable *t) {
  if (!has(p, OA12_CHAR_BASELINE)) return;
  const auto attr = [&](uint32_t code, uint32_t a, uint32_t b) {
    t->HostSetAttribute(code, a, b, 0, c->hostWord1, c->hostWord2);
  };
  if (p.baseline > 0) {
    attr(kToggle, 11, 1);
    attr(kBaselineShift, 0, oa12BaselineShift(p));
  } else if (p.baseline < 0) {
    attr(kToggle, 10, 1);
    attr(kBaselineShift, 1, oa12BaselineShift(p));
  } else {
    // A stated baseline of 0 switches both off, whichever the host had on.
    attr(kToggle, 11, 0);
    attr(kToggle, 10, 0);
  }
}

bool oa12SendsHyperlink(const Oa12Hyperlink &link) {
  // The null and length tests must come before the read of the first unit. A target that starts
  // with a zero unit counts as empty.
  return (link.linkKind == OA12_LINK_INTERNAL || link.linkKind == OA12_LINK_EXTERNAL) && link.target != nullptr &&
         link.targetLength != 0 && link.target[0] != 0;
}

void oa12OutputSlideNumber(Oa12Context *c, HostFunctionTable *t) {
  const uint32_t length = O12ltowstr(static_cast<int32_t>(c->slideNumber), c->textBuffer, OA12_TEXT_BUFFER_UNITS);
  // Starts as null so that a host that hands out no buffer is noticed. In that case 30 is reported
  // and no put follows.
  uint16_t *buffer = nullptr;
  t->HostGetCharBuffer(&buffer, length, c->hostWord1, c->hostWord2);
  if (buffer == nullptr) {
    t->HostSlot24(30, c->hostWord1, c->hostWord2);
    return;
  }
  for (uint32_t i = 0; i < length; ++i) buffer[i] = c->textBuffer[i];
  t->HostPutCharBuffer(length, HOST_CHARSET_UTF16, c->hostWord1, c->hostWord2);
}

// For the units A, tab, B, CR, LF, C, the tab at 1 sends A and a tab and moves start to 2. The CR
// at 3 sends B and a line break and moves start to 5, and the last flush sends C. A CR or LF on
// its own stays in the text.
void oa12OutputRunText(const Oa12RunText &text, Oa12Context *c, HostFunctionTable *t) {
  const uint16_t *units = text.text;
  uint32_t start = 0;
  // Sends what is pending before end, and nothing when start has reached it, so adjacent tabs
  // cause no empty calls. 5000 units go as 2048, 2048 and 904.
  const auto flush = [&](uint32_t end) {
    while (start < end) {
      const uint32_t count = end - start < kSliceUnits ? end - start : kSliceUnits;
      t->HostPutChars(units + start, count, HOST_CHARSET_UTF16, c->hostWord1, c->hostWord2);
      start += count;
    }
  };
  for (uint32_t i = 0; i < text.textLength; ++i) {
    if (units[i] == 9) {
      flush(i);
      t->HostPutSpecialChar(kSpecialTab, c->hostWord1, c->hostWord2);
      start = i + 1;
    } else if (units[i] == 13 && i + 1 < text.textLength && units[i + 1] == 10) {
      flush(i);
      t->HostPutSpecialChar(kSpecialLineBreak, c->hostWord1, c->hostWord2);
      // Steps over the LF as well, so that it is not sent with the next slice.
      start = ++i + 1;
    }
  }
  flush(text.textLength);
}

namespace {

// The break test comes first, so a break ignores any field type. Field types outside 1 to 15 go
// out as their stored text.
void outputContent(const Oa12Run &run, Oa12Context *c, HostFunctionTable *t) {
  const auto special = [&](uint32_t code) { t->HostPutSpecialChar(code, c->hostWord1, c->hostWord2); };
  if (run.runKind == OA12_RUN_BREAK) {
    special(kSpecialLineBreak);
  } else if (run.fieldType == 1) {
    oa12OutputSlideNumber(c, t);
  } else if (run.fieldType >= 2 && run.fieldType <= 11) {
    special(kSpecialDate);
    // Types 10 and 11 send date, gap and time; 2 to 9 send the date alone.
    if (run.fieldType >= 10) {
      special(kSpecialDateTimeGap);
      special(kSpecialTime);
    }
  } else if (run.fieldType >= 12 && run.fieldType <= 15) {
    special(kSpecialTime);
  } else if (run.runText.textLength == 0 || run.runText.text == nullptr) {
    // A run without text still sends one space.
    oa12OutputChar(0x20, c, t);
  } else {
    oa12OutputRunText(run.runText, c, t);
  }
}

}  // namespace

// Undoes just what was switched on: a stated "off" needs nothing here. Size, colour and fonts are
// not put back; the next run's Oa12BeginCharProps sends its colour anew, and its size and fonts
// where it has them.
void oa12EndCharProps(const Oa12CharProps &p, Oa12Context *c, HostFunctionTable *t) {
  const auto attr = [&](uint32_t code, uint32_t a, uint32_t b) {
    t->HostSetAttribute(code, a, b, 0, c->hostWord1, c->hostWord2);
  };
  if (styled(p, OA12_STYLE_BOLD)) attr(kToggle, 2, 0);
  if (styled(p, OA12_STYLE_ITALIC)) attr(kToggle, 3, 0);
  if (underlined(p)) attr(kToggle, 4, 0);
  if (p.strike != 0) attr(kToggle, p.strike, 0);
  if (styled(p, OA12_STYLE_NOFILL)) attr(kToggle, 7, 0);
  if (p.caps != 0) attr(kToggle, p.caps, 0);
  if (has(p, OA12_CHAR_SPACING)) t->HostPutReference(kSpacingReference, 1, 0, 0, c->hostWord1, c->hostWord2);
  if (has(p, OA12_CHAR_BASELINE) && p.baseline > 0) {
    attr(kBaselineShift, 0, 0);
    attr(kToggle, 11, 0);
  } else if (has(p, OA12_CHAR_BASELINE) && p.baseline < 0) {
    attr(kBaselineShift, 1, 0);
    attr(kToggle, 10, 0);
  }
}

const Oa12TextData *oa12CurrentBody(const Oa12Context *c, uint32_t bit) {
  const Oa12Shape *shape = c != nullptr ? c->currentShape : nullptr;
  return shape != nullptr && (shape->textBody.textFlags & bit) != 0 ? &shape->textBody : nullptr;
}

bool oa12ResolveTextColor(const Oa12Color &colour, Oa12Context *c, uint32_t *out) {
  // A scheme colour that neither the colour map nor a theme answers gives no colour.
  uint32_t probe = 0;
  // Just the status of this lookup counts and the probe is dropped. Colours that are not scheme
  // colours skip it.
  if (OA12_IS_SCHEME_COLOR(colour.colorValue) && Oa12GetMapColor(colour.colorValue, &probe, c) != 0) return false;
  *out = Oa12ResolveColor(colour, c);
  return true;
}

// The scale counts in 100000ths and the added 50000 rounds to nearest: size 250 at scale 77000 is
// 192.5 and becomes 193.
int32_t oa12ScaledFontSize(int32_t size, const Oa12Context *c) {
  const Oa12TextData *body = oa12CurrentBody(c, OA12_TEXT_FONTSCALE);
  if (body == nullptr) return size;
  return static_cast<int32_t>((static_cast<int64_t>(size) * body->fontScale + 50000) / 100000);
}

void oa12OutputChar(uint16_t character, Oa12Context *c, HostFunctionTable *t) {
  t->HostPutChars(&character, 1, HOST_CHARSET_UTF16, c->hostWord1, c->hostWord2);
}

void oa12OutputRun(Oa12Run &run, Oa12Context *c, HostFunctionTable *t) {
  // Tested once and kept, so that the start and end of the link record pair. The test is stricter
  // than the one in Oa12OutputHyperlink, so a true result means the record is opened.
  const bool link = oa12SendsHyperlink(run.charProps.hyperlink);
  if (link) Oa12OutputHyperlink(&run.charProps.hyperlink, c, t);
  Oa12BeginCharProps(&run.charProps, c, t);
  outputContent(run, c, t);
  oa12EndCharProps(run.charProps, c, t);
  if (link) t->HostEndRecord(OA12_HYPERLINK_OBJECT, 0xFFFFFFFFu, c->hostWord1, c->hostWord2);
}

extern "C" {

void Oa12BeginCharProps(Oa12CharProps *props, Oa12Context *c, HostFunctionTable *t) {
  if (props == nullptr || c == nullptr || t == nullptr) return;
  const Oa12CharProps &p = *props;
  const auto attr = [&](uint32_t code, uint32_t a, uint32_t b) {
    t->HostSetAttribute(code, a, b, 0, c->hostWord1, c->hostWord2);
  };
  // Sends on, stated off, or nothing. Nothing leaves the host's present state alone.
  const auto toggle = [&](bool on, bool given, uint32_t code) {
    if (on) {
      attr(kToggle, code, 1);
    } else if (given) {
      attr(kToggle, code, 0);
    }
  };
  toggle(styled(p, OA12_STYLE_BOLD), has(p, OA12_CHAR_BOLD), 2);
  toggle(styled(p, OA12_STYLE_ITALIC), has(p, OA12_CHAR_ITALIC), 3);
  toggle(underlined(p), has(p, OA12_CHAR_UNDERLINE), 4);
  // The strike and caps fields hold the host's toggle code itself. A stated "no strike" has no
  // code to name, so both 12 and 40 are switched off.
  if (p.strike != 0) {
    attr(kToggle, p.strike, 1);
  } else if (has(p, OA12_CHAR_STRIKE)) {
    attr(kToggle, 12, 0);
    attr(kToggle, 40, 0);
  }
  toggle(styled(p, OA12_STYLE_NOFILL), has(p, OA12_CHAR_NOFILL), 7);
  if (p.caps != 0) attr(kToggle, p.caps, 1);
  if (has(p, OA12_CHAR_SPACING)) {
    const int64_t v = p.charSpacing;
    // The sign goes as the kind and the size as a magnitude: -20 is sent as kind 2 with 20.
    t->HostPutReference(kSpacingReference, v >= 0 ? 1 : 2, static_cast<uint32_t>(v >= 0 ? v : -v), 0, c->hostWord1,
                        c->hostWord2);
  }
  oa12BeginBaseline(p, c, t);
  // Stays 0, which is black, when Oa12GetTextColor finds no colour and leaves it untouched.
  uint32_t colour = 0;
  Oa12GetTextColor(&colour, props, c);
  t->HostSetColor(0, colour, c->hostWord1, c->hostWord2);
  const Oa12FontRef &f = p.fonts;
  const auto script = [&](uint32_t id, uint32_t kind) {
    if (id != 0) t->HostSetScriptFont(kScriptFont, id, kind, 0, c->hostWord1, c->hostWord2);
  };
  if (f.latinFont != 0) t->HostSelectFont(f.latinFont, c->hostWord1, c->hostWord2);
  script(f.latinFont, 2);
  // The Japanese font stands in for a missing East Asian one if the language is 2; otherwise id 0
  // makes script send nothing.
  script(f.eaFont != 0 ? f.eaFont : (p.language == 2 ? f.jpanFont : 0), 1);
  script(f.csFont, 4);
  script(f.symFont, 5);
  if (p.fontSize != 0) attr(kSize, static_cast<uint32_t>(oa12ScaledFontSize(p.fontSize, c)), 0);
}

// The caller must preset *colourOut, as it is not written when no colour is found. A hyperlink
// takes the scheme's link colour, whatever the fill.
void Oa12GetTextColor(uint32_t *colourOut, Oa12CharProps *props, Oa12Context *c) {
  if (colourOut == nullptr || props == nullptr || c == nullptr) return;
  Oa12Color chosen{};
  bool found = false;
  if (has(*props, OA12_CHAR_HYPERLINK)) {
    chosen.colorValue = OA12_COLOR_SCHEME | OA12_SLOT_HLINK;
    found = true;
  } else {
    const Oa12Fill &fill = props->textFill;
    if (fill.fillKind == OA12_FILL_SOLID) {
      chosen = fill.fillColor;
      found = true;
    } else if ((fill.fillKind == OA12_FILL_PATTERN || fill.fillKind == OA12_FILL_GRADIENT) && fill.fillDetail != 0) {
      // The detail is locked just while its colour is copied into chosen, so nothing points into
      // it after the unlock.
      void *detail = SYSNativeLock(fill.fillDetail);
      if (detail != nullptr && fill.fillKind == OA12_FILL_PATTERN) {
        const auto *pattern = static_cast<const Oa12PattFill *>(detail);
        found = pattern->pattPreset != 0;
        if (found) chosen = pattern->fgColor;
      } else if (detail != nullptr) {
        const auto *gradient = static_cast<const Oa12GradFill *>(detail);
        // The first stop stands for the whole gradient, as a text colour is a single value.
        found = gradient->stopCount != 0 && gradient->stops != nullptr;
        if (found) chosen = gradient->stops[0].color;
      }
      if (detail != nullptr) SYSNativeUnlock(fill.fillDetail);
    }
  }
  if (found) oa12ResolveTextColor(chosen, c, colourOut);
}

void Oa12OutputHyperlink(Oa12Hyperlink *link, Oa12Context *c, HostFunctionTable *t) {
  if (link == nullptr || c == nullptr || t == nullptr) return;
  if (link->target == nullptr || link->targetLength == 0 || link->target[0] == 0) return;
  uint32_t stringId = 0xFFFFFFFFu;
  uint32_t referenceId = 0;
  // The string comes first because the 193 reference needs its id; the record in turn needs the
  // reference id.
  t->HostAddString(link->target, HOST_CHARSET_UTF16, link->targetLength, &stringId, c->hostWord1, c->hostWord2);
  t->HostSetReference(&referenceId, c->hostWord1, c->hostWord2);
  if (link->linkKind == OA12_LINK_INTERNAL) t->HostPutReference(193, 0x200, stringId, 0, c->hostWord1, c->hostWord2);
  if (link->linkKind == OA12_LINK_EXTERNAL) t->HostPutReference(193, 0x80, stringId, 0, c->hostWord1, c->hostWord2);
  t->HostPutReference(194, 0, 0, 0, c->hostWord1, c->hostWord2);
  const uint32_t record[3] = {0, referenceId, 0};
  t->HostBeginRecord(OA12_HYPERLINK_OBJECT, referenceId, record, c->hostWord1, c->hostWord2);
}

}  // extern "C"
