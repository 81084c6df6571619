// The parsed part behind a pull reader: the pugixml tree flattened into the
// events the reader delivers, with every element's and attribute's namespace
// resolved to an index into the document's URIs. Registrations of tag maps
// attach to those indices, so a map added late still applies to every tag.
#ifndef QV_XML_DOCUMENT_H
#define QV_XML_DOCUMENT_H

#include <pugixml.hpp>

#include <cstdint>
#include <memory>
#include <vector>

#include "ut_xml.h"

namespace qvxml {

enum class EventKind : uint32_t {
  DocumentStart, // before the first event; never delivered
  Start,
  End,
  Text,      // delivered as a text event
  QuietText, // white space beside elements: readable as content, never an event
  Final,     // end of the document or the fault that stopped the parse
};

// Namespace index values that name no URI of the document.
constexpr uint32_t kNoNamespace = 0xFFFFFFFFu;
constexpr uint32_t kUnprefixed = 0xFFFFFFFEu; // attributes: the element's namespace
constexpr uint32_t kDeclaration = 0xFFFFFFFDu; // attributes: xmlns or xmlns:p

struct Event {
  void *node;     // pugi::xml_node_struct of the element, or the first node of the text
  uint64_t position;
  EventKind kind;
  uint32_t link;  // Start: its End (0 when it has none); End: its Start; text: the Start of its element (0 none)
  uint32_t ns;    // Start and End: namespace index of the element
  uint32_t extra; // Start: first entry in attributeNs; text: number of nodes in the text
};

struct Binding {
  bool registered = false;
  uint32_t key = 0;
  uint32_t group = 0;
  const XmlTagMapEntry *table = nullptr;
  uint32_t count = 0;
};

class Document {
 public:
  // Parses `size` bytes that were allocated with malloc; the document takes
  // them over whatever happens. Throws std::bad_alloc.
  void Load(void *bytes, size_t size);

  const std::vector<Event> &events() const { return events_; }
  int16_t finalStatus() const { return finalStatus_; }

  uint32_t attributeNamespace(uint32_t index) const { return attributeNs_[index]; }
  const Binding *binding(uint32_t ns) const { return ns < bindings_.size() ? &bindings_[ns] : nullptr; }
  // Registers a map for every URI of the document equal to `uri`.
  void Register(const char *uri, const Binding &b);

 private:
  uint32_t Intern(const char *uri);

  pugi::xml_document tree_;
  std::vector<Event> events_;
  std::vector<uint32_t> attributeNs_;
  std::vector<const char *> uris_; // strings inside the tree
  std::vector<Binding> bindings_;  // one per URI
  int16_t finalStatus_ = UTXML_E_SYNTAX;
};

// The local name of a qualified name (after its colon) and the length of its prefix.
inline const char *LocalName(const char *qname, size_t *prefixLength) {
  const char *p = qname;
  while (*p && *p != ':') ++p;
  if (*p == ':') {
    *prefixLength = static_cast<size_t>(p - qname);
    return p + 1;
  }
  *prefixLength = 0;
  return qname;
}

} // namespace qvxml

#endif
