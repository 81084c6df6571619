// Flattening the parsed tree into reader events and resolving namespaces once,
// so that reading, saving and restoring never walk the tree again.
#include "xml/xml_document.h"

#include <cstring>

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

bool IsText(const pugi::xml_node &n) { return n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata; }

struct Declaration {
  const char *prefix;
  size_t length; // 0: the default namespace
  uint32_t ns;
};

struct Frame {
  pugi::xml_node element;
  uint32_t start;       // its Start event
  size_t scope;         // declarations in force before it
  bool hasElementChild; // white-space text among its children is indentation
  size_t depth;
};

} // namespace

uint32_t Document::Intern(const char *uri) {
  for (size_t i = 0; i < uris_.size(); ++i) {
    if (std::strcmp(uris_[i], uri) == 0) return static_cast<uint32_t>(i);
  }
  uris_.push_back(uri);
  bindings_.emplace_back();
  return static_cast<uint32_t>(uris_.size() - 1);
}

void Document::Register(const char *uri, const Binding &b) {
  for (size_t i = 0; i < uris_.size(); ++i) {
    if (std::strcmp(uris_[i], uri) == 0) bindings_[i] = b;
  }
}

void Document::Load(void *bytes, size_t size) {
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

  const uint32_t xmlNs = Intern(kXmlNamespace);
  events_.reserve(size / 16 + 4);
  events_.push_back(Event{nullptr, 0, EventKind::DocumentStart, 0, kNoNamespace, 0});

  std::vector<Declaration> scope;
  std::vector<Frame> open;
  // The namespace of a prefix (length 0: the default namespace).
  auto resolve = [&](const char *prefix, size_t length) -> uint32_t {
    for (size_t i = scope.size(); i-- > 0;) {
      if (scope[i].length == length && std::memcmp(scope[i].prefix, prefix, length) == 0) return scope[i].ns;
    }
    if (length == 3 && std::memcmp(prefix, "xml", 3) == 0) return xmlNs;
    return kNoNamespace;
  };
  auto position = [&](const pugi::xml_node &n, bool element) -> uint64_t {
    const ptrdiff_t offset = n.offset_debug();
    const uint64_t last = events_.back().position;
    if (offset < 0) return last;
    const uint64_t at = static_cast<uint64_t>(offset) - (element && offset > 0 ? 1 : 0);
    return at < last ? last : at;
  };
  auto closeElement = [&](const Frame &f) {
    scope.resize(f.scope);
    if (f.depth < openAtFault.size() && openAtFault[f.depth] == f.element.internal_object()) return;
    events_[f.start].link = static_cast<uint32_t>(events_.size());
    events_.push_back(Event{f.element.internal_object(), 0, EventKind::End, f.start, events_[f.start].ns, 0});
  };

  pugi::xml_node n = tree_.first_child();
  for (;;) {
    if (!n) {
      if (open.empty()) break;
      const Frame f = open.back();
      open.pop_back();
      closeElement(f);
      n = f.element.next_sibling();
      continue;
    }
    if (IsText(n)) {
      const pugi::xml_node first = n;
      uint32_t nodes = 0;
      bool white = true;
      for (; n && IsText(n); n = n.next_sibling(), ++nodes) white = white && IsWhiteSpace(n.value());
      const bool quiet = open.empty() || (white && open.back().hasElementChild);
      const uint32_t holder = open.empty() ? 0 : open.back().start;
      events_.push_back(Event{first.internal_object(), position(first, false),
                              quiet ? EventKind::QuietText : EventKind::Text, holder, kNoNamespace, nodes});
      continue;
    }
    if (n.type() != pugi::node_element) {
      n = n.next_sibling();
      continue;
    }

    const size_t mark = scope.size();
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
      const char *name = a.name();
      if (std::strncmp(name, "xmlns", 5) != 0 || (name[5] != 0 && name[5] != ':')) continue;
      const char *prefix = name[5] ? name + 6 : name + 5;
      const uint32_t ns = *a.value() ? Intern(a.value()) : kNoNamespace;
      scope.push_back(Declaration{prefix, std::strlen(prefix), ns});
    }
    size_t prefixLength;
    LocalName(n.name(), &prefixLength);
    const uint32_t elementNs = resolve(n.name(), prefixLength);
    const uint32_t attributeBase = static_cast<uint32_t>(attributeNs_.size());
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
      const char *name = a.name();
      size_t length;
      LocalName(name, &length);
      uint32_t ns;
      if ((length == 0 && std::strcmp(name, "xmlns") == 0) || (length == 5 && std::strncmp(name, "xmlns", 5) == 0)) {
        ns = kDeclaration;
      } else if (length == 0) {
        ns = kUnprefixed;
      } else {
        ns = resolve(name, length);
      }
      attributeNs_.push_back(ns);
    }
    const uint32_t start = static_cast<uint32_t>(events_.size());
    events_.push_back(Event{n.internal_object(), position(n, true), EventKind::Start, 0, elementNs, attributeBase});

    Frame f{n, start, mark, false, open.size()};
    if (n.first_child()) {
      for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element) {
          f.hasElementChild = true;
          break;
        }
      }
      open.push_back(f);
      n = n.first_child();
    } else {
      closeElement(f);
      n = n.next_sibling();
    }
  }

  const uint64_t end = events_.back().position > size ? events_.back().position : size;
  events_.push_back(Event{nullptr, end, EventKind::Final, 0, kNoNamespace, 0});
  // An end tag sits where what follows it begins.
  uint64_t next = end;
  for (size_t i = events_.size(); i-- > 0;) {
    Event &e = events_[i];
    if (e.kind == EventKind::End) {
      e.position = next;
    } else if (e.kind != EventKind::Final && e.kind != EventKind::DocumentStart) {
      next = e.position;
    }
  }

  const uint32_t rels = Intern(kRelationshipsNamespace);
  bindings_[rels] = Binding{true, UTXML_GROUP_RELATIONSHIPS, UTXML_GROUP_RELATIONSHIPS, nullptr, 0};
}

} // namespace qvxml
