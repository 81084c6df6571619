// The chart element dispatcher of the output pass: whole elements go to their
// handlers, containers change state at their start and write what needs all
// their children at their end, value elements and the small compound
// elements of a chart group are read here, everything else is skipped. Also
// the reading helpers that every chart reader shares.
#include <cmath>
#include <cstring>

#include "oa12_chart_ids.h"
#include "oa12_chart_internal.h"
#include "oa12_parse.h"

namespace {

constexpr uint32_t kPlotAreaRecord = 1042;
constexpr uint32_t kPlotLayoutRecord = 1043;
constexpr uint32_t kPieRecord = 1168;
constexpr uint32_t kBarRecord = 1171;
constexpr uint32_t kOfPieRecord = 1173;
constexpr uint32_t kOfPieSecondEnd = 1174;
constexpr uint32_t kOfPieSecondPoint = 1175;
constexpr uint32_t kAreaLast = 2;

// A word missing from this list is judged by the caller: oa12ChartBooleanWord takes it as true,
// oa12ChartValTrue as false.
const Oa12Keyword kBooleans[] = {{"0", 0}, {"1", 1}, {"false", 0}, {"off", 0}, {"on", 1}, {"true", 1}};
const Oa12Keyword kSplitTypes[] = {{"auto", 1}, {"cust", 0}, {"percent", 3}, {"pos", 1}, {"val", 2}};

// Decides which start tags take a group record and which end tags write one. A chart type missing
// here would fall to the default case of Oa12ChartParseElement and be skipped whole, its series
// included.
bool isGroupElement(uint32_t id) {
  switch (id) {
    case kChartTagBarChart:
    case kChartTagBar3DChart:
    case kChartTagLineChart:
    case kChartTagLine3DChart:
    case kChartTagAreaChart:
    case kChartTagArea3DChart:
    case kChartTagPieChart:
    case kChartTagPie3DChart:
    case kChartTagOfPieChart:
    case kChartTagDoughnutChart:
    case kChartTagRadarChart:
    case kChartTagScatterChart:
    case kChartTagBubbleChart:
    case kChartTagStockChart:
    case kChartTagSurfaceChart:
    case kChartTagSurface3DChart:
      return true;
    default:
      return false;
  }
}

// The pie record of the current group, from the plot area.
struct PieRecord {
  int32_t centreX;
  int32_t centreY;
  uint32_t radius;
  uint32_t firstSliceAngle;
  uint32_t thirtyTwo;
  uint32_t holeSize;
  uint32_t dataPointSeriesPosition;
  uint32_t explosionSeriesPosition;
  uint32_t seriesCount;
  Oa12ChartBrushWords pointBrush;
};
// The struct is sent as raw bytes with sizeof as the record length, so the order and width of its
// fields are part of the record.
static_assert(sizeof(PieRecord) == 48, "pie record");

struct BarRecord {
  int32_t share;
  int32_t overlap;
  uint32_t seriesLines;
  Oa12Pen pen;
  uint32_t seriesCount;
  uint32_t zero;
};
// Sent as raw bytes like the pie record. Fields that endGroup leaves alone, such as the pen of a
// group without series lines, go out as zeros.
static_assert(sizeof(BarRecord) == 36, "bar record");

// The end position is exclusive: first 2 and end 5 make 3 series. Reversed positions count as none
// instead of wrapping around.
uint32_t groupSeriesCount(const Oa12ChartGroupRecord &g) {
  return g.endSeriesPosition >= g.firstSeriesPosition ? g.endSeriesPosition - g.firstSeriesPosition : 0;
}

// A share of the gap in 64 bits; 0 where the divisor vanishes or the share
// does not fit.
int32_t barShare(const Oa12ChartRecord &r, uint32_t n) {
  // The part of a category's width taken by the gap, in percent. Widths are in percent of a bar:
  // two series with gap 150 and overlap 0 span 200 + 150 = 350, so the share is 15000 / 350 = 42.
  const int64_t gap = r.gapWidth, overlap = r.overlap;
  const int64_t divisor = int64_t(n) * (100 - overlap) + gap + overlap;
  if (divisor == 0) return 0;
  const int64_t share = gap * 100 / divisor;
  return share < INT32_MIN || share > INT32_MAX ? 0 : static_cast<int32_t>(share);
}

// Centre and radius come from the plot area rectangle: {0, 0, 400, 300} gives centre 200, 150 and
// radius 150, the shorter half. The sums are made in 64 bits because two large edges could
// overflow 32.
void writePie(Oa12ChartOutputContext *o, const Oa12ChartGroupRecord &g) {
  const Oa12ChartRecord &r = *o->chartRecord;
  PieRecord pie{};
  const int64_t cx = (int64_t(r.plotAreaRect[0]) + r.plotAreaRect[2]) / 2;
  const int64_t cy = (int64_t(r.plotAreaRect[1]) + r.plotAreaRect[3]) / 2;
  pie.centreX = static_cast<int32_t>(cx);
  pie.centreY = static_cast<int32_t>(cy);
  const uint32_t down = static_cast<uint32_t>(int64_t(r.plotAreaRect[3]) - cy);
  const uint32_t across = static_cast<uint32_t>(int64_t(r.plotAreaRect[2]) - cx);
  pie.radius = down < across ? down : across;
  pie.firstSliceAngle = r.firstSliceAngle;
  pie.thirtyTwo = 32;
  pie.holeSize = r.holeSize;
  pie.dataPointSeriesPosition = r.dataPointSeriesPosition;
  pie.explosionSeriesPosition = r.explosionSeriesPosition;
  pie.seriesCount = groupSeriesCount(g);
  pie.pointBrush = r.pointBrush;
  oa12ChartRecord(o, kPieRecord, sizeof pie, &pie);
}

// The second-plot points of a custSplit, read again from its saved start.
void writeCustomSplit(UTXMLReader *reader, Oa12ChartOutputContext *o) {
  XmlReaderState resume{};
  // Without a saved place there would be no way back to the group's end, so nothing is read.
  if (UTXMLGetStateInfo(reader, &resume) != 0) return;
  if (UTXMLRestoreStateInfo(reader, &o->chartRecord->customSplitState) == 0) {
    oa12ChartReadContent(reader, [&](XmlTagRecord &tag, uint32_t) -> int32_t {
      int32_t value = 0;
      if (oa12ChartIs(tag, kChartTagSecondPiePt) && oa12ChartValDecimal(reader, &value))
        oa12ChartRecord(o, kOfPieSecondPoint, 4, &value);
      return 0;
    });
  }
  // Needed whatever the reading did: the dispatcher goes on from the group's end tag.
  UTXMLRestoreStateInfo(reader, &resume);
}

// Writes what depends on the whole group, such as its number of series or lines found after the
// series. A group element that got no record writes nothing.
int16_t endGroup(const XmlTagRecord &tag, UTXMLReader *reader, Oa12ChartOutputContext *o) {
  Oa12ChartRecord &r = *o->chartRecord;
  Oa12ChartGroupRecord *g = oa12ChartCurrentGroup(&r);
  if (!g) return 0;
  switch (tag.elementId) {
    case kChartTagBarChart:
    case kChartTagBar3DChart: {
      BarRecord bar{};
      const uint32_t n = groupSeriesCount(*g);
      bar.share = barShare(r, n);
      bar.overlap = r.overlap;
      if (g->groupFlags & OA12_GROUP_SERIES_LINES) {
        bar.seriesLines = 1;
        bar.pen = g->seriesLinePen;
      }
      bar.seriesCount = n;
      oa12ChartRecord(o, kBarRecord, sizeof bar, &bar);
      break;
    }
    case kChartTagSurfaceChart:
      // Overrides any rotation read before. Only surfaceChart comes here; surface3DChart keeps the
      // rotation it has.
      r.threeDRecord.rotationX = 90;
      if (r.threeDRecord.perspective == 0) r.threeDRecord.perspective = 1;
      break;
    case kChartTagStockChart:
      Oa12ChartOutputHiLowLines(nullptr, o);
      break;
    case kChartTagOfPieChart:
      // Without a splitPos the second plot takes a third of the points, rounded up: 7 points give
      // (7 + 2) / 3 = 3, 6 give 2. All words of the value are cleared first, as the field is wide
      // enough for a double.
      if (!(r.outputFlags & OA12_CHART_OUT_SPLIT_POSITION)) {
        std::memset(r.ofPieRecord.splitValue, 0, sizeof r.ofPieRecord.splitValue);
        r.ofPieRecord.splitValue[0] = static_cast<uint32_t>((uint64_t(r.seriesPointCount) + 2) / 3);
        r.ofPieRecord.splitValueKind = OA12_CHART_NUMBER_U32;
      }
      // The order matters to the record stream: the split itself, the points of a custom split,
      // the closing 1174 (written even with no such points), then the pie record.
      oa12ChartRecord(o, kOfPieRecord, sizeof r.ofPieRecord, &r.ofPieRecord);
      if (r.outputFlags & OA12_CHART_OUT_CUSTOM_SPLIT) writeCustomSplit(reader, o);
      oa12ChartRecord(o, kOfPieSecondEnd, 0, nullptr);
      writePie(o, *g);
      break;
    case kChartTagPieChart:
    case kChartTagPie3DChart:
    case kChartTagDoughnutChart:
      writePie(o, *g);
      break;
    default:
      break;
  }
  // An index equal to groupCount means no current group. Until the next group starts, series are
  // skipped and elements that need a group are ignored.
  r.currentGroup = r.groupCount;
  return 0;
}

void sendArea(Oa12ChartOutputContext *o, Oa12Shape *shape, bool plotArea) {
  Oa12ChartRecord &r = *o->chartRecord;
  const Oa12ChartAreaRecord area =
      oa12ChartAreaRecord(plotArea ? r.plotAreaRect : r.chartAreaRect, shape, true, kAreaLast, o);
  oa12ChartProperty(o, plotArea ? kPlotAreaRecord : kOa12ChartAreaRecord, sizeof area, &area);
  // endPlotArea looks at the plot area flag to tell whether it still has to write a default area.
  r.outputFlags |= plotArea ? OA12_CHART_OUT_PLOT_AREA : OA12_CHART_OUT_CHART_AREA;
}

int16_t endPlotArea(Oa12ChartOutputContext *o) {
  Oa12ChartRecord &r = *o->chartRecord;
  // Once the scope is cleared, a following spPr is taken as the chart space's own.
  r.scopeFlags &= ~OA12_CHART_SCOPE_PLOT_AREA;
  // No spPr was written for the plot area, so the record is built from an empty shape that only
  // the defaults fill.
  if (!(r.outputFlags & OA12_CHART_OUT_PLOT_AREA)) {
    Oa12Shape shape{};
    Oa12ChartDefaultPlotAreaFill(&shape, o);
    const Oa12ChartAreaRecord area = oa12ChartAreaRecord(r.plotAreaRect, &shape, false, kAreaLast, o);
    oa12ChartProperty(o, kPlotAreaRecord, sizeof area, &area);
    Oa12DestroyShape(&shape);
  }
  oa12ChartProperty32(o, kPlotLayoutRecord, r.plotLayoutFlags);
  return 0;
}

// The spPr of the chart space or of the plot area.
int16_t areaProperties(const XmlTagRecord &tag, UTXMLReader *reader, Oa12ChartOutputContext *o) {
  Oa12Shape shape{};
  const int16_t status =
      oa12ChartParsePushed(tag, o->context, [&] { return Oa12ParseSPPR(reader, &shape, o->context); });
  if (status == 0) {
    // The same element serves both areas. Only the scope flag set at the start of plotArea tells
    // them apart.
    const bool plotArea = (o->chartRecord->scopeFlags & OA12_CHART_SCOPE_PLOT_AREA) != 0;
    if (plotArea) {
      Oa12ChartDefaultPlotAreaFill(&shape, o);
    } else {
      Oa12ChartDefaultAreaFormat(&shape, o);
    }
    sendArea(o, &shape, plotArea);
  }
  // Reached on success and failure alike, since a failed parse may leave a partly filled shape.
  Oa12DestroyShape(&shape);
  return status;
}

// Value elements of the chart groups and the plot area; their content, if
// any, is skipped.
void valueElement(const XmlTagRecord &tag, UTXMLReader *reader, Oa12ChartOutputContext *o) {
  // Reads the attributes of one element while the reader still stands at its start tag. Elements
  // that set group fields do nothing without a current group, and an unusable value leaves the
  // earlier setting in place.
  Oa12ChartRecord &r = *o->chartRecord;
  Oa12ChartGroupRecord *g = oa12ChartCurrentGroup(&r);
  Oa12Text val;
  int32_t number = 0;
  switch (tag.elementId) {
    case kChartTagBarDir:
      if (g && oa12ChartVal(reader, &val) && Oa12TextEquals(val, "bar")) {
        // Set both on the chart and on the group. The bits are only ever added, so they build up
        // with those from grouping whichever element comes first.
        r.lastOptionWord |= 0x8;
        g->optionWord |= 0x8;
      }
      return;
    case kChartTagGrouping:
      if (!g || !oa12ChartVal(reader, &val)) return;
      if (Oa12TextEquals(val, "stacked")) {
        r.lastOptionWord |= 0x2;
        g->optionWord |= 0x2;
      } else if (Oa12TextEquals(val, "percentStacked")) {
        // 0x6 is the stacked bit 0x2 plus 0x4. The axId case below tests 0x4, so grouping has to
        // be read before axId for that to work.
        r.lastOptionWord |= 0x6;
        g->optionWord |= 0x6;
      } else if (Oa12TextEquals(val, "clustered")) {
        g->groupStyle = 2;
      } else if (Oa12TextEquals(val, "standard")) {
        g->groupStyle = 1;
      }
      return;
    case kChartTagVaryColors:
      // A missing val leaves the flag clear, while a word that is not a known boolean sets it.
      if (g && oa12ChartVal(reader, &val) && oa12ChartBooleanWord(val)) g->groupFlags |= OA12_GROUP_VARY_COLORS;
      return;
    case kChartTagWireframe:
      if (g && oa12ChartVal(reader, &val) && oa12ChartBooleanWord(val)) g->groupFlags |= OA12_GROUP_WIREFRAME;
      return;
    case kChartTagGapWidth:
      if (!g || !oa12ChartValDecimal(reader, &number)) return;
      if (g->groupFlags & OA12_GROUP_OF_PIE) {
        // The cast sends negative values far above 500, so one comparison catches both ends: -1
        // becomes 4294967295 and falls back to 75 here or to 150 for other groups.
        r.ofPieRecord.gapWidth = static_cast<uint32_t>(number) > 500 ? 75 : static_cast<uint32_t>(number);
      } else {
        r.gapWidth = static_cast<uint32_t>(number) > 500 ? 150 : static_cast<uint32_t>(number);
      }
      return;
    case kChartTagOverlap:
      if (oa12ChartValDecimal(reader, &number)) r.overlap = number;
      return;
    case kChartTagFirstSliceAng:
      if (oa12ChartValDecimal(reader, &number)) {
        int64_t angle = number;
        if (angle <= 360) angle %= 360;
        // Stored in tenths of a degree, and a full turn counts as none: 45 becomes 450, 360
        // becomes 0. The product is made in 64 bits.
        angle *= 10;
        r.firstSliceAngle = static_cast<uint32_t>(angle);
      }
      return;
    case kChartTagHoleSize:
      if (oa12ChartValDecimal(reader, &number)) r.holeSize = static_cast<uint32_t>(number);
      return;
    case kChartTagGapDepth:
      if (oa12ChartValDecimal(reader, &number)) {
        const uint32_t v = static_cast<uint32_t>(number);
        // The gap as a percentage of gap plus a depth of 100: 150 gives 15000 / 250 = 60, 500
        // gives 83, 0 gives 0. Larger or negative input falls back to 60.
        r.threeDRecord.gapDepth = v <= 500 ? static_cast<uint32_t>(uint64_t(v) * 100 / (uint64_t(v) + 100)) : 60;
      }
      return;
    case kChartTagSplitType:
      if (oa12ChartVal(reader, &val))
        if (const Oa12Keyword *k = Oa12FindKeyword(kSplitTypes, val)) r.ofPieRecord.splitType = k->value;
      return;
    case kChartTagSplitPos: {
      double position = 0;
      if (!oa12ChartValDouble(reader, &position)) return;
      // The field is an array of 32-bit words, so the double is copied in bytewise, and the kind
      // next to it tells how to read it. The flag keeps endGroup from putting its default of a
      // third in its place.
      std::memcpy(r.ofPieRecord.splitValue, &position, sizeof position);
      r.ofPieRecord.splitValueKind = OA12_CHART_NUMBER_DOUBLE;
      r.outputFlags |= OA12_CHART_OUT_SPLIT_POSITION;
      return;
    }
    case kChartTagSecondPieSize:
      if (oa12ChartValDecimal(reader, &number)) r.ofPieRecord.secondPieSize = static_cast<uint32_t>(number);
      return;
    case kChartTagCustSplit:
      // Only the place is noted. The points must follow the group's split record, which endGroup
      // writes, so writeCustomSplit reads them then.
      if (UTXMLGetStateInfo(reader, &r.customSplitState) == 0) r.outputFlags |= OA12_CHART_OUT_CUSTOM_SPLIT;
      return;
    case kChartTagAxId: {
      uint32_t id = 0;
      if (!g || !Oa12AttrUnsigned(reader, kOa12GroupChart, "val", &id)) return;
      // The first axis with this id ends the search, whether or not it is changed.
      for (uint32_t i = 0; i < r.axisCount && i < OA12_CHART_MAX_AXES; ++i) {
        if (r.axes[i].axisId != id) continue;
        // An axis of kind 1 used by a percent-stacked group is marked here, since the axis itself
        // does not say how its groups are stacked.
        if (r.axes[i].kind == 1 && (g->optionWord & 0x4)) r.axes[i].scaleFlags |= 0x2;
        return;
      }
      return;
    }
    default:
      return;
  }
}

// Keeps the pen in the group instead of writing it, because it is a field of the bar record that
// endGroup sends. The pen is taken before the shape is destroyed.
int16_t seriesLines(UTXMLReader *reader, Oa12ChartOutputContext *o) {
  Oa12Shape shape{};
  oa12ChartReadShapeProperties(reader, &shape, o->context);
  if (Oa12ChartGroupRecord *g = oa12ChartCurrentGroup(o->chartRecord)) {
    Oa12ChartDefaultLine(&shape.line, o);
    g->seriesLinePen = Oa12GetLinePen(&shape.line, o->context);
    g->groupFlags |= OA12_GROUP_SERIES_LINES;
  }
  Oa12DestroyShape(&shape);
  return 0;
}

// Unlike the series lines these are written at once, with the line that was read. A stock chart
// also causes a call at its end, without a line.
int16_t highLowLines(UTXMLReader *reader, Oa12ChartOutputContext *o) {
  Oa12Shape shape{};
  const int16_t status = oa12ChartReadShapeProperties(reader, &shape, o->context);
  Oa12ChartOutputHiLowLines(&shape.line, o);
  Oa12DestroyShape(&shape);
  return status;
}

// backWall, floor, sideWall: where their shape properties start, read at the
// chart space's end.
int16_t wall(const XmlTagRecord &tag, UTXMLReader *reader, Oa12ChartOutputContext *o) {
  Oa12ChartRecord &r = *o->chartRecord;
  XmlReaderState *state = tag.elementId == kChartTagBackWall ? &r.backWallState
                          : tag.elementId == kChartTagFloor  ? &r.floorState
                                                             : &r.sideWallState;
  const uint32_t flag = tag.elementId == kChartTagBackWall ? OA12_CHART_OUT_BACK_WALL
                        : tag.elementId == kChartTagFloor  ? OA12_CHART_OUT_FLOOR
                                                           : OA12_CHART_OUT_SIDE_WALL;
  return oa12ChartReadContent(reader, [&](XmlTagRecord &child, uint32_t depth) -> int32_t {
    // Only a direct child counts, not an spPr deeper down. The flag is set only once the place was
    // saved, so a set flag means the matching state can be restored.
    if (depth == 1 && oa12ChartIs(child, kChartTagSpPr) && UTXMLGetStateInfo(reader, state) == 0) r.outputFlags |= flag;
    return oa12ChartSkipChild(child, reader);
  });
}

int16_t view3D(UTXMLReader *reader, Oa12ChartOutputContext *o) {
  Oa12Chart3DRecord &d = o->chartRecord->threeDRecord;
  // Defaults apply as soon as a view3D element exists, replacing what the record held. Its
  // children then override them one by one.
  d.perspective = 15;
  d.rotationX = 15;
  d.rotationY = 20;
  d.zero16 = 0;
  d.gapDepth = 60;
  bool rightAngle = false;
  // Stays set unless an hPercent with a val turns up. It is added to the flags only after the
  // walk, as that element may come anywhere among the children.
  uint32_t add = 0x200;
  const int16_t status = oa12ChartReadContent(reader, [&](XmlTagRecord &tag, uint32_t) -> int32_t {
    if (tag.namespaceGroup != kOa12GroupChart) return oa12ChartSkipChild(tag, reader);
    int32_t value = 0;
    switch (tag.elementId) {
      case kChartTagRAngAx:
        // The element without a val counts as true.
        rightAngle = oa12ChartValBoolean(reader, true);
        if (rightAngle) d.flags3D |= 0x400;
        return 0;
      case kChartTagHPercent: {
        Oa12Text val;
        if (oa12ChartVal(reader, &val)) add = 0;
        return 0;
      }
      case kChartTagPerspective:
        // With right-angled axes the perspective is ignored, provided rAngAx came first.
        if (rightAngle) return 0;
        if (oa12ChartValDecimal(reader, &value)) d.perspective = value;
        // Halved even when the val is unusable: 30 gives 15, and the default of 15 gives 7. With
        // no perspective element the 15 stays as it is.
        d.perspective /= 2;
        return 0;
      case kChartTagRotX:
        if (oa12ChartValDecimal(reader, &value)) d.rotationX = value;
        return 0;
      case kChartTagRotY:
        if (oa12ChartValDecimal(reader, &value)) d.rotationY = value;
        return 0;
      default:
        return 0;
    }
  });
  d.flags3D |= add;
  return status;
}

}  // namespace

bool oa12ChartVal(UTXMLReader *reader, Oa12Text *value) {
  return Oa12GetAttr(reader, kOa12GroupChart, "val", value);
}

// False when val is missing, cannot be converted or has no characters that were read as a number.
// *value is then untouched, so a caller's preset survives.
bool oa12ChartValDecimal(UTXMLReader *reader, int32_t *value) {
  Oa12Text val;
  uint32_t read = 0;
  int32_t number = 0;
  if (!oa12ChartVal(reader, &val) || UTXMLGetDecDWord(val.units, &number, &read) != 0 || read == 0) return false;
  *value = number;
  return true;
}

// Same contract as oa12ChartValDecimal: *value changes only on success.
bool oa12ChartValDouble(UTXMLReader *reader, double *value) {
  Oa12Text val;
  uint32_t read = 0;
  double number = 0;
  if (!oa12ChartVal(reader, &val) || UTXMLGetDouble(val.units, &number, &read) != 0 || read == 0) return false;
  *value = number;
  return true;
}

// Anything not recognised is true; only "0", "false" and "off" are false.
bool oa12ChartBooleanWord(const Oa12Text &word) {
  const Oa12Keyword *k = Oa12FindKeyword(kBooleans, word);
  return k == nullptr || k->value != 0;
}

bool oa12ChartValBoolean(UTXMLReader *reader, bool absent) {
  Oa12Text val;
  return oa12ChartVal(reader, &val) ? oa12ChartBooleanWord(val) : absent;
}

// The strict counterpart of oa12ChartValBoolean: a missing val and an unknown word are both false.
bool oa12ChartValTrue(UTXMLReader *reader) {
  Oa12Text val;
  const Oa12Keyword *k = oa12ChartVal(reader, &val) ? Oa12FindKeyword(kBooleans, val) : nullptr;
  return k != nullptr && k->value != 0;
}

// Success is turned into kOa12ChartConsumed, because a plain 0 tells the content walk that the
// element has not been read.
int32_t oa12ChartShapeChild(const XmlTagRecord &tag, UTXMLReader *reader, Oa12Shape *shape, Oa12Context *context) {
  const int16_t status = oa12ChartParsePushed(tag, context, [&] { return Oa12ParseSPPR(reader, shape, context); });
  return status != 0 ? status : kOa12ChartConsumed;
}

// Reads only an spPr that is a direct child of the current element, and passes over elements of
// other namespaces. The caller owns the shape and must destroy it, even after an error.
int16_t oa12ChartReadShapeProperties(UTXMLReader *reader, Oa12Shape *shape, Oa12Context *context) {
  return oa12ChartReadContent(reader, [&](XmlTagRecord &tag, uint32_t depth) -> int32_t {
    if (tag.namespaceGroup != kOa12GroupChart) return oa12ChartSkipChild(tag, reader);
    if (depth != 1 || tag.elementId != kChartTagSpPr) return 0;
    return oa12ChartShapeChild(tag, reader, shape, context);
  });
}

// An element with an unknown id is left to the walk: the skip finds its end by comparing ids,
// which cannot work without one.
int32_t oa12ChartSkipChild(XmlTagRecord &tag, UTXMLReader *reader) {
  if (tag.elementId == UTXML_UNKNOWN_ID) return 0;
  const int16_t status = Oa12ChartSkipElement(&tag, reader);
  return status != 0 ? status : kOa12ChartConsumed;
}

void oa12ChartRecord(Oa12ChartOutputContext *o, uint32_t number, uint32_t length, const void *payload) {
  o->hostTable->HostPutDrawingRecord(number, length, payload, o->context->hostWord1, o->context->hostWord2);
}

void oa12ChartProperty(Oa12ChartOutputContext *o, uint32_t number, uint32_t length, const void *payload) {
  o->hostTable->HostPutProperty(number, length, payload, o->context->hostWord1, o->context->hostWord2);
}

// Needs a start tag. A null tag, an end tag or an unknown id is answered with 0 and the reader
// stays where it is. On success the tag holds the element's end tag.
int16_t Oa12ChartSkipElement(XmlTagRecord *tag, UTXMLReader *reader) {
  if (!tag || Oa12IsEndTag(*tag) || tag->elementId == UTXML_UNKNOWN_ID) return 0;
  // Copied first, because every read below overwrites the tag.
  const uint32_t id = tag->elementId, key = tag->registrationKey;
  // At the element's start tag the reader passes over its content in one
  // step; elsewhere (or where it cannot be sure) the walk below does.
  if (UTXMLSkipElement(reader, UINT32_MAX, tag, nullptr) == UTXML_TAG && tag->elementId == id &&
      tag->registrationKey == key)
    return 0;
  for (uint32_t depth = 1;;) {
    const int16_t event = UTXMLReadNextTag(reader, tag, nullptr);
    if (event == UTXML_TEXT) continue;
    // Running out of tags before the end tag, or a reader error, goes back to the caller as it
    // came.
    if (!Oa12IsTagEvent(event)) return event;
    // Only tags of the same name change the depth, so an element nested in its own kind does not
    // end the skip early: start 1, inner start 2, inner end 1, outer end 0.
    if (tag->elementId != id || tag->registrationKey != key) continue;
    if (!Oa12IsEndTag(*tag)) {
      ++depth;
    } else if (--depth == 0) {
      return 0;
    }
  }
}

// Turns fractions of the chart area into edges: left, top, right, bottom. Edges not given keep
// what rect held. In *flags, which may be null, 0x1 means a position was found and 0x2 a size.
int16_t Oa12ChartParseLayout(int32_t rect[4], uint32_t *flags, XmlTagRecord *, UTXMLReader *reader,
                             Oa12ChartOutputContext *o) {
  const int32_t *area = o->chartRecord->chartAreaRect;
  const double left = area[0], top = area[1];
  const double width = double(area[2]) - area[0], height = double(area[3]) - area[1];
  uint32_t found = 0;
  bool widthEdge = false, heightEdge = false;
  // Products of a document's fractions are clamped into the rectangle's words.
  const auto at = [](double v) -> int32_t {
    // NaN compares false with both bounds and would reach the cast, where a value outside the
    // range of int32_t is undefined.
    if (std::isnan(v)) return 0;
    if (v <= INT32_MIN) return INT32_MIN;
    if (v >= INT32_MAX) return INT32_MAX;
    return static_cast<int32_t>(v);
  };
  const int16_t status = oa12ChartReadContent(reader, [&](XmlTagRecord &tag, uint32_t) -> int32_t {
    if (tag.namespaceGroup != kOa12GroupChart) return oa12ChartSkipChild(tag, reader);
    Oa12Text val;
    double v = 0;
    switch (tag.elementId) {
      case kChartTagManualLayout:
      // Returning 0 lets the walk go on into manualLayout, whose children are the ones read here.
      // Unlisted elements are skipped with their content.
      case kChartTagLayoutTarget:
        return 0;
      case kChartTagWMode:
        if (oa12ChartVal(reader, &val)) widthEdge = Oa12TextEquals(val, "edge");
        return 0;
      case kChartTagHMode:
        if (oa12ChartVal(reader, &val)) heightEdge = Oa12TextEquals(val, "edge");
        return 0;
      case kChartTagX:
        if (!oa12ChartValDouble(reader, &v)) return 0;
        found |= 0x1;
        rect[0] = at(left + std::trunc(width * v));
        return 0;
      case kChartTagY:
        if (!oa12ChartValDouble(reader, &v)) return 0;
        found |= 0x1;
        rect[1] = at(top + std::trunc(height * v));
        return 0;
      case kChartTagW:
        if (!oa12ChartValDouble(reader, &v)) return 0;
        found |= 0x2;
        // As a size, w is added to the left edge; as an edge, it counts from the chart area. For
        // an area from 0 to 1000 with x 0.1 and w 0.5, the right edge is 600, or 500 in edge mode.
        // So wMode and x must be read before w, and hMode and y before h.
        rect[2] = at(widthEdge ? left + std::trunc(width * v) : std::trunc(width * v) + rect[0]);
        return 0;
      case kChartTagH:
        if (!oa12ChartValDouble(reader, &v)) return 0;
        found |= 0x2;
        rect[3] = at(heightEdge ? top + std::trunc(height * v) : std::trunc(height * v) + rect[1]);
        return 0;
      default:
        return oa12ChartSkipChild(tag, reader);
    }
  });
  if (flags) *flags = found;
  return status;
}

// Gets start and end tags alike. Tags of other namespaces, and calls without a chart record, do
// nothing. The chart, the chart space, the plot area and the groups are sorted out first, since
// they also need their end tags.
int16_t Oa12ChartParseElement(XmlTagRecord *tag, UTXMLReader *reader, Oa12ChartOutputContext *o) {
  if (!tag || tag->namespaceGroup != kOa12GroupChart || !o || !o->chartRecord) return 0;
  Oa12ChartRecord &r = *o->chartRecord;
  const bool end = Oa12IsEndTag(*tag);
  const uint32_t id = tag->elementId;
  if (id == kChartTagChart) return static_cast<int16_t>(Oa12ChartParseChart(tag, reader, o));
  if (id == kChartTagChartSpace) return Oa12ChartParseChartSpace(tag, reader, o);
  if (id == kChartTagPlotArea) {
    if (end) return endPlotArea(o);
    r.scopeFlags |= OA12_CHART_SCOPE_PLOT_AREA;
    return 0;
  }
  if (isGroupElement(id)) {
    if (end) return endGroup(*tag, reader, o);
    // Start tags take the existing group records in order: the first group element gets record 0,
    // the next record 1. One too many gets groupCount, which means no group, so its series are
    // skipped and its end writes nothing.
    r.currentGroup = r.groupsStarted < r.groupCount ? r.groupsStarted++ : r.groupCount;
    return 0;
  }
  // From here on only start tags matter, and each handler deals with its element's content itself.
  if (end) return 0;
  switch (id) {
    case kChartTagSer:
      if (!oa12ChartCurrentGroup(&r)) {
        Oa12ChartSkipElement(tag, reader);
        return 0;
      }
      return Oa12ChartParseSeries(tag, reader, o);
    case kChartTagLayout:
      return Oa12ChartParseLayout(r.plotAreaRect, &r.plotLayoutFlags, tag, reader, o);
    case kChartTagCatAx:
    case kChartTagValAx:
    case kChartTagDateAx:
    case kChartTagSerAx:
      return Oa12ChartSkipElement(tag, reader);
    case kChartTagSpPr:
      return areaProperties(*tag, reader, o);
    case kChartTagAxId:
    case kChartTagBarDir:
    case kChartTagGrouping:
    case kChartTagVaryColors:
    case kChartTagWireframe:
    case kChartTagGapWidth:
    case kChartTagOverlap:
    case kChartTagFirstSliceAng:
    case kChartTagHoleSize:
    case kChartTagGapDepth:
    case kChartTagSplitType:
    case kChartTagSplitPos:
    case kChartTagSecondPieSize:
    case kChartTagCustSplit:
      // The values must be taken before the skip: it moves the reader to the end tag, where
      // neither the attributes nor the start of a custSplit could be had.
      valueElement(*tag, reader, o);
      Oa12ChartSkipElement(tag, reader);
      return 0;
    case kChartTagSerLines:
      return seriesLines(reader, o);
    case kChartTagHiLowLines:
      return highLowLines(reader, o);
    case kChartTagBackWall:
    case kChartTagFloor:
    case kChartTagSideWall:
      return wall(*tag, reader, o);
    case kChartTagView3D:
      return view3D(reader, o);
    case kChartTagLegend:
      return Oa12ChartParseLegend(tag, reader, o);
    case kChartTagTitle:
      return Oa12ChartOutputTitle(0, tag, reader, o);
    default:
      Oa12ChartSkipElement(tag, reader);
      return 0;
  }
}
