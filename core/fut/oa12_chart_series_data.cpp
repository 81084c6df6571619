// Series data: range formulas resolved by the host, string and numeric caches
// read into point arrays, and the texts they keep. One series' caches never
// steer another's: every reader starts from what its caller reset, and what a
// document claims (ptCount, ranges of a whole sheet) only bounds what is kept.
#include <algorithm>
#include <cstring>

#include "oa12_attr.h"
#include "oa12_chart_ids.h"
#include "oa12_chart_internal.h"
#include "oa12_parse_loop.h"

namespace {

// Room in the text buffer grows by this many UTF-16 units at a time, so a short text seldom costs
// a reallocation of its own.
constexpr uint32_t kTextStep = 512;
// Texts of one chart stay far below what a byte count of the store can hold.
constexpr uint64_t kMaxTextUnits = 0x40000000u;
constexpr uint32_t kPointStep = 16;
// A string ptCount only hints at the room to take before the points arrive.
constexpr uint32_t kPtCountHint = 256;
// Longest number text that is read; the local buffer has one unit more for the terminator.
constexpr uint32_t kMaxValueUnits = 511;

bool isChart(const XmlTagRecord &tag, uint32_t id) {
  return tag.namespaceGroup == kOa12GroupChart && tag.elementId == id;
}

// Number of cells in one range, or 0 for a range that spans sheets or runs backwards. The sum is
// done in 64 bits because a whole sheet of 1048576 rows by 16384 columns has 2^34 cells. Rows 2 to
// 4 of columns 1 to 2 give 3 * 2 = 6.
uint64_t rangeCells(const Oa12ChartCellRange &r) {
  if (r.sheet != r.endSheet || r.lastRow < r.firstRow || r.lastColumn < r.firstColumn) return 0;
  return (uint64_t(r.lastRow) - r.firstRow + 1) * (uint64_t(r.lastColumn) - r.firstColumn + 1);
}

// A cellLimit of 0 means that no count was given, so only the fixed maximum applies; otherwise the
// smaller of the two wins.
uint32_t cellCap(const Oa12ChartCellRanges &ranges) {
  const uint32_t limit = ranges.cellLimit;
  return limit != 0 && limit < OA12_CHART_MAX_FORMULA_CELLS ? limit : OA12_CHART_MAX_FORMULA_CELLS;
}

// Every loop over the ranges goes through this clamp, so a count larger than the array never
// indexes past its end.
uint16_t usableCount(const Oa12ChartCellRanges &ranges) {
  return std::min<uint16_t>(ranges.count, OA12_CHART_MAX_RANGES);
}

// The formula of an f element, resolved into `ranges` (*resolved tells
// whether the host resolved it); the formula text does not stay in the
// buffer. 0, or -102 when the text cannot be read into it.
int16_t readFormula(Oa12ChartCellRanges *ranges, Oa12ChartTextBuffer *text, UTXMLReader *reader,
                    Oa12ChartOutputContext *output, bool *resolved) {
  *resolved = false;
  // The formula is put at the end of the buffer only for the length of the host call. It is kept
  // as an offset, since growing the buffer may move its block.
  const uint32_t at = Oa12ChartReadText(text, reader, nullptr);
  if (at == OA12_CHART_NONE) return kOa12ChartNoMemory;
  *resolved = Oa12ChartParseRangeFormula(ranges, text->units + at, output) == 0;
  // Gives the room of the formula back, so the next text read overwrites it. No offset to it may
  // be kept.
  text->used = at;
  return 0;
}

// The string cache reader's state for one container.
class StrCacheReader {
 public:
  // The list may already hold the points of earlier series, so the count at construction is kept
  // to tell where this container's own points begin.
  StrCacheReader(Oa12ChartStringPoints *points, Oa12ChartTextBuffer *text, bool multiLevel,
                 Oa12ChartOutputContext *output)
      : points_(points), text_(text), multiLevel_(multiLevel), output_(output), start_(points->count) {}
  ~StrCacheReader() { FUTFreeImp(&slotsHandle_, reinterpret_cast<void **>(&slots_)); }
  // The reader owns the slot block and frees it in its destructor; a copy would free the same
  // block twice.
  StrCacheReader(const StrCacheReader &) = delete;
  StrCacheReader &operator=(const StrCacheReader &) = delete;

  int16_t read(UTXMLReader *reader);

 private:
  // The reference points of one idx: [next, end) are those still without text.
  struct Slot {
    uint32_t next;
    uint32_t end;
  };

  int16_t onStart(const XmlTagRecord &tag, UTXMLReader *reader);
  int16_t appendReferences();
  int16_t addReference(uint32_t idx, const Oa12ChartCellRef &cell);
  int16_t append(uint32_t idx);
  uint32_t untextedReference(uint32_t idx);

  Oa12ChartStringPoints *points_;
  Oa12ChartTextBuffer *text_;
  bool multiLevel_;
  Oa12ChartOutputContext *output_;
  uint32_t start_;
  Oa12ChartCellRanges ranges_{};
  // Set when the host has resolved a formula, cleared as soon as its cells are turned into points,
  // so that one formula is expanded only once.
  bool referencesPending_ = false;
  // Position of the point that takes the next v, or none while the open pt has no point yet. A
  // position and not a pointer, because the list may move when it grows.
  uint32_t current_ = OA12_CHART_NONE;
  bool currentIdxGiven_ = false;
  uint32_t currentIdx_ = 0;
  SYSHANDLE slotsHandle_ = 0;
  Slot *slots_ = nullptr;
  uint32_t slotCapacity_ = 0;
  uint32_t slotCount_ = 0;
};

// Adds a zeroed point, so it starts with neither a text nor a cell flag. The reference is taken
// only after the list has grown, as growing may move it.
int16_t StrCacheReader::append(uint32_t idx) {
  if (Oa12ChartGrowStringPoints(points_, points_->count + 1) != 0) return kOa12ChartNoMemory;
  Oa12ChartStringPoint &p = points_->points[points_->count++];
  std::memset(&p, 0, sizeof p);
  p.idx = idx;
  return 0;
}

// Relies on idx being either the last slot or the one right after it, and on the points of one idx
// being added in a row; that is what lets a slot be a plain interval. With 10 points present, two
// columns of three rows give slot 0 = [10, 13) and slot 1 = [13, 16).
int16_t StrCacheReader::addReference(uint32_t idx, const Oa12ChartCellRef &cell) {
  if (idx >= slotCount_) {
    if (oa12ChartReserve(&slotsHandle_, &slots_, &slotCapacity_, &slotCount_, uint64_t(idx) + 1, kPointStep,
                         OA12_CHART_MAX_FORMULA_CELLS) != 0)
      return kOa12ChartNoMemory;
    // The slot starts out empty at the position the next point will get; its end moves on only
    // after the point was really added.
    slots_[idx] = {points_->count, points_->count};
    slotCount_ = idx + 1;
  }
  const int16_t status = append(idx);
  if (status != 0) return status;
  Oa12ChartStringPoint &p = points_->points[points_->count - 1];
  p.flags = OA12_CHART_POINT_CELL;
  p.sheet = cell.sheet;
  p.row = cell.row;
  p.column = cell.column;
  slots_[idx].end = points_->count;
  return 0;
}

// One point per cell of the resolved formula: a strRef numbers its cells in
// order; a multiLvlStrRef gives the rows of one column one idx, bottom row
// first. Taken once the cache's ptCount (or its first point) is known, so
// that the count bounds what the formula adds.
int16_t StrCacheReader::appendReferences() {
  referencesPending_ = false;
  // A further formula numbers its cells from 0 again. The slot block is kept for reuse, only its
  // content is dropped.
  slotCount_ = 0;
  const uint32_t cap = cellCap(ranges_);
  // References share the list's room with the chart's point budget: a few
  // bytes of formula may name a whole column for every series name, title or
  // label, and the names of all series go into one list.
  const uint32_t room = oa12ChartPointRoom(points_->count);
  uint32_t taken = 0;
  uint32_t column = 0;
  for (uint16_t i = 0; i < usableCount(ranges_); ++i) {
    const Oa12ChartCellRange &r = ranges_.ranges[i];
    // Skipping empty and reversed ranges also keeps lastRow - firstRow below from wrapping around.
    if (rangeCells(r) == 0) continue;
    // The counters are 64 bits wide, so a last column or row at the top of the 32-bit range still
    // ends the loop. The column number runs on across ranges and serves as the idx in the
    // multi-level case.
    for (uint64_t c = r.firstColumn; c <= r.lastColumn; ++c, ++column) {
      // The limit counts idx values, which are columns for a multiLvlStrRef and cells for a
      // strRef. With a ptCount of 2, a multi-level range of 3 columns and 2 rows yields four
      // points with idx 0, 0, 1, 1.
      if (multiLevel_ ? column >= cap : taken >= cap) return 0;
      for (uint64_t k = 0; k <= uint64_t(r.lastRow) - r.firstRow; ++k) {
        if (taken >= OA12_CHART_MAX_FORMULA_CELLS || (!multiLevel_ && taken >= cap)) return 0;
        // Running out of the chart's point budget is no error: the points made so far stay and
        // reading goes on.
        if (taken >= room) {
          oa12ChartLostPoints(output_);
          return 0;
        }
        // For rows 2 to 4 a strRef takes 2, 3, 4 and a multiLvlStrRef takes 4, 3, 2.
        const uint32_t row = multiLevel_ ? static_cast<uint32_t>(r.lastRow - k) : static_cast<uint32_t>(r.firstRow + k);
        const int16_t status = addReference(multiLevel_ ? column : taken, {r.sheet, row, static_cast<uint32_t>(c)});
        if (status != 0) return status;
        ++taken;
      }
    }
  }
  return 0;
}

// The first reference point of that idx still without text, or none.
uint32_t StrCacheReader::untextedReference(uint32_t idx) {
  if (idx >= slotCount_) return OA12_CHART_NONE;
  // The slot's next only moves forward, past points that have their text. So when idx 0 comes up
  // again in a later level, its text goes to the next point of that slot, one row further up; once
  // all have text, the caller gets none and adds a point of its own.
  Slot &s = slots_[idx];
  while (s.next < s.end && (points_->points[s.next].flags & OA12_CHART_POINT_TEXT)) ++s.next;
  return s.next < s.end ? s.next : OA12_CHART_NONE;
}

int16_t StrCacheReader::onStart(const XmlTagRecord &tag, UTXMLReader *reader) {
  if (tag.namespaceGroup != kOa12GroupChart) return 0;
  switch (tag.elementId) {
    case kChartTagF: {
      // The limit outlives the clearing, so a ptCount that was read before the formula still
      // bounds it.
      const uint32_t limit = ranges_.cellLimit;
      std::memset(&ranges_, 0, sizeof ranges_);
      ranges_.cellLimit = limit;
      return readFormula(&ranges_, text_, reader, output_, &referencesPending_);
    }
    case kChartTagPtCount: {
      uint32_t n = 0;
      if (Oa12AttrUnsigned(reader, kOa12GroupChart, "val", &n)) {
        // The limit must be set before the references are appended below, since their number is
        // capped by it. A huge ptCount reserves room for no more than 256 further points.
        ranges_.cellLimit = n;
        if (Oa12ChartGrowStringPoints(points_, points_->count + std::min(n, kPtCountHint)) != 0)
          return kOa12ChartNoMemory;
      }
      return referencesPending_ ? appendReferences() : 0;
    }
    case kChartTagPt: {
      // Without a ptCount before it, the first pt is the last moment to expand the formula: its
      // idx can only be matched to a cell once the slots exist.
      if (referencesPending_) {
        const int16_t status = appendReferences();
        if (status != 0) return status;
      }
      current_ = OA12_CHART_NONE;
      currentIdxGiven_ = Oa12AttrUnsigned(reader, kOa12GroupChart, "idx", &currentIdx_);
      if (currentIdxGiven_) current_ = untextedReference(currentIdx_);
      return 0;
    }
    case kChartTagV: {
      // True both for a pt without an idx and for a v outside any pt, as the flag is cleared when
      // a pt ends; neither leaves a point.
      if (!currentIdxGiven_) return 0;
      // No cell is waiting for this idx, so the text gets a point without a cell reference. A
      // second v in the same pt finds current_ set and replaces the text offset instead of adding
      // a point.
      if (current_ == OA12_CHART_NONE) {
        const int16_t status = append(currentIdx_);
        if (status != 0) return status;
        current_ = points_->count - 1;
      }
      const uint32_t at = Oa12ChartReadText(text_, reader, nullptr);
      if (at == OA12_CHART_NONE) return kOa12ChartNoMemory;
      Oa12ChartStringPoint &p = points_->points[current_];
      p.textOffset = at;
      // This flag is also what makes untextedReference pass over the point the next time its idx
      // turns up.
      p.flags |= OA12_CHART_POINT_TEXT;
      return 0;
    }
    default:
      return 0;
  }
}

int16_t StrCacheReader::read(UTXMLReader *reader) {
  int16_t status = oa12ChartReadContent(
      reader, [&](const XmlTagRecord &tag, uint32_t) -> int32_t { return onStart(tag, reader); },
      [&](const XmlTagRecord &tag, uint32_t) -> int32_t {
        if (!isChart(tag, kChartTagPt)) return 0;
        // A pt that never got a v still stands for its idx: a blank.
        const int16_t appended = currentIdxGiven_ && current_ == OA12_CHART_NONE ? append(currentIdx_) : 0;
        currentIdxGiven_ = false;
        return appended;
      });
  // Covers a formula that had neither a ptCount nor a pt after it: its cells still become points,
  // without text.
  if (status == 0 && referencesPending_) status = appendReferences();
  // Marks where this container's points begin in the shared list, also after a failure. The count
  // is checked because a container that added nothing has no point at start_.
  if (points_->count > start_) points_->points[start_].flags |= OA12_CHART_POINT_FIRST;
  return status;
}

// The value of a numeric v.
int16_t readValue(UTXMLReader *reader, Oa12ChartNumericPoint &point) {
  // An empty v or a failed read leaves the point's kind as it was zeroed when its pt opened.
  double value = 0;
  bool given = false;
  const int16_t status = Oa12ChartReadContentDouble(reader, &value, &given);
  if (status == 0 && given) {
    point.kind = OA12_CHART_NUMBER_DOUBLE;
    point.value.number = value;
  }
  return status;
}

}  // namespace

int16_t Oa12ChartReadContentDouble(UTXMLReader *reader, double *value, bool *given) {
  *given = false;
  uint16_t units[kMaxValueUnits + 1];
  uint32_t n = 0;
  // The reader may hand the text over in pieces, so it is gathered until a read brings nothing or
  // 511 units are reached; the rest of a longer text is not looked at.
  while (n < kMaxValueUnits) {
    uint32_t got = 0;
    const int16_t status = UTXMLReadContent(reader, 1, units + n, kMaxValueUnits - n, &got);
    // Unlike in Oa12ChartReadText, an error discards the pieces read so far, and the caller sees
    // given as false.
    if (status != 0) return status;
    if (got == 0) break;
    n += std::min(got, kMaxValueUnits - n);
  }
  units[n] = 0;
  // Empty content is a success with given left false and the caller's value untouched.
  if (n == 0) return 0;
  double number = 0;
  UTXMLGetDouble(units, &number, nullptr);
  *value = number;
  *given = true;
  return 0;
}

void Oa12ChartInitOutputContext(Oa12ChartOutputContext *output, Oa12Shape *shape, Oa12ChartRecord *record,
                                Oa12Context *context, HostFunctionTable *host) {
  // Clears without freeing, so a context that still owns blocks has to go through
  // Oa12ChartReleaseOutputContext first.
  std::memset(output, 0, sizeof *output);
  output->hostTable = host;
  output->context = context;
  output->shape = shape;
  output->chartRecord = record;
  output->textStyleId = record ? record->defaultTextStyleId : OA12_CHART_NONE;
  output->valuesNumberFormatId = OA12_CHART_NONE;
  output->bubbleNumberFormatId = OA12_CHART_NONE;
  // Needed after the clearing because the idle state is not all zero: the number format offset,
  // for one, is -1.
  Oa12ChartResetNumData(&output->numericData);
}

void Oa12ChartReleaseOutputContext(Oa12ChartOutputContext *output) {
  FUTFreeImp(&output->textBuffer.handle, reinterpret_cast<void **>(&output->textBuffer.units));
  output->textBuffer.capacity = output->textBuffer.used = 0;
  FUTFreeImp(&output->stringPoints.handle, reinterpret_cast<void **>(&output->stringPoints.points));
  output->stringPoints.capacity = output->stringPoints.count = output->stringPoints.sortedCount = 0;
  Oa12ChartNumericData &data = output->numericData;
  FUTFreeImp(&data.pointsHandle, reinterpret_cast<void **>(&data.points));
  // The reset below keeps the capacity, which is right while the block lives on, so it has to be
  // cleared here along with the block.
  data.pointCapacity = 0;
  Oa12ChartResetNumData(&data);
  Oa12ChartCategoryIndex &index = output->categoryIndex;
  FUTFreeImp(&index.handle, reinterpret_cast<void **>(&index.slots));
  index.slotCount = index.indexed = 0;
}

int16_t Oa12ChartParseRangeFormula(Oa12ChartCellRanges *ranges, const uint16_t *formula,
                                   Oa12ChartOutputContext *output) {
  Oa12Context *c = output ? output->context : nullptr;
  // Returns before the ranges are touched; the other failures below leave a count of 0.
  if (!ranges || !formula || !c || !c->callback) return kOa12ChartNoCallback;
  Oa12ChartRangeRequest request{};
  request.callbackData = c->callbackData;
  request.formula = formula;
  request.chartFlags = output->chartRecord ? output->chartRecord->chartFlags : 0;
  // The host fills the whole record, but the limit belongs to the document's ptCount, so it is
  // carried around the call.
  const uint32_t limit = ranges->cellLimit;
  const uint16_t status = c->callback(OA12_CALLBACK_RANGE_FORMULA, ranges, &request);
  ranges->cellLimit = limit;
  // The record holds twenty ranges, whatever count the host reports.
  if (status == 0) {
    ranges->count = usableCount(*ranges);
    return 0;
  }
  ranges->count = 0;
  return static_cast<int16_t>(status);
}

// Cells the ranges name together, summed in 64 bits and then capped, so the result fits. Ranges of
// 6 and 4 cells with a limit of 8 give 8.
uint32_t Oa12ChartCountRangeCells(const Oa12ChartCellRanges *ranges) {
  if (!ranges) return 0;
  uint64_t total = 0;
  for (uint16_t i = 0; i < usableCount(*ranges); ++i) total += rangeCells(ranges->ranges[i]);
  return static_cast<uint32_t>(std::min<uint64_t>(total, cellCap(*ranges)));
}

// Finds cell n counted down each column, then on to the next column and range, the same order in
// which a strRef numbers its points. In rows 2 to 4 of columns 1 to 2, n = 4 gives row 2 + 4 % 3 =
// 3 and column 1 + 4 / 3 = 2.
bool Oa12ChartRangeCell(const Oa12ChartCellRanges *ranges, uint32_t n, Oa12ChartCellRef *cell) {
  if (!ranges || n >= cellCap(*ranges)) return false;
  uint64_t k = n;
  for (uint16_t i = 0; i < usableCount(*ranges); ++i) {
    const Oa12ChartCellRange &r = ranges->ranges[i];
    const uint64_t cells = rangeCells(r);
    if (k < cells) {
      const uint64_t rows = uint64_t(r.lastRow) - r.firstRow + 1;
      *cell = {r.sheet, static_cast<uint32_t>(r.firstRow + k % rows), static_cast<uint32_t>(r.firstColumn + k / rows)};
      return true;
    }
    // The cells of this range are used up; the remainder counts from the start of the next one.
    // Empty ranges take nothing away.
    k -= cells;
  }
  return false;
}

// Here units is what is wanted on top of the part in use, whereas the point lists below are given
// a total.
int16_t Oa12ChartReserveText(Oa12ChartTextBuffer *text, uint32_t units) {
  return oa12ChartReserve(&text->handle, &text->units, &text->capacity, &text->used, uint64_t(text->used) + units,
                          kTextStep, kMaxTextUnits);
}

int16_t Oa12ChartGrowTextBuffer(Oa12ChartTextBuffer *text) {
  return Oa12ChartReserveText(text, kTextStep);
}

// Returns the offset of the copy, which stays valid when the block moves. For the same reason the
// source should not lie in this buffer: reserving may move it before the copy is made.
uint32_t Oa12ChartAppendText(Oa12ChartTextBuffer *text, const uint16_t *units, uint32_t length) {
  if (Oa12ChartReserveText(text, length + 1) != 0) return OA12_CHART_NONE;
  const uint32_t at = text->used;
  if (length) std::memcpy(text->units + at, units, length * sizeof(uint16_t));
  text->units[at + length] = 0;
  text->used = at + length + 1;
  return at;
}

// Appends the element's text with a terminator and returns its offset. With 100 units in use, a
// text of 5 units gives offset 100, length 5 and 106 in use. Empty content still gives a valid
// offset to an empty string.
uint32_t Oa12ChartReadText(Oa12ChartTextBuffer *text, UTXMLReader *reader, uint32_t *length) {
  if (length) *length = 0;
  const uint32_t at = text->used;
  for (;;) {
    if (!text->handle || uint64_t(text->used) + 2 > text->capacity) {
      if (Oa12ChartGrowTextBuffer(text) != 0) {
        text->used = std::min(at, text->used);
        return OA12_CHART_NONE;
      }
    }
    uint32_t n = 0;
    // The check above guarantees two free units: at least one to read into and one held back for
    // the terminator written after the loop.
    const uint32_t room = text->capacity - text->used - 1;
    // A reader error keeps what was read before it.
    if (UTXMLReadContent(reader, 1, text->units + text->used, room, &n) != 0 || n == 0) break;
    text->used += std::min(n, room);
  }
  text->units[text->used++] = 0;
  if (length) *length = text->used - at - 1;
  return at;
}

void Oa12ChartResetTextBuffer(Oa12ChartTextBuffer *text) {
  text->used = 0;
}

int16_t Oa12ChartGrowStringPoints(Oa12ChartStringPoints *points, uint32_t wanted) {
  // Points are about to be added behind the sorted ones, so the finders must fall back to a linear
  // search until the list is sorted again.
  points->sortedCount = 0;
  return oa12ChartReserve(&points->handle, &points->points, &points->capacity, &points->count, wanted, kPointStep,
                          UINT32_MAX);
}

int16_t Oa12ChartGrowNumPoints(Oa12ChartNumericData *data, uint32_t wanted) {
  data->sortedCount = 0;
  return oa12ChartReserve(&data->pointsHandle, &data->points, &data->pointCapacity, &data->pointCount, wanted,
                          kPointStep, UINT32_MAX);
}

void Oa12ChartResetPointCount(Oa12ChartStringPoints *points) {
  points->count = 0;
  points->sortedCount = 0;
}

// Forgets the content but keeps the block and its capacity for the next series. The format offset
// needs -1 because 0 is a real offset, and ptCount has its own marker because a document may well
// state 0.
void Oa12ChartResetNumData(Oa12ChartNumericData *data) {
  data->numberFormatOffset = -1;
  data->numberFormatLength = 0;
  data->numberFormatId = OA12_CHART_NONE;
  data->ranges.count = 0;
  data->ranges.cellLimit = 0;
  data->pointCount = 0;
  data->sortedCount = 0;
  data->highestIndex = 0;
  data->ptCount = kOa12ChartNoCount;
}

int16_t Oa12ChartParseStrData(Oa12ChartStringPoints *points, Oa12ChartTextBuffer *text, const XmlTagRecord *tag,
                              UTXMLReader *reader, Oa12ChartOutputContext *output) {
  if (!tag || Oa12IsEndTag(*tag)) return 0;
  StrCacheReader cache(points, text, tag->elementId == kChartTagMultiLvlStrRef, output);
  return cache.read(reader);
}

// The point being read sits at points[pointCount] and is counted only when its pt ends, so a read
// that breaks off leaves no half-filled point in the list. Nothing is reset here; points are added
// to what the caller left.
int16_t Oa12ChartParseNumData(Oa12ChartNumericData *data, Oa12ChartTextBuffer *text, const XmlTagRecord *tag,
                              UTXMLReader *reader, Oa12ChartOutputContext *output) {
  if (!tag || Oa12IsEndTag(*tag)) return 0;
  uint32_t ptDepth = 0;  // the depth of the open pt, 0 when none is open
  const auto onStart = [&](const XmlTagRecord &t, uint32_t depth) -> int32_t {
    if (t.namespaceGroup != kOa12GroupChart) return 0;
    switch (t.elementId) {
      case kChartTagF: {
        bool resolved = false;
        // Whether the host resolved it is not needed: numeric cells are not expanded into points,
        // the ranges just stay in data.
        return readFormula(&data->ranges, text, reader, output, &resolved);
      }
      case kChartTagFormatCode: {
        uint32_t length = 0;
        const uint32_t at = Oa12ChartReadText(text, reader, &length);
        if (at == OA12_CHART_NONE) return kOa12ChartNoMemory;
        // The cast cannot turn negative, as the text store is limited to 0x40000000 units.
        data->numberFormatOffset = static_cast<int32_t>(at);
        data->numberFormatLength = length;
        return 0;
      }
      case kChartTagPtCount:
        if (Oa12AttrUnsigned(reader, kOa12GroupChart, "val", &data->ptCount)) data->ranges.cellLimit = data->ptCount;
        return 0;
      case kChartTagPt: {
        if (ptDepth != 0) return 0;  // a pt inside a pt is not a point of its own
        if (Oa12ChartGrowNumPoints(data, data->pointCount + 1) != 0) return kOa12ChartNoMemory;
        Oa12ChartNumericPoint &p = data->points[data->pointCount];
        std::memset(&p, 0, sizeof p);
        // A pt without an idx still counts as a point, but carries no indexed flag and does not
        // affect highestIndex.
        if (Oa12AttrUnsigned(reader, kOa12GroupChart, "idx", &p.idx)) {
          p.flags = kOa12ChartPointIndexed;
          data->highestIndex = std::max(data->highestIndex, p.idx);
        }
        ptDepth = depth;
        return 0;
      }
      case kChartTagV:
        return ptDepth != 0 ? readValue(reader, data->points[data->pointCount]) : 0;
      default:
        return 0;
    }
  };
  return oa12ChartReadContent(reader, onStart, [&](const XmlTagRecord &t, uint32_t depth) -> int32_t {
    // Only the end at the depth where the point was opened closes it. For a pt opened at depth 4,
    // the end of a pt nested at depth 5 is ignored.
    if (ptDepth == depth && isChart(t, kChartTagPt)) {
      ++data->pointCount;
      ptDepth = 0;
    }
    return 0;
  });
}

int16_t Oa12ChartSortNumPoints(Oa12ChartNumericData *data) {
  // A stable sort keeps points of equal idx in document order, so the binary search finds the same
  // first match as the linear one.
  if (data->pointCount > 1)
    std::stable_sort(data->points, data->points + data->pointCount,
                     [](const Oa12ChartNumericPoint &a, const Oa12ChartNumericPoint &b) { return a.idx < b.idx; });
  data->sortedCount = data->pointCount;
  return 0;
}

// Moves the points themselves, so positions taken before the sort no longer name the same points.
void Oa12ChartSortStrPoints(Oa12ChartStringPoints *points) {
  if (points->count > 1)
    std::stable_sort(points->points, points->points + points->count,
                     [](const Oa12ChartStringPoint &a, const Oa12ChartStringPoint &b) { return a.idx < b.idx; });
  points->sortedCount = points->count;
}

// Position of the first point with that idx, or -1. The binary search is used only while
// sortedCount covers the whole list.
int32_t Oa12ChartFindNumPoint(uint32_t idx, const Oa12ChartNumericData *data) {
  const Oa12ChartNumericPoint *begin = data->points, *end = data->points + data->pointCount;
  const Oa12ChartNumericPoint *at =
      data->sortedCount == data->pointCount && data->pointCount > 0
          ? std::lower_bound(begin, end, idx, [](const Oa12ChartNumericPoint &p, uint32_t v) { return p.idx < v; })
          : std::find_if(begin, end, [idx](const Oa12ChartNumericPoint &p) { return p.idx == idx; });
  // lower_bound stops at the first idx not below the wanted one: among 0, 2, 5 a search for 3
  // stops at 5, so equality has to be checked too.
  return at != end && at->idx == idx && at - begin <= INT32_MAX ? static_cast<int32_t>(at - begin) : -1;
}

// Looks only from start onwards, which lets a caller skip earlier points; the result still counts
// from the beginning of the list, not from start.
uint32_t Oa12ChartFindStrPoint(uint32_t idx, uint32_t start, const Oa12ChartStringPoints *points) {
  if (start >= points->count) return OA12_CHART_NONE;
  const Oa12ChartStringPoint *begin = points->points + start, *end = points->points + points->count;
  const Oa12ChartStringPoint *at =
      points->sortedCount == points->count
          ? std::lower_bound(begin, end, idx, [](const Oa12ChartStringPoint &p, uint32_t v) { return p.idx < v; })
          : std::find_if(begin, end, [idx](const Oa12ChartStringPoint &p) { return p.idx == idx; });
  return at != end && at->idx == idx ? static_cast<uint32_t>(at - points->points) : OA12_CHART_NONE;
}
