// The leaves of a layout tree: the algorithm with its parameters, the
// constraint and rule lists, and the shape with its adjust values and image.
// Factors and values go to the host in ten-thousandths, scaled from the
// digits as written.
#include "oa12_diagram_internal.h"
#include "oa12_frame.h"
#include "oa12_parse.h"
#include "oa12_parse_ids.h"

namespace {

constexpr int16_t kBadArgument = 15;
// Constraint and rule factors and values are sent in ten-thousandths; rot in
// tenths of a degree; a fractional adjust value in hundred-thousandths.
constexpr int32_t kFactorPower = 4;
constexpr int32_t kRotationPower = 1;
constexpr int32_t kAdjustPower = 5;
// The adjust values of a layout shape, adj1 to adj8, take the indices 2 to 9.
constexpr int32_t kLastAdjust = 8;

int32_t Scaled(const Oa12Text &value) {
  return oa12ScaleDiagramDecimal(oa12ParseDiagramDecimal(value), kFactorPower);
}

// A val of a constraint or rule: "INF" is an infinite value.
int32_t ScaledValue(const Oa12Text &value) {
  return Oa12TextEquals(value, "INF") ? OA12_DIAGRAM_INFINITE : Scaled(value);
}

// A list element whose `item` children each append a zero-filled record of
// `size` bytes to `list` and go to `read`(record), after which they are
// skipped with their content.
template <class Read>
int16_t ReadItems(UTXMLReader *reader, Oa12Context *c, uint32_t own, uint32_t item, Oa12Array *list, uint32_t size,
                  Read read) {
  return Oa12ReadElement(
      reader, &c->tagStack, [own](const XmlTagRecord &tag) { return oa12IsDiagram(tag, own); },
      [&](const XmlTagRecord &tag) -> int32_t {
        if (!oa12IsDiagram(tag, item)) return kOa12SkipChild;
        void *record = nullptr;
        const int16_t added = oa12AppendDiagramElement(list, size, &record, nullptr);
        if (added != 0) return added;
        read(record);
        return kOa12SkipChild;
      });
}

// Walks the diagram attributes of the tag just read.
template <class Visit>
void DiagramAttributes(UTXMLReader *reader, Visit visit) {
  oa12WalkDiagramAttributes(reader, [&](uint32_t group, const Oa12Text &name, const Oa12Text &value, uint32_t) {
    if (group == kOa12GroupDiagram) visit(name, value);
    return true;
  });
}

// An attribute that constraints and rules share into `item`: false when
// the name is not one.
template <class Item>
bool ReadSharedAttribute(const Oa12Text &name, const Oa12Text &value, Item &item) {
  if (Oa12TextEquals(name, "fact")) {
    item.fact = Scaled(value);
  } else if (Oa12TextEquals(name, "for")) {
    item.forAxis = oa12DiagramRelations.find(value);
  } else if (Oa12TextEquals(name, "forName")) {
    oa12DiagramCopyText(item.forName, value);
  } else if (Oa12TextEquals(name, "ptType")) {
    item.ptType = oa12DiagramPointTypes.find(value);
  } else if (Oa12TextEquals(name, "type")) {
    item.type = oa12DiagramConstraintTypes.find(value);
  } else if (Oa12TextEquals(name, "val")) {
    item.val = ScaledValue(value);
    item.flags |= OA12_DIAGRAM_VAL;
  } else {
    return false;
  }
  return true;
}

// The image of a layout shape: the byte range of the part that r:blip names.
void ReadImage(const Oa12Text &id, Oa12DiagramLayoutShape *shape, Oa12Context *c) {
  if (id.length == 0 || c->pkgFile == nullptr) return;
  IOBYTERANGE range{};
  if (PKGGetFileRange(&range, id.units, c->pkgFile) != 0) return;
  if (!oa12TakeRange(range, &shape->imageOffset, &shape->imageLength)) return;
  if (range.rangeWord != 0) shape->flags |= OA12_DIAGRAM_SHAPE_RANGE_WORD;
}

// dgm:adj: its index, and its value, whole as written or in hundred-thousandths.
void ReadAdjust(UTXMLReader *reader, Oa12AV *value) {
  Oa12Text text;
  if (Oa12GetAttr(reader, kOa12GroupDiagram, "idx", &text)) {
    const int32_t idx = oa12DiagramInteger(text);
    value->index = idx >= 1 && idx <= kLastAdjust ? static_cast<uint32_t>(idx + 1) : 0;
  }
  if (Oa12GetAttr(reader, kOa12GroupDiagram, "val", &text)) {
    const Oa12DiagramDecimal v = oa12ParseDiagramDecimal(text);
    value->value = oa12ScaleDiagramDecimal(v, oa12DiagramDecimalIsWhole(v) ? 0 : kAdjustPower);
  }
}

int16_t ReadAdjustList(UTXMLReader *reader, Oa12DiagramLayoutShape *shape, Oa12Context *c) {
  return Oa12ReadElement(
      reader, &c->tagStack, [](const XmlTagRecord &tag) { return oa12IsDiagram(tag, kDgmAdjLst); },
      [&](const XmlTagRecord &tag) -> int32_t {
        if (!oa12IsDiagram(tag, kDgmAdj)) return kOa12SkipChild;
        const int16_t added = Oa12AddAV(&shape->adjustValues);
        if (added != 0) return added;
        ReadAdjust(reader, &static_cast<Oa12AV *>(shape->adjustValues.items)[shape->adjustValues.count - 1]);
        return kOa12SkipChild;
      });
}

}  // namespace

extern "C" {

int16_t Oa12ParseDiagramAlg(UTXMLReader *reader, Oa12DiagramAlg *alg, Oa12Context *c) {
  if (reader == nullptr || alg == nullptr || c == nullptr) return kBadArgument;
  Oa12Text type;
  if (Oa12GetAttr(reader, kOa12GroupDiagram, "type", &type)) alg->type = oa12DiagramAlgorithms.find(type);
  return ReadItems(reader, c, kDgmAlg, kDgmParam, &alg->params, sizeof(Oa12DiagramParam), [&](void *record) {
    auto *param = static_cast<Oa12DiagramParam *>(record);
    Oa12Text text;
    if (Oa12GetAttr(reader, kOa12GroupDiagram, "type", &text)) param->type = oa12DiagramParameters.find(text);
    if (Oa12GetAttr(reader, kOa12GroupDiagram, "val", &text)) {
      oa12DiagramCopyText(param->val, text);
      param->flags |= OA12_DIAGRAM_VAL;
    }
  });
}

int16_t Oa12ParseDiagramConstraints(UTXMLReader *reader, Oa12Array *constraints, Oa12Context *c) {
  if (reader == nullptr || constraints == nullptr || c == nullptr) return kBadArgument;
  return ReadItems(reader, c, kDgmConstrLst, kDgmConstr, constraints, sizeof(Oa12DiagramConstraint), [&](void *record) {
    auto &k = *static_cast<Oa12DiagramConstraint *>(record);
    DiagramAttributes(reader, [&](const Oa12Text &name, const Oa12Text &value) {
      if (ReadSharedAttribute(name, value, k)) return;
      if (Oa12TextEquals(name, "op")) {
        k.op = oa12DiagramOperators.find(value);
      } else if (Oa12TextEquals(name, "refFor")) {
        k.refFor = oa12DiagramRelations.find(value);
      } else if (Oa12TextEquals(name, "refForName")) {
        oa12DiagramCopyText(k.refForName, value);
      } else if (Oa12TextEquals(name, "refPtType")) {
        k.refPtType = oa12DiagramPointTypes.find(value);
      } else if (Oa12TextEquals(name, "refType")) {
        k.refType = oa12DiagramConstraintTypes.find(value);
      }
    });
  });
}

int16_t Oa12ParseDiagramRules(UTXMLReader *reader, Oa12Array *rules, Oa12Context *c) {
  if (reader == nullptr || rules == nullptr || c == nullptr) return kBadArgument;
  return ReadItems(reader, c, kDgmRuleLst, kDgmRule, rules, sizeof(Oa12DiagramRule), [&](void *record) {
    auto &r = *static_cast<Oa12DiagramRule *>(record);
    DiagramAttributes(reader, [&](const Oa12Text &name, const Oa12Text &value) {
      if (!ReadSharedAttribute(name, value, r) && Oa12TextEquals(name, "max")) r.max = Scaled(value);
    });
  });
}

int16_t Oa12ParseDiagramShape(UTXMLReader *reader, Oa12DiagramLayoutShape *shape, Oa12Context *c) {
  if (reader == nullptr || shape == nullptr || c == nullptr) return kBadArgument;
  oa12WalkDiagramAttributes(reader, [&](uint32_t group, const Oa12Text &name, const Oa12Text &value, uint32_t) {
    if (group == UTXML_GROUP_RELATIONSHIPS) {
      if (Oa12TextEquals(name, "blip")) ReadImage(value, shape, c);
      return true;
    }
    if (group != kOa12GroupDiagram) return true;
    if (Oa12TextEquals(name, "type")) {
      shape->type =
          Oa12TextEquals(value, "conn") ? OA12_DIAGRAM_SHAPE_CONN : Oa12FindPresetShape(value.units, value.length);
    } else if (Oa12TextEquals(name, "hideGeom")) {
      shape->hideGeom = Oa12IsTrue(value) ? 1 : 0;
    } else if (Oa12TextEquals(name, "rot")) {
      shape->rot = oa12ScaleDiagramDecimal(oa12ParseDiagramDecimal(value), kRotationPower);
    } else if (Oa12TextEquals(name, "zOrderOff")) {
      shape->zOrderOff = oa12DiagramInteger(value);
    }
    return true;
  });
  return Oa12ReadElement(
      reader, &c->tagStack, [](const XmlTagRecord &tag) { return oa12IsDiagram(tag, kDgmShape); },
      [&](const XmlTagRecord &tag) -> int32_t {
        return oa12IsDiagram(tag, kDgmAdjLst) ? ReadAdjustList(reader, shape, c) : kOa12SkipChild;
      });
}

}  // extern "C"
