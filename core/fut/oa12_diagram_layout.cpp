// The layout tree of a diagram's layout definition: layout nodes with their
// variables, iterations (forEach), conditions (choose with its if and else
// branches) and presentation selectors (presOf), read into records for the
// host, which lays the diagram out itself. The leaves (alg, constraints,
// rules, shape) have readers of their own.
#include <cstring>
#include <initializer_list>

#include "oa12_diagram_internal.h"
#include "oa12_parse.h"

namespace {

constexpr int16_t kBadArgument = 15;
constexpr int16_t kNoMemory = 30;

bool IsDiagramAttribute(uint32_t group) {
  return group == kOa12GroupDiagram;
}

// The size of the record an entry of `kind` holds; 0 for a kind without one.
uint32_t RecordSize(uint32_t kind) {
  switch (kind) {
    case kDgmAlg:
      return sizeof(Oa12DiagramAlg);
    case kDgmChoose:
    case kDgmElse:
      return sizeof(Oa12DiagramChoose);
    case kDgmConstrLst:
    case kDgmRuleLst:
      return sizeof(Oa12Array);
    case kDgmForEach:
      return sizeof(Oa12DiagramForEach);
    case kDgmIf:
      return sizeof(Oa12DiagramIf);
    case kDgmLayoutNode:
      return sizeof(Oa12DiagramLayoutNode);
    case kDgmPresOf:
      return sizeof(Oa12DiagramIteration);
    case kDgmShape:
      return sizeof(Oa12DiagramLayoutShape);
    default:
      return 0;
  }
}

void DestroyIteration(Oa12DiagramIteration &it) {
  for (Oa12Array *list : {&it.axis, &it.ptType, &it.cnt, &it.st, &it.step, &it.hideLastTrans})
    Oa12DestroyDiagramIntList(list);
}

// One iteration attribute into its list: false when the name is not one.
bool ReadIterationAttribute(const Oa12Text &name, const Oa12Text &value, Oa12DiagramIteration &it, int16_t *status) {
  if (Oa12TextEquals(name, "axis")) {
    *status = oa12ParseDiagramList(&it.axis, value, Oa12DiagramItems::Keyword, &oa12DiagramAxes);
  } else if (Oa12TextEquals(name, "ptType")) {
    *status = oa12ParseDiagramList(&it.ptType, value, Oa12DiagramItems::Keyword, &oa12DiagramPointTypes);
  } else if (Oa12TextEquals(name, "cnt")) {
    *status = oa12ParseDiagramList(&it.cnt, value, Oa12DiagramItems::Number);
  } else if (Oa12TextEquals(name, "st")) {
    *status = oa12ParseDiagramList(&it.st, value, Oa12DiagramItems::Number);
  } else if (Oa12TextEquals(name, "step")) {
    *status = oa12ParseDiagramList(&it.step, value, Oa12DiagramItems::Number);
  } else if (Oa12TextEquals(name, "hideLastTrans")) {
    *status = oa12ParseDiagramList(&it.hideLastTrans, value, Oa12DiagramItems::Boolean);
  } else {
    return false;
  }
  return true;
}

// Walks the diagram attributes of the tag just read; `other` (name, value)
// takes those that are no iteration attribute. The first list that cannot
// grow ends the walk with its status.
template <class Other>
int16_t ReadIterationAttributes(UTXMLReader *reader, Oa12DiagramIteration &it, Other other) {
  int16_t status = 0;
  oa12WalkDiagramAttributes(reader, [&](uint32_t group, const Oa12Text &name, const Oa12Text &value, uint32_t) {
    if (!IsDiagramAttribute(group)) return true;
    if (!ReadIterationAttribute(name, value, it, &status)) other(name, value);
    return status == 0;
  });
  return status;
}

// The object id of the first label of `labels` named `value`, marked used.
template <class Label>
int32_t NameLabel(Oa12Array &labels, const Oa12Text &value) {
  return oa12DiagramLabelId<Label>(labels, oa12UseDiagramLabel<Label>(labels, value, false));
}

struct Tree {
  UTXMLReader *reader;
  Oa12DiagramRecord *diagram;
  Oa12Context *context;

  int16_t node(Oa12DiagramLayoutNode &node, int32_t level);
  int16_t forEach(Oa12DiagramForEach &forEach, int32_t level);
  int16_t choose(Oa12DiagramChoose &choose, int32_t level);
  int16_t branch(Oa12Array &branches, uint32_t kind, int32_t level);
  int32_t child(const XmlTagRecord &tag, Oa12Array &children, int32_t level);
  // Appends an entry of `kind` to the list and hands its record, locked
  // meanwhile, to read(record), whose status it answers.
  template <class Read>
  int16_t add(Oa12Array &list, uint32_t kind, Read read) {
    const int16_t added = Oa12AddDiagramLayoutChild(&list, kind);
    if (added != 0) return added;
    const SYSHANDLE handle = static_cast<Oa12DiagramLayoutChild *>(list.items)[list.count - 1].record;
    void *record = handle != 0 ? SYSNativeLock(handle) : nullptr;
    if (record == nullptr) return kNoMemory;
    const int16_t status = read(record);
    SYSNativeUnlock(handle);
    return status;
  }
  template <class IsOwn>
  int16_t children(Oa12Array &list, int32_t level, IsOwn isOwn) {
    return Oa12ReadElement(reader, &context->tagStack, isOwn,
                           [&](const XmlTagRecord &tag) { return child(tag, list, level); });
  }
  int16_t variables(Oa12DiagramLayoutNode &node);
  void ifValue(Oa12DiagramIf &condition);
};

// The children that layout nodes, forEach, if and else share, each read
// into an entry of the list; other children are skipped. `level` is the
// nesting of the element the children belong to.
int32_t Tree::child(const XmlTagRecord &tag, Oa12Array &list, int32_t level) {
  if (tag.namespaceGroup != kOa12GroupDiagram || RecordSize(tag.elementId) == 0 || tag.elementId == kDgmElse ||
      tag.elementId == kDgmIf) {
    return kOa12SkipChild;
  }
  const uint32_t kind = tag.elementId;
  const bool nests = kind == kDgmChoose || kind == kDgmForEach || kind == kDgmLayoutNode;
  if (nests && level >= OA12_DIAGRAM_LAYOUT_DEPTH) return kOa12Misnested;
  return add(list, kind, [&](void *record) -> int16_t {
    switch (kind) {
      case kDgmAlg:
        return Oa12ParseDiagramAlg(reader, static_cast<Oa12DiagramAlg *>(record), context);
      case kDgmChoose:
        return choose(*static_cast<Oa12DiagramChoose *>(record), level + 1);
      case kDgmConstrLst:
        return Oa12ParseDiagramConstraints(reader, static_cast<Oa12Array *>(record), context);
      case kDgmForEach:
        return forEach(*static_cast<Oa12DiagramForEach *>(record), level + 1);
      case kDgmLayoutNode:
        return node(*static_cast<Oa12DiagramLayoutNode *>(record), level + 1);
      case kDgmPresOf:
        return Oa12ParseDiagramIterAttrs(reader, static_cast<Oa12DiagramIteration *>(record), context);
      case kDgmRuleLst:
        return Oa12ParseDiagramRules(reader, static_cast<Oa12Array *>(record), context);
      case kDgmShape:
        return Oa12ParseDiagramShape(reader, static_cast<Oa12DiagramLayoutShape *>(record), context);
      default:
        return 0;
    }
  });
}

// dgm:varLst: the variables a layout node keeps; every child is skipped
// after its val is read.
int16_t Tree::variables(Oa12DiagramLayoutNode &n) {
  return Oa12ReadElement(
      reader, &context->tagStack, [](const XmlTagRecord &tag) { return oa12IsDiagram(tag, kDgmVarLst); },
      [&](const XmlTagRecord &tag) -> int32_t {
        if (tag.namespaceGroup != kOa12GroupDiagram) return kOa12SkipChild;
        Oa12Text val;
        const bool has = Oa12GetAttr(reader, kOa12GroupDiagram, "val", &val);
        switch (tag.elementId) {
          case kDgmDir:
            n.dir = has && Oa12TextEquals(val, "rev") ? 1 : 0;
            break;
          case kDgmHierBranch:
            if (has) n.hierBranch = oa12DiagramHierBranch.find(val, kOa12DiagramHierBranchStd);
            break;
          case kDgmChMax:
          case kDgmChPref: {
            // A count below -1 (no limit) means no limit.
            if (!has) break;
            const int32_t v = oa12DiagramInteger(val);
            (tag.elementId == kDgmChMax ? n.chMax : n.chPref) = v < -1 ? -1 : v;
            break;
          }
          default:
            break;
        }
        return kOa12SkipChild;
      });
}

int16_t Tree::node(Oa12DiagramLayoutNode &n, int32_t level) {
  n.colorLabelId = n.styleLabelId = -1;
  n.chMax = n.chPref = -1;
  n.dir = 0;
  n.hierBranch = kOa12DiagramHierBranchStd;
  oa12WalkDiagramAttributes(reader, [&](uint32_t group, const Oa12Text &name, const Oa12Text &value, uint32_t) {
    if (!IsDiagramAttribute(group)) return true;
    if (Oa12TextEquals(name, "name")) {
      oa12DiagramCopyText(n.name, value);
    } else if (Oa12TextEquals(name, "styleLbl")) {
      // A value may name a colour label, a style label, both or neither.
      n.colorLabelId = NameLabel<Oa12DiagramColorLabel>(diagram->colorLabels, value);
      n.styleLabelId = NameLabel<Oa12DiagramStyleLabel>(diagram->styleLabels, value);
    } else if (Oa12TextEquals(name, "chOrder")) {
      n.chOrder = Oa12TextEquals(value, "t") ? 1 : 0;
    } else if (Oa12TextEquals(name, "moveWith")) {
      oa12DiagramCopyText(n.moveWith, value);
    }
    return true;
  });
  // A layout node holds layout nodes: its own end tag is found by depth.
  return Oa12ReadElement(reader, &context->tagStack, Oa12NeverNested, [&](const XmlTagRecord &tag) -> int32_t {
    if (oa12IsDiagram(tag, kDgmVarLst)) return variables(n);
    return child(tag, n.children, level);
  });
}

int16_t Tree::forEach(Oa12DiagramForEach &f, int32_t level) {
  const int16_t status = ReadIterationAttributes(reader, f.iteration, [&](const Oa12Text &name, const Oa12Text &value) {
    if (Oa12TextEquals(name, "name")) oa12DiagramCopyText(f.name, value);
    if (Oa12TextEquals(name, "ref")) oa12DiagramCopyText(f.ref, value);
  });
  if (status != 0) return status;
  return children(f.children, level, Oa12NeverNested);
}

// An if's val, read after every other attribute: what it means depends on
// the function and, for "var", on the variable.
void Tree::ifValue(Oa12DiagramIf &i) {
  Oa12Text val;
  if (!Oa12GetAttr(reader, kOa12GroupDiagram, "val", &val)) return;
  i.flags |= OA12_DIAGRAM_VAL;
  if (i.func >= kOa12DiagramFuncCnt && i.func <= kOa12DiagramFuncPos) {
    i.val = static_cast<uint32_t>(oa12DiagramInteger(val));
  } else if (i.func == kOa12DiagramFuncVar) {
    switch (i.arg) {
      case kOa12DiagramVarChMax:
      case kOa12DiagramVarChPref:
        i.val = static_cast<uint32_t>(oa12DiagramInteger(val));
        break;
      case kOa12DiagramVarDir:
        i.val = Oa12TextEquals(val, "rev") ? 1 : 0;
        break;
      case kOa12DiagramVarHierBranch:
        i.val = oa12DiagramHierBranch.find(val, kOa12DiagramHierBranchStd);
        break;
      case kOa12DiagramVarOrgChart:
        // Whether the node is laid out as an organisation chart: a boolean.
        i.val = Oa12IsTrue(val) ? 1 : 0;
        break;
      default:
        break;
    }
  }
}

// One branch of a choose: an if or an else, appended to the choose's list.
int16_t Tree::branch(Oa12Array &branches, uint32_t kind, int32_t level) {
  if (level > OA12_DIAGRAM_LAYOUT_DEPTH) return kOa12Misnested;
  return add(branches, kind, [&](void *record) -> int16_t {
    if (kind == kDgmElse) {
      auto &otherwise = *static_cast<Oa12DiagramChoose *>(record);
      Oa12Text name;
      if (Oa12GetAttr(reader, kOa12GroupDiagram, "name", &name)) oa12DiagramCopyText(otherwise.name, name);
      return children(otherwise.children, level, [](const XmlTagRecord &tag) { return oa12IsDiagram(tag, kDgmElse); });
    }
    auto &condition = *static_cast<Oa12DiagramIf *>(record);
    const int16_t status =
        ReadIterationAttributes(reader, condition.iteration, [&](const Oa12Text &name, const Oa12Text &value) {
          if (Oa12TextEquals(name, "arg")) condition.arg = oa12DiagramVariables.find(value);
          if (Oa12TextEquals(name, "func")) condition.func = oa12DiagramFunctions.find(value);
          if (Oa12TextEquals(name, "op")) condition.op = oa12DiagramOperators.find(value);
          if (Oa12TextEquals(name, "name")) oa12DiagramCopyText(condition.name, value);
        });
    if (status != 0) return status;
    ifValue(condition);
    return children(condition.children, level, [](const XmlTagRecord &tag) { return oa12IsDiagram(tag, kDgmIf); });
  });
}

int16_t Tree::choose(Oa12DiagramChoose &ch, int32_t level) {
  Oa12Text name;
  if (Oa12GetAttr(reader, kOa12GroupDiagram, "name", &name)) oa12DiagramCopyText(ch.name, name);
  // A choose directly inside a choose is malformed; one inside a branch is a
  // layout child of the branch.
  return Oa12ReadElement(
      reader, &context->tagStack, [](const XmlTagRecord &tag) { return oa12IsDiagram(tag, kDgmChoose); },
      [&](const XmlTagRecord &tag) -> int32_t {
        if (oa12IsDiagram(tag, kDgmIf)) return branch(ch.children, kDgmIf, level + 1);
        if (oa12IsDiagram(tag, kDgmElse)) return branch(ch.children, kDgmElse, level + 1);
        return kOa12SkipChild;
      });
}

void DestroyRecord(uint32_t kind, void *record) {
  switch (kind) {
    case kDgmAlg:
      Oa12DestroyDiagramArray(&static_cast<Oa12DiagramAlg *>(record)->params);
      break;
    case kDgmChoose:
    case kDgmElse:
      Oa12DestroyDiagramLayoutChildren(&static_cast<Oa12DiagramChoose *>(record)->children);
      break;
    case kDgmConstrLst:
    case kDgmRuleLst:
      Oa12DestroyDiagramArray(static_cast<Oa12Array *>(record));
      break;
    case kDgmForEach: {
      auto *f = static_cast<Oa12DiagramForEach *>(record);
      DestroyIteration(f->iteration);
      Oa12DestroyDiagramLayoutChildren(&f->children);
      break;
    }
    case kDgmIf: {
      auto *i = static_cast<Oa12DiagramIf *>(record);
      DestroyIteration(i->iteration);
      Oa12DestroyDiagramLayoutChildren(&i->children);
      break;
    }
    case kDgmLayoutNode:
      Oa12DestroyDiagramLayoutNode(static_cast<Oa12DiagramLayoutNode *>(record));
      break;
    case kDgmPresOf:
      DestroyIteration(*static_cast<Oa12DiagramIteration *>(record));
      break;
    case kDgmShape:
      Oa12DestroyAVList(&static_cast<Oa12DiagramLayoutShape *>(record)->adjustValues);
      break;
    default:
      break;
  }
}

}  // namespace

extern "C" {

int16_t Oa12ParseDiagramLayoutNode(UTXMLReader *reader, Oa12DiagramLayoutNode *node, Oa12DiagramRecord *d,
                                   Oa12Context *c) {
  if (reader == nullptr || node == nullptr || d == nullptr || c == nullptr) return kBadArgument;
  return Tree{reader, d, c}.node(*node, 1);
}

int16_t Oa12ParseDiagramForEach(UTXMLReader *reader, Oa12DiagramForEach *forEach, Oa12DiagramRecord *d,
                                Oa12Context *c) {
  if (reader == nullptr || forEach == nullptr || d == nullptr || c == nullptr) return kBadArgument;
  return Tree{reader, d, c}.forEach(*forEach, 1);
}

int16_t Oa12ParseDiagramChoose(UTXMLReader *reader, Oa12DiagramChoose *choose, Oa12DiagramRecord *d, Oa12Context *c) {
  if (reader == nullptr || choose == nullptr || d == nullptr || c == nullptr) return kBadArgument;
  return Tree{reader, d, c}.choose(*choose, 1);
}

int16_t Oa12ParseDiagramIterAttrs(UTXMLReader *reader, Oa12DiagramIteration *iteration, Oa12Context *c) {
  if (reader == nullptr || iteration == nullptr || c == nullptr) return kBadArgument;
  const int16_t status = ReadIterationAttributes(reader, *iteration, [](const Oa12Text &, const Oa12Text &) {});
  if (status != 0) return status;
  return O12SkipTag(reader, &c->tagStack);
}

int16_t Oa12AddDiagramLayoutChild(Oa12Array *children, uint32_t kind) {
  if (children == nullptr) return kBadArgument;
  void *element = nullptr;
  const int16_t added = oa12AppendDiagramElement(children, sizeof(Oa12DiagramLayoutChild), &element, nullptr);
  if (added != 0) return added;
  const uint32_t size = RecordSize(kind);
  if (size == 0) return 0;
  auto *entry = static_cast<Oa12DiagramLayoutChild *>(element);
  entry->kind = kind;
  void *record = nullptr;
  SYSHANDLE handle = 0;
  if (FUTAllocImp(&handle, &record, size) != 0) {
    FUTFreeImp(&handle, &record);
    return kNoMemory;
  }
  std::memset(record, 0, size);
  SYSNativeUnlock(handle);
  entry->record = handle;
  return 0;
}

void Oa12DestroyDiagramLayoutChildren(Oa12Array *children) {
  if (children == nullptr) return;
  auto *entries = static_cast<Oa12DiagramLayoutChild *>(FUTArrayElements(children));
  for (uint32_t i = 0; entries != nullptr && i < children->count; ++i) {
    if (entries[i].record == 0) continue;
    // Reading limits the depth of the tree, and so the depth of this walk.
    if (void *record = SYSNativeLock(entries[i].record)) {
      DestroyRecord(entries[i].kind, record);
      SYSNativeUnlock(entries[i].record);
    }
    SYSNativeFree(entries[i].record);
    entries[i].record = 0;
  }
  FUTArrayFree(children);
}

void Oa12DestroyDiagramLayoutNode(Oa12DiagramLayoutNode *node) {
  if (node != nullptr) Oa12DestroyDiagramLayoutChildren(&node->children);
}

}  // extern "C"
