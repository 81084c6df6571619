// XMP packets through the real XML reader and the recording host.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "support_props.h"
#include "support_recorder.h"
#include "ut_io.h"
#include "xmps.h"

using qvtest::recordedProperties;
using qvtest::u16;

namespace {

using Prop = std::tuple<uint32_t, std::u16string, std::u16string>;  // object id, name, value

// Gives each test a recording host: run() feeds a packet to the reader, and props() or named()
// turn the recorded calls back into properties in the order they were sent.
class XmpTest : public RecordingHostTest {
 protected:
  // The memory stream is opened over the string's own bytes, so `packet` has to live until the
  // stream is closed, which happens before returning. The reader's status is handed back
  // unchecked, since some tests expect a failure.
  int16_t run(const std::string &packet) {
    IOMEMORYSPEC spec = {packet.data(), packet.size(), "packet.xmp"};
    HIOFILE stream = nullptr;
    EXPECT_EQ(IOOpen(&stream, IO_OPEN_MEMORY, &spec, 0), 0);
    int16_t status = XMPSPutDocPropsImp(stream, host.table(), host.word1(), host.word2());
    stream->close(stream);
    return status;
  }
  // Drops the id that closed each property; tests that care about it read recordedProperties()
  // directly.
  std::vector<Prop> props() const {
    std::vector<Prop> out;
    for (const auto &p : recordedProperties(host)) out.emplace_back(p.objectId, p.name, p.text);
    return out;
  }
  // Only the named properties (leaves out the namespace declarations).
  std::vector<Prop> named() const {
    std::vector<Prop> out;
    for (const Prop &p : props())
      if (std::get<0>(p) == 500) out.push_back(p);
    return out;
  }
};

const char kRdfNs[] = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";

// Wraps `body` in rdf:RDF and one rdf:Description. Only the rdf and dc prefixes are declared, so a
// body using others has to bring its declarations in `extraNs`. The empty rdf:about yields no
// property in the expected lists.
std::string description(const std::string &body, const std::string &extraNs = "") {
  return std::string("<rdf:RDF xmlns:rdf=\"") + kRdfNs + "\">" +
         "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"" + extraNs + ">" + body +
         "</rdf:Description></rdf:RDF>";
}

// The x:xmptk attribute is itself reported, so full lists from a packet() start with "Toolkit
// 1.0", while those from a bare description() do not.
std::string packet(const std::string &body, const std::string &extraNs = "") {
  return "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\" x:xmptk=\"Toolkit 1.0\">" + description(body, extraNs) + "</x:xmpmeta>";
}

// Yields two properties, one for the xml:lang attribute and one for the text.
const std::string kTitle = "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">Hello</rdf:li></rdf:Alt></dc:title>";

TEST_F(XmpTest, PacketReportsDeclarationsAttributesAndTexts) {
  std::string text = "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n" + packet(kTitle) +
                     "\n<?xpacket end=\"w\"?>";
  ASSERT_EQ(run(text), 0);
  // An element's declarations and attributes come before its text. An attribute is named by the
  // path of the enclosing elements plus itself, without its own element: xml:lang follows rdf:Alt
  // directly, while the text's path ends in rdf:li.
  std::vector<Prop> expected = {
      {233, u"", u"x=adobe:ns:meta/"},
      {500, u"x:xmptk", u"Toolkit 1.0"},
      {233, u"", u16(std::string("rdf=") + kRdfNs)},
      {233, u"", u"dc=http://purl.org/dc/elements/1.1/"},
      {500, u"dc:title,rdf:Alt,xml:lang", u"x-default"},
      {500, u"dc:title,rdf:Alt,rdf:li", u"Hello"},
  };
  EXPECT_EQ(props(), expected);
  // The call opens with the character set; text properties close with -1,
  // attributes and declarations with their own ids.
  auto slots = host.slots();
  // The slots are indexed next, so a shorter list has to stop the test here.
  ASSERT_GE(slots.size(), 2u);
  EXPECT_EQ(slots[0], HOST_SLOT(HostSlot118));
  EXPECT_EQ(slots[1], HOST_SLOT(HostSetCharSet));
  auto records = recordedProperties(host);
  EXPECT_EQ(records[0].endId, 233u);
  EXPECT_EQ(records[1].endId, 500u);
  EXPECT_EQ(records.back().endId, 0xFFFFFFFFu);
}

TEST_F(XmpTest, PacketWithoutXpacketWrapperReadsAlike) {
  ASSERT_EQ(run(packet(kTitle)), 0);
  EXPECT_EQ(named().back(), Prop(500, u"dc:title,rdf:Alt,rdf:li", u"Hello"));
}

TEST_F(XmpTest, BareRdfRootIsRead) {
  ASSERT_EQ(run(description(kTitle)), 0);
  std::vector<Prop> expected = {
      {500, u"dc:title,rdf:Alt,xml:lang", u"x-default"},
      {500, u"dc:title,rdf:Alt,rdf:li", u"Hello"},
  };
  EXPECT_EQ(named(), expected);
}

// The older root name is accepted like x:xmpmeta. An attribute without a prefix keeps the colon,
// giving ":about". The wrapper is written out here because description() always emits an empty
// rdf:about.
TEST_F(XmpTest, XapmetaAndOldStyleDescriptionsAreRead) {
  std::string text = std::string("<x:xapmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"") + kRdfNs +
                     "\"><rdf:Description about=\"uuid:1\" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">"
                     "<pdf:Producer>Writer</pdf:Producer></rdf:Description></rdf:RDF></x:xapmeta>";
  ASSERT_EQ(run(text), 0);
  std::vector<Prop> expected = {{500, u":about", u"uuid:1"}, {500, u"pdf:Producer", u"Writer"}};
  EXPECT_EQ(named(), expected);
}

// A structure can be marked by rdf:parseType or by an inner rdf:Description. The inner Description
// does not appear in the path, so both forms give the same name for stEvt:action. The closing
// dc:format shows that the path is back at the top after the sequence.
TEST_F(XmpTest, NestedStructuresShareTheirPathPrefix) {
  std::string body =
      "<xmpMM:History><rdf:Seq>"
      "<rdf:li rdf:parseType=\"Resource\"><stEvt:action>created</stEvt:action></rdf:li>"
      "<rdf:li><rdf:Description><stEvt:action>saved</stEvt:action><stEvt:when>2020</stEvt:when>"
      "</rdf:Description></rdf:li>"
      "</rdf:Seq></xmpMM:History><dc:format>image/png</dc:format>";
  std::string ns =
      " xmlns:xmpMM=\"http://ns.adobe.com/xap/1.0/mm/\" xmlns:stEvt=\"http://ns.adobe.com/sType/ResourceEvent#\"";
  ASSERT_EQ(run(packet(body, ns)), 0);
  std::vector<Prop> expected = {
      {500, u"x:xmptk", u"Toolkit 1.0"},
      {500, u"xmpMM:History,rdf:Seq,rdf:parseType", u"Resource"},
      {500, u"xmpMM:History,rdf:Seq,rdf:li,stEvt:action", u"created"},
      {500, u"xmpMM:History,rdf:Seq,rdf:li,stEvt:action", u"saved"},
      {500, u"xmpMM:History,rdf:Seq,rdf:li,stEvt:when", u"2020"},
      {500, u"dc:format", u"image/png"},
  };
  EXPECT_EQ(named(), expected);
}

// Each language is sent right before the text it belongs to; the order is the only link between
// them, as the paths repeat.
TEST_F(XmpTest, LanguageAlternativesEachCarryTheirLanguage) {
  std::string body =
      "<dc:description><rdf:Alt>"
      "<rdf:li xml:lang=\"x-default\">Sea</rdf:li><rdf:li xml:lang=\"de-DE\">Meer</rdf:li>"
      "</rdf:Alt></dc:description>";
  ASSERT_EQ(run(packet(body)), 0);
  std::vector<Prop> expected = {
      {500, u"x:xmptk", u"Toolkit 1.0"},
      {500, u"dc:description,rdf:Alt,xml:lang", u"x-default"},
      {500, u"dc:description,rdf:Alt,rdf:li", u"Sea"},
      {500, u"dc:description,rdf:Alt,xml:lang", u"de-DE"},
      {500, u"dc:description,rdf:Alt,rdf:li", u"Meer"},
  };
  EXPECT_EQ(named(), expected);
}

TEST_F(XmpTest, BlankTextIsSkippedButLongLeadingBlanksAreNot) {
  // Text made only of blanks and line ends gives no property, but 300 blanks before a letter
  // belong to the value and must all arrive. The two properties are x:xmptk and dc:source.
  std::string spaces(300, ' ');
  std::string body = "<dc:format>\r\n  </dc:format><dc:source>" + spaces + "x</dc:source>";
  ASSERT_EQ(run(packet(body)), 0);
  auto all = named();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(std::get<1>(all[1]), u"dc:source");
  EXPECT_EQ(std::get<2>(all[1]), u16(spaces + "x"));
}

TEST_F(XmpTest, SpecialCharactersAndLineFeeds) {
  // The literal is split before "four" because a hex escape takes every hex digit that follows,
  // and the f would become part of \xA7. The reference &#10; puts a real line feed into the
  // attribute value, where a literal one would be normalised to a blank.
  std::string body =
      "<dc:rights rdf:value=\"a&#10;b\">one\ttwo\xC2\xA0three\xEF\x82\xA7"
      "four\nfive</dc:rights>";
  ASSERT_EQ(run(packet(body)), 0);
  auto records = recordedProperties(host);
  ASSERT_GE(records.size(), 2u);
  // The text is the last record, so the attribute of the same element is the one before it.
  const auto &attr = records[records.size() - 2];
  EXPECT_EQ(attr.name, u"rdf:value");  // named before its element joins the path
  EXPECT_EQ(attr.text, u"ab");
  const auto &text = records.back();
  EXPECT_EQ(text.text, u"one\ttwo\u00A0three\uF0A7fourfive");
  // The line feed of the attribute value is asked for but not committed.
  auto asks = host.callsOf(HOST_SLOT(HostGetCharBuffer));
  auto commits = host.callsOf(HOST_SLOT(HostPutCharBuffer));
  bool found = false;
  for (size_t i = 0; i < asks.size() && i < commits.size(); ++i)
    if (commits[i].text() == u"ab") found = asks[i].arg(1) == 3 && commits[i].arg(0) == 2;
  EXPECT_TRUE(found);
  // The symbol character goes alone in its own character set.
  std::vector<HostCall> calls = host.calls();
  // Finds the first switch to the symbol character set. The two calls after it must be the
  // character itself and the switch back to UTF-16, hence the bound of at + 2.
  size_t at = 0;
  while (at < calls.size() && !(calls[at].is(HOST_SLOT(HostSetCharSet)) && calls[at].arg(0) == 0x201B0100u)) ++at;
  ASSERT_LT(at + 2, calls.size());
  EXPECT_TRUE(calls[at + 1].is(HOST_SLOT(HostPutChars)));
  EXPECT_EQ(calls[at + 1].text(), u"\uF0A7");
  EXPECT_EQ(calls[at + 1].arg(2), 0x201B0100u);
  EXPECT_TRUE(calls[at + 2].is(HOST_SLOT(HostSetCharSet)));
  EXPECT_EQ(calls[at + 2].arg(0), HOST_CHARSET_UTF16);
}

// The image data is left out both as an element and as an attribute. The width, which comes before
// the image, is still reported; the height attribute, which comes after it, is not.
TEST_F(XmpTest, ThumbnailsAreNotRead) {
  std::string body =
      "<xmp:Thumbnails><rdf:Alt><rdf:li rdf:parseType=\"Resource\">"
      "<xapGImg:width>256</xapGImg:width><xapGImg:image>/9j/4AAQSkZJRg==</xapGImg:image>"
      "</rdf:li></rdf:Alt></xmp:Thumbnails>"
      "<xmp:Icon xapGImg:format=\"JPEG\" xapGImg:image=\"/9j/\" xapGImg:height=\"8\"/>";
  std::string ns = " xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmlns:xapGImg=\"http://ns.adobe.com/xap/1.0/g/img/\"";
  ASSERT_EQ(run(packet(body, ns)), 0);
  std::vector<Prop> expected = {
      {500, u"x:xmptk", u"Toolkit 1.0"},
      {500, u"xmp:Thumbnails,rdf:Alt,rdf:parseType", u"Resource"},
      {500, u"xmp:Thumbnails,rdf:Alt,rdf:li,xapGImg:width", u"256"},
      {500, u"xapGImg:format", u"JPEG"},
  };
  EXPECT_EQ(named(), expected);
}

TEST_F(XmpTest, LongPathsStayWholeAndCloseExactly) {
  // Names far beyond 256 units, nested: each keeps its full name and the
  // sibling after them gets the right path back.
  std::string a(200, 'a'), b(300, 'b');
  // The names are 203 and 303 units long with their prefix, so the joined path has 507 with its
  // comma. dc:next must then show neither of them.
  std::string body = "<dc:" + a + "><dc:" + b + ">deep</dc:" + b + "></dc:" + a + "><dc:next>n</dc:next>";
  ASSERT_EQ(run(packet(body)), 0);
  auto all = named();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(std::get<1>(all[1]), u16("dc:" + a + ",dc:" + b));
  EXPECT_EQ(std::get<2>(all[1]), u"deep");
  EXPECT_EQ(all[2], Prop(500, u"dc:next", u"n"));
}

TEST_F(XmpTest, ReadingStopsAtTheEndOfTheMetaElement) {
  // The packet sits inside another root, so it has to be searched for. The second dc:format
  // follows the closing x:xmpmeta tag; had it been read, it would be the last property.
  std::string text = "<wrap>" + packet("<dc:format>in</dc:format>") +
                     "<dc:format xmlns:dc=\"http://purl.org/dc/elements/1.1/\">out</dc:format></wrap>";
  ASSERT_EQ(run(text), 0);
  EXPECT_EQ(named().back(), Prop(500, u"dc:format", u"in"));
}

TEST_F(XmpTest, Failures) {
  // Well-formed XML without a packet element gives a status of its own, different from that of a
  // broken packet.
  EXPECT_EQ(run("<root><child/></root>"), -101);  // no packet in the stream
  host.clear();
  // The cut at 150 bytes falls inside the rdf:Description start tag. The x:xmpmeta element has
  // been seen by then, so this is an incomplete packet and not a missing one.
  EXPECT_EQ(run(packet("<dc:format>x</dc:format>").substr(0, 150)), -100);  // truncated
  // Without this the calls of the earlier runs would spoil the comparison of the whole slot list
  // below.
  host.clear();
  EXPECT_EQ(XMPSPutDocPropsImp(nullptr, host.table(), host.word1(), host.word2()), -8);
  // Even without a stream the two opening calls have already gone to the host.
  EXPECT_EQ(host.slots(), (std::vector<unsigned>{HOST_SLOT(HostSlot118), HOST_SLOT(HostSetCharSet)}));
}

TEST_F(XmpTest, NoCharacterBufferFromTheHost) {
  // Losing the buffer does not fail the reading: the status stays 0, nothing is committed, and the
  // host is told through HostSlot24 with 30.
  host.setCharBufferFails(true);
  ASSERT_EQ(run(packet("<dc:format>x</dc:format>")), 0);
  EXPECT_TRUE(host.callsOf(HOST_SLOT(HostPutCharBuffer)).empty());
  for (const HostCall &call : host.callsOf(HOST_SLOT(HostSlot24))) EXPECT_EQ(call.arg(0), 30u);
  // The loop above would also pass with no calls at all, so at least one is required.
  EXPECT_FALSE(host.callsOf(HOST_SLOT(HostSlot24)).empty());
}

}  // namespace
