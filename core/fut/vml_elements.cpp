// The element dispatch of a VML read: each tag of the VML family to its
// reader, and the readers of the elements that only leave something for the
// end of their shape (text boxes, text paths, comment text, the text-box
// rectangle of a path) or mark it (controls and their check state).
#include "vml_internal.h"

namespace {

constexpr uint32_t kAttrTextBoxRect = 25;
constexpr uint32_t kCheckedLength = 6;

// v:path: only its text-box rectangle, four operands that replace the
// element's coordinate space for its text.
int16_t readPath(UTXMLReader *reader, VMLState *s) {
  return VMLForEachAttribute(reader, [s](uint32_t code, const uint16_t *value, uint32_t length) -> int16_t {
    if (code != kAttrTextBoxRect) return 0;
    const uint32_t units = UTwstrnlen(value, length);
    int32_t rect[4] = {};
    uint32_t at = 0;
    for (int i = 0; i < 4; ++i) {
      uint32_t used = 0;
      VMLEvalOperand(value + at, units - at, &rect[i], &used, s);
      at += used;
      if (i == 3) break;
      at += VMLCountWhitespace(value + at, units - at);
      if (at < units && value[at] == ',') ++at;
      at += VMLCountWhitespace(value + at, units - at);
    }
    for (int i = 0; i < 4; ++i) s->shapeState.coordRect[i] = rect[i];
    return 0;
  });
}

// v:textbox: met in its shape, it is kept for the shape's end; read there,
// it sends its text rectangle and opens its text.
int16_t readTextBox(const XmlTagRecord *tag, UTXMLReader *reader, VMLState *s) {
  HostFunctionTable &t = s->hostTable;
  if (VMLIsEndTag(tag)) {
    t.HostPutProperty(kVmlTextClose, 0, nullptr, s->hostWord1, s->hostWord2);
    t.HostPutDrawingRecord(kVmlTextFrameEnd, 0, nullptr, s->hostWord1, s->hostWord2);
    return 0;
  }
  VMLShapeState &st = s->shapeState;
  if (!(s->readerFlags & kVmlReaderInTextBox)) {
    st.shapeStateFlags |= kVmlStateTextBox;
    UTXMLGetStateInfo(reader, &st.textBoxState);
    VMLSkipElement(tag, reader);
    return 0;
  }
  VMLStyle style{};
  VMLForEachAttribute(reader, [&](uint32_t code, const uint16_t *value, uint32_t length) -> int16_t {
    if (code == kVmlAttrStyle) VMLParseStyle(&style, value, length, s);
    return 0;
  });
  VMLOutputTextRect(&style, s);
  t.HostPutProperty(kVmlTextOpen, 0, nullptr, s->hostWord1, s->hostWord2);
  if (st.shapeStateFlags & kVmlStateTextData) VMLOutputCommentText(reader, s);
  return 0;
}

// v:textpath with a string: its text goes out at the end of its shape.
int16_t readTextPath(UTXMLReader *reader, VMLState *s) {
  const uint16_t *value = nullptr;
  uint32_t length = 0;
  if (UTXMLGetAttribute(reader, kVmlGroupVml, "string", &value, &length) != UTXML_OK) return 0;
  UTXMLGetStateInfo(reader, &s->shapeState.textPathState);
  s->shapeState.shapeStateFlags |= kVmlStateTextPath;
  return 0;
}

int16_t readChecked(UTXMLReader *reader, VMLState *s) {
  uint16_t text[kCheckedLength];
  uint32_t n = 0;
  const int16_t status = UTXMLReadContent(reader, 1, text, kCheckedLength, &n);
  if (status != 0) return status;
  if (n == 1 && text[0] == '1') s->shapeState.shapeStateFlags |= kVmlStateChecked;
  return 0;
}

int16_t readClientData(UTXMLReader *reader, VMLState *s) {
  const uint16_t *value = nullptr;
  uint32_t length = 0;
  const int16_t status = UTXMLGetAttribute(reader, kVmlGroupExcel, "ObjectType", &value, &length);
  if (status != UTXML_OK) return status;
  if (UTwsstrcmp(value, "Checkbox") == 0) s->shapeState.shapeStateFlags |= kVmlStateControl | kVmlStateCheckBox;
  if (UTwsstrcmp(value, "Radio") == 0) s->shapeState.shapeStateFlags |= kVmlStateControl | kVmlStateRadio;
  return 0;
}

int16_t readTextData(UTXMLReader *reader, VMLState *s) {
  s->shapeState.shapeStateFlags |= kVmlStateTextData;
  UTXMLGetStateInfo(reader, &s->shapeState.textDataState);
  return 0;
}

// A formula that adds no result (no eqn, no known operator) is no reason to
// stop reading the shape: its path reads 0 for the missing result.
int16_t readFormula(UTXMLReader *reader, VMLState *s) {
  const int16_t status = VMLEvalFormula(reader, s);
  return status == kVmlReadFailed || status == kVmlNotFound ? 0 : status;
}

}  // namespace

int16_t VMLReadElement(const XmlTagRecord *tag, UTXMLReader *reader, VMLState *s) {
  const bool end = VMLIsEndTag(tag);
  switch (tag->elementId) {
    case kVmlArc:
      return VMLReadArc(tag, reader, s);
    case kVmlF:
      return end ? 0 : readFormula(reader, s);
    case kVmlFill:
      return VMLReadFill(tag, reader, s);
    case kVmlFormulas:
      if (!end) s->formulaCount = 0;
      return 0;
    case kVmlGroup:
      return VMLReadGroup(tag, reader, s);
    case kVmlImageData:
      return VMLReadImageData(tag, reader, s);
    case kVmlLine:
      return VMLReadLine(tag, reader, s);
    case kVmlOval:
      return VMLReadOval(tag, reader, s);
    case kVmlPolyline:
      return VMLReadPolyline(tag, reader, s);
    case kVmlRect:
      return VMLReadRect(tag, reader, s);
    case kVmlRoundRect:
      return VMLReadRoundRect(tag, reader, s);
    case kVmlShape:
      return VMLReadShape(tag, reader, s);
    case kVmlShapeType:
      return VMLReadShapeType(tag, reader, s);
    case kVmlPath:
      return end ? 0 : readPath(reader, s);
    case kVmlStroke:
      return VMLReadStroke(tag, reader, s);
    case kVmlTextBox:
      return readTextBox(tag, reader, s);
    case kVmlTextPath:
      return end ? 0 : readTextPath(reader, s);
    case kVmlWordWrap:
      return s->processInfo->groupCount == 1 ? VMLReadWrap(tag, reader, s) : 0;
    case kVmlExcelChecked:
      return end ? 0 : readChecked(reader, s);
    case kVmlExcelClientData:
      return end ? 0 : readClientData(reader, s);
    case kVmlPowerPointTextData:
      return end ? 0 : readTextData(reader, s);
    default:
      return 0;
  }
}
