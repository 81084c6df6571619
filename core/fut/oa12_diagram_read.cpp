// A diagram graphic frame's dgm:relIds names four definition parts: colour
// definitions, quick style, data model and layout definition. Each is read on
// a reader of its own, then the cached drawing that the data model names.
// This module reads the colour and style labels and the layout id, keeps
// each part's own status, and owns the record's teardown.
#include <cstring>

#include "oa12_color.h"
#include "oa12_diagram_internal.h"
#include "oa12_fill.h"
#include "oa12_line.h"
#include "oa12_parse_ids.h"
#include "oa12_shape.h"
#include "oa12_style.h"

namespace {

constexpr int16_t kBadArgument = 15;
constexpr int16_t kNoMemory = 30;
// A diagram that names no part it could be output from is malformed.
constexpr int16_t kNothingToOutput = 9;

// Parts as bits, for the completion test.
enum : uint32_t { kColorsRead = 0x1, kStyleRead = 0x2, kDataRead = 0x4, kLayoutRead = 0x8, kAllRead = 0xF };

// The diagram-drawing map, sorted by name in byte order. The connector
// element is spelt as writers spell it, "cxnSp".
const XmlTagMapEntry kDrawingTags[26] = {
    {kDspBg, 0, "bg"},           {kDspBgPr, 0, "bgPr"},
    {kDspBgRef, 0, "bgRef"},     {kDspBlipFill, 0, "blipFill"},
    {5, 0, "cNvGraphicFramePr"}, {6, 0, "cNvGrpSpPr"},
    {kDspCNvPr, 0, "cNvPr"},     {kDspCNvSpPr, 0, "cNvSpPr"},
    {kDspCxnSp, 0, "cxnSp"},     {kDspDataModelExt, 0, "dataModelExt"},
    {kDspDrawing, 0, "drawing"}, {12, 0, "graphicFrame"},
    {kDspGrpSp, 0, "grpSp"},     {kDspGrpSpPr, 0, "grpSpPr"},
    {15, 0, "nvGraphicFramePr"}, {16, 0, "nvGrpSpPr"},
    {kDspNvPicPr, 0, "nvPicPr"}, {18, 0, "nvPr"},
    {kDspNvSpPr, 0, "nvSpPr"},   {kDspPic, 0, "pic"},
    {kDspSp, 0, "sp"},           {kDspSpPr, 0, "spPr"},
    {kDspSpTree, 0, "spTree"},   {kDspStyle, 0, "style"},
    {kDspTxBody, 0, "txBody"},   {kDspTxXfrm, 0, "txXfrm"},
};

// Matches no element; it makes r: attributes readable on the part readers.
const XmlTagMapEntry kRelationshipsTags[1] = {{UTXML_UNKNOWN_ID, 0, "dummy_tag_string"}};
const Oa12NamespaceMap kRelationshipsMap = {"http://schemas.openxmlformats.org/officeDocument/2006/relationships",
                                            0x10000, 0x10000, kRelationshipsTags, 1};

// The layout ids of the layoutDef uniqueId URNs, by prefix, each table
// sorted by the name after the prefix.
const Oa12Keyword kLayouts2005[] = {
    {"arrow1", 1},      {"arrow2", 2},      {"arrow3", 3},      {"arrow4", 4},      {"arrow5", 5},
    {"arrow6", 6},      {"bList2", 7},      {"bProcess2", 8},   {"bProcess3", 9},   {"bProcess4", 10},
    {"balance1", 11},   {"chart3", 12},     {"chevron1", 13},   {"chevron2", 14},   {"cycle1", 15},
    {"cycle2", 16},     {"cycle3", 17},     {"cycle4", 18},     {"cycle4#1", 89},   {"cycle4#2", 90},
    {"cycle4#3", 91},   {"cycle5", 19},     {"cycle6", 20},     {"cycle7", 21},     {"cycle8", 22},
    {"default", 23},    {"equation1", 24},  {"equation2", 25},  {"funnel1", 26},    {"gear1", 27},
    {"hChevron3", 28},  {"hList1", 29},     {"hList2", 30},     {"hList2#1", 30},   {"hList3", 31},
    {"hList6", 32},     {"hList6#1", 32},   {"hList7", 33},     {"hList9", 34},     {"hProcess10", 35},
    {"hProcess11", 36}, {"hProcess3", 37},  {"hProcess4", 38},  {"hProcess6", 39},  {"hProcess7", 40},
    {"hProcess9", 41},  {"hierarchy1", 42}, {"hierarchy2", 43}, {"hierarchy3", 44}, {"hierarchy4", 45},
    {"hierarchy5", 46}, {"hierarchy6", 47}, {"lProcess1", 48},  {"lProcess2", 49},  {"lProcess3", 50},
    {"list1", 51},      {"matrix1", 52},    {"matrix2", 53},    {"matrix3", 54},    {"orgChart1", 55},
    {"pList1", 56},     {"pList2", 57},     {"pList2#1", 86},   {"pList2#2", 92},   {"process1", 58},
    {"process2", 59},   {"process3", 60},   {"process4", 61},   {"process5", 62},   {"pyramid1", 63},
    {"pyramid2", 64},   {"pyramid3", 65},   {"pyramid4", 66},   {"radial1", 67},    {"radial2", 68},
    {"radial3", 69},    {"radial4", 70},    {"radial5", 71},    {"radial6", 72},    {"target1", 73},
    {"target2", 74},    {"target3", 75},    {"vList2", 76},     {"vList3", 77},     {"vList3#1", 87},
    {"vList3#13", 96},  {"vList4", 78},     {"vList5", 79},     {"vList6", 80},     {"vProcess5", 81},
    {"venn1", 82},      {"venn2", 83},      {"venn3", 84},
};
const Oa12Keyword kLayouts2008[] = {{"AlternatingHexagons", 85}, {"HorizontalMultiLevelHierarchy", 94}};
const Oa12Keyword kLayoutsLoki3[] = {{"TabbedArc+Icon", 93}};

struct LayoutFamily {
  const char *prefix;
  const Oa12Keyword *names;
  size_t count;
};
const LayoutFamily kLayoutFamilies[] = {
    {"urn:microsoft.com/office/officeart/2005/8/layout/", kLayouts2005, sizeof kLayouts2005 / sizeof kLayouts2005[0]},
    {"urn:microsoft.com/office/officeart/2008/layout/", kLayouts2008, sizeof kLayouts2008 / sizeof kLayouts2008[0]},
    {"urn:diagrams.loki3.com/", kLayoutsLoki3, sizeof kLayoutsLoki3 / sizeof kLayoutsLoki3[0]},
};

const Oa12Keyword kMethods[] = {
    {"cycle", OA12_DIAGRAM_METHOD_CYCLE}, {"repeat", OA12_DIAGRAM_METHOD_REPEAT}, {"span", OA12_DIAGRAM_METHOD_SPAN}};

// Turns a layout's URN into its number: with hList2#1 after the 2005 prefix the result is 30, the
// same as for plain hList2, while cycle4#1 has a number of its own, 89. The repair rules switch on
// these values, so a number can't be reassigned here alone. A URN that no table knows gives the
// default layout.
uint32_t LayoutId(const Oa12Text &urn) {
  for (const LayoutFamily &family : kLayoutFamilies) {
    if (!Oa12TextStartsWith(urn, family.prefix)) continue;
    const uint32_t skip = static_cast<uint32_t>(std::strlen(family.prefix));
    // The prefix match guarantees at least skip units, so the subtraction can't go below zero.
    const Oa12Keyword *found = Oa12FindKeyword(family.names, family.count, {urn.units + skip, urn.length - skip});
    if (found != nullptr) return found->value;
  }
  return OA12_DIAGRAM_LAYOUT_DEFAULT;
}

bool IsColorListElement(const XmlTagRecord &tag) {
  return oa12IsDiagram(tag, kDgmFillClrLst) || oa12IsDiagram(tag, kDgmLinClrLst);
}

// One dgm:styleLbl of the colour definitions (pushed) through its end tag.
int16_t ReadColorLabel(UTXMLReader *reader, Oa12DiagramRecord *d, Oa12Context *c) {
  void *element = nullptr;
  // If the array can't grow, the destroy function passed along frees the labels read so far
  // together with their colour lists, so the array isn't left for others to find half built.
  const int16_t added =
      oa12AppendDiagramElement(&d->colorLabels, sizeof(Oa12DiagramColorLabel), &element, Oa12DestroyDiagramColorLabels);
  if (added != 0) return added;
  // The pointer is into the array's block, which a later append may move. It holds through this
  // label's element because the callbacks below add only to the label's own colour lists.
  auto *label = static_cast<Oa12DiagramColorLabel *>(element);
  label->objectId = c->nextObjectId++;
  Oa12Text name;
  if (Oa12GetAttr(reader, kOa12GroupDiagram, "name", &name)) oa12DiagramCopyText(label->name, name);
  return Oa12ReadElement(
      reader, &c->tagStack, [](const XmlTagRecord &tag) { return oa12IsDiagram(tag, kDgmStyleLbl); },
      [&](const XmlTagRecord &tag) -> int32_t {
        if (oa12IsDiagram(tag, kDgmFillClrLst)) return Oa12ParseDiagramColorList(reader, &label->fillColors, c);
        if (oa12IsDiagram(tag, kDgmLinClrLst)) return Oa12ParseDiagramColorList(reader, &label->lineColors, c);
        return kOa12SkipChild;
      });
}

// dgm:style of a quick-style label (pushed): its three references.
int16_t ReadLabelStyle(UTXMLReader *reader, Oa12DiagramStyleLabel *label, Oa12Context *c) {
  return Oa12ReadElement(
      reader, &c->tagStack, [](const XmlTagRecord &tag) { return oa12IsDiagram(tag, kDgmStyle); },
      [&](const XmlTagRecord &tag) -> int32_t {
        int16_t status = 0;
        if (Oa12IsMain(tag, kOa12TagLnRef)) {
          status = Oa12ParseLNREF(reader, &label->line, c);
          // A flag goes up only when its reference was parsed without error. A failed one may have
          // left its line or fill partly set, which is why the teardown destroys both whatever the
          // flags say.
          if (status == 0) label->flags |= OA12_DIAGRAM_LABEL_LINE;
        } else if (Oa12IsMain(tag, kOa12TagFillRef)) {
          status = Oa12ParseFILLREF(reader, &label->fill, c);
          if (status == 0) label->flags |= OA12_DIAGRAM_LABEL_FILL;
        } else if (Oa12IsMain(tag, kOa12TagFontRef)) {
          status = Oa12ParseFONTREF(reader, &label->font, c);
          if (status == 0) label->flags |= OA12_DIAGRAM_LABEL_FONT;
        } else {
          return kOa12SkipChild;
        }
        return status;
      });
}

// One dgm:styleLbl of the quick style (pushed) through its end tag.
int16_t ReadStyleLabel(UTXMLReader *reader, Oa12DiagramRecord *d, Oa12Context *c) {
  void *element = nullptr;
  const int16_t added =
      oa12AppendDiagramElement(&d->styleLabels, sizeof(Oa12DiagramStyleLabel), &element, Oa12DestroyDiagramStyleLabels);
  if (added != 0) return added;
  auto *label = static_cast<Oa12DiagramStyleLabel *>(element);
  label->objectId = c->nextObjectId;
  // Each style label takes two ids, one for itself and one for the text style that the runs name.
  // With the counter at 40 the label becomes 40, its text style 41, and the next object 42.
  label->textStyleId = c->nextObjectId + 1;
  c->nextObjectId += 2;
  Oa12Text name;
  if (Oa12GetAttr(reader, kOa12GroupDiagram, "name", &name)) oa12DiagramCopyText(label->name, name);
  return Oa12ReadElement(
      reader, &c->tagStack, [](const XmlTagRecord &tag) { return oa12IsDiagram(tag, kDgmStyleLbl); },
      [&](const XmlTagRecord &tag) -> int32_t {
        return oa12IsDiagram(tag, kDgmStyle) ? ReadLabelStyle(reader, label, c) : kOa12SkipChild;
      });
}

int16_t ReadColors(UTXMLReader *reader, Oa12DiagramRecord *d, Oa12Context *c) {
  return oa12ReadDiagramDocument(
      reader, c, [](const XmlTagRecord &tag) { return oa12IsDiagram(tag, kDgmColorsDef); },
      [&](const XmlTagRecord &tag) -> int32_t {
        // The order of appending gives each label its index, and points refer to labels by index
        // in the output. Leaving one out or sorting them would shift the labels of the points.
        return oa12IsDiagram(tag, kDgmStyleLbl) ? ReadColorLabel(reader, d, c) : kOa12SkipChild;
      });
}

int16_t ReadQuickStyle(UTXMLReader *reader, Oa12DiagramRecord *d, Oa12Context *c) {
  return oa12ReadDiagramDocument(
      reader, c, [](const XmlTagRecord &tag) { return oa12IsDiagram(tag, kDgmStyleDef); },
      [&](const XmlTagRecord &tag) -> int32_t {
        return oa12IsDiagram(tag, kDgmStyleLbl) ? ReadStyleLabel(reader, d, c) : kOa12SkipChild;
      });
}

// The layout definition: its layout id and the tree under the first
// dgm:layoutNode. A later one's start tag is only pushed, so that its
// children come to this loop one by one and are passed over (a layoutDef
// among them is still a repeated root).
int16_t ReadLayout(UTXMLReader *reader, Oa12DiagramRecord *d, Oa12Context *c) {
  bool nodeMet = false;
  return oa12ReadDiagramDocument(
      reader, c, [](const XmlTagRecord &tag) { return oa12IsDiagram(tag, kDgmLayoutDef); },
      [&] {
        Oa12Text urn;
        if (Oa12GetAttr(reader, kOa12GroupDiagram, "uniqueId", &urn)) d->layoutId = LayoutId(urn);
      },
      [&](const XmlTagRecord &tag) -> int32_t {
        if (!oa12IsDiagram(tag, kDgmLayoutNode)) return kOa12SkipChild;
        if (nodeMet) return 0;
        // Set before the parse, so a later node can't overwrite rootLayoutNode, whatever became of
        // the first one.
        nodeMet = true;
        const int16_t status = Oa12ParseDiagramLayoutNode(reader, &d->rootLayoutNode, d, c);
        // The flag stands for a tree that was read to its end. After a failure the node may hold
        // part of one, which oa12DestroyDiagramDefinition still releases.
        if (status == 0) d->flags |= OA12_DIAGRAM_LAYOUT_TREE;
        return status;
      });
}

// The part that attribute `name` of dgm:relIds names, read by `read`
// (reader, part): false when the attribute is absent, else true with the
// part's own status.
template <class Read>
bool ReadNamedPart(UTXMLReader *relIds, const char *name, Oa12Context *c, int16_t *status, Read read) {
  Oa12Text id;
  // An absent attribute returns before *status is written, so the caller must look at the result
  // first. A part that is named but can't be opened returns true with the error of the opening.
  if (!Oa12GetAttr(relIds, UTXML_GROUP_RELATIONSHIPS, name, &id)) return false;
  PKGPart *part = nullptr;
  *status = PKGOpenFileByRelId(&part, id.units, Oa12GetPkgFile(c));
  if (*status != 0) return true;
  UTXMLReader reader{};
  *status = read(&reader, part);
  // The part is closed whatever the read returned, but not before it, because the reader takes its
  // bytes from the part's stream.
  PKGCloseFile(part);
  return true;
}

}  // namespace

const char kOa12DiagramDrawingNamespace[] = "http://schemas.microsoft.com/office/drawing/2008/diagram";
const Oa12NamespaceMap oa12DiagramDrawingMap = {kOa12DiagramDrawingNamespace, 0x1C0000, 0x160000, kDrawingTags, 26};

// Starts the reader on the part's stream and registers the maps its kind needs. *initialised tells
// the caller whether there is a reader to tear down: it is false when UTXMLInit failed, but stays
// true when registering a map fails afterwards, so the status alone isn't enough.
int16_t oa12OpenDiagramReader(UTXMLReader *reader, PKGPart *part, Oa12DiagramPart kind, bool *initialised) {
  // The lists differ in two maps: the diagram-drawing one is registered for the data model and the
  // drawing but not for a definition, and the draft one is left out for a drawing. The counts 4, 5
  // and 4 passed below have to follow any change here.
  static const Oa12NamespaceMap *const kDefinition[] = {&Oa12DrawingMLMap, &Oa12DrawingMLDraftMap, &Oa12DiagramMap,
                                                        &kRelationshipsMap};
  static const Oa12NamespaceMap *const kDataModel[] = {&Oa12DrawingMLMap, &Oa12DrawingMLDraftMap, &Oa12DiagramMap,
                                                       &oa12DiagramDrawingMap, &kRelationshipsMap};
  static const Oa12NamespaceMap *const kDrawing[] = {&Oa12DrawingMLMap, &Oa12DiagramMap, &oa12DiagramDrawingMap,
                                                     &kRelationshipsMap};
  *initialised = false;
  const int16_t status = UTXMLInit(reader, PKGGetHIOFILE(part));
  if (status != 0) return status;
  *initialised = true;
  switch (kind) {
    case Oa12DiagramPart::Definition:
      return Oa12RegisterMaps(reader, kDefinition, 4);
    case Oa12DiagramPart::DataModel:
      return Oa12RegisterMaps(reader, kDataModel, 5);
    case Oa12DiagramPart::Drawing:
      return Oa12RegisterMaps(reader, kDrawing, 4);
  }
  return kBadArgument;
}

void oa12DiagramCopyText(uint16_t (&field)[OA12_DIAGRAM_TEXT_UNITS], const Oa12Text &value) {
  // One unit is kept back for the terminator, so a longer value is cut to OA12_DIAGRAM_TEXT_UNITS
  // - 1. Zeroing the whole field supplies that terminator and makes a null value an empty text.
  const uint32_t units = value.length < OA12_DIAGRAM_TEXT_UNITS - 1 ? value.length : OA12_DIAGRAM_TEXT_UNITS - 1;
  std::memset(field, 0, sizeof field);
  if (value.units != nullptr) std::memcpy(field, value.units, units * sizeof(uint16_t));
}

// The result points into the field and is no copy, so it is good only as long as the field stays
// where it is. Text taken from an array element is lost when the array moves.
Oa12Text oa12DiagramText(const uint16_t (&field)[OA12_DIAGRAM_TEXT_UNITS]) {
  return {field, O12wstrnlen(field, OA12_DIAGRAM_TEXT_UNITS)};
}

bool oa12DiagramTextStartsWith(const uint16_t (&field)[OA12_DIAGRAM_TEXT_UNITS], const Oa12Text &prefix) {
  // A prefix as long as the field can't have been stored, since the copy keeps room for a
  // terminator. Refusing it also keeps the loop inside the field. An empty prefix matches any
  // text.
  if (prefix.length >= OA12_DIAGRAM_TEXT_UNITS) return false;
  for (uint32_t i = 0; i < prefix.length; ++i)
    if (field[i] != prefix.units[i]) return false;
  return true;
}

bool oa12DiagramTextEquals(const uint16_t (&field)[OA12_DIAGRAM_TEXT_UNITS], const Oa12Text &value) {
  // The prefix test has to come first, because it bounds value.length and so keeps the index
  // inside the field. The value node1 against a field holding node10 passes the prefix test, but
  // index 5 holds a character and not zero, so the two differ.
  return oa12DiagramTextStartsWith(field, value) && field[value.length] == 0;
}

int16_t oa12AppendDiagramElement(Oa12Array *list, uint32_t size, void **element, void (*destroy)(Oa12Array *)) {
  *element = nullptr;
  if (FUTArrayAppend(list, size, element) == 0) return 0;
  // A failure costs the whole list, not just the new element. With a null destroy the items
  // already there stay and are the caller's to free.
  if (destroy != nullptr) destroy(list);
  return kNoMemory;
}

// Frees the definition half only. The background, the whole line and the drawing's groups and
// shapes are left alone; Oa12DestroyDiagram releases those around this call.
void oa12DestroyDiagramDefinition(Oa12DiagramRecord *d) {
  Oa12DestroyDiagramPoints(&d->points);
  Oa12DestroyDiagramArray(&d->connections);
  Oa12DestroyDiagramColorLabels(&d->colorLabels);
  Oa12DestroyDiagramStyleLabels(&d->styleLabels);
  Oa12DestroyDiagramLayoutNode(&d->rootLayoutNode);
}

extern "C" {

int16_t Oa12ParseDiagram(UTXMLReader *relIds, Oa12DiagramRecord *d, Oa12Context *c) {
  if (relIds == nullptr || d == nullptr || c == nullptr) return kBadArgument;
  // The parts are read with the caller's context. The depth of its tag stack and its current shape
  // are noted here and put back at the end, so a part that stops halfway through an element can't
  // disturb the reading of the frame.
  const int32_t depth = O12TagStackDepth(&c->tagStack);
  Oa12Shape *const caller = Oa12GetCurrentShape(c);
  // Zeroing makes the lists empty and the flags clear, so the record can be given to
  // Oa12DestroyDiagram after any failure below. It frees nothing: a record that already holds a
  // diagram must be destroyed before it is parsed into again.
  std::memset(d, 0, sizeof *d);
  d->objectId = c->nextObjectId++;
  d->layoutId = OA12_DIAGRAM_LAYOUT_DEFAULT;
  d->node1ColorLabel = d->node1StyleLabel = -1;

  // Each part is tried whatever became of the ones before it; the status of
  // the last one that failed is the diagram's when it cannot be output.
  uint32_t read = 0;
  int16_t failed = 0;
  auto part = [&](const char *name, uint32_t bit, auto reader) {
    int16_t status = 0;
    // An absent attribute sets neither the bit nor a failure. The missing bit alone keeps the
    // definition from counting as complete.
    if (!ReadNamedPart(relIds, name, c, &status, reader)) return;
    if (status == 0) {
      read |= bit;
    } else {
      failed = status;
    }
  };
  auto definition = [&](auto loop) {
    // The loop is captured by value because the returned function outlives definition's parameter.
    // The other captures refer to variables of Oa12ParseDiagram, which live until it returns.
    return [&, loop](UTXMLReader *reader, PKGPart *opened) {
      return oa12ReadDiagramPart(reader, opened, Oa12DiagramPart::Definition, c, [&] { return loop(reader); });
    };
  };
  // The colours and the quick style come first because later parts look up their labels, so these
  // calls can't be reordered freely.
  part("cs", kColorsRead, definition([&](UTXMLReader *reader) { return ReadColors(reader, d, c); }));
  part("qs", kStyleRead, definition([&](UTXMLReader *reader) { return ReadQuickStyle(reader, d, c); }));
  part("dm", kDataRead,
       [&](UTXMLReader *reader, PKGPart *opened) { return Oa12ParseDiagramDataModel(reader, d, opened, c); });
  // Layout nodes name the labels of the two parts before.
  part("lo", kLayoutRead, definition([&](UTXMLReader *reader) { return ReadLayout(reader, d, c); }));

  // A diagram whose drawing part cannot be opened is output as its definition.
  if ((d->flags & OA12_DIAGRAM_DRAWING) != 0) {
    PKGPart *part = nullptr;
    if (PKGOpenFileByRelId(&part, d->drawingRelId, Oa12GetPkgFile(c)) != 0) {
      // Clearing the flag is the whole response. The error isn't kept in failed, so the result
      // then rests on the four definition parts.
      d->flags &= ~OA12_DIAGRAM_DRAWING;
    } else {
      UTXMLReader reader{};
      const int16_t drawn = Oa12ParseDiagramDrawing(&reader, d, part, c);
      if (drawn != 0) failed = drawn;
      PKGCloseFile(part);
    }
  }

  // All four bits are needed. With cs, qs and dm read but lo failed, read is 0x7 and the
  // definition isn't offered; the diagram can still succeed through its drawing.
  if (read == kAllRead) d->flags |= OA12_DIAGRAM_DEFINITION;
  Oa12SetCurrentShape(caller, c);
  O12TagStackTruncate(&c->tagStack, depth);
  if ((d->flags & (OA12_DIAGRAM_DEFINITION | OA12_DIAGRAM_DRAWING)) != 0) return 0;
  // An error counts only when neither form is available; with a usable drawing, a failed
  // definition part still ends in 0. kNothingToOutput covers the case where parts were not named
  // but none failed.
  return failed != 0 ? failed : kNothingToOutput;
}

int16_t Oa12ParseDiagramColorList(UTXMLReader *reader, Oa12DiagramColorList *list, Oa12Context *c) {
  if (reader == nullptr || list == nullptr || c == nullptr) return kBadArgument;
  Oa12Text method;
  // An absent meth means span, while one that kMethods doesn't list becomes OTHER, so the two
  // cases stay apart.
  list->method = OA12_DIAGRAM_METHOD_SPAN;
  if (Oa12GetAttr(reader, kOa12GroupDiagram, "meth", &method)) {
    const Oa12Keyword *found = Oa12FindKeyword(kMethods, method);
    list->method = found != nullptr ? found->value : OA12_DIAGRAM_METHOD_OTHER;
  }
  return Oa12ReadElement(reader, &c->tagStack, IsColorListElement, [&](const XmlTagRecord &tag) -> int32_t {
    if (!Oa12IsColorElement(tag)) return kOa12SkipChild;
    // The list stores no capacity, so its count stands in: with three colours the capacity is 3
    // and room for 4 is asked. The count must therefore be right on entry, zero for a new list.
    // The block may move, which makes colour pointers from earlier turns stale.
    uint32_t capacity = static_cast<uint32_t>(list->count);
    if (FUTArrayReserve(&list->handle, reinterpret_cast<void **>(&list->colors), &capacity, capacity + 1, 1,
                        sizeof(Oa12Color)) != 0) {
      Oa12DestroyDiagramColorList(list);
      return kNoMemory;
    }
    // The count rises before the colour is parsed, so a colour that fails stays in the list.
    Oa12Color *colour = &list->colors[list->count++];
    return Oa12ParseColorType(reader, tag.elementId, colour, c);
  });
}

void Oa12DestroyDiagramColorList(Oa12DiagramColorList *list) {
  if (list == nullptr) return;
  FUTFreeImp(&list->handle, reinterpret_cast<void **>(&list->colors));
  list->count = 0;
}

void Oa12DestroyDiagramColorLabels(Oa12Array *labels) {
  if (labels == nullptr) return;
  auto *items = static_cast<Oa12DiagramColorLabel *>(FUTArrayElements(labels));
  // The colour lists can be reached only through the array's items, so they have to go before the
  // array does.
  for (uint32_t i = 0; items != nullptr && i < labels->count; ++i) {
    Oa12DestroyDiagramColorList(&items[i].fillColors);
    Oa12DestroyDiagramColorList(&items[i].lineColors);
  }
  FUTArrayFree(labels);
}

void Oa12DestroyDiagramStyleLabels(Oa12Array *labels) {
  if (labels == nullptr) return;
  auto *items = static_cast<Oa12DiagramStyleLabel *>(FUTArrayElements(labels));
  for (uint32_t i = 0; items != nullptr && i < labels->count; ++i) {
    Oa12DestroyLine(&items[i].line);
    Oa12DestroyFill(&items[i].fill);
  }
  FUTArrayFree(labels);
}

void Oa12DestroyDiagramPoints(Oa12Array *points) {
  if (points == nullptr) return;
  auto *items = static_cast<Oa12DiagramPoint *>(FUTArrayElements(points));
  for (uint32_t i = 0; items != nullptr && i < points->count; ++i) Oa12DestroyShape(&items[i].shape);
  FUTArrayFree(points);
}

// For lists whose elements own nothing that needs freeing, such as the connections: the block goes
// without a walk over its items.
void Oa12DestroyDiagramArray(Oa12Array *list) {
  FUTArrayFree(list);
}

// Releases what the record owns but not the record, whose memory is the caller's.
void Oa12DestroyDiagram(Oa12DiagramRecord *d) {
  if (d == nullptr) return;
  Oa12DestroyFill(&d->background);
  Oa12DestroyLine(&d->wholeLine);
  oa12DestroyDiagramDefinition(d);
  Oa12DestroyGroupList(&d->drawingGroups);
  Oa12DestroyShapeList(&d->drawingShapes);
}

}  // extern "C"
