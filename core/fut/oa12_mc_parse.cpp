// Markup-compatibility alternate content in graphic data. A consumer reads
// the first mc:Choice whose required namespaces it knows and otherwise the
// mc:Fallback, which every consumer can read. Requires names namespaces by
// prefix; a prefix counts as known when the Choice or its AlternateContent
// declares it for a namespace that the library reads. A prefix declared
// further out cannot be told from one that is not declared at all, so it
// leads to the Fallback, the choice that is always safe. VML counts as read
// when the host linked a VML drawing: its shapes are then found by their ids.
#include <new>
#include <string>
#include <vector>

#include "oa12_attr.h"
#include "oa12_graphic_internal.h"

namespace {

// The namespaces whose elements the library reads.
constexpr const char *kKnownNamespaces[] = {
    "http://schemas.openxmlformats.org/drawingml/2006/main",
    "http://schemas.openxmlformats.org/drawingml/2006/3/main",
    "http://schemas.openxmlformats.org/drawingml/2006/chart",
    "http://schemas.openxmlformats.org/drawingml/2006/3/chart",
    "http://schemas.openxmlformats.org/drawingml/2006/chartDrawing",
    "http://schemas.openxmlformats.org/drawingml/2006/compatibility",
    "http://schemas.openxmlformats.org/drawingml/2006/diagram",
    "http://schemas.openxmlformats.org/drawingml/2006/lockedCanvas",
    "http://schemas.openxmlformats.org/drawingml/2006/picture",
    "http://schemas.openxmlformats.org/markup-compatibility/2006",
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships",
};

constexpr char kVmlNamespace[] = "urn:schemas-microsoft-com:vml";

using Prefixes = std::vector<std::u16string>;

// The prefixes that the start tag just read declares for known namespaces.
void CollectKnownPrefixes(UTXMLReader *reader, bool vml, Prefixes *known) {
  const uint32_t options = reader->options;
  reader->options |= UTXML_OPT_NAMESPACE_ATTRIBUTES;
  const uint16_t *name = nullptr, *value = nullptr;
  uint32_t nameLength = 0, valueLength = 0;
  while (UTXMLGetNextAttribute(reader, nullptr, &name, &value, &nameLength, &valueLength) == UTXML_OK) {
    const uint16_t *prefix = nullptr;
    uint32_t prefixLength = 0;
    if (UTXMLGetAttributePrefix(reader, &prefix, &prefixLength) != UTXML_OK || prefixLength == 0) continue;
    const Oa12Text p{prefix, prefixLength - 1}, v{value, valueLength > 0 ? valueLength - 1 : 0};
    if (!Oa12TextEquals(p, "xmlns") || nameLength <= 1) continue;
    bool read = vml && Oa12TextEquals(v, kVmlNamespace);
    for (const char *uri : kKnownNamespaces) read = read || Oa12TextEquals(v, uri);
    if (read) known->emplace_back(reinterpret_cast<const char16_t *>(name), nameLength - 1);
  }
  reader->options = options;
}

// Whether every prefix of the Choice's Requires is known; a Choice that
// requires nothing is not one a consumer can pick.
bool Understood(UTXMLReader *reader, bool vml, const Prefixes &outer) {
  Oa12Text required;
  if (!Oa12GetAttr(reader, kOa12GroupMarkup, "Requires", &required)) return false;
  Prefixes known = outer;
  CollectKnownPrefixes(reader, vml, &known);
  bool any = false;
  uint32_t i = 0;
  while (i < required.length) {
    while (i < required.length && (required.units[i] == u' ' || required.units[i] == u'\t')) ++i;
    const uint32_t start = i;
    while (i < required.length && required.units[i] != u' ' && required.units[i] != u'\t') ++i;
    if (i == start) break;
    const std::u16string prefix(reinterpret_cast<const char16_t *>(required.units + start), i - start);
    bool found = false;
    for (const std::u16string &k : known) found = found || k == prefix;
    if (!found) return false;
    any = true;
  }
  return any;
}

bool IsBranch(const XmlTagRecord &tag) {
  return Oa12IsMarkup(tag, kOa12TagChoice) || Oa12IsMarkup(tag, kOa12TagFallback);
}

// The chosen branch: host elements go to the host, everything else is skipped.
int16_t ReadBranch(UTXMLReader *reader, Oa12Shape *shape, Oa12Context *context) {
  return Oa12ReadElement(reader, &context->tagStack, IsBranch, [&](const XmlTagRecord &tag) -> int32_t {
    return tag.namespaceGroup == kOa12GroupHost ? oa12HandOverHostElement(reader, shape, context) : kOa12SkipChild;
  });
}

}  // namespace

int16_t oa12ReadAlternateContent(UTXMLReader *reader, Oa12Shape *shape, Oa12Context *context) try {
  const bool vml = context->vmlHandle != nullptr;
  Prefixes outer;
  CollectKnownPrefixes(reader, vml, &outer);
  bool chosen = false;
  return Oa12ReadElement(
      reader, &context->tagStack, [](const XmlTagRecord &tag) { return Oa12IsMarkup(tag, kOa12TagAlternateContent); },
      [&](const XmlTagRecord &tag) -> int32_t {
        if (chosen || !IsBranch(tag)) return kOa12SkipChild;
        if (Oa12IsMarkup(tag, kOa12TagChoice) && !Understood(reader, vml, outer)) return kOa12SkipChild;
        chosen = true;
        return ReadBranch(reader, shape, context);
      });
} catch (const std::bad_alloc &) {
  return -102;
}
