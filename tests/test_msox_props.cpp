// Document-property parts of packages built in memory, read through the real
// package and XML readers into the recording host.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "msox.h"
#include "pkg.h"
#include "support_props.h"
#include "support_recorder.h"
#include "support_zip.h"
#include "ut_io.h"
#include "ut_mem.h"

using qvtest::recordedProperties;
using qvtest::RecordedProperty;
using qvtest::u16;

namespace {

// These types go in as the first half of the pairs handed to run(), and they decide what kind of
// property part a file is; the generated file names give no hint of it.
const char kCoreType[] = "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties";
const char kDraftCoreType[] = "http://schemas.microsoft.com/package/2005/06/relationships/metadata/core-properties";
const char kExtendedType[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties";
const char kCustomType[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/custom-properties";

// The body has to use the prefixes cp, dc, dcterms and xsi, because the root binds those four
// alone. The root itself takes number 0 in the element count from which named properties get their
// object ids, so its first child is number 1.
std::string coreXml(const std::string &body) {
  return "<cp:coreProperties "
         "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
         "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
         "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">" +
         body + "</cp:coreProperties>";
}

std::string extendedXml(const std::string &body) {
  return "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\" "
         "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">" +
         body + "</Properties>";
}

// The same shell as extendedXml() except for the default namespace: property elements inside go
// without a prefix, and their values take vt.
std::string customXml(const std::string &body) {
  return "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/custom-properties\" "
         "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">" +
         body + "</Properties>";
}

// Name and value are pasted in unescaped, so both must already be well-formed XML, and value is a
// whole vt element rather than bare text. The pid is 2 for all of them, so tests that send several
// tell them apart by order or by name.
std::string customProperty(const std::string &name, const std::string &value) {
  return "<property fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" pid=\"2\" name=\"" + name + "\">" + value +
         "</property>";
}

// A copy of one callback report, kept for checking after the import has ended. The type field
// tells which of text, integer, number and boolean holds the value; the other three stay empty or
// zero.
struct Seen {
  uint16_t kind;
  uint32_t id;
  std::u16string name;
  uint16_t type;
  std::u16string text;
  int32_t integer;
  double number;
  uint16_t boolean;
};

// Copies up to the terminating zero, so the pointer must not be null and the text must be
// terminated. The cast just renames the 16-bit unit and converts nothing.
std::u16string wide(const uint16_t *text) {
  return reinterpret_cast<const char16_t *>(text);
}

// Property callback for the importer; data must be the vector that runPackage() passes along.
// Names and texts are copied during the call, so no test depends on how long the pointers in info
// stay valid.
int32_t collect(uint16_t kind, const MSOXPropInfo *info, void *data) {
  Seen seen = {kind, info->propertyId, wide(info->name), info->valueType, u"", 0, 0, 0};
  switch (info->valueType) {
    case MSOX_TYPE_INTEGER:
      seen.integer = info->value.integer;
      break;
    // Dates share the double with plain numbers: the whole part counts days and the fraction is
    // the time of day, as in 2415021.5 for noon.
    case MSOX_TYPE_NUMBER:
    case MSOX_TYPE_DATE:
      seen.number = info->value.number;
      break;
    case MSOX_TYPE_BOOLEAN:
      seen.boolean = info->value.boolean;
      break;
    // MSOX_TYPE_TEXT and MSOX_TYPE_UNKNOWN both end up here: an lpstr value is reported as unknown
    // and still has its characters in value.text.
    default:
      seen.text = wide(info->value.text);
      break;
  }
  static_cast<std::vector<Seen> *>(data)->push_back(seen);
  return 0;
}

// Fixture that turns XML strings into a package, imports its properties and keeps two views of the
// result: the calls recorded by host, and the callback reports in seen. A test calls run() or
// runPackage() first, then compares both views, since ids and values differ between them.
class DocPropsTest : public RecordingHostTest {
 protected:
  // Parts by their relationship type; each gets a relationship of the root.
  int16_t run(const std::vector<std::pair<std::string, std::string>> &parts) {
    qvtest::ZipBuilder zip;
    std::vector<qvtest::Rel> rels;
    int n = 0;
    for (const auto &[type, xml] : parts) {
      // The counter is raised here and reused on the next line, so the first part becomes
      // docProps/part1.xml with rId1. Relationships keep the order of the argument, which lets a
      // test list a losing part first.
      std::string target = "docProps/part" + std::to_string(++n) + ".xml";
      rels.push_back({"rId" + std::to_string(n), type, target});
      zip.add(target, xml);
    }
    zip.rels("_rels/.rels", rels);
    return runPackage(zip.finish());
  }
  // Opens the bytes as a memory stream, loads the package from it and runs the import. The two
  // set-up checks are EXPECT because ASSERT cannot be used in a function that returns a value.
  int16_t runPackage(const std::string &bytes) {
    IOMEMORYSPEC spec = {bytes.data(), bytes.size(), "test.zip"};
    HIOFILE stream = nullptr;
    EXPECT_EQ(IOOpen(&stream, IO_OPEN_MEMORY, &spec, 0), 0);
    PKGPart *root = nullptr;
    EXPECT_EQ(PKGInit(stream, &root), 0);
    // Armed after the package is open, so that the count of re-allocations starts with the
    // property import and not with the ZIP and relationship reading.
    if (failNth) SYSNativeTestFailNth(SYS_NATIVE_FAIL_REALLOC, failNth);
    int16_t status = MSOXPutDocPropsImp(root, collect, &seen, host.table(), host.word1(), host.word2());
    // Reset before the clean-up, so that a failure that was armed but not reached cannot strike in
    // PKGDeinit() or in a later test. The import's status is already saved by then.
    SYSNativeTestFailNth(SYS_NATIVE_FAIL_ANY, 0);
    PKGDeinit(root);
    stream->close(stream);
    return status;
  }
  // Later properties with the same object id replace earlier ones. Callers index a non-const copy,
  // so an id that was not sent yields an empty record and a failed comparison rather than a crash.
  std::map<uint32_t, RecordedProperty> byId() const {
    std::map<uint32_t, RecordedProperty> out;
    for (const auto &p : recordedProperties(host)) out[p.objectId] = p;
    return out;
  }
  // Begin and end records of every kind pair up.
  void expectBalanced() const {
    // One counter serves all record kinds: a begin adds one and an end takes one away. Checking
    // inside the loop catches an end that comes before its begin, which the final total alone
    // would miss.
    int depth = 0;
    for (const HostCall &call : host.calls()) {
      if (call.is(HOST_SLOT(HostBeginRecord))) ++depth;
      if (call.is(HOST_SLOT(HostEndRecord))) --depth;
      EXPECT_GE(depth, 0);
    }
    EXPECT_EQ(depth, 0);
  }
  // Filled by collect() and not emptied between runs, so a second run in the same test appends to
  // the first one's reports.
  std::vector<Seen> seen;
  // Which re-allocation of the import is to fail, counted from 1; 0 means none. It has to be set
  // before run().
  uint32_t failNth = 0;
};

// Having no property parts is no error: the status is 0 and the host still gets two calls, in this
// order, the first of them carrying the character set.
TEST_F(DocPropsTest, PackageWithoutPropertyPartsSendsOnlyTheCharacterSet) {
  ASSERT_EQ(runPackage(qvtest::minimalPackage()), 0);
  EXPECT_EQ(host.slots(), (std::vector<unsigned>{HOST_SLOT(HostSlot118), HOST_SLOT(HostSetCharSet)}));
  EXPECT_EQ(host.calls()[0].arg(0), HOST_CHARSET_UTF16);
  EXPECT_TRUE(seen.empty());
}

TEST_F(DocPropsTest, CorePropertiesWithTheirIdsAndTypes) {
  std::string body =
      "<dc:title>T</dc:title><dc:subject>S</dc:subject><dc:creator>C</dc:creator>"
      "<cp:keywords>K</cp:keywords><dc:description>D</dc:description>"
      "<cp:lastModifiedBy>L</cp:lastModifiedBy><cp:revision>7</cp:revision>"
      "<dcterms:created xsi:type=\"dcterms:W3CDTF\">1900-01-01T00:00:00Z</dcterms:created>"
      "<dcterms:modified xsi:type=\"dcterms:W3CDTF\">1900-01-02T12:00:00Z</dcterms:modified>"
      "<cp:category>Cat</cp:category><cp:contentStatus>Final</cp:contentStatus>"
      "<cp:contentType>CT</cp:contentType><cp:version>1.0</cp:version><dc:language>en-GB</dc:language>"
      "<cp:lastPrinted>1900-01-03T06:00:00Z</cp:lastPrinted><dc:identifier>ID</dc:identifier>";
  ASSERT_EQ(run({{kCoreType, coreXml(body)}}), 0);
  auto props = byId();
  // Expected object ids of the text properties. These come from a fixed table, not from the
  // position in the part, and such properties are sent without a name.
  std::map<uint32_t, std::u16string> texts = {{6, u"T"},   {5, u"S"},    {4, u"C"},     {2, u"K"},
                                              {1, u"D"},   {3, u"L"},    {16, u"Cat"},  {53, u"Final"},
                                              {54, u"CT"}, {58, u"1.0"}, {32, u"en-GB"}};
  for (const auto &[id, text] : texts) {
    ASSERT_TRUE(props.count(id)) << id;
    EXPECT_EQ(props[id].text, text) << id;
    EXPECT_TRUE(props[id].name.empty());
  }
  EXPECT_EQ(props[48].integers, std::vector<int32_t>{7});
  EXPECT_EQ(props[48].formats, std::vector<int32_t>{-15});
  // Day numbers with the time as a fraction: 1 January 1900 at midnight is 2415020.0, noon of the
  // next day adds 1.5, and 06:00 on the third adds 2.25.
  EXPECT_EQ(props[23].numbers, std::vector<double>{2415020.0});
  EXPECT_EQ(props[62].numbers, std::vector<double>{2415021.5});
  EXPECT_EQ(props[33].numbers, std::vector<double>{2415022.25});
  EXPECT_TRUE(props[23].date);
  // The date format is defined once, inside the first date property.
  EXPECT_EQ(props[23].formatsDefined, std::vector<int32_t>{-16});
  EXPECT_TRUE(props[62].formatsDefined.empty());
  EXPECT_EQ(props[62].formats, std::vector<int32_t>{-16});
  // identifier is a named property: 500 + the element counter (root 0,
  // sixteen elements before it).
  ASSERT_TRUE(props.count(516));
  EXPECT_EQ(props[516].name, u"identifier");
  EXPECT_EQ(props[516].text, u"ID");
  expectBalanced();
  // The callback sees the part kind, id 500 for the named one, and the types.
  ASSERT_EQ(seen.size(), 16u);
  // Reports follow the order of the elements, so index 6 is the revision, the seventh element in
  // the body, and index 7 is the creation date.
  EXPECT_EQ(seen[0].kind, MSOX_PART_CORE);
  EXPECT_EQ(seen.back().id, 500u);
  EXPECT_EQ(seen.back().name, u"identifier");
  EXPECT_EQ(seen[6].type, MSOX_TYPE_INTEGER);
  EXPECT_EQ(seen[6].integer, 7);
  EXPECT_EQ(seen[7].type, MSOX_TYPE_DATE);
  EXPECT_EQ(seen[7].number, 2415020.0);
}

// Collects what is sent between the begin and end of the format record. Most of the format
// consists of special characters in a fixed order; the single space between them goes out as
// ordinary text, which is why the two are gathered separately.
TEST_F(DocPropsTest, DateFormatTokens) {
  ASSERT_EQ(run({{kCoreType, coreXml("<dcterms:created>2001-02-03T04:05:06Z</dcterms:created>")}}), 0);
  std::vector<uint32_t> tokens;
  bool inFormat = false;
  std::u16string chars;
  for (const HostCall &call : host.calls()) {
    if (call.is(HOST_SLOT(HostBeginRecord)) && call.arg(0) == 0xA0100000u) {
      inFormat = true;
      // Recorded arguments are unsigned, so the format id -16 has to be cast before it can be
      // compared.
      EXPECT_EQ(call.arg(1), static_cast<uint32_t>(-16));
    }
    if (call.is(HOST_SLOT(HostEndRecord)) && call.arg(0) == 0xA0100000u) inFormat = false;
    if (inFormat && call.is(HOST_SLOT(HostPutSpecialChar))) tokens.push_back(call.arg(0));
    if (inFormat && call.is(HOST_SLOT(HostPutChars))) chars += call.text();
  }
  EXPECT_EQ(tokens, (std::vector<uint32_t>{292, 304, 290, 304, 295, 306, 297, 305, 299, 305, 301}));
  EXPECT_EQ(chars, u" ");
}

// Each text is checked against a day number worked out by hand. From 1 January to 1 March 1900
// there are 31 + 28 = 59 days, while 28 February and 1 March 2000 lie two days apart. With an
// offset of +02:00, 02:00 is midnight UTC, hence the whole number 2451544.
TEST_F(DocPropsTest, DayNumbers) {
  struct Case {
    const char *text;
    double expected;
  } cases[] = {
      {"1900-01-01T00:00:00Z", 2415020.0},      {"1900-03-01T00:00:00Z", 2415020.0 + 59},  // 1900 is no leap year
      {"2000-03-01T00:00:00Z", 2451604.0},                                                 // 2000 is one
      {"2000-02-28T00:00:00Z", 2451602.0},      {"2024-12-31T23:59:59Z", 2460675.0 + 86399.0 / 86400.0},
      {"2000-01-01T02:00:00+02:00", 2451544.0},  // the offset goes into the minutes
  };
  std::string body;
  // All properties share the name d and the same pid, yet each is reported on its own, so results
  // are matched to the cases by index.
  for (const Case &c : cases) body += customProperty("d", std::string("<vt:filetime>") + c.text + "</vt:filetime>");
  ASSERT_EQ(run({{kCustomType, customXml(body)}}), 0);
  ASSERT_EQ(seen.size(), std::size(cases));
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].type, MSOX_TYPE_DATE);
    // Near 2.4 million, neighbouring doubles lie about 4.7e-10 apart, so this tolerance leaves
    // room for about two steps of rounding.
    EXPECT_NEAR(seen[i].number, cases[i].expected, 1e-9) << cases[i].text;
  }
}

// The property itself survives a text that cannot be read as a date. The callback gets the date
// type with 0.0, and the host gets a date property with its format but no number in it.
TEST_F(DocPropsTest, TextsThatAreNoDatesSendNoDayNumber) {
  std::string body;
  for (const char *text : {"garbage", "2020-13-01T00:00:00Z", "2020-02-30T25:00:00Z"})
    body += customProperty("d", std::string("<vt:filetime>") + text + "</vt:filetime>");
  ASSERT_EQ(run({{kCustomType, customXml(body)}}), 0);
  ASSERT_EQ(seen.size(), 3u);
  for (const Seen &s : seen) EXPECT_EQ(s.number, 0.0);
  for (const auto &p : recordedProperties(host)) {
    EXPECT_TRUE(p.date);
    EXPECT_EQ(p.formats, std::vector<int32_t>{-16});
    EXPECT_TRUE(p.numbers.empty());
  }
}

TEST_F(DocPropsTest, OfficeNamespacesOf2006AreReadThroughTheirOwnRelationships) {
  std::string extended =
      "<Properties xmlns=\"http://schemas.microsoft.com/office/2006/extended-properties\">"
      "<Company>Old</Company></Properties>";
  // The vt prefix is bound to the 2006 namespace as well, so the i4 element is recognised by its
  // namespace here and not by the usual vt address.
  std::string custom =
      "<Properties xmlns=\"http://schemas.microsoft.com/office/2006/custom-properties\" "
      "xmlns:vt=\"http://schemas.microsoft.com/office/2006/docPropsVTypes\">" +
      customProperty("Count", "<vt:i4>5</vt:i4>") + "</Properties>";
  ASSERT_EQ(run({{"http://schemas.microsoft.com/office/2006/relationships/docPropsApp", extended},
                 {"http://schemas.microsoft.com/office/2006/relationships/docPropsCustom", custom}}),
            0);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].kind, MSOX_PART_EXTENDED);
  EXPECT_EQ(seen[0].id, 61u);
  EXPECT_EQ(seen[0].text, u"Old");
  EXPECT_EQ(seen[1].kind, MSOX_PART_CUSTOM);
  EXPECT_EQ(seen[1].name, u"Count");
  EXPECT_EQ(seen[1].type, MSOX_TYPE_INTEGER);
  EXPECT_EQ(seen[1].integer, 5);
}

// The draft part is listed second and still wins, so the choice goes by relationship type and not
// by order. The two are not merged: the standard title must not turn up at all. Draft element
// names differ too, and Catagory maps to the same id 16 as category.
TEST_F(DocPropsTest, DraftCorePartWinsOverTheStandardOne) {
  std::string draft =
      "<CoreProperties xmlns=\"http://schemas.microsoft.com/package/2005/06/metadata/core-properties\">"
      "<Title>draft</Title><Catagory>misspelt</Catagory><Revision>3</Revision></CoreProperties>";
  ASSERT_EQ(run({{kCoreType, coreXml("<dc:title>standard</dc:title>")}, {kDraftCoreType, draft}}), 0);
  auto props = byId();
  EXPECT_EQ(props[6].text, u"draft");
  EXPECT_EQ(props[16].text, u"misspelt");
  EXPECT_EQ(props[48].integers, std::vector<int32_t>{3});
  for (const auto &p : recordedProperties(host)) EXPECT_NE(p.text, u"standard");
}

// Some writers still name the core part by the first edition's relationship type, "officedocument" in
// lower case; it is tried after the other two.
TEST_F(DocPropsTest, FirstEditionCoreTypeIsReadWhenNoOtherNamesThePart) {
  const char firstEdition[] =
      "http://schemas.openxmlformats.org/officedocument/2006/relationships/metadata/core-properties";
  ASSERT_EQ(run({{firstEdition, coreXml("<dc:title>first</dc:title><dc:language>de-DE</dc:language>")}}), 0);
  auto props = byId();
  EXPECT_EQ(props[6].text, u"first");
  EXPECT_EQ(props[32].text, u"de-DE");
  // Drops the calls of the first run, so that byId() below sees the second package alone. There
  // the first-edition part is listed first and must still give way to the standard one.
  host.clear();
  ASSERT_EQ(run({{firstEdition, coreXml("<dc:title>first</dc:title>")},
                 {kCoreType, coreXml("<dc:title>standard</dc:title>")}}),
            0);
  EXPECT_EQ(byId()[6].text, u"standard");
}

TEST_F(DocPropsTest, ExtendedProperties) {
  std::string body =
      "<Template>Normal.dotm</Template><TotalTime>12</TotalTime><Pages>1</Pages>"
      "<Application>Writer</Application><ScaleCrop>false</ScaleCrop>"
      "<HeadingPairs><vt:vector size=\"2\" baseType=\"variant\"><vt:variant><vt:lpstr>Title</vt:lpstr></vt:variant>"
      "<vt:variant><vt:i4>1</vt:i4></vt:variant></vt:vector></HeadingPairs>"
      "<LinksUpToDate>1</LinksUpToDate><SharedDoc>0</SharedDoc><HyperlinksChanged>true</HyperlinksChanged>"
      "<Slides>4</Slides><Company>ACME</Company><AppVersion>16.0000</AppVersion>";
  ASSERT_EQ(run({{kExtendedType, extendedXml(body)}}), 0);
  auto props = byId();
  EXPECT_EQ(props[234].text, u"Normal.dotm");
  EXPECT_EQ(props[28].integers, std::vector<int32_t>{12});
  EXPECT_EQ(props[21].integers, std::vector<int32_t>{1});
  EXPECT_EQ(props[52].text, u"Writer");
  // The host receives one of two codes instead of 0 or 1: false in ScaleCrop arrives as 0x1012E,
  // true in HyperlinksChanged as 0x1012D. The texts 0 and 1 lead to the same pair.
  EXPECT_EQ(props[72].booleans, std::vector<uint32_t>{0x1012E});
  EXPECT_EQ(props[73].booleans, std::vector<uint32_t>{0x1012D});
  EXPECT_EQ(props[61].text, u"ACME");
  EXPECT_EQ(props[162].text, u"16.0000");
  // The vector inside HeadingPairs reports nothing; the integer format is
  // defined once, in the first integer property.
  EXPECT_EQ(props[28].formatsDefined, std::vector<int32_t>{-15});
  EXPECT_TRUE(props[21].formatsDefined.empty());
  // Properties without a fixed id are looked up by name, because their object ids depend on how
  // many elements came before. The name is the element name split into lower-case words, such as
  // LinksUpToDate to links up to date.
  std::map<std::u16string, RecordedProperty> named;
  for (const auto &p : recordedProperties(host))
    if (!p.name.empty()) named[p.name] = p;
  // Exactly three: a named property sent for HeadingPairs or its contents would show up here as a
  // fourth.
  ASSERT_EQ(named.size(), 3u);
  EXPECT_EQ(named[u"links up to date"].booleans, std::vector<uint32_t>{0x1012D});  // "1" is true
  EXPECT_EQ(named[u"shared doc"].booleans, std::vector<uint32_t>{0x1012E});
  EXPECT_EQ(named[u"slides"].integers, std::vector<int32_t>{4});
  EXPECT_GE(named[u"slides"].objectId, 500u);
  for (const Seen &s : seen) EXPECT_EQ(s.kind, MSOX_PART_EXTENDED);
  expectBalanced();
}

TEST_F(DocPropsTest, CustomPropertiesOfEveryVariantType) {
  std::string body =
      customProperty("Text", "<vt:lpwstr>hello</vt:lpwstr>") + customProperty("Int", "<vt:i4>-42</vt:i4>") +
      customProperty("Real", "<vt:r8>2.5</vt:r8>") + customProperty("Flag", "<vt:bool>true</vt:bool>") +
      customProperty("When", "<vt:filetime>1900-01-01T00:00:00Z</vt:filetime>") +
      customProperty("Narrow", "<vt:lpstr>eight-bit</vt:lpstr>") + customProperty("Second real", "<vt:r8>1e3</vt:r8>");
  ASSERT_EQ(run({{kCustomType, customXml(body)}}), 0);
  ASSERT_EQ(seen.size(), 7u);
  // Expected names and types in document order. Narrow is an lpstr and is the one value whose type
  // comes out as unknown.
  struct Expect {
    const char16_t *name;
    uint16_t type;
  } expected[] = {{u"Text", MSOX_TYPE_TEXT},         {u"Int", MSOX_TYPE_INTEGER}, {u"Real", MSOX_TYPE_NUMBER},
                  {u"Flag", MSOX_TYPE_BOOLEAN},      {u"When", MSOX_TYPE_DATE},   {u"Narrow", MSOX_TYPE_UNKNOWN},
                  {u"Second real", MSOX_TYPE_NUMBER}};
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].kind, MSOX_PART_CUSTOM);
    // The callback gives 500 for every custom property, whereas the host gets a different object
    // id for each, as checked further down.
    EXPECT_EQ(seen[i].id, 500u);
    EXPECT_EQ(seen[i].name, expected[i].name);
    EXPECT_EQ(seen[i].type, expected[i].type) << i;
  }
  EXPECT_EQ(seen[0].text, u"hello");
  EXPECT_EQ(seen[1].integer, -42);
  EXPECT_EQ(seen[2].number, 2.5);
  EXPECT_EQ(seen[3].boolean, 1);
  EXPECT_EQ(seen[4].number, 2415020.0);
  EXPECT_EQ(seen[5].text, u"eight-bit");
  EXPECT_EQ(seen[6].number, 1000.0);

  auto props = recordedProperties(host);
  ASSERT_EQ(props.size(), 7u);
  // Object ids count every element read so far: the root and the value
  // elements inside each property are counted only as far as the handler saw
  // them, so consecutive properties differ by at least one.
  for (size_t i = 1; i < props.size(); ++i) EXPECT_GT(props[i].objectId, props[i - 1].objectId);
  EXPECT_EQ(props[0].name, u"Text");
  EXPECT_EQ(props[5].text, u"eight-bit");
  // The first number defines its three formats in order; the second none.
  EXPECT_EQ(props[2].formatsDefined, (std::vector<int32_t>{-14, -13, -12}));
  // Three formats are defined inside the property, but the number itself uses -14 alone; the other
  // two are there because -14 refers to them.
  EXPECT_EQ(props[2].formats, std::vector<int32_t>{-14});
  EXPECT_EQ(props[2].numbers, std::vector<double>{2.5});
  EXPECT_TRUE(props[6].formatsDefined.empty());
  expectBalanced();
}

// Gathers the content of each number format as readable strings, keyed by format id, so that whole
// formats can be compared at once.
TEST_F(DocPropsTest, NumberFormatObjects) {
  ASSERT_EQ(run({{kCustomType, customXml(customProperty("R", "<vt:r8>1</vt:r8>"))}}), 0);
  std::map<int32_t, std::vector<std::string>> content;
  // Id of the format record being read, or 0 outside one. This works because the format ids are
  // negative and the format records do not nest.
  int32_t open = 0;
  for (const HostCall &call : host.calls()) {
    if (call.is(HOST_SLOT(HostBeginRecord)) && call.arg(0) == 0xA0100000u)
      open = static_cast<int32_t>(call.arg(1));
    else if (call.is(HOST_SLOT(HostEndRecord)) && call.arg(0) == 0xA0100000u)
      open = 0;
    else if (open && call.is(HOST_SLOT(HostPutSpecialChar)))
      content[open].push_back(std::to_string(call.arg(0)));
    else if (open && call.is(HOST_SLOT(HostPutReference)))
      content[open].push_back("ref " + std::to_string(call.arg(0)) + " " + std::to_string(call.arg(1)) + " " +
                              std::to_string(call.arg(2)) + " " + std::to_string(int32_t(call.arg(3))));
    else if (open && call.is(HOST_SLOT(HostPutNumber)))
      content[open].push_back("num " + std::to_string(call.arg(0)) + " " + std::to_string(call.as<double>()));
  }
  // The two inner formats are built from a run of thirteen 257 entries. Format -13 is 257, 259,
  // the run, then 267, 257, 257, which makes 18 entries; format -12 is the run on both sides of a
  // 259, which makes 27.
  std::vector<std::string> thirteen(13, "257");
  std::vector<std::string> mantissa = {"257", "259"};
  mantissa.insert(mantissa.end(), thirteen.begin(), thirteen.end());
  mantissa.insert(mantissa.end(), {"267", "257", "257"});
  std::vector<std::string> fixed = thirteen;
  fixed.push_back("259");
  fixed.insert(fixed.end(), thirteen.begin(), thirteen.end());
  EXPECT_EQ(content[-13], mantissa);
  EXPECT_EQ(content[-12], fixed);
  // The outer format consists of two pairs, each a reference to an inner format followed by the
  // same number. The zeros after the point come from std::to_string, which prints six decimals.
  EXPECT_EQ(content[-14], (std::vector<std::string>{"ref 128 2 1 -13", "num 4 99999999999999.000000", "ref 128 4 1 -12",
                                                    "num 4 99999999999999.000000"}));
}

// Integers are read up to the first character that is no digit and wrap at 32 bits: 4294967297 is
// 2^32 + 1 and gives 1. For booleans just the exact texts true and 1 count as true, so True gives
// 0.
TEST_F(DocPropsTest, IntegerAndBooleanTexts) {
  struct Case {
    const char *text;
    int32_t integer;
  } ints[] = {{"12", 12}, {"-12ab", -12}, {"ab", 0}, {"4294967297", 1}, {"-2147483648", INT32_MIN}, {"", 0}};
  struct Bool {
    const char *text;
    uint16_t value;
  } bools[] = {{"true", 1}, {"1", 1}, {"false", 0}, {"0", 0}, {"True", 0}, {"yes", 0}};
  std::string body;
  for (const Case &c : ints) body += customProperty("i", std::string("<vt:i4>") + c.text + "</vt:i4>");
  for (const Bool &b : bools) body += customProperty("b", std::string("<vt:bool>") + b.text + "</vt:bool>");
  ASSERT_EQ(run({{kCustomType, customXml(body)}}), 0);
  // An empty value has no text event and so no value.
  ASSERT_EQ(seen.size(), std::size(ints) - 1 + std::size(bools));
  // Leaves out the last integer case, the empty text, which produces no report; it must therefore
  // stay last in the table. Five integers are reported, so the booleans start at index 5.
  for (size_t i = 0; i + 1 < std::size(ints); ++i) EXPECT_EQ(seen[i].integer, ints[i].integer) << ints[i].text;
  for (size_t i = 0; i < std::size(bools); ++i)
    EXPECT_EQ(seen[std::size(ints) - 1 + i].boolean, bools[i].value) << bools[i].text;
}

// Text and name take different routes to the host. The text goes out in pieces of at most 65280
// units, so 70000 becomes 65280 + 4720; the name goes through the host's buffer as 65535 + 4465.
// The callback still gets both in one piece.
TEST_F(DocPropsTest, LongTextsAndNames) {
  std::string text(70000, 'x');
  std::string name(70000, 'n');
  ASSERT_EQ(run({{kCustomType, customXml(customProperty(name, "<vt:lpwstr>" + text + "</vt:lpwstr>"))}}), 0);
  auto chars = host.callsOf(HOST_SLOT(HostPutChars));
  ASSERT_EQ(chars.size(), 2u);
  EXPECT_EQ(chars[0].arg(1), 65280u);
  EXPECT_EQ(chars[1].arg(1), 4720u);
  // The host sizes its buffer from 16 bits: the name goes in exchanges that
  // each fill no more than was asked for.
  auto asks = host.callsOf(HOST_SLOT(HostGetCharBuffer));
  auto commits = host.callsOf(HOST_SLOT(HostPutCharBuffer));
  ASSERT_EQ(asks.size(), 2u);
  ASSERT_EQ(commits.size(), 2u);
  EXPECT_EQ(asks[0].arg(1), 65535u);
  EXPECT_EQ(asks[1].arg(1), 70000u - 65535u);
  EXPECT_EQ(commits[0].arg(0), 65535u);
  EXPECT_EQ(commits[1].arg(0), 70000u - 65535u);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].name, u16(name));
  EXPECT_EQ(seen[0].text, u16(text));
}

TEST_F(DocPropsTest, BufferThatCannotGrowStillClosesTheProperty) {
  failNth = 1;  // the first re-allocation: the text buffer growing for the long value
  std::string body = customProperty("Long", "<vt:lpwstr>" + std::string(1000, 'x') + "</vt:lpwstr>") +
                     customProperty("After", "<vt:lpwstr>y</vt:lpwstr>");
  // The failed allocation ends the reading of this part: the second property is short enough to
  // need no growth, yet it is not reported either.
  EXPECT_EQ(run({{kCustomType, customXml(body)}}), -3);
  expectBalanced();
  EXPECT_TRUE(seen.empty());
  EXPECT_TRUE(host.callsOf(HOST_SLOT(HostPutChars)).empty());
}

TEST_F(DocPropsTest, MalformedPartGivesItsStatusAndLaterPartsAreRead) {
  // The appended start tag is never closed, which makes the part malformed.
  std::string broken = coreXml("<dc:title>T</dc:title>").substr(0, 300) + "<dc:subject>";
  // The status of the broken core part is returned even though the extended part after it is read
  // without trouble.
  ASSERT_EQ(run({{kCoreType, broken}, {kExtendedType, extendedXml("<Company>ACME</Company>")}}), -9);
  auto props = byId();
  EXPECT_EQ(props[61].text, u"ACME");
  expectBalanced();
}

// Without a buffer the name cannot be committed, so a single HostSlot24 call with 30 is expected
// in place of the commit. The import goes on: the status is 0 and the value text still arrives.
TEST_F(DocPropsTest, NoCharacterBufferFromTheHost) {
  host.setCharBufferFails(true);
  ASSERT_EQ(run({{kCustomType, customXml(customProperty("N", "<vt:lpwstr>v</vt:lpwstr>"))}}), 0);
  auto slot24 = host.callsOf(HOST_SLOT(HostSlot24));
  ASSERT_EQ(slot24.size(), 1u);
  EXPECT_EQ(slot24[0].arg(0), 30u);
  EXPECT_TRUE(host.callsOf(HOST_SLOT(HostPutCharBuffer)).empty());
  EXPECT_EQ(recordedProperties(host).at(0).text, u"v");
}

}  // namespace
