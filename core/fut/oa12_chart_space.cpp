// The chart space of the output pass: its start sets the defaults that the
// chart groups may change and opens the chart space for the host; its end
// writes the walls and floor of a 3-D chart, the chart area when the chart
// space gave no shape properties, the closing record and the user shapes.
#include <cstring>

#include "oa12_chart_internal.h"
#include "oa12_color.h"
#include "oa12_parse.h"

namespace {

constexpr uint32_t kChartSpaceBegin = 1040;
constexpr uint32_t kChartSpaceEnd = 1041;
constexpr uint32_t k3DRecord = 1170;
constexpr uint32_t kChartStyleDarkFills = 32;
constexpr uint32_t kChartStyleLightLines = 40;
constexpr uint32_t kPieChartType = 7;

void startChartSpace(Oa12ChartOutputContext *o) {
  Oa12ChartRecord &r = *o->chartRecord;
  r.overlap = 0;
  r.gapWidth = 150;
  std::memset(&r.threeDRecord, 0, sizeof r.threeDRecord);
  r.threeDRecord.perspective = 30;
  r.threeDRecord.rotationX = 15;
  r.threeDRecord.rotationY = 20;
  r.threeDRecord.gapDepth = 60;
  std::memset(r.ofPieRecord.splitValue, 0, sizeof r.ofPieRecord.splitValue);
  r.ofPieRecord.zero12 = 0;
  r.ofPieRecord.splitValueKind = 0;
  r.ofPieRecord.splitType = 1;
  r.ofPieRecord.secondPieSize = 75;
  r.ofPieRecord.gapWidth = 100;
  oa12ChartRecord(o, kChartSpaceBegin, 0, nullptr);
  r.scopeFlags |= OA12_CHART_SCOPE_SPACE;
}

// The back wall, floor and side wall of a 3-D chart into its 3-D record.
void wallsAndFloor(UTXMLReader *reader, Oa12ChartOutputContext *o) {
  Oa12ChartRecord &r = *o->chartRecord;
  struct Wall {
    uint32_t flag;
    const XmlReaderState *state;
    Oa12Pen *pen;
    Oa12ChartBrushWords *brush;
    int32_t shade;  // 0 none
  };
  Oa12Chart3DRecord &d = r.threeDRecord;
  const Wall walls[3] = {{OA12_CHART_OUT_BACK_WALL, &r.backWallState, &d.backWallPen, &d.backWallBrush, 0},
                         {OA12_CHART_OUT_FLOOR, &r.floorState, &d.floorPen, &d.floorBrush, 65000},
                         {OA12_CHART_OUT_SIDE_WALL, &r.sideWallState, &d.sideWallPen, &d.sideWallBrush, 75000}};
  for (const Wall &w : walls) {
    Oa12Shape shape{};
    if (r.outputFlags & w.flag)
      oa12ChartParseSaved(reader, *w.state, o->context, [&] { return Oa12ParseSPPR(reader, &shape, o->context); });
    if (r.chartType != kPieChartType) {
      if (w.state != &r.floorState) {
        Oa12ChartDefaultWallFill(&shape, o);
      } else {
        const bool coloured = (shape.line.lineFill.fillFlags & OA12_FILLF_COLOR) != 0;
        if (r.styleNumber > kChartStyleDarkFills) Oa12ChartGetStyleFill(1, &shape.fill, o);
        if (r.styleNumber <= kChartStyleLightLines) Oa12ChartGetStyleLine(1, &shape.line, o);
        if (!coloured) {
          Oa12Color &c = shape.line.lineFill.fillColor;
          c.colorValue = OA12_COLOR_SCHEME | (r.styleNumber <= kChartStyleDarkFills ? OA12_SLOT_TX1 : OA12_SLOT_DK1);
          c.colorFlags |= OA12_CLR_TINT;
          c.tint = 45000;
        }
      }
    }
    *w.brush = oa12ChartBrushWords(Oa12SetupFillBrush(&shape.fill, o->context, o->hostTable));
    *w.pen = Oa12GetLinePen(&shape.line, o->context);
    if (w.shade) *w.brush = oa12ChartShadedBrush(*w.brush, w.shade);
    Oa12DestroyShape(&shape);
  }
  oa12ChartRecord(o, k3DRecord, sizeof d, &d);
}

void endChartSpace(UTXMLReader *reader, Oa12ChartOutputContext *o) {
  Oa12ChartRecord &r = *o->chartRecord;
  if (r.lastOptionWord & 0x1) wallsAndFloor(reader, o);
  if (!(r.outputFlags & OA12_CHART_OUT_CHART_AREA)) {
    Oa12Shape shape{};
    Oa12ChartDefaultAreaFormat(&shape, o);
    const Oa12ChartAreaRecord area = oa12ChartAreaRecord(r.chartAreaRect, &shape, false, 2, o);
    oa12ChartProperty(o, kOa12ChartAreaRecord, sizeof area, &area);
    Oa12DestroyShape(&shape);
    r.outputFlags |= OA12_CHART_OUT_CHART_AREA;
  }
  r.scopeFlags &= ~OA12_CHART_SCOPE_SPACE;
  oa12ChartRecord(o, kChartSpaceEnd, 0, nullptr);
  // After the closing record, inside the chart object.
  oa12ChartOutputUserShapes(o);
}

}  // namespace

void Oa12ChartDefaultWallFill(Oa12Shape *wall, Oa12ChartOutputContext *o) {
  if (o->chartRecord->styleNumber > kChartStyleDarkFills) Oa12ChartGetStyleFill(1, &wall->fill, o);
}

int16_t Oa12ChartParseChartSpace(XmlTagRecord *tag, UTXMLReader *reader, Oa12ChartOutputContext *o) {
  if (Oa12IsEndTag(*tag)) {
    endChartSpace(reader, o);
  } else {
    startChartSpace(o);
  }
  return 0;
}
