// The chart legend in the output pass: its position, layout, shape and text
// properties (the legend's and each entry's own), then one entry cell per
// series, or per category for the charts whose points are told apart by
// colour.
#include <cstring>

#include "oa12_chart_ids.h"
#include "oa12_chart_internal.h"
#include "oa12_parse.h"
#include "oa12_text.h"

namespace {

constexpr uint32_t kLegendBegin = 1056;
constexpr uint32_t kLegendEnd = 1057;
constexpr uint32_t kLegendArea = 1058;
constexpr uint32_t kLegendLayout = 1059;
constexpr uint32_t kLegendOrientation = 1060;
constexpr uint32_t kLegendEntries = 1061;
constexpr uint32_t kLegendPosition = 1062;
constexpr uint32_t kRight = 4, kTop = 8, kBottom = 16;
constexpr uint32_t kVertical = 1, kHorizontal = 2;
constexpr uint32_t kSurfaceGroup = 14;

const Oa12Keyword kPositions[] = {{"b", kBottom}, {"l", 2}, {"r", kRight}, {"t", kTop}};

// Whether the legend lists categories rather than series.
bool byCategories(const Oa12ChartRecord &r, const Oa12ChartGroupRecord *first) {
  // Types 7 and 9 list categories whatever their groups say; 17 and 22 do so only if the first
  // group varies colours, so without groups they list series.
  switch (r.chartType) {
    case 7:
    case 9:
      return true;
    case 17:
    case 22:
      return first && (first->groupFlags & OA12_GROUP_VARY_COLORS);
    default:
      return false;
  }
}

}  // namespace

// Gathers the whole legend first and writes its records afterwards, so their order does not depend
// on the order of the elements. A failed read still writes the sequence with what was gathered, so
// kLegendBegin gets its kLegendEnd; a failed allocation returns before any of these records.
int16_t Oa12ChartParseLegend(XmlTagRecord *, UTXMLReader *reader, Oa12ChartOutputContext *o) {
  Oa12ChartRecord &r = *o->chartRecord;
  Oa12Context *c = o->context;
  // A chart without groups has no first group to ask.
  const Oa12ChartGroupRecord *first = r.groups && r.groupCount ? &r.groups[0] : nullptr;
  const bool categories = byCategories(r, first);
  const uint32_t count = categories ? r.categoryCount : r.seriesTotal;
  SYSHANDLE stylesHandle = 0;
  void *address = nullptr;
  // With nothing to list, no memory is taken and styles stays null, which the uses below check
  // for.
  if (count && FUTAllocImp(&stylesHandle, &address, static_cast<uint32_t>(uint64_t(count) * sizeof(uint32_t))) != 0) {
    FUTFreeImp(&stylesHandle, &address);
    return kOa12ChartNoMemory;
  }
  auto *styles = static_cast<uint32_t *>(address);
  // Bytes of 0xFF make each slot 0xFFFFFFFF, the value by which the later test against
  // OA12_CHART_NONE finds entries without a style of their own.
  if (styles) std::memset(styles, 0xFF, count * sizeof(uint32_t));

  O12TagStack *stack = &c->tagStack;
  const int32_t depth = O12TagStackDepth(stack);
  Oa12Shape shape{};
  int32_t rect[4] = {};
  uint32_t position = kRight, layoutFlags = 0, legendStyle = r.defaultTextStyleId;
  bool inEntry = false;
  int32_t entry = -1;
  const int16_t status = oa12ChartReadContent(
      reader,
      [&](XmlTagRecord &tag, uint32_t) -> int32_t {
        if (tag.namespaceGroup != kOa12GroupChart) return oa12ChartSkipChild(tag, reader);
        Oa12Text val;
        int16_t read = 0;
        switch (tag.elementId) {
          case kChartTagLegendPos:
            // A missing or unknown keyword leaves the position as it was, at first kRight.
            if (oa12ChartVal(reader, &val))
              if (const Oa12Keyword *k = Oa12FindKeyword(kPositions, val)) position = k->value;
            return 0;
          case kChartTagLegendEntry:
            // Returning 0 lets the entry's idx and txPr arrive at this same switch, where inEntry
            // tells its txPr from the legend's.
            inEntry = true;
            return 0;
          case kChartTagIdx:
            oa12ChartValDecimal(reader, &entry);
            return 0;
          case kChartTagLayout:
            read = Oa12ChartParseLayout(rect, &layoutFlags, &tag, reader, o);
            break;
          case kChartTagSpPr:
            read = oa12ChartParsePushed(tag, c, [&] { return Oa12ParseSPPR(reader, &shape, c); });
            break;
          case kChartTagTxPr: {
            Oa12TextData text{};
            read = oa12ChartParsePushed(tag, c, [&] { return Oa12ParseTXBODY(reader, &text, 1, c); });
            // An entry's txPr relies on the idx read before it: with a count of 3, idx 2 fills
            // styles[2], while idx 3, or -1 for no idx, is dropped.
            if (read == 0 && !inEntry) {
              legendStyle = Oa12ChartDefineTextStyle(kOa12ChartTextLegend, &text, o);
            } else if (read == 0 && styles && entry >= 0 && static_cast<uint32_t>(entry) < count) {
              // An entry that names no point of the legend has nothing to style.
              styles[entry] = Oa12ChartDefineTextStyle(kOa12ChartTextLegend, &text, o);
            }
            Oa12DestroyTextData(&text);
            break;
          }
          default:
            return oa12ChartSkipChild(tag, reader);
        }
        return read != 0 ? read : kOa12ChartConsumed;
      },
      [&](const XmlTagRecord &tag, uint32_t) -> int32_t {
        if (oa12ChartIs(tag, kChartTagLegendEntry)) {
          inEntry = false;
          // Without this reset, an entry lacking an idx would restyle the entry before it.
          entry = -1;
        }
        return 0;
      });

  const uint32_t orientation = position == kTop || position == kBottom ? kHorizontal : kVertical;
  // Done only after the read, because the legend's own txPr may follow its entries; a slot that an
  // entry has styled keeps its style.
  for (uint32_t i = 0; styles && i < count; ++i)
    if (styles[i] == OA12_CHART_NONE) styles[i] = legendStyle;
  const auto styleOf = [&](uint32_t i) { return styles && i < count ? styles[i] : legendStyle; };
  const Oa12ChartAreaRecord area = oa12ChartAreaRecord(rect, &shape, true, 1, o);
  oa12ChartRecord(o, kLegendBegin, 0, nullptr);
  oa12ChartProperty32(o, kLegendPosition, position);
  oa12ChartProperty32(o, kLegendOrientation, orientation);
  oa12ChartProperty(o, kLegendArea, sizeof area, &area);
  oa12ChartProperty32(o, kLegendLayout, layoutFlags);
  // If the first group is a surface group, the legend still gets its frame records but no entry
  // cells.
  if (!(first && first->groupType == kSurfaceGroup)) {
    if (categories) {
      for (uint32_t n = 0; n < count; ++n) Oa12ChartOutputCategoryCell(n, styleOf(n), OA12_CHART_NONE, o);
    } else if (legendStyle != OA12_CHART_NONE || inEntry) {
      oa12ChartProperty32(o, kLegendEntries, r.seriesTotal);
      uint32_t at = 0;
      // Series are numbered from 1 and styles from 0, so series 1 takes styles[0]. The same
      // counter is passed to each call, so it must be set up once, outside the loop.
      for (uint32_t s = 1; s <= r.seriesTotal; ++s) oa12ChartOutputSeriesNameCell(&at, s, styleOf(s - 1), o);
    }
  }
  oa12ChartRecord(o, kLegendEnd, 0, nullptr);
  // Once the allocation has succeeded there is no early return, so a failed read also reaches this
  // cleanup. The shape must last until the area record has been built and written.
  Oa12DestroyShape(&shape);
  FUTFreeImp(&stylesHandle, &address);
  O12TagStackTruncate(stack, depth);
  return status;
}
