// A diagram without a usable cached drawing goes to the host as its
// definition, for the host to lay out: one diagram object holding the
// definitions (layout id, the "node1" labels, the background, the labels in
// use and the layout tree as nested objects), then the data model's points.
// Before the first output the labels, presentation associations and
// connections are resolved once into the records.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "fut_numbers.h"
#include "oa12_chart.h"
#include "oa12_color.h"
#include "oa12_context_access.h"
#include "oa12_diagram_internal.h"
#include "oa12_fill.h"
#include "oa12_frame.h"
#include "oa12_line.h"

namespace {

// Layout tree properties.
enum : uint32_t {
  // These numbers go to the host as they stand, so they are part of the interface and cannot be
  // renumbered on this side alone.
  kPropName = 333,
  kPropMoveWith = 334,
  kPropAxis = 335,
  kPropPtType = 336,
  kPropCnt = 337,
  kPropSt = 338,
  kPropStep = 339,
  kPropHideLastTrans = 340,
  kPropArg = 341,
  kPropFunc = 342,
  kPropOp = 343,
  kPropVal = 344,
  kPropFor = 345,
  kPropForName = 346,
  kPropRefFor = 347,
  kPropRefForName = 348,
  kPropRefPtType = 349,
  kPropRefType = 350,
  kPropType = 351,
  kPropFact = 352,
  kPropMax = 353,
  kPropImage = 354,
  kPropRot = 355,
  kPropZOrderOff = 356,
  kPropHideGeom = 357,
};

constexpr uint32_t kNoBrushStyle = 1;
constexpr uint32_t kScriptFont = 119;
constexpr uint32_t kPictureRangeWord = 14;
// Preset before the host is asked for a picture reference; finding it unchanged means that none
// was given.
constexpr uint32_t kNoReference = 0xFFFFFFFFu;
constexpr int32_t kFullAlpha = 100000;

// Not terminated by a zero: Prepare takes the length from the size of the array.
const uint16_t kNode1[] = {'n', 'o', 'd', 'e', '1'};

// Orders model ids of one kind by the bytes that make them equal.
int CompareIds(const Oa12DiagramModelId &a, const Oa12DiagramModelId &b) {
  // Kinds are ordered first, so a GUID is never compared with a text. Texts are compared over
  // their whole buffer, which makes two ids equal only if the units behind their ends match too.
  // The order is one of bytes, good for searching but not alphabetical.
  if (a.kind != b.kind) return a.kind < b.kind ? -1 : 1;
  return a.kind == OA12_DIAGRAM_ID_GUID ? std::memcmp(a.guid, b.guid, sizeof a.guid)
                                        : std::memcmp(a.text, b.text, sizeof a.text);
}

// The points by model id, for the lookups of every point and connection: a
// data model of thousands of points would otherwise be walked once for each.
// Points of one id keep their order, so the first of them is found, as
// Oa12FindDiagramPoint finds it.
class PointIndex {
 public:
  // The index holds positions and a pointer into the array, so the array must neither grow nor
  // move while the index is in use.
  explicit PointIndex(Oa12Array &points) : points_(static_cast<Oa12DiagramPoint *>(points.items)) {
    if (points_ == nullptr) return;
    try {
      order_.reserve(points.count);
      for (uint32_t i = 0; i < points.count; ++i)
        if (points_[i].modelId.kind != OA12_DIAGRAM_ID_NONE) order_.push_back(i);
      // The sort has to be stable: if points 3 and 7 share an id, 3 stays in front and is the one
      // found.
      std::stable_sort(order_.begin(), order_.end(), [this](uint32_t a, uint32_t b) {
        return CompareIds(points_[a].modelId, points_[b].modelId) < 0;
      });
    } catch (const std::bad_alloc &) {
      // Without room for the index no id is found: the links stay unset.
      order_.clear();
    }
  }

  Oa12DiagramPoint *find(const Oa12DiagramModelId &id) const {
    if (id.kind == OA12_DIAGRAM_ID_NONE) return nullptr;
    const auto at = std::lower_bound(order_.begin(), order_.end(), id, [this](uint32_t i, const Oa12DiagramModelId &v) {
      return CompareIds(points_[i].modelId, v) < 0;
    });
    // The search yields the place where the id would belong even if no point has it, hence the
    // second comparison.
    return at != order_.end() && CompareIds(points_[*at].modelId, id) == 0 ? &points_[*at] : nullptr;
  }

 private:
  Oa12DiagramPoint *points_;
  std::vector<uint32_t> order_;
};

// Links points to labels, to each other and to their transitions by object id, so that the output
// needs no searching. It has to run before the definitions payload is built, which reads the two
// node1 labels found here.
void Prepare(Oa12DiagramRecord *d) {
  const PointIndex index(d->points);
  const Oa12Text node1{kNode1, sizeof kNode1 / sizeof kNode1[0]};
  d->node1ColorLabel = oa12UseDiagramLabel<Oa12DiagramColorLabel>(d->colorLabels, node1, false);
  d->node1StyleLabel = oa12UseDiagramLabel<Oa12DiagramStyleLabel>(d->styleLabels, node1, false);
  auto *points = static_cast<Oa12DiagramPoint *>(d->points.items);
  for (uint32_t i = 0; points != nullptr && i < d->points.count; ++i) {
    Oa12DiagramPoint &p = points[i];
    const Oa12Text label = oa12DiagramText(p.presStyleLbl);
    // A point without a style label is left entirely alone, its presentation association included.
    if (label.length == 0) continue;
    // A label named exactly wins over one that only begins with the name.
    p.colorLabelIndex = oa12UseDiagramLabel<Oa12DiagramColorLabel>(d->colorLabels, label, true);
    p.styleLabelIndex = oa12UseDiagramLabel<Oa12DiagramStyleLabel>(d->styleLabels, label, true);
    if (p.type == OA12_DIAGRAM_PT_PRES) {
      const Oa12DiagramPoint *associated = index.find(p.presAssocID);
      // An id that no point answers to leaves the field as it was read.
      if (associated != nullptr) p.presAssocObjectId = static_cast<int32_t>(associated->objectId);
    }
  }
  const auto *connections = static_cast<const Oa12DiagramConnection *>(d->connections.items);
  for (uint32_t i = 0; connections != nullptr && i < d->connections.count; ++i) {
    const Oa12DiagramConnection &x = connections[i];
    // Only parent-of connections shape the hierarchy; the other types add nothing here.
    if (x.type != OA12_DIAGRAM_CXN_PAROF) continue;
    Oa12DiagramPoint *dest = index.find(x.destId);
    if (dest == nullptr) continue;
    // The order is taken over even if the source turns out to be missing. For a connection with
    // srcOrd 2 from a node with object id 12, the destination gets order 2 and parent 12. Should
    // several connections lead to one point, the last in the list sets its order.
    dest->parOfOrder = x.srcOrd;
    const Oa12DiagramPoint *source = index.find(x.srcId);
    if (source != nullptr && (source->type == OA12_DIAGRAM_PT_DOC || source->type == OA12_DIAGRAM_PT_NODE))
      dest->parentId = static_cast<int32_t>(source->objectId);
    // The type is checked as well as the id, so an id that leads to an ordinary point is not taken
    // for a transition.
    const Oa12DiagramPoint *parent = index.find(x.parTransId);
    if (parent != nullptr && parent->type == OA12_DIAGRAM_PT_PARTRANS)
      dest->parTransObjectId = static_cast<int32_t>(parent->objectId);
    const Oa12DiagramPoint *sibling = index.find(x.sibTransId);
    if (sibling != nullptr && sibling->type == OA12_DIAGRAM_PT_SIBTRANS)
      dest->sibTransObjectId = static_cast<int32_t>(sibling->objectId);
  }
  // Keeps a second output of the same record from resolving everything again.
  d->flags |= OA12_DIAGRAM_PREPARED;
}

// A label's text style: its font reference's fonts and colour.
void OutputTextStyle(const Oa12DiagramStyleLabel &label, Oa12Context *c, HostFunctionTable *t) {
  const int32_t payload[7] = {28, static_cast<int32_t>(label.objectId), 0, 0, -1, -1, -1};
  t->HostBeginRecord(OA12_TEXT_STYLE_OBJECT, label.textStyleId, payload, c->hostWord1, c->hostWord2);
  // All four scripts are offered, but oa12OutputDiagramFonts sends just those with a font id.
  oa12OutputDiagramFonts(label.font, OA12_CHAR_LATIN | OA12_CHAR_EA | OA12_CHAR_CS | OA12_CHAR_SYM, c, t);
  Oa12Color colour{};
  if ((label.font.fontRefFlags & OA12_FONTREF_COLOR) != 0) {
    colour = label.font.fontColor;
  } else {
    // Without a colour of its own the text takes the scheme's tx1 slot, which Oa12ResolveColor
    // looks up in the colour map or theme in force.
    colour.colorValue = OA12_COLOR_SCHEME | OA12_SLOT_TX1;
  }
  t->HostSetColor(0, Oa12ResolveColor(colour, c), c->hostWord1, c->hostWord2);
  t->HostEndRecord(OA12_TEXT_STYLE_OBJECT, label.textStyleId, c->hostWord1, c->hostWord2);
}

void OutputLabels(Oa12DiagramRecord *d, Oa12Context *c, HostFunctionTable *t) {
  auto *colours = static_cast<Oa12DiagramColorLabel *>(d->colorLabels.items);
  for (uint32_t i = 0; colours != nullptr && i < d->colorLabels.count; ++i) {
    Oa12DiagramColorLabel &label = colours[i];
    // Labels not in use are left out, so the host receives no more of the colour and style
    // definitions than the diagram needs.
    if ((label.flags & OA12_DIAGRAM_LABEL_USED) == 0) continue;
    t->HostBeginRecord(OA12_DIAGRAM_COLOR_LABEL_OBJECT, label.objectId, nullptr, c->hostWord1, c->hostWord2);
    // An empty list sends no record and takes no id.
    Oa12OutputDiagramColorList(&label.fillColors, OA12_DIAGRAM_FILL_COLORS_OBJECT, c, t);
    Oa12OutputDiagramColorList(&label.lineColors, OA12_DIAGRAM_LINE_COLORS_OBJECT, c, t);
    t->HostEndRecord(OA12_DIAGRAM_COLOR_LABEL_OBJECT, label.objectId, c->hostWord1, c->hostWord2);
  }
  auto *styles = static_cast<Oa12DiagramStyleLabel *>(d->styleLabels.items);
  for (uint32_t i = 0; styles != nullptr && i < d->styleLabels.count; ++i) {
    const Oa12DiagramStyleLabel &label = styles[i];
    if ((label.flags & OA12_DIAGRAM_LABEL_USED) == 0) continue;
    t->HostBeginRecord(OA12_DIAGRAM_STYLE_LABEL_OBJECT, label.objectId, nullptr, c->hostWord1, c->hostWord2);
    // The flags tell which parts the label has; a part without its flag is not sent, so its field
    // is not read.
    if ((label.flags & OA12_DIAGRAM_LABEL_FILL) != 0) Oa12OutputFill(&label.fill, c, t);
    if ((label.flags & OA12_DIAGRAM_LABEL_LINE) != 0) Oa12OutputLine(&label.line, c, t);
    if ((label.flags & OA12_DIAGRAM_LABEL_FONT) != 0) OutputTextStyle(label, c, t);
    t->HostEndRecord(OA12_DIAGRAM_STYLE_LABEL_OBJECT, label.objectId, c->hostWord1, c->hostWord2);
  }
}

// What the layout tree's objects send, with the object ids they take.
struct Tree {
  Oa12Context *c;
  HostFunctionTable *t;

  uint32_t begin(uint32_t code, const void *payload = nullptr) const {
    // The id is taken before any child is sent, so a parent has a lower number than its children.
    // Whoever calls this hands the same code and id to end, or the host's records no longer nest.
    const uint32_t id = c->nextObjectId++;
    t->HostBeginRecord(code, id, payload, c->hostWord1, c->hostWord2);
    return id;
  }
  void end(uint32_t code, uint32_t id) const { t->HostEndRecord(code, id, c->hostWord1, c->hostWord2); }
  // A value sent when it is not 0.
  void given(uint32_t property, uint32_t value) const {
    // A 0 is left out and so looks to the host like a value never given. Where 0 is meaningful, as
    // with val, callers test a flag and put the property directly.
    if (value != 0) oa12PutDiagramProperty(property, value, c, t);
  }
  void name(uint32_t property, const uint16_t (&text)[OA12_DIAGRAM_TEXT_UNITS]) const {
    oa12PutDiagramString(property, text, c, t);
  }
  void iteration(Oa12DiagramIteration &it) const {
    // Each list goes out as a run of single properties under one number, so the order of its
    // values is all that ties them together.
    Oa12OutputDiagramIntList(&it.axis, kPropAxis, t);
    Oa12OutputDiagramIntList(&it.ptType, kPropPtType, t);
    Oa12OutputDiagramIntList(&it.cnt, kPropCnt, t);
    Oa12OutputDiagramIntList(&it.st, kPropSt, t);
    Oa12OutputDiagramIntList(&it.step, kPropStep, t);
    Oa12OutputDiagramIntList(&it.hideLastTrans, kPropHideLastTrans, t);
  }

  void alg(const Oa12DiagramAlg &a) const {
    const uint32_t id = begin(OA12_DIAGRAM_ALG_OBJECT, &a.type);
    // A parameter's type serves directly as the property number and its value goes out as a
    // string. One without a type or without a value is passed over.
    const auto *params = static_cast<const Oa12DiagramParam *>(a.params.items);
    for (uint32_t i = 0; params != nullptr && i < a.params.count; ++i)
      if (params[i].type != 0 && (params[i].flags & OA12_DIAGRAM_VAL) != 0) name(params[i].type, params[i].val);
    end(OA12_DIAGRAM_ALG_OBJECT, id);
  }
  void constraints(const Oa12Array &list) const {
    const auto *items = static_cast<const Oa12DiagramConstraint *>(list.items);
    for (uint32_t i = 0; items != nullptr && i < list.count; ++i) {
      const Oa12DiagramConstraint &k = items[i];
      const uint32_t id = begin(OA12_DIAGRAM_CONSTRAINT_OBJECT);
      given(kPropFor, k.forAxis);
      name(kPropForName, k.forName);
      given(kPropOp, k.op);
      given(kPropPtType, k.ptType);
      given(kPropRefFor, k.refFor);
      name(kPropRefForName, k.refForName);
      given(kPropRefPtType, k.refPtType);
      given(kPropRefType, k.refType);
      given(kPropType, k.type);
      given(kPropFact, static_cast<uint32_t>(k.fact));
      // A val of 0 is a real value here, so the flag decides and not the number.
      if ((k.flags & OA12_DIAGRAM_VAL) != 0) oa12PutDiagramProperty(kPropVal, static_cast<uint32_t>(k.val), c, t);
      end(OA12_DIAGRAM_CONSTRAINT_OBJECT, id);
    }
  }
  void rules(const Oa12Array &list) const {
    const auto *items = static_cast<const Oa12DiagramRule *>(list.items);
    for (uint32_t i = 0; items != nullptr && i < list.count; ++i) {
      const Oa12DiagramRule &r = items[i];
      const uint32_t id = begin(OA12_DIAGRAM_RULE_OBJECT);
      given(kPropFor, r.forAxis);
      name(kPropForName, r.forName);
      given(kPropPtType, r.ptType);
      given(kPropType, r.type);
      given(kPropFact, static_cast<uint32_t>(r.fact));
      given(kPropMax, static_cast<uint32_t>(r.max));
      // As with constraints, the flag lets a val of 0 through, while a fact or max of 0 is not
      // sent.
      if ((r.flags & OA12_DIAGRAM_VAL) != 0) oa12PutDiagramProperty(kPropVal, static_cast<uint32_t>(r.val), c, t);
      end(OA12_DIAGRAM_RULE_OBJECT, id);
    }
  }
  void shape(Oa12DiagramLayoutShape &s) const {
    // A shape without a type still takes its id.
    const uint32_t id = c->nextObjectId++;
    // The id was already taken above, so the numbers of all later objects are the same with or
    // without this shape.
    if (s.type == 0) return;
    t->HostBeginRecord(OA12_DIAGRAM_SHAPE_OBJECT, id, nullptr, c->hostWord1, c->hostWord2);
    Oa12OutputDiagramShapeGeometry(s.type, &s.adjustValues, nullptr, t);
    if (s.imageLength != 0) {
      // Set to the marker first, because the call reports its result only through this variable.
      uint32_t reference = kNoReference;
      oa12PutPackageRange(c, t, &reference, s.imageOffset, s.imageLength,
                          (s.flags & OA12_DIAGRAM_SHAPE_RANGE_WORD) != 0, kPictureRangeWord);
      // The host names the image only when it set a reference.
      if (reference != kNoReference) oa12PutDiagramProperty(kPropImage, reference, c, t);
    }
    given(kPropRot, static_cast<uint32_t>(s.rot));
    given(kPropZOrderOff, static_cast<uint32_t>(s.zOrderOff));
    given(kPropHideGeom, s.hideGeom);
    end(OA12_DIAGRAM_SHAPE_OBJECT, id);
  }

  // The kind alone decides what type the record is read as, so the two have to match. Kinds with
  // children go back through Oa12OutputDiagramLayoutChildren, which calls this again for each
  // child: that recursion walks the tree depth first.
  void entry(uint32_t kind, void *record) const {
    switch (kind) {
      case OA12_DIAGRAM_CHILD_ALG:
        return alg(*static_cast<const Oa12DiagramAlg *>(record));
      case OA12_DIAGRAM_CHILD_CHOOSE:
      case OA12_DIAGRAM_CHILD_ELSE: {
        // Both kinds share one record type and differ only in the object code, which must be the
        // same at the start and the end.
        auto &ch = *static_cast<Oa12DiagramChoose *>(record);
        const uint32_t code = kind == OA12_DIAGRAM_CHILD_CHOOSE ? OA12_DIAGRAM_CHOOSE_OBJECT : OA12_DIAGRAM_ELSE_OBJECT;
        const uint32_t id = begin(code);
        name(kPropName, ch.name);
        Oa12OutputDiagramLayoutChildren(&ch.children, c, t);
        return end(code, id);
      }
      case OA12_DIAGRAM_CHILD_FOREACH: {
        auto &f = *static_cast<Oa12DiagramForEach *>(record);
        const uint32_t id = begin(OA12_DIAGRAM_FOREACH_OBJECT);
        name(kPropName, f.name);
        name(kPropName, f.ref);
        iteration(f.iteration);
        Oa12OutputDiagramLayoutChildren(&f.children, c, t);
        return end(OA12_DIAGRAM_FOREACH_OBJECT, id);
      }
      case OA12_DIAGRAM_CHILD_IF: {
        auto &i = *static_cast<Oa12DiagramIf *>(record);
        const uint32_t id = begin(OA12_DIAGRAM_IF_OBJECT);
        name(kPropName, i.name);
        given(kPropArg, i.arg);
        given(kPropFunc, i.func);
        given(kPropOp, i.op);
        if ((i.flags & OA12_DIAGRAM_VAL) != 0) oa12PutDiagramProperty(kPropVal, i.val, c, t);
        iteration(i.iteration);
        Oa12OutputDiagramLayoutChildren(&i.children, c, t);
        return end(OA12_DIAGRAM_IF_OBJECT, id);
      }
      case OA12_DIAGRAM_CHILD_LAYOUT_NODE:
        // Layout nodes open and close their own record, so none is begun here.
        return Oa12OutputDiagramLayoutNode(static_cast<Oa12DiagramLayoutNode *>(record), c, t);
      case OA12_DIAGRAM_CHILD_PRESOF: {
        const uint32_t id = begin(OA12_DIAGRAM_PRESOF_OBJECT);
        // The record is the bare iteration, with no name or children around it.
        iteration(*static_cast<Oa12DiagramIteration *>(record));
        return end(OA12_DIAGRAM_PRESOF_OBJECT, id);
      }
      case OA12_DIAGRAM_CHILD_CONSTRAINTS:
        // Here the record is the list itself, and each constraint in it becomes an object of its
        // own.
        return constraints(*static_cast<const Oa12Array *>(record));
      case OA12_DIAGRAM_CHILD_RULES:
        return rules(*static_cast<const Oa12Array *>(record));
      case OA12_DIAGRAM_CHILD_SHAPE:
        return shape(*static_cast<Oa12DiagramLayoutShape *>(record));
      default:
        // An unknown kind is skipped without taking an id.
        return;
    }
  }
};

}  // namespace

void oa12PutDiagramProperty(uint32_t property, uint32_t value, Oa12Context *c, HostFunctionTable *t) {
  // The address is that of a parameter, valid only during the call.
  t->HostPutProperty(property, sizeof value, &value, c->hostWord1, c->hostWord2);
}

void oa12PutDiagramString(uint32_t property, const uint16_t (&field)[OA12_DIAGRAM_TEXT_UNITS], Oa12Context *c,
                          HostFunctionTable *t) {
  const Oa12Text text = oa12DiagramText(field);
  // An empty text sends nothing at all, neither string nor property.
  if (text.length == 0) return;
  uint32_t id = 0xFFFFFFFFu;
  // The string has to be added first, since the property carries the id that the host returns for
  // it.
  t->HostAddString(text.units, HOST_CHARSET_UTF16, text.length, &id, c->hostWord1, c->hostWord2);
  oa12PutDiagramProperty(property, id, c, t);
}

void oa12OutputDiagramFonts(const Oa12FontRef &fonts, uint32_t given, Oa12Context *c, HostFunctionTable *t) {
  const auto script = [&](uint32_t bit, uint32_t id, uint32_t kind) {
    // A font is sent only if the caller asked for its script and the id is not 0.
    if ((given & bit) != 0 && id != 0) t->HostSetScriptFont(kScriptFont, id, kind, 0, c->hostWord1, c->hostWord2);
  };
  // The Latin font goes out twice, once as the selected font and once below as a script font.
  if ((given & OA12_CHAR_LATIN) != 0 && fonts.latinFont != 0)
    t->HostSelectFont(fonts.latinFont, c->hostWord1, c->hostWord2);
  script(OA12_CHAR_LATIN, fonts.latinFont, 2);
  script(OA12_CHAR_EA, fonts.eaFont, 1);
  script(OA12_CHAR_CS, fonts.csFont, 4);
  script(OA12_CHAR_SYM, fonts.symFont, 5);
}

void oa12OutputDiagramDefinition(Oa12DiagramRecord *d, Oa12Context *c, HostFunctionTable *t) {
  // The first output resolves the links; later ones find the flag set and reuse them.
  if ((d->flags & OA12_DIAGRAM_PREPARED) == 0) Prepare(d);
  const Oa12ShapeFrame &f = c->shapeFrame;
  // The host gets edges, not sizes. The sums are formed in 64 bits and then clamped: 2147483000
  // plus a width of 1000 becomes 2147483647 instead of wrapping to a negative edge.
  const int32_t frame[4] = {f.frameX, f.frameY, futClampToInt32(static_cast<int64_t>(f.frameX) + f.frameWidth),
                            futClampToInt32(static_cast<int64_t>(f.frameY) + f.frameHeight)};
  t->HostBeginRecord(OA12_DIAGRAM_OBJECT, d->objectId, frame, c->hostWord1, c->hostWord2);

  // Taken before the layout tree draws its ids from the same counter.
  const uint32_t definitions = c->nextObjectId++;
  struct {
    uint32_t layoutId;
    int32_t node1ColorLabel;
    int32_t node1StyleLabel;
    uint32_t brushStyle, brushColor, brushObject;
  } payload = {d->layoutId,
               oa12DiagramLabelId<Oa12DiagramColorLabel>(d->colorLabels, d->node1ColorLabel),
               oa12DiagramLabelId<Oa12DiagramStyleLabel>(d->styleLabels, d->node1StyleLabel),
               kNoBrushStyle,
               0,
               0};
  // The low 16 bits of the object code equal the payload size, here six 32-bit fields or 24 bytes.
  // A field added to the struct needs a matching code.
  static_assert(sizeof payload == (OA12_DIAGRAM_DEFINITIONS_OBJECT & 0xFFFF), "the definitions payload");
  if ((d->flags & OA12_DIAGRAM_BACKGROUND) != 0) {
    // The brush is set up before the record begins because its values travel in the payload.
    // Without a background the defaults above stand.
    const Oa12Brush brush = Oa12SetupFillBrush(&d->background, c, t);
    payload.brushStyle = brush.brushStyle;
    payload.brushColor = brush.brushColor;
    payload.brushObject = brush.brushObject;
  }
  t->HostBeginRecord(OA12_DIAGRAM_DEFINITIONS_OBJECT, definitions, &payload, c->hostWord1, c->hostWord2);
  OutputLabels(d, c, t);
  if ((d->flags & OA12_DIAGRAM_LAYOUT_TREE) != 0) Oa12OutputDiagramLayoutNode(&d->rootLayoutNode, c, t);
  t->HostEndRecord(OA12_DIAGRAM_DEFINITIONS_OBJECT, definitions, c->hostWord1, c->hostWord2);

  // The points follow once the definitions are closed but while the diagram object is still open,
  // so they nest directly in it.
  Oa12OutputDiagramDataModel(d, c, t);
  t->HostEndRecord(OA12_DIAGRAM_OBJECT, d->objectId, c->hostWord1, c->hostWord2);
}

extern "C" {

int32_t Oa12FindDiagramPoint(Oa12Array *points, const Oa12DiagramModelId *id) {
  // An id of no kind matches nothing, not even another such id.
  if (points == nullptr || id == nullptr || id->kind == OA12_DIAGRAM_ID_NONE) return -1;
  const auto *items = static_cast<const Oa12DiagramPoint *>(points->items);
  // A plain walk that returns the position of the first match, or -1; Prepare uses the sorted
  // index instead because it looks up so many.
  for (uint32_t i = 0; items != nullptr && i < points->count; ++i) {
    if (CompareIds(items[i].modelId, *id) == 0) return static_cast<int32_t>(i);
  }
  return -1;
}

void Oa12OutputDiagramColorList(Oa12DiagramColorList *list, uint32_t code, Oa12Context *c, HostFunctionTable *t) {
  if (list == nullptr || c == nullptr || t == nullptr || list->count <= 0 || list->colors == nullptr) return;
  // The counter moves on only at the very end, so nothing sent in between may take an id from it,
  // or two objects would share one.
  const uint32_t id = c->nextObjectId;
  const uint32_t payload[2] = {code == OA12_DIAGRAM_FILL_COLORS_OBJECT ? 1u : 2u, list->method};
  t->HostBeginRecord(code, id, payload, c->hostWord1, c->hostWord2);
  // Bytes go to the host as signed 8-bit values.
  const auto signedByte = [](uint32_t v) {
    // 0x7F stays 127, while 0xFF becomes -1 and is passed as 0xFFFFFFFF.
    return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(v)));
  };
  t->HostBeginColorList(c->hostWord1, c->hostWord2);
  for (int32_t i = 0; i < list->count; ++i) {
    const uint32_t rgb = Oa12ResolveColor(list->colors[i], c);
    // Red is the lowest byte. The narrowing in signedByte drops whatever the shifts leave above
    // the wanted byte.
    t->HostPutColor(signedByte(rgb), signedByte(rgb >> 8), signedByte(rgb >> 16), c->hostWord1, c->hostWord2);
  }
  t->HostEndColorList(c->hostWord1, c->hostWord2);
  // Alphas follow in a second pass over the same colours, with the same count and order, so that
  // each can be matched to its colour by position.
  t->HostBeginAlphaList(c->hostWord1, c->hostWord2);
  for (int32_t i = 0; i < list->count; ++i) {
    // A colour without an alpha of its own is opaque.
    const Oa12Color &colour = list->colors[i];
    const int32_t alpha = (colour.colorFlags & OA12_CLR_ALPHA) != 0 ? colour.alpha : kFullAlpha;
    // Scaled from 0..100000 to 0..255 and truncated: 50000 gives 127.5 and so 127, and full alpha
    // gives 255, sent as -1.
    const uint32_t a = signedByte(static_cast<uint32_t>(futTruncateToInt32(alpha * 255.0 / kFullAlpha)));
    // One alpha is repeated for all three channels.
    t->HostPutAlpha(a, a, a, c->hostWord1, c->hostWord2);
  }
  t->HostEndAlphaList(c->hostWord1, c->hostWord2);
  t->HostEndRecord(code, id, c->hostWord1, c->hostWord2);
  ++c->nextObjectId;
}

void Oa12OutputDiagramLayoutNode(Oa12DiagramLayoutNode *node, Oa12Context *c, HostFunctionTable *t) {
  if (node == nullptr || c == nullptr || t == nullptr) return;
  const Tree tree{c, t};
  const uint32_t id = tree.begin(OA12_DIAGRAM_LAYOUT_NODE_OBJECT, &node->colorLabelId);
  // The node's own strings go out before its children, whose records nest inside this one.
  tree.name(kPropName, node->name);
  tree.name(kPropMoveWith, node->moveWith);
  Oa12OutputDiagramLayoutChildren(&node->children, c, t);
  tree.end(OA12_DIAGRAM_LAYOUT_NODE_OBJECT, id);
}

void Oa12OutputDiagramLayoutChildren(Oa12Array *children, Oa12Context *c, HostFunctionTable *t) {
  if (children == nullptr || c == nullptr || t == nullptr) return;
  const auto *entries = static_cast<const Oa12DiagramLayoutChild *>(children->items);
  const Tree tree{c, t};
  // The tree is no deeper than its reader allowed.
  for (uint32_t i = 0; entries != nullptr && i < children->count; ++i) {
    if (entries[i].record == 0) continue;
    // The record stays locked while its whole subtree is sent, because nested output reads child
    // lists that lie inside it. If the lock fails, this child and everything below it are dropped
    // and its siblings still go out.
    void *record = SYSNativeLock(entries[i].record);
    if (record == nullptr) continue;
    tree.entry(entries[i].kind, record);
    SYSNativeUnlock(entries[i].record);
  }
}

void Oa12OutputDiagramIntList(Oa12Array *list, uint32_t property, HostFunctionTable *t) {
  if (list == nullptr || t == nullptr) return;
  // Only the table is passed in, and the host words are read from the memory right behind it. The
  // pointer therefore has to be the context's own table, not a separate copy.
  const Oa12TableHost host(t);
  const auto *values = static_cast<const int32_t *>(list->items);
  for (uint32_t i = 0; values != nullptr && i < list->count; ++i)
    t->HostPutProperty(property, sizeof values[i], &values[i], host.word1, host.word2);
}

}  // extern "C"
