// Reading lines (a:ln and the cell borders) and their ends, freeing and
// merging line records.
#include "oa12_line.h"

#include "oa12_fill_internal.h"
#include "oa12_parse_ids.h"
#include "oa12_parse_loop.h"

namespace {

// Width of a line that states none, in the unit ReadWidth produces: 12700 EMU, one point, also
// gives 20.
constexpr uint32_t kStartWidth = 20;

constexpr Oa12Keyword kDashes[] = {
    {"dash", OA12_DASH_DASH},
    {"dashDot", OA12_DASH_DASHDOT},
    {"dot", OA12_DASH_DOT},
    {"lgDash", OA12_DASH_LGDASH},
    {"lgDashDot", OA12_DASH_LGDASHDOT},
    {"lgDashDotDot", OA12_DASH_LGDASHDOTDOT},
    {"solid", OA12_DASH_SOLID},
    {"sysDash", OA12_DASH_SYSDASH},
    {"sysDashDot", OA12_DASH_SYSDASHDOT},
    {"sysDashDotDot", OA12_DASH_SYSDASHDOTDOT},
    {"sysDot", OA12_DASH_SYSDOT},
};

// Values start at 1, so that 0 in lineCap can mean that no cap was given.
constexpr Oa12Keyword kCaps[] = {{"flat", 1}, {"rnd", 2}, {"sq", 3}};

constexpr Oa12Keyword kEndTypes[] = {{"arrow", 1}, {"diamond", 2}, {"none", 3},
                                     {"oval", 4},  {"stealth", 5}, {"triangle", 6}};

constexpr uint32_t kEndLarge = 1;
constexpr uint32_t kEndMedium = 2;
constexpr uint32_t kEndSmall = 3;

// Accepting all five names lets one loop read both a:ln and the cell borders.
bool IsLineElement(const XmlTagRecord &tag) {
  if (tag.namespaceGroup != kOa12GroupMain) return false;
  switch (tag.elementId) {
    case kOa12TagLn:
    case kOa12TagLnB:
    case kOa12TagLnL:
    case kOa12TagLnR:
    case kOa12TagLnT:
      return true;
    default:
      return false;
  }
}

// A missing attribute and an unknown keyword both give medium, so a line end that was read has a
// size in each direction.
uint32_t EndSize(UTXMLReader *reader, const char *name) {
  Oa12Text value;
  if (!Oa12GetAttr(reader, kOa12GroupMain, name, &value)) return kEndMedium;
  if (Oa12TextEquals(value, "lg")) return kEndLarge;
  if (Oa12TextEquals(value, "sm")) return kEndSmall;
  return kEndMedium;
}

void ReadWidth(UTXMLReader *reader, Oa12Line *line) {
  int32_t emu = 0;
  if (!Oa12AttrNumber(reader, "w", &emu)) return;
  // Rounds to the nearest twip, at 635 EMU each: 1000 EMU gives 1318 / 635 = 2. The sum is taken
  // in 64 bits because adding 318 to a large int32_t would overflow.
  const int64_t twips = (static_cast<int64_t>(emu) + 318) / 635;
  // The limits apply before the cast to unsigned; a negative width would otherwise wrap to a huge
  // one. For -1000 EMU the quotient is -1 and the stored width 0.
  line->lineWidth = static_cast<uint32_t>(twips < 0 ? 0 : (twips > OA12_MAX_LINE_WIDTH ? OA12_MAX_LINE_WIDTH : twips));
  line->lineFlags |= OA12_LINEF_WIDTH;
}

void ReadCap(UTXMLReader *reader, Oa12Line *line) {
  Oa12Text value;
  if (!Oa12GetAttr(reader, kOa12GroupMain, "cap", &value)) return;
  if (const Oa12Keyword *cap = Oa12FindKeyword(kCaps, value)) line->lineCap = cap->value;
  // The flag follows lineCap, not the attribute: an unknown keyword leaves the field alone, and
  // sets the flag only if a value was there before.
  if (line->lineCap != 0) line->lineFlags |= OA12_LINEF_CAP;
}

// A child whose property was already given stays open: its start tag stays
// pushed, its children pass through the line's loop and its end tag is popped
// there, so the first occurrence of each property wins.
int32_t ReadLineChild(UTXMLReader *reader, const XmlTagRecord &tag, Oa12Line *line, Oa12Context *context) {
  if (tag.namespaceGroup != kOa12GroupMain) return kOa12SkipChild;
  // Elements that exclude each other share one bit, so after an a:noFill a later a:solidFill
  // counts as a repeat, just as a:bevel does after a:round.
  uint32_t bit = 0;
  switch (tag.elementId) {
    case kOa12TagPrstDash:
      bit = OA12_LINEF_DASH;
      break;
    case kOa12TagRound:
    case kOa12TagBevel:
    case kOa12TagMiter:
      bit = OA12_LINEF_JOIN;
      break;
    case kOa12TagHeadEnd:
      bit = OA12_LINEF_HEAD;
      break;
    case kOa12TagTailEnd:
      bit = OA12_LINEF_TAIL;
      break;
    case kOa12TagNoFill:
    case kOa12TagSolidFill:
    case kOa12TagGradFill:
    case kOa12TagPattFill:
      bit = OA12_LINEF_FILL;
      break;
    default:
      return kOa12SkipChild;
  }
  if (line->lineFlags & bit) return 0;
  int32_t status = 0;
  switch (bit) {
    case OA12_LINEF_DASH: {
      Oa12Text value;
      const Oa12Keyword *dash = nullptr;
      if (Oa12GetAttr(reader, kOa12GroupMain, "val", &value)) dash = Oa12FindKeyword(kDashes, value);
      // An unknown or missing val keeps the solid dash from Oa12ParseLine, but the bit is still
      // set below, so the dash counts as given.
      if (dash != nullptr) line->dashKind = dash->value;
      break;
    }
    case OA12_LINEF_JOIN:
      line->lineJoin = tag.elementId == kOa12TagRound ? 3 : (tag.elementId == kOa12TagBevel ? 1 : 2);
      break;
    case OA12_LINEF_HEAD:
    case OA12_LINEF_TAIL:
      status = Oa12ParseLineEnd(reader, bit == OA12_LINEF_HEAD ? &line->headEnd : &line->tailEnd);
      break;
    default:
      status = Oa12ParseFillElement(reader, tag, &line->lineFill, context);
      break;
  }
  // Set only after success, so that a property whose reading failed never counts as present.
  if (status == 0) line->lineFlags |= bit;
  return status;
}

}  // namespace

extern "C" {

int16_t Oa12ParseLine(UTXMLReader *reader, Oa12Line *line, Oa12Context *context) {
  if (reader == nullptr || line == nullptr || context == nullptr) return 15;
  // These defaults set no presence bits, so Oa12InheritLine still treats dash and width as gaps.
  // The flags are not cleared here: a bit set on entry makes ReadLineChild pass over that
  // property.
  line->dashKind = OA12_DASH_SOLID;
  line->lineWidth = kStartWidth;
  // Width and cap are attributes of the line's own tag and must be read before the loop moves the
  // reader on to the children.
  ReadWidth(reader, line);
  ReadCap(reader, line);
  return Oa12ReadElement(reader, &context->tagStack, IsLineElement,
                         [&](const XmlTagRecord &tag) { return ReadLineChild(reader, tag, line, context); });
}

// Reads attributes only and leaves the tag stack alone; the end tag is popped by the line's loop.
// An endType of 0 means no known type was given, unlike the stated "none", which is 3.
int16_t Oa12ParseLineEnd(UTXMLReader *reader, Oa12LineEnd *end) {
  if (reader == nullptr || end == nullptr) return 15;
  end->endType = 0;
  Oa12Text value;
  if (Oa12GetAttr(reader, kOa12GroupMain, "type", &value)) {
    if (const Oa12Keyword *type = Oa12FindKeyword(kEndTypes, value)) end->endType = type->value;
  }
  end->endLength = EndSize(reader, "len");
  end->endWidth = EndSize(reader, "w");
  return 0;
}

void Oa12DestroyLine(Oa12Line *line) {
  if (line == nullptr) return;
  Oa12DestroyFill(&line->lineFill);
  // A zero dashKind marks an empty record, which Oa12CopyLine tests before overwriting. Width,
  // join, cap and ends keep their old values but count as absent without their flags.
  line->dashKind = 0;
  line->lineFlags = 0;
}

void Oa12InheritLine(Oa12Line *destination, const Oa12Line *source) {
  if (destination == nullptr || source == nullptr || destination == source) return;
  // Tests for a gap and claims it in one step, so each bit may be asked for only once. A
  // destination with width 40 keeps it against a source with width 20, yet takes the source's dash
  // if it has none.
  auto gap = [&](uint32_t bit) {
    if ((destination->lineFlags & bit) != 0 || (source->lineFlags & bit) == 0) return false;
    destination->lineFlags |= bit;
    return true;
  };
  if (gap(OA12_LINEF_DASH)) destination->dashKind = source->dashKind;
  if (gap(OA12_LINEF_WIDTH)) destination->lineWidth = source->lineWidth;
  if (gap(OA12_LINEF_JOIN)) destination->lineJoin = source->lineJoin;
  if (gap(OA12_LINEF_CAP)) destination->lineCap = source->lineCap;
  if (gap(OA12_LINEF_HEAD)) destination->headEnd = source->headEnd;
  if (gap(OA12_LINEF_TAIL)) destination->tailEnd = source->tailEnd;
  // The fill is copied by its own function, not assigned, because Oa12DestroyLine destroys the
  // fill of each record separately.
  if (gap(OA12_LINEF_FILL)) Oa12CopyFill(&destination->lineFill, &source->lineFill);
}

}  // extern "C"
