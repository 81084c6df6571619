// The nodes and attributes of a parsed tree, as the pull reader walks them.
// pugixml's accessors are calls into the archive the runtime is linked from,
// each with a stack guard and a constructor call of its own, and the walk
// asks for several at every event. Where pugixml lays its records out as its
// 1.x releases do without the compact mode, their fields are read here
// inline; tests/test_ut_xml_nodes.cpp checks every reading against the
// accessors over parsed documents. Any other build asks the accessors.
#ifndef QV_XML_NODES_H
#define QV_XML_NODES_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <pugixml.hpp>

#if PUGIXML_VERSION >= 1110 && PUGIXML_VERSION < 2000 && !defined(PUGIXML_COMPACT) && !defined(PUGIXML_WCHAR_MODE)
#define QV_XML_NODE_FIELDS 1
#else
#define QV_XML_NODE_FIELDS 0
#endif

namespace qvxml {

using NodePtr = pugi::xml_node_struct *;
using AttributePtr = pugi::xml_attribute_struct *;

#if QV_XML_NODE_FIELDS

namespace fields {

// The records' fields, in pointer-sized words. A node: header (its type in
// the low four bits), name, value, parent, first child, previous sibling
// (the first child's is the last child), next sibling, first attribute. An
// attribute: header, name, value, previous attribute (the first's is the
// last), next attribute.
enum Word : size_t {
  kHeader = 0,
  kName = 1,
  kValue = 2,
  kParent = 3,
  kFirstChild = 4,
  kPreviousSibling = 5,
  kNextSibling = 6,
  kFirstAttribute = 7,
  kPreviousAttribute = 3,
  kNextAttribute = 4,
};
constexpr uintptr_t kTypeMask = 15;

// Read through bytes, so that no type of ours aliases the library's records.
template <class T>
inline T At(const void *record, Word word) {
  T value;
  std::memcpy(&value, static_cast<const char *>(record) + word * sizeof(void *), sizeof value);
  return value;
}

inline const char *Text(const void *record, Word word) {
  const char *text = record != nullptr ? At<const char *>(record, word) : nullptr;
  return text != nullptr ? text : "";
}

}  // namespace fields

inline pugi::xml_node_type Type(NodePtr n) {
  return n != nullptr ? static_cast<pugi::xml_node_type>(fields::At<uintptr_t>(n, fields::kHeader) & fields::kTypeMask)
                      : pugi::node_null;
}
inline const char *Name(NodePtr n) {
  return fields::Text(n, fields::kName);
}
inline const char *Value(NodePtr n) {
  return fields::Text(n, fields::kValue);
}
inline NodePtr Parent(NodePtr n) {
  return n != nullptr ? fields::At<NodePtr>(n, fields::kParent) : nullptr;
}
inline NodePtr FirstChild(NodePtr n) {
  return n != nullptr ? fields::At<NodePtr>(n, fields::kFirstChild) : nullptr;
}
inline NodePtr LastChild(NodePtr n) {
  const NodePtr first = FirstChild(n);
  return first != nullptr ? fields::At<NodePtr>(first, fields::kPreviousSibling) : nullptr;
}
inline NodePtr NextSibling(NodePtr n) {
  return n != nullptr ? fields::At<NodePtr>(n, fields::kNextSibling) : nullptr;
}
inline NodePtr PreviousSibling(NodePtr n) {
  if (n == nullptr) return nullptr;
  const NodePtr before = fields::At<NodePtr>(n, fields::kPreviousSibling);
  // The first child's link leads round to the last, whose next is null.
  return NextSibling(before) != nullptr ? before : nullptr;
}
inline AttributePtr FirstAttribute(NodePtr n) {
  return n != nullptr ? fields::At<AttributePtr>(n, fields::kFirstAttribute) : nullptr;
}
inline AttributePtr LastAttribute(NodePtr n) {
  const AttributePtr first = FirstAttribute(n);
  return first != nullptr ? fields::At<AttributePtr>(first, fields::kPreviousAttribute) : nullptr;
}
inline AttributePtr NextAttribute(AttributePtr a) {
  return a != nullptr ? fields::At<AttributePtr>(a, fields::kNextAttribute) : nullptr;
}
inline const char *Name(AttributePtr a) {
  return fields::Text(a, fields::kName);
}
inline const char *Value(AttributePtr a) {
  return fields::Text(a, fields::kValue);
}

#else

inline pugi::xml_node_type Type(NodePtr n) {
  return pugi::xml_node(n).type();
}
inline const char *Name(NodePtr n) {
  return pugi::xml_node(n).name();
}
inline const char *Value(NodePtr n) {
  return pugi::xml_node(n).value();
}
inline NodePtr Parent(NodePtr n) {
  return pugi::xml_node(n).parent().internal_object();
}
inline NodePtr FirstChild(NodePtr n) {
  return pugi::xml_node(n).first_child().internal_object();
}
inline NodePtr LastChild(NodePtr n) {
  return pugi::xml_node(n).last_child().internal_object();
}
inline NodePtr NextSibling(NodePtr n) {
  return pugi::xml_node(n).next_sibling().internal_object();
}
inline NodePtr PreviousSibling(NodePtr n) {
  return pugi::xml_node(n).previous_sibling().internal_object();
}
inline AttributePtr FirstAttribute(NodePtr n) {
  return pugi::xml_node(n).first_attribute().internal_object();
}
inline AttributePtr LastAttribute(NodePtr n) {
  return pugi::xml_node(n).last_attribute().internal_object();
}
inline AttributePtr NextAttribute(AttributePtr a) {
  return pugi::xml_attribute(a).next_attribute().internal_object();
}
inline const char *Name(AttributePtr a) {
  return pugi::xml_attribute(a).name();
}
inline const char *Value(AttributePtr a) {
  return pugi::xml_attribute(a).value();
}

#endif

}  // namespace qvxml

#endif
