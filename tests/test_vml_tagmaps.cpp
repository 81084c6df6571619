// The five VML tag maps through the real reader: every element name of each
// namespace gets its id, key and group.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support_xml.h"
#include "vml.h"

namespace {

// Builds one XML document holding an empty element for each name listed below, reads it with the
// VML tag maps registered, and compares the records with the expected ids. Namespaces supplies the
// lists, and the test turns them into the document and into a parallel list of expectations, so
// both follow the same order. Reading is sequential: one record taken too many or too few would
// shift the comparisons after it, which is why a failed read ends the test at once.
struct Name {
  const char *name;
  uint32_t id;
};

// The reader reports key and group with each tag beside the id, so they are held once per
// namespace. The uri is what identifies a namespace in XML; the prefix is only the local name
// bound to it in the test document.
struct Namespace {
  const char *prefix;
  const char *uri;
  uint32_t key;
  uint32_t group;
  std::vector<Name> names;
};

// The lists state the expected values independently of the maps under test, so a change of an id
// in a map has to be repeated here on purpose.
std::vector<Namespace> Namespaces() {
  std::vector<Name> excel;
  const char *excelNames[] = {"Accel",
                              "Accel2",
                              "Anchor",
                              "AutoFill",
                              "AutoLine",
                              "AutoPict",
                              "AutoScale",
                              "CF",
                              "Camera",
                              "Cancel",
                              "Checked",
                              "ClientData",
                              "ColHidden",
                              "Colored",
                              "Column",
                              "DDE",
                              "Default",
                              "DefaultSize",
                              "Disabled",
                              "Dismiss",
                              "DropLines",
                              "DropStyle",
                              "Dx",
                              "FirstButton",
                              "FmlaGroup",
                              "FmlaLink",
                              "FmlaMacro",
                              "FmlaPict",
                              "FmlaRange",
                              "FmlaTxbx",
                              "Help",
                              "Horiz",
                              "Inc",
                              "JustLastX",
                              "LCT",
                              "ListItem",
                              "LockText",
                              "Locked",
                              "MapOCX",
                              "Max",
                              "Min",
                              "MoveWithCells",
                              "MultiLine",
                              "MultiSel",
                              "NoThreeD",
                              "NoThreeD2",
                              "Page",
                              "PrintObject",
                              "RecalcAlways",
                              "Row",
                              "RowHidden",
                              "ScriptExtended",
                              "ScriptLanguage",
                              "ScriptLocation",
                              "ScriptText",
                              "SecretEdit",
                              "Sel",
                              "SelType",
                              "SizeWithCells",
                              "TextHAlign",
                              "TextVAlign",
                              "UIObj",
                              "VScroll",
                              "VTEdit",
                              "Val",
                              "ValidIds",
                              "Visible",
                              "WidthMin"};
  // Ids here follow from position: Accel is 0x3001, Accel2 is 0x3002 and the last of the 68,
  // WidthMin, is 0x3044. The array must keep its order, and a name inserted in the middle would
  // move the ids of those after it.
  for (uint32_t i = 0; i < sizeof excelNames / sizeof excelNames[0]; ++i) excel.push_back({excelNames[i], 0x3001 + i});
  // The other namespaces write their ids out. Those of the office namespace could not be counted
  // up, since they go from 0x2009 straight to 0x2010.
  return {
      {"v",
       "urn:schemas-microsoft-com:vml",
       0xD0000,
       0xA0000,
       {{"Action", 1},     {"arc", 2},       {"background", 3}, {"Behavior", 4}, {"curve", 5},      {"f", 6},
        {"fill", 7},       {"formulas", 8},  {"group", 9},      {"h", 10},       {"handles", 11},   {"image", 12},
        {"imagedata", 13}, {"line", 14},     {"oval", 15},      {"path", 16},    {"polyline", 17},  {"rect", 18},
        {"roundrect", 19}, {"Sequence", 20}, {"shadow", 21},    {"shape", 22},   {"shapetype", 23}, {"stroke", 24},
        {"textbox", 25},   {"textpath", 26}, {"VMLFrame", 27}}},
      {"o",
       "urn:schemas-microsoft-com:office:office",
       0xF0000,
       0xC0000,
       {{"shapedefaults", 0x2001},
        {"skew", 0x2002},
        {"extrusion", 0x2003},
        {"callout", 0x2004},
        {"lock", 0x2005},
        {"colormru", 0x2006},
        {"colormenu", 0x2007},
        {"colors", 0x2008},
        {"shapelayout", 0x2009},
        {"idmap", 0x2010},
        {"regrouptable", 0x2011},
        {"rules", 0x2012},
        {"entry", 0x2013},
        {"r", 0x2014},
        {"proxy", 0x2015},
        {"OLEObject", 0x2016},
        {"WordFieldCodes", 0x2017},
        {"complex", 0x2018}}},
      {"w10",
       "urn:schemas-microsoft-com:office:word",
       0xE0000,
       0xB0000,
       {{"bordertop", 0x1001},
        {"borderleft", 0x1002},
        {"borderright", 0x1003},
        {"borderbottom", 0x1004},
        {"wrap", 0x1005},
        {"anchorlock", 0x1006}}},
      {"x", "urn:schemas-microsoft-com:office:excel", 0x110000, 0xE0000, excel},
      {"p",
       "urn:schemas-microsoft-com:office:powerpoint",
       0x120000,
       0xF0000,
       {{"iscomment", 0x4001}, {"textdata", 0x4002}}},
  };
}

TEST(VmlTagMaps, EveryNameOfTheFiveNamespacesResolves) {
  const std::vector<Namespace> spaces = Namespaces();
  std::string xml = "<root";
  // The prefixes are all declared on the root, so they are in scope for each child element.
  for (const Namespace &ns : spaces) xml += std::string(" xmlns:") + ns.prefix + "=\"" + ns.uri + "\"";
  xml += ">";
  struct Expected {
    std::string name;
    uint32_t key, group, id;
  };
  std::vector<Expected> expected;
  for (const Namespace &ns : spaces)
    for (const Name &n : ns.names) {
      // An empty element gives two records, a start and an end, and the loop below reads both.
      xml += std::string("<") + ns.prefix + ":" + n.name + "/>";
      // The prefixed name serves only the failure messages; the comparison uses key, group and id.
      expected.push_back({std::string(ns.prefix) + ":" + n.name, ns.key, ns.group, n.id});
    }
  // A name no map holds, in the VML namespace.
  xml += "<v:Shape/></root>";
  // It differs from the known v:shape only by its capital, so it also shows that names match by
  // case. The key and group are still those of its namespace; just the id is the unknown one.
  expected.push_back({"v:Shape", 0xD0000, 0xA0000, UTXML_UNKNOWN_ID});
  // The totals of the lists plus the unknown name, 122 in all. This catches a name dropped from a
  // list, which would otherwise just go untested.
  EXPECT_EQ(expected.size(), 27u + 18 + 6 + 68 + 2 + 1);

  XmlText doc(xml);
  ASSERT_EQ(doc.initStatus(), 0);
  // The maps are registered before the first read, so they are in place when the root declares the
  // namespaces.
  ASSERT_EQ(VMLAddTagMaps(doc.reader()), 0);
  XmlTagRecord tag{};
  // Takes the root's start tag out of the way, so that the next record belongs to the first
  // expected element.
  ASSERT_EQ(UTXMLReadNextTag(doc.reader(), &tag, nullptr), 0);  // root
  for (const Expected &e : expected) {
    ASSERT_EQ(UTXMLReadNextTag(doc.reader(), &tag, nullptr), 0) << e.name;
    EXPECT_EQ(tag.flags & UTXML_FLAG_END, 0) << e.name;
    EXPECT_EQ(tag.elementId, e.id) << e.name;
    EXPECT_EQ(tag.registrationKey, e.key) << e.name;
    EXPECT_EQ(tag.namespaceGroup, e.group) << e.name;
    // Reads the end record of the same element, so the next pass begins at a start tag again.
    ASSERT_EQ(UTXMLReadNextTag(doc.reader(), &tag, nullptr), 0) << e.name;
    EXPECT_NE(tag.flags & UTXML_FLAG_END, 0) << e.name;
  }
}

// A null reader gets the status 15. For a reader that is merely zeroed, the test asks only for
// some nonzero status, so the exact code is not fixed here.
TEST(VmlTagMaps, AFailedRegistrationIsReported) {
  EXPECT_EQ(VMLAddTagMaps(nullptr), 15);
  UTXMLReader never{};  // a record that no UTXMLInit set up
  EXPECT_NE(VMLAddTagMaps(&never), 0);
}

}  // namespace
