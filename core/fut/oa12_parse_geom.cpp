// Preset geometry and its adjust values.
#include "fut.h"
#include "oa12_attr.h"
#include "oa12_context.h"
#include "oa12_parse.h"
#include "oa12_parse_ids.h"
#include "oa12_parse_loop.h"
#include "oa12guides/oa12_preset_tables.h"

namespace {

// Turns a preset geometry element into a shape kind and a list of adjust values. Oa12ParsePRSTGEOM
// takes the kind from the prst attribute, then loops over the children on the context's tag stack;
// an avLst child goes to ReadAdjustList, which hands its gd elements to ReadGuide. A kind is a
// position in the preset table plus one, so 0 is left to mean no preset.
constexpr Oa12Keyword kAdjustNames[] = {
    {"adj", 1},  {"adj1", 2}, {"adj2", 3}, {"adj3", 4}, {"adj4", 5},
    {"adj5", 6}, {"adj6", 7}, {"adj7", 8}, {"adj8", 9},
};

// "val n": the only guide formula that gives an adjust value. Anything else
// would stand in for the preset's default with a made-up 0, so it gives none.
bool LiteralFormula(const Oa12Text &fmla, int32_t *value) {
  // Five units are the prefix and at least one character, so units[4] exists for the tests below.
  // For "val -5" the number is "-5", first is 1 and the '5' passes; for "val -" first stays 0 and
  // the '-' fails the digit test.
  if (fmla.length < 5 || !Oa12TextStartsWith(fmla, "val ")) return false;
  const Oa12Text number{fmla.units + 4, fmla.length - 4};
  const uint32_t first = number.units[0] == u'-' && number.length > 1 ? 1 : 0;
  if (number.units[first] < u'0' || number.units[first] > u'9') return false;
  *value = Oa12TextNumber(number);
  return true;
}

int32_t ReadGuide(UTXMLReader *reader, Oa12Shape *shape) {
  Oa12Text fmla, name;
  int32_t value = 0;
  if (!Oa12GetAttr(reader, kOa12GroupMain, "fmla", &fmla) || !LiteralFormula(fmla, &value)) return kOa12SkipChild;
  // The entry is appended only once the formula has given a value, so a rejected guide leaves no
  // empty entry behind.
  if (Oa12AddAV(&shape->adjustList) != 0) return -102;
  Oa12AV *av = static_cast<Oa12AV *>(shape->adjustList.items) + (shape->adjustList.count - 1);
  if (Oa12GetAttr(reader, kOa12GroupMain, "name", &name)) {
    const Oa12Keyword *k = Oa12FindKeyword(kAdjustNames, name);
    // A name outside the table gives index 0, which no listed name uses: adj is 1 and adj8 is 9.
    av->index = k != nullptr ? k->value : 0;
  }
  av->value = value;
  return kOa12SkipChild;
}

int16_t ReadAdjustList(UTXMLReader *reader, Oa12Shape *shape, O12TagStack *stack) {
  return Oa12ReadElement(
      reader, stack, [](const XmlTagRecord &tag) { return Oa12IsMain(tag, kOa12TagAvLst); },
      [&](const XmlTagRecord &tag) -> int32_t {
        return Oa12IsMain(tag, kOa12TagGd) ? ReadGuide(reader, shape) : kOa12SkipChild;
      });
}

}  // namespace

extern "C" uint32_t Oa12FindPresetShape(const uint16_t *name, uint32_t length) {
  if (name == nullptr) return 0;
  const int64_t at =
      Oa12FindSorted(kOa12PresetCount, [](size_t i) { return kOa12PresetShapes[i].name; }, Oa12Text{name, length});
  return static_cast<uint32_t>(at + 1);  // -1 (none) gives 0
}

extern "C" int16_t Oa12AddAV(Oa12Array *list) {
  if (list == nullptr) return -102;
  return FUTArrayAppend(list, sizeof(Oa12AV), nullptr) == 0 ? 0 : -102;
}

extern "C" void Oa12DestroyAVList(Oa12Array *list) {
  if (list != nullptr) FUTArrayFree(list);
}

extern "C" int16_t Oa12ParsePRSTGEOM(UTXMLReader *reader, Oa12Shape *shape, Oa12Context *context) {
  if (reader == nullptr || shape == nullptr || context == nullptr) return 15;
  Oa12Text prst;
  if (Oa12GetAttr(reader, kOa12GroupMain, "prst", &prst)) {
    const uint32_t id = Oa12FindPresetShape(prst.units, prst.length);
    // 0 is not stored, so an unknown name keeps whatever kind the shape already had.
    if (id != 0) shape->shapeKind = id;
  }
  return Oa12ReadElement(
      reader, &context->tagStack, [](const XmlTagRecord &tag) { return Oa12IsMain(tag, kOa12TagPrstGeom); },
      [&](const XmlTagRecord &tag) -> int32_t {
        return Oa12IsMain(tag, kOa12TagAvLst) ? ReadAdjustList(reader, shape, &context->tagStack) : kOa12SkipChild;
      });
}
