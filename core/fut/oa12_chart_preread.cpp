// The chart pre-read: when a graphic frame names its chart part, the part is
// opened on a reader slot and read once for what the output needs before it
// meets it (groups, series names, axes, style, saved positions), then rewound.
// In the output pass the chart part's own chart end tag writes the axes and
// the words that tell the host what kind of chart the groups make.
#include <cstring>

#include "oa12_chart_ids.h"
#include "oa12_chart_internal.h"
#include "oa12_tagmaps.h"

namespace {

constexpr uint32_t kChartClass = 1044;
constexpr uint32_t kChartFormat = 1050;
constexpr uint32_t kChartVariant = 1051;
// The first style number not accepted; it and higher ones are stored as 0.
constexpr uint32_t kStyleLimit = 49;
constexpr uint32_t kGroupStep = 4;
constexpr uint32_t kMaxGroups = 0xFFFF;
// The axis flag of an axis with a title (Oa12ChartAxisRecord.axisFlags).
constexpr uint16_t kAxisTitle = 0x1;

const Oa12Keyword kLabelPositions[] = {{"b", 0x1000},    {"bestFit", 0x100}, {"ctr", 0x80},
                                       {"inBase", 0x20}, {"inEnd", 0x10},    {"l", 0x200},
                                       {"outEnd", 0x40}, {"r", 0x400},       {"t", 0x800}};
// chartKindWords reads these numbers back from groupStyle: 3 and 4 choose one format word, 6 and 7
// another, while 4, 5 and 7 choose the variant word with markers.
const Oa12Keyword kScatterStyles[] = {{"line", 3}, {"lineMarker", 4}, {"marker", 5},
                                      {"none", 0}, {"smooth", 6},     {"smoothMarker", 7}};
// The "ToMax" forms share the number of the plain shape. A group without a shape element keeps 0,
// which chartKindWords treats like a box.
const Oa12Keyword kBarShapes[] = {{"box", 1},      {"cone", 3},    {"coneToMax", 3},
                                  {"cylinder", 2}, {"pyramid", 4}, {"pyramidToMax", 4}};

// What a chart group starts with, chosen by its element. The type is the number that
// chartKindWords switches on, and bit 0x1 of the option marks a 3-D group.
struct GroupKind {
  uint32_t element;
  uint32_t type;
  uint32_t option;
  uint16_t flags;
};
// A flat and a 3-D form of one chart share the type, so a bar chart next to a 3-D bar chart does
// not count as a mixture. Both surface elements carry the 3-D bit.
constexpr GroupKind kGroupKinds[] = {
    {kChartTagBarChart, 1, 0, 0},       {kChartTagBar3DChart, 1, 1, 0},  {kChartTagLineChart, 4, 0, 0},
    {kChartTagLine3DChart, 4, 1, 0},    {kChartTagAreaChart, 5, 0, 0},   {kChartTagArea3DChart, 5, 1, 0},
    {kChartTagPieChart, 7, 0, 0},       {kChartTagPie3DChart, 7, 1, 0},  {kChartTagOfPieChart, 7, 0, OA12_GROUP_OF_PIE},
    {kChartTagDoughnutChart, 9, 0, 0},  {kChartTagRadarChart, 12, 0, 0}, {kChartTagScatterChart, 22, 0, 0},
    {kChartTagBubbleChart, 17, 0, 0},   {kChartTagStockChart, 23, 0, 0}, {kChartTagSurfaceChart, 14, 1, 0},
    {kChartTagSurface3DChart, 14, 1, 0}};

// Null means that the element is no chart group, which sends PreRead::element on to its other
// cases.
const GroupKind *groupKind(uint32_t element) {
  for (const GroupKind &k : kGroupKinds)
    if (k.element == element) return &k;
  return nullptr;
}

// Walks the chart part once from the reader's present position and fills the chart record. The
// loop in run passes chart tags to element, which opens and closes groups, hands their contents to
// groupElement, and stops at the chart space end tag after endChartSpace has settled the axes. The
// record's chartPartSlot must already name an open slot.
class PreRead {
 public:
  explicit PreRead(Oa12ChartOutputContext *o) : o_(o), r_(*o->chartRecord), c_(o->context) {}

  int16_t run() {
    for (;;) {
      XmlTagRecord tag{};
      const int16_t event = UTXMLReadNextTag(reader(), &tag, nullptr);
      if (event == UTXML_TEXT) continue;
      if (event == UTXML_END_OF_DOCUMENT) return 0;
      if (!Oa12IsTagEvent(event)) return event;
      // Only the tag itself is passed over, not its content, so chart elements nested in a foreign
      // element are still read.
      if (tag.namespaceGroup != kOa12GroupChart) continue;
      bool done = false;
      const int16_t status = element(tag, &done);
      // A document that ends inside an element counts as a normal end, just as it does between two
      // elements.
      if (status == UTXML_END_OF_DOCUMENT) return 0;
      if (status != 0 || done) return status;
    }
  }

 private:
  // The chart part's reader, fetched anew: opening the user-shapes part may
  // move the slots.
  UTXMLReader *reader() { return &c_->readerSlots[r_.chartPartSlot].reader; }

  // Groups are looked up first because both their tags matter. Apart from them only the chart
  // space has work at its end tag; for the rest, end tags are ignored.
  int16_t element(XmlTagRecord &tag, bool *done) {
    const bool end = Oa12IsEndTag(tag);
    const uint32_t id = tag.elementId;
    if (const GroupKind *kind = groupKind(id)) return end ? endGroup() : startGroup(*kind);
    switch (id) {
      case kChartTagChartSpace:
        if (end) {
          endChartSpace();
          *done = true;
          return 0;
        }
        r_.chartType = 0;
        r_.lastOptionWord = 0;
        r_.seriesCount = 0;
        r_.axisCount = 0;
        // Marks each place in the axis table as empty. For the same reason axisId turns away an
        // axis whose id is this very value.
        for (Oa12ChartAxisRecord &axis : r_.axes) axis.axisId = OA12_CHART_NONE;
        r_.currentAxisIndex = -1;
        return 0;
      // Nothing is skipped here, so that the groups, axes and other children inside come through
      // the loop one by one.
      case kChartTagChart:
      case kChartTagPlotArea:
        return 0;
      default:
        break;
    }
    if (end) return 0;
    int32_t number = 0;
    switch (id) {
      case kChartTagStyle:
        // The unsigned comparison catches negative numbers too: 48 is kept, while 49 and -1 both
        // become 0.
        if (oa12ChartValDecimal(reader(), &number))
          r_.styleNumber = static_cast<uint32_t>(number) >= kStyleLimit ? 0 : static_cast<uint32_t>(number);
        return skip(tag);
      case kChartTagPlotVisOnly:
      case kChartTagDate1904: {
        Oa12Text val;
        const uint16_t flag = id == kChartTagPlotVisOnly ? OA12_CHART_PLOT_VISIBLE_ONLY : OA12_CHART_DATE_1904;
        // Without a val attribute the flag stays as it was.
        if (oa12ChartVal(reader(), &val)) {
          if (oa12ChartBooleanWord(val)) {
            r_.chartFlags |= flag;
          } else {
            r_.chartFlags &= static_cast<uint16_t>(~flag);
          }
        }
        return skip(tag);
      }
      case kChartTagTxPr:
        // Only the position is saved; the output reads the properties from there when it defines
        // the default text style. Titles and legends fall to the default case and are skipped, so
        // their text properties do not get here.
        if (UTXMLGetStateInfo(reader(), &r_.chartSpaceTextState) == 0) r_.chartFlags |= OA12_CHART_HAS_TEXT_PROPS;
        return skip(tag);
      case kChartTagUserShapes:
        userShapes();
        return skip(tag);
      case kChartTagCatAx:
      case kChartTagValAx:
      case kChartTagDateAx:
      case kChartTagSerAx:
        return Oa12ChartParseAxis(&tag, o_);
      case kChartTagAxId:
      case kChartTagMarker:
      case kChartTagGrouping:
      case kChartTagScatterStyle:
      case kChartTagRadarStyle:
      case kChartTagShape:
      case kChartTagOfPieType:
      case kChartTagBubble3D:
      case kChartTagBubbleScale:
      case kChartTagShowNegBubbles:
      case kChartTagSizeRepresents:
      case kChartTagSer:
      case kChartTagDLbls:
        // These elements mean something only inside a group, so groupElement decides by the group
        // that is open.
        return groupElement(tag);
      default:
        return skip(tag);
    }
  }

  int16_t skip(XmlTagRecord &tag) {
    Oa12ChartSkipElement(&tag, reader());
    return 0;
  }

  void userShapes() {
    // A part is opened for the first such element only; -1 stands for none yet.
    if (r_.userShapesSlot != -1) return;
    Oa12Text id;
    if (!Oa12GetAttr(reader(), UTXML_GROUP_RELATIONSHIPS, "id", &id)) return;
    int32_t slot = -1;
    // Relative to the chart part; a part that cannot be opened leaves none.
    if (Oa12OpenFileByRelId(&slot, id.units, c_->readerSlots[r_.chartPartSlot].part, c_) == 0) r_.userShapesSlot = slot;
  }

  // Appends a group record and makes it the current one. Running out of memory ends the pre-read
  // with an error, but a group beyond the limit is merely ignored along with its contents.
  int16_t startGroup(const GroupKind &kind) {
    if (r_.groupCount >= kMaxGroups || oa12ChartReserve(&r_.groupsHandle, &r_.groups, &r_.groupCapacity, &r_.groupCount,
                                                        uint64_t(r_.groupCount) + 1, kGroupStep, kMaxGroups) != 0) {
      // What follows belongs to no group.
      r_.currentGroup = r_.groupCount;
      return r_.groupCount >= kMaxGroups ? 0 : kOa12ChartNoMemory;
    }
    const uint16_t index = r_.groupCount++;
    r_.currentGroup = index;
    Oa12ChartGroupRecord &g = r_.groups[index];
    // The reserved storage is cleared first, so 0 in a field means that the group had no element
    // for it.
    std::memset(&g, 0, sizeof g);
    // A group's series run from here up to, but not including, endSeriesPosition. A bar group with
    // two series gets 0 and 2, and a line group with one after it gets 2 and 3.
    g.firstSeriesPosition = r_.seriesCount;
    // The scale and the flag below hold when the group has no element for them; a sizeRepresents
    // of "w" clears the flag again.
    g.bubbleScale = 100;
    g.bubbleFlags = 0x1;
    g.groupType = kind.type;
    g.optionWord = kind.option;
    g.groupFlags = kind.flags;
    r_.lastOptionWord = g.optionWord;
    // 0 means no group so far. A group of another type turns the chart into type 11: bar (1) with
    // line (4) gives 11, while two bar groups stay 1.
    if (r_.chartType == 0) {
      r_.chartType = g.groupType;
    } else if (r_.chartType != g.groupType) {
      r_.chartType = 11;
    }
    // Has to come after the comparison above, which needs the plain 7 or 9. The chart type keeps
    // that number; only the group record gets 256.
    if (g.groupType == 7 || g.groupType == 9) g.groupType = 256;
    return 0;
  }

  // Ends the group's series range. A current index equal to groupCount means that no group is
  // open, and groupElement then skips what it meets.
  int16_t endGroup() {
    if (Oa12ChartGroupRecord *g = oa12ChartCurrentGroup(&r_)) g->endSeriesPosition = r_.seriesCount;
    r_.currentGroup = r_.groupCount;
    return 0;
  }

  int16_t groupElement(XmlTagRecord &tag) {
    // Without any group so far the part is refused with an error; after a group has ended, the
    // same element is just skipped.
    if (r_.groupCount == 0) return kOa12ChartNoGroup;
    Oa12ChartGroupRecord *g = oa12ChartCurrentGroup(&r_);
    // Outside an open group (after one has ended) the element is ignored.
    if (!g) return skip(tag);
    UTXMLReader *x = reader();
    Oa12Text val;
    int32_t number = 0;
    switch (tag.elementId) {
      case kChartTagSer:
        // series and labels read their element through to its end, so they return directly and do
        // not reach the skip at the bottom, which would run past the next element.
        return series(*g);
      case kChartTagDLbls:
        return labels(*g);
      case kChartTagAxId:
        axisId(*g);
        break;
      case kChartTagMarker:
        // Only a false value is recorded; a missing one changes nothing.
        if (oa12ChartVal(x, &val) && !oa12ChartBooleanWord(val)) g->groupFlags |= OA12_GROUP_NO_MARKERS;
        break;
      case kChartTagGrouping:
        if (!oa12ChartVal(x, &val)) break;
        if (Oa12TextEquals(val, "standard")) g->groupStyle = 1;
        if (Oa12TextEquals(val, "clustered")) g->groupStyle = 2;
        // Stacking goes into the option word beside the 3-D bit. Percent stacking includes the
        // stacked bit: a 3-D group with percentStacked ends with 0x7, a flat one with 0x6.
        if (Oa12TextEquals(val, "stacked")) g->optionWord |= 0x2;
        if (Oa12TextEquals(val, "percentStacked")) g->optionWord |= 0x6;
        break;
      case kChartTagScatterStyle:
        if (oa12ChartVal(x, &val))
          if (const Oa12Keyword *k = Oa12FindKeyword(kScatterStyles, val))
            g->groupStyle = static_cast<uint16_t>(k->value);
        break;
      case kChartTagRadarStyle:
        if (!oa12ChartVal(x, &val)) break;
        // "filled" becomes style 9, "marker" needs no entry, and any other word turns the markers
        // off.
        if (Oa12TextEquals(val, "filled")) {
          g->groupStyle = 9;
        } else if (!Oa12TextEquals(val, "marker")) {
          g->groupFlags |= OA12_GROUP_NO_MARKERS;
        }
        break;
      case kChartTagShape:
        if (oa12ChartVal(x, &val))
          if (const Oa12Keyword *k = Oa12FindKeyword(kBarShapes, val)) g->barShape = static_cast<uint16_t>(k->value);
        break;
      case kChartTagOfPieType:
        if (!oa12ChartVal(x, &val)) break;
        if (Oa12TextEquals(val, "bar")) g->groupFlags |= OA12_GROUP_BAR_OF_PIE;
        if (Oa12TextEquals(val, "pie")) g->groupFlags |= OA12_GROUP_PIE_OF_PIE;
        break;
      case kChartTagBubble3D:
        if (oa12ChartVal(x, &val) && oa12ChartBooleanWord(val)) g->bubbleFlags |= 0x8;
        break;
      case kChartTagBubbleScale:
        if (oa12ChartValDecimal(x, &number)) g->bubbleScale = static_cast<uint32_t>(number);
        break;
      case kChartTagShowNegBubbles:
        if (oa12ChartVal(x, &val) && oa12ChartBooleanWord(val)) g->bubbleFlags |= 0x2;
        break;
      case kChartTagSizeRepresents:
        if (!oa12ChartVal(x, &val)) break;
        if (Oa12TextEquals(val, "area")) g->bubbleFlags |= 0x1;
        if (Oa12TextEquals(val, "w")) g->bubbleFlags &= ~0x1u;
        break;
      default:
        break;
    }
    return skip(tag);
  }

  // Adds an axis to the group by its index in the shared axis table. Groups that name the same id
  // share one entry: a bar and a line group both naming 10 and 20 leave two axes, and each group
  // lists 0 and 1.
  void axisId(Oa12ChartGroupRecord &g) {
    uint32_t id = 0;
    if (!Oa12AttrUnsigned(reader(), kOa12GroupChart, "val", &id) || id == OA12_CHART_NONE) return;
    uint32_t index = 0;
    while (index < r_.axisCount && index < OA12_CHART_MAX_AXES && r_.axes[index].axisId != id) ++index;
    // Tested before anything is written, since index equals the table size when the table is full
    // and the id is new, and axisList takes three entries.
    if (index >= OA12_CHART_MAX_AXES || g.axisCount >= 3) return;
    // The search ended without a match, so the id is new and goes into the next free place. The
    // first group's axes thus come first in the table, which endChartSpace relies on.
    if (index == r_.axisCount) {
      r_.axes[index].axisId = id;
      r_.axisCount = index + 1;
    }
    g.axisList[g.axisCount++] = index;
  }

  // A series: its name points, and whether it is exploded.
  int16_t series(Oa12ChartGroupRecord &g) {
    UTXMLReader *x = reader();
    Oa12ChartStringPoints &names = r_.seriesNamePoints;
    // Compared with the count after reading, this shows whether the series brought a name.
    const uint32_t before = names.count;
    const int16_t status = oa12ChartReadContent(x, [&](XmlTagRecord &tag, uint32_t depth) -> int32_t {
      if (tag.namespaceGroup != kOa12GroupChart) return oa12ChartSkipChild(tag, x);
      switch (tag.elementId) {
        case kChartTagTx:
          // Returning 0 enters the element, so its children arrive at depth 2. A tx anywhere
          // deeper is skipped.
          return depth == 1 ? 0 : oa12ChartSkipChild(tag, x);
        case kChartTagV: {
          if (depth != 2) return oa12ChartSkipChild(tag, x);
          // Room is made before the text is read, and the count goes up only once the point is
          // complete, so a failure leaves no half-filled point within the count.
          if (Oa12ChartGrowStringPoints(&names, names.count + 1) != 0) return kOa12ChartNoMemory;
          Oa12ChartStringPoint &p = names.points[names.count];
          std::memset(&p, 0, sizeof p);
          uint32_t length = 0;
          const uint32_t at = Oa12ChartReadText(&r_.textBuffer, x, &length);
          if (at == OA12_CHART_NONE) return kOa12ChartNoMemory;
          p.textOffset = at;
          // The second flag marks the start of a series' block; a literal name is a block of one
          // point.
          p.flags = OA12_CHART_POINT_TEXT | OA12_CHART_POINT_FIRST;
          ++names.count;
          // The new point stands outside any order established earlier, so no point may count as
          // sorted now.
          names.sortedCount = 0;
          return 0;
        }
        case kChartTagStrRef: {
          if (depth != 2) return oa12ChartSkipChild(tag, x);
          const int16_t read = Oa12ChartParseStrData(&names, &r_.textBuffer, &tag, x, o_);
          // The string reader has already read the element to its end, and this value keeps the
          // loop from looking for its children.
          return read != 0 ? read : kOa12ChartConsumed;
        }
        case kChartTagExplosion:
          // One exploded series is enough to mark the whole group. chartKindWords looks at this
          // style for pie and doughnut charts.
          if (depth == 1) g.groupStyle = 8;
          return oa12ChartSkipChild(tag, x);
        default:
          return oa12ChartSkipChild(tag, x);
      }
    });
    // A series without a name still has its block, an empty one, so that the
    // names of the later series keep their places.
    if (status == 0 && names.count == before) {
      if (Oa12ChartGrowStringPoints(&names, names.count + 1) != 0) return kOa12ChartNoMemory;
      Oa12ChartStringPoint &p = names.points[names.count++];
      std::memset(&p, 0, sizeof p);
      p.flags = OA12_CHART_POINT_FIRST;
      names.sortedCount = 0;
    }
    // Raised only after a complete series, so the group's positions and the name blocks keep step.
    if (status == 0) ++r_.seriesCount;
    return status;
  }

  // Collects the group's own data label settings: show bits, position word, and the places of
  // shape and text properties for the output to read later.
  int16_t labels(Oa12ChartGroupRecord &g) {
    UTXMLReader *x = reader();
    return oa12ChartReadContent(x, [&](XmlTagRecord &tag, uint32_t depth) -> int32_t {
      if (tag.namespaceGroup != kOa12GroupChart) return oa12ChartSkipChild(tag, x);
      // Tags below the first level are passed over without effect, as they do not describe the
      // group's labels as a whole.
      if (depth != 1) return 0;
      if (const uint32_t bit = oa12ChartLabelShowBit(tag.elementId)) {
        if (oa12ChartValBoolean(x, true)) g.firstLabelWord |= bit;
        return 0;
      }
      Oa12Text val;
      switch (tag.elementId) {
        case kChartTagDLblPos:
          // A missing or unknown position gives 0 and replaces an earlier one.
          g.secondLabelWord = oa12ChartVal(x, &val) ? oa12ChartLabelPosition(val) : 0;
          return 0;
        case kChartTagSpPr:
          // A later shape state replaces an earlier one, unlike the text state below, where the
          // first one saved stays.
          if (UTXMLGetStateInfo(x, &g.labelShapeState) == 0) g.groupFlags |= OA12_GROUP_LABEL_SHAPE;
          return oa12ChartSkipChild(tag, x);
        case kChartTagTxPr:
          if (!(g.groupFlags & OA12_GROUP_LABEL_TEXT) && UTXMLGetStateInfo(x, &g.labelTextState) == 0)
            g.groupFlags |= OA12_GROUP_LABEL_TEXT;
          return oa12ChartSkipChild(tag, x);
        case kChartTagDLbl:
        case kChartTagDelete:
        case kChartTagSeparator:
        case kChartTagNumFmt:
        case kChartTagLeaderLines:
        case kChartTagExtLst:
          return oa12ChartSkipChild(tag, x);
        default:
          return 0;
      }
    });
  }

  // Settles what can only be known once all groups and axes have been read: the series total,
  // which value axis runs across, and the binding word of each axis.
  void endChartSpace() {
    if (r_.groupCount == 0 || !r_.groups) return;
    r_.seriesTotal = r_.seriesCount;
    // Two value axes in one group: the one at the top or bottom runs across.
    for (uint16_t i = 0; i < r_.groupCount; ++i) {
      const Oa12ChartGroupRecord &g = r_.groups[i];
      int32_t first = -1;
      for (uint32_t k = 0; k < g.axisCount && k < 3; ++k) {
        const uint32_t a = g.axisList[k];
        // Only axes of kind 1 take part. When a later group shares a pair already settled, one of
        // them has kind 2 by now, so nothing is changed twice.
        if (a >= OA12_CHART_MAX_AXES || r_.axes[a].kind != 1) continue;
        if (first < 0) {
          // Kept for comparison with the next value axis. With one at the bottom and one at the
          // left, the bottom one becomes kind 2 and the left one stays 1, whichever was listed
          // first.
          first = static_cast<int32_t>(a);
        } else if (r_.axes[first].positionBits & 0x18) {
          r_.axes[first].kind = 2;
        } else if (r_.axes[a].positionBits & 0x18) {
          r_.axes[a].kind = 2;
        }
      }
    }
    const uint32_t primary = r_.groups[0].axisCount;
    for (uint32_t i = 0; i < r_.axisCount && i < OA12_CHART_MAX_AXES; ++i) {
      Oa12ChartAxisRecord &axis = r_.axes[i];
      // Must follow the loop above, because an axis just turned to kind 2 gets 0 here and no
      // longer 2.
      axis.bindingWord = axis.kind == 1 ? 2 : axis.kind == 4 ? 4 : 0;
      // Axes beyond the first group's are secondary and get the low bit. With two axes in the
      // first group and four in all, indexes 2 and 3 get it, so a secondary value axis has 3.
      if (i >= primary) axis.bindingWord |= 0x1;
    }
  }

  Oa12ChartOutputContext *o_;
  Oa12ChartRecord &r_;
  Oa12Context *c_;
};

// The format word of bar, line and area charts from the option word.
uint32_t stackedFormat(uint32_t option, uint32_t base, uint32_t threeD) {
  // Bit 0x8 is the bar direction and has no say here: 0xF is treated as 7 and gives 0x82. Words
  // not listed, 0 among them, give the base format.
  switch (option & ~0x8u) {
    case 1:
      return threeD;
    case 2:
      return 0x41;
    case 3:
      return 0x42;
    case 6:
      return 0x81;
    case 7:
      return 0x82;
    default:
      return base;
  }
}

// Turns the chart type and the first group's style and flags into three words for the host. All
// three are written even when the type is unknown or there is no group; they are then 0.
void chartKindWords(Oa12ChartOutputContext *o) {
  const Oa12ChartRecord &r = *o->chartRecord;
  uint32_t kind[3] = {0, 0, 0};
  if (r.groupCount && r.groups) {
    const Oa12ChartGroupRecord &g = r.groups[0];
    const uint32_t o1 = r.lastOptionWord, s = g.groupStyle, f = g.groupFlags;
    // The number of series in the first group; only the stock chart below uses it, to tell four
    // series from any other number.
    const uint32_t n = g.endSeriesPosition - g.firstSeriesPosition;
    const bool exploded = s == 8, threeD = (o1 & 0x1) != 0;
    switch (r.chartType) {
      case 1:
        kind[0] = (o1 & 0x8) ? 1 : 2;
        // The special word is for 3-D bars with standard grouping, which the pre-read stores as
        // style 1; otherwise the option word decides.
        kind[1] = threeD && s == 1 ? 0x10002 : stackedFormat(o1, 0x21, 0x22);
        kind[2] = threeD && g.barShape != 0 ? g.barShape : 1;
        break;
      case 4:
        kind[0] = 4;
        kind[1] = stackedFormat(o1, 0x11, 0x12);
        kind[2] = (f & OA12_GROUP_NO_MARKERS) ? 0x20009 : 0x3000A;
        break;
      case 5:
        kind[0] = 4;
        kind[1] = stackedFormat(o1, 0x11, 0x12);
        kind[2] = 0x4000B;
        break;
      case 7:
        kind[0] = 7;
        if (f & OA12_GROUP_OF_PIE) {
          kind[1] = 0x1001;
          // Whatever is not marked as bar of pie, including a group without a type, takes the
          // second word.
          kind[2] = (f & OA12_GROUP_BAR_OF_PIE) ? 0x2500019 : 0x2400018;
        } else {
          kind[1] = threeD ? (exploded ? 0x802 : 0x12) : (exploded ? 0x801 : 0x11);
          kind[2] = 0x400014;
        }
        break;
      case 9:
        kind[0] = 7;
        kind[1] = threeD ? (exploded ? 0x802 : 0x12) : (exploded ? 0x801 : 0x11);
        kind[2] = 0x800016;
        break;
      case 11:
        // A mixture of types has no format or variant of its own, so the other two words stay 0.
        kind[0] = 11;
        break;
      case 12:
        kind[0] = 12;
        kind[1] = 0x11;
        // The filled style wins over the marker flag.
        kind[2] = s == 9 ? 39 : (f & OA12_GROUP_NO_MARKERS) ? 0x20009 : 0x3000A;
        break;
      case 14:
        kind[0] = 14;
        kind[1] = threeD ? 0x12 : 0x11;
        kind[2] = (f & OA12_GROUP_WIREFRAME) ? 40 : 39;
        break;
      case 17:
        kind[0] = 17;
        kind[1] = threeD ? 0x12 : 0x11;
        break;
      case 22:
        kind[0] = 22;
        // For example, smoothMarker is stored as 7 and gives 0x2004001 here and 0x3000A below;
        // "none" is 0 and gives 0x4001 and 0x10008.
        kind[1] = s == 3 || s == 4 ? 0x1004001 : s == 6 || s == 7 ? 0x2004001 : 0x4001;
        kind[2] = s == 3 || s == 6 ? 0x20009 : s == 4 || s == 5 || s == 7 ? 0x3000A : 0x10008;
        break;
      case 23:
        kind[0] = 23;
        kind[1] = 0x11;
        kind[2] = n == 4 ? 0x78000024 : 0x70000023;
        break;
      default:
        break;
    }
  }
  oa12ChartProperty32(o, kChartClass, kind[0]);
  oa12ChartProperty32(o, kChartFormat, kind[1]);
  oa12ChartProperty32(o, kChartVariant, kind[2]);
}

// An axis title, read again from after its start tag.
int16_t axisTitle(const Oa12ChartAxisRecord &axis, UTXMLReader *reader, Oa12ChartOutputContext *o) {
  XmlReaderState resume{};
  // Taken before the reader is moved; if this fails, the reader has not been sent elsewhere and
  // the title is left out with the error.
  int16_t status = UTXMLGetStateInfo(reader, &resume);
  if (status != 0) return status;
  status = UTXMLRestoreStateInfo(reader, &axis.titleState);
  XmlTagRecord tag{};
  // The saved state lies behind the title's start tag, so the tag that the title output expects is
  // made up here.
  tag.elementId = kChartTagTitle;
  tag.namespaceGroup = kOa12GroupChart;
  // The axis binding word plus 2 tells the title which axis it belongs to: a primary value axis
  // has 2 and passes 4.
  if (status == 0) status = Oa12ChartOutputTitle(axis.bindingWord + 2, &tag, reader, o);
  // The reader goes back even when the title failed, and the title's own error is the one
  // reported.
  const int16_t back = UTXMLRestoreStateInfo(reader, &resume);
  return status != 0 ? status : back;
}

// The output step at the chart part's chart end tag.
int16_t outputAxes(UTXMLReader *reader, Oa12ChartOutputContext *o) {
  Oa12ChartRecord &r = *o->chartRecord;
  // The end tag of a chart element outside the chart space, such as the frame's own, writes
  // nothing.
  if (!(r.scopeFlags & OA12_CHART_SCOPE_SPACE)) return 0;
  for (uint32_t i = 0; i < r.axisCount && i < OA12_CHART_MAX_AXES; ++i) {
    const Oa12ChartAxisRecord &axis = r.axes[i];
    if ((axis.axisFlags & 0x10) && (axis.bindingWord & 0x1) && axis.kind == 3) continue;
    int16_t status = Oa12ChartOutputAxis(i, reader, o);
    if (status == 0 && (axis.axisFlags & kAxisTitle) && axis.bindingWord <= 5) status = axisTitle(axis, reader, o);
    if (status != 0) return status;
  }
  // Reached only when each axis and title succeeded; an error above returns without these words.
  chartKindWords(o);
  return 0;
}

}  // namespace

// Gives the position bit of a label position word, or 0 for a word not in the table.
uint32_t oa12ChartLabelPosition(const Oa12Text &word) {
  const Oa12Keyword *k = Oa12FindKeyword(kLabelPositions, word);
  return k ? k->value : 0;
}

// Handles the chart element in both places where it occurs. The start tag in the graphic frame
// opens the part and pre-reads it at once; an end tag goes to outputAxes, which acts only inside
// the chart space.
int32_t Oa12ChartParseChart(XmlTagRecord *tag, UTXMLReader *reader, Oa12ChartOutputContext *o) {
  Oa12ChartRecord &r = *o->chartRecord;
  Oa12Context *c = o->context;
  if (Oa12IsEndTag(*tag)) return outputAxes(reader, o);
  // A chart part is read once: the chart element inside it, or a second one
  // in the same frame, opens nothing more.
  if (r.chartPartSlot != -1) return 0;
  Oa12Text id;
  // A frame without a relationship id, or a context without a package part to resolve it against,
  // simply has no chart; that is no error.
  if (!Oa12GetAttr(reader, UTXML_GROUP_RELATIONSHIPS, "id", &id) || !c->pkgFile) return 0;
  int32_t slot = -1;
  const int16_t opened = Oa12OpenFileByRelId(&slot, id.units, c->pkgFile, c);
  if (opened != 0) return opened;
  // Has to be stored before the pre-read, which finds its reader through this field.
  r.chartPartSlot = slot;
  return oa12ChartPreRead(o);
}

// Saves the reader's position, reads the part once and goes back, so the output later meets the
// same elements again. Needs an open slot in chartPartSlot and returns an argument error
// otherwise. The host part and the position are put back even when the reading failed.
int16_t oa12ChartPreRead(Oa12ChartOutputContext *o) {
  Oa12ChartRecord &r = *o->chartRecord;
  Oa12Context *c = o->context;
  const int32_t slot = r.chartPartSlot;
  if (slot < 0 || slot >= c->readerSlotCount || !c->readerSlots) return UTXML_E_ARGUMENT;
  UTXMLGetStateInfo(&c->readerSlots[slot].reader, &r.partStartState);
  // Relationship ids inside the chart part (pictures of its shape
  // properties) are the chart part's own.
  PKGPart *hostPart = c->pkgFile;
  Oa12SetPkgFile(c->readerSlots[slot].part, c);
  const int16_t status = PreRead(o).run();
  Oa12SetPkgFile(hostPart, c);
  // Opening the user shapes may have moved the slots.
  UTXMLRestoreStateInfo(&c->readerSlots[slot].reader, &r.partStartState);
  // No group is open between the pre-read and the output; the output start sets this to 0.
  r.currentGroup = r.groupCount;
  // Marks the end of the pre-read's texts. The output start cuts the buffer back to here, so the
  // offsets of the series names stay valid through repeated outputs.
  r.preReadTextUsed = r.textBuffer.used;
  return status;
}
