// The table-style part: a:tblStyleLst with its styles, their backgrounds and
// the formats of their parts; the style array of the context and its lookup.
#include <cstring>

#include "oa12_attr.h"
#include "oa12_color.h"
#include "oa12_context.h"
#include "oa12_fill.h"
#include "oa12_line.h"
#include "oa12_parse_ids.h"
#include "oa12_parse_loop.h"
#include "oa12_style.h"
#include "oa12_table.h"
#include "oa12_table_internal.h"
#include "oa12_theme.h"

namespace {

// Reads the table-style list into the context's style array, finds styles there by id, and frees
// them. Oa12ParseTableStyles walks to the list, and readStyle appends a record for each style and
// fills its background and parts. Oa12FindTableStyle searches this array first and only then
// builds a built-in style, which it appends as well. Growth may move the array, so styles are
// known by index, and a pointer to one holds only until the next append.
constexpr int16_t kGrowthFailed = 30;
// An id is kept when it fits with its terminator in 47 units.
constexpr uint32_t kLongestStoredId = 46;

// Element ids of the 13 parts, in the order of the style record.
constexpr uint32_t kPartElements[OA12_TABLE_STYLE_PARTS] = {
    kOa12TagWholeTbl, kOa12TagBand1H,  kOa12TagBand2H,   kOa12TagBand1V,  kOa12TagBand2V,
    kOa12TagFirstCol, kOa12TagLastCol, kOa12TagFirstRow, kOa12TagLastRow, kOa12TagNeCell,
    kOa12TagNwCell,   kOa12TagSeCell,  kOa12TagSwCell};

// Returns the place of a part element in the style record, or -1 for any other tag. It picks the
// target in readStyle and also recognises the part's tag in readPart.
int partIndex(const XmlTagRecord &tag) {
  if (tag.namespaceGroup != kOa12GroupMain) return -1;
  for (int i = 0; i < OA12_TABLE_STYLE_PARTS; ++i)
    if (kPartElements[i] == tag.elementId) return i;
  return -1;
}

// The style id attribute into the record, or an empty id when it is too long.
void storeId(const Oa12Text &id, uint16_t *out) {
  // The whole field is cleared first, because the lookup needs a zero right after the id. A style
  // with too long an id stays in the array and keeps its index, but no lookup by id can find it.
  std::memset(out, 0, OA12_TABLE_STYLE_ID_UNITS * sizeof(uint16_t));
  if (id.length <= kLongestStoredId) std::memcpy(out, id.units, id.length * sizeof(uint16_t));
}

int32_t readTextStyle(UTXMLReader *reader, Oa12TableCellProps *part, Oa12Context *c) {
  Oa12Text value;
  // "off" is kept too, so that a part of higher rank can turn bold or italic
  // off over one of lower rank.
  if (Oa12GetAttr(reader, kOa12GroupMain, "b", &value)) {
    // Only "on" and "off" are taken; with another word, or no attribute, neither flag is set and
    // the part says nothing about bold.
    if (Oa12TextEquals(value, "on")) part->cellPropFlags |= OA12_CELLP_BOLD;
    if (Oa12TextEquals(value, "off")) part->cellPropFlags |= OA12_CELLP_BOLD_OFF;
  }
  if (Oa12GetAttr(reader, kOa12GroupMain, "i", &value)) {
    if (Oa12TextEquals(value, "on")) part->cellPropFlags |= OA12_CELLP_ITALIC;
    if (Oa12TextEquals(value, "off")) part->cellPropFlags |= OA12_CELLP_ITALIC_OFF;
  }
  return Oa12ReadElement(
      reader, &c->tagStack, [](const XmlTagRecord &tag) { return Oa12IsMain(tag, kOa12TagTcTxStyle); },
      [&](const XmlTagRecord &tag) -> int32_t {
        int16_t status;
        uint32_t flag;
        if (Oa12IsMain(tag, kOa12TagFontRef)) {
          status = Oa12ParseFONTREF(reader, &part->textFonts, c);
          flag = OA12_CELLP_FONT;
        } else if (Oa12IsMain(tag, kOa12TagFont)) {
          status = Oa12ParseFontCollection(reader, &part->textFonts, c);
          flag = OA12_CELLP_FONT;
        } else if (Oa12IsColorElement(tag)) {
          status = Oa12ParseColorType(reader, tag.elementId, &part->textColor, c);
          flag = OA12_CELLP_TEXT_COLOR;
        } else {
          return kOa12SkipChild;
        }
        // Flagged only after a successful read, so a part never claims a font or colour that
        // failed to parse.
        if (status == 0) part->cellPropFlags |= flag;
        return status;
      });
}

// Maps a border element to its flag and its place in the borders array. The rows need not be in
// array order, since index gives the place.
struct BorderElement {
  uint32_t elementId;
  uint32_t flag;
  int index;
};
constexpr BorderElement kBorderElements[OA12_BORDER_COUNT] = {
    {kOa12TagLeft, OA12_CELLP_LEFT, OA12_BORDER_LEFT},
    {kOa12TagRight, OA12_CELLP_RIGHT, OA12_BORDER_RIGHT},
    {kOa12TagTop, OA12_CELLP_TOP, OA12_BORDER_TOP},
    {kOa12TagBottom, OA12_CELLP_BOTTOM, OA12_BORDER_BOTTOM},
    {kOa12TagInsideH, OA12_CELLP_INSIDE_H, OA12_BORDER_INSIDE_H},
    {kOa12TagInsideV, OA12_CELLP_INSIDE_V, OA12_BORDER_INSIDE_V}};

// Null means the tag is none of the six edges, so readBorders skips it. Oa12ParseTableCellBorder
// uses the same test to know the element it is inside.
const BorderElement *borderElement(const XmlTagRecord &tag) {
  if (tag.namespaceGroup != kOa12GroupMain) return nullptr;
  for (const BorderElement &b : kBorderElements)
    if (b.elementId == tag.elementId) return &b;
  return nullptr;
}

int32_t readBorders(UTXMLReader *reader, Oa12TableCellProps *part, Oa12Context *c) {
  return Oa12ReadElement(
      reader, &c->tagStack, [](const XmlTagRecord &tag) { return Oa12IsMain(tag, kOa12TagTcBdr); },
      [&](const XmlTagRecord &tag) -> int32_t {
        const BorderElement *b = borderElement(tag);
        if (b == nullptr) return kOa12SkipChild;
        const int16_t status = Oa12ParseTableCellBorder(reader, &part->borders[b->index], c);
        // Each edge is flagged by itself, so a part may state its top rule and leave the other
        // five open.
        if (status == 0) part->cellPropFlags |= b->flag;
        return status;
      });
}

int32_t readCellStyle(UTXMLReader *reader, Oa12TableCellProps *part, Oa12Context *c) {
  return Oa12ReadElement(
      reader, &c->tagStack, [](const XmlTagRecord &tag) { return Oa12IsMain(tag, kOa12TagTcStyle); },
      [&](const XmlTagRecord &tag) -> int32_t {
        int16_t status;
        // A theme reference and a written-out fill go to the same field, and share the flag set
        // below.
        if (Oa12IsMain(tag, kOa12TagFillRef))
          status = Oa12ParseFILLREF(reader, &part->cellFill, c);
        else if (Oa12IsMain(tag, kOa12TagFill))
          status = Oa12ParseTableStyleFill(reader, &part->cellFill, c);
        else if (Oa12IsMain(tag, kOa12TagTcBdr))
          return readBorders(reader, part, c);
        else
          return kOa12SkipChild;
        if (status == 0) part->cellPropFlags |= OA12_CELLP_FILL;
        return status;
      });
}

int32_t readPart(UTXMLReader *reader, Oa12TableCellProps *part, Oa12Context *c) {
  // One reader serves all 13 part elements, so its tag test asks partIndex and not for one fixed
  // id.
  const int16_t status = Oa12ReadElement(
      reader, &c->tagStack, [](const XmlTagRecord &tag) { return partIndex(tag) >= 0; },
      [&](const XmlTagRecord &tag) -> int32_t {
        if (Oa12IsMain(tag, kOa12TagTcTxStyle)) return readTextStyle(reader, part, c);
        if (Oa12IsMain(tag, kOa12TagTcStyle)) return readCellStyle(reader, part, c);
        return kOa12SkipChild;
      });
  // An empty part element counts as present, with no flags; a part that failed to read does not.
  if (status == 0) part->present = 1;
  return status;
}

int32_t readBackground(UTXMLReader *reader, Oa12Fill *fill, Oa12Context *c) {
  return Oa12ReadElement(
      reader, &c->tagStack, [](const XmlTagRecord &tag) { return Oa12IsMain(tag, kOa12TagTblBg); },
      [&](const XmlTagRecord &tag) -> int32_t {
        if (Oa12IsMain(tag, kOa12TagFillRef)) return Oa12ParseFILLREF(reader, fill, c);
        // A direct fill is taken only while nothing has filled the background yet, so one that
        // follows a theme reference is skipped.
        if (Oa12IsMain(tag, kOa12TagFill) && fill->fillKind == OA12_FILL_UNSET)
          return Oa12ParseTableStyleFill(reader, fill, c);
        return kOa12SkipChild;
      });
}

int32_t readStyle(UTXMLReader *reader, Oa12Context *c) {
  Oa12TableStyle *style = nullptr;
  // The record is appended before its content is read, so a style that fails halfway stays in the
  // array and is released with the others.
  const int16_t added = Oa12AddTableStyle(c, &style);
  if (added != 0) return added;
  Oa12Text id;
  if (Oa12GetAttr(reader, kOa12GroupMain, "styleId", &id)) storeId(id, style->styleId);
  // The array does not move while one style is read: nothing here appends.
  return Oa12ReadElement(
      reader, &c->tagStack, [](const XmlTagRecord &tag) { return Oa12IsMain(tag, kOa12TagTblStyle); },
      [&](const XmlTagRecord &tag) -> int32_t {
        if (Oa12IsMain(tag, kOa12TagTblBg)) return readBackground(reader, &style->tblBgFill, c);
        const int part = partIndex(tag);
        if (part >= 0) return readPart(reader, &style->styleParts[part], c);
        return kOa12SkipChild;
      });
}

// Used twice: to find the list's start tag in the walk, and as the tag test while its children are
// read.
bool isStyleList(const XmlTagRecord &tag) {
  return Oa12IsMain(tag, kOa12TagTblStyleLst);
}

}  // namespace

extern "C" {

// Appends a record and hands back its address; a null style is allowed and still adds one.
// Pointers into the array taken earlier must not be used after this call.
int16_t Oa12AddTableStyle(Oa12Context *c, Oa12TableStyle **style) {
  if (style != nullptr) *style = nullptr;
  // A negative count would turn into a huge one in the unsigned cast below.
  if (c == nullptr || c->tableStyleCount < 0) return kGrowthFailed;
  // The context keeps count, handle and items as separate fields, so they are gathered into an
  // array for the append and written back afterwards.
  Oa12Array styles{static_cast<uint32_t>(c->tableStyleCount), c->tableStylesHandle, c->tableStyles};
  void *added = nullptr;
  const int32_t status = FUTArrayAppend(&styles, sizeof(Oa12TableStyle), &added);
  // The array keeps its old block (or its grown one) whatever happened.
  c->tableStylesHandle = styles.handle;
  c->tableStyles = static_cast<Oa12TableStyle *>(styles.items);
  c->tableStyleCount = static_cast<int32_t>(styles.count);
  if (status != 0 || added == nullptr) return kGrowthFailed;
  if (style != nullptr) *style = static_cast<Oa12TableStyle *>(added);
  return 0;
}

// Returns an index, or OA12_NO_TABLE_STYLE if the id is unknown or the array cannot grow. It may
// append, so a lookup alone can move the styles.
int32_t Oa12FindTableStyle(const uint16_t *id, uint32_t length, Oa12Context *c) {
  // The upper limit also keeps stored[length] inside the id field.
  if (c == nullptr || id == nullptr || length == 0 || length >= OA12_TABLE_STYLE_ID_UNITS) return OA12_NO_TABLE_STYLE;
  for (int32_t i = 0; c->tableStyles != nullptr && i < c->tableStyleCount; ++i) {
    const uint16_t *stored = c->tableStyles[i].styleId;
    // The zero test stops a shorter id from matching the start of a longer one: "{5C" has length
    // 3, and a stored "{5C22544A..." has "2" at that place. The units themselves must be equal,
    // case included.
    if (stored[length] == 0 && std::memcmp(stored, id, length * sizeof(uint16_t)) == 0) return i;
  }
  // Asked only after the array, so a style that the document defines under a built-in id takes
  // precedence.
  const uint32_t number = Oa12BuiltInTableStyleNumber(id, length);
  if (number == 0) return OA12_NO_TABLE_STYLE;
  Oa12TableStyle *style = nullptr;
  if (Oa12AddTableStyle(c, &style) != 0) return OA12_NO_TABLE_STYLE;
  // With its id stored, the style is found by the loop above the next time, and is not built
  // again.
  std::memcpy(style->styleId, id, length * sizeof(uint16_t));
  oa12BuildTableStyle(number, style, c);
  return c->tableStyleCount - 1;
}

int16_t Oa12ParseTableStyles(UTXMLReader *reader, Oa12Context *c) {
  if (reader == nullptr || c == nullptr) return 15;
  // The default id is copied here at the start of the list but looked up only at the end, when the
  // styles it may name have been read.
  uint16_t def[OA12_TABLE_STYLE_ID_UNITS] = {};
  bool defGiven = false;
  bool defTooLong = false;
  int16_t status = 0;
  // Walk to the style list; anything before it is skipped with its content.
  XmlTagRecord tag{};
  for (;;) {
    // Any event other than text or a tag ends the walk and stays in status as the result, so the
    // list is not read.
    status = UTXMLReadNextTag(reader, &tag, nullptr);
    if (status == UTXML_TEXT) continue;
    if (status != UTXML_TAG) break;
    if (Oa12IsEndTag(tag)) {
      status = O12TagStackPop(&tag, &c->tagStack);
    } else {
      status = O12TagStackPush(&tag, &c->tagStack);
      // Leaves the loop with the reader still on the list's start tag, where its def attribute can
      // be read.
      if (status == 0 && isStyleList(tag)) break;
      if (status == 0) status = O12SkipTag(reader, &c->tagStack);
    }
    if (status != 0) break;
  }
  if (status == 0) {
    Oa12Text value;
    // An empty def counts as not given, so the first style becomes the default.
    if (Oa12GetAttr(reader, kOa12GroupMain, "def", &value) && value.length > 0) {
      defGiven = true;
      defTooLong = value.length > kLongestStoredId;
      if (!defTooLong) std::memcpy(def, value.units, value.length * sizeof(uint16_t));
    }
    status = Oa12ReadElement(reader, &c->tagStack, isStyleList, [&](const XmlTagRecord &child) -> int32_t {
      return Oa12IsMain(child, kOa12TagTblStyle) ? readStyle(reader, c) : kOa12SkipChild;
    });
  }
  // Without a def the first style is the default; a def too long to be any
  // style's id names none, rather than standing for the first.
  if (!defGiven)
    c->defaultTableStyle = c->tableStyleCount > 0 ? 0 : OA12_NO_TABLE_STYLE;
  else if (defTooLong)
    c->defaultTableStyle = OA12_NO_TABLE_STYLE;
  else
    c->defaultTableStyle = Oa12FindTableStyle(def, O12wstrnlen(def, OA12_TABLE_STYLE_ID_UNITS), c);
  // The default has been settled on every path to here, so the styles read before a failure can
  // still be used.
  return status;
}

// Reads the wrapper element whose child is the actual fill, for the cell style of a part as well
// as for the background. Children that are no fill are skipped.
int16_t Oa12ParseTableStyleFill(UTXMLReader *reader, Oa12Fill *fill, Oa12Context *c) {
  if (reader == nullptr || fill == nullptr || c == nullptr) return 15;
  return Oa12ReadElement(
      reader, &c->tagStack, [](const XmlTagRecord &tag) { return Oa12IsMain(tag, kOa12TagFill); },
      [&](const XmlTagRecord &tag) -> int32_t {
        return Oa12IsFillElement(tag) ? Oa12ParseFillElement(reader, tag, fill, c) : kOa12SkipChild;
      });
}

int16_t Oa12ParseTableCellBorder(UTXMLReader *reader, Oa12Line *line, Oa12Context *c) {
  if (reader == nullptr || line == nullptr || c == nullptr) return 15;
  bool taken = false;
  return Oa12ReadElement(
      reader, &c->tagStack, [](const XmlTagRecord &tag) { return borderElement(tag) != nullptr; },
      [&](const XmlTagRecord &tag) -> int32_t {
        const bool ln = Oa12IsMain(tag, kOa12TagLn);
        const bool lnRef = Oa12IsMain(tag, kOa12TagLnRef);
        if (!ln && !lnRef) return kOa12SkipChild;
        // Only the first line counts; a later one is passed over (its
        // children skipped one by one, its end tag popped by the loop).
        if (taken) return 0;
        // Set before parsing, so a second line is passed over whatever the first one gave.
        taken = true;
        return ln ? Oa12ParseLine(reader, line, c) : Oa12ParseLNREF(reader, line, c);
      });
}

// Releases the fill and lines of a part and marks it as stating nothing, but leaves the record to
// its owner. Oa12DestroyTable uses it for cells too, since they share the type.
void Oa12DestroyTableStylePart(Oa12TableCellProps *part) {
  if (part == nullptr) return;
  Oa12DestroyFill(&part->cellFill);
  for (Oa12Line &border : part->borders) Oa12DestroyLine(&border);
  part->present = 0;
  part->cellPropFlags = 0;
}

void Oa12DestroyTableStyle(Oa12TableStyle *style) {
  if (style == nullptr) return;
  Oa12DestroyFill(&style->tblBgFill);
  for (Oa12TableCellProps &part : style->styleParts) Oa12DestroyTableStylePart(&part);
  // Clearing the first unit empties the id, so a lookup for the old one no longer matches this
  // record.
  style->styleId[0] = 0;
}

}  // extern "C"

// The contents go first, because the array holds the only handles to them. Tables read earlier are
// not affected, as takeStyle gave them copies of their own.
void oa12DestroyTableStyles(Oa12Context *c) {
  for (int32_t i = 0; c->tableStyles != nullptr && i < c->tableStyleCount; ++i)
    Oa12DestroyTableStyle(&c->tableStyles[i]);
  FUTFreeImp(&c->tableStylesHandle, reinterpret_cast<void **>(&c->tableStyles));
  c->tableStyleCount = 0;
}
