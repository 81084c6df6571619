// Non-visual shape properties and click hyperlinks.
#include <cstring>

#include "fut.h"
#include "oa12_attr.h"
#include "oa12_context.h"
#include "oa12_parse.h"
#include "oa12_parse_ids.h"
#include "oa12_parse_loop.h"
#include "pkg.h"

namespace {

// Reads a shape's id, name, description, hidden and text box marks, and the link it carries for a
// click. Oa12ParseCNVPR takes the attributes of the tag on top of the stack before its loop asks
// for further tags, then passes an hlinkClick child to Oa12ParseHLINKCLICK. That one resolves the
// id through the package's relationships, or the action through the host's callback when there is
// no package or the id is empty; both ways store their result with SetTarget.
constexpr int16_t kNoMemory = -102;
constexpr uint32_t kCNvPrGroups = Oa12GroupBit(kOa12GroupHost) | Oa12GroupBit(kOa12GroupMain) |
                                  Oa12GroupBit(kOa12GroupPicture) | Oa12GroupBit(kOa12GroupHost2) |
                                  Oa12GroupBit(kOa12GroupChartDrawing) | Oa12GroupBit(kOa12GroupDiagramDrawing);
// The picture group is left out here, so Oa12ParseCNVSPPR does not look for txBox on a picture's
// element.
constexpr uint32_t kCNvSpPrGroups = kCNvPrGroups & ~Oa12GroupBit(kOa12GroupPicture);

// The relationship lookup's answers for an id that the part does not hold
// (no such Id, or no relationship part at all).
constexpr int16_t kRelNotHeld = 1;
constexpr int16_t kRelNoRelPart = -6;

// Attributes are looked up under the group of their own element, which differs between host
// documents. An empty stack gives 0, whose bit is in neither of the masks above, so the callers
// that test them pass over the attributes.
uint32_t CurrentGroup(const Oa12Context &context) {
  const XmlTagRecord *tag = Oa12CurrentTag(context.tagStack);
  return tag != nullptr ? tag->namespaceGroup : 0;
}

// Replaces a stored string (name or description) with a copy of the value.
int16_t StoreString(const Oa12Text &value, uint32_t *length, SYSHANDLE *handle) {
  // Handle and length are cleared before the copy is tried, so a failed copy does not leave the
  // freed handle behind.
  if (*handle != 0) SYSNativeFree(*handle);
  *handle = 0;
  *length = 0;
  if (Oa12CopyText(value, false, handle, nullptr) != 0) return kNoMemory;
  *length = value.length;
  return 0;
}

int16_t SetTarget(Oa12Hyperlink *link, uint32_t kind, const Oa12Text &target) {
  // The kind is set only after the copy has succeeded; on failure the link keeps the
  // OA12_LINK_NONE that Oa12ParseHLINKCLICK gave it.
  if (target.length > 0 && Oa12CopyText(target, false, &link->targetHandle, &link->target) != 0) return kNoMemory;
  link->linkKind = kind;
  link->targetLength = target.length;
  return 0;
}

int16_t ActionLink(UTXMLReader *reader, Oa12Hyperlink *link, Oa12Context *context) {
  Oa12Text action;
  if (!Oa12GetAttr(reader, CurrentGroup(*context), "action", &action)) return 0;
  // 9 is the length of the prefix. An action without it, or a context without a callback, leaves
  // the link at none with status 0, so reading goes on.
  if (action.length < 9 || !Oa12TextStartsWith(action, "ppaction:") || context->hyperlinkCallback == nullptr) {
    return 0;
  }
  uint16_t buffer[OA12_ACTION_BUFFER_UNITS] = {};
  Oa12ActionRequest request{context->hyperlinkCallbackData, action.units};
  // A callback that fails costs only the link, as does an empty answer below.
  if (context->hyperlinkCallback(3, buffer, &request) != 0) return 0;
  // The host may fill the whole buffer without a terminator.
  uint32_t length = 0;
  while (length < OA12_ACTION_BUFFER_UNITS && buffer[length] != 0) ++length;
  if (length == 0) return 0;
  return SetTarget(link, OA12_LINK_INTERNAL, Oa12Text{buffer, length});
}

}  // namespace

extern "C" void Oa12DestroyHyperlink(Oa12Hyperlink *link) {
  if (link == nullptr) return;
  void *address = link->target;
  FUTFreeImp(&link->targetHandle, &address);
  link->target = nullptr;
  link->linkKind = 0;
  link->targetLength = 0;
}

extern "C" int16_t Oa12ParseHLINKCLICK(UTXMLReader *reader, Oa12Hyperlink *link, Oa12Context *context) {
  if (reader == nullptr || link == nullptr || context == nullptr) return 15;
  // The old target is released first, so a second hlinkClick on the same shape replaces the link
  // instead of losing hold of its memory.
  Oa12DestroyHyperlink(link);
  link->linkKind = OA12_LINK_NONE;
  Oa12Text rid;
  if (!Oa12GetAttr(reader, UTXML_GROUP_RELATIONSHIPS, "id", &rid)) return 0;
  if (context->pkgFile == nullptr || rid.length == 0) return ActionLink(reader, link, context);

  PKGRelAttr rel{};
  const int16_t status = PKGGetRelAttr(&rel, rid.units, context->pkgFile);
  // A dangling id loses the link, not the shape or run that carries it.
  if (status == kRelNotHeld || status == kRelNoRelPart) return 0;
  if (status != 0) return status;
  // Missing target text counts as length 0; SetTarget then records the kind and copies nothing.
  return SetTarget(link, rel.external ? OA12_LINK_EXTERNAL : OA12_LINK_INTERNAL,
                   Oa12Text{rel.targetText, rel.targetText != nullptr ? rel.targetUnits : 0u});
}

extern "C" int16_t Oa12ParseCNVPR(UTXMLReader *reader, Oa12Shape *shape, Oa12Context *context) {
  if (reader == nullptr || shape == nullptr || context == nullptr) return 15;
  const uint32_t group = CurrentGroup(*context);
  if (Oa12InGroups(kCNvPrGroups, group)) {
    // A failed copy is remembered instead of returned at once, so the remaining attributes are
    // still read. The status goes out before any child is.
    int16_t memory = 0;
    Oa12Text value;
    if (Oa12GetAttr(reader, group, "id", &value)) shape->shapeId = static_cast<uint32_t>(Oa12TextNumber(value));
    if (Oa12GetAttr(reader, group, "name", &value)) {
      // 7 is the length of the shorter prefix. A name such as "TextBox 4" marks the shape as a
      // text box even without a txBox attribute.
      if (value.length >= 7 && (Oa12TextStartsWith(value, "Text Box") || Oa12TextStartsWith(value, "TextBox"))) {
        shape->textBox = 1;
      }
      if (value.length > 0 && StoreString(value, &shape->nameLength, &shape->nameHandle) != 0) memory = kNoMemory;
    }
    if (Oa12GetAttr(reader, group, "descr", &value) && value.length > 0 &&
        StoreString(value, &shape->descrLength, &shape->descrHandle) != 0) {
      memory = kNoMemory;
    }
    if (Oa12GetAttr(reader, group, "hidden", &value) && Oa12IsTrue(value)) shape->shapeFlags |= OA12_SHAPE_HIDDEN;
    if (memory != 0) return memory;
  }
  auto own = [](const XmlTagRecord &tag) {
    return tag.elementId == kOa12TagCNvPr && Oa12InGroups(kCNvPrGroups, tag.namespaceGroup);
  };
  return Oa12ReadElement(reader, &context->tagStack, own, [&](const XmlTagRecord &tag) -> int32_t {
    if (!Oa12IsMain(tag, kOa12TagHlinkClick)) return kOa12SkipChild;
    const int16_t status = Oa12ParseHLINKCLICK(reader, &shape->hyperlink, context);
    if (status != 0) return status;
    // The flag tells that the element was read, not that it leads anywhere: after a dangling id
    // the status is 0 and linkKind is still OA12_LINK_NONE.
    shape->shapeFlags |= OA12_SHAPE_HLINK;
    return kOa12SkipChild;
  });
}

// Reads the one attribute and no further tags, so the element's content and end tag are left to
// the caller's loop.
extern "C" int16_t Oa12ParseCNVSPPR(UTXMLReader *reader, Oa12Shape *shape, Oa12Context *context) {
  if (reader == nullptr || shape == nullptr || context == nullptr) return 15;
  const uint32_t group = CurrentGroup(*context);
  Oa12Text value;
  if (Oa12InGroups(kCNvSpPrGroups, group) && Oa12GetAttr(reader, group, "txBox", &value) && Oa12IsTrue(value)) {
    shape->textBox = 1;
  }
  return 0;
}
