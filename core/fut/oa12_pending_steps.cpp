// The least behaviour of the output and teardown steps that belong to other
// modules (see oa12_steps.h). Each definition is weak: the module's own
// definition replaces it when that module is built in, and its entry here is
// then to be removed.
#include <cstring>

#include "o12.h"
#include "oa12_shape_output.h"
#include "oa12_steps.h"

#define QV_PENDING __attribute__((weak))

extern "C" {

QV_PENDING void Oa12OutputHyperlink(Oa12Hyperlink *link, Oa12Context *c, HostFunctionTable *t) {
  if (!link->target || link->targetLength == 0 || link->target[0] == 0) return;
  uint32_t stringId = 0xFFFFFFFFu;
  uint32_t referenceId = 0;
  const uint8_t start[12] = {};
  t->HostAddString(link->target, HOST_CHARSET_UTF16, link->targetLength, &stringId, c->hostWord1, c->hostWord2);
  t->HostSetReference(&referenceId, c->hostWord1, c->hostWord2);
  if (link->linkKind == OA12_LINK_INTERNAL) t->HostPutReference(193, 0x200, stringId, 0, c->hostWord1, c->hostWord2);
  if (link->linkKind == OA12_LINK_EXTERNAL) t->HostPutReference(193, 0x80, stringId, 0, c->hostWord1, c->hostWord2);
  t->HostPutReference(194, 0, 0, 0, c->hostWord1, c->hostWord2);
  t->HostBeginRecord(OA12_HYPERLINK_OBJECT, referenceId, start, c->hostWord1, c->hostWord2);
}

QV_PENDING void Oa12OutputShapeText(Oa12Shape *, Oa12Context *, HostFunctionTable *) {}

QV_PENDING void Oa12DestroyHyperlink(Oa12Hyperlink *link) {
  FUTFreeImp(&link->targetHandle, reinterpret_cast<void **>(&link->target));
  std::memset(link, 0, sizeof *link);
}

QV_PENDING void Oa12DestroyAVList(Oa12Array *list) {
  FUTArrayFree(list);
}

QV_PENDING void Oa12DestroyTextData(Oa12TextData *text) {
  FUTArrayFree(&text->paragraphs);
  std::memset(text, 0, sizeof *text);
}

// Readers of other modules that the picture reader calls: without them the
// element is passed over with its content.
QV_PENDING int16_t Oa12ParseBLIPFILL(UTXMLReader *reader, Oa12Fill *, Oa12Context *c) {
  return O12SkipTag(reader, &c->tagStack);
}

QV_PENDING int16_t Oa12ParseSTYLE(UTXMLReader *reader, Oa12Shape *, Oa12Context *c) {
  return O12SkipTag(reader, &c->tagStack);
}

QV_PENDING void Oa12DestroyFormatScheme(Oa12Theme *theme) {
  FUTArrayFree(&theme->fillStyles);
  FUTArrayFree(&theme->lineStyles);
  FUTArrayFree(&theme->bgFillStyles);
  theme->themeFlags = 0;
}

}  // extern "C"

QV_PENDING void oa12OutputTable(Oa12Shape *, Oa12Context *, HostFunctionTable *) {}
QV_PENDING void oa12DestroyTableContent(void *) {}

QV_PENDING int16_t oa12ParseTableBlock(UTXMLReader *reader, Oa12Shape *, Oa12Context *c) {
  return O12SkipTag(reader, &c->tagStack);
}

QV_PENDING void oa12DestroyTableStyles(Oa12Context *c) {
  FUTFreeImp(&c->tableStylesHandle, reinterpret_cast<void **>(&c->tableStyles));
  c->tableStyleCount = 0;
}
