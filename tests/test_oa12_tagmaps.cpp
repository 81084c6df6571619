/*
 * Checks that the library's tag maps turn qualified names into a key, an id and a group, and that
 * a context keeps the parts it opens in reader slots that a later pass uses again. The map tests
 * build small documents, read them through a bare reader and compare the start tags in document
 * order. The slot tests open charts through the relationships of a slide in a package built in
 * memory, then read from the slot's own reader. A pass is repeated by saving the state before the
 * first open and restoring it afterwards, which makes the slot indexes start again from 0.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "oa12_context.h"
#include "oa12_tagmaps.h"
#include "support_recorder.h"
#include "support_wide.h"
#include "support_zip.h"
#include "ut_mem.h"

namespace {

// The three values a start tag is known by. They are compared together, because the same id occurs
// under several keys.
struct Tag {
  uint32_t key, id, group;
  bool operator==(const Tag &o) const { return key == o.key && id == o.id && group == o.group; }
};
std::ostream &operator<<(std::ostream &os, const Tag &t) {
  return os << std::hex << "{key 0x" << t.key << ", id 0x" << t.id << ", group 0x" << t.group << "}";
}

// The start tags of a document read with the library's maps.
std::vector<Tag> startTags(const std::string &xml) {
  HIOFILE s = qvtest::memoryStream(xml);
  // Declared before the reader is set up, so the stream closes when the function returns, after
  // UTXMLDeInit.
  qvtest::StreamCloser c{s};
  UTXMLReader r;
  std::memset(&r, 0, sizeof r);
  EXPECT_EQ(UTXMLInit(&r, s), 0);
  // The maps have to be registered before the first tag is read, since the tags below are expected
  // with the ids from them.
  EXPECT_EQ(Oa12AddTagMaps(&r), 0);
  std::vector<Tag> tags;
  XmlTagRecord t;
  int16_t st;
  // Text and end tags are passed over. Any other event ends the loop, and the check after it tells
  // a complete read from a failed one.
  while ((st = UTXMLReadNextTag(&r, &t, nullptr)) == UTXML_TAG || st == UTXML_TEXT)
    if (st == UTXML_TAG && !(t.flags & UTXML_FLAG_END))
      tags.push_back({t.registrationKey, t.elementId, t.namespaceGroup});
  EXPECT_EQ(st, UTXML_END_OF_DOCUMENT);
  UTXMLDeInit(&r);
  return tags;
}

// Builds a root in the map's namespace with one empty element for each name, in table order. Read
// back, tags[0] is the root and tags[i] is table[i - 1].
std::string every(const Oa12NamespaceMap &m, const char *prefix) {
  std::string x = std::string("<") + prefix + ":root xmlns:" + prefix + "=\"" + m.uri + "\">";
  for (uint32_t i = 0; i < m.count; ++i) x += std::string("<") + prefix + ":" + m.table[i].name + "/>";
  return x + "</" + prefix + ":root>";
}

}  // namespace

TEST(TagMaps, EveryDrawingMLAndDiagramNameReadsWithItsId) {
  // One-based positions of the names that read with OA12_SHARED_ID set in their id. Position 160
  // reads as OA12_SHARED_ID | 160, while position 161 reads as plain 161.
  const uint32_t shared[] = {20, 35, 36, 129, 130, 139, 160, 168, 195, 196, 200};
  for (const Oa12NamespaceMap *m : {&Oa12DrawingMLMap, &Oa12DrawingMLDraftMap}) {
    std::vector<Tag> tags = startTags(every(*m, "a"));
    // The 200 names of the map and the root.
    ASSERT_EQ(tags.size(), 201u);
    for (uint32_t i = 1; i <= 200; ++i) {
      bool isShared = std::find(std::begin(shared), std::end(shared), i) != std::end(shared);
      EXPECT_EQ(tags[i], (Tag{m->registrationKey, isShared ? OA12_SHARED_ID | i : i, 0x90000})) << m->table[i - 1].name;
    }
  }
  std::vector<Tag> tags = startTags(every(Oa12DiagramMap, "dgm"));
  ASSERT_EQ(tags.size(), 67u);
  for (uint32_t i = 1; i <= 66; ++i) {
    std::string name = Oa12DiagramMap.table[i - 1].name;
    // These two names take shared ids instead of their position. The low parts of 0x100A0 and
    // 0x100C3 are 160 and 195, both in the list of shared positions above.
    uint32_t id = name == "spPr" ? 0x100A0 : name == "t" ? 0x100C3 : i;
    EXPECT_EQ(tags[i], (Tag{0x1A0000, id, 0x140000})) << name;
  }
}

TEST(TagMaps, TheOtherNamespacesAndTheChartMaps) {
  const std::string xml =
      "<r xmlns:com='http://schemas.openxmlformats.org/drawingml/2006/compatibility'"
      " xmlns:lc='http://schemas.openxmlformats.org/drawingml/2006/lockedCanvas'"
      " xmlns:pic='http://schemas.openxmlformats.org/drawingml/2006/picture'"
      " xmlns:mc='http://schemas.openxmlformats.org/markup-compatibility/2006'"
      " xmlns:c='http://schemas.openxmlformats.org/drawingml/2006/chart'"
      " xmlns:c3='http://schemas.openxmlformats.org/drawingml/2006/3/chart'"
      " xmlns:cdr='http://schemas.openxmlformats.org/drawingml/2006/chartDrawing'>"
      "<com:legacyDrawing/><lc:lockedCanvas/><pic:pic/><pic:blipFill/><pic:nvPicPr/><pic:cNvPr/><pic:spPr/>"
      "<mc:AlternateContent/><mc:Choice/><mc:Fallback/>"
      "<c:applyToEnd/><c:chart/><c:spPr/><c:txPr/><c:rich/><c:yVal/><c3:chart/>"
      "<cdr:absSizeAnchor/><cdr:cNvCxnSpPr/><cdr:nvCxnSpPr/><cdr:xfrm/><cdr:y/><cdr:graphicFrame/>"
      "</r>";
  // In document order, beginning with the root r, which has no namespace and so reads as unknown.
  // c:chart and c3:chart agree in id 26 and group 0xD0000 and differ in the key alone. c:txPr and
  // c:rich read with one id, 0x100C3, and c:spPr has the id of pic:spPr.
  const std::vector<Tag> want = {
      {0, UTXML_UNKNOWN_ID, 0},      {0x140000, 1, 0x110000},       {0x190000, 1, 0x130000},
      {0x130000, 0x1008B, 0x100000}, {0x130000, 0x10014, 0x100000}, {0x130000, 0x10081, 0x100000},
      {0x130000, 0x10023, 0x100000}, {0x130000, 0x100A0, 0x100000}, {0x1D0000, 1, 0x170000},
      {0x1D0000, 2, 0x170000},       {0x1D0000, 3, 0x170000},       {0x100000, 1, 0xD0000},
      {0x100000, 26, 0xD0000},       {0x100000, 0x100A0, 0xD0000},  {0x100000, 0x100C3, 0xD0000},
      {0x100000, 0x100C3, 0xD0000},  {0x100000, 221, 0xD0000},      {0x170000, 26, 0xD0000},
      {0x1B0000, 1, 0x150000},       {0x1B0000, 0x10024, 0x150000}, {0x1B0000, 0x10082, 0x150000},
      {0x1B0000, 0x100C8, 0x150000}, {0x1B0000, 29, 0x150000},      {0x1B0000, 12, 0x150000},
  };
  std::vector<Tag> got = startTags(xml);
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i], want[i]) << "tag " << i;
}

TEST(TagMaps, AFailingRegistrationEndsIt) {
  UTXMLReader none;
  // A zeroed reader that was not initialised: both registrations have to report an error for it.
  std::memset(&none, 0, sizeof none);
  EXPECT_NE(Oa12AddTagMaps(&none), 0);
  EXPECT_NE(Oa12ChartAddTagMaps(&none), 0);
}

namespace {

const char kChartXml[] =
    "<c:chartSpace xmlns:c='http://schemas.openxmlformats.org/drawingml/2006/chart'"
    " xmlns:a='http://schemas.openxmlformats.org/drawingml/2006/main'"
    " xmlns:r='http://schemas.openxmlformats.org/officeDocument/2006/relationships'>"
    "<c:chart r:id='rId9'/><c:spPr><a:noFill/></c:spPr></c:chartSpace>";

// A slide whose relationships name two charts, an external target and a missing part.
std::string chartPackage() {
  // rId2 and rId3 open, rId4 is external and rId5 names a part that is not in the package. The
  // tests use rId404 for an id that has no relationship at all.
  return qvtest::ZipBuilder()
      .rels("_rels/.rels", {{"rId1", "slide", "ppt/slides/slide1.xml"}})
      .add("ppt/slides/slide1.xml", "<sld/>")
      .rels("ppt/slides/_rels/slide1.xml.rels", {{"rId2", "chart", "../charts/chart1.xml"},
                                                 {"rId3", "chart", "../charts/chart2.xml"},
                                                 {"rId4", "chart", "http://example.com/c.xml", true},
                                                 {"rId5", "chart", "../charts/missing.xml"}})
      .add("ppt/charts/chart1.xml", kChartXml)
      .add("ppt/charts/chart2.xml", "<c:chartSpace xmlns:c='http://schemas.openxmlformats.org/drawingml/2006/chart'/>")
      .finish();
}

class ReaderSlots : public RecordingContextTest {
 protected:
  void SetUp() override {
    RecordingContextTest::SetUp();
    // The package is opened by the member's initializer, before SetUp runs, so its status can be
    // checked here.
    ASSERT_EQ(pkg.status, 0);
    ASSERT_EQ(PKGOpenFileByRelId(&slide, W(u"rId1"), pkg.root), 0);
  }
  // Parts do not hold their parent; the slots' parts close in Oa12DeInit, before the package does.
  void TearDown() override {
    PKGCloseFile(slide);
    RecordingContextTest::TearDown();
  }
  // Reads the next tag of a slot, start or end, and passes over text. The slot is looked up in the
  // context at each call, so no pointer into the array is kept while opens make it grow.
  Tag next(uint32_t slot) {
    XmlTagRecord t{};
    int16_t st;
    while ((st = UTXMLReadNextTag(&context.readerSlots[slot].reader, &t, nullptr)) == UTXML_TEXT) {
    }
    EXPECT_EQ(st, UTXML_TAG);
    return {t.registrationKey, t.elementId, t.namespaceGroup};
  }
  qvtest::OpenedPackage pkg{chartPackage()};
  PKGPart *slide = nullptr;
};

}  // namespace

TEST_F(ReaderSlots, LaterPassesRewindTheSlotsTheyMeetAgain) {
  // Taken before anything is opened, so restoring it makes the next open meet slot 0.
  Oa12StateSnapshot before{};
  Oa12SaveState(&before, &context);
  // Values that no open here should give, so an index left unwritten shows.
  int32_t a = 99, b = 99;
  ASSERT_EQ(Oa12OpenFileByRelId(&a, W(u"rId2"), slide, &context), 0);
  ASSERT_EQ(Oa12OpenFileByRelId(&b, W(u"rId3"), slide, &context), 0);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  // The slot reader knows the library's maps and r: attributes.
  EXPECT_EQ(next(a), (Tag{0x100000, 28, 0xD0000}));
  // The reader now stands past the root. Reading id 28 again at the end of the test is therefore
  // possible only after a rewind.
  EXPECT_EQ(next(a), (Tag{0x100000, 26, 0xD0000}));
  const uint16_t *value = nullptr;
  uint32_t length = 0;
  // The attribute belongs to the tag read last, c:chart, so it is fetched before the reader moves
  // on.
  ASSERT_EQ(UTXMLGetAttribute(&context.readerSlots[a].reader, UTXML_GROUP_RELATIONSHIPS, "id", &value, &length), 0);
  EXPECT_EQ(U16(value, length - 1), u"rId9");
  PKGPart *first = context.readerSlots[0].part;

  Oa12RestoreState(&before, &context);
  ASSERT_EQ(Oa12OpenFileByRelId(&a, W(u"rId2"), slide, &context), 0);
  ASSERT_EQ(Oa12OpenFileByRelId(&b, W(u"rId3"), slide, &context), 0);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  // Two slots after four opens: the second pass added none.
  EXPECT_EQ(context.readerSlotCount, 2);
  EXPECT_EQ(context.readerSlots[0].part, first);  // rewound, not reopened
  EXPECT_EQ(next(a), (Tag{0x100000, 28, 0xD0000}));
}

TEST_F(ReaderSlots, FailuresStayWithTheirSlot) {
  Oa12StateSnapshot before{};
  Oa12SaveState(&before, &context);
  // The second pass meets the slots that failed in the first, and has to get the same status from
  // each of them.
  for (int pass = 0; pass < 2; ++pass) {
    int32_t i = 77;
    EXPECT_EQ(Oa12OpenFileByRelId(&i, W(u"rId404"), slide, &context), PKG_E_NOT_FOUND);
    EXPECT_EQ(Oa12OpenFileByRelId(&i, W(u"rId4"), slide, &context), PKG_E_EXTERNAL);
    EXPECT_EQ(Oa12OpenFileByRelId(&i, W(u"rId5"), slide, &context), PKG_E_NOT_FOUND);
    // A failed open leaves the caller's index as it was.
    EXPECT_EQ(i, 77);
    ASSERT_EQ(Oa12OpenFileByRelId(&i, W(u"rId2"), slide, &context), 0);
    EXPECT_EQ(i, 3u);  // every call took one slot index
    Oa12RestoreState(&before, &context);
  }
  // Three failed slots and one open one. The second pass used them again, otherwise there would be
  // eight.
  EXPECT_EQ(context.readerSlotCount, 4);
}

TEST_F(ReaderSlots, AFailedGrowthLeavesTheCountWithTheArray) {
  Oa12StateSnapshot before{};
  Oa12SaveState(&before, &context);
  int32_t i = 0;
  // Makes the first allocation or reallocation fail. The call with 0 below ends this before the
  // results are checked.
  SYSNativeTestFailNth(SYS_NATIVE_FAIL_ALLOC | SYS_NATIVE_FAIL_REALLOC, 1);
  int16_t st = Oa12OpenFileByRelId(&i, W(u"rId2"), slide, &context);
  SYSNativeTestFailNth(SYS_NATIVE_FAIL_ANY, 0);
  EXPECT_EQ(st, PKG_E_ALLOC);
  EXPECT_EQ(context.readerSlotCount, 0);
  // The next call is past the slot that never came to be; that one stays marked as failed.
  ASSERT_EQ(Oa12OpenFileByRelId(&i, W(u"rId3"), slide, &context), 0);
  // The failed call used up index 0 although the count stayed 0, so this open gets index 1 and the
  // count becomes 2.
  EXPECT_EQ(i, 1);
  EXPECT_EQ(context.readerSlotCount, 2);
  Oa12RestoreState(&before, &context);
  // Memory is available again, yet slot 0 answers with the failure it kept.
  EXPECT_EQ(Oa12OpenFileByRelId(&i, W(u"rId2"), slide, &context), PKG_E_ALLOC);
  ASSERT_EQ(Oa12OpenFileByRelId(&i, W(u"rId3"), slide, &context), 0);
  EXPECT_EQ(i, 1);
  context.readerSlotCursor = -5;
  EXPECT_EQ(Oa12OpenFileByRelId(&i, W(u"rId3"), slide, &context), PKG_E_ARG);
  // The cursor is set back to a valid index before the fixture takes the context down.
  context.readerSlotCursor = 0;
}
