// The category block of each series and the chart-wide category table: the
// first series of an output keeps every category in its place (repeats and
// blanks included), later series add only categories not yet recorded. The
// axis and legend output write the table as their label cells.
#include <cstring>

#include "oa12_chart_ids.h"
#include "oa12_chart_internal.h"
#include "oa12_parse_loop.h"

namespace {

// The six records nest: 1153 and 1154 enclose the whole block, 1155 and 1156 the values, 1157 and
// 1158 the labels. Oa12ChartOutputCategories writes the closing records on its failure path too,
// so the brackets balance whatever happens to the read.
constexpr uint32_t kCategoriesBegin = 1153;
constexpr uint32_t kCategoriesEnd = 1154;
constexpr uint32_t kCategoryValues = 1155;
constexpr uint32_t kCategoryValuesEnd = 1156;
constexpr uint32_t kCategoryLabels = 1157;
constexpr uint32_t kCategoryLabelsEnd = 1158;
constexpr uint32_t kPointTextStyle = 1163;
constexpr uint32_t kCategoryStep = 16;
// A power of two, and catchUp only ever doubles it, so slotCount - 1 can serve as the bit mask in
// probe.
constexpr uint32_t kMinIndexSlots = 64;

// A category as compared for duplicates; text is terminated.
struct Key {
  Oa12ChartCategoryCell cell{};
  // Set for text keys alone. hashOf, same and add read it just when the kind is
  // OA12_CATEGORY_TEXT, so the other keys may leave it null.
  const uint16_t *text = nullptr;
};

const uint16_t kNoText[1] = {0};

// An offset outside the buffer reads as the empty text, which spares hashOf and same a null test.
// For kinds other than text the result has no meaning and is not looked at.
const uint16_t *entryText(const Oa12ChartRecord &r, const Oa12ChartCategoryCell &c) {
  return c.textOffset < r.textBuffer.used && r.textBuffer.units ? r.textBuffer.units + c.textOffset : kNoText;
}

// Doubles are compared by their bits, so that equality agrees with the hash: 0.0 and -0.0 are two
// categories, and a NaN equals another NaN of the same bits.
uint64_t valueBits(const Oa12ChartCategoryCell &c) {
  if (c.numberKind != OA12_CHART_NUMBER_DOUBLE) return c.value.integer;
  uint64_t bits = 0;
  std::memcpy(&bits, &c.value.number, sizeof bits);
  return bits;
}

// Xor, then multiply, with the product wrapping modulo 2^64. Each call takes in a whole value, not
// single bytes.
uint64_t mix(uint64_t h, uint64_t v) {
  return (h ^ v) * 0x100000001B3ull;
}

// May use only fields that same() compares, or equal keys would start at different slots and probe
// would miss the repeat. The number format is left out of both.
uint64_t hashOf(const Oa12ChartCategoryCell &c, const uint16_t *text) {
  uint64_t h = mix(0xCBF29CE484222325ull, c.kind);
  switch (c.kind) {
    case OA12_CATEGORY_CELL:
      return mix(mix(mix(h, c.sheet), c.row), c.column);
    case OA12_CATEGORY_NUMBER:
    case OA12_CATEGORY_EMPTY:
      return mix(mix(h, c.numberKind), valueBits(c));
    case OA12_CATEGORY_TEXT:
      for (const uint16_t *u = text; *u; ++u) h = mix(h, *u);
      return h;
    default:
      return h;
  }
}

// The number format does not count: a number already recorded under one format is a repeat under
// another, and the entry added first keeps its own format.
bool same(const Oa12ChartCategoryCell &a, const uint16_t *aText, const Oa12ChartCategoryCell &b,
          const uint16_t *bText) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case OA12_CATEGORY_CELL:
      return a.sheet == b.sheet && a.row == b.row && a.column == b.column;
    case OA12_CATEGORY_NUMBER:
    case OA12_CATEGORY_EMPTY:
      return a.numberKind == b.numberKind && valueBits(a) == valueBits(b);
    case OA12_CATEGORY_TEXT:
      return _UTwstrcmp(aText, bText) == 0;
    default:
      // Blank cells carry nothing to tell them apart, so they are all equal, and a series that
      // drops repeats adds at most one of them.
      return true;
  }
}

// The slot of the index holding an entry equal to the key, or the empty slot
// where the probe for it ends.
uint32_t probe(const Oa12ChartRecord &r, const Oa12ChartCategoryIndex &index, const Oa12ChartCategoryCell &cell,
               const uint16_t *text) {
  // The mask needs a slot count that is a power of two and not zero, so catchUp must have
  // succeeded before any probe.
  const uint32_t mask = index.slotCount - 1;
  uint32_t slot = static_cast<uint32_t>(hashOf(cell, text)) & mask;
  // Linear probing that wraps at the end: with 64 slots, slot 63 is followed by slot 0. The array
  // is at most half full, so the walk meets an empty slot at the latest.
  for (; index.slots[slot] != 0; slot = (slot + 1) & mask) {
    // Slots hold the entry number plus one, which leaves 0 free to mean empty.
    const Oa12ChartCategoryCell &c = r.categories[index.slots[slot] - 1];
    if (same(cell, text, c, entryText(r, c))) break;
  }
  return slot;
}

// The dedup index: the first table entry of each key hashed into a slot
// array kept at most half full, caught up with the table before each lookup.
// Repeats stay out of it, or the blank cells of a long series, which all hash
// alike, would make every probe walk them all.
bool catchUp(Oa12ChartOutputContext *o) {
  const Oa12ChartRecord &r = *o->chartRecord;
  Oa12ChartCategoryIndex &index = o->categoryIndex;
  // Twice the entries plus one, rounded up to a power of two: 31 entries need 64 slots, 32 entries
  // need 66 and so get 128.
  uint64_t wanted = kMinIndexSlots;
  while (wanted < 2 * (uint64_t(r.categoryCount) + 1)) wanted *= 2;
  // Either the table has become shorter than what was indexed, or the slots are too few. Both call
  // for a rebuild from entry 0, because a slot depends on the mask and entries are not removed
  // singly.
  if (index.indexed > r.categoryCount || index.slotCount < wanted) {
    FUTFreeImp(&index.handle, reinterpret_cast<void **>(&index.slots));
    // Cleared before the allocation: if that fails, the next call sees slotCount below wanted and
    // tries again.
    index.slotCount = index.indexed = 0;
    void *slots = nullptr;
    if (FUTAllocImp(&index.handle, &slots, static_cast<uint32_t>(wanted * sizeof(uint32_t))) != 0) return false;
    index.slots = static_cast<uint32_t *>(slots);
    std::memset(index.slots, 0, wanted * sizeof(uint32_t));
    index.slotCount = static_cast<uint32_t>(wanted);
  }
  for (; index.indexed < r.categoryCount; ++index.indexed) {
    const Oa12ChartCategoryCell &c = r.categories[index.indexed];
    const uint32_t slot = probe(r, index, c, entryText(r, c));
    if (index.slots[slot] == 0) index.slots[slot] = index.indexed + 1;
  }
  return true;
}

// Without memory for the index the table is searched entry by entry, which gives the same answer,
// only slower.
bool recorded(Oa12ChartOutputContext *o, const Key &key) {
  const Oa12ChartRecord &r = *o->chartRecord;
  if (!r.categories) return false;
  if (!catchUp(o)) {
    for (uint32_t i = 0; i < r.categoryCount; ++i)
      if (same(key.cell, key.text, r.categories[i], entryText(r, r.categories[i]))) return true;
    return false;
  }
  const Oa12ChartCategoryIndex &index = o->categoryIndex;
  return index.slots[probe(r, index, key.cell, key.text)] != 0;
}

// Appends the category (its text copied into the chart's text buffer) unless
// `dedup` finds it recorded already.
int16_t add(Oa12ChartOutputContext *o, Key key, bool dedup) {
  // With dedup off the index is not touched. Entries added that way are picked up by catchUp at
  // the next lookup.
  if (dedup && recorded(o, key)) return 0;
  Oa12ChartRecord &r = *o->chartRecord;
  // The text goes in before the cell that refers to it, so a cell that cannot be added must give
  // the text's space back.
  const uint32_t textMark = r.textBuffer.used;
  if (key.cell.kind == OA12_CATEGORY_TEXT) {
    // The key's text lies in the output context's text buffer, not in the chart's, so growth of
    // the destination cannot move the source.
    key.cell.textOffset = Oa12ChartAppendText(&r.textBuffer, key.text, _UTwstrlen(key.text));
    if (key.cell.textOffset == OA12_CHART_NONE) return kOa12ChartNoMemory;
  }
  uint16_t at = 0;
  if (Oa12ChartAddCategoryCell(&at, o) != 0) {
    r.textBuffer.used = textMark;
    return kOa12ChartNoMemory;
  }
  // The array is indexed only now, after the call that may have replaced it while growing.
  r.categories[at] = key.cell;
  return 0;
}

Key numberKey(uint16_t kind, uint16_t numberKind, Oa12ChartNumberValue value, uint32_t numberFormatId) {
  Key k;
  k.cell.kind = kind;
  k.cell.numberKind = numberKind;
  k.cell.value = value;
  k.cell.numberFormatId = numberFormatId;
  return k;
}

// The category element of the series, read again from its saved start into
// the output context's caches; the kinds of cache found go to *kinds.
int16_t readCategories(UTXMLReader *reader, Oa12ChartOutputContext *o, uint32_t *kinds) {
  // The reader is in the middle of other work. Its place is saved here, and the way back is taken
  // even when reading the categories fails; the read's own error is then the one reported.
  XmlReaderState resume{};
  int16_t status = UTXMLGetStateInfo(reader, &resume);
  if (status == 0) status = UTXMLRestoreStateInfo(reader, &o->categoryState);
  const auto onStart = [&](const XmlTagRecord &tag, uint32_t) -> int32_t {
    if (tag.namespaceGroup != kOa12GroupChart) return 0;
    const uint32_t before = o->stringPoints.count;
    int16_t read = 0;
    switch (tag.elementId) {
      case kChartTagNumRef:
      case kChartTagNumLit:
        read = Oa12ChartParseNumData(&o->numericData, &o->textBuffer, &tag, reader, o);
        *kinds |= tag.elementId == kChartTagNumRef ? kOa12CacheNumRef : kOa12CacheNumLit;
        break;
      case kChartTagStrRef:
      case kChartTagStrLit:
      case kChartTagMultiLvlStrRef:
        read = Oa12ChartParseStrData(&o->stringPoints, &o->textBuffer, &tag, reader, o);
        if (tag.elementId == kChartTagMultiLvlStrRef) *kinds |= kOa12CacheMultiLevel;
        if (tag.elementId == kChartTagStrLit) *kinds |= kOa12CacheStrLit;
        // A strRef counts only if it brought points. One with an empty cache leaves kinds unset,
        // and the caller then numbers the points 1, 2, ... instead.
        if (tag.elementId == kChartTagStrRef && o->stringPoints.count > before) *kinds |= kOa12CacheStrRef;
        break;
      default:
        return 0;
    }
    return read != 0 ? read : kOa12ChartConsumed;
  };
  if (status == 0) status = oa12ChartReadContent(reader, onStart);
  const int16_t back = UTXMLRestoreStateInfo(reader, &resume);
  // Lookups by point index over the caches from here on.
  Oa12ChartSortNumPoints(&o->numericData);
  Oa12ChartSortStrPoints(&o->stringPoints);
  return status != 0 ? status : back;
}

// Linear search in which the first entry for an index wins. Negative indices are passed over
// before the cast, which would turn -1 into 4294967295.
Oa12ChartLabelEntry *labelEntry(const Oa12ChartLabelRecord *labels, uint32_t idx) {
  for (uint32_t i = 0; i < labels->entryCount; ++i)
    if (labels->entries[i].idx >= 0 && static_cast<uint32_t>(labels->entries[i].idx) == idx) return &labels->entries[i];
  return nullptr;
}

void putTextStyle(Oa12ChartOutputContext *o, uint32_t id) {
  o->hostTable->HostPutProperty(kPointTextStyle, 4, &id, o->context->hostWord1, o->context->hostWord2);
}

}  // namespace

// Appends one zeroed cell and reports its index. When the table is full or cannot grow, the count
// and *index stay as they were.
int16_t Oa12ChartAddCategoryCell(uint16_t *index, Oa12ChartOutputContext *o) {
  Oa12ChartRecord &r = *o->chartRecord;
  if (r.categoryCount >= OA12_CHART_MAX_CATEGORIES) return kOa12ChartNoMemory;
  if (oa12ChartReserve(&r.categoriesHandle, &r.categories, &r.categoryCapacity, &r.categoryCount,
                       uint64_t(r.categoryCount) + 1, kCategoryStep, OA12_CHART_MAX_CATEGORIES) != 0)
    return kOa12ChartNoMemory;
  std::memset(&r.categories[r.categoryCount], 0, sizeof(Oa12ChartCategoryCell));
  if (index) *index = r.categoryCount;
  ++r.categoryCount;
  return 0;
}

// References are checked for repeats even in the first series, unlike the other kinds. Two cells
// with equal contents still differ here, since only sheet, row and column are compared.
int16_t Oa12ChartAddCategoryRef(const Oa12ChartCellRef *cell, uint32_t numberFormatId, Oa12ChartOutputContext *o) {
  Key k;
  k.cell.kind = OA12_CATEGORY_CELL;
  k.cell.numberFormatId = numberFormatId;
  k.cell.sheet = cell->sheet;
  k.cell.row = cell->row;
  k.cell.column = cell->column;
  return add(o, k, true);
}

// Chooses the entry for point idx in the same order as Oa12ChartOutputDataCell chooses its cell:
// numeric caches first, references before cached values, then text. The caches must still hold
// this series' sorted categories.
int16_t Oa12ChartRecordCategory(uint32_t idx, uint32_t kinds, Oa12ChartOutputContext *o) {
  if (!o->chartRecord) return 0;
  // Only the first series of an output keeps repeated categories.
  const bool dedup = (o->chartRecord->outputFlags & OA12_CHART_OUT_CATEGORIES_RECORDED) != 0;
  Oa12ChartNumberValue position{};
  // Positions count from 1: point 0 gets 1.
  position.integer = idx + 1;
  if (kinds & (kOa12CacheNumRef | kOa12CacheNumLit)) {
    const Oa12ChartNumericData &data = o->numericData;
    if (data.ranges.count && oa12ChartCellRefs(o)) {
      Oa12ChartCellRef cell{};
      return Oa12ChartRangeCell(&data.ranges, idx, &cell) ? Oa12ChartAddCategoryRef(&cell, data.numberFormatId, o) : 0;
    }
    const int32_t at = Oa12ChartFindNumPoint(idx, &data);
    if (at >= 0 && data.points[at].kind != OA12_CHART_NUMBER_NONE)
      return add(o, numberKey(OA12_CATEGORY_NUMBER, data.points[at].kind, data.points[at].value, data.numberFormatId),
                 dedup);
    // A literal cache without this point stands for its position, so point 4 is recorded as the
    // number 5. Series without any categories come here too, because Oa12ChartOutputCategories
    // passes them as kOa12CacheNumLit.
    if (kinds & kOa12CacheNumLit)
      return add(o, numberKey(OA12_CATEGORY_NUMBER, OA12_CHART_NUMBER_U32, position, data.numberFormatId), dedup);
    // The position is stored as the value, which keeps gaps at different points distinct while the
    // same gap in a later series counts as a repeat.
    return add(o, numberKey(OA12_CATEGORY_EMPTY, OA12_CHART_NUMBER_NONE, position, OA12_CHART_NONE), dedup);
  }
  if (!(kinds & (kOa12CacheStrRef | kOa12CacheStrLit | kOa12CacheMultiLevel))) return 0;
  const Oa12ChartStringPoints &points = o->stringPoints;
  // Takes the first string point of the index. A category with several levels therefore gets one
  // entry, made from its first point.
  const uint32_t at = Oa12ChartFindStrPoint(idx, 0, &points);
  Key k;
  k.cell.numberFormatId = OA12_CHART_NONE;
  if (at != OA12_CHART_NONE) {
    const Oa12ChartStringPoint &p = points.points[at];
    if ((p.flags & OA12_CHART_POINT_CELL) && oa12ChartCellRefs(o)) {
      const Oa12ChartCellRef cell{p.sheet, p.row, p.column};
      return Oa12ChartAddCategoryRef(&cell, OA12_CHART_NONE, o);
    }
    if ((p.flags & OA12_CHART_POINT_TEXT) && p.textOffset < o->textBuffer.used) {
      k.cell.kind = OA12_CATEGORY_TEXT;
      k.text = o->textBuffer.units + p.textOffset;
      return add(o, k, dedup);
    }
  }
  // No point, or one without text: a blank cell keeps the later labels in place.
  k.cell.kind = OA12_CATEGORY_BLANK;
  return add(o, k, dedup);
}

// Writes the block for one series: refills the caches, then sends the text styles, the values and
// the labels, and adds each point to the chart-wide table along with its label.
int16_t Oa12ChartOutputCategories(Oa12ChartLabelRecord *labels, Oa12ChartGroupRecord *group, UTXMLReader *reader,
                                  Oa12ChartOutputContext *o) {
  oa12ChartDrawingRecord(o, kCategoriesBegin);
  // Whatever the series' values left in the caches is not its categories.
  Oa12ChartResetNumData(&o->numericData);
  Oa12ChartResetPointCount(&o->stringPoints);
  Oa12ChartResetTextBuffer(&o->textBuffer);
  uint32_t kinds = 0;
  int16_t status = 0;
  if (o->pointCount != 0 && (o->seriesFlags & kOa12SeriesHasCategories)) status = readCategories(reader, o, &kinds);
  // Without categories the points are numbered 1, 2, ...
  const bool categories = kinds != 0;
  // From here on kinds only selects the numbering in the cell writers, while `categories`
  // remembers whether the series really had any.
  if (!categories) kinds = kOa12CacheNumLit;

  if (labels && labels->entries && labels->entryCount > 0) {
    // With label entries there is one style record per point, in point order: the entry's own
    // style where it has text properties, else the common one.
    for (uint32_t p = 0; p < o->pointCount; ++p) {
      Oa12ChartLabelEntry *e = labelEntry(labels, p);
      putTextStyle(o, e && (e->entryFlags & kOa12LabelEntryTextProps)
                          ? Oa12ChartDefineTextStyle(kOa12ChartTextPlain, &e->textPropertiesBody, o)
                          : o->textStyleId);
    }
  } else if (o->textStyleId != OA12_CHART_NONE) {
    putTextStyle(o, o->textStyleId);
  }

  oa12ChartDrawingRecord(o, kCategoryValues);
  for (uint32_t p = 0; p < o->pointCount; ++p) {
    if (kinds & (kOa12CacheStrRef | kOa12CacheStrLit)) {
      // Text categories stand at the positions 1, 2, ...
      const uint32_t k = p + 1;
      oa12ChartCellBegin(o);
      o->hostTable->HostPutNumber(OA12_CHART_NUMBER_U32, 0, &k, o->context->hostWord1, o->context->hostWord2);
      oa12ChartCellEnd(o);
    } else {
      Oa12ChartOutputDataCell(p, kinds, OA12_CHART_NONE, OA12_CHART_NONE, o);
    }
  }
  oa12ChartDrawingRecord(o, kCategoryValuesEnd);
  oa12ChartDrawingRecord(o, kCategoryLabels);
  // The labels stay empty and the recorded flags unset, so the next series still counts as the
  // first.
  if (status != 0) {
    oa12ChartDrawingRecord(o, kCategoryLabelsEnd);
    oa12ChartDrawingRecord(o, kCategoriesEnd);
    return status;
  }
  for (uint32_t p = 0; p < o->pointCount; ++p) {
    if (categories) {
      Oa12ChartOutputDataCell(p, kinds, OA12_CHART_NONE, OA12_CHART_NONE, o);
    } else {
      Oa12ChartOutputLabelCell(OA12_CHART_NONE, p + 1, OA12_CHART_NONE, o);
    }
    // A full table or a failed growth leaves this category out; the cells go on.
    Oa12ChartRecordCategory(p, kinds, o);
  }
  if (group) group->groupFlags |= OA12_GROUP_CATEGORIES_RECORDED;
  // Set after the loop, because Oa12ChartRecordCategory reads this flag for each point. Set
  // earlier, it would make the first series drop its own repeats.
  if (o->chartRecord) o->chartRecord->outputFlags |= OA12_CHART_OUT_CATEGORIES_RECORDED;
  oa12ChartDrawingRecord(o, kCategoryLabelsEnd);
  oa12ChartDrawingRecord(o, kCategoriesEnd);
  return 0;
}

// Result in whole degrees, 0 without text data. A text direction with a case below wins over any
// rotation angle.
int32_t Oa12ChartGetTextRotation(const Oa12TextData *text) {
  if (!text) return 0;
  if (text->textFlags & OA12_TEXT_DIRECTION) {
    switch (text->textDirection) {
      case 1:
      case 3:
      case 4:
      case 6:
      case 7:
        return 90;
      case 5:
        return -90;
      default:
        break;
    }
  }
  const int32_t r = (text->textFlags & OA12_TEXT_ROTATION) ? text->bodyRotation : text->textXfrm.rot;
  // These two values mean no rotation here. Left to the division, -60000000 would come out as
  // -1000 % 360 = -280.
  if (r == 0 || r == -60000000 || r == -120000000) return 0;
  // The angle is in 60000ths of a degree, and the sign is kept: 5400000 gives 90, -2700000 gives
  // -45.
  return (r / 60000) % 360;
}
