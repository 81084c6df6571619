// Chart text styles (host objects 0xA008001C whose parent is the chart's
// default style), the cells that hold a host resource string and a number or
// a series' name, and the paragraphs of rich chart text.
#include <cstring>

#include "oa12_chart_internal.h"
#include "oa12_text.h"
#include "ut_user.h"

namespace {

// Writes chart text to the host: style objects, label and name cells, and rich paragraphs.
// Properties are completed in the caller's own text records, where a flag marks each value as
// given, so a default is written together with its flag and later steps leave it alone. Series
// names lie in one run of points divided into blocks, one block per series, and a series whose
// block holds no name gets a label made of a resource string and its number.
constexpr uint32_t kAlignLeft = 1;
constexpr uint32_t kAlignCentre = 3;
constexpr uint32_t kResourceUnits = 256;

bool named(const Oa12ChartStringPoint &p) {
  return (p.flags & (OA12_CHART_POINT_TEXT | OA12_CHART_POINT_CELL)) != 0;
}

// The end of the name block that starts at point `at`.
uint32_t blockEnd(const Oa12ChartStringPoints &names, uint32_t at) {
  // Past the last point, or without points, the block is empty and the position does not move.
  if (!names.points || at >= names.count) return at;
  // The starting point is not tested for its own flag, so a block has at least one point. With
  // first flags at 0, 3 and 4 among six points, the blocks end at 3, 4 and 6.
  uint32_t end = at + 1;
  while (end < names.count && !(names.points[end].flags & OA12_CHART_POINT_FIRST)) ++end;
  return end;
}

}  // namespace

// Returns the id of a new style object, or the parent's id when plain or legend text has no
// paragraph and so nothing to add. Only the first paragraph shapes the style; titles without one
// start from fresh properties.
uint32_t Oa12ChartDefineTextStyle(int32_t kind, Oa12TextData *text, Oa12ChartOutputContext *o) {
  const Oa12ChartRecord *r = o->chartRecord;
  const uint32_t parent = r ? r->defaultTextStyleId : OA12_CHART_NONE;
  const uint32_t alignment = kind == kOa12ChartTextLegend ? kAlignLeft : kAlignCentre;
  Oa12Para *first = text && text->paragraphs.count ? static_cast<Oa12Para *>(text->paragraphs.items) : nullptr;
  Oa12ParaProps freshPara{};
  Oa12CharProps freshChar{};
  Oa12ParaProps *para = &freshPara;
  Oa12CharProps *chars = &freshChar;
  if (first) {
    para = &first->paraLevel.paraProps;
    chars = &first->paraLevel.defCharProps;
    if (!(para->paraFlags & OA12_PARA_ALIGN)) {
      para->alignment = alignment;
      para->paraFlags |= OA12_PARA_ALIGN;
    }
  } else {
    if (kind == kOa12ChartTextPlain || kind == kOa12ChartTextLegend) return parent;
    Oa12SetDefaultParaProps(&freshPara);
    // Set after the defaults, so that they cannot replace it.
    freshPara.alignment = alignment;
  }

  // Remembered here because the default below sets the same flag, and only a default size may be
  // enlarged for a title.
  const bool sizeGiven = (chars->charFlags & OA12_CHAR_SIZE) != 0;
  if (!sizeGiven && r) {
    chars->fontSize = static_cast<int32_t>(r->defaultTextSize);
    chars->charFlags |= OA12_CHAR_SIZE;
  }
  if (chars->textFill.fillKind == 0 && r) {
    chars->textFill.fillKind = OA12_FILL_SOLID;
    chars->textFill.fillFlags |= OA12_FILLF_COLOR;
    chars->textFill.fillColor.colorValue = r->defaultTextColor;
    chars->charFlags |= OA12_CHAR_FILL;
  }
  // A default of 1000 becomes 1200. Multiplying first keeps the integer division from dropping the
  // fraction of 6/5.
  if (kind == kOa12ChartTextTitle && !sizeGiven) chars->fontSize = chars->fontSize * 6 / 5;
  // The flag tells that boldness was stated, not that it is on, so text explicitly set to not bold
  // stays that way.
  if ((kind == kOa12ChartTextTitle || kind == kOa12ChartTextAxisTitle) && !(chars->charFlags & OA12_CHAR_BOLD)) {
    chars->charStyle |= OA12_STYLE_BOLD;
    chars->charFlags |= OA12_CHAR_BOLD;
  }

  Oa12Context *c = o->context;
  // An id is taken only once a style is certain to be written; the early return above uses none.
  const uint32_t id = c->nextObjectId++;
  const uint32_t font[7] = {28, id, 1, 0, OA12_CHART_NONE, parent, id};
  o->hostTable->HostBeginRecord(OA12_TEXT_STYLE_OBJECT, id, font, c->hostWord1, c->hostWord2);
  if (!(chars->charFlags & OA12_CHAR_LATIN)) chars->fonts.latinFont = 0;
  // Both property sets must go out between the begin and end of the record, which carry the same
  // id.
  Oa12BeginParaProps(para, c, o->hostTable);
  Oa12BeginCharProps(chars, c, o->hostTable);
  o->hostTable->HostEndRecord(OA12_TEXT_STYLE_OBJECT, id, c->hostWord1, c->hostWord2);
  return id;
}

void Oa12ChartOutputLabelCell(uint32_t stringId, uint32_t number, uint32_t textStyleId, Oa12ChartOutputContext *o) {
  HostFunctionTable *t = o->hostTable;
  const HostWord w1 = o->context->hostWord1, w2 = o->context->hostWord2;
  // One unit longer than the size passed on and filled with zeros, so the text stays terminated.
  uint16_t resource[kResourceUnits + 1] = {};
  uint32_t length = 0;
  // A string the host does not have writes no text.
  if (stringId != OA12_CHART_NONE && UTGetWordString(stringId, resource, kResourceUnits, 0) == 0)
    length = UTwstrnlen(resource, kResourceUnits);
  oa12ChartCellBegin(o);
  oa12ChartTextStart(o, textStyleId);
  if (length) {
    uint16_t *buffer = nullptr;
    t->HostGetCharBuffer(&buffer, length, w1, w2);
    if (buffer) {
      std::memcpy(buffer, resource, length * sizeof(uint16_t));
      t->HostPutCharBuffer(length, HOST_CHARSET_UTF16, w1, w2);
    } else {
      // The host is told that it gave no buffer, and the cell is still completed with its number
      // and end mark.
      t->HostSlot24(kOa12ChartNoCharBuffer, w1, w2);
    }
  }
  // Zero writes no digits, which leaves the string alone in the cell.
  if (number != 0) {
    // Ten digits hold the largest 32-bit value. They are filled from the right: 12 lands in the
    // last two places, and first ends at 8.
    uint16_t digits[10];
    uint32_t first = 10;
    for (uint32_t v = number; v != 0; v /= 10) digits[--first] = static_cast<uint16_t>('0' + v % 10);
    t->HostPutChars(digits + first, 10 - first, HOST_CHARSET_UTF16, w1, w2);
  }
  oa12ChartSpecialChar(o, kOa12ChartCellEnd);
  oa12ChartCellEnd(o);
}

// Moves the caller's position past one block whether or not it holds a name, so calls must follow
// the order of the series. The first point alone decides whether the block counts as a name.
void oa12ChartOutputSeriesNameCell(uint32_t *at, uint32_t series, uint32_t textStyleId, Oa12ChartOutputContext *o) {
  const Oa12ChartRecord &r = *o->chartRecord;
  const Oa12ChartStringPoints &names = r.seriesNamePoints;
  const uint32_t begin = *at, end = blockEnd(names, begin);
  *at = end;
  // A series without a name has an empty block of its own.
  if (end > begin && named(names.points[begin])) {
    oa12ChartCellBegin(o);
    for (uint32_t i = begin; i < end; ++i) Oa12ChartOutputStrPoint(&r.textBuffer, &names, i, textStyleId, o);
    oa12ChartCellEnd(o);
    return;
  }
  Oa12ChartOutputLabelCell(UT_STR_SERIES, series, textStyleId, o);
}

// Finds block n, counted from 0, by walking from the start, so it needs no position from the
// caller. A number beyond the last block gives false.
bool oa12ChartSeriesNamed(const Oa12ChartRecord *r, uint32_t n) {
  const Oa12ChartStringPoints &names = r->seriesNamePoints;
  uint32_t at = 0;
  for (uint32_t block = 0; block < n && at < names.count; ++block) at = blockEnd(names, at);
  return names.points && at < names.count && named(names.points[at]);
}

void oa12ChartOutputRichText(Oa12TextData *body, uint32_t textStyleId, const Oa12Para *shared, bool titleDefaults,
                             bool defaultSize, Oa12ChartOutputContext *o) {
  Oa12Context *c = o->context;
  HostFunctionTable *t = o->hostTable;
  const Oa12ChartRecord &r = *o->chartRecord;
  auto *paras = static_cast<Oa12Para *>(body->paragraphs.items);
  for (uint32_t i = 0; paras && i < body->paragraphs.count; ++i) {
    Oa12Para &para = paras[i];
    Oa12ParaProps &paraProps = para.paraLevel.paraProps;
    Oa12CharProps &defaults = para.paraLevel.defCharProps;
    t->HostSetTextStyle(textStyleId, c->hostWord1, c->hostWord2);
    // Shared properties come before the title defaults, so bold or alignment stated there is
    // respected.
    if (shared) {
      Oa12InheritParaProps(&paraProps, &shared->paraLevel.paraProps);
      Oa12InheritCharProps(&defaults, &shared->paraLevel.defCharProps);
    }
    if (titleDefaults) {
      if (!(paraProps.paraFlags & OA12_PARA_ALIGN)) {
        paraProps.alignment = kAlignCentre;
        paraProps.paraFlags |= OA12_PARA_ALIGN;
      }
      if (!(defaults.charFlags & OA12_CHAR_BOLD)) {
        defaults.charStyle |= OA12_STYLE_BOLD;
        defaults.charFlags |= OA12_CHAR_BOLD;
      }
    }
    auto *runs = static_cast<Oa12Run *>(para.runs.items);
    for (uint32_t k = 0; runs && k < para.runs.count; ++k) {
      Oa12CharProps &props = runs[k].charProps;
      // Runs inherit after the paragraph's defaults are complete; otherwise title boldness would
      // not reach them. The size and colour of the chart fill only what is still open after that.
      Oa12InheritCharProps(&props, &defaults);
      if (defaultSize && !(props.charFlags & OA12_CHAR_SIZE)) {
        props.fontSize = static_cast<int32_t>(r.defaultTextSize);
        props.charFlags |= OA12_CHAR_SIZE;
      }
      if (props.textFill.fillKind == OA12_FILL_UNSET) {
        props.textFill.fillKind = OA12_FILL_SOLID;
        props.textFill.fillFlags |= OA12_FILLF_COLOR;
        props.textFill.fillColor.colorValue = r.defaultTextColor;
        props.charFlags |= OA12_CHAR_FILL;
      }
    }
    Oa12OutputParagraph(&para, c, t);
    // Each paragraph gets its break, the last one and those without runs included.
    t->HostBreak(HOST_BREAK_PARAGRAPH, 0, c->hostWord1, c->hostWord2);
  }
}
