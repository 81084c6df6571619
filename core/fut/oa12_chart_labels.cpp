// The data labels of a series in the output pass: the settings of a dLbls for
// every label of the series (what to show, position, number format, shape and
// text properties) and its dLbl exceptions, one label entry per point. The
// series end writes them.
#include <cstring>

#include "oa12_chart_ids.h"
#include "oa12_chart_internal.h"
#include "oa12_parse.h"
#include "oa12_text.h"

namespace {

constexpr uint32_t kEntryStep = 4;
// The cap is handed to oa12ChartReserve with the new entry count; a dLbl that gets no room ends
// with kOa12ChartNoMemory.
constexpr uint64_t kMaxEntries = 0xFFFFFF;

// Entry words.
constexpr uint32_t kManualLayout = 0x200;
constexpr uint32_t kOwnText = 0x800000;
constexpr uint32_t kRotated = 0x10000000;

const Oa12Keyword kPointPositions[] = {{"b", 256}, {"bestFit", 1}, {"ctr", 16}, {"inBase", 8}, {"inEnd", 2},
                                       {"l", 32},  {"outEnd", 4},  {"r", 64},   {"t", 128}};

// The label flags of the show elements of a dLbls, and the entry words of
// those of a dLbl (delete among them).
struct Show {
  uint32_t element;
  uint32_t seriesBit;
  uint32_t entryBit;
};
// A zero bit marks a level at which the element has no flag: showLeaderLines leaves a dLbl entry
// unchanged, and delete adds nothing to the series flags because child() records it in the label
// record's flagWord.
constexpr Show kShows[] = {{kChartTagShowVal, 0x1, 0x10000},
                           {kChartTagShowPercent, 0x2, 0x20000},
                           {kChartTagShowCatName, 0x4, 0x40000},
                           {kChartTagShowSerName, 0x10000, 0x80000},
                           {kChartTagShowBubbleSize, 0x20000, 0x100000},
                           {kChartTagShowLeaderLines, 0x10000000, 0},
                           {kChartTagDelete, 0, 0x80000000u}};

const Show *show(uint32_t element) {
  for (const Show &s : kShows)
    if (s.element == element) return &s;
  return nullptr;
}

}  // namespace

// Returns 0 for an element outside kShows and for delete alike, so 0 means only that there is no
// series flag to set.
uint32_t oa12ChartLabelShowBit(uint32_t element) {
  const Show *s = show(element);
  return s ? s->seriesBit : 0;
}

namespace {

// A body that sets a vertical kind or turns its text gives its label a
// rotation of its own.
void takeRotation(Oa12ChartLabelEntry &e, const Oa12TextData &body) {
  const int32_t rotation = Oa12ChartGetTextRotation(&body);
  // With the direction flag set, even a rotation of 0 is stored and marked kRotated; without it, 0
  // means that the body asks for nothing and the entry stays as it was.
  if (!(body.textFlags & OA12_TEXT_DIRECTION) && rotation == 0) return;
  e.entryWord |= kRotated;
  e.rotation = rotation;
}

// Handles the tags of one dLbls through two callbacks: child() for the series level and
// pointChild() for the inside of a dLbl. Both use the same return values: 0 lets the read go on,
// so the element's own children arrive at the same callback; kOa12ChartConsumed says that the
// element has been read through its end tag; anything else is a failure passed up. The record,
// shape and context belong to the caller and must outlive the reader.
class LabelReader {
 public:
  LabelReader(Oa12ChartLabelRecord *labels, Oa12Shape *shape, UTXMLReader *reader, Oa12ChartOutputContext *o)
      : l_(*labels), shape_(shape), x_(reader), o_(o), c_(o->context) {}

  int16_t read() {
    return oa12ChartReadContent(x_, [&](XmlTagRecord &tag, uint32_t) -> int32_t { return child(tag); });
  }

 private:
  // A text body read afresh into `body`, through its end tag.
  int32_t readBody(const XmlTagRecord &tag, Oa12TextData *body, int16_t kind) {
    // Clearing first lets a repeated body replace the earlier one, so the target must already be a
    // valid or zeroed text body.
    Oa12DestroyTextData(body);
    const int16_t status = oa12ChartParsePushed(tag, c_, [&] { return Oa12ParseTXBODY(x_, body, kind, c_); });
    return status != 0 ? status : kOa12ChartConsumed;
  }

  int32_t child(XmlTagRecord &tag) {
    if (tag.namespaceGroup != kOa12GroupChart) return oa12ChartSkipChild(tag, x_);
    if (const Show *s = show(tag.elementId)) {
      if (!oa12ChartValBoolean(x_, true)) return 0;
      if (s->element == kChartTagDelete) {
        l_.flagWord |= kOa12LabelsDeleted;
      } else {
        // Flags are only ORed in: a false val sets nothing, and it does not clear a bit that was
        // set before.
        o_->labelFlags |= s->seriesBit;
      }
      return 0;
    }
    Oa12Text val;
    switch (tag.elementId) {
      case kChartTagDLblPos:
        // Set before the val is looked at, so a dLblPos without a val still counts as taken.
        o_->seriesFlags |= kOa12SeriesLabelPositionTaken;
        if (oa12ChartVal(x_, &val)) o_->labelFlags |= oa12ChartLabelPosition(val);
        return 0;
      case kChartTagNumFmt:
        // The chart-group attribute wins; the main-group one is asked for only when the first is
        // not found.
        if (Oa12GetAttr(x_, kOa12GroupChart, "formatCode", &val) || Oa12GetAttr(x_, kOa12GroupMain, "formatCode", &val))
          l_.numberFormatId = Oa12ChartDefineNumberFormat(val.length, val.units, c_, o_->hostTable);
        return oa12ChartSkipChild(tag, x_);
      case kChartTagSpPr:
        return oa12ChartShapeChild(tag, x_, shape_, c_);
      case kChartTagTxPr:
        return readBody(tag, &l_.textBody, 0);
      case kChartTagDLbl:
        return pointLabel();
      // These are skipped whole instead of answered with 0, because their children would then come
      // to this switch: an spPr inside leaderLines would be read into the label shape.
      case kChartTagSeparator:
      case kChartTagLeaderLines:
      case kChartTagExtLst:
        return oa12ChartSkipChild(tag, x_);
      default:
        return 0;
    }
  }

  // A dLbl: one more entry, grown with the others and counted once it is
  // there, so that the series end finds every entry it counts.
  int32_t pointLabel() {
    if (oa12ChartReserve(&l_.entriesHandle, &l_.entries, &l_.entryCapacity, &l_.entryCount, uint64_t(l_.entryCount) + 1,
                         kEntryStep, kMaxEntries) != 0)
      return kOa12ChartNoMemory;
    // The entry is kept as an index and looked up again for each tag, since the reserve gets the
    // address of the array pointer and may change it.
    const uint32_t at = l_.entryCount++;
    // Zeroing gives readBody() empty bodies to destroy and strRef a point count of 0. The idx then
    // becomes -1 for "none read", because 0 is a valid point.
    std::memset(&l_.entries[at], 0, sizeof(Oa12ChartLabelEntry));
    l_.entries[at].idx = -1;
    // True between the start and end tags of tx. It tells a rich body from a txPr, which has the
    // same element id, and it starts out false for each dLbl.
    bool inText = false;
    const int16_t status = oa12ChartReadContent(
        x_, [&](XmlTagRecord &tag, uint32_t) -> int32_t { return pointChild(l_.entries[at], tag, &inText); },
        [&](const XmlTagRecord &tag, uint32_t) -> int32_t {
          if (oa12ChartIs(tag, kChartTagTx)) inText = false;
          return 0;
        });
    return status != 0 ? status : kOa12ChartConsumed;
  }

  int32_t pointChild(Oa12ChartLabelEntry &e, XmlTagRecord &tag, bool *inText) {
    if (tag.namespaceGroup != kOa12GroupChart) return oa12ChartSkipChild(tag, x_);
    if (const Show *s = show(tag.elementId)) {
      // Only a val that says true counts here.
      if (s->entryBit && oa12ChartValTrue(x_)) {
        // A true delete comes through here as well, so a deleted label also marks the series as
        // having labels with their own settings.
        l_.flagWord |= kOa12LabelsOwnSettings;
        e.entryWord |= s->entryBit;
      }
      return 0;
    }
    Oa12Text val;
    switch (tag.elementId) {
      case kChartTagIdx: {
        int32_t idx = -1;
        // A val that does not read as a number keeps the idx the entry already has, at first -1.
        if (oa12ChartValDecimal(x_, &idx)) e.idx = idx;
        return 0;
      }
      case kChartTagTx:
        l_.flagWord |= kOa12LabelsOwnText;
        e.entryFlags |= kOa12LabelEntryTx;
        // Set for tx itself, so that text taken from a strRef is marked too, not just a rich body.
        e.entryWord |= kOwnText;
        *inText = true;
        return 0;
      case kChartTagRich: {  // txPr too: the same text-body id
        const bool rich = *inText;
        const int32_t status = readBody(tag, rich ? &e.richBody : &e.textPropertiesBody, rich ? 1 : 0);
        // A failed body returns before its flags are set, so kOa12LabelEntryRich and
        // kOa12LabelEntryTextProps are set only once a body has been read.
        if (status != kOa12ChartConsumed) return status;
        if (rich) {
          e.entryFlags |= kOa12LabelEntryRich;
          e.entryWord |= kOwnText;
        } else {
          l_.flagWord |= kOa12LabelsOwnTextProps;
          e.entryFlags |= kOa12LabelEntryTextProps;
        }
        takeRotation(e, rich ? e.richBody : e.textPropertiesBody);
        return status;
      }
      case kChartTagStrRef: {
        if (!*inText) return 0;
        Oa12ChartStringPoints &points = o_->stringPoints;
        const uint32_t before = points.count;
        const int16_t status = Oa12ChartParseStrData(&points, &o_->textBuffer, &tag, x_, o_);
        // The entries share one pool of points, and each holds a start and a count into it. With 5
        // points there before and 3 added, the entry gets start 5 and count 8 - 5 = 3. A second
        // strRef in the same dLbl that adds 2 keeps start 5 and makes the count 10 - 5 = 5. If
        // nothing was added, the count stays 0.
        if (e.stringPointCount == 0) e.firstStringPoint = before;
        if (points.count > e.firstStringPoint) e.stringPointCount = points.count - e.firstStringPoint;
        return status != 0 ? status : kOa12ChartConsumed;
      }
      case kChartTagLayout: {
        int32_t rect[4] = {};
        uint32_t flags = 0;
        const int16_t status = Oa12ChartParseLayout(rect, &flags, &tag, x_, o_);
        // The entry learns only that the layout set some flag; the rectangle stays local to this
        // case.
        if (flags != 0) e.entryWord |= kManualLayout;
        return status != 0 ? status : kOa12ChartConsumed;
      }
      case kChartTagDLblPos:
        if (oa12ChartVal(x_, &val))
          if (const Oa12Keyword *k = Oa12FindKeyword(kPointPositions, val)) {
            l_.flagWord |= kOa12LabelsOwnSettings;
            e.entryWord |= k->value;
          }
        return 0;
      case kChartTagSpPr:
      case kChartTagNumFmt:
      case kChartTagShowLegendKey:
      case kChartTagLeaderLines:
      case kChartTagSeparator:
      case kChartTagExtLst:
        return oa12ChartSkipChild(tag, x_);
      default:
        return 0;
    }
  }

  Oa12ChartLabelRecord &l_;
  Oa12Shape *shape_;
  UTXMLReader *x_;
  Oa12ChartOutputContext *o_;
  Oa12Context *c_;
};

}  // namespace

int16_t Oa12ChartParseDataLabels(Oa12ChartLabelRecord *labels, Oa12Shape *labelShape, XmlTagRecord *,
                                 UTXMLReader *reader, Oa12ChartOutputContext *o) {
  Oa12Context *c = o->context;
  O12TagStack *stack = &c->tagStack;
  const int32_t depth = O12TagStackDepth(stack);
  // The entries store indexes into stringPoints, so the resets must come before the read, and
  // whatever an earlier dLbls left in the two buffers must have been used by now.
  Oa12ChartResetPointCount(&o->stringPoints);
  Oa12ChartResetTextBuffer(&o->textBuffer);
  const int16_t status = LabelReader(labels, labelShape, reader, o).read();
  // What the series' text properties leave open comes from the group's.
  Oa12TextData &body = labels->textBody;
  const Oa12ChartGroupRecord *g = oa12ChartCurrentGroup(o->chartRecord);
  // Only first paragraphs are merged, so a series body without paragraphs inherits nothing and the
  // group's text is not parsed at all.
  if (body.paragraphs.count && body.paragraphs.items && g && (g->groupFlags & OA12_GROUP_LABEL_TEXT)) {
    Oa12TextData group{};
    // The group's text is parsed again from its saved reader state into a temporary body. A parse
    // that yields no paragraphs contributes nothing, and the body is destroyed either way.
    oa12ChartParseSaved(reader, g->labelTextState, c, [&] { return Oa12ParseTXBODY(reader, &group, 0, c); });
    if (group.paragraphs.count && group.paragraphs.items) {
      auto *to = static_cast<Oa12Para *>(body.paragraphs.items);
      const auto *from = static_cast<const Oa12Para *>(group.paragraphs.items);
      Oa12InheritParaProps(&to->paraLevel.paraProps, &from->paraLevel.paraProps);
      Oa12InheritCharProps(&to->paraLevel.defCharProps, &from->paraLevel.defCharProps);
    }
    Oa12DestroyTextData(&group);
  }
  // Must follow the merge so that the style sees the inherited properties. It is defined after a
  // failed read too, and the caller still gets that read's status.
  o->textStyleId = Oa12ChartDefineTextStyle(kOa12ChartTextPlain, &body, o);
  // Drops any tags that a read which stopped early left above the depth taken on entry.
  O12TagStackTruncate(stack, depth);
  return status;
}
