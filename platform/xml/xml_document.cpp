// Flattening the parsed tree into reader events once, so that reading, saving
// and restoring never walk the tree again.
#include "xml/xml_document.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>
#include <unordered_map>

namespace qvxml {
namespace {

const char kXmlNamespace[] = "http://www.w3.org/XML/1998/namespace";
const char kRelationshipsNamespace[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// The whole text is spaces, tabs, carriage returns and line feeds.
bool IsWhiteSpace(const char *s) {
  for (; *s; ++s) {
    if (*s != ' ' && *s != '\t' && *s != '\r' && *s != '\n') return false;
  }
  return true;
}

bool HasElementChild(const pugi::xml_node &n) {
  for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
    if (c.type() == pugi::node_element) return true;
  }
  return false;
}

uint32_t Hash(const char *s) {
  uint32_t h = 2166136261u;
  for (; *s; ++s) h = (h ^ static_cast<unsigned char>(*s)) * 16777619u;
  return h;
}

uint32_t Bits(EventKind kind, uint32_t extra = 0) {
  return static_cast<uint32_t>(kind) | (extra << 3);
}

struct Frame {
  pugi::xml_node element;
  uint32_t start;    // its Start event
  size_t scope;      // Scope::Mark() before its declarations
  int elementChild;  // -1 not yet known; white-space text beside elements is indentation
  bool openAtFault;  // the parse stopped inside it: it gets no end tag
};

// The declarations in force while the tree is walked: a stack of URIs per
// prefix, so that a lookup costs the same however many are declared.
class Scope {
 public:
  explicit Scope(uint32_t xmlNamespace) : xml_(xmlNamespace) {}

  void Declare(const char *prefix, uint32_t ns) {
    std::vector<uint32_t> &stack = stacks_[std::string_view(prefix)];
    stack.push_back(ns);
    pushed_.push_back(&stack);
    ++generation_;
  }
  size_t Mark() const { return pushed_.size(); }
  void Release(size_t mark) {
    if (pushed_.size() == mark) return;
    for (; pushed_.size() > mark; pushed_.pop_back()) pushed_.back()->pop_back();
    ++generation_;
  }
  // The namespace of a prefix (length 0: the default namespace).
  uint32_t Resolve(const char *prefix, size_t length) {
    // Documents declare their prefixes once and use them everywhere: remember recent answers.
    uint64_t bytes = 0;
    if (length <= 8) std::memcpy(&bytes, prefix, length);
    Cached &c = cache_[(((bytes ^ length) * 0x9E3779B97F4A7C15ull) >> 61) & 7];
    if (length <= 8 && c.generation == generation_ && c.bytes == bytes && c.length == length) return c.ns;
    uint32_t ns = kNoNamespace;
    const auto it = stacks_.find(std::string_view(prefix, length));
    if (it != stacks_.end() && !it->second.empty()) {
      ns = it->second.back();
    } else if (length == 3 && std::memcmp(prefix, "xml", 3) == 0) {
      ns = xml_;
    }
    if (length <= 8) c = Cached{generation_, bytes, static_cast<uint32_t>(length), ns};
    return ns;
  }

 private:
  struct Cached {
    uint64_t generation = 0;
    uint64_t bytes = 0;
    uint32_t length = 0;
    uint32_t ns = 0;
  };
  std::unordered_map<std::string_view, std::vector<uint32_t>> stacks_;
  std::vector<std::vector<uint32_t> *> pushed_;
  uint64_t generation_ = 1;
  Cached cache_[8];
  uint32_t xml_;
};

}  // namespace

Binding::Binding(uint32_t key_, uint32_t group_, const XmlTagMapEntry *table_, uint32_t count_)
    : registered(true), key(key_), group(group_), table(table_), count(count_) {
  size_t size = 8;
  while (size < 2 * static_cast<size_t>(count)) size *= 2;
  slots.assign(size, 0);
  for (uint32_t i = 0; i < count; ++i) {
    size_t at = Hash(table[i].name) & (size - 1);
    while (slots[at] != 0) at = (at + 1) & (size - 1);
    slots[at] = i + 1;
  }
}

uint32_t Binding::Find(const char *local) const {
  if (slots.empty()) return UTXML_UNKNOWN_ID;
  const size_t mask = slots.size() - 1;
  for (size_t at = Hash(local) & mask; slots[at] != 0; at = (at + 1) & mask) {
    const XmlTagMapEntry &e = table[slots[at] - 1];
    if (std::strcmp(e.name, local) == 0) return e.elementId;
  }
  return UTXML_UNKNOWN_ID;
}

uint32_t Document::Intern(const char *uri) {
  const auto it = uris_.emplace(std::string_view(uri), static_cast<uint32_t>(bindings_.size()));
  if (it.second) bindings_.emplace_back();
  return it.first->second;
}

void Document::Register(const char *uri, uint32_t key, uint32_t group, const XmlTagMapEntry *table, uint32_t count) {
  // A map of a namespace the document never uses is not built: a reader is handed every map the
  // library knows, and hashing them all would cost more than most parts take to read.
  const auto it = uris_.find(std::string_view(uri));
  if (it != uris_.end()) bindings_[it->second] = Binding(key, group, table, count);
}

uint64_t Document::Position(uint32_t index) const {
  for (uint32_t i = index; i < events_.size(); ++i) {
    const Event &e = events_[i];
    const EventKind k = e.kind();
    if (k == EventKind::DocumentStart) return 0;
    if (k == EventKind::Final) break;
    if (k == EventKind::End) continue;
    const ptrdiff_t offset = Node(e).offset_debug();
    if (offset < 0) continue;
    // An element's offset is that of its name, just after the '<'.
    return static_cast<uint64_t>(offset) - (k == EventKind::Start && offset > 0 ? 1 : 0);
  }
  return size_;
}

void Document::Load(void *bytes, size_t size) {
  size_ = size;
  // Every tag begins with '<', and most elements have two tags: room for all
  // their events up front spares growing a large array.
  const char *text = static_cast<const char *>(bytes);
  const size_t tags = static_cast<size_t>(std::count(text, text + size, '<'));
  // The tree owns the bytes from here on, also when parsing fails.
  const pugi::xml_parse_result parsed =
      tree_.load_buffer_inplace_own(bytes, size, pugi::parse_default | pugi::parse_ws_pcdata, pugi::encoding_auto);
  if (parsed.status == pugi::status_out_of_memory) throw std::bad_alloc();
  const bool wellFormed = parsed.status == pugi::status_ok;
  finalStatus_ = wellFormed ? UTXML_END_OF_DOCUMENT : UTXML_E_SYNTAX;

  // After a fault the tree holds what was parsed before it; the elements on
  // its last path may still have been open, so none of them gets an end tag.
  std::vector<pugi::xml_node_struct *> openAtFault;
  if (!wellFormed) {
    for (pugi::xml_node n = tree_.last_child(); n; n = n.last_child()) openAtFault.push_back(n.internal_object());
  }

  Scope scope(Intern(kXmlNamespace));
  attributeNs_.push_back(kNoNamespace);
  events_.reserve((tags * 2 < size / 2 ? tags * 2 : size / 2) + 4);  // "<a/>" has two events in four bytes
  events_.push_back(Event{nullptr, 0, Bits(EventKind::DocumentStart)});

  std::vector<Frame> open;
  auto close = [&](const Frame &f) {
    scope.Release(f.scope);
    if (!f.openAtFault) events_.push_back(Event{f.element.internal_object(), f.start, Bits(EventKind::End)});
  };

  pugi::xml_node n = tree_.first_child();
  for (;;) {
    if (!n) {
      if (open.empty()) break;
      const Frame f = open.back();
      open.pop_back();
      close(f);
      n = f.element.next_sibling();
      continue;
    }
    if (IsTextNode(n)) {
      const pugi::xml_node first = n;
      bool white = true;
      for (; n && IsTextNode(n); n = n.next_sibling()) white = white && IsWhiteSpace(n.value());
      bool quiet = open.empty();
      if (!quiet && white) {
        Frame &f = open.back();
        if (f.elementChild < 0) f.elementChild = HasElementChild(f.element) ? 1 : 0;
        quiet = f.elementChild == 1;
      }
      const uint32_t holder = open.empty() ? 0 : open.back().start;
      events_.push_back(Event{first.internal_object(), holder, Bits(quiet ? EventKind::QuietText : EventKind::Text)});
      continue;
    }
    if (n.type() != pugi::node_element) {
      n = n.next_sibling();
      continue;
    }

    const size_t mark = scope.Mark();
    bool prefixed = false;
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
      const char *name = a.name();
      if (IsDeclaration(name)) {
        scope.Declare(name[5] ? name + 6 : name + 5, *a.value() ? Intern(a.value()) : kNoNamespace);
      } else if (!prefixed && std::strchr(name, ':')) {
        prefixed = true;
      }
    }
    uint32_t attributes = 0;
    if (prefixed) {
      if (attributeNs_.size() >= (1u << 29)) throw std::bad_alloc();
      attributes = static_cast<uint32_t>(attributeNs_.size());
      for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
        const char *name = a.name();
        size_t length;
        LocalName(name, &length);
        if (length && !IsDeclaration(name)) attributeNs_.push_back(scope.Resolve(name, length));
      }
    }
    size_t prefixLength;
    LocalName(n.name(), &prefixLength);
    const uint32_t start = static_cast<uint32_t>(events_.size());
    events_.push_back(
        Event{n.internal_object(), scope.Resolve(n.name(), prefixLength), Bits(EventKind::Start, attributes)});

    const size_t depth = open.size();
    const Frame f{n, start, mark, -1, depth < openAtFault.size() && openAtFault[depth] == n.internal_object()};
    const pugi::xml_node child = n.first_child();
    if (child) {
      open.push_back(f);
      n = child;
    } else {
      close(f);
      n = n.next_sibling();
    }
  }
  events_.push_back(Event{nullptr, 0, Bits(EventKind::Final)});

  const uint32_t rels = Intern(kRelationshipsNamespace);
  bindings_[rels] = Binding(UTXML_GROUP_RELATIONSHIPS, UTXML_GROUP_RELATIONSHIPS, nullptr, 0);
}

}  // namespace qvxml
