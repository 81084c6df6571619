// Chart axes: read in the pre-read into the axis records that the groups'
// axId elements created, written in the output pass as one axis block each,
// with the axis line, text style, scale, gridlines and labels.
#include <cstring>

#include "oa12_chart_ids.h"
#include "oa12_chart_internal.h"
#include "oa12_parse.h"
#include "oa12_text.h"

namespace {

// Handles a chart axis in two passes that share the axis records of the chart record. In the
// pre-read, Oa12ChartParseAxis notes the kind of axis, the axId element selects the record, and
// the elements after it fill that record. Shape and text properties are not parsed then; the
// reader's position is saved and the output pass returns to it. Oa12ChartOutputAxis defines the
// pen and text style first, then writes everything between an axis begin and an axis end record.
constexpr uint32_t kAxisBegin = 1072;
constexpr uint32_t kAxisEnd = 1073;
constexpr uint32_t kAxisScale = 1074;
constexpr uint32_t kAxisMinimum = 1075;
constexpr uint32_t kAxisMaximum = 1076;
constexpr uint32_t kTickMarkInterval = 1077;
constexpr uint32_t kMajorUnit = 1079;
constexpr uint32_t kMinorUnit = 1080;
constexpr uint32_t kTickLabelInterval = 1081;
constexpr uint32_t kAxisPen = 1083;
constexpr uint32_t kAxisPosition = 1085;
constexpr uint32_t kMajorTick = 1086;
constexpr uint32_t kMinorTick = 1087;
constexpr uint32_t kAxisType = 1088;
constexpr uint32_t kAxisPen2 = 1089;
constexpr uint32_t kAxisPen3 = 1090;
constexpr uint32_t kAxisTextStyle = 1091;
constexpr uint32_t kAxisNumberFormat = 1092;
constexpr uint32_t kAxisTextRotation = 1093;
constexpr uint32_t kCrossesAtZero = 1094;
constexpr uint32_t kBaseTimeUnit = 1096;
constexpr uint32_t kMajorTimeUnit = 1097;
constexpr uint32_t kMinorTimeUnit = 1098;
constexpr uint32_t kGridlines = 1104;

// Axis flags.
constexpr uint16_t kTitle = 0x1;
constexpr uint16_t kText = 0x2;
constexpr uint16_t kShape = 0x4;
constexpr uint16_t kNumberFormat = 0x8;
constexpr uint16_t kDeleted = 0x10;  // deleted, or crossBetween "between"

// Sorted by name, as the binary search of Oa12FindKeyword requires.
const Oa12Keyword kTickMarks[] = {{"cross", 3}, {"in", 1}, {"none", 0}, {"out", 2}};

// Gives 1 for value, 2 for category, 3 for date and 4 for series axes. The output pass writes no
// axis of kind 0.
uint16_t axisKind(uint32_t element) {
  switch (element) {
    case kChartTagCatAx:
      return 2;
    case kChartTagValAx:
      return 1;
    case kChartTagDateAx:
      return 3;
    case kChartTagSerAx:
      return 4;
    default:
      return 0;
  }
}

// Reads the content of one axis element. Which axis is being filled is kept in the chart record's
// currentAxisIndex, not in this object.
class AxisReader {
 public:
  AxisReader(UTXMLReader *reader, Oa12ChartOutputContext *o) : x_(reader), o_(o), r_(*o->chartRecord) {}

  int16_t read() {
    return oa12ChartReadContent(x_, [&](XmlTagRecord &tag, uint32_t depth) -> int32_t { return child(tag, depth); });
  }

 private:
  // Null until axId has selected a record, so elements standing before it are skipped instead of
  // landing in another axis.
  Oa12ChartAxisRecord *axis() {
    return r_.currentAxisIndex >= 0 && r_.currentAxisIndex < int32_t(OA12_CHART_MAX_AXES)
               ? &r_.axes[r_.currentAxisIndex]
               : nullptr;
  }

  // Takes one child element and returns what the content loop needs: 0 to read on, the result of
  // skipping the element, kOa12ChartConsumed when it has been read here, or an error.
  int32_t child(XmlTagRecord &tag, uint32_t depth) {
    if (tag.namespaceGroup != kOa12GroupChart) return oa12ChartSkipChild(tag, x_);
    const uint32_t id = tag.elementId;
    // Must come before the test for a current axis, because this element is what selects it.
    if (id == kChartTagAxId) return axisId(tag);
    // Scaling is not skipped, so that its children arrive here at depth 2.
    if (id == kChartTagScaling) return 0;
    // Scale elements stand inside scaling; the others directly in the axis.
    if (depth > 2 || (depth == 2 && id != kChartTagLogBase && id != kChartTagOrientation && id != kChartTagMax &&
                      id != kChartTagMin))
      return oa12ChartSkipChild(tag, x_);
    Oa12ChartAxisRecord *a = axis();
    if (!a) return oa12ChartSkipChild(tag, x_);
    Oa12Text val;
    double number = 0;
    int32_t decimal = 0;
    switch (id) {
      case kChartTagLogBase:
        // Only base 10 gives a logarithmic axis; other bases leave the flag clear. The fraction is
        // cut off, so 10.5 counts as 10, and the range test before the cast keeps it within
        // int64_t.
        if (oa12ChartValDouble(x_, &number) && number >= 2 && number <= 1000 && int64_t(number) == 10)
          a->scaleFlags |= 0x1;
        break;
      case kChartTagOrientation:
        if (oa12ChartVal(x_, &val) && Oa12TextEquals(val, "maxMin")) a->scaleFlags |= 0x400;
        break;
      case kChartTagMax:
      case kChartTagMin:
        // An empty value does not count as a limit and leaves the scale flag clear, so the output
        // pass sends none.
        if (oa12ChartVal(x_, &val) && val.length > 0) {
          Oa12ChartNumberCell &cell = id == kChartTagMax ? a->maximum : a->minimum;
          cell = {};
          oa12ChartValDouble(x_, &cell.value);
          cell.kind = OA12_CHART_NUMBER_DOUBLE;
          a->scaleFlags |= id == kChartTagMax ? 0x8 : 0x4;
        }
        break;
      case kChartTagDelete:
        if (oa12ChartVal(x_, &val) && oa12ChartBooleanWord(val)) {
          // 0x100 together with an interval of 0 makes the output pass send a label interval of 0.
          // kDeleted also keeps tick mark elements that follow from switching the marks on again.
          a->scaleFlags |= 0x4100;
          a->axisFlags |= kDeleted;
          a->tickLabelInterval = 0;
          a->majorTickMark = 0;
        }
        break;
      case kChartTagAxPos:
        if (oa12ChartVal(x_, &val) && val.length > 0) {
          // The first letter decides, and each side has its own bit.
          switch (val.units[0]) {
            case 'b':
              a->positionBits |= 0x10;
              break;
            case 't':
              a->positionBits |= 0x8;
              break;
            case 'l':
              a->positionBits |= 0x2;
              break;
            case 'r':
              a->positionBits |= 0x4;
              break;
            default:
              break;
          }
        }
        break;
      case kChartTagMajorGridlines:
      case kChartTagMinorGridlines:
        return gridlines(*a, id == kChartTagMajorGridlines);
      case kChartTagTitle:
        // The flag is set only if the position could be saved; the output pass relies on it before
        // using the text and shape states. The element itself is then skipped like the others.
        if (UTXMLGetStateInfo(x_, &a->titleState) == 0) a->axisFlags |= kTitle;
        break;
      case kChartTagTxPr:
        if (UTXMLGetStateInfo(x_, &a->textState) == 0) a->axisFlags |= kText;
        break;
      case kChartTagSpPr:
        if (UTXMLGetStateInfo(x_, &a->shapeState) == 0) a->axisFlags |= kShape;
        break;
      case kChartTagNumFmt:
        return numberFormat(*a);
      case kChartTagMajorTickMark:
      case kChartTagMinorTickMark:
        // A word that is not in the table leaves the mark set by axId.
        if (!(a->axisFlags & kDeleted) && oa12ChartVal(x_, &val))
          if (const Oa12Keyword *k = Oa12FindKeyword(kTickMarks, val))
            (id == kChartTagMajorTickMark ? a->majorTickMark : a->minorTickMark) = k->value;
        break;
      case kChartTagTickLblPos:
        // Sends a label interval of 0, as for a deleted axis.
        if (oa12ChartVal(x_, &val) && Oa12TextEquals(val, "none")) {
          a->scaleFlags |= 0x100;
          a->tickLabelInterval = 0;
        }
        break;
      case kChartTagCrosses:
        if (oa12ChartVal(x_, &val) && Oa12TextEquals(val, "autoZero")) a->crossesAtZero = 1;
        break;
      case kChartTagCrossBetween:
        // Shares its bit with deletion, so tick marks read after this element are ignored too.
        if (oa12ChartVal(x_, &val) && Oa12TextEquals(val, "between")) a->axisFlags |= kDeleted;
        break;
      case kChartTagMajorUnit:
      case kChartTagMinorUnit:
        if (oa12ChartValDouble(x_, &number)) {
          (id == kChartTagMajorUnit ? a->majorUnit : a->minorUnit) = number;
          a->scaleFlags |= id == kChartTagMajorUnit ? 0x40 : 0x80;
        }
        break;
      case kChartTagMajorTimeUnit:
      case kChartTagMinorTimeUnit:
      case kChartTagBaseTimeUnit:
        if (oa12ChartVal(x_, &val)) {
          // Days, and any word not known here, give 1. The value 0 is left to mean that no unit
          // was given, and the output pass then writes none.
          const uint32_t unit = Oa12TextEquals(val, "months") ? 2 : Oa12TextEquals(val, "years") ? 3 : 1;
          (id == kChartTagMajorTimeUnit   ? a->majorTimeUnit
           : id == kChartTagMinorTimeUnit ? a->minorTimeUnit
                                          : a->baseTimeUnit) = unit;
        }
        break;
      case kChartTagTickLblSkip:
        if (oa12ChartValDecimal(x_, &decimal)) {
          a->tickLabelInterval = static_cast<uint32_t>(decimal);
          a->scaleFlags |= 0x100;
        }
        break;
      case kChartTagTickMarkSkip:
        if (oa12ChartValDecimal(x_, &decimal)) {
          a->tickMarkInterval = static_cast<uint32_t>(decimal);
          a->scaleFlags |= 0x10;
        }
        break;
      default:
        break;
    }
    // Common exit: the attributes have been read by now, and whatever the element contains is
    // passed over.
    return oa12ChartSkipChild(tag, x_);
  }

  int32_t axisId(XmlTagRecord &tag) {
    uint32_t id = 0;
    // OA12_CHART_NONE marks a record without an axis, so it cannot be accepted as a number to look
    // for.
    if (Oa12AttrUnsigned(x_, kOa12GroupChart, "val", &id) && id != OA12_CHART_NONE) {
      for (uint32_t i = 0; i < r_.axisCount && i < OA12_CHART_MAX_AXES; ++i) {
        // If no record has the number, the current index stays at -1 and the rest of this axis is
        // ignored.
        if (r_.axes[i].axisId != id) continue;
        Oa12ChartAxisRecord &a = r_.axes[i];
        r_.currentAxisIndex = static_cast<int32_t>(i);
        a.kind = r_.currentAxisKind;
        a.gridlineFlags = 0;
        // Defaults are outside major marks (2) and no minor ones. They are set here so that
        // elements later in the axis can override them.
        a.majorTickMark = 2;
        a.minorTickMark = 0;
        break;
      }
    }
    return oa12ChartSkipChild(tag, x_);
  }

  // Reads the line of the gridlines and stores it as a finished pen, so the output pass need not
  // return to this element.
  int32_t gridlines(Oa12ChartAxisRecord &a, bool major) {
    Oa12Shape shape{};
    const int16_t status = oa12ChartReadShapeProperties(x_, &shape, o_->context);
    if (major) {
      Oa12ChartDefaultGridLine(&shape, o_);
      a.majorGridlinePen = Oa12GetLinePen(&shape.line, o_->context);
      a.gridlineFlags |= 0x1;
    } else {
      // Must be noted before the style line is applied, as afterwards a colour from the style
      // could not be told from one in the file.
      const bool coloured = (shape.line.lineFill.fillFlags & OA12_FILLF_COLOR) != 0;
      Oa12ChartGetStyleLine(1, &shape.line, o_);
      if (!coloured) {
        Oa12Color &c = shape.line.lineFill.fillColor;
        // Without a colour of its own a minor gridline takes the text colour, with a tint of 25000
        // for styles up to 32 and 65000 above.
        c.colorValue = OA12_COLOR_SCHEME | OA12_SLOT_TX1;
        c.colorFlags |= OA12_CLR_TINT;
        c.tint = r_.styleNumber <= 32 ? 25000 : 65000;
        shape.line.lineFill.fillFlags |= OA12_FILLF_COLOR;
      }
      a.minorGridlinePen = Oa12GetLinePen(&shape.line, o_->context);
      a.gridlineFlags |= 0x2;
    }
    Oa12DestroyShape(&shape);
    // An error is reported only after the shape has been released. Otherwise the element counts as
    // read, and the loop must not skip it again.
    return status != 0 ? status : kOa12ChartConsumed;
  }

  int32_t numberFormat(Oa12ChartAxisRecord &a) {
    Oa12Text code;
    if (Oa12GetAttr(x_, kOa12GroupMain, "formatCode", &code) || Oa12GetAttr(x_, kOa12GroupChart, "formatCode", &code)) {
      // Grown once to what the code needs, whatever its length.
      const uint32_t at = Oa12ChartAppendText(&r_.textBuffer, code.units, code.length);
      if (at == OA12_CHART_NONE) return kOa12ChartNoMemory;
      a.numberFormatOffset = at;
      a.numberFormatLength = code.length;
      a.axisFlags |= kNumberFormat;
    }
    return 0;
  }

  UTXMLReader *x_;
  Oa12ChartOutputContext *o_;
  Oa12ChartRecord &r_;
};

// The gridline record as the host receives it: the axis's binding word, 1 for major or 2 for
// minor, and the pen.
struct Gridlines {
  uint32_t binding;
  uint32_t which;
  Oa12Pen pen;
};

Oa12ChartNumberCell numberCell(double value) {
  Oa12ChartNumberCell cell{};
  cell.value = value;
  cell.kind = OA12_CHART_NUMBER_DOUBLE;
  return cell;
}

void labels(const Oa12ChartAxisRecord &a, uint32_t typeCode, uint32_t textStyle, uint32_t numberFormat,
            Oa12ChartOutputContext *o) {
  const Oa12ChartRecord &r = *o->chartRecord;
  // Category and date axes get one cell per category, except under type code 4. Value axes get no
  // cells.
  if ((a.kind == 2 || a.kind == 3) && typeCode != 4) {
    for (uint32_t i = 0; i < r.categoryCount; ++i) Oa12ChartOutputCategoryCell(i, textStyle, numberFormat, o);
    return;
  }
  if (a.kind != 4) return;
  // One cell per series: its name block, or the default name with its
  // number for a series without one.
  uint32_t at = 0;
  // Series count from 1. The position is carried from call to call, so the series must be taken in
  // order.
  for (uint32_t s = 1; s <= r.seriesTotal; ++s) oa12ChartOutputSeriesNameCell(&at, s, textStyle, o);
}

}  // namespace

int16_t Oa12ChartParseAxis(XmlTagRecord *tag, Oa12ChartOutputContext *o) {
  Oa12ChartRecord &r = *o->chartRecord;
  Oa12Context *c = o->context;
  UTXMLReader *reader = &c->readerSlots[r.chartPartSlot].reader;
  // Set before reading, since axId copies it into the record it selects. The index is cleared so
  // that nothing can reach the axis read before, and both are reset at the end.
  r.currentAxisKind = axisKind(tag->elementId);
  r.currentAxisIndex = -1;
  const int16_t status = AxisReader(reader, o).read();
  r.currentAxisIndex = -1;
  r.currentAxisKind = 0;
  return status;
}

int16_t Oa12ChartOutputAxis(uint32_t index, UTXMLReader *reader, Oa12ChartOutputContext *o) {
  Oa12ChartRecord &r = *o->chartRecord;
  // An index out of range, like an unused record or one without a kind, is not an error: nothing
  // is written.
  if (index >= OA12_CHART_MAX_AXES) return 0;
  Oa12ChartAxisRecord &a = r.axes[index];
  if (a.axisId == OA12_CHART_NONE || a.kind == 0) return 0;
  Oa12Context *c = o->context;

  Oa12Shape shape{};
  // Without saved properties the shape stays empty and the defaults applied next provide the whole
  // line.
  if (a.axisFlags & kShape)
    oa12ChartParseSaved(reader, a.shapeState, c, [&] { return Oa12ParseSPPR(reader, &shape, c); });
  Oa12ChartDefaultGridLine(&shape, o);
  const Oa12Pen pen = Oa12GetLinePen(&shape.line, c);
  Oa12DestroyShape(&shape);

  Oa12TextData text{};
  if (a.axisFlags & kText)
    oa12ChartParseSaved(reader, a.textState, c, [&] { return Oa12ParseTXBODY(reader, &text, 1, c); });
  const uint32_t textStyle = Oa12ChartDefineTextStyle(kOa12ChartTextPlain, &text, o);
  // The rotation has to be taken while the text data still exists; it is released on the next
  // line.
  a.textRotation = Oa12ChartGetTextRotation(&text);
  Oa12DestroyTextData(&text);

  // Category axes have type code 4 in chart types 17 and 22, and then labels() writes no category
  // cells for them.
  const uint32_t typeCode = a.kind == 1   ? 0
                            : a.kind == 2 ? (r.chartType == 17 || r.chartType == 22 ? 4 : 1)
                            : a.kind == 3 ? 8
                                          : 2;
  oa12ChartRecord(o, kAxisBegin, 4, &a.bindingWord);
  oa12ChartRecord(o, kAxisType, 4, &typeCode);
  if (!(r.lastOptionWord & 0x1)) oa12ChartProperty32(o, kAxisPosition, a.positionBits);
  oa12ChartProperty(o, kAxisPen, sizeof pen, &pen);
  oa12ChartProperty32(o, kMinorTick, a.minorTickMark);
  oa12ChartProperty32(o, kMajorTick, a.majorTickMark);
  // A fixed minimum or maximum sends position 1, even if the option word held back the axis's own
  // position above.
  if (a.scaleFlags & 0xC) oa12ChartProperty32(o, kAxisPosition, 1);
  if (a.scaleFlags & 0x8) oa12ChartProperty(o, kAxisMaximum, sizeof a.maximum, &a.maximum);
  if (a.scaleFlags & 0x4) oa12ChartProperty(o, kAxisMinimum, sizeof a.minimum, &a.minimum);
  oa12ChartProperty32(o, kAxisScale, a.scaleFlags);
  if (a.crossesAtZero) oa12ChartProperty32(o, kCrossesAtZero, a.crossesAtZero);
  if (a.baseTimeUnit) oa12ChartProperty32(o, kBaseTimeUnit, a.baseTimeUnit);
  if (a.majorTimeUnit) oa12ChartProperty32(o, kMajorTimeUnit, a.majorTimeUnit);
  if (a.minorTimeUnit) oa12ChartProperty32(o, kMinorTimeUnit, a.minorTimeUnit);
  if (a.textRotation) oa12ChartProperty32(o, kAxisTextRotation, static_cast<uint32_t>(a.textRotation));
  // Gridlines are records of their own, not properties, and name their axis through the binding
  // word.
  if (a.gridlineFlags & 0x1) {
    const Gridlines g{a.bindingWord, 1, a.majorGridlinePen};
    oa12ChartRecord(o, kGridlines, sizeof g, &g);
  }
  if (a.gridlineFlags & 0x2) {
    const Gridlines g{a.bindingWord, 2, a.minorGridlinePen};
    oa12ChartRecord(o, kGridlines, sizeof g, &g);
  }
  oa12ChartProperty(o, kAxisPen, sizeof pen, &pen);
  oa12ChartProperty(o, kAxisPen2, sizeof pen, &pen);
  oa12ChartProperty(o, kAxisPen3, sizeof pen, &pen);
  if (a.scaleFlags & 0x40) {
    const Oa12ChartNumberCell cell = numberCell(a.majorUnit);
    oa12ChartProperty(o, kMajorUnit, sizeof cell, &cell);
  }
  if (a.scaleFlags & 0x80) {
    const Oa12ChartNumberCell cell = numberCell(a.minorUnit);
    oa12ChartProperty(o, kMinorUnit, sizeof cell, &cell);
  }
  // The label interval is sent as a count of tick marks: a label every 6 categories with a mark
  // every 2 gives 3. Without a mark interval 0 is sent, which also avoids dividing by zero.
  if (a.scaleFlags & 0x100)
    oa12ChartProperty32(o, kTickLabelInterval, a.tickMarkInterval ? a.tickLabelInterval / a.tickMarkInterval : 0);
  if (a.scaleFlags & 0x10) oa12ChartProperty32(o, kTickMarkInterval, a.tickMarkInterval);
  uint32_t numberFormat = OA12_CHART_NONE;
  // The 64-bit sum cannot wrap round, so a format reaching outside the used text is caught. The
  // axis then has no format, and its labels are told so with OA12_CHART_NONE.
  if ((a.axisFlags & kNumberFormat) && uint64_t(a.numberFormatOffset) + a.numberFormatLength < r.textBuffer.used) {
    numberFormat =
        Oa12ChartDefineNumberFormat(a.numberFormatLength, r.textBuffer.units + a.numberFormatOffset, c, o->hostTable);
    oa12ChartProperty32(o, kAxisNumberFormat, numberFormat);
  }
  if (textStyle != OA12_CHART_NONE) oa12ChartProperty32(o, kAxisTextStyle, textStyle);
  // The label cells belong inside the axis block, so they come before its end record.
  labels(a, typeCode, textStyle, numberFormat, o);
  oa12ChartRecord(o, kAxisEnd, 0, nullptr);
  return 0;
}
