// VML attributes through the real reader: attribute codes, skipping an
// element, the w10:wrap element, and the attributes every shape shares.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support_recorder.h"
#include "support_vml.h"
#include "support_wide.h"
#include "support_xml.h"

namespace {

const char kNamespaces[] =
    " xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\""
    " xmlns:w10=\"urn:schemas-microsoft-com:office:word\" xmlns:x=\"urn:schemas-microsoft-com:office:excel\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
    " xmlns:z=\"urn:example:other\"";

// A VML document whose root element's start tag has just been read.
struct VmlDoc {
  // The tag maps go in before the first read, so the root's ids are already resolved. Its start
  // tag stays in tag for calls such as VMLSkipElement, with the reader just behind it.
  explicit VmlDoc(const std::string &root) : text(AddNamespaces(root)) {
    EXPECT_EQ(text.initStatus(), 0);
    EXPECT_EQ(VMLAddTagMaps(text.reader()), 0);
    EXPECT_EQ(UTXMLReadNextTag(text.reader(), &tag, nullptr), 0);
  }
  // Puts the declarations right after the element name, at the first space, slash or closing
  // bracket: for a bare v:group root that is offset 8. A root without one of these characters
  // would make substr throw.
  static std::string AddNamespaces(const std::string &root) {
    const size_t end = root.find_first_of(" />");
    return root.substr(0, end) + kNamespaces + root.substr(end);
  }
  UTXMLReader *reader() { return text.reader(); }
  XmlText text;
  XmlTagRecord tag{};
};

struct Attribute {
  uint32_t code;
  std::u16string value;
  bool operator==(const Attribute &o) const { return code == o.code && value == o.value; }
};

// Collects attributes until VMLNextAttribute returns something other than 0, and hands that code
// back through end. The reported length counts the terminating zero, so an empty value has length
// 1 and becomes an empty string.
std::vector<Attribute> Attributes(VmlDoc &doc, int16_t *end) {
  std::vector<Attribute> out;
  for (;;) {
    uint32_t code = 0, length = 0;
    const uint16_t *value = nullptr;
    *end = VMLNextAttribute(doc.reader(), &code, &value, &length);
    if (*end != 0) return out;
    out.push_back({code, U16(value, length - 1)});
  }
}

TEST(VmlAttributes, CodesByNamespaceAndName) {
  // Of twelve attributes eight come back: z:foo, r:embed, unknown and o:nothing are passed over
  // without ending the walk. The namespace takes part in the lookup, as id gives 1 but r:id gives
  // 15001.
  VmlDoc doc(
      "<v:rect id=\"a\" z:foo=\"x\" o:spid=\"_x0000_s1\" r:id=\"rId1\" r:embed=\"rId2\" w10:anchorx=\"page\""
      " unknown=\"1\" style=\"top:0\" size=\"\" o:opacity2=\"5\" o:nothing=\"1\" w10:width=\"2\"/>");
  int16_t end = 0;
  const std::vector<Attribute> seen = Attributes(doc, &end);
  EXPECT_EQ(end, 25);
  const std::vector<Attribute> expected = {{1, u"a"},        {5037, u"_x0000_s1"}, {15001, u"rId1"},
                                           {10001, u"page"}, {17, u"top:0"},       {74, u""},
                                           {5051, u"5"},     {10006, u"2"}};
  EXPECT_EQ(seen, expected);
}

TEST(VmlAttributes, SkippingAnElementSkipsItsNestedNamesakes) {
  // The inner v:group holds another one below its shape, so a skip that stopped at the first
  // v:group end tag would leave the reader inside the shape. The z:group shares the local name but
  // not the namespace, so it must not be counted.
  VmlDoc doc(
      "<v:group><v:group><v:shape><v:group>text</v:group></v:shape></v:group><v:group/>"
      "<z:group><v:rect/></z:group></v:group>");
  XmlTagRecord tag{};
  ASSERT_EQ(UTXMLReadNextTag(doc.reader(), &tag, nullptr), 0);  // the inner v:group
  ASSERT_EQ(VMLSkipElement(&tag, doc.reader()), 0);
  ASSERT_EQ(UTXMLReadNextTag(doc.reader(), &tag, nullptr), 0);
  EXPECT_EQ(tag.elementId, 9u);  // the empty v:group after it
  EXPECT_EQ(tag.flags & UTXML_FLAG_END, 0);
  ASSERT_EQ(UTXMLReadNextTag(doc.reader(), &tag, nullptr), 0);
  ASSERT_NE(tag.flags & UTXML_FLAG_END, 0);
  EXPECT_EQ(VMLSkipElement(&tag, doc.reader()), 0);      // an end tag has nothing to skip
  // doc.tag still holds the root's start tag from the constructor, so this skip runs from the
  // current position over z:group to the root's end tag.
  ASSERT_EQ(VMLSkipElement(&doc.tag, doc.reader()), 0);  // the outer one, to the end
  EXPECT_EQ(UTXMLReadNextTag(doc.reader(), &tag, nullptr), UTXML_END_OF_DOCUMENT);

  // Three elements are still open when the text stops, so the skip must report a syntax error.
  VmlDoc broken("<v:shape><v:textbox><div>");
  EXPECT_EQ(VMLSkipElement(&broken.tag, broken.reader()), UTXML_E_SYNTAX);
}

class VmlWrap : public RecordingHostTest {};

TEST_F(VmlWrap, WrapElementFillsTheShapeStyle) {
  // horizontalBefore is put into the style before the call; the other numbers are what it must
  // hold afterwards. Without a side attribute, square and through give side 0x10000 while none
  // gives 0. Case matters in keywords, so "Square" leaves the type at 0.
  const struct {
    const char *attributes;
    uint32_t horizontalBefore;
    uint32_t type, side, horizontal, vertical;
  } cases[] = {
      {"type=\"square\"", 0, 4, 0x10000, 0, 0},
      {"type=\"tight\" side=\"left\"", 0, 8, 0x20000, 0, 0},
      {"type=\"through\"", 0, 16, 0x10000, 0, 0},
      {"type=\"none\"", 0, 1, 0, 0, 0},
      {"type=\"topAndBottom\" side=\"largest\"", 0, 2, 0x80000, 0, 0},
      {"anchorx=\"page\" anchory=\"margin\"", 0, 0, 0, 7, 4},
      {"anchorx=\"page\"", 5, 0, 0, 5, 0},  // the style's relative position stays
      {"type=\"Square\" anchory=\"nowhere\"", 0, 0, 0, 0, 0},
  };
  for (const auto &c : cases) {
    VmlSession vml(host);
    VMLShapeStyle &style = vml.info().shapeStyle;
    style.horizontalRelative = c.horizontalBefore;
    VmlDoc doc(std::string("<w10:wrap ") + c.attributes + "/>");
    EXPECT_EQ(VMLReadWrap(&doc.tag, doc.reader(), vml.state()), 0) << c.attributes;
    EXPECT_EQ(style.wrapType, c.type) << c.attributes;
    EXPECT_EQ(style.wrapSide, c.side) << c.attributes;
    EXPECT_EQ(style.horizontalRelative, c.horizontal) << c.attributes;
    EXPECT_EQ(style.verticalRelative, c.vertical) << c.attributes;
  }
}

TEST_F(VmlWrap, OnlyStartTagsInDocumentsAreRead) {
  VmlSession sheet(host, VML_MODE_SPREADSHEET);
  VmlDoc doc("<w10:wrap type=\"square\"/>");
  EXPECT_EQ(VMLReadWrap(&doc.tag, doc.reader(), sheet.state()), 0);
  EXPECT_EQ(sheet.info().shapeStyle.wrapType, 0u);

  VmlSession document(host);
  XmlTagRecord end{};
  // The spreadsheet call ignored the wrap tag without moving the reader, so the next read must
  // give the end tag of the same element.
  ASSERT_EQ(UTXMLReadNextTag(doc.reader(), &end, nullptr), 0);
  ASSERT_NE(end.flags & UTXML_FLAG_END, 0);
  EXPECT_EQ(VMLReadWrap(&end, doc.reader(), document.state()), 0);
  EXPECT_EQ(document.info().shapeStyle.wrapType, 0u);
}

class VmlShapeAttributes : public RecordingHostTest {
 protected:
  void apply(uint32_t code, const std::u16string &value) {
    EXPECT_EQ(VMLApplyShapeAttr(code, W(value), static_cast<uint32_t>(value.size() + 1), vml.state()), 0);
  }
  VMLShapeState &state() { return vml.state()->shapeState; }
  VmlSession vml{host};
};

TEST_F(VmlShapeAttributes, HyperlinkTargetAndBookmark) {
  // With string ids starting at 5, the address before the # takes 5 and goes out with 128, and the
  // bookmark after it takes 6 and goes out with 512. Without an address the bookmark takes 5; with
  // an empty bookmark, as in "page#", the address alone is stored. A 194 record ends each list.
  const struct {
    const char16_t *href;
    std::vector<std::u16string> strings;
    std::vector<std::vector<uint32_t>> references;
  } cases[] = {
      {u"http://example.com/a#part",
       {u"http://example.com/a", u"part"},
       {{193, 128, 5, 0}, {193, 512, 6, 0}, {194, 0, 0, 0}}},
      {u"#part", {u"part"}, {{193, 512, 5, 0}, {194, 0, 0, 0}}},
      {u"http://example.com/", {u"http://example.com/"}, {{193, 128, 5, 0}, {194, 0, 0, 0}}},
      {u"page#", {u"page"}, {{193, 128, 5, 0}, {194, 0, 0, 0}}},
  };
  for (const auto &c : cases) {
    host.clear();
    host.setNextStringId(5);
    host.setNextReference(40);
    apply(kVmlAttrHref, c.href);
    std::vector<std::u16string> strings;
    for (const HostCall &call : host.callsOf(HOST_SLOT(HostAddString))) {
      EXPECT_EQ(call.arg(1), HOST_CHARSET_UTF16);
      strings.push_back(call.text());
    }
    EXPECT_EQ(strings, c.strings) << narrow(c.href);
    std::vector<std::vector<uint32_t>> references;
    for (const HostCall &call : host.callsOf(HOST_SLOT(HostPutReference)))
      references.push_back({call.arg(0), call.arg(1), call.arg(2), call.arg(3)});
    EXPECT_EQ(references, c.references) << narrow(c.href);
    EXPECT_EQ(host.callsOf(HOST_SLOT(HostSetReference)).size(), 1u);
    EXPECT_EQ(state().pendingLinkRef, 40u);
  }
}

TEST_F(VmlShapeAttributes, TitleAltFillAndStroke) {
  host.setNextStringId(3);
  apply(kVmlAttrTitle, u"Title");
  apply(kVmlAttrAlt, u"Alternative");
  EXPECT_EQ(state().pendingTitleId, 3u);
  EXPECT_EQ(state().pendingAltId, 4u);
  EXPECT_EQ(state().pendingLinkFlags, kVmlLinkHasTitle);

  state().fillColor = 0xFFFFFF;
  apply(kVmlAttrFillColor, u"orange");  // not a colour: kept, but given
  EXPECT_EQ(state().fillColor, 0xFFFFFFu);
  apply(kVmlAttrFillColor, u"#ff0000 [10]");
  // Colours are kept with red in the lowest byte, so ff0000 becomes 0x0000FF, and the bracketed
  // number after it is ignored.
  EXPECT_EQ(state().fillColor, 0x0000FFu);
  EXPECT_EQ(state().fillGiven, 4u);
  apply(kVmlAttrStrokeColor, u"blue");
  EXPECT_EQ(state().pen.strokeColor, 0xFF0000u);
  apply(kVmlAttrStrokeWeight, u"2pt");
  EXPECT_EQ(state().pen.strokeWeight, 40u);
  EXPECT_EQ(state().pen.strokeWeight2, 40u);
  EXPECT_EQ(state().strokeGiven, 2u | 4u);
  apply(kVmlAttrStrokeWeight, u"50%");  // no twips: the weight stays
  EXPECT_EQ(state().pen.strokeWeight, 40u);

  // The fields are preset to the opposite value, so a call that changes nothing would fail. An
  // empty value counts as true.
  for (const char16_t *value : {u"t", u"true", u"1", u""}) {
    state().filled = 0;
    state().stroked = 0;
    apply(kVmlAttrFilled, value);
    apply(kVmlAttrStroked, value);
    EXPECT_EQ(state().filled, 1) << narrow(value);
    EXPECT_EQ(state().stroked, 1) << narrow(value);
  }
  for (const char16_t *value : {u"f", u"false", u"0", u"f0"}) {
    state().filled = 1;
    apply(kVmlAttrFilled, value);
    EXPECT_EQ(state().filled, 0) << narrow(value);
  }
  // The bits add up over the calls: the 4 from the fill colour is still there after filled has
  // added 1.
  EXPECT_EQ(state().fillGiven, 4u | 1u);
  EXPECT_EQ(state().strokeGiven & 1u, 1u);

  host.clear();
  apply(kVmlAttrStyle, u"top:0");  // not one of the shared attributes
  EXPECT_TRUE(host.calls().empty());
}

}  // namespace
