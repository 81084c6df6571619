#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "oa12_tagmaps.h"
#include "support_zip.h"

namespace {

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
  qvtest::StreamCloser c{s};
  UTXMLReader r;
  std::memset(&r, 0, sizeof r);
  EXPECT_EQ(UTXMLInit(&r, s), 0);
  EXPECT_EQ(Oa12AddTagMaps(&r), 0);
  std::vector<Tag> tags;
  XmlTagRecord t;
  int16_t st;
  while ((st = UTXMLReadNextTag(&r, &t, nullptr)) == UTXML_TAG || st == UTXML_TEXT)
    if (st == UTXML_TAG && !(t.flags & UTXML_FLAG_END))
      tags.push_back({t.registrationKey, t.elementId, t.namespaceGroup});
  EXPECT_EQ(st, UTXML_END_OF_DOCUMENT);
  UTXMLDeInit(&r);
  return tags;
}

std::string every(const Oa12NamespaceMap &m, const char *prefix) {
  std::string x = std::string("<") + prefix + ":root xmlns:" + prefix + "=\"" + m.uri + "\">";
  for (uint32_t i = 0; i < m.count; ++i) x += std::string("<") + prefix + ":" + m.table[i].name + "/>";
  return x + "</" + prefix + ":root>";
}

}  // namespace

TEST(TagMaps, EveryDrawingMLAndDiagramNameReadsWithItsId) {
  const uint32_t shared[] = {20, 35, 36, 129, 130, 139, 160, 168, 195, 196, 200};
  for (const Oa12NamespaceMap *m : {&Oa12DrawingMLMap, &Oa12DrawingMLDraftMap}) {
    std::vector<Tag> tags = startTags(every(*m, "a"));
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
  std::memset(&none, 0, sizeof none);
  EXPECT_NE(Oa12AddTagMaps(&none), 0);
  EXPECT_NE(Oa12ChartAddTagMaps(&none), 0);
}
