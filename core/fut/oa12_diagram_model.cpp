// The data model of a diagram (dgm:dataModel): its points with their shape
// properties and text, the connections between them, the background, the
// outline, and the extension that names the cached drawing part.
#include <cstring>

#include "fut_numbers.h"
#include "oa12_diagram_internal.h"
#include "oa12_fill.h"
#include "oa12_line.h"
#include "oa12_parse.h"
#include "oa12_parse_ids.h"
#include "oa12_shape.h"
#include "oa12_style.h"
#include "oa12_text.h"

namespace {

constexpr int16_t kBadArgument = 15;
constexpr uint32_t kGuidUnits = 38;  // "{" 32 digits and four "-" "}"
// A relId longer than this is ignored, not cut. The copy in ReadDrawingExtension is bounded by
// this alone, so drawingRelId must have room for at least this many units.
constexpr uint32_t kMaxRelIdUnits = 46;

const Oa12Keyword kPointTypes[] = {{"asst", OA12_DIAGRAM_PT_ASST}, {"doc", OA12_DIAGRAM_PT_DOC},
                                   {"node", OA12_DIAGRAM_PT_NODE}, {"parTrans", OA12_DIAGRAM_PT_PARTRANS},
                                   {"pres", OA12_DIAGRAM_PT_PRES}, {"sibTrans", OA12_DIAGRAM_PT_SIBTRANS}};
const Oa12Keyword kConnectionTypes[] = {{"parOf", OA12_DIAGRAM_CXN_PAROF}, {"presOf", OA12_DIAGRAM_CXN_PRESOF}};

// The prSet attributes kept; the value selects the handling below.
enum : uint32_t {
  // The order matters twice: the values up to kCustSzY, less one, are bit positions in
  // customFlags, and the run from kCustLinFactNeighborX to kCustSzY indexes the table in
  // CustomValue. A new custom attribute has to be added in step with both.
  kCustAng = 1,
  kCustFlipHor,
  kCustFlipVert,
  kCustLinFactNeighborX,
  kCustLinFactNeighborY,
  kCustLinFactX,
  kCustLinFactY,
  kCustRadScaleInc,
  kCustRadScaleRad,
  kCustScaleX,
  kCustScaleY,
  kCustSzX,
  kCustSzY,
  kPresAssocID,
  kPresName,
  kPresStyleCnt,
  kPresStyleIdx,
  kPresStyleLbl,
};
const Oa12Keyword kPrSetAttributes[] = {
    {"custAng", kCustAng},
    {"custFlipHor", kCustFlipHor},
    {"custFlipVert", kCustFlipVert},
    {"custLinFactNeighborX", kCustLinFactNeighborX},
    {"custLinFactNeighborY", kCustLinFactNeighborY},
    {"custLinFactX", kCustLinFactX},
    {"custLinFactY", kCustLinFactY},
    {"custRadScaleInc", kCustRadScaleInc},
    {"custRadScaleRad", kCustRadScaleRad},
    {"custScaleX", kCustScaleX},
    {"custScaleY", kCustScaleY},
    {"custSzX", kCustSzX},
    {"custSzY", kCustSzY},
    {"presAssocID", kPresAssocID},
    {"presName", kPresName},
    {"presStyleCnt", kPresStyleCnt},
    {"presStyleIdx", kPresStyleIdx},
    {"presStyleLbl", kPresStyleLbl},
};

// The custom value a prSet attribute sets, by its map value.
int32_t *CustomValue(Oa12DiagramPoint &p, uint32_t which) {
  // After custAng the entries must follow the enum from kCustLinFactNeighborX on. For example
  // kCustScaleX is 10, and 10 - 4 + 1 = 7 selects custScaleX.
  int32_t *const values[] = {
      &p.custAng,         &p.custLinFactNeighborX, &p.custLinFactNeighborY, &p.custLinFactX, &p.custLinFactY,
      &p.custRadScaleInc, &p.custRadScaleRad,      &p.custScaleX,           &p.custScaleY,   &p.custSzX,
      &p.custSzY};
  if (which == kCustAng) return values[0];
  // The two flips have no value field and get null, as do the pres attributes, which the switch in
  // ReadPrSetAttributes stores.
  return which >= kCustLinFactNeighborX && which <= kCustSzY ? values[which - kCustLinFactNeighborX + 1] : nullptr;
}

void ReadPrSetAttributes(UTXMLReader *reader, Oa12DiagramPoint &p) {
  oa12WalkDiagramAttributes(reader, [&](uint32_t group, const Oa12Text &name, const Oa12Text &value, uint32_t length) {
    if (group != kOa12GroupDiagram) return true;
    const Oa12Keyword *found = Oa12FindKeyword(kPrSetAttributes, name);
    if (found == nullptr) return true;
    const uint32_t which = found->value;
    // custAng takes bit 0 and custSzY bit 12. The bit records that the attribute was written,
    // which a stored value of 0 could not tell.
    if (which <= kCustSzY) p.customFlags |= 1u << (which - 1);
    if (int32_t *custom = CustomValue(p, which)) *custom = O12wstrtol(value.units, value.length);
    switch (which) {
      case kPresAssocID:
        // The id parser wants the walker's length, which counts one unit more than the text;
        // value.length would make it drop the last character of the id.
        Oa12ParseDiagramModelId(&p.presAssocID, value.units, length);
        break;
      case kPresName:
        oa12DiagramCopyText(p.presName, value);
        break;
      case kPresStyleCnt:
        p.presStyleCnt = O12wstrtol(value.units, value.length);
        break;
      case kPresStyleIdx:
        p.presStyleIdx = O12wstrtol(value.units, value.length);
        break;
      case kPresStyleLbl:
        oa12DiagramCopyText(p.presStyleLbl, value);
        break;
      default:
        break;
    }
    return true;
  });
}

int16_t ReadPrSet(UTXMLReader *reader, Oa12DiagramPoint &p, Oa12Context *c) {
  // The attributes belong to the start tag, so they are read before Oa12ReadElement moves on to
  // the children. The test relies on ReadPoint having set p.type first. Points of another type
  // keep none of these attributes, but their style is still read.
  if (p.type == OA12_DIAGRAM_PT_PRES) ReadPrSetAttributes(reader, p);
  return Oa12ReadElement(
      reader, &c->tagStack, [](const XmlTagRecord &tag) { return oa12IsDiagram(tag, kDgmPrSet); },
      [&](const XmlTagRecord &tag) -> int32_t {
        return oa12IsDiagram(tag, kDgmStyle) ? Oa12ParseSTYLE(reader, &p.shape, c) : kOa12SkipChild;
      });
}

// One dgm:pt (pushed) through its end tag; its shape is the current shape
// while it is read.
int16_t ReadPoint(UTXMLReader *reader, Oa12DiagramRecord *d, Oa12Context *c) {
  void *element = nullptr;
  const int16_t added =
      oa12AppendDiagramElement(&d->points, sizeof(Oa12DiagramPoint), &element, Oa12DestroyDiagramPoints);
  if (added != 0) return added;
  Oa12DiagramPoint &p = *static_cast<Oa12DiagramPoint *>(element);
  Oa12SetCurrentShape(&p.shape, c);
  // Points are numbered from a counter in the context, in the order they are read, so the numbers
  // run on from whatever took one before.
  p.objectId = c->nextObjectId++;
  // This stands when no type is written; a type that is written but unknown becomes 0 below.
  p.type = OA12_DIAGRAM_PT_NODE;
  // The record starts zero-filled, and 0 could pass for a real index or order, so -1 marks these
  // fields as not set.
  p.parOfOrder = p.parentId = p.parTransObjectId = p.sibTransObjectId = -1;
  p.colorLabelIndex = p.styleLabelIndex = p.presAssocObjectId = -1;
  // Only a pres point can replace these, through ReadPrSetAttributes.
  p.presStyleCnt = p.presStyleIdx = -1;
  const uint16_t *value = nullptr;
  uint32_t length = 0;
  // The raw attribute call is used because it gives the length that Oa12ParseDiagramModelId
  // expects, with the unit after the text counted.
  if (UTXMLGetAttribute(reader, kOa12GroupDiagram, "modelId", &value, &length) == UTXML_OK)
    Oa12ParseDiagramModelId(&p.modelId, value, length);
  Oa12Text type;
  if (Oa12GetAttr(reader, kOa12GroupDiagram, "type", &type)) {
    const Oa12Keyword *found = Oa12FindKeyword(kPointTypes, type);
    p.type = found != nullptr ? found->value : 0;
  }
  // Both attributes are taken before this call because it reads on past the start tag; the prSet
  // child also needs the type to be known.
  const int16_t status = Oa12ReadElement(
      reader, &c->tagStack, [](const XmlTagRecord &tag) { return oa12IsDiagram(tag, kDgmPt); },
      [&](const XmlTagRecord &tag) -> int32_t {
        // The switch compares element ids alone, so children of other namespaces have to be turned
        // away first.
        if (tag.namespaceGroup != kOa12GroupDiagram) return kOa12SkipChild;
        switch (tag.elementId) {
          case kDgmSpPr:
            return Oa12ParseSPPR(reader, &p.shape, c);
          case kDgmT:
            // The definition output sends the text itself: no text-present mark.
            return Oa12ParseTXBODY(reader, &p.shape.textBody, 0, c);
          case kDgmPrSet:
            return ReadPrSet(reader, p, c);
          default:
            return kOa12SkipChild;
        }
      });
  // Cleared after a failure too, so that the context does not go on pointing into a point whose
  // reading has ended.
  Oa12SetCurrentShape(nullptr, c);
  return status;
}

// One dgm:cxn (pushed): its attributes; the element is then skipped.
int32_t ReadConnection(UTXMLReader *reader, Oa12DiagramRecord *d) {
  void *element = nullptr;
  const int16_t added =
      oa12AppendDiagramElement(&d->connections, sizeof(Oa12DiagramConnection), &element, Oa12DestroyDiagramArray);
  if (added != 0) return added;
  Oa12DiagramConnection &x = *static_cast<Oa12DiagramConnection *>(element);
  // A connection without a type is a parOf, and -1 below marks an order that was not written.
  x.type = OA12_DIAGRAM_CXN_PAROF;
  x.srcOrd = x.destOrd = -1;
  // An unknown type ends the walk: what is written after it is not read.
  oa12WalkDiagramAttributes(reader, [&](uint32_t group, const Oa12Text &name, const Oa12Text &value, uint32_t length) {
    if (group != kOa12GroupDiagram) return true;
    if (Oa12TextEquals(name, "type")) {
      const Oa12Keyword *found = Oa12FindKeyword(kConnectionTypes, value);
      x.type = found != nullptr ? found->value : 0;
      // The connection stays in the list with type 0 and whatever was read before the type: a
      // srcId written ahead of it is kept, a destId written after it is not.
      return found != nullptr;
    }
    Oa12DiagramModelId *id = Oa12TextEquals(name, "srcId")        ? &x.srcId
                             : Oa12TextEquals(name, "destId")     ? &x.destId
                             : Oa12TextEquals(name, "parTransId") ? &x.parTransId
                             : Oa12TextEquals(name, "sibTransId") ? &x.sibTransId
                                                                  : nullptr;
    // As with a point's modelId, the length passed on counts one unit more than the text.
    if (id != nullptr) Oa12ParseDiagramModelId(id, value.units, length);
    if (Oa12TextEquals(name, "srcOrd")) UTXMLGetDecDWord(value.units, &x.srcOrd, nullptr);
    if (Oa12TextEquals(name, "destOrd")) UTXMLGetDecDWord(value.units, &x.destOrd, nullptr);
    return true;
  });
  // Nothing inside the element has been read yet, so the loop in ReadList is asked to skip its
  // content.
  return kOa12SkipChild;
}

// A list element (dgm:ptLst, dgm:cxnLst) whose `item` children go to `read`.
template <class Read>
int16_t ReadList(UTXMLReader *reader, Oa12Context *c, uint32_t list, uint32_t item, Read read) {
  // `read` must either take its element through the end tag and return a status, as ReadPoint
  // does, or leave the content alone and return kOa12SkipChild, as ReadConnection does.
  return Oa12ReadElement(
      reader, &c->tagStack, [list](const XmlTagRecord &tag) { return oa12IsDiagram(tag, list); },
      [&](const XmlTagRecord &tag) -> int32_t { return oa12IsDiagram(tag, item) ? read() : kOa12SkipChild; });
}

// dgm:bg (pushed): a background that is there even without a fill child.
int16_t ReadBackground(UTXMLReader *reader, Oa12DiagramRecord *d, Oa12Context *c) {
  // A second dgm:bg starts again from no fill, freeing what the first held.
  Oa12ParseNOFILL(&d->background);
  const int16_t status = Oa12ReadElement(
      reader, &c->tagStack, [](const XmlTagRecord &tag) { return oa12IsDiagram(tag, kDgmBg); },
      [&](const XmlTagRecord &tag) -> int32_t {
        return Oa12IsFillElement(tag) ? Oa12ParseFillElement(reader, tag, &d->background, c) : kOa12SkipChild;
      });
  // Set without looking at whether a fill child came, so an empty dgm:bg counts as a background
  // with no fill. After a failed read the mark is not added.
  if (status == 0) d->flags |= OA12_DIAGRAM_BACKGROUND;
  return status;
}

// dsp:dataModelExt inside the drawing extension: its relId names the drawing.
void ReadDrawingExtension(UTXMLReader *reader, Oa12DiagramRecord *d) {
  // The namespace group is not looked at, so a relId counts in whichever group it is written.
  oa12WalkDiagramAttributes(reader, [&](uint32_t, const Oa12Text &name, const Oa12Text &value, uint32_t) {
    if (!Oa12TextEquals(name, "relId")) return true;
    // An empty or overlong relId leaves the record as it was, and the walk goes on to the next
    // attribute.
    if (value.length < 1 || value.length > kMaxRelIdUnits) return true;
    // Clearing first leaves zeros after a relId that is shorter than the field.
    std::memset(d->drawingRelId, 0, sizeof d->drawingRelId);
    std::memcpy(d->drawingRelId, value.units, value.length * sizeof(uint16_t));
    d->flags |= OA12_DIAGRAM_DRAWING;
    // Ends the walk, as the one attribute wanted has been found.
    return false;
  });
}

// dgm:extLst (pushed): an a:ext of the drawing extension is entered, so that
// its dsp:dataModelExt comes to this loop; the first relId taken wins.
int16_t ReadExtensions(UTXMLReader *reader, Oa12DiagramRecord *d, Oa12Context *c) {
  // Set when the drawing extension is entered and kept until the end of the list.
  bool inDrawingExtension = false;
  return Oa12ReadElement(
      reader, &c->tagStack, [](const XmlTagRecord &tag) { return oa12IsDiagram(tag, kDgmExtLst); },
      [&](const XmlTagRecord &tag) -> int32_t {
        if (Oa12IsMain(tag, kOa12TagExt)) {
          Oa12Text uri;
          if (!Oa12GetAttr(reader, kOa12GroupMain, "uri", &uri)) return 0;
          // Skipped with its content, so what lies inside an extension with another uri does not
          // reach this loop.
          if (!Oa12TextEquals(uri, kOa12DiagramDrawingNamespace)) return kOa12SkipChild;
          inDrawingExtension = true;
          return 0;
        }
        // The flag is set only when a relId was really taken, so an element with an unusable one
        // does not stop a later element from naming the drawing.
        if (oa12IsDiagramDrawing(tag, kDspDataModelExt) && inDrawingExtension &&
            (d->flags & OA12_DIAGRAM_DRAWING) == 0) {
          ReadDrawingExtension(reader, d);
        }
        return kOa12SkipChild;
      });
}

// Each child goes to its own reader as it comes. Points and connections are stored with their ids
// as written and nothing is matched up here, so the order of the two lists does not matter to this
// step.
int16_t ReadModel(UTXMLReader *reader, Oa12DiagramRecord *d, Oa12Context *c) {
  return oa12ReadDiagramDocument(
      reader, c, [](const XmlTagRecord &tag) { return oa12IsDiagram(tag, kDgmDataModel); },
      [&](const XmlTagRecord &tag) -> int32_t {
        if (tag.namespaceGroup != kOa12GroupDiagram) return kOa12SkipChild;
        switch (tag.elementId) {
          case kDgmPtLst:
            return ReadList(reader, c, kDgmPtLst, kDgmPt, [&] { return ReadPoint(reader, d, c); });
          case kDgmCxnLst:
            return ReadList(reader, c, kDgmCxnLst, kDgmCxn, [&] { return ReadConnection(reader, d); });
          case kDgmBg:
            return ReadBackground(reader, d, c);
          case kDgmWhole:
            return Oa12ParseDiagramWhole(reader, d, c);
          case kDgmExtLst:
            return ReadExtensions(reader, d, c);
          default:
            return kOa12SkipChild;
        }
      });
}

bool IsDigit(uint16_t u) {
  return u >= '0' && u <= '9';
}

}  // namespace

extern "C" {

// oa12ReadDiagramPart is given the part and runs ReadModel through the lambda, so the reader needs
// no start tag from the caller, unlike in Oa12ParseDiagramWhole.
int16_t Oa12ParseDiagramDataModel(UTXMLReader *reader, Oa12DiagramRecord *d, PKGPart *part, Oa12Context *c) {
  if (reader == nullptr || d == nullptr || part == nullptr || c == nullptr) return kBadArgument;
  return oa12ReadDiagramPart(reader, part, Oa12DiagramPart::DataModel, c, [&] { return ReadModel(reader, d, c); });
}

// Expects the reader on a dgm:whole that has been pushed, as when ReadModel calls it. Children
// other than a:ln are skipped.
int16_t Oa12ParseDiagramWhole(UTXMLReader *reader, Oa12DiagramRecord *d, Oa12Context *c) {
  if (reader == nullptr || d == nullptr || c == nullptr) return kBadArgument;
  return Oa12ReadElement(
      reader, &c->tagStack, [](const XmlTagRecord &tag) { return oa12IsDiagram(tag, kDgmWhole); },
      [&](const XmlTagRecord &tag) -> int32_t {
        if (!Oa12IsMain(tag, kOa12TagLn)) return kOa12SkipChild;
        const int16_t status = Oa12ParseLine(reader, &d->wholeLine, c);
        // Unlike the background, the outline is marked only when an a:ln was there and was read
        // without error; an empty dgm:whole leaves the flag alone.
        if (status == 0) d->flags |= OA12_DIAGRAM_OUTLINE;
        return status;
      });
}

// The length counts one unit after the text. A length of 0 or a null value leaves the id
// untouched; any other call clears it first, so a malformed text ends with all fields zero instead
// of an older id.
void Oa12ParseDiagramModelId(Oa12DiagramModelId *id, const uint16_t *value, uint32_t length) {
  if (id == nullptr || value == nullptr || length == 0) return;
  std::memset(id, 0, sizeof *id);
  const uint32_t units = length - 1;
  // Anything that lacks the braces or the exact length is tried as a decimal id instead.
  if (units == kGuidUnits && value[0] == '{' && value[kGuidUnits - 1] == '}') {
    uint32_t digits = 0;
    for (uint32_t i = 1; i + 1 < kGuidUnits; ++i) {
      const uint32_t position = i + 1;  // 1-based, as the groups are counted
      // Eight digits follow the brace, so the first dash is unit 10, and groups of four put the
      // others at 15, 20 and 25. A dash elsewhere goes to futHexDigit like any other unit.
      if (value[i] == '-' && (position == 10 || position == 15 || position == 20 || position == 25)) continue;
      const int32_t nibble = futHexDigit(value[i]);
      if (nibble < 0) {
        std::memset(id, 0, sizeof *id);
        return;
      }
      // The first digit of a pair is the high half: "1F" stores 0x10, then adds 0x0F. Bytes keep
      // the order of the text, with no group swapped. Dashes are not required, so up to 36 digits
      // can arrive, and the bound keeps the extra ones from writing past guid.
      if (digits < 2 * sizeof id->guid) id->guid[digits / 2] |= static_cast<uint8_t>(nibble << (digits % 2 ? 0 : 4));
      ++digits;
    }
    id->kind = OA12_DIAGRAM_ID_GUID;
    return;
  }
  // A decimal id, xsd:int as written: an optional "-", then digits.
  const uint32_t start = units > 1 && value[0] == '-' ? 1 : 0;
  // The sign is only skipped when something follows it, so a lone "-" is tested as a digit and
  // refused. "-5" starts its digits at 1.
  if (units == 0 || !IsDigit(value[start])) return;
  uint32_t copied = 0;
  // Stopping one unit short leaves the closing zero from the memset in place; a longer id is cut
  // there.
  for (uint32_t i = 0; i < units && copied < OA12_DIAGRAM_TEXT_UNITS - 1; ++i, ++copied) {
    if (i >= start && !IsDigit(value[i])) {
      std::memset(id, 0, sizeof *id);
      return;
    }
    // The id is kept as text and not as a number, so "07" and "7" remain different ids.
    id->text[copied] = value[i];
  }
  // Set last, after all copied units have passed, so a kind is never left on a refused id.
  id->kind = OA12_DIAGRAM_ID_DECIMAL;
}

}  // extern "C"
