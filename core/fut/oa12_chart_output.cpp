// The chart output driver: the output start opens the host chart object and
// resets the record for a new output, the output reads the chart part a
// second time element by element (and may stop between two at the host's
// request, to go on at the next call), and the finish closes the chart object
// and places it with an image frame.
#include <cstring>

#include "oa12_chart_internal.h"
#include "oa12_color.h"
#include "oa12_context_access.h"
#include "oa12_text.h"
#include "oa12_theme.h"

namespace {

// Returned by the start, the output and the finish when the shape has no chart record, and by the
// first two also when no chart part is open on a reader slot.
constexpr int16_t kNoChart = 15;
// In bytes: 196 makes 49 words, 188 makes 47. The finish also writes the first number into the
// record's word 0.
constexpr uint32_t kObjectRecordSize = 196;
constexpr uint32_t kPlacementSize = 188;
constexpr uint32_t kDefaultTextSize = 200;
// The pre-read leaves a style number of 0 to 48. Numbers up to 40 take the text colour for default
// text, 41 to 48 the background colour.
constexpr uint32_t kBackgroundStyles = 41;
// Julian day numbers of day 0 of the two date systems: 31 December 1899 and
// 1 January 1904.
constexpr uint32_t kDateBase1900 = 2415020;
// The bases lie 1461 days apart, so the pre-read must have settled the 1904 flag before the output
// start hands one of them to the host.
constexpr uint32_t kDateBase1904 = 2416481;
constexpr uint32_t kDateBaseReference = 84;

// The record of a shape whose chart part was opened, locked; null (nothing
// locked) otherwise.
Oa12ChartRecord *lockPlacedChart(const Oa12Shape *s, const Oa12Context *c) {
  Oa12ChartRecord *r = oa12ChartLock(s);
  // The slot index is -1 until a part is opened. Here the lock is given back before null is
  // returned, so a caller unlocks kindBlock only after a non-null result.
  if (r && (r->chartPartSlot < 0 || r->chartPartSlot >= c->readerSlotCount || !c->readerSlots)) {
    SYSNativeUnlock(s->kindBlock);
    return nullptr;
  }
  return r;
}

// Scheme colours of a temporary colour map, in slot order, by the theme slot
// each is taken from.
constexpr uint32_t kTemporaryMap[OA12_SLOT_COUNT] = {
    OA12_SLOT_ACCENT1, OA12_SLOT_ACCENT2, OA12_SLOT_ACCENT3, OA12_SLOT_ACCENT4, OA12_SLOT_ACCENT5,  OA12_SLOT_ACCENT6,
    OA12_SLOT_LT1,     OA12_SLOT_LT2,     OA12_SLOT_DK1,     OA12_SLOT_DK2,     OA12_SLOT_FOLHLINK, OA12_SLOT_HLINK,
    OA12_SLOT_LT1,     OA12_SLOT_LT2,     OA12_SLOT_PHCLR,   OA12_SLOT_DK1,     OA12_SLOT_DK2};

// Opens one text style object and fills it from the first paragraph of the chart's saved text
// properties, or from plain defaults when there is none. Reading the saved properties moves the
// reader, so the caller has to set its position again afterwards.
void defineDefaultTextStyle(UTXMLReader *reader, Oa12ChartOutputContext *o) {
  Oa12ChartRecord &r = *o->chartRecord;
  Oa12Context *c = o->context;
  Oa12TextData text{};
  if (r.chartFlags & OA12_CHART_HAS_TEXT_PROPS)
    oa12ChartParseSaved(reader, r.chartSpaceTextState, c, [&] { return Oa12ParseTXBODY(reader, &text, 1, c); });
  r.defaultTextStyleId = c->nextObjectId++;
  // Word 0 is the size of this array in bytes, 7 words of 4; the style's own id stands in words 1
  // and 6.
  const uint32_t font[7] = {28, r.defaultTextStyleId, 1, 0, OA12_CHART_NONE, OA12_CHART_NONE, r.defaultTextStyleId};
  o->hostTable->HostBeginRecord(OA12_TEXT_STYLE_OBJECT, r.defaultTextStyleId, font, c->hostWord1, c->hostWord2);
  auto *first = text.paragraphs.count ? static_cast<Oa12Para *>(text.paragraphs.items) : nullptr;
  if (first) {
    Oa12ChartDefaultTextStyle(&first->paraLevel.defCharProps, o);
    Oa12BeginParaProps(&first->paraLevel.paraProps, c, o->hostTable);
    Oa12BeginCharProps(&first->paraLevel.defCharProps, c, o->hostTable);
  } else {
    Oa12CharProps chars{};
    Oa12ParaProps para{};
    Oa12SetDefaultParaProps(&para);
    Oa12ChartDefaultTextStyle(&chars, o);
    Oa12BeginCharProps(&chars, c, o->hostTable);
    Oa12BeginParaProps(&para, c, o->hostTable);
    // These properties are local and belong to no text data, so the fill is released here; the
    // other branch leaves that to Oa12DestroyTextData below.
    Oa12DestroyFill(&chars.textFill);
  }
  o->hostTable->HostEndRecord(OA12_TEXT_STYLE_OBJECT, r.defaultTextStyleId, c->hostWord1, c->hostWord2);
  Oa12DestroyTextData(&text);
}

}  // namespace

// Builds a set of defaults (theme minor fonts, size, solid scheme colour), merges it into the
// given properties, then notes the resulting size and colour in the chart record.
void Oa12ChartDefaultTextStyle(Oa12CharProps *properties, Oa12ChartOutputContext *o) {
  Oa12Context *c = o->context;
  Oa12CharProps defaults{};
  uint32_t font = 0;
  // A script without a theme font keeps its own.
  if (Oa12GetThemeFont(OA12_FONT_MINOR, OA12_SCRIPT_LATIN, &font, c) == 0) {
    defaults.fonts.latinFont = font;
    defaults.charFlags |= OA12_CHAR_LATIN;
  }
  if (Oa12GetThemeFont(OA12_FONT_MINOR, OA12_SCRIPT_EA, &font, c) == 0) {
    defaults.fonts.eaFont = font;
    defaults.charFlags |= OA12_CHAR_EA;
  }
  if (Oa12GetThemeFont(OA12_FONT_MINOR, OA12_SCRIPT_CS, &font, c) == 0) {
    defaults.fonts.csFont = font;
    defaults.charFlags |= OA12_CHAR_CS;
  }
  defaults.fontSize = kDefaultTextSize;
  defaults.textFill.fillKind = OA12_FILL_SOLID;
  defaults.textFill.fillFlags = OA12_FILLF_COLOR;
  defaults.textFill.fillColor.colorValue =
      OA12_COLOR_SCHEME | (o->chartRecord->styleNumber < kBackgroundStyles ? OA12_SLOT_TX1 : OA12_SLOT_BG1);
  defaults.charFlags |= OA12_CHAR_SIZE | OA12_CHAR_FILL;
  // The merge has to come before the next two statements, which record the effective size and
  // colour and not the bare defaults.
  Oa12InheritCharProps(properties, &defaults);
  o->chartRecord->defaultTextSize = static_cast<uint32_t>(properties->fontSize);
  Oa12GetTextColor(&o->chartRecord->defaultTextColor, properties, c);
}

// Leaves the chart object open at the host: the output calls write into it, and the finish closes
// it by the id kept in chartObjectId. Returns 0, or 15 with nothing written.
extern "C" uint16_t Oa12ChartStart(Oa12Shape *s, Oa12Context *c, HostFunctionTable *t) {
  Oa12ChartRecord *r = lockPlacedChart(s, c);
  if (!r) return kNoChart;
  // The output overwrites partStartState with the place where it stopped, so a new output has to
  // go back to the slot's own start.
  r->partStartState = c->readerSlots[r->chartPartSlot].startState;
  r->currentGroup = 0;
  r->groupsStarted = 0;
  // A plain assignment, which also drops whatever flags the last output left. The first output
  // call sees this one, defines the text style and clears it.
  r->outputFlags = OA12_CHART_OUT_DEFINE_STYLE;
  r->scopeFlags = OA12_CHART_SCOPE_OBJECT;
  // Each output records its own categories, with number formats of its own
  // objects, after the texts of the pre-read; what a series carries on to the
  // next starts afresh, wherever the host suspended the last output.
  r->categoryCount = 0;
  if (r->preReadTextUsed < r->textBuffer.used) r->textBuffer.used = r->preReadTextUsed;
  r->seriesPointCount = 0;
  r->pointsOutput = 0;
  // A kept frame is left as the record has it. Otherwise it is taken from the shape and turned
  // from EMU into twips unless it is in twips already: 914400 EMU become 1440.
  if (!s->frameKept) {
    r->frame = s->xfrm;
    if (!s->twipsFlag) {
      r->frame.offX = oa12EmuToTwips(s->xfrm.offX);
      r->frame.offY = oa12EmuToTwips(s->xfrm.offY);
      r->frame.extCx = static_cast<uint32_t>(oa12EmuToTwips(s->xfrm.extCx));
      r->frame.extCy = static_cast<uint32_t>(oa12EmuToTwips(s->xfrm.extCy));
    }
  }
  r->seriesCount = 0;
  const int32_t width = static_cast<int32_t>(r->frame.extCx), height = static_cast<int32_t>(r->frame.extCy);
  const int32_t chartArea[4] = {0, 0, width, height};
  // The subtraction runs in 64 bits so that an extreme extent cannot overflow a signed int. A
  // frame of 8640 by 5760 gives 7103 and 4760.
  const int32_t plotArea[4] = {595, 324, static_cast<int32_t>(int64_t(width) - 1537),
                               static_cast<int32_t>(int64_t(height) - 1000)};
  std::memcpy(r->chartAreaRect, chartArea, sizeof chartArea);
  std::memcpy(r->plotAreaRect, plotArea, sizeof plotArea);
  r->chartObjectId = c->nextObjectId++;
  const uint32_t bounds[12] = {
      48, 0,         0, static_cast<uint32_t>(width), static_cast<uint32_t>(height), 1440, 1440, 0x10000002, 0xFFFFFF,
      0,  0x2FFFFFF, 0};
  t->HostBeginRecord(OA12_CHART_OBJECT, r->chartObjectId, nullptr, c->hostWord1, c->hostWord2);
  t->HostSlot22(8, 6, 0, c->hostWord1, c->hostWord2);
  t->HostSetDrawingBounds(bounds, c->hostWord1, c->hostWord2);
  t->HostSetCharSet(HOST_CHARSET_UTF16, c->hostWord1, c->hostWord2);
  const uint32_t base = (r->chartFlags & OA12_CHART_DATE_1904) ? kDateBase1904 : kDateBase1900;
  t->HostPutReference(kDateBaseReference, base, 1, 0, c->hostWord1, c->hostWord2);
  SYSNativeUnlock(s->kindBlock);
  return 0;
}

// Returns 0 both when the part is finished and when the host suspends it; outputState tells the
// two apart. Another nonzero status comes from the reader or from an element.
extern "C" int16_t Oa12ChartOutput(Oa12Shape *s, Oa12Context *c, HostFunctionTable *t) {
  Oa12ChartRecord *r = lockPlacedChart(s, c);
  if (!r) return kNoChart;
  // This context lives for one call only. Whatever has to outlast a suspension must be kept in the
  // chart record.
  Oa12ChartOutputContext output;
  Oa12ChartInitOutputContext(&output, s, r, c, t);
  O12TagStack *stack = &c->tagStack;
  const int32_t depth = O12TagStackDepth(stack);
  PKGPart *hostPart = c->pkgFile;
  Oa12ColorMap temporary{};
  // Without a colour map in the context, scheme colours would have nothing to go through, so one
  // is built from the theme for this call and taken out again before returning.
  const bool mapped = c->colorMap == nullptr;
  if (mapped) {
    for (uint32_t i = 0; i < OA12_SLOT_COUNT; ++i)
      Oa12GetThemeColor(OA12_COLOR_SCHEME | kTemporaryMap[i], &temporary.colors[i].colorValue, c);
    Oa12SetColorMap(&temporary, c);
  }
  Oa12ReaderSlot &slot = c->readerSlots[r->chartPartSlot];
  UTXMLReader *reader = &slot.reader;
  // Relationship ids met during the output belong to the chart part; the host part is put back
  // after the loop.
  Oa12SetPkgFile(slot.part, c);
  if (r->outputFlags & OA12_CHART_OUT_DEFINE_STYLE) {
    defineDefaultTextStyle(reader, &output);
    r->outputFlags &= ~OA12_CHART_OUT_DEFINE_STYLE;
  }
  // Must follow the style definition, which may have moved the reader. On the first call this is
  // the start of the part, later the place after the last element handled.
  UTXMLRestoreStateInfo(reader, &r->partStartState);
  int16_t status = 0;
  for (;;) {
    XmlTagRecord tag{};
    const int16_t event = UTXMLReadNextTag(reader, &tag, nullptr);
    if (event == UTXML_TEXT) continue;
    if (!Oa12IsTagEvent(event)) {
      status = event == UTXML_END_OF_DOCUMENT ? 0 : event;
      break;
    }
    status = Oa12ChartParseElement(&tag, reader, &output);
    // Drops whatever the element left on the shared tag stack, so each element starts at the depth
    // found on entry.
    O12TagStackTruncate(stack, depth);
    if (status != 0) break;
    // The host is asked only after an element has been handled without error, and not at all when
    // the option forbids suspending.
    if (!(c->options & OA12_OPT_NO_SUSPEND) && t->HostBreak(HOST_BREAK_MAY_STOP, 0, c->hostWord1, c->hostWord2) == 1) {
      c->outputState = OA12_OUTPUT_SUSPENDED;
      break;
    }
  }
  UTXMLGetStateInfo(reader, &r->partStartState);
  Oa12SetPkgFile(hostPart, c);
  if (mapped) Oa12SetColorMap(nullptr, c);
  Oa12ChartReleaseOutputContext(&output);
  O12TagStackTruncate(stack, depth);
  SYSNativeUnlock(s->kindBlock);
  return status;
}

// Closes the chart object, then writes an image object that refers to it and places that on the
// page at the shape's frame.
extern "C" uint16_t Oa12ChartFinish(Oa12Shape *s, Oa12Context *c, HostFunctionTable *t) {
  uint32_t object[kObjectRecordSize / 4] = {};
  int32_t placement[kPlacementSize / 4] = {};
  object[kObjectRecordSize / 4 - 1] = OA12_CHART_NONE;
  Oa12ChartRecord *r = oa12ChartLock(s);
  if (!r) return kNoChart;
  // Only an object the output start opened is closed and placed.
  if (!(r->scopeFlags & OA12_CHART_SCOPE_OBJECT)) {
    SYSNativeUnlock(s->kindBlock);
    return kNoChart;
  }
  // Cleared before closing, so a second finish for the same output returns 15 and does not close
  // the object twice.
  r->scopeFlags &= ~OA12_CHART_SCOPE_OBJECT;
  const Oa12Xfrm &at = s->twipsFlag ? s->xfrm : r->frame;
  t->HostBreak(HOST_BREAK_OBJECT, 0, c->hostWord1, c->hostWord2);
  t->HostEndRecord(OA12_CHART_OBJECT, r->chartObjectId, c->hostWord1, c->hostWord2);
  object[0] = kObjectRecordSize;
  object[2] = 1;
  object[4] = 1654;
  // The height comes before the width here, in both pairs; the placement below has the width
  // first.
  object[5] = at.extCy;
  object[6] = at.extCx;
  object[13] = at.extCy;
  object[14] = at.extCx;
  object[35] = 42;
  if (s->nameHandle && s->nameLength) {
    if (const auto *name = static_cast<const uint16_t *>(SYSNativeLock(s->nameHandle))) {
      uint32_t id = OA12_CHART_NONE;
      // A name the host did not take leaves the record without one.
      if (t->HostAddString(name, HOST_CHARSET_UTF16, s->nameLength, &id, c->hostWord1, c->hostWord2) == 0 &&
          id != OA12_CHART_NONE) {
        // The name's id and its bit in word 1 are set together or not at all.
        object[42] = id;
        object[1] |= 0x4;
      }
      SYSNativeUnlock(s->nameHandle);
    }
  }
  t->HostSetReference(object + 40, c->hostWord1, c->hostWord2);
  t->HostPutReference(193, 16384, r->chartObjectId, 8, c->hostWord1, c->hostWord2);
  t->HostPutReference(194, 0, 0, 0, c->hostWord1, c->hostWord2);
  const uint32_t id = c->nextObjectId;
  t->HostBeginRecord(OA12_IMAGE_OBJECT, id, nullptr, c->hostWord1, c->hostWord2);
  t->HostPutObjectRecord(object, c->hostWord1, c->hostWord2);
  t->HostEndRecord(OA12_IMAGE_OBJECT, id, c->hostWord1, c->hostWord2);
  ++c->nextObjectId;
  placement[0] = 1;
  placement[1] = 2;
  placement[2] = at.offX;
  placement[3] = at.offY;
  placement[18] = 24;
  placement[19] = static_cast<int32_t>(at.extCx);
  placement[20] = static_cast<int32_t>(at.extCy);
  t->HostPlaceObject(0, id, placement, c->hostWord1, c->hostWord2);
  SYSNativeUnlock(s->kindBlock);
  return 0;
}
