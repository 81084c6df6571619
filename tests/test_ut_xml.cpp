// The pull reader on real XML text: namespaces by URI, tag maps, events,
// attributes, content, saved positions, faults and the value readers.
#include <gtest/gtest.h>
#include <unzip.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "support_paths.h"
#include "support_xml.h"

namespace {

const char kMain[] = "http://schemas.openxmlformats.org/drawingml/2006/main";
const char kDraft[] = "http://schemas.openxmlformats.org/drawingml/2006/3/main";
const char kPicture[] = "http://schemas.openxmlformats.org/drawingml/2006/picture";
const char kRels[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Each entry gives a local name the element id that events report. blipFill and spPr have the same
// ids in this table and in the picture table, so an id alone does not identify an element: the key
// or the group is needed too.
const XmlTagMapEntry kMainMap[] = {{0x10014, 0, "blipFill"}, {3, 0, "ext"}, {4, 0, "off"},
                                   {0x100A0, 0, "spPr"},     {7, 0, "t"},   {0x100C8, 0, "xfrm"}};
const XmlTagMapEntry kPictureMap[] = {{0x10014, 0, "blipFill"}, {1, 0, "pic"}, {0x100A0, 0, "spPr"}};

// Registers the three tables. The third argument is the key an event reports, the fourth its
// group. The draft URI has its own key 0xA0000 but shares group 0x90000 with the main URI, so code
// that looks at the group and the id treats both alike. ASSERT_EQ leaves only this helper, so
// after a failed registration the calling test still goes on.
void AddMaps(UTXMLReader *r) {
  ASSERT_EQ(0, UTXMLAddTagMap(r, kMain, 0x90000, 0x90000, kMainMap, 6));
  ASSERT_EQ(0, UTXMLAddTagMap(r, kDraft, 0xA0000, 0x90000, kMainMap, 6));
  ASSERT_EQ(0, UTXMLAddTagMap(r, kPicture, 0x130000, 0x100000, kPictureMap, 3));
}

// Prints upper-case digits without leading zeros, the form used in the expected traces: 0x10014
// becomes 10014 and an id of all one bits becomes FFFFFFFF.
std::string Hex(uint32_t v) {
  char b[16];
  std::snprintf(b, sizeof b, "%X", v);
  return b;
}

// One line per event: S/E/T, key, id, group and the local name; the last line is the final status.
std::string Event(int16_t st, const XmlTagRecord &t, const uint16_t *name) {
  // For any other status the tag record and the name are not looked at; the number alone tells the
  // end of the document from a fault.
  if (st != UTXML_TAG && st != UTXML_TEXT) return "status " + std::to_string(st);
  // Text is recognised by the status, and only then does the end flag separate E from S.
  std::string kind = st == UTXML_TEXT ? "T" : (t.flags & UTXML_FLAG_END) ? "E" : "S";
  std::string n;
  // Cutting each unit to a char loses nothing here, because the element names in these documents
  // are plain ASCII. A null name gives an empty string.
  for (const uint16_t *p = name; p && *p; ++p) n += static_cast<char>(*p);
  return kind + " " + Hex(t.registrationKey) + " " + Hex(t.elementId) + " " + Hex(t.namespaceGroup) + " " + n;
}

// Collects events until the limit, the end or a fault. The closing status is a line of its own, so
// a complete trace of n events has n + 1 lines. When the limit stops it, the reader stays where it
// is and a later call goes on from there.
std::vector<std::string> Trace(UTXMLReader *r, size_t limit = 1000) {
  std::vector<std::string> out;
  for (size_t i = 0; i < limit; ++i) {
    XmlTagRecord t{};
    const uint16_t *name = nullptr;
    const int16_t st = UTXMLReadNextTag(r, &t, &name);
    out.push_back(Event(st, t, name));
    if (st != UTXML_TAG && st != UTXML_TEXT) break;
  }
  return out;
}

std::u16string Attr(UTXMLReader *r, uint32_t group, const char *name, uint32_t *length = nullptr) {
  const uint16_t *v = nullptr;
  uint32_t n = 0;
  if (UTXMLGetAttribute(r, group, name, &v, &n) != 0) return u"<none>";
  if (length) *length = n;
  return wideText(v);
}

// Reads one event for its status, and for its record if the caller passes one. A tag has the
// status 0, which is why many checks compare with 0, and the same value is returned for start and
// end tags.
int16_t Next(UTXMLReader *r, XmlTagRecord *t = nullptr) {
  XmlTagRecord local{};
  return UTXMLReadNextTag(r, t ? t : &local, nullptr);
}

// Reads what is left of the current text in pieces of at most capacity units, until a call reports
// 0 units. The buffer is one unit longer than the reader is told, and that unit holds a marker
// that must survive each call.
std::u16string ReadAllContent(UTXMLReader *r, uint32_t capacity, std::vector<uint32_t> *pieces = nullptr) {
  std::u16string out;
  std::vector<uint16_t> buffer(capacity + 1, 0xBEEF);
  for (;;) {
    // Starts above 0, so the loop can end only because the call itself set the count to 0.
    uint32_t n = 99;
    EXPECT_EQ(0, UTXMLReadContent(r, 1, buffer.data(), capacity, &n));
    EXPECT_EQ(0xBEEF, buffer[capacity]) << "wrote past the capacity";
    if (n == 0) break;
    if (pieces) pieces->push_back(n);
    // The count is passed because a full piece has no terminator: the unit behind it must still be
    // 0xBEEF.
    out.append(reinterpret_cast<const char16_t *>(buffer.data()), n);
  }
  return out;
}

// The URI that a prefix stands for at that point decides, not the prefix itself. Inside <a:off
// xmlns:a="urn:other"> both off elements are unknown, and once that element has closed, a stands
// for the main namespace again, so <a:nothing/> is back in group 90000.
TEST(UtXmlReader, NamespacesByUriAcrossPrefixesDraftsAndRebinding) {
  XmlText x(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<root xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"
      xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture">
  <a:spPr><a:xfrm/></a:spPr>
  <pic:spPr/>
  <d:xfrm xmlns:d="http://schemas.openxmlformats.org/drawingml/2006/3/main"/>
  <a:off xmlns:a="urn:other"><a:off/></a:off>
  <spPr xmlns="http://schemas.openxmlformats.org/drawingml/2006/main"><bogus/><x:t xmlns:x="http://schemas.openxmlformats.org/drawingml/2006/main"/></spPr>
  <a:nothing/>
</root>)");
  ASSERT_EQ(0, x.initStatus());
  AddMaps(x.reader());
  // An unregistered namespace gives key 0, id FFFFFFFF and group 0. A registered one with an
  // unlisted name, such as bogus, keeps its key and group and lacks only the id. An empty element
  // gives a start and an end, and the indentation between the elements gives no text event.
  const std::vector<std::string> expected = {"S 0 FFFFFFFF 0 root",
                                             "S 90000 100A0 90000 spPr",
                                             "S 90000 100C8 90000 xfrm",
                                             "E 90000 100C8 90000 xfrm",
                                             "E 90000 100A0 90000 spPr",
                                             "S 130000 100A0 100000 spPr",
                                             "E 130000 100A0 100000 spPr",
                                             "S A0000 100C8 90000 xfrm",
                                             "E A0000 100C8 90000 xfrm",
                                             "S 0 FFFFFFFF 0 off",
                                             "S 0 FFFFFFFF 0 off",
                                             "E 0 FFFFFFFF 0 off",
                                             "E 0 FFFFFFFF 0 off",
                                             "S 90000 100A0 90000 spPr",
                                             "S 90000 FFFFFFFF 90000 bogus",
                                             "E 90000 FFFFFFFF 90000 bogus",
                                             "S 90000 7 90000 t",
                                             "E 90000 7 90000 t",
                                             "E 90000 100A0 90000 spPr",
                                             "S 90000 FFFFFFFF 90000 nothing",
                                             "E 90000 FFFFFFFF 90000 nothing",
                                             "E 0 FFFFFFFF 0 root",
                                             "status -101"};
  EXPECT_EQ(expected, Trace(x.reader()));
  // The end stays the end.
  EXPECT_EQ(UTXML_END_OF_DOCUMENT, Next(x.reader()));
}

TEST(UtXmlReader, MapsRegisteredLateApplyAndReRegistrationReplaces) {
  XmlText x(R"(<a:spPr xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"><a:off/></a:spPr>)");
  // Read before any map is registered, so spPr comes out unknown although its URI gets a map right
  // afterwards.
  EXPECT_EQ("S 0 FFFFFFFF 0 spPr", Trace(x.reader(), 1)[0]);
  AddMaps(x.reader());
  // The declaration stands on spPr, which was read before the maps came, and still the new map
  // applies to its child.
  EXPECT_EQ("S 90000 4 90000 off", Trace(x.reader(), 1)[0]);
  const XmlTagMapEntry other[] = {{42, 0, "off"}};
  ASSERT_EQ(0, UTXMLAddTagMap(x.reader(), kMain, 5, 6, other, 1));
  // The start of off was reported as key 90000 and id 4. Its end tag already follows the
  // replacement, with key 5, id 42 = 2A and group 6, so a start and its end need not carry the
  // same ids when maps change between them.
  EXPECT_EQ("E 5 2A 6 off", Trace(x.reader(), 1)[0]);
  // An entry without a name and a registration without a URI must both be refused.
  const XmlTagMapEntry broken[] = {{1, 0, nullptr}};
  EXPECT_NE(0, UTXMLAddTagMap(x.reader(), kMain, 5, 6, broken, 1));
  EXPECT_NE(0, UTXMLAddTagMap(x.reader(), nullptr, 5, 6, other, 1));
}

// The reader of each part takes over what the one before registered; the
// next part's registrations, in the same order or another, with a table
// changed in place or a broken one, must read as on a fresh reader.
TEST(UtXmlReader, RegistrationsOfAnEarlierPartNeverLeakIntoTheNext) {
  const std::string text =
      R"(<a:spPr xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main")"
      R"( xmlns:p="http://schemas.openxmlformats.org/drawingml/2006/picture"><p:pic/><a:off/></a:spPr>)";
  XmlTagMapEntry picture[] = {{1, 0, "pic"}};
  // Reads the text with a reader of its own: add registers the maps, three events are traced and
  // the first, the root spPr, is dropped. What remains is the start and the end of pic, whose ids
  // show which picture map is in force.
  const auto part = [&](const std::function<void(UTXMLReader *)> &add) {
    XmlText x(text);
    add(x.reader());
    std::vector<std::string> t = Trace(x.reader(), 3);
    t.erase(t.begin());
    return t;
  };
  const std::vector<std::string> both = {"S 130000 1 100000 pic", "E 130000 1 100000 pic"};
  EXPECT_EQ(both, part(AddMaps));
  picture[0].elementId = 9;  // changed in place since the part before
  // The first two registrations repeat those of the part before and only the third differs, so pic
  // must come out with id 9 and not with the earlier 1.
  EXPECT_EQ((std::vector<std::string>{"S 130000 9 100000 pic", "E 130000 9 100000 pic"}), part([&](UTXMLReader *r) {
              ASSERT_EQ(0, UTXMLAddTagMap(r, kMain, 0x90000, 0x90000, kMainMap, 6));
              ASSERT_EQ(0, UTXMLAddTagMap(r, kDraft, 0xA0000, 0x90000, kMainMap, 6));
              ASSERT_EQ(0, UTXMLAddTagMap(r, kPicture, 0x130000, 0x100000, picture, 1));
            }));
  const std::vector<std::string> none = {"S 0 FFFFFFFF 0 pic", "E 0 FFFFFFFF 0 pic"};
  // Only the main map is accepted here, and the picture URI is not registered at all. The refused
  // table must not bring back the picture map that the part before had.
  EXPECT_EQ(none, part([](UTXMLReader *r) {
              ASSERT_EQ(0, UTXMLAddTagMap(r, kMain, 0x90000, 0x90000, kMainMap, 6));
              const XmlTagMapEntry broken[] = {{1, 0, nullptr}};
              EXPECT_EQ(UTXML_E_ARGUMENT, UTXMLAddTagMap(r, kDraft, 0xA0000, 0x90000, broken, 1));
            }));
  // Out of order, replaced, and registered again after other URIs.
  const XmlTagMapEntry other[] = {{2, 0, "pic"}};
  // The picture URI is registered three times, with other URIs in between. The last registration
  // wins: key 7, id 2, group 8.
  EXPECT_EQ((std::vector<std::string>{"S 7 2 8 pic", "E 7 2 8 pic"}), part([&](UTXMLReader *r) {
              ASSERT_EQ(0, UTXMLAddTagMap(r, kPicture, 0x130000, 0x100000, picture, 1));
              ASSERT_EQ(0, UTXMLAddTagMap(r, kMain, 0x90000, 0x90000, kMainMap, 6));
              ASSERT_EQ(0, UTXMLAddTagMap(r, kPicture, 5, 6, other, 1));
              ASSERT_EQ(0, UTXMLAddTagMap(r, kDraft, 0xA0000, 0x90000, kMainMap, 6));
              ASSERT_EQ(0, UTXMLAddTagMap(r, kPicture, 7, 8, other, 1));
            }));
  // With the main map alone, pic must be unknown again, although the part before registered its
  // URI three times.
  EXPECT_EQ(none, part([](UTXMLReader *r) { ASSERT_EQ(0, UTXMLAddTagMap(r, kMain, 0x90000, 0x90000, kMainMap, 6)); }));
  EXPECT_EQ(both, part(AddMaps));
}

TEST(UtXmlReader, TextEventsSkipIndentationButKeepRealSpaces) {
  XmlText x(
      "<?xpacket begin='' id='W5M0'?>\n  <r>\n  <t> </t>\n  <t>a<!-- note -->b<![CDATA[<c>]]></t>\n"
      "  <u>\n  </u><v></v></r>\n<?xpacket end='w'?>\n");
  ASSERT_EQ(0, x.initStatus());
  // White space between the children of r gives no event, but it counts as text where it is the
  // whole content of an element: the space in the first t and the line break in u. <v></v> has no
  // text. The comment and the CDATA section do not split the second t, whose a, b and <c> arrive
  // as one T. The instructions around the root give nothing.
  const std::vector<std::string> expected = {
      "S 0 FFFFFFFF 0 r", "S 0 FFFFFFFF 0 t", "T 0 FFFFFFFF 0 t", "E 0 FFFFFFFF 0 t", "S 0 FFFFFFFF 0 t",
      "T 0 FFFFFFFF 0 t", "E 0 FFFFFFFF 0 t", "S 0 FFFFFFFF 0 u", "T 0 FFFFFFFF 0 u", "E 0 FFFFFFFF 0 u",
      "S 0 FFFFFFFF 0 v", "E 0 FFFFFFFF 0 v", "E 0 FFFFFFFF 0 r", "status -101"};
  EXPECT_EQ(expected, Trace(x.reader()));

  XmlText y("<r>\n  <t> </t><t>a<!-- note -->b<![CDATA[<c>]]></t></r>");
  Next(y.reader());
  ASSERT_EQ(0, Next(y.reader()));
  // Content can be read straight after the start tag, without taking the text event first.
  EXPECT_EQ(u" ", ReadAllContent(y.reader(), 16));
  XmlTagRecord t{};
  ASSERT_EQ(0, Next(y.reader(), &t)) << "the text read as content is no event any more";
  EXPECT_TRUE(t.flags & UTXML_FLAG_END);
  // Goes from the end of the first t to the start of the second.
  Next(y.reader());
  EXPECT_EQ(u"ab<c>", ReadAllContent(y.reader(), 16));
}

TEST(UtXmlReader, ContentInChunksAcrossBuffersEntitiesAndSurrogatePairs) {
  // &#x41; and &#66; are A and B, and the carriage return with its line feed must arrive as a
  // single line feed.
  XmlText x(u8"<v>x &amp; y &lt;&#x41;&#66;&gt; \U0001F600\u00E9\r\nend</v>");
  ASSERT_EQ(0, Next(x.reader()));
  std::vector<uint32_t> pieces;
  // The surrogate pair stands at units 11 and 12, so a piece of 3 that starts at unit 9 would end
  // in its middle. Only the joined text and the upper limit of a piece are fixed, which lets a
  // piece be shorter than the capacity.
  const std::u16string all = ReadAllContent(x.reader(), 3, &pieces);
  EXPECT_EQ(u"x & y <AB> \U0001F600\u00E9\nend", all);
  for (uint32_t n : pieces) EXPECT_LE(n, 3u);

  // Capacity 1 hands out a pair half by half; the text read so far is kept.
  XmlText y(u8"<v>\U0001F600z</v>");
  Next(y.reader());
  EXPECT_EQ(u"\U0001F600z", ReadAllContent(y.reader(), 1));

  // After a text event the same text is read; an element without text reads nothing.
  XmlText z("<a><b/>tail<c>in</c></a>");
  Next(z.reader());
  std::vector<uint16_t> buf(8);
  uint32_t n = 7;
  // a begins with a child, so there is no text at this point: the call succeeds and sets n from 7
  // to 0. It does not run ahead to "tail", which is still delivered after b has closed.
  EXPECT_EQ(0, UTXMLReadContent(z.reader(), 0, buf.data(), 8, &n));
  EXPECT_EQ(0u, n);
  Next(z.reader());
  Next(z.reader());
  ASSERT_EQ(UTXML_TEXT, Next(z.reader()));
  EXPECT_EQ(u"tail", ReadAllContent(z.reader(), 2));
}

TEST(UtXmlReader, AttributesByNameAndByWalk) {
  XmlText x(R"(<p:pic xmlns:p="http://schemas.openxmlformats.org/drawingml/2006/picture"
  xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" xmlns:q="urn:q"
  id="7" name="" r:embed="rId2" q:id="other" xml:lang="en" title="&quot;a&amp;b&quot;"/>)");
  UTXMLReader *r = x.reader();
  AddMaps(r);
  ASSERT_EQ(0, Next(r));
  uint32_t length = 0;
  // An attribute without a prefix is found under the group of its element, here 0x100000 for
  // p:pic.
  EXPECT_EQ(u"7", Attr(r, 0x100000, "id", &length));
  // The length counts the terminator: 2 for "7", and 1 for the empty value below.
  EXPECT_EQ(2u, length);
  EXPECT_EQ(u"", Attr(r, 0x100000, "name", &length));
  EXPECT_EQ(1u, length);
  // The relationships namespace has a group of its own although AddMaps registers no map for it.
  EXPECT_EQ(u"rId2", Attr(r, UTXML_GROUP_RELATIONSHIPS, "embed"));
  EXPECT_EQ(u"other", Attr(r, 0, "id")) << "an unregistered prefix is group 0";
  EXPECT_EQ(u"en", Attr(r, 0, "lang"));
  EXPECT_EQ(u"\"a&b\"", Attr(r, 0x100000, "title"));
  // embed carries the prefix r, so it is not found under the group of the element.
  EXPECT_EQ(u"<none>", Attr(r, 0x100000, "embed"));
  EXPECT_EQ(u"<none>", Attr(r, 0x100000, "r"));
  EXPECT_EQ(u"<none>", Attr(r, 0, "p")) << "declarations are no attributes";

  // One attribute as the walk reports it; both lengths count the terminator.
  struct Seen {
    uint32_t group;
    std::u16string prefix, name, value;
    uint32_t nameLength, valueLength;
  };
  // Steps through the attributes of the current tag and copies each one. The prefix call takes no
  // attribute argument: it refers to the one the walk has just returned, so it has to come before
  // the next step.
  auto walk = [r] {
    std::vector<Seen> seen;
    uint32_t group, nl, vl;
    const uint16_t *name, *value, *prefix;
    while (UTXMLGetNextAttribute(r, &group, &name, &value, &nl, &vl) == 0) {
      uint32_t pl;
      EXPECT_EQ(0, UTXMLGetAttributePrefix(r, &prefix, &pl));
      seen.push_back({group, wideText(prefix), wideText(name), wideText(value), nl, vl});
    }
    // The loop has already met the end once; asking again must give -1 again and not start over.
    EXPECT_EQ(static_cast<int16_t>(0xFFFF), UTXMLGetNextAttribute(r, &group, &name, &value, &nl, &vl));
    return seen;
  };
  std::vector<Seen> seen = walk();
  // id, name, r:embed, q:id, xml:lang and title, in document order; the three xmlns declarations
  // are left out.
  ASSERT_EQ(6u, seen.size());
  EXPECT_EQ(u"id", seen[0].name);
  EXPECT_EQ(0x100000u, seen[0].group);
  EXPECT_EQ(3u, seen[0].nameLength);
  EXPECT_EQ(u"", seen[1].value);
  EXPECT_EQ(1u, seen[1].valueLength);
  EXPECT_EQ(u"r", seen[2].prefix);
  EXPECT_EQ(UTXML_GROUP_RELATIONSHIPS, seen[2].group);
  EXPECT_EQ(u"lang", seen[4].name);
  EXPECT_EQ(u"xml", seen[4].prefix);

  // With the option the declarations come too, in document order.
  const XmlReaderState at = [r] {
    XmlReaderState s;
    UTXMLGetStateInfo(r, &s);
    return s;
  }();
  r->options = UTXML_OPT_NAMESPACE_ATTRIBUTES;
  // Goes back so that the same start tag is delivered once more, this time with the option set. A
  // plain restore would go on with the event after it.
  ASSERT_EQ(0, UTXMLRestoreStateInfoEx(r, &at));
  ASSERT_EQ(0, Next(r));
  seen = walk();
  // The declarations of p, r and q join the six attributes. They are reported with the prefix
  // xmlns and the declared prefix as their name.
  ASSERT_EQ(9u, seen.size());
  EXPECT_EQ(u"xmlns", seen[0].prefix);
  EXPECT_EQ(u"p", seen[0].name);
  EXPECT_EQ(wideText(reinterpret_cast<const uint16_t *>(u"http://schemas.openxmlformats.org/drawingml/2006/picture")),
            seen[0].value);

  const uint16_t *prefix;
  uint32_t pl;
  ASSERT_EQ(0, UTXMLGetTagPrefix(r, &prefix, &pl));
  EXPECT_EQ(u"p", wideText(prefix));
  EXPECT_EQ(2u, pl);
  // The end tag of the empty element has no attributes.
  ASSERT_EQ(0, Next(r));
  EXPECT_EQ(u"<none>", Attr(r, 0x100000, "id"));
  // At the end of the walk null is accepted for the outputs, and the end tag gives the same -1 as
  // an exhausted start tag.
  EXPECT_EQ(static_cast<int16_t>(0xFFFF), UTXMLGetNextAttribute(r, nullptr, nullptr, nullptr, nullptr, nullptr));
}

// A restore keeps the elements open both where the cursor is and where it
// goes; those it opens again bring their own declarations back, here a prefix
// that a sibling declares for another namespace.
TEST(UtXmlReader, RestoreIntoASiblingBringsBackItsDeclarations) {
  XmlText x(R"(<a:sp xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main">)"
            R"(<x:spPr xmlns:x="http://schemas.openxmlformats.org/drawingml/2006/main"><x:off/><a:ext/></x:spPr>)"
            R"(<x:xfrm xmlns:x="http://schemas.openxmlformats.org/drawingml/2006/picture"><x:pic/></x:xfrm></a:sp>)");
  UTXMLReader *r = x.reader();
  AddMaps(r);
  Next(r);
  Next(r);
  ASSERT_EQ(0, Next(r));  // x:off, x in the main namespace
  XmlReaderState saved;
  ASSERT_EQ(0, UTXMLGetStateInfo(r, &saved));
  const std::vector<std::string> rest = Trace(r);
  // The end of off, ext and its end, the end of spPr, xfrm, pic and its end, the ends of xfrm and
  // sp, then the final status: 10 lines, with the start of pic at index 5.
  ASSERT_EQ(10u, rest.size());
  EXPECT_EQ("S 130000 1 100000 pic", rest[5]);  // x in the picture namespace there

  // From inside the sibling, which stays open up to the root they share.
  for (const bool again : {false, true}) {
    ASSERT_EQ(0, UTXMLRestoreStateInfo(r, &saved));
    // Six events lead to the start of x:pic. There x stands for the picture namespace, the
    // declaration that the next restore has to undo.
    ASSERT_EQ(std::vector<std::string>(rest.begin(), rest.begin() + 6), Trace(r, 6));
    // The Ex restore delivers the start of x:off again, while the plain one goes on with the event
    // after it. The Ex trace is therefore one line longer, and that line is checked and removed
    // before the comparison. Its id 4 shows that x stands for the main namespace again.
    ASSERT_EQ(0, again ? UTXMLRestoreStateInfoEx(r, &saved) : UTXMLRestoreStateInfo(r, &saved));
    std::vector<std::string> trace = Trace(r);
    if (again) {
      ASSERT_FALSE(trace.empty());
      EXPECT_EQ("S 90000 4 90000 off", trace[0]);
      trace.erase(trace.begin());
    }
    EXPECT_EQ(rest, trace);
  }
}

TEST(UtXmlReader, BothRestoresRepeatTheSameTagsAndAttributes) {
  XmlText x(R"(<a:sp xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main">
<a:spPr w="1"><a:off x="5" y="6"/>text<a:ext cx="7"/></a:spPr><a:t>after</a:t></a:sp>)");
  UTXMLReader *r = x.reader();
  AddMaps(r);
  Next(r);
  ASSERT_EQ(0, Next(r));  // spPr
  XmlReaderState saved;
  ASSERT_EQ(0, UTXMLGetStateInfo(r, &saved));
  // Read on from spPr, so the list begins with the event after the saved one.
  const std::vector<std::string> rest = Trace(r);
  ASSERT_EQ("S 90000 4 90000 off", rest[0]);

  // Ex: spPr again, with its attributes, then the same sequence.
  ASSERT_EQ(0, UTXMLRestoreStateInfoEx(r, &saved));
  XmlTagRecord t{};
  ASSERT_EQ(0, Next(r, &t));
  EXPECT_EQ(0x100A0u, t.elementId);
  // A start tag has no flag set, even when it is delivered for the second time.
  EXPECT_EQ(0u, t.flags);
  EXPECT_EQ(u"1", Attr(r, 0x90000, "w"));
  EXPECT_EQ(rest, Trace(r));

  // Plain: the event after spPr.
  ASSERT_EQ(0, UTXMLRestoreStateInfo(r, &saved));
  ASSERT_EQ(0, Next(r));
  // The plain restore has passed spPr, so the current tag is a:off and its y can be read.
  EXPECT_EQ(u"6", Attr(r, 0x90000, "y"));
  ASSERT_EQ(0, UTXMLRestoreStateInfo(r, &saved));
  EXPECT_EQ(rest, Trace(r));

  // A state taken at the end restores to the end; content read is restored too.
  XmlReaderState end;
  UTXMLGetStateInfo(r, &end);
  EXPECT_EQ(0, UTXMLRestoreStateInfo(r, &end));
  EXPECT_EQ(UTXML_END_OF_DOCUMENT, Next(r));

  XmlText y("<a>abcdef</a>");
  Next(y.reader());
  ASSERT_EQ(UTXML_TEXT, Next(y.reader()));
  XmlReaderState atText;
  UTXMLGetStateInfo(y.reader(), &atText);
  uint16_t buf[3];
  uint32_t n;
  // Takes "abc" out of "abcdef". The restore goes back to the text event as it was before this
  // read, so the whole text can be read again, now in pieces of 4.
  UTXMLReadContent(y.reader(), 1, buf, 3, &n);
  UTXMLRestoreStateInfo(y.reader(), &atText);
  EXPECT_EQ(u"abcdef", ReadAllContent(y.reader(), 4));
  XmlTagRecord e{};
  // The restored text has been read as content, so the next event is the end tag and not the text
  // once more.
  EXPECT_EQ(0, Next(y.reader(), &e));
  EXPECT_TRUE(e.flags & UTXML_FLAG_END);
}

TEST(UtXmlReader, StatesOfAnotherReaderOrOutOfRangeAreRefused) {
  XmlText x("<a><b/></a>");
  XmlText y("<a><b/><c/><d/></a>");
  // The four events are a, b, the end of b and the start of c.
  for (int i = 0; i < 4; ++i) Next(y.reader());
  XmlReaderState s;
  UTXMLGetStateInfo(y.reader(), &s);
  // The two documents are alike up to the end of b, and still the state taken from one is refused
  // by the other.
  EXPECT_EQ(UTXML_E_ARGUMENT, UTXMLRestoreStateInfo(x.reader(), &s));
  XmlReaderState bad = s;
  // Each copy has one field out of range while the others stay valid, so neither check can hide
  // behind the other.
  bad.event = 0xFFFFFF;
  EXPECT_EQ(UTXML_E_ARGUMENT, UTXMLRestoreStateInfoEx(y.reader(), &bad));
  bad = s;
  bad.textRun = 2;
  EXPECT_EQ(UTXML_E_ARGUMENT, UTXMLRestoreStateInfo(y.reader(), &bad));
  EXPECT_EQ("E 0 FFFFFFFF 0 c", Trace(y.reader(), 1)[0]) << "a refused restore leaves the reader where it was";
}

TEST(UtXmlReader, MalformedAndTruncatedDocumentsEndWithAnError) {
  struct Case {
    const char *text;
    std::vector<std::string> events;
  };
  // The events before a fault are still delivered. In the third case that includes the start of b,
  // whose attribute value never closes; the fault follows on the next read.
  const Case cases[] = {
      {"<a><b>text", {"S 0 FFFFFFFF 0 a", "S 0 FFFFFFFF 0 b", "T 0 FFFFFFFF 0 b", "status -100"}},
      {"<a><b></a>", {"S 0 FFFFFFFF 0 a", "S 0 FFFFFFFF 0 b", "status -100"}},
      {"<a><c/><b x='1></b></a>",
       {"S 0 FFFFFFFF 0 a", "S 0 FFFFFFFF 0 c", "E 0 FFFFFFFF 0 c", "S 0 FFFFFFFF 0 b", "status -100"}},
      {"<a></a", {"S 0 FFFFFFFF 0 a", "status -100"}},
      {"", {"status -100"}},
      {"   ", {"status -100"}},
      {"not xml at all", {"status -100"}},
  };
  for (const Case &c : cases) {
    XmlText x(c.text);
    // Set-up succeeds even for empty input or plain text, so a caller learns of the fault only
    // from the first read.
    ASSERT_EQ(0, x.initStatus()) << c.text;
    EXPECT_EQ(c.events, Trace(x.reader())) << c.text;
    // The fault is lasting: reading on gives the same error and no further events.
    EXPECT_EQ(UTXML_E_SYNTAX, Next(x.reader())) << c.text;
  }
}

// Whole VML parts hold HTML-like content that writers leave unclosed: the
// tolerant set-up mends line breaks and drops conditional markers, and reads
// everything else as strictly as ever.
TEST(UtXmlReader, TheTolerantSetUpMendsHtmlLikeMarkup) {
  const std::string text =
      "<?xml version=\"1.0\"?><!-- <br> --><a t=\"x>y\"><br><BR \t>x<Br/>y<br> </br>"
      "<![if !vml]><b/><![endif]><![CDATA[<br><![if]>]]><br></a>";
  // Reads the same text under the given flags. Each run has its own stream and reader, and the
  // reader is let go before its stream is destroyed.
  const auto read = [&](uint32_t flags) {
    TestStream stream(text);
    UTXMLReader reader{};
    EXPECT_EQ(UTXMLInitEx(&reader, stream.handle(), flags), 0);
    std::vector<std::string> events = Trace(&reader);
    UTXMLDeInit(&reader);
    return events;
  };
  // The unclosed <br> and <BR \t> become empty elements, both reported as br, while <Br/> is
  // closed already and keeps its spelling. <br> </br> is a proper pair and keeps its space as
  // text. The conditional markers leave no event, and the CDATA section after b is an ordinary T.
  // The br inside the comment and the > inside the attribute value change nothing.
  EXPECT_EQ(read(UTXML_INIT_TOLERANT),
            (std::vector<std::string>{"S 0 FFFFFFFF 0 a", "S 0 FFFFFFFF 0 br", "E 0 FFFFFFFF 0 br", "S 0 FFFFFFFF 0 br",
                                      "E 0 FFFFFFFF 0 br", "T 0 FFFFFFFF 0 a", "S 0 FFFFFFFF 0 Br", "E 0 FFFFFFFF 0 Br",
                                      "T 0 FFFFFFFF 0 a", "S 0 FFFFFFFF 0 br", "T 0 FFFFFFFF 0 br", "E 0 FFFFFFFF 0 br",
                                      "S 0 FFFFFFFF 0 b", "E 0 FFFFFFFF 0 b", "T 0 FFFFFFFF 0 a", "S 0 FFFFFFFF 0 br",
                                      "E 0 FFFFFFFF 0 br", "E 0 FFFFFFFF 0 a", "status -101"}));
  // Strictly, the first line break is an element the others stand in.
  EXPECT_EQ(read(0),
            (std::vector<std::string>{"S 0 FFFFFFFF 0 a", "S 0 FFFFFFFF 0 br", "S 0 FFFFFFFF 0 BR", "T 0 FFFFFFFF 0 BR",
                                      "S 0 FFFFFFFF 0 Br", "E 0 FFFFFFFF 0 Br", "T 0 FFFFFFFF 0 BR",
                                      "S 0 FFFFFFFF 0 br", "T 0 FFFFFFFF 0 br", "status -100"}));

  // A CDATA section keeps its markup; attributes and the rest stay strict.
  TestStream cdata("<a><![CDATA[<br><![if]>]]></a>");
  UTXMLReader reader{};
  ASSERT_EQ(UTXMLInitEx(&reader, cdata.handle(), UTXML_INIT_TOLERANT), 0);
  ASSERT_EQ(0, Next(&reader));
  EXPECT_EQ(u"<br><![if]>", ReadAllContent(&reader, 64));
  UTXMLDeInit(&reader);
  // Only line breaks are mended: the open p is still a fault when </a> arrives.
  TestStream strict("<a><br><p></a>");
  ASSERT_EQ(UTXMLInitEx(&reader, strict.handle(), UTXML_INIT_TOLERANT), 0);
  EXPECT_EQ(Trace(&reader).back(), "status -100");
  UTXMLDeInit(&reader);
  TestStream unknown("<a/>");
  // A flag value that the set-up does not know is refused, not ignored.
  EXPECT_EQ(UTXMLInitEx(&reader, unknown.handle(), 2), UTXML_E_ARGUMENT);
  // UTF-16 text is read as it stands.
  const std::u16string wide = u"<a><br/></a>";
  // Copies the units in the byte order of the machine. There is neither a byte order mark nor a
  // declaration, so the encoding has to be recognised from the bytes themselves.
  TestStream utf16(std::string(reinterpret_cast<const char *>(wide.data()), wide.size() * 2));
  ASSERT_EQ(UTXMLInitEx(&reader, utf16.handle(), UTXML_INIT_TOLERANT), 0);
  // a, br, the end of br, the end of a and the final status. The br is closed in the text, so the
  // tolerant set-up has nothing to mend.
  EXPECT_EQ(Trace(&reader).size(), 5u);
  UTXMLDeInit(&reader);
}

TEST(UtXmlReader, DoctypeAndEntitiesAreNeverExpanded) {
  XmlText x(R"(<?xml version="1.0"?>
<!DOCTYPE a [
  <!ENTITY lol "lollollollollollollollollollol">
  <!ENTITY lol2 "&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;">
  <!ENTITY ext SYSTEM "file:///etc/passwd">
]>
<a v="&lol2;">&ext;&lol2;</a>)");
  UTXMLReader *r = x.reader();
  ASSERT_EQ(0, Next(r));
  // References to entities that the document declares stay as they are written, in the attribute
  // here and in the content below. Neither the repeated text of lol2 nor the file named by ext may
  // get into the result.
  EXPECT_EQ(u"&lol2;", Attr(r, 0, "v"));
  EXPECT_EQ(u"&ext;&lol2;", ReadAllContent(r, 64));
}

TEST(UtXmlReader, Utf16PartsReadLikeUtf8) {
  const std::u16string text = u"\uFEFF<?xml version=\"1.0\" encoding=\"UTF-16\"?><a:t xmlns:a=\"" +
                              std::u16string(u"http://schemas.openxmlformats.org/drawingml/2006/main") +
                              u"\" v=\"\u00E9\">\u4E2D\U0001F600</a:t>";
  std::string le, be;
  for (char16_t c : text) {
    // Splits the units into bytes by hand, so both byte orders come out the same on every machine.
    // The mark U+FEFF becomes FF FE in le and FE FF in be.
    le += static_cast<char>(c & 0xFF), le += static_cast<char>(c >> 8);
    be += static_cast<char>(c >> 8), be += static_cast<char>(c & 0xFF);
  }
  for (const std::string &bytes : {le, be}) {
    XmlText x(bytes);
    AddMaps(x.reader());
    XmlTagRecord t{};
    ASSERT_EQ(0, Next(x.reader(), &t));
    EXPECT_EQ(7u, t.elementId);
    EXPECT_EQ(u"\u00E9", Attr(x.reader(), 0x90000, "v"));
    // The character beyond U+FFFF stays a pair of units, as it was in the source, so three units
    // are read.
    EXPECT_EQ(u"\u4E2D\U0001F600", ReadAllContent(x.reader(), 8));
  }
}

TEST(UtXmlReader, StreamsAreReadWholeOrRefused) {
  std::string big = "<r>";
  for (int i = 0; i < 5000; ++i) big += "<e i=\"" + std::to_string(i) + "\"/>";
  big += "</r>";
  XmlText pieces(big, 7);
  ASSERT_EQ(0, pieces.initStatus());
  // 5000 empty elements give 10000 events; the start and end of r and the final status bring it to
  // 10003. The limit has to be raised above that, since Trace stops at 1000 by default.
  EXPECT_EQ(10003u, Trace(pieces.reader(), 20000).size());

  TestStream failing(big);
  failing.failAfter = 100;
  UTXMLReader r;
  // The junk bytes make sure that the refusals below come from what the failed set-up wrote into
  // the record, not from a record that happened to be zero.
  std::memset(&r, 0xAB, sizeof r);
  EXPECT_EQ(UTXML_E_STREAM, UTXMLInit(&r, failing.handle()));
  EXPECT_EQ(UTXML_E_ARGUMENT, Next(&r)) << "no reader after a failed set-up";
  EXPECT_EQ(0, UTXMLDeInit(&r));
  std::memset(&r, 0x5C, sizeof r);
  EXPECT_EQ(0, UTXMLDeInit(&r)) << "a record that was never set up holds no reader to free";
  EXPECT_EQ(UTXML_E_ARGUMENT, Next(&r));
  EXPECT_EQ(UTXML_E_ARGUMENT, UTXMLInit(&r, nullptr));
  EXPECT_EQ(UTXML_E_ARGUMENT, UTXMLInit(nullptr, failing.handle()));
}

TEST(UtXmlReader, DeepDocumentsWithDeclarationsEverywhereStayLinear) {
  // Each level declares a prefix of its own and uses one declared at the top.
  const int depth = 100000;
  std::string text = std::string("<a:r xmlns:a='") + kMain + "' xmlns:r='" + kRels + "'>";
  // Level i adds the prefix p<i>, so 100000 of them are in force at the bottom. Searching through
  // them for the prefix at the top would take about 100000 * 100000 / 2 = 5 billion steps over the
  // whole document.
  for (int i = 0; i < depth; ++i) text += "<a:t xmlns:p" + std::to_string(i) + "='urn:p' r:id='x'>";
  for (int i = 0; i < depth; ++i) text += "</a:t>";
  text += "</a:r>";
  XmlText x(text);
  UTXMLReader *r = x.reader();
  AddMaps(r);
  int starts = 0;
  XmlTagRecord t;
  int16_t st;
  while ((st = UTXMLReadNextTag(r, &t, nullptr)) == UTXML_TAG) {
    if (t.flags & UTXML_FLAG_END) continue;
    ++starts;
    // a is declared only on the root, so this checks at each depth that the outermost declaration
    // is still found.
    ASSERT_EQ(0x90000u, t.namespaceGroup);
    // The first start is the root, which has no r:id.
    if (starts > 1) {
      ASSERT_EQ(u"x", Attr(r, UTXML_GROUP_RELATIONSHIPS, "id"));
    }
  }
  EXPECT_EQ(UTXML_END_OF_DOCUMENT, st);
  // One start for each level and one for the root.
  EXPECT_EQ(depth + 1, starts);
}

TEST(UtXmlReader, TheReaderRecordMayMoveBetweenCalls) {
  // As a reader kept in native memory or in a growing array of slots does.
  TestStream stream("<a><b x='1'/><c/></a>");
  const SYSHANDLE first = SYSNativeAlloc(sizeof(UTXMLReader));
  auto *r = static_cast<UTXMLReader *>(SYSNativeLock(first));
  ASSERT_EQ(0, UTXMLInit(r, stream.handle()));
  Next(r);
  ASSERT_EQ(0, Next(r));
  XmlReaderState at;
  UTXMLGetStateInfo(r, &at);
  UTXMLReader moved;
  // A plain byte copy is enough to move the reader, and the first place is freed before the copy
  // is used, so the record must not depend on its own address. From here on only the copy may be
  // let go, as both stand for one reader.
  std::memcpy(&moved, r, sizeof moved);
  SYSNativeUnlock(first);
  SYSNativeFree(first);
  EXPECT_EQ(u"1", Attr(&moved, 0, "x"));
  EXPECT_EQ(0, UTXMLRestoreStateInfoEx(&moved, &at));
  EXPECT_EQ("S 0 FFFFFFFF 0 b", Trace(&moved, 1)[0]);
  EXPECT_EQ(0, UTXMLDeInit(&moved));
}

// A reader that was let go may serve the next part read (its room is kept):
// a copy of the old record is refused, also by UTXMLDeInit, and the next part
// reads as its own, with no declaration or map of the last one left over.
TEST(UtXmlReader, AReaderLetGoServesTheNextPartAndItsOldRecordIsRefused) {
  TestStream first("<p:a xmlns:p='" + std::string(kMain) + "'><p:off x='1'/></p:a>");
  UTXMLReader r{};
  ASSERT_EQ(0, UTXMLInit(&r, first.handle()));
  AddMaps(&r);
  const std::vector<std::string> mapped = Trace(&r, 2);
  // Shows that off did get id 4 in the first part; without this, an unknown off in the second part
  // would prove nothing.
  EXPECT_NE(mapped[1].find(" 4 "), std::string::npos) << mapped[1];
  UTXMLReader stale;
  std::memcpy(&stale, &r, sizeof stale);
  ASSERT_EQ(0, UTXMLDeInit(&r));

  TestStream second("<p:a><p:off x='2'/></p:a>");
  UTXMLReader next{};
  ASSERT_EQ(0, UTXMLInit(&next, second.handle()));
  XmlTagRecord tag{};
  EXPECT_EQ(UTXML_E_ARGUMENT, UTXMLReadNextTag(&stale, &tag, nullptr));
  // The result does not matter, only that the call has no effect: next is in use by now, and
  // letting the old record go must not take its reader away.
  UTXMLDeInit(&stale);
  // The second part uses p without declaring it. That is no fault here, and both elements come out
  // unknown; a leftover declaration and map would give off its id 4 again.
  EXPECT_EQ((std::vector<std::string>{"S 0 FFFFFFFF 0 a", "S 0 FFFFFFFF 0 off"}), Trace(&next, 2));
  EXPECT_EQ(u"2", Attr(&next, 0, "x"));
  EXPECT_EQ(0, UTXMLDeInit(&next));
}

TEST(UtXmlReader, InputPositionGrowsAndBracketsAnElement) {
  const std::string text = "<r><a><b/>xx</a><c/></r>";
  XmlText x(text);
  UTXMLReader *r = x.reader();
  std::vector<uint64_t> at;
  // Nine reads take in every event of the text; the list below gives them in order.
  for (int i = 0; i < 9; ++i) {
    Next(r);
    XmlReaderState s;
    UTXMLGetStateInfo(r, &s);
    at.push_back(s.inputPosition);
  }
  // r a b /b text /a c /c /r
  EXPECT_EQ(text.find("<a>"), at[1]);
  // Index 5 is the end of a. Its position is 16, just behind </a>, where <c/> begins.
  EXPECT_EQ(text.find("<c/>"), at[5]) << "an end tag stands where what follows it begins";
  // Neighbours may be equal but must not go back: the end of a and the start of c both stand at
  // 16.
  for (size_t i = 1; i < at.size(); ++i) EXPECT_LE(at[i - 1], at[i]);
}

// An event with the input position it leaves the reader at.
std::string EventAt(UTXMLReader *r, int16_t st, const XmlTagRecord &t, const uint16_t *name) {
  // Must be called directly after the read that delivered the event, since the position is that of
  // the reader now. With the position in the text, two traces agree only if the readers also stand
  // at the same place.
  XmlReaderState state;
  EXPECT_EQ(0, UTXMLGetStateInfo(r, &state));
  return Event(st, t, name) + " @" + std::to_string(state.inputPosition);
}

// Works as Trace does, but with positions, also for the closing status.
std::vector<std::string> TraceAt(UTXMLReader *r) {
  std::vector<std::string> out;
  for (size_t i = 0; i < 1000; ++i) {
    XmlTagRecord t{};
    const uint16_t *name = nullptr;
    const int16_t st = UTXMLReadNextTag(r, &t, &name);
    out.push_back(EventAt(r, st, t, name));
    if (st != UTXML_TAG && st != UTXML_TEXT) break;
  }
  return out;
}

// Moves to the start tag of the `n`th element (0 the root); false when there are fewer.
bool ToStartTag(UTXMLReader *r, size_t n) {
  for (size_t seen = 0;;) {
    XmlTagRecord t{};
    const int16_t st = UTXMLReadNextTag(r, &t, nullptr);
    if (st != UTXML_TAG && st != UTXML_TEXT) return false;
    // seen grows only on start tags, because the earlier conditions stop the evaluation for other
    // events. It is compared before it grows, so n = 0 stops at the root.
    if (st == UTXML_TAG && !(t.flags & UTXML_FLAG_END) && seen++ == n) return true;
  }
}

// For each element that can be reached, one reader walks to its end tag while the other skips
// there. The end tag, the position and everything read afterwards must be the same. Where the
// element holds a fault, the skip must decline and the later walk must meet that fault.
TEST(UtXmlReader, SkippingAnElementGivesWhatReadingOverItGives) {
  const char *const documents[] = {
      // Namespaces declared and rebound inside, text, CDATA, comments, instructions, entities.
      "<a:spPr xmlns:a='http://schemas.openxmlformats.org/drawingml/2006/main'><a:xfrm rot='1'><a:off>t<![CDATA[c]]>"
      "&amp;u<!--c--><?pi x?><a:ext/></a:off> <a:t xmlns:a='http://schemas.openxmlformats.org/drawingml/2006/3/main'>"
      "<a:off/></a:t></a:xfrm>\n  <a:ext>x</a:ext><p:pic xmlns:p='http://schemas.openxmlformats.org/drawingml/2006/"
      "picture' xmlns='urn:none'><spPr/></p:pic></a:spPr>",
      "<r><a><b><c><d/></c></b></a><e/></r>",
      "<only/>",
      // Faults inside the element, after it, and an element never closed.
      "<r><a><b>text</a></r>",
      "<r><a><b/><c>",
      "<r><a>x</a><b><c attr=></c></b></r>",
      "<r><a/><b>&bogus;</b></r>",
      "<r><a><b/></a><c></r>",
  };
  for (const char *document : documents) {
    for (size_t n = 0;; ++n) {
      XmlText slow(document), fast(document);
      AddMaps(slow.reader());
      AddMaps(fast.reader());
      // Fewer than n + 1 start tags can be reached, because the document ended or a fault came
      // first, so the next document is taken.
      if (!ToStartTag(slow.reader(), n)) break;
      ASSERT_TRUE(ToStartTag(fast.reader(), n));
      const std::string where = std::string(document) + " element " + std::to_string(n);
      // Element by element to the end tag, noting how deeply the content nests.
      std::vector<std::string> walk;
      uint32_t level = 0, deepest = 0;
      int16_t st;
      XmlTagRecord t{};
      const uint16_t *name = nullptr;
      for (;;) {
        st = UTXMLReadNextTag(slow.reader(), &t, &name);
        walk.push_back(EventAt(slow.reader(), st, t, name));
        if (st == UTXML_TEXT) continue;
        // level counts the elements open below the starting one. Their end tags find it above 0
        // and lower it; the end tag that finds it at 0 belongs to the starting element and ends
        // the walk. level wraps at that moment, but it is not read again.
        if (st != UTXML_TAG || ((t.flags & UTXML_FLAG_END) && level-- == 0)) break;
        // From a in <a><b><c><d/></c></b></a> the starts of b, c and d raise level to 1, 2 and 3,
        // so deepest is 3. An element without children leaves it at 0.
        if (!(t.flags & UTXML_FLAG_END)) deepest = std::max(deepest, ++level);
      }
      // The loop ends on a tag only at the matching end tag; any other status means a fault or a
      // document that stopped too early.
      const bool closed = st == UTXML_TAG;
      if (deepest > 0) {
        // With one level less than the content needs, the skip declines. It must leave the reader
        // on the start tag, because the next call tries again from there with the exact depth.
        EXPECT_EQ(UTXML_NOT_FOUND, UTXMLSkipElement(fast.reader(), deepest - 1, &t, &name)) << where;
      }
      const int16_t skipped = UTXMLSkipElement(fast.reader(), deepest, &t, &name);
      if (closed) {
        ASSERT_EQ(UTXML_TAG, skipped) << where;
        // The end tag that the skip reports must match the last line of the walk in key, id,
        // group, name and input position.
        EXPECT_EQ(walk.back(), EventAt(fast.reader(), skipped, t, name)) << where;
        XmlReaderState afterSkip;
        ASSERT_EQ(0, UTXMLGetStateInfo(fast.reader(), &afterSkip));
        const std::vector<std::string> rest = TraceAt(fast.reader());
        EXPECT_EQ(TraceAt(slow.reader()), rest) << where;
        // The state was taken directly after the skip, before the rest was read. Going back to it
        // must give the same rest, so a skipped stretch must not leave saved positions incomplete.
        ASSERT_EQ(0, UTXMLRestoreStateInfo(fast.reader(), &afterSkip)) << where;
        EXPECT_EQ(rest, TraceAt(fast.reader())) << where << ": a position taken after the skip";
      } else {
        // A fault inside: the reader stays at the start tag, for the walk to meet the fault.
        EXPECT_EQ(UTXML_NOT_FOUND, skipped) << where;
        std::vector<std::string> rest = TraceAt(fast.reader());
        // walk includes the fault status at its end, so the comparison covers the events before
        // the fault and the fault itself.
        EXPECT_EQ(walk, rest) << where;
      }
    }
  }
}

TEST(UtXmlReader, OnlyAStartTagAboutToBeLeftIsSkipped) {
  XmlText x("<r><a>text<b/></a></r>");
  UTXMLReader *r = x.reader();
  XmlTagRecord t{};
  EXPECT_EQ(UTXML_NOT_FOUND, UTXMLSkipElement(r, 100, &t, nullptr)) << "before the first event";
  ASSERT_EQ(UTXML_TAG, Next(r));  // r
  XmlReaderState atRoot;
  ASSERT_EQ(0, UTXMLGetStateInfo(r, &atRoot));
  ASSERT_EQ(UTXML_TAG, Next(r));   // a
  ASSERT_EQ(UTXML_TEXT, Next(r));  // text
  // a is still open, but its text was the last event; the skip works only while the start tag is
  // the current one.
  EXPECT_EQ(UTXML_NOT_FOUND, UTXMLSkipElement(r, 100, &t, nullptr));
  ASSERT_EQ(UTXML_TAG, Next(r));  // b
  ASSERT_EQ(UTXML_TAG, Next(r));  // /b
  // The current event is an end tag, which has nothing left to skip.
  EXPECT_EQ(UTXML_NOT_FOUND, UTXMLSkipElement(r, 100, &t, nullptr));
  // A start tag that the next read delivers again is read again first.
  ASSERT_EQ(0, UTXMLRestoreStateInfoEx(r, &atRoot));
  EXPECT_EQ(UTXML_NOT_FOUND, UTXMLSkipElement(r, 100, &t, nullptr));
  ASSERT_EQ(UTXML_TAG, Next(r));  // r again
  const uint16_t *name = nullptr;
  // The skip passes over a, its text and b, all well within the depth of 100, and lands on the end
  // tag of r. The next read therefore finds the end of the document.
  ASSERT_EQ(UTXML_TAG, UTXMLSkipElement(r, 100, &t, &name));
  EXPECT_EQ(UTXML_FLAG_END, t.flags);
  EXPECT_EQ(u"r", wideText(name));
  EXPECT_EQ(UTXML_END_OF_DOCUMENT, Next(r));
  EXPECT_EQ(UTXML_E_ARGUMENT, UTXMLSkipElement(nullptr, 0, &t, nullptr));
  EXPECT_EQ(UTXML_E_ARGUMENT, UTXMLSkipElement(r, 0, nullptr, nullptr));
}

// Every event, attribute and text of a part; the final status.
int16_t ReadWhole(UTXMLReader *r) {
  for (;;) {
    XmlTagRecord t;
    const uint16_t *name;
    const int16_t st = UTXMLReadNextTag(r, &t, &name);
    // Reading the content also runs the buffer checks in ReadAllContent on real text, in pieces of
    // 100 units.
    if (st == UTXML_TEXT) {
      ReadAllContent(r, 100);
      continue;
    }
    if (st != UTXML_TAG) return st;
    // The call in the condition does the work, so the body is empty. Null outputs say that the
    // values are not wanted, and the first status other than 0 ends the walk; for an end tag that
    // is the first call.
    while (UTXMLGetNextAttribute(r, nullptr, nullptr, nullptr, nullptr, nullptr) == 0) {
    }
  }
}

TEST(UtXmlReader, EveryPartOfTheCorpusReadsToItsEnd) {
  const std::string dir = corpusPath("");
  const char *packages[] = {
      "51187.pptx",    "55814.xlsx",     "60316.docx",           "EmbeddedVideo.pptx",    "SimpleWithComments.xlsx",
      "SmartArt.pptx", "WithChart.xlsx", "chart_sheet.xlsx",     "comment.docx",          "drawing.docx",
      "sample.pptx",   "shapes.pptx",    "smartart-simple.pptx", "table-with-theme.pptx", "with_japanese.pptx"};
  int parts = 0;
  for (const char *name : packages) {
    const std::string path = corpusPath(name);
    unzFile zip = unzOpen(path.c_str());
    // A package that is not there is passed over. If no part was read from any package, the test
    // is reported as skipped at the end, not as passed.
    if (!zip) continue;
    for (int more = unzGoToFirstFile(zip); more == UNZ_OK; more = unzGoToNextFile(zip)) {
      char entry[512];
      unz_file_info info;
      if (unzGetCurrentFileInfo(zip, &info, entry, sizeof entry, nullptr, 0, nullptr, 0) != UNZ_OK) break;
      const std::string e = entry;
      // A suffix counts only where it ends the name. The length check keeps the subtractions from
      // wrapping, as the shortest name of 5 gives 1 and 0; a suffix that is absent gives npos,
      // which then equals neither.
      const bool xml = e.size() > 4 && (e.rfind(".xml") == e.size() - 4 || e.rfind(".rels") == e.size() - 5 ||
                                        e.rfind(".vml") == e.size() - 4);
      if (!xml || unzOpenCurrentFile(zip) != UNZ_OK) continue;
      std::string bytes(info.uncompressed_size, '\0');
      const int got = unzReadCurrentFile(zip, bytes.data(), static_cast<unsigned>(bytes.size()));
      unzCloseCurrentFile(zip);
      // A short count or a negative error from the archive says nothing about the XML reader, so
      // the entry is left out and not counted.
      if (got != static_cast<int>(bytes.size())) continue;
      XmlText x(bytes);
      ASSERT_EQ(0, x.initStatus()) << name << " " << e;
      EXPECT_EQ(UTXML_END_OF_DOCUMENT, ReadWhole(x.reader())) << name << " " << e;
      ++parts;
    }
    unzClose(zip);
  }
  if (parts == 0) GTEST_SKIP() << "no corpus at " << dir;
}

TEST(UtXmlValues, Numbers) {
  struct Dec {
    const char16_t *text;
    int16_t status;
    int32_t value;
    uint32_t chars;
  };
  // chars counts from the start of the text, with the blanks and the sign: "  -17px" gives 2 + 1 +
  // 2 = 5. Values out of range are held at the limit and still succeed, with all their digits
  // counted; UTwtoi wraps in that case. A sign without a digit is refused.
  const Dec decs[] = {{u"42", 0, 42, 2},
                      {u"  -17px", 0, -17, 5},
                      {u"+8", 0, 8, 2},
                      {u"99999999999", 0, INT32_MAX, 11},
                      {u"-99999999999", 0, INT32_MIN, 12},
                      {u"x1", UTXML_E_VALUE, 555, 0},
                      {u"-", UTXML_E_VALUE, 555, 0},
                      {u"", UTXML_E_VALUE, 555, 0}};
  for (const Dec &d : decs) {
    // The start values show what a failed call writes: the value must stay 555, while the count
    // must change from 77 to 0.
    int32_t v = 555;
    uint32_t n = 77;
    EXPECT_EQ(d.status, UTXMLGetDecDWord(reinterpret_cast<const uint16_t *>(d.text), &v, &n));
    EXPECT_EQ(d.value, v);
    EXPECT_EQ(d.chars, n);
  }
  struct Real {
    const char16_t *text;
    int16_t status;
    double value;
    uint32_t chars;
  };
  // Only what forms a number is counted: "2e3x" takes 3 units, and "2e" takes 1, since an e
  // without digits is no exponent. 1e999 is held at the largest finite double and 1e-999 becomes
  // 0. The words inf and nan are refused, so a successful call does not bring in a value that is
  // not finite.
  const Real reals[] = {{u"1.5", 0, 1.5, 3},
                        {u" -0.25%", 0, -0.25, 6},
                        {u".5f", 0, 0.5, 2},
                        {u"3.", 0, 3.0, 2},
                        {u"2e3x", 0, 2000.0, 3},
                        {u"2e", 0, 2.0, 1},
                        {u"1e999", 0, 1.7976931348623157e308, 5},
                        {u"1e-999", 0, 0.0, 6},
                        {u"inf", UTXML_E_VALUE, 9.0, 0},
                        {u"nan", UTXML_E_VALUE, 9.0, 0},
                        {u".", UTXML_E_VALUE, 9.0, 0}};
  for (const Real &d : reals) {
    double v = 9.0;
    uint32_t n = 77;
    EXPECT_EQ(d.status, UTXMLGetDouble(reinterpret_cast<const uint16_t *>(d.text), &v, &n)) << (int)d.chars;
    // The values can be compared exactly, because they are exact in binary or are the limit
    // itself.
    EXPECT_EQ(d.value, v);
    EXPECT_EQ(d.chars, n);
  }
  uint32_t h = 0, digits = 0;
  // Takes f, 0 and A and stops at z, well below the limit of 15 digits.
  EXPECT_EQ(0, UTXMLHexToDW(reinterpret_cast<const uint16_t *>(u"f0Az"), &h, &digits, 15));
  EXPECT_EQ(0xF0Au, h);
  EXPECT_EQ(3u, digits);
  // Even with a limit of 99 only 15 digits are taken. The result keeps the last eight of
  // 123456789ABCDEF, so the leading digits are lost without an error.
  EXPECT_EQ(0, UTXMLHexToDW(reinterpret_cast<const uint16_t *>(u"123456789ABCDEF01"), &h, &digits, 99));
  EXPECT_EQ(15u, digits);
  EXPECT_EQ(0x89ABCDEFu, h);
  EXPECT_EQ(UTXML_E_VALUE, UTXMLHexToDW(reinterpret_cast<const uint16_t *>(u"g"), &h, &digits, 15));
  EXPECT_EQ(0u, digits);

  uint32_t c = 7;
  EXPECT_EQ(0, UTXMLGetRGBColor(reinterpret_cast<const uint16_t *>(u"FF8001"), &c));
  // The first pair of digits goes into the lowest byte: FF, 80 and 01 become 0x000180FF, the
  // reverse of the written order.
  EXPECT_EQ(0x000180FFu, c);
  // Five digits, eight digits, letters that are not hexadecimal and empty text are refused, and
  // the target keeps its 7.
  for (const char16_t *bad : {u"FF800", u"FF80011", u"GG0000", u""}) {
    c = 7;
    EXPECT_NE(0, UTXMLGetRGBColor(reinterpret_cast<const uint16_t *>(bad), &c));
    EXPECT_EQ(7u, c);
  }
}

TEST(UtXmlValues, DatesAndKeywords) {
  struct Date {
    const char16_t *text;
    int16_t status;
    UTXMLDateTime d;
  };
  // The fields are month, day, year, offset in minutes, hour, minute and second. The offset is
  // what has to be added to reach UTC, so its sign is reversed: +02:00 gives -120 and -05:30 gives
  // 330. Fractions of a second are dropped, a missing month or day is 1, and a missing time is 0.
  // A refused text keeps the fields read before the fault: month 13 leaves the year 2006 with
  // month 1.
  const Date dates[] = {
      {u"2006-09-16T13:05:30Z", 0, {9, 16, 2006, 0, 13, 5, 30}},
      {u"2006-09-16T13:05:30.25+02:00", 0, {9, 16, 2006, -120, 13, 5, 30}},
      {u"2006-09-16T13:05-05:30", 0, {9, 16, 2006, 330, 13, 5, 0}},
      {u"1900-01-01", 0, {1, 1, 1900, 0, 0, 0, 0}},
      {u"2011", 0, {1, 1, 2011, 0, 0, 0, 0}},
      {u"2006-13-01", UTXML_E_VALUE, {1, 1, 2006, 0, 0, 0, 0}},
      {u"2006-02-01T25:00", UTXML_E_VALUE, {2, 1, 2006, 0, 0, 0, 0}},
      {u"yesterday", UTXML_E_VALUE, {1, 1, 0, 0, 0, 0, 0}},
  };
  for (const Date &d : dates) {
    UTXMLDateTime got;
    // Filled with junk so that the byte comparison below shows a field left unwritten, on failure
    // as well as on success.
    std::memset(&got, 0x5A, sizeof got);
    EXPECT_EQ(d.status, UTXMLGetDateTime(reinterpret_cast<const uint16_t *>(d.text), &got, 0));
    EXPECT_EQ(0, std::memcmp(&d.d, &got, sizeof got)) << got.month << "/" << got.day << "/" << got.year << " "
                                                      << got.minuteOffset << " " << got.hour << ":" << got.minute;
  }
  const XmlTagMapEntry map[] = {{0, 0, "false"}, {0, 0, "off"}, {1, 0, "on"}, {1, 0, "true"}};
  uint32_t v = 9;
  EXPECT_EQ(0, UTXMLFindStringInMap(reinterpret_cast<const uint16_t *>(u"on"), map, 4, &v));
  EXPECT_EQ(1u, v);
  v = 9;
  // A shorter text, a longer one, another case and empty text must miss. U+0100 has a low byte of
  // zero, so cutting units to bytes would turn it into empty text.
  for (const char16_t *miss : {u"o", u"onn", u"True", u"", u"\u0100"}) {
    EXPECT_EQ(-1, UTXMLFindStringInMap(reinterpret_cast<const uint16_t *>(miss), map, 4, &v));
  }
  // None of the misses may write to the target.
  EXPECT_EQ(9u, v);
}

}  // namespace
