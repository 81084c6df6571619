// Chart text styles (host objects 0xA008001C whose parent is the chart's
// default style) and the cells that hold a host resource string and a number.
#include <cstring>

#include "oa12_chart_internal.h"
#include "oa12_text.h"

namespace {

constexpr uint32_t kAlignLeft = 1;
constexpr uint32_t kAlignCentre = 3;
constexpr uint32_t kResourceUnits = 256;

}  // namespace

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
    freshPara.alignment = alignment;
  }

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
  if (kind == kOa12ChartTextTitle && !sizeGiven) chars->fontSize = chars->fontSize * 6 / 5;
  if ((kind == kOa12ChartTextTitle || kind == kOa12ChartTextAxisTitle) && !(chars->charFlags & OA12_CHAR_BOLD)) {
    chars->charStyle |= OA12_STYLE_BOLD;
    chars->charFlags |= OA12_CHAR_BOLD;
  }

  Oa12Context *c = o->context;
  const uint32_t id = c->nextObjectId++;
  const uint32_t font[7] = {28, id, 1, 0, OA12_CHART_NONE, parent, id};
  o->hostTable->HostBeginRecord(OA12_TEXT_STYLE_OBJECT, id, font, c->hostWord1, c->hostWord2);
  if (!(chars->charFlags & OA12_CHAR_LATIN)) chars->fonts.latinFont = 0;
  Oa12BeginParaProps(para, c, o->hostTable);
  Oa12BeginCharProps(chars, c, o->hostTable);
  o->hostTable->HostEndRecord(OA12_TEXT_STYLE_OBJECT, id, c->hostWord1, c->hostWord2);
  return id;
}

void Oa12ChartOutputLabelCell(uint32_t stringId, uint32_t number, uint32_t textStyleId, Oa12ChartOutputContext *o) {
  HostFunctionTable *t = o->hostTable;
  const HostWord w1 = o->context->hostWord1, w2 = o->context->hostWord2;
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
      t->HostSlot24(kOa12ChartNoCharBuffer, w1, w2);
    }
  }
  if (number != 0) {
    uint16_t digits[10];
    uint32_t first = 10;
    for (uint32_t v = number; v != 0; v /= 10) digits[--first] = static_cast<uint16_t>('0' + v % 10);
    t->HostPutChars(digits + first, 10 - first, HOST_CHARSET_UTF16, w1, w2);
  }
  oa12ChartSpecialChar(o, kOa12ChartCellEnd);
  oa12ChartCellEnd(o);
}
