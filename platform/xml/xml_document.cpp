// The parsed part: the parse, the walk over the tree and the namespaces of
// the document and of the registered maps.
#include "xml/xml_document.h"

#include <cstring>
#include <new>

namespace qvxml {
namespace {

const char kRelationshipsNamespace[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// The whole text is spaces, tabs, carriage returns and line feeds.
bool IsWhiteSpace(const char *s) {
  for (; *s; ++s) {
    if (*s != ' ' && *s != '\t' && *s != '\r' && *s != '\n') return false;
  }
  return true;
}

// A name's hash, its length and its first eight bytes (zeros after its
// end), in one pass. Names are short: their first eight bytes are folded in
// whole, by a multiply, and only what lies past them byte by byte (FNV-1a).
// The hash is never 0, and its lowest bit is set for a name longer than
// eight bytes; the slot of a name is chosen by the bits above those two.
uint32_t Hash(const char *s, size_t *length, uint64_t *head) {
  uint64_t first = 0;
  size_t n = 0;
  for (; n < 8 && s[n]; ++n) first |= uint64_t{static_cast<unsigned char>(s[n])} << (8 * n);
  uint64_t h = first + n;
  for (; s[n]; ++n) h = (h ^ static_cast<unsigned char>(s[n])) * 0x100000001B3ull;
  h ^= h >> 32;
  h *= 0x9E3779B97F4A7C15ull;
  *length = n;
  *head = first;
  return (static_cast<uint32_t>(h >> 32) & ~3u) | 2u | (n > 8 ? 1u : 0u);
}

}  // namespace

// Made whole before it is shared, and never changed after: readers of other
// threads may share it.
struct KnownMap {
  const XmlTagMapEntry *table;
  std::vector<XmlTagMapEntry> entries;
  Binding::Slots slots;
  std::vector<uint32_t> slotEntries;  // by slot, the index of its entry
  size_t mask;                        // slots.size() - 1
};

namespace {

// Whether a known map is that of `table` as it is now (a table changed in
// place gets a map of its own).
bool Holds(const KnownMap &m, const XmlTagMapEntry *table, uint32_t count) {
  return m.table == table && m.entries.size() == count &&
         std::memcmp(m.entries.data(), table, count * sizeof(XmlTagMapEntry)) == 0;
}

// The known map of a table whose entries all name a name: the readers of
// every part register the same tables, so a thread keeps each with a copy of
// its entries, and takes a table that holds the same entries at the same
// place for the same map, its names checked once and its slots built once.
// Null when an entry names no name. Throws std::bad_alloc.
std::shared_ptr<KnownMap> KnownMapOf(const XmlTagMapEntry *table, uint32_t count) {
  constexpr size_t kKept = 64;
  thread_local std::vector<std::shared_ptr<KnownMap>> known;
  thread_local size_t replaced = 0;
  for (const std::shared_ptr<KnownMap> &m : known) {
    if (Holds(*m, table, count)) return m;
  }
  for (uint32_t i = 0; i < count; ++i)
    if (table[i].name == nullptr) return nullptr;
  auto m = std::make_shared<KnownMap>();
  m->table = table;
  m->entries.assign(table, table + count);
  size_t size = 8;
  while (size < 2 * static_cast<size_t>(count)) size *= 2;
  m->slots.assign(size, Binding::Slot{0, 0, 0});
  m->slotEntries.assign(size, 0);
  m->mask = size - 1;
  for (uint32_t i = 0; i < count; ++i) {
    size_t length;
    uint64_t head;
    const uint32_t h = Hash(table[i].name, &length, &head);
    size_t at = (h >> 2) & m->mask;
    while (m->slots[at].hash != 0) at = (at + 1) & m->mask;
    m->slots[at] = Binding::Slot{head, h, table[i].elementId};
    m->slotEntries[at] = i;
  }
  if (known.size() < kKept) {
    known.push_back(m);
  } else {
    known[replaced++ % kKept] = m;
  }
  return m;
}

}  // namespace

uint32_t Binding::Find(const char *local) const {
  if (map_ == nullptr || map_->entries.empty()) return UTXML_UNKNOWN_ID;
  const Slot *slots = map_->slots.data();
  size_t length;
  uint64_t head;
  const uint32_t hash = Hash(local, &length, &head);
  const size_t mask = map_->mask;
  for (size_t at = (hash >> 2) & mask; slots[at].hash != 0; at = (at + 1) & mask) {
    const Slot &slot = slots[at];
    if (slot.hash != hash || slot.head != head) continue;
    // (Both names are as long or both longer than eight bytes: the hash tells.)
    if (length <= 8) return slot.elementId;
    // (Names are short: compared here rather than by a call.)
    const char *name = map_->table[map_->slotEntries[at]].name;
    size_t i = 8;
    while (name[i] != 0 && name[i] == local[i]) ++i;
    if (name[i] == local[i]) return slot.elementId;
  }
  return UTXML_UNKNOWN_ID;
}

namespace {

uint64_t Word(const char *p) {
  uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// URIs are long and tell each other apart mostly by their ends and their
// lengths: hashed by their length and three of their words (first, middle
// and last), not by every byte. Short names (prefixes) are hashed whole.
uint32_t NameHash(std::string_view name) {
  constexpr uint64_t kMix = 0x9E3779B97F4A7C15ull;
  const char *p = name.data();
  const size_t n = name.size();
  uint64_t h = n;
  if (n >= 8) {
    h = (h ^ Word(p)) * kMix;
    h = (h ^ Word(p + n / 2 - 4)) * kMix;
    h ^= Word(p + n - 8);
  } else {
    for (size_t i = 0; i < n; ++i) h = (h << 8) | static_cast<unsigned char>(p[i]);
  }
  h *= kMix;
  return static_cast<uint32_t>(h >> 32);
}

}  // namespace

uint32_t NameIndex::Find(std::string_view name) const {
  if (slots_.empty()) return kNone;
  const size_t mask = slots_.size() - 1;
  for (size_t at = NameHash(name) & mask; slots_[at] != 0; at = (at + 1) & mask)
    if (names_[slots_[at] - 1] == name) return slots_[at] - 1;
  return kNone;
}

uint32_t NameIndex::Add(std::string_view name, bool *added) {
  *added = false;
  const uint32_t found = Find(name);
  if (found != kNone) return found;
  if (names_.size() >= 0xFFFFFFF0u) throw std::bad_alloc();
  RoomForOneMore(&names_);
  if (2 * (names_.size() + 1) > slots_.size()) {
    // Twice as many slots as names at most half full.
    std::vector<uint32_t> grown(slots_.empty() ? 16 : 2 * slots_.size(), 0);
    const size_t mask = grown.size() - 1;
    for (size_t i = 0; i < names_.size(); ++i) {
      size_t at = NameHash(names_[i]) & mask;
      while (grown[at] != 0) at = (at + 1) & mask;
      grown[at] = static_cast<uint32_t>(i + 1);
    }
    slots_.swap(grown);
  }
  const size_t mask = slots_.size() - 1;
  size_t at = NameHash(name) & mask;
  while (slots_[at] != 0) at = (at + 1) & mask;
  names_.push_back(name);
  slots_[at] = static_cast<uint32_t>(names_.size());
  *added = true;
  return static_cast<uint32_t>(names_.size() - 1);
}

void NameIndex::Clear() {
  names_.clear();
  if (slots_.size() > 4096) {
    std::vector<uint32_t>().swap(slots_);
  } else {
    std::fill(slots_.begin(), slots_.end(), 0);
  }
}

void Document::Clear() {
  tree_.reset();
  size_ = 0;
  finalStatus_ = UTXML_E_SYNTAX;
  Empty(&openAtFault_);
  uris_.Clear();
  Empty(&namespaces_);
  ++document_;
  if (registrations_.size() > 256) {
    registeredUris_.Clear();
    std::vector<Registration>().swap(registrations_);
  }
  generation_ = 0;
  elementChildren_.clear();
}

void Document::Load(void *bytes, size_t size) {
  size_ = size;
  // The tree owns the bytes from here on, also when parsing fails.
  const pugi::xml_parse_result parsed =
      tree_.load_buffer_inplace_own(bytes, size, pugi::parse_default | pugi::parse_ws_pcdata, pugi::encoding_auto);
  if (parsed.status == pugi::status_out_of_memory) throw std::bad_alloc();
  const bool wellFormed = parsed.status == pugi::status_ok;
  finalStatus_ = wellFormed ? UTXML_END_OF_DOCUMENT : UTXML_E_SYNTAX;

  // After a fault the tree holds what was parsed before it; the elements on
  // its last path may still have been open, so none of them gets an end tag.
  if (!wellFormed) {
    for (NodePtr n = LastChild(tree_.internal_object()); n != nullptr; n = LastChild(n)) openAtFault_.push_back(n);
  }
  Register(kRelationshipsNamespace, UTXML_GROUP_RELATIONSHIPS, UTXML_GROUP_RELATIONSHIPS, nullptr, 0);
}

bool Document::OpenAtFault(NodePtr element, uint32_t depth) const {
  return depth - 1 < openAtFault_.size() && openAtFault_[depth - 1] == element;
}

// The first node from `node` on among its siblings that is delivered (an
// element or text at `depth`, the depth of an element there), else the end of
// their parent; `type` is the type of `node`, which the caller has asked for
// already, and `before` is the sibling before `node` (or its parent's first
// child's place holder: any node of the same parent), for that end. A null
// node's type is node_null: one call tells both.
Position Document::Enter(NodePtr node, pugi::xml_node_type type, uint32_t depth, NodePtr before) const {
  NodePtr last = before;
  for (;;) {
    switch (type) {
      case pugi::node_element:
        return Position{node, Phase::Start, depth};
      case pugi::node_pcdata:
      case pugi::node_cdata:
        return Position{node, Phase::Text, depth - 1};
      case pugi::node_null:
        return Leave(Parent(last), depth - 1);
      default:
        last = node;
        node = NextSibling(node);
        type = Type(node);
    }
  }
}

Position Document::LeaveAtFault(NodePtr element, uint32_t depth) const {
  NodePtr closed = element;
  while (depth > 0 && OpenAtFault(closed, depth)) {
    closed = Parent(closed);
    --depth;
  }
  if (depth == 0) return Position{nullptr, Phase::Final, 0};
  return Position{closed, Phase::End, depth};
}

Position Document::Next(const Position &at) const {
  const NodePtr node = at.node;
  switch (at.phase) {
    case Phase::DocumentStart: {
      const NodePtr first = FirstChild(tree_.internal_object());
      return first != nullptr ? Enter(first, Type(first), 1, first) : Position{nullptr, Phase::Final, 0};
    }
    case Phase::Start: {
      const NodePtr child = FirstChild(node);
      const pugi::xml_node_type type = Type(child);
      if (type == pugi::node_element) return Position{child, Phase::Start, at.depth + 1};
      return type != pugi::node_null ? Enter(child, type, at.depth + 1, child) : Leave(node, at.depth);
    }
    case Phase::End: {
      const NodePtr next = NextSibling(node);
      const pugi::xml_node_type type = Type(next);
      if (type == pugi::node_element) return Position{next, Phase::Start, at.depth};
      return type != pugi::node_null ? Enter(next, type, at.depth, node) : Leave(Parent(node), at.depth - 1);
    }
    case Phase::Text: {
      NodePtr last = node, after = NextSibling(node);
      pugi::xml_node_type type = Type(after);
      while (type == pugi::node_pcdata || type == pugi::node_cdata) {
        last = after;
        after = NextSibling(after);
        type = Type(after);
      }
      return Enter(after, type, at.depth + 1, last);
    }
    case Phase::Final:
      break;
  }
  return Position{nullptr, Phase::Final, 0};
}

bool Document::IsQuiet(const Position &text) const {
  if (text.depth == 0) return true;  // outside the root
  NodePtr n = Node(text);
  const NodePtr before = PreviousSibling(n);
  for (; n != nullptr && IsTextNode(n); n = NextSibling(n)) {
    if (!IsWhiteSpace(Value(n))) return false;
  }
  // White space beside elements is indentation.
  if (Type(before) == pugi::node_element || Type(n) == pugi::node_element) return true;
  const NodePtr parent = Parent(Node(text));
  const auto known = elementChildren_.emplace(parent, false);
  if (known.second) {
    for (NodePtr c = FirstChild(parent); c != nullptr && !known.first->second; c = NextSibling(c))
      known.first->second = Type(c) == pugi::node_element;
  }
  return known.first->second;
}

bool Document::ClosesWithin(NodePtr element, uint32_t depth, uint32_t maxDepth) const {
  if (OpenAtFault(element, depth)) return false;
  // Down the content in document order, `level` the nesting of `node` inside the element.
  NodePtr parent = element, node = FirstChild(element);
  uint32_t level = 1;
  for (;;) {
    if (node != nullptr) {
      if (Type(node) == pugi::node_element) {
        if (level > maxDepth) return false;
        const NodePtr child = FirstChild(node);
        if (child != nullptr) {
          parent = node;
          node = child;
          ++level;
          continue;
        }
      }
      node = NextSibling(node);
    } else {
      if (level == 1) return true;  // back at the element
      node = NextSibling(parent);
      parent = Parent(parent);
      --level;
    }
  }
}

uint64_t Document::Offset(Position at) const {
  for (;; at = Next(at)) {
    if (at.phase == Phase::DocumentStart) return 0;
    if (at.phase == Phase::Final) return size_;
    if (at.phase == Phase::End) continue;
    const ptrdiff_t offset = pugi::xml_node(Node(at)).offset_debug();
    if (offset < 0) continue;
    // An element's offset is that of its name, just after the '<'.
    return static_cast<uint64_t>(offset) - (at.phase == Phase::Start && offset > 0 ? 1 : 0);
  }
}

uint32_t Document::Intern(const char *uri) {
  const std::string_view view(uri);
  RoomForOneMore(&namespaces_);
  bool added = false;
  const uint32_t index = uris_.Add(view, &added);
  if (added) namespaces_.push_back(Namespace{});
  return index;
}

const Binding *Document::LookUpBinding(uint32_t ns) {
  if (ns >= namespaces_.size()) return nullptr;
  Namespace &n = namespaces_[ns];
  if (n.generation != generation_) {
    n.generation = generation_;
    const uint32_t r = registeredUris_.Find(uris_.Name(ns));
    n.registration = r != NameIndex::kNone && registrations_[r].document == document_ ? r + 1 : 0;
  }
  return n.registration != 0 ? &registrations_[n.registration - 1].binding : nullptr;
}

bool Document::Register(const char *uri, uint32_t key, uint32_t group, const XmlTagMapEntry *table, uint32_t count) {
  const std::string_view view(uri);
  const uint32_t known = registeredUris_.Find(view);
  Registration *r = known != NameIndex::kNone ? &registrations_[known] : nullptr;
  if (r != nullptr && count != 0 && r->binding.map() != nullptr && Holds(*r->binding.map(), table, count)) {
    r->document = document_;
    r->binding.Rekey(key, group);
    ++generation_;
    return true;
  }
  std::shared_ptr<KnownMap> map;
  if (count != 0 && (map = KnownMapOf(table, count)) == nullptr) return false;
  if (r == nullptr) {
    RoomForOneMore(&registrations_);
    std::unique_ptr<char[]> copy(new char[view.size()]);
    std::memcpy(copy.get(), view.data(), view.size());
    bool added;
    registeredUris_.Add(std::string_view(copy.get(), view.size()), &added);
    registrations_.push_back(Registration{std::move(copy), document_, Binding(key, group, std::move(map))});
  } else {
    r->document = document_;
    r->binding = Binding(key, group, std::move(map));
  }
  ++generation_;
  return true;
}

}  // namespace qvxml
