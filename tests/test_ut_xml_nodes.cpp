// The reader's inline readings of tree nodes agree with pugixml's own accessors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "xml/xml_nodes.h"

namespace {

// Checking a single next link per attribute is enough, because the caller runs this on each
// attribute in the list. The last attribute covers the end of the chain, where both sides must
// give null.
void ExpectSameAttribute(const pugi::xml_attribute &a) {
  const qvxml::AttributePtr p = a.internal_object();
  EXPECT_STREQ(qvxml::Name(p), a.name());
  EXPECT_STREQ(qvxml::Value(p), a.value());
  EXPECT_EQ(qvxml::NextAttribute(p), a.next_attribute().internal_object());
}

// Every node under `n` (itself included), and every attribute of each.
void ExpectSameTree(const pugi::xml_node &n, int *nodes) {
  const qvxml::NodePtr p = n.internal_object();
  ++*nodes;
  EXPECT_EQ(qvxml::Type(p), n.type());
  EXPECT_STREQ(qvxml::Name(p), n.name());
  EXPECT_STREQ(qvxml::Value(p), n.value());
  // The links are compared as pointers, so the same node must come back and not merely one with
  // equal content. For the document node both sides give a null parent.
  EXPECT_EQ(qvxml::Parent(p), n.parent().internal_object());
  EXPECT_EQ(qvxml::FirstChild(p), n.first_child().internal_object());
  EXPECT_EQ(qvxml::LastChild(p), n.last_child().internal_object());
  EXPECT_EQ(qvxml::NextSibling(p), n.next_sibling().internal_object());
  EXPECT_EQ(qvxml::PreviousSibling(p), n.previous_sibling().internal_object());
  EXPECT_EQ(qvxml::FirstAttribute(p), n.first_attribute().internal_object());
  EXPECT_EQ(qvxml::LastAttribute(p), n.last_attribute().internal_object());
  for (const pugi::xml_attribute &a : n.attributes()) ExpectSameAttribute(a);
  for (const pugi::xml_node &c : n.children()) ExpectSameTree(c, nodes);
}

TEST(XmlNodes, ReadingsAgreeWithTheAccessors) {
  struct Case {
    const char *text;
    unsigned options;
  };
  // parse_ws_pcdata keeps text nodes made only of whitespace, such as the single space in the
  // first a:t below, which parse_default alone drops.
  const unsigned reader = pugi::parse_default | pugi::parse_ws_pcdata;
  const std::vector<Case> cases = {
      {"<a/>", reader},
      {"<p:sld xmlns:p=\"urn:p\" xmlns:a=\"urn:a\"><p:cSld name=\"x\"><a:t> </a:t><a:t>one&amp;two</a:t>"
       "<![CDATA[<raw>]]>tail<e x=\"1\" y=\"\" z='3'/></p:cSld>\n  <p:clrMapOvr/></p:sld>",
       reader},
      {"<?xml version=\"1.0\"?><!DOCTYPE r><?pi data?><r><!--note--><x/>text<?q?></r><!--after-->",
       pugi::parse_full},
      {"<r a=\"1\"><only/></r>", reader},
      // A fault: the tree holds what was parsed before it.
      {"<r><s a=\"1\"><t>open", reader},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    // Parsing in place rewrites this buffer, and the nodes' strings point into it. It must
    // therefore be a writable copy and be declared before doc, so that it is destroyed after it.
    std::string text = c.text;
    pugi::xml_document doc;
    // The parse result is not tested, since the last case is malformed on purpose and its partial
    // tree is still compared.
    doc.load_buffer_inplace(text.data(), text.size(), c.options);
    int nodes = 0;
    ExpectSameTree(doc, &nodes);
    // The document node itself counts as one, so a larger count shows that something was parsed.
    EXPECT_GT(nodes, 1);
  }
  // Null nodes and attributes read as the accessors' empty ones do.
  EXPECT_EQ(qvxml::Type(nullptr), pugi::node_null);
  // Name and Value are called with node pointers and with attribute pointers, so the cast says
  // which kind of null is meant.
  EXPECT_STREQ(qvxml::Name(static_cast<qvxml::NodePtr>(nullptr)), "");
  EXPECT_STREQ(qvxml::Value(static_cast<qvxml::AttributePtr>(nullptr)), "");
  EXPECT_EQ(qvxml::FirstChild(nullptr), nullptr);
  EXPECT_EQ(qvxml::LastAttribute(nullptr), nullptr);
  EXPECT_EQ(qvxml::NextAttribute(nullptr), nullptr);
}

}  // namespace
