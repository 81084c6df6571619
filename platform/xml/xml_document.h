// The parsed part behind a pull reader: the pugixml tree flattened into the
// events the reader delivers, with the namespace of every element and of every
// prefixed attribute resolved once, so that reading never walks the tree or
// the declarations again. Tag maps attach to the document's URIs, so a map
// registered at any time applies to every tag.
#ifndef QV_XML_DOCUMENT_H
#define QV_XML_DOCUMENT_H

#include <cstdint>
#include <pugixml.hpp>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ut_xml.h"

namespace qvxml {

enum class EventKind : uint32_t {
  DocumentStart,  // before the first event; never delivered
  Start,
  End,
  Text,       // delivered as a text event
  QuietText,  // white space beside elements: readable as content, never an event
  Final,      // end of the document or the fault that stopped the parse
};

// A namespace index that names no URI of the document.
constexpr uint32_t kNoNamespace = 0xFFFFFFFFu;

struct Event {
  void *node;     // pugi::xml_node_struct of the element, or the first node of the text
  uint32_t link;  // Start: its namespace; End: its Start; text: the Start of its element (0 none)
  uint32_t bits;  // kind in the low 3 bits; Start: where its prefixed attributes' namespaces begin (0 none)
  EventKind kind() const { return static_cast<EventKind>(bits & 7); }
  uint32_t attributes() const { return bits >> 3; }
};

// A registered namespace with its tag map, hashed by local name.
struct Binding {
  bool registered = false;
  uint32_t key = 0;
  uint32_t group = 0;
  const XmlTagMapEntry *table = nullptr;
  uint32_t count = 0;
  std::vector<uint32_t> slots;  // open addressing: entry index + 1, 0 empty

  Binding() = default;
  Binding(uint32_t key, uint32_t group, const XmlTagMapEntry *table, uint32_t count);
  // The element id of a local name, UTXML_UNKNOWN_ID when the map lacks it.
  uint32_t Find(const char *local) const;
};

class Document {
 public:
  // Parses `size` bytes that were allocated with malloc; the document takes
  // them over whatever happens. Throws std::bad_alloc.
  void Load(void *bytes, size_t size);

  const std::vector<Event> &events() const { return events_; }
  int16_t finalStatus() const { return finalStatus_; }

  // The namespace of the k-th prefixed attribute (declarations not counted) of a start tag.
  uint32_t AttributeNamespace(const Event &start, uint32_t k) const {
    const size_t at = static_cast<size_t>(start.attributes()) + k;
    return start.attributes() && at < attributeNs_.size() ? attributeNs_[at] : kNoNamespace;
  }
  const Binding *binding(uint32_t ns) const { return ns < bindings_.size() ? &bindings_[ns] : nullptr; }
  // Registers a map for every URI of the document equal to `uri`.
  void Register(const char *uri, uint32_t key, uint32_t group, const XmlTagMapEntry *table, uint32_t count);
  // Byte offset in the parsed text where event `index` begins (an end tag:
  // where what follows it begins).
  uint64_t Position(uint32_t index) const;

 private:
  uint32_t Intern(const char *uri);

  pugi::xml_document tree_;
  std::vector<Event> events_;
  std::vector<uint32_t> attributeNs_;                    // [0] unused
  std::unordered_map<std::string_view, uint32_t> uris_;  // strings inside the tree
  std::vector<Binding> bindings_;                        // one per URI
  uint64_t size_ = 0;
  int16_t finalStatus_ = UTXML_E_SYNTAX;
};

inline pugi::xml_node Node(const Event &e) {
  return pugi::xml_node(static_cast<pugi::xml_node_struct *>(e.node));
}

// Character data or a CDATA section: adjacent ones make one text.
inline bool IsTextNode(const pugi::xml_node &n) {
  return n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata;
}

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

// xmlns="..." or xmlns:p="...".
inline bool IsDeclaration(const char *name) {
  return name[0] == 'x' && name[1] == 'm' && name[2] == 'l' && name[3] == 'n' && name[4] == 's' &&
         (name[5] == 0 || name[5] == ':');
}

}  // namespace qvxml

#endif
