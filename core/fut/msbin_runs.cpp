// The paragraph and character runs of a style atom, read field by field in
// the order of the format and sent to the host as attributes. Every field a
// mask announces is read or skipped by its size, so that the next run starts
// where the format puts it.
#include <algorithm>

#include "msbin_internal.h"
#include "oa12_text.h"

namespace {

// Paragraph masks, in the order of the fields they announce.
constexpr uint32_t kPfBulletFlags = 0xF;
constexpr uint32_t kPfBulletFont = 0x10;
constexpr uint32_t kPfBulletColor = 0x20;
constexpr uint32_t kPfBulletSize = 0x40;
// The bit values do not give the read order: readParagraphRun takes the bullet character before
// the bullet font, and the alignment before the left margin.
constexpr uint32_t kPfBulletChar = 0x80;
constexpr uint32_t kPfLeftMargin = 0x100;
constexpr uint32_t kPfUnused = 0x200;
constexpr uint32_t kPfIndent = 0x400;
constexpr uint32_t kPfAlign = 0x800;
constexpr uint32_t kPfLineSpacing = 0x1000;
constexpr uint32_t kPfSpaceBefore = 0x2000;
constexpr uint32_t kPfSpaceAfter = 0x4000;
constexpr uint32_t kPfDefaultTabSize = 0x8000;
constexpr uint32_t kPfFontAlign = 0x10000;
// Three bits share one 2-byte field, so any of them announces it and it is passed over once.
constexpr uint32_t kPfWrapFlags = 0xE0000;
constexpr uint32_t kPfTabStops = 0x100000;
constexpr uint32_t kPfTextDirection = 0x200000;

// Character masks of the high word.
constexpr uint16_t kCfFont = 0x1;
constexpr uint16_t kCfSize = 0x2;
constexpr uint16_t kCfColor = 0x4;
constexpr uint16_t kCfPosition = 0x8;
constexpr uint16_t kCfRunId = 0x10;
constexpr uint16_t kCfOldEastAsianFont = 0x20;
constexpr uint16_t kCfAnsiFont = 0x40;
constexpr uint16_t kCfSymbolFont = 0x80;
constexpr uint16_t kCfNewEastAsianFont = 0x100;
constexpr uint16_t kCfComplexScriptFont = 0x200;
constexpr uint16_t kCfExtension = 0x400;

constexpr uint16_t kNoFont = 0xFFFF;
// High byte 8 and low byte 1: schemeColor resolves this to slot 1 of the document's scheme.
constexpr uint32_t kDefaultColor = 0x08000001;
// Serves twice: as the high byte that marks a reference by slot number, and as the bound every
// slot number must stay below.
constexpr uint32_t kSchemeIndex = 8;
constexpr uint32_t kSchemeTextAlias = 77;

// Host attribute codes.
constexpr uint32_t kAttrStyle = 8;
constexpr uint32_t kAttrSize = 9;
constexpr uint32_t kAttrAlignment = 12;
constexpr uint32_t kAttrParagraphEnd = 13;
constexpr uint32_t kAttrLineSpacing = 14;
constexpr uint32_t kAttrTabListBegin = 21;
constexpr uint32_t kAttrTabListEnd = 23;
constexpr uint32_t kAttrBaseline = 94;
constexpr uint32_t kAttrSpaceBefore = 98;
constexpr uint32_t kAttrSpaceAfter = 99;
constexpr uint32_t kAttrAlternativeFont = 136;
constexpr uint32_t kScriptFontCode = 119;

// The initial values are what gets sent when the masks do not announce a field.
struct ParagraphRun {
  uint32_t count = 0;
  bool hasAlignment = false;
  uint16_t alignment = 0;
  int16_t lineSpacing = 0;
  int16_t spaceBefore = 0;
  int16_t spaceAfter = 0;
  uint16_t tabCount = 0;
  uint64_t tabStops = 0;  // stream position of the first (position, type) pair
};

struct CharacterRun {
  uint32_t count = 0;
  uint16_t fontStyle = 0;
  uint16_t font = 0;
  bool hasAlternativeFont = false;
  uint16_t alternativeFont = 0;
  bool hasSymbolFont = false;
  uint16_t symbolFont = 0;
  uint16_t size = 0;
  bool hasColor = false;
  uint32_t color = 0;
  bool hasPosition = false;
  int16_t position = 0;
};

// Skips one field when at least one of the bits is set; a mask of several bits still costs a
// single field.
void skipIf(MSBINReader *r, uint32_t masks, uint32_t bits, uint32_t bytes) {
  if ((masks & bits) != 0) MSBINSkip(r, bytes);
}

int16_t readSigned(MSBINReader *r) {
  return static_cast<int16_t>(MSBINReadWord(r));
}

// The order of the reads is the layout of the run, so moving one shifts every field after it and
// the start of the next run. Fields the host needs are kept, the others only advance the position.
ParagraphRun readParagraphRun(MSBINReader *r) {
  ParagraphRun run;
  run.count = MSBINReadDword(r);
  MSBINSkip(r, 2);  // indent level: no attribute of the host carries it
  const uint32_t masks = MSBINReadDword(r);
  // Bullets do not reach the host; their fields are passed over.
  skipIf(r, masks, kPfBulletFlags, 2);
  skipIf(r, masks, kPfBulletChar, 2);
  skipIf(r, masks, kPfBulletFont, 2);
  skipIf(r, masks, kPfBulletSize, 2);
  skipIf(r, masks, kPfBulletColor, 4);
  if ((masks & kPfAlign) != 0) {
    run.hasAlignment = true;
    run.alignment = MSBINReadWord(r);
  }
  if ((masks & kPfLineSpacing) != 0) run.lineSpacing = readSigned(r);
  if ((masks & kPfSpaceBefore) != 0) run.spaceBefore = readSigned(r);
  if ((masks & kPfSpaceAfter) != 0) run.spaceAfter = readSigned(r);
  skipIf(r, masks, kPfLeftMargin, 2);
  skipIf(r, masks, kPfUnused, 2);
  skipIf(r, masks, kPfIndent, 2);
  skipIf(r, masks, kPfDefaultTabSize, 2);
  if ((masks & kPfTabStops) != 0) {
    run.tabCount = MSBINReadWord(r);
    // Only the place of the tab stops is kept, since the fields behind them must be read first;
    // sendTabStops comes back here. Each pair takes 4 bytes, so 3 stops skip 12.
    run.tabStops = r->pos;
    MSBINSkip(r, 4u * run.tabCount);
  }
  skipIf(r, masks, kPfFontAlign, 2);
  skipIf(r, masks, kPfWrapFlags, 2);
  skipIf(r, masks, kPfTextDirection, 2);
  return run;
}

CharacterRun readCharacterRun(MSBINReader *r) {
  CharacterRun run;
  run.count = MSBINReadDword(r);
  const uint16_t styleMasks = MSBINReadWord(r);
  const uint16_t masks = MSBINReadWord(r);
  // A single style word follows however many style bits are announced.
  if (styleMasks != 0) run.fontStyle = MSBINReadWord(r);
  if ((masks & kCfFont) != 0) {
    run.font = MSBINReadWord(r);
    // The marker for no font turns into index 0, the first font of the collection.
    if (run.font == kNoFont) run.font = 0;
  }
  if ((masks & kCfOldEastAsianFont) != 0) {
    run.alternativeFont = MSBINReadWord(r);
    // Index 0 counts as an alternative only if the main font is a different one, which is why the
    // main font has to be read before this.
    run.hasAlternativeFont = run.alternativeFont != 0 || run.font != 0;
  }
  if ((masks & kCfAnsiFont) != 0) {
    const uint16_t ansi = MSBINReadWord(r);
    // A real font here replaces the East Asian choice made above; the marker leaves that choice
    // standing.
    if (ansi != kNoFont) {
      run.alternativeFont = ansi;
      run.hasAlternativeFont = true;
    }
  }
  if ((masks & kCfSymbolFont) != 0) {
    run.symbolFont = MSBINReadWord(r);
    run.hasSymbolFont = run.symbolFont != kNoFont;
  }
  if ((masks & kCfSize) != 0) run.size = MSBINReadWord(r);
  if ((masks & kCfColor) != 0) {
    run.hasColor = true;
    run.color = MSBINReadDword(r);
  }
  if ((masks & kCfPosition) != 0) {
    run.hasPosition = true;
    run.position = readSigned(r);
  }
  // Nothing after the position reaches the host, but the next run starts
  // after it.
  skipIf(r, masks, kCfRunId, 4);
  skipIf(r, masks, kCfNewEastAsianFont, 2);
  skipIf(r, masks, kCfComplexScriptFont, 2);
  skipIf(r, masks, kCfExtension, 4);
  return run;
}

uint32_t hostAlignment(const ParagraphRun &run) {
  if (!run.hasAlignment) return 1;
  switch (run.alignment) {
    case 1:
    case 4:
    case 5:
      return 3;
    case 2:
      return 2;
    case 3:
      return 4;
    default:
      return 1;
  }
}

// A negative spacing is a length in master units (576 an inch), sent in
// twips under the length kind; any other a share of the line in percent,
// sent in 240ths of a line under the share kind. The host keeps 16 bits:
// values beyond them saturate.
struct Spacing {
  uint32_t kind;
  uint32_t value;
};
// There are 1440 twips in an inch, hence the factor 5/2: -576 gives 1440 under the length kind. A
// share of 100 percent gives 240. The arithmetic is done in 32 bits, so -32768 becomes 81920 and
// is then cut to 65535.
Spacing convertSpacing(int16_t value, uint32_t lengthKind, uint32_t shareKind) {
  const int32_t v = value;
  const int32_t converted = v < 0 ? -v * 5 / 2 : v * 12 / 5;
  return {v < 0 ? lengthKind : shareKind, static_cast<uint32_t>(std::min(converted, 0xFFFF))};
}

void sendTabStops(MSBINReader *r, const ParagraphRun &run, uint64_t end, const MSBINHost &host) {
  if (run.tabCount == 0) return;
  host.attr(kAttrTabListBegin, 0, 0, 0);
  // Moves the reader back into the run, so the caller must have saved the position of the next run
  // already. The loop also stops at the end of the window, whatever count the run claims.
  MSBINSeek(r, run.tabStops, end);
  for (uint32_t i = 0; i < run.tabCount && MSBINHasMore(*r); ++i) {
    const int32_t position = readSigned(r);
    const uint16_t type = MSBINReadWord(r);
    Oa12TabStopRecord stop{1, 0, 0, position * 5 / 2};
    if (type == 1) stop.tabKind = 3;
    if (type == 2) stop.tabKind = 2;
    if (type == 3) {
      stop.tabKind = 4;
      stop.decimalChar = '.';
    }
    host.table.HostPutTabStop(&stop, host.word1, host.word2);
  }
  host.attr(kAttrTabListEnd, 0, 0, 0);
}

// A high byte below 8 is itself the slot, and the low bytes are ignored: 0x03000000 gives slot 3.
// With a high byte of 8 the low byte names the slot, 77 standing for slot 1. Any other value, or a
// slot of 8 or more, comes back unchanged, high byte included.
uint32_t schemeColor(uint32_t value, const LegacyDocTextInfo &info) {
  const uint32_t index = value >> 24;
  if (index < kSchemeIndex) return info.schemeColor[index];
  if (index != kSchemeIndex) return value;
  uint32_t slot = value & 0xFF;
  if (slot == kSchemeTextAlias) slot = 1;
  return slot < kSchemeIndex ? info.schemeColor[slot] : value;
}

void sendFonts(const CharacterRun &run, const LegacyDocTextInfo &info, const MSBINHost &host) {
  // Without a collection there is no font the run could name.
  const uint32_t fontCount = info.fontCount & 0xFFFF;
  if (fontCount == 0) return;
  // Builds the same ids defineFont hands out. An index past the collection falls back to its last
  // font: with 3 fonts, index 7 gives 0x10000002. The early return on 0 keeps fontCount - 1 from
  // wrapping.
  const auto id = [&](uint16_t index) { return std::min<uint32_t>(index, fontCount - 1) | kMsbinFontIdBase; };
  const auto script = [&](uint16_t index, uint32_t scriptClass) {
    host.table.HostSetScriptFont(kScriptFontCode, id(index), scriptClass, 0, host.word1, host.word2);
  };
  // An alternative font takes script classes 1, 4 and 2; without one only class 2 is set, to the
  // main font.
  if (run.hasAlternativeFont) {
    script(run.alternativeFont, 1);
    script(run.alternativeFont, 4);
    script(run.alternativeFont, 2);
    host.attr(kAttrAlternativeFont, 0, 0, 0);
  } else {
    script(run.font, 2);
  }
  if (run.hasSymbolFont) script(run.symbolFont, 5);
  host.table.HostSelectFont(id(run.font), host.word1, host.word2);
}

}  // namespace

// Adds up run counts until the text is covered: runs of 30 and 20 end the search for a length of
// 50. A run of count 0 still moves the position on, so the loop ends at the latest with the
// window. A skip can overshoot the window, hence the minimum.
uint64_t MSBINSkipParagraphRuns(MSBINReader *reader, uint64_t textLength) {
  uint64_t covered = 0;
  while (covered < textLength && MSBINHasMore(*reader)) covered += readParagraphRun(reader).count;
  return std::min(reader->pos, reader->end);
}

void MSBINOutputParagraphRun(MSBINReader *reader, MSBINRunCursor *cursor, const MSBINHost &host) {
  MSBINSeek(reader, cursor->pos, cursor->end);
  const ParagraphRun run = readParagraphRun(reader);
  // Saved before sendTabStops moves the reader, so that the next run is found behind this one's
  // last field.
  cursor->pos = reader->pos;
  cursor->boundary += run.count;
  host.attr(kAttrAlignment, hostAlignment(run), 0, 0);
  const Spacing before = convertSpacing(run.spaceBefore, 1, 2);
  host.attr(kAttrSpaceBefore, before.kind, before.value, 0);
  const Spacing after = convertSpacing(run.spaceAfter, 1, 2);
  host.attr(kAttrSpaceAfter, after.kind, after.value, 0);
  // Line spacing is sent only when it is not 0, whereas the spaces before and after go out for
  // every run, as a share of 0 when not announced.
  if (run.lineSpacing != 0) {
    const Spacing line = convertSpacing(run.lineSpacing, 3, 4);
    host.attr(kAttrLineSpacing, line.kind, line.value, 0);
  }
  host.attr(kAttrParagraphEnd, 0, 0, 0);
  sendTabStops(reader, run, cursor->end, host);
}

void MSBINOutputCharacterRun(MSBINReader *reader, MSBINRunCursor *cursor, const LegacyDocTextInfo &info,
                             const MSBINHost &host) {
  MSBINSeek(reader, cursor->pos, cursor->end);
  const CharacterRun run = readCharacterRun(reader);
  cursor->pos = reader->pos;
  cursor->boundary += run.count;
  const uint32_t colour = schemeColor(run.hasColor ? run.color : kDefaultColor, info);
  // The host gets the low 24 bits; the high byte has done its work in schemeColor.
  host.table.HostSetColor(0, colour & 0xFFFFFF, host.word1, host.word2);
  sendFonts(run, info, host);
  // A size of 18 is sent as 360; a run that announces none sends 0.
  host.attr(kAttrSize, run.size * 20u, 0, 0);
  host.attr(kAttrStyle, 2, run.fontStyle & 1, 0);
  host.attr(kAttrStyle, 3, (run.fontStyle >> 1) & 1, 0);
  host.attr(kAttrStyle, 4, (run.fontStyle >> 2) & 1, 0);
  // The position is a percentage of the size, brought to the same twentieths as the size above:
  // size x 20 x position / 100. Position 30 at size 20 gives 120; position -25 at size 18 gives
  // -90, sent as 90 under kind 1.
  const int64_t offset = static_cast<int64_t>(run.position) * run.size / 5;
  // Without a position both offsets and both style switches are cleared, so nothing set by an
  // earlier run carries over.
  if (!run.hasPosition) {
    host.attr(kAttrBaseline, 0, 0, 0);
    host.attr(kAttrBaseline, 1, 0, 0);
    host.attr(kAttrStyle, 11, 0, 0);
    host.attr(kAttrStyle, 10, 0, 0);
  } else if (run.position < 0) {
    host.attr(kAttrBaseline, 1, static_cast<uint32_t>(-offset), 0);
    host.attr(kAttrStyle, 10, 1, 0);
  } else {
    host.attr(kAttrBaseline, 0, static_cast<uint32_t>(offset), 0);
    host.attr(kAttrStyle, 11, 1, 0);
  }
}
