// The parsed part behind a pull reader: the pugixml tree, walked in place. A
// reader's position is a node and what of it is being delivered (its start
// tag, its end tag, or the text that begins at it), so moving on, saving and
// restoring never copy the tree into anything else. Namespaces are resolved
// as the walk enters elements, from the declarations in scope.
#ifndef QV_XML_DOCUMENT_H
#define QV_XML_DOCUMENT_H

#include <cstdint>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ut_xml.h"
#include "xml/xml_nodes.h"

namespace qvxml {

enum class Phase : uint32_t {
  DocumentStart,  // before the first event; never delivered
  Start,          // the start tag of `node`
  End,            // its end tag
  Text,           // the text that begins at `node` (adjacent character data and CDATA make one)
  Final,          // the end of the document or the fault that stopped the parse
};

// Where a walk stands. `depth` counts the elements that are open there: for a
// start or end tag the element's own depth (1 for the root), for text the
// depth of the element that holds it (0 outside the root).
struct Position {
  NodePtr node = nullptr;  // null before the first event and at the end
  Phase phase = Phase::DocumentStart;
  uint32_t depth = 0;
};

// A namespace index that names no URI.
constexpr uint32_t kNoNamespace = 0xFFFFFFFFu;

// Makes room for one more element, growing by half again (a reserve of one
// more each time would copy the whole vector at every step), so that the push
// that follows cannot throw. Throws std::bad_alloc, and then changes nothing.
template <class T>
void RoomForOneMore(std::vector<T> *v) {
  if (v->size() < v->capacity()) return;
  v->reserve(v->capacity() < 8 ? 8 : v->capacity() + v->capacity() / 2);
}

// A vector emptied for the next document; one that some document made
// large lets its room go.
template <class T>
void Empty(std::vector<T> *v) {
  if (v->capacity() > 4096) {
    std::vector<T>().swap(*v);
  } else {
    v->clear();
  }
}

// Names (views of text that outlives the index) numbered 0, 1, 2, ... in the
// order first added; open addressing. Cleared for the next document without
// letting its room go.
class NameIndex {
 public:
  static constexpr uint32_t kNone = 0xFFFFFFFFu;
  // The number of `name`, given to it when it is new (*added then). Throws
  // std::bad_alloc, and then adds nothing.
  uint32_t Add(std::string_view name, bool *added);
  // The number of `name`, or kNone.
  uint32_t Find(std::string_view name) const;
  // The name of a number given out.
  std::string_view Name(uint32_t number) const { return names_[number]; }
  size_t size() const { return names_.size(); }
  void Clear();

 private:
  std::vector<std::string_view> names_;
  std::vector<uint32_t> slots_;  // number + 1, 0 empty
};

// A tag map's table as the thread has seen it registered.
struct KnownMap;

// A tag map registered for a namespace, looked up by local name.
class Binding {
 public:
  Binding(uint32_t key, uint32_t group, std::shared_ptr<KnownMap> map)
      : key_(key), group_(group), map_(std::move(map)) {}
  uint32_t key() const { return key_; }
  uint32_t group() const { return group_; }
  // The element id of a local name, UTXML_UNKNOWN_ID when the map lacks it.
  uint32_t Find(const char *local) const;
  const KnownMap *map() const { return map_.get(); }
  // The same map under another key and group.
  void Rekey(uint32_t key, uint32_t group) {
    key_ = key;
    group_ = group;
  }

  // Open addressing. A slot keeps what most lookups need, in 16 bytes so
  // that the hot names' slots stay in cache: its name's first eight bytes
  // (zeros after the end), which tell a name of eight bytes or fewer whole,
  // its hash (never 0: 0 marks an empty slot; its lowest bit tells whether the
  // name is longer than eight bytes) and its element id. Only a longer name is
  // compared against the table's, by the entry index the map keeps aside.
  struct Slot {
    uint64_t head;
    uint32_t hash;
    uint32_t elementId;
  };
  static_assert(sizeof(Slot) == 16, "a slot is 16 bytes");
  using Slots = std::vector<Slot>;

 private:
  uint32_t key_, group_;
  std::shared_ptr<KnownMap> map_;  // null for a map of no entries
};

class Document {
 public:
  // Parses `size` bytes that were allocated with malloc; the document takes
  // them over whatever happens. Throws std::bad_alloc.
  void Load(void *bytes, size_t size);
  // Lets the parsed part and what was read of it go, for another Load.
  void Clear();
  int16_t finalStatus() const { return finalStatus_; }

  // The walk, in document order, with the text that is no event (white space
  // beside elements, text outside the root) included.
  Position Next(const Position &at) const;
  // Text that is delivered as no event.
  bool IsQuiet(const Position &text) const;
  // Whether the element of a start tag (at `depth`) gets its end tag, its
  // elements nesting no deeper than `maxDepth` inside it.
  bool ClosesWithin(NodePtr element, uint32_t depth, uint32_t maxDepth) const;
  // Byte offset in the parsed text where the position begins (an end tag:
  // where what follows it begins).
  uint64_t Offset(Position at) const;

  // The index of a URI, the same for every spelling of it in the document and in registrations.
  uint32_t Intern(const char *uri);
  // The map registered for a namespace index, or null.
  const Binding *BindingOf(uint32_t ns) {
    if (ns < namespaces_.size() && namespaces_[ns].generation == generation_) {
      const uint32_t r = namespaces_[ns].registration;
      return r != 0 ? &registrations_[r - 1].binding : nullptr;
    }
    return LookUpBinding(ns);
  }
  // Registers the map of `count` entries of `table` for a URI, replacing what
  // was registered for it. False, registering nothing, when an entry names no
  // name. Throws std::bad_alloc, and then registers nothing.
  bool Register(const char *uri, uint32_t key, uint32_t group, const XmlTagMapEntry *table, uint32_t count);
  // Counts the registrations, so that what was looked up under older ones is looked up again.
  uint64_t generation() const { return generation_; }

 private:
  const Binding *LookUpBinding(uint32_t ns);
  Position Enter(NodePtr node, pugi::xml_node_type type, uint32_t depth, NodePtr before) const;
  // What follows the last child of `element` (at `depth`): its end tag,
  // unless the parse stopped inside it. (At every element without children
  // or siblings after it: the well-formed case without a call.)
  Position Leave(NodePtr element, uint32_t depth) const {
    if (!openAtFault_.empty()) return LeaveAtFault(element, depth);
    return depth == 0 ? Position{nullptr, Phase::Final, 0} : Position{element, Phase::End, depth};
  }
  Position LeaveAtFault(NodePtr element, uint32_t depth) const;
  bool OpenAtFault(NodePtr element, uint32_t depth) const;

  pugi::xml_document tree_;
  uint64_t size_ = 0;
  int16_t finalStatus_ = UTXML_E_SYNTAX;
  // After a fault: the elements on the last path of the tree, by depth; they get no end tag.
  std::vector<NodePtr> openAtFault_;

  // The URIs the document declares (in uris_, by the same index), each with
  // the registration found for it under the registrations of `generation`.
  struct Namespace {
    uint64_t generation = ~0ull;
    uint32_t registration = 0;  // index + 1 into registrations_, 0 none
  };
  NameIndex uris_;
  std::vector<Namespace> namespaces_;
  // The maps registered, a URI once, numbered as in registeredUris_ (views of
  // their own copies: the caller's URI need not outlive the call). They are
  // kept for the next document, which holds those it registers again: the
  // readers of every part register much the same maps, which then find their
  // URIs known and, when a table is unchanged, its map with no search.
  struct Registration {
    std::unique_ptr<char[]> uri;
    uint64_t document;  // the last registered for; only those of `document_` are in force
    Binding binding;
  };
  std::vector<Registration> registrations_;
  NameIndex registeredUris_;
  uint64_t document_ = 0;
  uint64_t generation_ = 0;
  // Whether an element has element children, for white space that no element stands beside.
  mutable std::unordered_map<const pugi::xml_node_struct *, bool> elementChildren_;
};

inline NodePtr Node(const Position &p) {
  return p.node;
}

// Character data or a CDATA section: adjacent ones make one text.
inline bool IsTextNode(NodePtr n) {
  const pugi::xml_node_type type = Type(n);
  return type == pugi::node_pcdata || type == pugi::node_cdata;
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
