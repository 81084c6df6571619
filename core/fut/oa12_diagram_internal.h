// What the diagram modules share: the element ids of the diagram and
// diagram-drawing tag maps, the maps the part readers register, the reading
// of one part on a reader of its own, and the small text and list helpers.
#ifndef QV_OA12_DIAGRAM_INTERNAL_H
#define QV_OA12_DIAGRAM_INTERNAL_H

#include <cstdint>

#include "oa12_attr.h"
#include "oa12_diagram.h"
#include "oa12_parse_loop.h"
#include "oa12_tagmaps.h"
#include "pkg.h"

// Element ids of the diagram map: positions in the map, spPr and t carrying
// the shared ids of a:spPr and a:txBody.
enum : uint32_t {
  kDgmAdj = 1,
  kDgmAdjLst = 2,
  kDgmAlg = 3,
  kDgmBg = 6,
  kDgmChMax = 10,
  kDgmChPref = 11,
  kDgmChoose = 12,
  kDgmColorsDef = 14,
  kDgmConstr = 17,
  kDgmConstrLst = 18,
  kDgmCxn = 19,
  kDgmCxnLst = 20,
  kDgmDataModel = 21,
  kDgmDir = 23,
  kDgmDrawing = 24,
  kDgmElse = 26,
  kDgmExtLst = 27,
  kDgmFillClrLst = 28,
  kDgmForEach = 29,
  kDgmHierBranch = 30,
  kDgmIf = 31,
  kDgmLayoutDef = 32,
  kDgmLayoutNode = 35,
  kDgmLinClrLst = 36,
  kDgmParam = 38,
  kDgmPrSet = 39,
  kDgmPresOf = 41,
  kDgmPt = 42,
  kDgmPtLst = 43,
  kDgmRelIds = 44,
  kDgmRule = 46,
  kDgmRuleLst = 47,
  kDgmShape = 50,
  kDgmSpPr = 0x100A0,
  kDgmStyle = 53,
  kDgmStyleDef = 55,
  kDgmStyleLbl = 58,
  kDgmT = 0x100C3,
  kDgmVarLst = 65,
  kDgmWhole = 66,
};

// Element ids of the diagram-drawing map; the elements it shares with
// DrawingML carry their shared ids.
enum : uint32_t {
  kDspBg = 1,
  kDspBgPr = 2,
  kDspBgRef = 3,
  kDspBlipFill = 0x10014,
  kDspCNvPr = 0x10023,
  kDspCNvSpPr = 0x10024,
  kDspCxnSp = 9,
  kDspDataModelExt = 10,
  kDspDrawing = 11,
  kDspGrpSp = 13,
  kDspGrpSpPr = 14,
  kDspNvPicPr = 17,
  kDspNvSpPr = 0x10082,
  kDspPic = 20,
  kDspSp = 21,
  kDspSpPr = 0x100A0,
  kDspSpTree = 23,
  kDspStyle = 0x100A8,
  kDspTxBody = 0x100C3,
  kDspTxXfrm = 0x100C8,
};

// The 2008 diagram-drawing namespace (key 0x1C0000, group 0x160000, 26 entries).
extern const Oa12NamespaceMap oa12DiagramDrawingMap;
// The namespace URI of the cached drawing, also the uri of its a:ext in a data model.
extern const char kOa12DiagramDrawingNamespace[];

inline bool oa12IsDiagram(const XmlTagRecord &tag, uint32_t id) {
  return tag.namespaceGroup == kOa12GroupDiagram && tag.elementId == id;
}
inline bool oa12IsDiagramDrawing(const XmlTagRecord &tag, uint32_t id) {
  return tag.namespaceGroup == kOa12GroupDiagramDrawing && tag.elementId == id;
}

// Which namespaces a part's reader knows.
enum class Oa12DiagramPart {
  Definition,  // colour definitions, quick style, layout definition
  DataModel,   // also the diagram-drawing namespace, for dsp:dataModelExt
  Drawing,     // the cached drawing: no 2006/3 draft of DrawingML
};

// Sets `reader` up on the part's stream with the namespaces of its kind:
// 0, or the reader's status. *initialised tells whether UTXMLDeInit is due.
int16_t oa12OpenDiagramReader(UTXMLReader *reader, PKGPart *part, Oa12DiagramPart kind, bool *initialised);

// Reads one part with `reader`: `pkgFile` points at the part while `read()`
// runs on the document, so that relationship ids met inside resolve against
// the part's own relationships. Whatever the status, the reader is ended,
// `pkgFile` is put back and the context's tag stack is left at its depth.
template <class Read>
int16_t oa12ReadDiagramPart(UTXMLReader *reader, PKGPart *part, Oa12DiagramPart kind, Oa12Context *context, Read read) {
  const int32_t depth = O12TagStackDepth(&context->tagStack);
  PKGPart *previous = Oa12GetPkgFile(context);
  Oa12SetPkgFile(part, context);
  bool initialised = false;
  int16_t status = oa12OpenDiagramReader(reader, part, kind, &initialised);
  if (status == 0) status = read();
  if (initialised) UTXMLDeInit(reader);
  Oa12SetPkgFile(previous, context);
  O12TagStackTruncate(&context->tagStack, depth);
  return status;
}

// The document loop of a part: the first start tag that isRoot accepts marks
// the root (onRoot() runs while it is the current tag) and its children come
// to this loop, a second one is malformed; every other start tag goes to
// onStart (answers as for Oa12ReadElement); the root's end tag ends the loop.
template <class IsRoot, class OnRoot, class OnStart>
int16_t oa12ReadDiagramDocument(UTXMLReader *reader, Oa12Context *context, IsRoot isRoot, OnRoot onRoot,
                                OnStart onStart) {
  bool rooted = false;
  return Oa12ReadEvents(
      reader, &context->tagStack, O12TagStackDepth(&context->tagStack),
      [&](const XmlTagRecord &tag) -> int32_t {
        if (!isRoot(tag)) return onStart(tag);
        if (rooted) return kOa12Misnested;
        rooted = true;
        onRoot();
        return 0;
      },
      isRoot);
}
template <class IsRoot, class OnStart>
int16_t oa12ReadDiagramDocument(UTXMLReader *reader, Oa12Context *context, IsRoot isRoot, OnStart onStart) {
  return oa12ReadDiagramDocument(
      reader, context, isRoot, [] {}, onStart);
}

// Copies a value into a diagram text field: at most 47 units and a terminator.
void oa12DiagramCopyText(uint16_t (&field)[OA12_DIAGRAM_TEXT_UNITS], const Oa12Text &value);
// The text a diagram text field holds, up to its terminator.
Oa12Text oa12DiagramText(const uint16_t (&field)[OA12_DIAGRAM_TEXT_UNITS]);
// Whether a field holds exactly `value`, and whether it begins with it; the
// field is read unit by unit and never past its end.
bool oa12DiagramTextEquals(const uint16_t (&field)[OA12_DIAGRAM_TEXT_UNITS], const Oa12Text &value);
bool oa12DiagramTextStartsWith(const uint16_t (&field)[OA12_DIAGRAM_TEXT_UNITS], const Oa12Text &prefix);

// The label at `index` of a colour or style label list; null when there is none.
template <class Label>
Label *oa12DiagramLabelAt(const Oa12Array &labels, int32_t index) {
  auto *items = static_cast<Label *>(labels.items);
  if (items == nullptr || index < 0 || static_cast<uint32_t>(index) >= labels.count) return nullptr;
  return &items[index];
}
// The object id of the label at `index`, or -1.
template <class Label>
int32_t oa12DiagramLabelId(const Oa12Array &labels, int32_t index) {
  const Label *label = oa12DiagramLabelAt<const Label>(labels, index);
  return label != nullptr ? static_cast<int32_t>(label->objectId) : -1;
}
// The index of the first label whose name is exactly `name`; failing that,
// with `prefix`, of the first whose name begins with it; -1 when none does.
// The label found is marked used.
template <class Label>
int32_t oa12UseDiagramLabel(Oa12Array &labels, const Oa12Text &name, bool prefix) {
  const auto *items = static_cast<const Label *>(labels.items);
  const uint32_t count = items != nullptr ? labels.count : 0;
  int32_t at = -1;
  for (uint32_t i = 0; at < 0 && i < count; ++i)
    if (oa12DiagramTextEquals(items[i].name, name)) at = static_cast<int32_t>(i);
  for (uint32_t i = 0; at < 0 && prefix && i < count; ++i)
    if (oa12DiagramTextStartsWith(items[i].name, name)) at = static_cast<int32_t>(i);
  if (Label *found = oa12DiagramLabelAt<Label>(labels, at)) found->flags |= OA12_DIAGRAM_LABEL_USED;
  return at;
}

// Walks the attributes of the start tag just read in document order; visit
// (group, name, value, value length with its terminator) answers false to
// end the walk.
template <class Visit>
void oa12WalkDiagramAttributes(UTXMLReader *reader, Visit visit) {
  for (;;) {
    uint32_t group = 0, nameLength = 0, valueLength = 0;
    const uint16_t *name = nullptr, *value = nullptr;
    if (UTXMLGetNextAttribute(reader, &group, &name, &value, &nameLength, &valueLength) != UTXML_OK) return;
    if (name == nullptr || value == nullptr || nameLength == 0 || valueLength == 0) continue;
    if (!visit(group, Oa12Text{name, nameLength - 1}, Oa12Text{value, valueLength - 1}, valueLength)) return;
  }
}

// ---- numbers and keywords of the layout definition ----

// A decimal number as the layout definition writes it: an optional "-",
// digits, a fraction after ".", an exponent after "E" or "e" with an
// optional "-". It is kept exact, as its significant digits and a power of
// ten, so that scaling it loses nothing the 32-bit result could show.
struct Oa12DiagramDecimal {
  bool negative = false;
  uint64_t digits = 0;   // at most 18 significant digits
  int32_t exponent = 0;  // the value is digits x 10^exponent
};
// Reads from the start of the text up to the first character that fits
// none of the parts; text that starts with none reads as 0 ("+", "INF").
Oa12DiagramDecimal oa12ParseDiagramDecimal(const Oa12Text &text);
// The value times 10^power, truncated toward zero and saturated at the
// 32-bit range.
int32_t oa12ScaleDiagramDecimal(const Oa12DiagramDecimal &value, int32_t power);
// Whether the value has no fractional part.
bool oa12DiagramDecimalIsWhole(const Oa12DiagramDecimal &value);
// An optional "-" and decimal digits up to the first other character,
// saturated at the 32-bit range; 0 without a digit.
int32_t oa12DiagramInteger(const Oa12Text &text);

// A keyword map of the layout definition, sorted by name in byte order.
struct Oa12DiagramKeywords {
  const Oa12Keyword *entries;
  size_t count;
  // The id of a value; `otherwise` when it is not listed.
  uint32_t find(const Oa12Text &text, uint32_t otherwise = 0) const {
    const Oa12Keyword *found = Oa12FindKeyword(entries, count, text);
    return found != nullptr ? found->value : otherwise;
  }
};
extern const Oa12DiagramKeywords oa12DiagramAlgorithms;       // alg type
extern const Oa12DiagramKeywords oa12DiagramVariables;        // if arg
extern const Oa12DiagramKeywords oa12DiagramFunctions;        // if func
extern const Oa12DiagramKeywords oa12DiagramOperators;        // if and constr op
extern const Oa12DiagramKeywords oa12DiagramPointTypes;       // ptType lists, constr and rule ptType, refPtType
extern const Oa12DiagramKeywords oa12DiagramHierBranch;       // varLst and if val
extern const Oa12DiagramKeywords oa12DiagramAxes;             // axis lists
extern const Oa12DiagramKeywords oa12DiagramRelations;        // for and refFor: ch, des, self
extern const Oa12DiagramKeywords oa12DiagramParameters;       // param type
extern const Oa12DiagramKeywords oa12DiagramConstraintTypes;  // constr and rule type, refType

// Ids of the variable and function maps that an if's val depends on.
enum : uint32_t {
  kOa12DiagramVarChMax = 4,
  kOa12DiagramVarChPref = 5,
  kOa12DiagramVarDir = 6,
  kOa12DiagramVarHierBranch = 7,
  kOa12DiagramVarOrgChart = 8,
  kOa12DiagramFuncCnt = 1,
  kOa12DiagramFuncPos = 4,
  kOa12DiagramFuncVar = 8,
};
// hierBranch of a layout node that names none, or an unlisted one.
constexpr uint32_t kOa12DiagramHierBranchStd = 4;

// How the items of a list attribute read.
enum class Oa12DiagramItems { Number = 2, Boolean = 3, Keyword = 4 };
// Appends the space-separated items of an attribute value to a list of
// 32-bit values: numbers, booleans (1 for "true" and "1"), or the ids of
// keywords in `map` (0 for one not listed; without a map nothing is added).
// 0, or 30 when the list cannot grow (what it holds stays).
int16_t oa12ParseDiagramList(Oa12Array *list, const Oa12Text &value, Oa12DiagramItems kind,
                             const Oa12DiagramKeywords *map = nullptr);

// Appends one zero-filled element to a diagram list. When the list cannot
// grow the append answers 30 with *element null, and `destroy`, when given,
// frees what its elements own and the list itself; without it the list stays
// as it was, for its owner's teardown to free once memory is back (a
// teardown while memory runs out could not reach what its elements own).
int16_t oa12AppendDiagramElement(Oa12Array *list, uint32_t size, void **element, void (*destroy)(Oa12Array *));

// Frees the definition: points with their shapes, connections, colour and
// style labels, and the layout tree under the root node.
void oa12DestroyDiagramDefinition(Oa12DiagramRecord *diagram);

// The one-time preparation of a drawing before its first output: the
// repairs, and text that would vanish on its own fill.
void oa12PrepareDiagramDrawing(Oa12DiagramRecord *diagram, Oa12Context *context);

// The diagram as its definition, prepared first when it has not been yet.
void oa12OutputDiagramDefinition(Oa12DiagramRecord *diagram, Oa12Context *context, HostFunctionTable *table);
// A 4-byte property; a text field as a string property, nothing when empty.
void oa12PutDiagramProperty(uint32_t property, uint32_t value, Oa12Context *context, HostFunctionTable *table);
void oa12PutDiagramString(uint32_t property, const uint16_t (&field)[OA12_DIAGRAM_TEXT_UNITS], Oa12Context *context,
                          HostFunctionTable *table);
// The fonts of a reference that are not 0, of those whose OA12_CHAR_ bit
// (latin, east Asian, complex script, symbol) `given` holds.
void oa12OutputDiagramFonts(const Oa12FontRef &fonts, uint32_t given, Oa12Context *context, HostFunctionTable *table);

#endif
