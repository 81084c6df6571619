// Series output: each ser of a chart group as the host's series records, its
// value and bubble-size cells as they are met, and at its end tag the
// series-end sequence (axis binding, type, name, formatting with the style
// defaults, labels, categories, and for pie and doughnut groups the per-point
// block and the explosion series).
#include <algorithm>
#include <cstring>

#include "oa12_chart_ids.h"
#include "oa12_chart_internal.h"
#include "oa12_parse.h"
#include "oa12_style.h"
#include "oa12_text.h"

namespace {

// Ids passed to oa12ChartRecord and oa12ChartProperty. Each Begin id needs its End id written
// later, also when reading fails in between, or the host is left inside an open block.
constexpr uint32_t kCellBegin = 1024;
constexpr uint32_t kCellEnd = 1025;
constexpr uint32_t kLabelWord = 1130;
constexpr uint32_t kLabelRotationWord = 1131;
constexpr uint32_t kNameBegin = 1134;
constexpr uint32_t kNameEnd = 1135;
constexpr uint32_t kSeriesBegin = 1136;
constexpr uint32_t kSeriesEnd = 1137;
constexpr uint32_t kSeriesType = 1138;
constexpr uint32_t kSeriesOptions = 1139;
constexpr uint32_t kMarkerRecord = 1141;
constexpr uint32_t kValueAxis = 1142;
constexpr uint32_t kLabelFlags = 1143;
constexpr uint32_t kLabelArea = 1144;
constexpr uint32_t kLabelAreaEnd = 1145;
constexpr uint32_t kSeriesPen = 1146;
constexpr uint32_t kSeriesBrush = 1147;
constexpr uint32_t kValuesBegin = 1148;
constexpr uint32_t kValuesEnd = 1149;
constexpr uint32_t kLabelCellsBegin = 1150;
constexpr uint32_t kLabelCellsEnd = 1151;
constexpr uint32_t kCategoryAxis = 1152;
constexpr uint32_t kShadedBrush70 = 1159;
constexpr uint32_t kShadedBrush80 = 1160;
constexpr uint32_t kLabelTextStyle = 1162;
constexpr uint32_t kLabelNumberFormat = 1164;
constexpr uint32_t kBubblesBegin = 1165;
constexpr uint32_t kBubblesEnd = 1166;
constexpr uint32_t kLabelRotation = 1167;
constexpr uint32_t kBubbleRecord = 1172;
constexpr uint32_t kPointBrush = 258;
constexpr uint32_t kPointPen = 257;
constexpr uint32_t kPieGroup = 256;
// As a series type, 257 and 258 reuse the numbers of kPointPen and kPointBrush. These two are
// values written under kSeriesType, those two are property ids, so they do not collide.
constexpr uint32_t kExplosionType = 257;
constexpr uint32_t kDataPointType = 258;
// Marker size in twips used when a series gives none: 7 points at 20 twips each.
constexpr uint32_t kMarkerSize = 140;
// The label flag bits that make labels show, bits 0 to 2 and bits 16 and 17. With all of them
// clear, a series without label text or settings of its own writes no label records.
constexpr uint32_t kShowMask = 0x30007;
constexpr uint32_t kDataPointStep = 4;

// Symbol words and the host's values for them. A word that is not here becomes 0, which stands for
// automatic and is later replaced from kMarkerCycle.
const Oa12Keyword kMarkerSymbols[] = {
    {"circle", 16389}, {"dash", 12},      {"diamond", 16387}, {"dot", 16},         {"none", 1}, {"picture", 32768},
    {"plus", 4},       {"square", 16386}, {"star", 9},        {"triangle", 16391}, {"x", 6}};
// Automatic symbols in the order that series take them, repeating after nine: series idx 0 gets
// the diamond, and idx 10 gets entry 1, the square. The values for none and picture are left out.
constexpr uint32_t kMarkerCycle[9] = {16387, 16386, 16391, 6, 9, 16389, 4, 16, 12};

// Sent to the host as raw bytes with sizeof, so field order, field types and padding are part of
// the format. The assertion below catches a change in size, but not a swap of fields.
struct MarkerRecord {
  uint32_t symbol;
  uint32_t size;
  Oa12Pen pen;
  Oa12ChartBrushWords brush;
};
static_assert(sizeof(MarkerRecord) == 36, "marker record");

// The first dPt of the series with that idx; null when there is none. Each
// point of a series looks its dPt up, so they are put in idx order (the
// first of an idx staying first) once they have all been read.
const Oa12ChartDataPoint *findDataPoint(Oa12ChartDataPoints *points, uint32_t idx) {
  if (!points || !points->points || points->count == 0) return nullptr;
  Oa12ChartDataPoint *begin = points->points, *end = begin + points->count;
  // sortedCount differs from count only when points were added since the last lookup, so the sort
  // runs once for a finished series. Sorting moves the elements, so a pointer into the array must
  // not be kept across a lookup that sorts.
  if (points->sortedCount != points->count) {
    std::stable_sort(begin, end,
                     [](const Oa12ChartDataPoint &a, const Oa12ChartDataPoint &b) { return a.idx < b.idx; });
    points->sortedCount = points->count;
  }
  // The comparison is made in 64 bits so that a dPt without an idx, held as -1, sorts first and
  // never matches: a wanted 0xFFFFFFFF stays 4294967295 instead of turning into -1.
  const Oa12ChartDataPoint *at = std::lower_bound(
      begin, end, int64_t(idx), [](const Oa12ChartDataPoint &p, int64_t wanted) { return p.idx < wanted; });
  return at != end && at->idx == int64_t(idx) ? at : nullptr;
}

// A label entry's own word, and its rotation when the word turns the label.
void entryWords(const Oa12ChartLabelEntry &e, Oa12ChartOutputContext *o) {
  if (e.entryWord == 0) return;
  oa12ChartProperty32(o, kLabelWord, e.entryWord);
  if (e.entryWord & 0x10000000u) oa12ChartProperty32(o, kLabelRotationWord, static_cast<uint32_t>(e.rotation));
}

// Holds one ser from its start tag to its end. Value and bubble cells go out while the children
// are read; shapes, marker, labels and data points are only collected, because their records have
// a fixed place in the sequence that end() writes. The object owns what it collects and frees it
// on destruction.
class SeriesWriter {
 public:
  // Needs a current group, since it is dereferenced here; Oa12ChartParseSeries checks for one
  // first. The per-series fields of the shared context are reset so that nothing of the previous
  // series, such as its point count or number format, reaches this one.
  SeriesWriter(UTXMLReader *reader, Oa12ChartOutputContext *o)
      : x_(reader), o_(o), r_(*o->chartRecord), c_(o->context), g_(*oa12ChartCurrentGroup(o->chartRecord)) {
    o->seriesFlags = 0;
    o->labelFlags = 0;
    o->textStyleId = r_.defaultTextStyleId;
    o->valuesNumberFormatId = OA12_CHART_NONE;
    o->bubbleNumberFormatId = OA12_CHART_NONE;
    std::memset(&o->categoryState, 0, sizeof o->categoryState);
    o->pointCount = 0;
    labels_.numberFormatId = OA12_CHART_NONE;
    marker_.size = kMarkerSize;
    // The bubble settings start as copies of the group's, so a bubble3D of this series changes
    // only its own record and not the series after it.
    bubbleFlags_ = g_.bubbleFlags;
    bubbleScale_ = g_.bubbleScale;
  }
  // Text bodies and shapes inside the entries are destroyed before the arrays that hold them, as
  // they could not be reached afterwards.
  ~SeriesWriter() {
    for (uint32_t i = 0; labels_.entries && i < labels_.entryCount; ++i) {
      Oa12DestroyTextData(&labels_.entries[i].richBody);
      Oa12DestroyTextData(&labels_.entries[i].textPropertiesBody);
    }
    FUTFreeImp(&labels_.entriesHandle, reinterpret_cast<void **>(&labels_.entries));
    Oa12DestroyTextData(&labels_.textBody);
    for (uint32_t i = 0; points_.points && i < points_.count; ++i) Oa12DestroyShape(&points_.points[i].shape);
    FUTFreeImp(&points_.handle, reinterpret_cast<void **>(&points_.points));
    Oa12DestroyShape(&series_);
    Oa12DestroyShape(&marker_.shape);
    Oa12DestroyShape(&labelShape_);
  }
  // A copy would free the same handles a second time.
  SeriesWriter(const SeriesWriter &) = delete;
  SeriesWriter &operator=(const SeriesWriter &) = delete;

  int16_t read() {
    return oa12ChartReadContent(x_, [&](XmlTagRecord &tag, uint32_t depth) -> int32_t { return child(tag, depth); });
  }

  void end(UTXMLReader *reader);

 private:
  // The series' begin record, exactly once, before any other of its records.
  void begin() {
    // Called from the idx child, from values() and from end(), whichever comes first, so a ser
    // without an idx still opens its record. The record carries seriesCount, the zero-based
    // position of this series, which end() raises only after the series is written.
    if (begun_) return;
    begun_ = true;
    oa12ChartRecord(o_, kSeriesBegin, 4, &r_.seriesCount);
  }

  int32_t child(XmlTagRecord &tag, uint32_t depth) {
    if (tag.namespaceGroup != kOa12GroupChart || depth != 1) return oa12ChartSkipChild(tag, x_);
    switch (tag.elementId) {
      case kChartTagIdx: {
        uint32_t idx = 0;
        // An unreadable idx leaves currentSeriesIdx as it was. The idx picks the default colours
        // and marker symbol, whereas the position comes from seriesCount.
        if (Oa12AttrUnsigned(x_, kOa12GroupChart, "val", &idx)) r_.currentSeriesIdx = idx;
        begin();
        return oa12ChartSkipChild(tag, x_);
      }
      case kChartTagSpPr:
        return oa12ChartShapeChild(tag, x_, &series_, c_);
      case kChartTagMarker:
        return marker();
      case kChartTagDPt:
        return dataPoint();
      case kChartTagCat:
      case kChartTagXVal:
        // Only the reader's position is saved here. The categories are output by end() after the
        // series-end record, wherever the cat element stands in the ser.
        if (UTXMLGetStateInfo(x_, &o_->categoryState) == 0) o_->seriesFlags |= kOa12SeriesHasCategories;
        return oa12ChartSkipChild(tag, x_);
      case kChartTagVal:
      case kChartTagYVal:
        return values(false);
      case kChartTagBubbleSize:
        return values(true);
      case kChartTagBubble3D: {
        Oa12Text val;
        // Without a readable val the bit inherited from the group stays as it is.
        if (oa12ChartVal(x_, &val)) {
          if (oa12ChartBooleanWord(val)) {
            bubbleFlags_ |= 0x8;
          } else {
            bubbleFlags_ &= ~0x8u;
          }
        }
        return oa12ChartSkipChild(tag, x_);
      }
      case kChartTagExplosion: {
        int32_t explosion = 0;
        // Only the group's first series sets the common explosion. end() uses it for each point
        // that has none of its own.
        if (r_.seriesCount == g_.firstSeriesPosition && oa12ChartValDecimal(x_, &explosion))
          r_.pieExplosion = static_cast<uint32_t>(explosion);
        return oa12ChartSkipChild(tag, x_);
      }
      case kChartTagDLbls: {
        // Having a dLbls at all, even an empty one, keeps labelsAndArea() from taking the group's
        // label shape.
        ownLabels_ = true;
        const int16_t status = Oa12ChartParseDataLabels(&labels_, &labelShape_, &tag, x_, o_);
        return status != 0 ? status : kOa12ChartConsumed;
      }
      default:
        return oa12ChartSkipChild(tag, x_);
    }
  }

  int32_t marker() {
    marker_.size = kMarkerSize;
    const int16_t status = oa12ChartReadContent(x_, [&](XmlTagRecord &tag, uint32_t depth) -> int32_t {
      if (tag.namespaceGroup != kOa12GroupChart || depth != 1) return oa12ChartSkipChild(tag, x_);
      Oa12Text val;
      int32_t size = 0;
      switch (tag.elementId) {
        case kChartTagSymbol: {
          const Oa12Keyword *k = oa12ChartVal(x_, &val) ? Oa12FindKeyword(kMarkerSymbols, val) : nullptr;
          // Three outcomes: no val gives 1, the same value as the word none; a word in the table
          // gives its value; another word, such as auto, gives 0 and so the automatic symbol.
          marker_.symbol = !oa12ChartVal(x_, &val) ? 1 : k ? k->value : 0;
          return 0;
        }
        case kChartTagSize:
          // Points to twips, in unsigned arithmetic.
          if (oa12ChartValDecimal(x_, &size)) marker_.size = static_cast<uint32_t>(size) * 20u;
          return 0;
        case kChartTagSpPr:
          return oa12ChartShapeChild(tag, x_, &marker_.shape, c_);
        default:
          return 0;
      }
    });
    return status != 0 ? status : kOa12ChartConsumed;
  }

  int32_t dataPoint() {
    // Room for one more point is reserved before the count goes up, so a failed reservation leaves
    // the list as it was.
    if (oa12ChartReserve(&points_.handle, &points_.points, &points_.capacity, &points_.count,
                         uint64_t(points_.count) + 1, kDataPointStep, 0xFFFFFFu) != 0)
      return kOa12ChartNoMemory;
    // The reference stays valid while the content is read, because nothing in the callback adds to
    // points_. Code that appends there would have to look the point up again, as the array may
    // move.
    Oa12ChartDataPoint &p = points_.points[points_.count++];
    std::memset(&p, 0, sizeof p);
    // Zeroing alone would make a dPt without an idx apply to point 0; -1 matches no point.
    p.idx = -1;
    const int16_t status = oa12ChartReadContent(x_, [&](XmlTagRecord &tag, uint32_t depth) -> int32_t {
      if (tag.namespaceGroup != kOa12GroupChart || depth != 1) return oa12ChartSkipChild(tag, x_);
      uint32_t number = 0;
      switch (tag.elementId) {
        case kChartTagIdx:
          // Larger numbers are refused because the cast could make them negative and blur them
          // with the -1 of a missing idx.
          if (Oa12AttrUnsigned(x_, kOa12GroupChart, "val", &number) && number <= INT32_MAX)
            p.idx = static_cast<int32_t>(number);
          return oa12ChartSkipChild(tag, x_);
        case kChartTagExplosion:
          if (Oa12AttrUnsigned(x_, kOa12GroupChart, "val", &number)) {
            p.explosion = number;
            p.flags |= kOa12DataPointExplosion;
          }
          return oa12ChartSkipChild(tag, x_);
        case kChartTagSpPr:
          p.flags |= kOa12DataPointShape;
          return oa12ChartShapeChild(tag, x_, &p.shape, c_);
        default:
          return oa12ChartSkipChild(tag, x_);
      }
    });
    return status != 0 ? status : kOa12ChartConsumed;
  }

  // Points of a values cache completed to its highest idx + 1 (no further
  // than its ptCount says or a sheet holds), and the points read without an
  // idx numbered into the gaps.
  void complete() {
    // Example: idx 0, 2 and 5 with a ptCount of 6 give 6 wanted points, so three are added and
    // numbered 1, 3 and 4. With a ptCount of 4 only one is added and becomes 1, while the point
    // with idx 5 keeps its number. The list is never shortened.
    Oa12ChartNumericData &d = o_->numericData;
    if (d.pointCount == 0 || !d.points) return;
    // Widened first, so that a highest index of 0xFFFFFFFF does not wrap to 0.
    uint64_t wanted = uint64_t(d.highestIndex) + 1;
    if (d.ptCount != kOa12ChartNoCount && wanted > d.ptCount) wanted = d.ptCount;
    if (wanted > OA12_CHART_MAX_FORMULA_CELLS) wanted = OA12_CHART_MAX_FORMULA_CELLS;
    wanted = withinChartPoints(wanted, d.pointCount);
    if (wanted > d.pointCount) {
      const uint32_t before = d.pointCount;
      if (Oa12ChartGrowNumPoints(&d, static_cast<uint32_t>(wanted)) != 0) return;
      // With their flags zero the added points look like points read without an idx, so the loop
      // below numbers both kinds alike.
      std::memset(d.points + before, 0, (wanted - before) * sizeof(Oa12ChartNumericPoint));
      d.pointCount = static_cast<uint32_t>(wanted);
    }
    const uint32_t n = d.pointCount;
    SYSHANDLE usedHandle = 0;
    void *address = nullptr;
    if (FUTAllocImp(&usedHandle, &address, n) != 0) {
      FUTFreeImp(&usedHandle, &address);
      return;
    }
    auto *used = static_cast<uint8_t *>(address);
    std::memset(used, 0, n);
    // One byte per index tells whether it is taken. An idx of n or more has no byte and is left
    // out.
    for (uint32_t i = 0; i < n; ++i)
      if ((d.points[i].flags & kOa12ChartPointIndexed) && d.points[i].idx < n) used[d.points[i].idx] = 1;
    // The search cannot run out of gaps: of n points, the k indexed ones mark at most k bytes,
    // which leaves at least n - k free for the rest. Since next only moves forward, the numbers
    // are given in the order the points were read.
    uint32_t next = 0;
    for (uint32_t i = 0; i < n; ++i) {
      if (d.points[i].flags & kOa12ChartPointIndexed) continue;
      while (next < n && used[next]) ++next;
      d.points[i].idx = next;
      d.points[i].flags |= kOa12ChartPointIndexed;
      ++next;
    }
    FUTFreeImp(&usedHandle, &address);
  }

  // `wanted` points, or as many as the chart still has room for when that is
  // fewer (never fewer than the `held` points a cache holds): the host hears
  // of the points left out.
  uint64_t withinChartPoints(uint64_t wanted, uint32_t held) {
    // Example: with room for 4 more points and 10 already held, a wish for 25 is cut to 10 and the
    // loss is reported; a wish for 8 is granted in full.
    const uint32_t room = std::max(oa12ChartPointRoom(r_.pointsOutput), held);
    if (wanted <= room) return wanted;
    oa12ChartLostPoints(o_);
    return room;
  }

  // Writes one cell: the point's own brush and pen if its dPt has them, then the number.
  // Formatting has to come between the cell's begin record and its number.
  void valueCell(const Oa12ChartNumericPoint &p, bool formatted) {
    HostFunctionTable *t = o_->hostTable;
    oa12ChartRecord(o_, kCellBegin, 0, nullptr);
    // Bubble sizes are written unformatted, so the dPt formatting appears once, on the value cell.
    const Oa12ChartDataPoint *point = formatted ? findDataPoint(&points_, p.idx) : nullptr;
    if (point && (point->flags & kOa12DataPointShape)) {
      if (point->shape.shapeFlags & OA12_SHAPE_FILL) {
        const Oa12ChartBrushWords brush =
            oa12ChartBrushWords(Oa12SetupFillBrush(&point->shape.fill, c_, o_->hostTable));
        oa12ChartProperty(o_, kPointBrush, sizeof brush, &brush);
      }
      if (point->shape.shapeFlags & OA12_SHAPE_LINE) {
        const Oa12Pen pen = Oa12GetLinePen(&point->shape.line, c_);
        oa12ChartProperty(o_, kPointPen, sizeof pen, &pen);
      }
    }
    // The host always gets a double here: an integer is converted, and a point without a number
    // goes out as 0.
    const double value = p.kind == OA12_CHART_NUMBER_U32    ? double(p.value.integer)
                         : p.kind == OA12_CHART_NUMBER_NONE ? 0.0
                                                            : p.value.number;
    t->HostPutNumber(OA12_CHART_NUMBER_DOUBLE, 0, &value, c_->hostWord1, c_->hostWord2);
    oa12ChartRecord(o_, kCellEnd, 0, nullptr);
  }

  // A val, yVal or bubbleSize block.
  int32_t values(bool bubbles) {
    // The block is first parsed whole into the context's numericData and then written, since gaps
    // can be filled and points sorted only once all are known. Values and bubble sizes share that
    // storage, so it is reset for each block.
    begin();
    Oa12ChartNumericData &d = o_->numericData;
    Oa12ChartResetNumData(&d);
    const int16_t status = oa12ChartReadContent(x_, [&](XmlTagRecord &tag, uint32_t depth) -> int32_t {
      if (depth != 1 || !(oa12ChartIs(tag, kChartTagNumRef) || oa12ChartIs(tag, kChartTagNumLit)))
        return oa12ChartSkipChild(tag, x_);
      const int16_t read = Oa12ChartParseNumData(&d, &o_->textBuffer, &tag, x_, o_);
      return read != 0 ? read : kOa12ChartConsumed;
    });
    if (!bubbles && d.pointCount > 0 && !d.points) oa12ChartLostPoints(o_);
    oa12ChartRecord(o_, bubbles ? kBubblesBegin : kValuesBegin, 0, nullptr);
    // With cell references the cells point at the source ranges and the cached numbers are not
    // written; otherwise the cache itself is output.
    const bool references = d.ranges.count != 0 && oa12ChartCellRefs(o_);
    const uint32_t cells =
        references ? static_cast<uint32_t>(withinChartPoints(Oa12ChartCountRangeCells(&d.ranges), 0)) : 0;
    // A failed read skips the cells, but the begin and end records around them are still written
    // so that the block stays closed.
    if (status == 0) {
      // The text must lie inside the buffer with at least one unit after it: offset 10 and length
      // 7 need 18 used units. The id is also kept in the context, where the labels fall back to
      // it.
      if (!bubbles && d.numberFormatOffset >= 0 &&
          uint64_t(d.numberFormatOffset) + d.numberFormatLength < o_->textBuffer.used) {
        d.numberFormatId = Oa12ChartDefineNumberFormat(d.numberFormatLength,
                                                       o_->textBuffer.units + d.numberFormatOffset, c_, o_->hostTable);
        o_->valuesNumberFormatId = d.numberFormatId;
      }
      if (references) {
        const uint32_t format = bubbles ? OA12_CHART_NONE : o_->valuesNumberFormatId;
        for (uint32_t n = 0; n < cells; ++n) Oa12ChartOutputNthCellRef(n, &d.ranges, OA12_CHART_NONE, format, o_);
      } else {
        // Completing comes before sorting, because the added points stand at the end of the array
        // whatever index they were given.
        if (!bubbles) complete();
        Oa12ChartSortNumPoints(&d);
        for (uint32_t i = 0; d.points && i < d.pointCount; ++i) valueCell(d.points[i], !bubbles);
      }
    }
    oa12ChartRecord(o_, bubbles ? kBubblesEnd : kValuesEnd, 0, nullptr);
    // Bubble sizes belong to the same points as the values and are not counted again. pointCount
    // later sets how many label, data point and explosion cells are written; the chart's running
    // total is added in 64 bits and stops at UINT32_MAX.
    if (!bubbles) {
      if (d.pointCount > o_->pointCount) o_->pointCount = d.pointCount;
      if (cells > o_->pointCount) o_->pointCount = cells;
      r_.pointsOutput = static_cast<uint32_t>(
          std::min<uint64_t>(uint64_t(r_.pointsOutput) + std::max(d.pointCount, cells), UINT32_MAX));
    }
    return status != 0 ? status : kOa12ChartConsumed;
  }

  void labelsAndArea(UTXMLReader *reader);
  void name();

  UTXMLReader *x_;
  Oa12ChartOutputContext *o_;
  Oa12ChartRecord &r_;
  Oa12Context *c_;
  Oa12ChartGroupRecord &g_;
  // Set by begin() and never cleared, as one writer serves one series.
  bool begun_ = false;
  bool ownLabels_ = false;
  Oa12Shape series_{};
  Oa12Shape labelShape_{};
  Oa12ChartMarker marker_{};
  Oa12ChartLabelRecord labels_{};
  Oa12ChartDataPoints points_{};
  uint32_t bubbleFlags_ = 0;
  uint32_t bubbleScale_ = 0;
};

void SeriesWriter::name() {
  const Oa12ChartStringPoints &names = r_.seriesNamePoints;
  if (!names.points || names.count == 0) return;
  // The name of series position n starts at the (n + 1)-th first point.
  uint32_t at = 0, seen = 0;
  // With points flagged first, plain, first, position 0 stops at point 0 and its name runs through
  // point 1; position 1 passes point 0, raises seen to 1 and stops at point 2.
  for (; at < names.count; ++at)
    if ((names.points[at].flags & OA12_CHART_POINT_FIRST) && seen++ == r_.seriesCount) break;
  oa12ChartRecord(o_, kNameBegin, 0, nullptr);
  if (at < names.count) {
    do {
      Oa12ChartOutputStrPoint(&r_.textBuffer, &names, at, OA12_CHART_NONE, o_);
    } while (++at < names.count && !(names.points[at].flags & OA12_CHART_POINT_FIRST));
  } else {
    // With fewer names than series the block still holds one empty cell. If the chart has no names
    // at all, no name block is written.
    oa12ChartSpecialChar(o_, kOa12ChartCellEnd);
  }
  oa12ChartRecord(o_, kNameEnd, 0, nullptr);
}

// Settles the label flags, text style and shape from the series first and the group second, then
// writes them. The flags are a reference into the context, so every change here is seen by
// whatever reads labelFlags later.
void SeriesWriter::labelsAndArea(UTXMLReader *reader) {
  uint32_t &flags = o_->labelFlags;
  if (!(flags & kShowMask)) flags |= g_.firstLabelWord;
  // Has to follow the fallback to the group's flags; done earlier, the group would switch deleted
  // labels on again.
  if ((labels_.flagWord & kOa12LabelsDeleted) && !(labels_.flagWord & kOa12LabelsOwnSettings)) flags &= ~kShowMask;
  // In a type 5 group, flags of just 0x10000 with a sole entry for point 0 that carries the top
  // bit become 0. Then no label records follow, unless the series has label text or settings of
  // its own.
  if (g_.groupType == 5 && (flags & 0x1000F) == 0x10000 && labels_.entryCount == 1 && labels_.entries &&
      labels_.entries[0].idx == 0 && (labels_.entries[0].entryWord & 0x80000000u))
    flags &= ~0x10000u;
  // The group's position is used only if none has been taken yet, and marking it as taken keeps it
  // from being added a second time.
  if (!(o_->seriesFlags & kOa12SeriesLabelPositionTaken) && g_.secondLabelWord) {
    o_->seriesFlags |= kOa12SeriesLabelPositionTaken;
    flags |= g_.secondLabelWord;
  }
  // A style id still equal to the chart's default means that the series defined none, so the
  // group's saved label text is parsed now and turned into a style.
  if ((g_.groupFlags & OA12_GROUP_LABEL_TEXT) && o_->textStyleId == r_.defaultTextStyleId) {
    Oa12TextData text{};
    oa12ChartParseSaved(reader, g_.labelTextState, c_, [&] { return Oa12ParseTXBODY(reader, &text, 0, c_); });
    o_->textStyleId = Oa12ChartDefineTextStyle(kOa12ChartTextPlain, &text, o_);
    Oa12DestroyTextData(&text);
  }
  if (!ownLabels_ && (g_.groupFlags & OA12_GROUP_LABEL_SHAPE))
    oa12ChartParseSaved(reader, g_.labelShapeState, c_, [&] { return Oa12ParseSPPR(reader, &labelShape_, c_); });
  const uint32_t own = labels_.flagWord & (kOa12LabelsOwnText | kOa12LabelsOwnSettings);
  if (!(flags & kShowMask) && !own) return;
  // Built here from the settled shape, but written only after the label cells.
  const Oa12ChartAreaRecord area = oa12ChartAreaRecord(nullptr, &labelShape_, true, 0, o_);
  oa12ChartProperty32(o_, kLabelTextStyle, o_->textStyleId);
  const Oa12TextData &body = labels_.textBody;
  const int32_t rotation = Oa12ChartGetTextRotation(&body);
  // A rotation of 0 is still written when the text states a direction, so that an explicit 0
  // differs from no setting.
  if ((body.textFlags & OA12_TEXT_DIRECTION) || rotation != 0)
    oa12ChartProperty32(o_, kLabelRotation, static_cast<uint32_t>(rotation));
  // The labels' own number format wins, then that of the values; with neither, no format record is
  // written.
  const uint32_t format = labels_.numberFormatId != OA12_CHART_NONE ? labels_.numberFormatId : o_->valuesNumberFormatId;
  if (format != OA12_CHART_NONE) oa12ChartProperty32(o_, kLabelNumberFormat, format);
  oa12ChartProperty32(o_, kLabelFlags, flags | (own ? 0x8u : 0u));
  if (labels_.flagWord & (kOa12LabelsOwnText | kOa12LabelsOwnTextProps | kOa12LabelsOwnSettings)) {
    HostFunctionTable *t = o_->hostTable;
    oa12ChartProperty(o_, kLabelCellsBegin, 0, nullptr);
    // Each point gets exactly one cell, with or without an entry, because the host can tell the
    // points apart only by the order of the cells. If entries share an idx, the first one is used.
    for (uint32_t p = 0; p < o_->pointCount; ++p) {
      Oa12ChartLabelEntry *e = nullptr;
      for (uint32_t i = 0; labels_.entries && i < labels_.entryCount && !e; ++i)
        if (labels_.entries[i].idx >= 0 && static_cast<uint32_t>(labels_.entries[i].idx) == p) e = &labels_.entries[i];
      // Oa12ChartOutputRichTextCells writes the cell's begin and end records itself, so this
      // branch must leave before the begin record below.
      if (e && (e->entryFlags & kOa12LabelEntryRich)) {
        Oa12ChartOutputRichTextCells(e, o_->textStyleId, &labels_, o_);
        continue;
      }
      oa12ChartRecord(o_, kCellBegin, 0, nullptr);
      if (!e) {
        // In deleted labels, a point without an entry gets the top bit as its word; entries carry
        // their own word.
        if (labels_.flagWord & kOa12LabelsDeleted) oa12ChartProperty32(o_, kLabelWord, 0x80000000u);
        oa12ChartRecord(o_, kCellEnd, 0, nullptr);
        continue;
      }
      entryWords(*e, o_);
      Oa12Para *para = e->textPropertiesBody.paragraphs.count
                           ? static_cast<Oa12Para *>(e->textPropertiesBody.paragraphs.items)
                           : nullptr;
      if (e->entryFlags & kOa12LabelEntryTx) {
        // The entry's own points, wherever the other entries' texts put them.
        const Oa12ChartStringPoints &texts = o_->stringPoints;
        // Added in 64 bits so that a large first point cannot wrap around and pass the range
        // check.
        const uint64_t end = uint64_t(e->firstStringPoint) + e->stringPointCount;
        if (e->stringPointCount == 0 || end > texts.count) {
          Oa12ChartOutputStrPoint(&o_->textBuffer, &texts, OA12_CHART_NONE, o_->textStyleId, o_);
        } else {
          for (uint32_t i = e->firstStringPoint; i < end; ++i)
            Oa12ChartOutputStrPoint(&o_->textBuffer, &texts, i, o_->textStyleId, o_);
        }
      } else if ((e->entryFlags & kOa12LabelEntryTextProps) && para) {
        // An entry with formatting but no text takes the properties of its first paragraph; one
        // with neither falls back to the common text style.
        Oa12BeginParaProps(&para->paraLevel.paraProps, c_, t);
        Oa12BeginCharProps(&para->paraLevel.defCharProps, c_, t);
      } else {
        t->HostSetTextStyle(o_->textStyleId, c_->hostWord1, c_->hostWord2);
      }
      oa12ChartRecord(o_, kCellEnd, 0, nullptr);
    }
    oa12ChartProperty(o_, kLabelCellsEnd, 0, nullptr);
  }
  oa12ChartProperty(o_, kLabelArea, sizeof area, &area);
  oa12ChartProperty32(o_, kLabelAreaEnd, 0);
}

// Writes everything that must follow the values, in the host's order. It runs once after read()
// and opens the series itself if no child did. The name and the stock role depend on seriesCount,
// so the count goes up only after they are written.
void SeriesWriter::end(UTXMLReader *reader) {
  begin();
  const bool pie = g_.groupType == kPieGroup;
  if (!pie) {
    // At most three axes are bound, and an index outside the axis table is passed over. Kind 1
    // binds as value axis, kinds 2 and 3 as category axis; pie groups bind none.
    for (uint32_t k = 0; k < g_.axisCount && k < 3; ++k) {
      const uint32_t a = g_.axisList[k];
      if (a >= OA12_CHART_MAX_AXES) continue;
      const Oa12ChartAxisRecord &axis = r_.axes[a];
      if (axis.kind == 1) oa12ChartProperty32(o_, kValueAxis, axis.bindingWord);
      if (axis.kind == 2 || axis.kind == 3) oa12ChartProperty32(o_, kCategoryAxis, axis.bindingWord);
    }
  }
  // In a stock group, type 23, the type of each series depends on its position; other groups use
  // one type for all.
  oa12ChartProperty32(o_, kSeriesType,
                      g_.groupType == 23 ? Oa12ChartStockSeriesRole(r_.seriesCount, o_) : g_.groupType);
  oa12ChartProperty32(o_, kSeriesOptions, g_.optionWord);
  if (g_.groupType == 17) {
    const uint32_t bubble[2] = {bubbleFlags_ | ((g_.groupFlags & OA12_GROUP_VARY_COLORS) ? 0x4u : 0u), bubbleScale_};
    oa12ChartRecord(o_, kBubbleRecord, sizeof bubble, bubble);
  }
  name();
  if (!pie) {
    // Completes the collected shapes in place, so it must come before the pens and brushes are
    // taken from them.
    Oa12ChartDefaultSeriesFormat(&series_, &marker_, o_);
    const Oa12Fill none{};
    // A wireframe group gets a blank fill instead of the series' fill, which itself stays
    // unchanged.
    const Oa12Fill &fill = (g_.groupFlags & OA12_GROUP_WIREFRAME) ? none : series_.fill;
    const Oa12Pen pen = Oa12GetLinePen(&series_.line, c_);
    const Oa12Brush brush = Oa12SetupFillBrush(&fill, c_, o_->hostTable);
    oa12ChartProperty(o_, kSeriesPen, sizeof pen, &pen);
    oa12ChartProperty(o_, kSeriesBrush, sizeof brush, &brush);
    // Both shades are made from the plain series brush, so the second is not applied on top of the
    // first.
    for (const auto &[record, shade] : {std::pair<uint32_t, int32_t>{kShadedBrush70, 70000}, {kShadedBrush80, 80000}}) {
      const Oa12ChartBrushWords words = oa12ChartShadedBrush(oa12ChartBrushWords(brush), shade);
      oa12ChartProperty(o_, record, sizeof words, &words);
    }
    MarkerRecord m{};
    // A group without markers sends 1, the value of the word none, and this overrides a symbol
    // given by the series.
    m.symbol = (g_.groupFlags & OA12_GROUP_NO_MARKERS) ? 1 : marker_.symbol;
    m.size = marker_.size;
    m.pen = Oa12GetLinePen(&marker_.shape.line, c_);
    m.brush = oa12ChartBrushWords(Oa12SetupFillBrush(&marker_.shape.fill, c_, o_->hostTable));
    oa12ChartProperty(o_, kMarkerRecord, sizeof m, &m);
  }
  labelsAndArea(reader);
  oa12ChartRecord(o_, kSeriesEnd, 0, nullptr);
  // Comes after the series-end record and before the count goes up, while seriesCount still names
  // this series.
  Oa12ChartOutputCategories(&labels_, &g_, reader, o_);
  ++r_.seriesCount;
  r_.seriesPointCount = o_->pointCount;
  if (!pie) return;
  Oa12ChartOutputDataPoints(&points_, &series_, o_);
  // The explosion series is written once per chart record, by the first pie series to end; the
  // flag stops the later ones.
  if (r_.outputFlags & OA12_CHART_OUT_EXPLOSION) return;
  r_.outputFlags |= OA12_CHART_OUT_EXPLOSION;
  // With a seriesTotal of 3, the real series take positions 0 to 2, the data point block 3 and the
  // explosion series 4.
  r_.explosionSeriesPosition = r_.seriesTotal + 1;
  oa12ChartRecord(o_, kSeriesBegin, 4, &r_.explosionSeriesPosition);
  oa12ChartProperty32(o_, kSeriesType, kExplosionType);
  oa12ChartProperty32(o_, kSeriesOptions, g_.optionWord);
  oa12ChartRecord(o_, kValuesBegin, 0, nullptr);
  for (uint32_t p = 0; p < o_->pointCount; ++p) {
    const Oa12ChartDataPoint *point = findDataPoint(&points_, p);
    // A point's own explosion wins even when it is 0, since the flag decides and not the number.
    const uint32_t e = point && (point->flags & kOa12DataPointExplosion) ? point->explosion : r_.pieExplosion;
    oa12ChartRecord(o_, kCellBegin, 0, nullptr);
    o_->hostTable->HostPutNumber(OA12_CHART_NUMBER_U32, 0, &e, c_->hostWord1, c_->hostWord2);
    oa12ChartRecord(o_, kCellEnd, 0, nullptr);
  }
  oa12ChartRecord(o_, kValuesEnd, 0, nullptr);
  oa12ChartRecord(o_, kSeriesEnd, 0, nullptr);
}

}  // namespace

int16_t Oa12ChartParseSeries(XmlTagRecord *, UTXMLReader *reader, Oa12ChartOutputContext *o) {
  // The writer's constructor needs a group, so without one the element is left unread and nothing
  // is output.
  if (!oa12ChartCurrentGroup(o->chartRecord)) return 0;
  SeriesWriter writer(reader, o);
  int16_t status = writer.read();
  // Runs after a failed read too, so that a begin record already sent gets its end; the read
  // status is returned afterwards.
  writer.end(reader);
  return status;
}

// Fills in what the series left open, by group type: lines and markers only where they are listed
// below, and nothing for other types.
void Oa12ChartDefaultSeriesFormat(Oa12Shape *series, Oa12ChartMarker *marker, Oa12ChartOutputContext *o) {
  const Oa12ChartGroupRecord *g = oa12ChartCurrentGroup(o->chartRecord);
  if (!g) return;
  const Oa12ChartRecord &r = *o->chartRecord;
  const uint32_t idx = r.currentSeriesIdx, total = r.seriesTotal;
  // Bit 0 of the option word selects the alternate fill and ends the work here, so such series get
  // no default marker; only a wireframe group of type 14 also gets a line.
  if (g->optionWord & 0x1) {
    Oa12ChartDefaultSeriesFillAlt(idx, total, series, o);
    if (g->groupType == 14 && (g->groupFlags & OA12_GROUP_WIREFRAME)) Oa12ChartDefaultSeriesLine(series, o);
    return;
  }
  switch (g->groupType) {
    case 1:
    case 5:
    case 7:
    case 9:
    case kPieGroup:
      Oa12ChartDefaultSeriesFill(idx, total, series, o);
      return;
    case 4:
    case 22:
      Oa12ChartDefaultSeriesLine(series, o);
      Oa12ChartDefaultMarkerFormat(marker, o);
      return;
    case 12:
      Oa12ChartDefaultSeriesFill(idx, total, series, o);
      Oa12ChartDefaultSeriesLine(series, o);
      Oa12ChartDefaultMarkerFormat(marker, o);
      return;
    case 23:
      Oa12ChartDefaultSeriesFill(idx, total, series, o);
      Oa12ChartDefaultMarkerFormat(marker, o);
      return;
    case 17:
      Oa12ChartDefaultSeriesFill(idx, total, series, o);
      Oa12ChartDefaultSeriesLine(series, o);
      return;
    default:
      return;
  }
}

void Oa12ChartDefaultMarkerFormat(Oa12ChartMarker *marker, Oa12ChartOutputContext *o) {
  const Oa12ChartRecord &r = *o->chartRecord;
  const uint32_t idx = r.currentSeriesIdx, style = r.styleNumber;
  if (marker->symbol == 0) marker->symbol = kMarkerCycle[idx % 9];
  Oa12Shape &shape = marker->shape;
  // Noted before the style fill is applied, so that it tells whether the marker came with a colour
  // and not whether the style supplied one.
  const bool coloured = (shape.fill.fillFlags & OA12_FILLF_COLOR) != 0;
  // Styles 17 to 32 and those above 40 take style fill 3, the rest 1: style 20 gives 3, style 35
  // gives 1.
  if (!(shape.shapeFlags & OA12_SHAPE_FILL))
    Oa12ChartGetStyleFill((style >= 17 && style <= 32) || style > 40 ? 3 : 1, &shape.fill, o);
  if (!coloured) {
    Oa12ChartGetSeriesColor(idx, r.seriesTotal, Oa12ChartColorVariant(o), &shape.fill.fillColor, o);
    shape.fill.fillFlags |= OA12_FILLF_COLOR;
  }
  // As with the fill, noted before the style line is applied; the series colour is used only for a
  // line that came without one.
  const bool lined = (shape.line.lineFill.fillFlags & OA12_FILLF_COLOR) != 0;
  Oa12ChartGetStyleLine(1, &shape.line, o);
  if (!lined) {
    Oa12ChartGetSeriesColor(idx, r.seriesTotal, Oa12ChartColorVariant(o), &shape.line.lineFill.fillColor, o);
    shape.line.lineFill.fillFlags |= OA12_FILLF_COLOR;
  }
}

void Oa12ChartOutputDataPoints(Oa12ChartDataPoints *points, Oa12Shape *series, Oa12ChartOutputContext *o) {
  Oa12ChartRecord &r = *o->chartRecord;
  // Written once per chart record; further pie series return here without output.
  if (r.outputFlags & OA12_CHART_OUT_DATA_POINTS) return;
  r.outputFlags |= OA12_CHART_OUT_DATA_POINTS;
  const Oa12ChartGroupRecord *g = oa12ChartCurrentGroup(&r);
  const uint32_t option = g ? g->optionWord : 0;
  r.dataPointSeriesPosition = r.seriesTotal;
  oa12ChartRecord(o, kSeriesBegin, 4, &r.dataPointSeriesPosition);
  oa12ChartProperty32(o, kSeriesType, kDataPointType);
  oa12ChartProperty32(o, kSeriesOptions, option);
  oa12ChartRecord(o, kValuesBegin, 0, nullptr);
  const bool ofPie = g && (g->groupFlags & OA12_GROUP_OF_PIE);
  // A group with the of-pie flag has one extra point. With 5 points n is 6: points 0 to 4 become
  // cells, and the brush of point 5 is kept in pointBrush. The defaults also get 6 as their total.
  const uint32_t n = o->pointCount + (ofPie ? 1 : 0);
  for (uint32_t p = 0; p < n; ++p) {
    Oa12Shape shape{};
    const Oa12ChartDataPoint *own = findDataPoint(points, p);
    // The point's own shape properties in place of the series', copied: the
    // defaults below complete the copy, and only the copy is destroyed here.
    if (own && (own->flags & kOa12DataPointShape)) {
      Oa12InheritShapeProps(&shape, &own->shape);
    } else if (series) {
      Oa12InheritShapeProps(&shape, series);
    }
    if (option & 0x1) {
      Oa12ChartDefaultSeriesFillAlt(p, n, &shape, o);
    } else {
      Oa12ChartDefaultSeriesFill(p, n, &shape, o);
    }
    const Oa12ChartBrushWords brush = oa12ChartBrushWords(Oa12SetupFillBrush(&shape.fill, o->context, o->hostTable));
    if (p < o->pointCount) {
      const Oa12Pen pen = Oa12GetLinePen(&shape.line, o->context);
      oa12ChartRecord(o, kCellBegin, 0, nullptr);
      oa12ChartProperty(o, kPointBrush, sizeof brush, &brush);
      oa12ChartProperty(o, kPointPen, sizeof pen, &pen);
      oa12ChartRecord(o, kCellEnd, 0, nullptr);
    } else {
      r.pointBrush = brush;
    }
    Oa12DestroyShape(&shape);
  }
  oa12ChartRecord(o, kValuesEnd, 0, nullptr);
  oa12ChartRecord(o, kSeriesEnd, 0, nullptr);
}

// Writes one complete cell, which stays empty when the entry has no text, so the count of cells
// still matches the points. The first paragraph of the series' label text is passed along if there
// is one; labels may be null.
void Oa12ChartOutputRichTextCells(Oa12ChartLabelEntry *entry, uint32_t textStyleId, Oa12ChartLabelRecord *labels,
                                  Oa12ChartOutputContext *o) {
  oa12ChartRecord(o, kCellBegin, 0, nullptr);
  Oa12TextData &rich = entry->richBody;
  if (rich.paragraphs.items && rich.paragraphs.count && (rich.textFlags & OA12_TEXT_HAS_TEXT)) {
    entryWords(*entry, o);
    const auto *shared = labels && labels->textBody.paragraphs.count
                             ? static_cast<const Oa12Para *>(labels->textBody.paragraphs.items)
                             : nullptr;
    oa12ChartOutputRichText(&rich, textStyleId, shared, false, true, o);
  }
  oa12ChartRecord(o, kCellEnd, 0, nullptr);
}
