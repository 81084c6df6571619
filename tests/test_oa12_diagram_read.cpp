// A diagram's record read from its parts: each part with its own status, the
// colour and style labels, the layout id, the object ids taken, the tag stack
// and the record's teardown, also when memory runs out anywhere.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "oa12_diagram.h"
#include "oa12_diagram_internal.h"
#include "oa12_shape.h"
#include "pkg.h"
#include "support_diagram.h"
#include "support_wide.h"
#include "support_zip.h"
#include "ut_mem.h"

namespace {

// The index is not checked, and the labels are there only when no drawn shape was read, so callers
// clear the drawing and assert the count where it is in question.
const Oa12DiagramColorLabel &ColorLabel(const Oa12DiagramRecord &d, uint32_t i) {
  return static_cast<const Oa12DiagramColorLabel *>(d.colorLabels.items)[i];
}
const Oa12DiagramStyleLabel &StyleLabel(const Oa12DiagramRecord &d, uint32_t i) {
  return static_cast<const Oa12DiagramStyleLabel *>(d.styleLabels.items)[i];
}

TEST(DiagramRead, AllPartsWithADrawing) {
  DiagramParts parts;
  // The second label has two line colour lists, the first with an unknown method and the second
  // with none, to show how they merge.
  parts.colors = ColorsPart(
      "<dgm:styleLbl name=\"node0\"><dgm:fillClrLst meth=\"cycle\"><a:schemeClr val=\"accent1\"/>"
      "<a:srgbClr val=\"FF0000\"/></dgm:fillClrLst><dgm:txFillClrLst/></dgm:styleLbl>"
      "<dgm:styleLbl name=\"node1\"><dgm:linClrLst meth=\"other\"><a:sysClr val=\"window\"/>"
      "</dgm:linClrLst><dgm:linClrLst><a:prstClr val=\"red\"/></dgm:linClrLst></dgm:styleLbl>");
  parts.quickStyle = QuickStylePart(
      "<dgm:styleLbl name=\"only effect\"><dgm:scene3d/><dgm:style><a:effectRef idx=\"1\"/>"
      "</dgm:style></dgm:styleLbl><dgm:styleLbl name=\"node1\"><dgm:style><a:lnRef idx=\"0\"/>"
      "<a:fontRef idx=\"minor\"><a:schemeClr val=\"lt1\"/></a:fontRef></dgm:style></dgm:styleLbl>");
  DiagramDoc d(parts);
  // Taken before the parse, as the diagram's own id is the first one handed out.
  const uint32_t before = d.context()->nextObjectId;
  ASSERT_EQ(d.parse(), 0);
  // The diagram, two colour labels, two style labels with their text styles,
  // two points.
  EXPECT_EQ(d.record.objectId, before);
  // That makes nine ids. They stay used although the labels and points that took them are released
  // by the end of the parse.
  EXPECT_EQ(d.context()->nextObjectId, before + 1 + 2 + 2 * 2 + 2);
  EXPECT_EQ(d.record.flags & (OA12_DIAGRAM_DEFINITION | OA12_DIAGRAM_DRAWING),
            OA12_DIAGRAM_DEFINITION | OA12_DIAGRAM_DRAWING);
  EXPECT_EQ(d.record.layoutId, OA12_DIAGRAM_LAYOUT_DEFAULT);
  // Both parts have a label called node1 at index 1, yet the indexes are -1, in keeping with the
  // emptied label lists below.
  EXPECT_EQ(d.record.node1ColorLabel, -1);
  EXPECT_EQ(d.record.node1StyleLabel, -1);
  // The drawing read with a shape leaves only what its output needs.
  EXPECT_EQ(d.record.drawingShapes.count, 1u);
  EXPECT_EQ(d.record.points.count, 0u);
  EXPECT_EQ(d.record.colorLabels.count, 0u);
  // A zero handle shows that the memory itself was given up, not just the count reset.
  EXPECT_EQ(d.record.styleLabels.handle, 0u);

  // Without a drawing the labels stay.
  parts.drawing.clear();
  DiagramDoc kept(parts);
  // From here the ids run in reading order: the diagram takes first, the colour labels first + 1
  // and + 2, then each style label takes one for itself and one for its text style, + 3 to + 6.
  const uint32_t first = kept.context()->nextObjectId;
  ASSERT_EQ(kept.parse(), 0);
  EXPECT_EQ(kept.record.flags & OA12_DIAGRAM_DRAWING, 0u);
  ASSERT_EQ(kept.record.colorLabels.count, 2u);
  const Oa12DiagramColorLabel &node0 = ColorLabel(kept.record, 0), &node1 = ColorLabel(kept.record, 1);
  EXPECT_EQ(node0.objectId, first + 1);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t *>(node0.name)), u"node0");
  EXPECT_EQ(node0.fillColors.count, 2);
  EXPECT_EQ(node0.fillColors.method, OA12_DIAGRAM_METHOD_CYCLE);
  EXPECT_EQ(node0.lineColors.count, 0);
  // A second list of a label adds to the first and sets the method again.
  EXPECT_EQ(node1.lineColors.count, 2);
  // The unknown method of the first list would have left OTHER; the second list names none and so
  // sets SPAN.
  EXPECT_EQ(node1.lineColors.method, OA12_DIAGRAM_METHOD_SPAN);
  EXPECT_EQ(node1.lineColors.colors[1].colorValue, 0x000000FFu);
  ASSERT_EQ(kept.record.styleLabels.count, 2u);
  // An effect reference sets no flag, but the label still stands in the list and has taken its two
  // ids.
  EXPECT_EQ(StyleLabel(kept.record, 0).flags, 0u);
  EXPECT_EQ(StyleLabel(kept.record, 0).objectId, first + 3);
  EXPECT_EQ(StyleLabel(kept.record, 0).textStyleId, first + 4);
  // The line reference has idx 0 and sets its flag all the same: the element counts, not its
  // index.
  EXPECT_EQ(StyleLabel(kept.record, 1).flags, OA12_DIAGRAM_LABEL_LINE | OA12_DIAGRAM_LABEL_FONT);
  // A scheme colour is stored as a mark joined with its slot, not as a resolved colour.
  EXPECT_EQ(StyleLabel(kept.record, 1).font.fontColor.colorValue, OA12_COLOR_SCHEME | OA12_SLOT_LT1);
  EXPECT_EQ(kept.record.points.count, 2u);

  // A second call frees nothing again.
  Oa12DestroyDiagram(&kept.record);
  Oa12DestroyDiagram(&kept.record);
  EXPECT_EQ(kept.record.points.handle, 0u);
}

// Every part keeps its own status: one that is missing, cannot be opened or
// is malformed neither stops the parts after it nor drops a good drawing.
TEST(DiagramRead, EachPartKeepsItsOwnStatus) {
  const std::string nested = ColorsPart("<dgm:styleLbl><dgm:styleLbl/></dgm:styleLbl>");
  // An empty string keeps the default part and "-" takes it out of the package. The relIds of the
  // last case is a single space, which is not empty and so replaces the default with no
  // relationships at all.
  const struct {
    const char *what;
    std::string relIds, colors, layout, drawing;
    // A drawing that was read makes the result 0 whatever befell the definition. Without one, the
    // definition's own error comes back. A failed drawing shows only in the flags, never here, as
    // long as the definition is good.
    int16_t status;
    uint32_t flags;
  } cases[] = {
      {"all", "", "", "", "", 0, OA12_DIAGRAM_DEFINITION | OA12_DIAGRAM_DRAWING},
      {"no r:cs", "r:dm=\"rIdDm\" r:lo=\"rIdLo\" r:qs=\"rIdQs\"", "", "", "", 0, OA12_DIAGRAM_DRAWING},
      {"layout part missing", "", "", "-", "", 0, OA12_DIAGRAM_DRAWING},
      {"colours malformed", "", nested, "", "", 0, OA12_DIAGRAM_DRAWING},
      {"no r:cs, no drawing", "r:dm=\"rIdDm\" r:lo=\"rIdLo\" r:qs=\"rIdQs\"", "", "", "-", 9, 0},
      {"layout missing, no drawing", "", "", "-", "-", PKG_E_NOT_FOUND, 0},
      {"colours malformed, no drawing", "", nested, "", "-", 9, 0},
      {"drawing malformed", "", "", "", DrawingPart("<dsp:sp><dsp:sp/></dsp:sp>"), 0, OA12_DIAGRAM_DEFINITION},
      {"drawing missing", "", "", "", "-", 0, OA12_DIAGRAM_DEFINITION},
      {"nothing named", " ", "", "", "", 9, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    DiagramParts parts;
    if (!c.relIds.empty()) parts.relIds = c.relIds;
    if (!c.colors.empty()) parts.colors = c.colors;
    if (c.layout == "-") parts.layout.clear();
    if (c.drawing == "-") parts.drawing.clear();
    // The "-" must be kept out, or it would be used as the text of the drawing part.
    if (!c.drawing.empty() && c.drawing != "-") parts.drawing = c.drawing;
    DiagramDoc d(parts);
    EXPECT_EQ(d.parse(), c.status);
    EXPECT_EQ(d.record.flags & (OA12_DIAGRAM_DEFINITION | OA12_DIAGRAM_DRAWING), c.flags);
  }
}

// The layout part gives the layout id of its uniqueId; a second root is
// malformed, a second layoutNode's children are passed over one by one.
TEST(DiagramRead, LayoutIds) {
  // An id that is empty or unknown gives 23. The whole string counts: "venn" does not match venn1,
  // and venn1 under the 2008 path is unknown as well.
  const struct {
    std::string layout;
    uint32_t id;
    // False only for the last case, where the nested root ends the read with 9 after the id 83 was
    // already stored.
    bool read;
  } cases[] = {
      {LayoutPart(""), 23, true},
      {LayoutPart("urn:microsoft.com/office/officeart/2005/8/layout/nothing"), 23, true},
      {LayoutPart("urn:microsoft.com/office/officeart/2005/8/layout/venn"), 23, true},
      {LayoutPart("urn:microsoft.com/office/officeart/2005/8/layout/arrow1"), 1, true},
      {LayoutPart("urn:microsoft.com/office/officeart/2005/8/layout/hList2#1"), 30, true},
      {LayoutPart("urn:microsoft.com/office/officeart/2005/8/layout/venn1"), 82, true},
      {LayoutPart("urn:microsoft.com/office/officeart/2005/8/layout/venn3"), 84, true},
      {LayoutPart("urn:microsoft.com/office/officeart/2005/8/layout/vList3#13"), 96, true},
      {LayoutPart("urn:microsoft.com/office/officeart/2008/layout/AlternatingHexagons"), 85, true},
      {LayoutPart("urn:microsoft.com/office/officeart/2008/layout/HorizontalMultiLevelHierarchy"), 94, true},
      {LayoutPart("urn:diagrams.loki3.com/TabbedArc+Icon"), 93, true},
      {LayoutPart("urn:microsoft.com/office/officeart/2008/layout/venn1"), 23, true},
      {LayoutPart("urn:microsoft.com/office/officeart/2005/8/layout/venn2",
                  "<dgm:layoutNode><dgm:alg type=\"sp\"/></dgm:layoutNode>"
                  "<dgm:layoutNode><dgm:alg type=\"lin\"/><dgm:layoutNode/></dgm:layoutNode>"),
       83, true},
      {LayoutPart("urn:microsoft.com/office/officeart/2005/8/layout/venn2",
                  "<dgm:layoutNode/><dgm:layoutNode><dgm:layoutDef/></dgm:layoutNode>"),
       83, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.layout);
    DiagramParts parts;
    parts.layout = c.layout;
    parts.drawing.clear();
    // With no drawing to fall back on, a failed layout shows in the status.
    DiagramDoc d(parts);
    EXPECT_EQ(d.parse(), c.read ? 0 : 9);
    EXPECT_EQ(d.record.layoutId, c.id);
    EXPECT_EQ((d.record.flags & OA12_DIAGRAM_DEFINITION) != 0, c.read);
    // The first layout node is the tree; a second one is passed over.
    const bool tree = c.layout.find("<dgm:layoutNode") != std::string::npos;
    EXPECT_EQ((d.record.flags & OA12_DIAGRAM_LAYOUT_TREE) != 0, tree);
    if (!tree) continue;
    const Oa12Array &children = d.record.rootLayoutNode.children;
    // Had the second layout node been added to the tree, its lin algorithm would show up here as a
    // further child.
    ASSERT_LE(children.count, 1u);
    if (children.count == 0) continue;
    const auto &entry = static_cast<const Oa12DiagramLayoutChild *>(children.items)[0];
    // The kind tells which type the record has, so it must be checked before the cast below.
    ASSERT_EQ(entry.kind, uint32_t{OA12_DIAGRAM_CHILD_ALG});
    // The child is kept by handle; the pointer is good only until the unlock.
    const auto *alg = static_cast<const Oa12DiagramAlg *>(SYSNativeLock(entry.record));
    EXPECT_EQ(alg->type, 9u);  // sp
    SYSNativeUnlock(entry.record);
  }
}

TEST(DiagramRead, ColorListMethods) {
  // Values are compared by case: "Cycle" is unknown and gives OTHER, while a missing attribute
  // gives SPAN.
  const struct {
    const char *meth;
    uint32_t method;
  } cases[] = {{"", OA12_DIAGRAM_METHOD_SPAN},
               {" meth=\"cycle\"", OA12_DIAGRAM_METHOD_CYCLE},
               {" meth=\"repeat\"", OA12_DIAGRAM_METHOD_REPEAT},
               {" meth=\"span\"", OA12_DIAGRAM_METHOD_SPAN},
               {" meth=\"Cycle\"", OA12_DIAGRAM_METHOD_OTHER}};
  for (const auto &c : cases) {
    DiagramParts parts;
    // The inner fillClrLst is in the drawing namespace, so it is neither a colour nor a nested
    // list, and the count stays at 2. The same kind of element under dgm, as in the nested case
    // below, is an error.
    parts.colors = ColorsPart(std::string("<dgm:styleLbl><dgm:fillClrLst") + c.meth +
                              "><a:hslClr hue=\"0\" sat=\"0\" lum=\"0\"/><a:scrgbClr r=\"0\" g=\"0\" b=\"0\"/>"
                              "<a:fillClrLst/></dgm:fillClrLst></dgm:styleLbl>");
    parts.drawing.clear();
    DiagramDoc d(parts);
    ASSERT_EQ(d.parse(), 0) << c.meth;
    EXPECT_EQ(ColorLabel(d.record, 0).fillColors.method, c.method) << c.meth;
    EXPECT_EQ(ColorLabel(d.record, 0).fillColors.count, 2) << c.meth;
  }
  // A colour list inside a colour list is malformed.
  DiagramParts nested;
  nested.colors = ColorsPart("<dgm:styleLbl><dgm:fillClrLst><dgm:linClrLst/></dgm:fillClrLst></dgm:styleLbl>");
  // Needed for the 9 to be seen: a good drawing would turn the status into 0.
  nested.drawing.clear();
  DiagramDoc d(nested);
  EXPECT_EQ(d.parse(), 9);
}

// Memory running out at any point of the read: a status, the tag stack as
// found, and nothing that the record's teardown does not free (the
// sanitizer build sees a leak).
TEST(DiagramRead, OutOfMemoryAnywhere) {
  DiagramParts parts;
  parts.colors = ColorsPart(
      "<dgm:styleLbl name=\"a\"><dgm:fillClrLst><a:srgbClr val=\"000000\"/><a:srgbClr val=\"111111\"/>"
      "</dgm:fillClrLst></dgm:styleLbl><dgm:styleLbl name=\"b\"><dgm:fillClrLst><a:srgbClr val=\"222222\"/>"
      "</dgm:fillClrLst></dgm:styleLbl>");
  parts.quickStyle = QuickStylePart(
      "<dgm:styleLbl name=\"a\"><dgm:style><a:lnRef idx=\"1\"/></dgm:style></dgm:styleLbl><dgm:styleLbl name=\"b\"/>");
  // Two shapes and a filled background give the drawing its own allocations, so failures fall
  // there as well as in the definition.
  parts.drawing = DrawingPart(DrawingSp("rect", 0, 0, 10, 10, "one") + DrawingSp("ellipse", 0, 0, 10, 10, "two"),
                              "<dsp:bg><dsp:bgPr><a:solidFill><a:srgbClr val=\"123456\"/></a:solidFill>"
                              "</dsp:bgPr></dsp:bg>");
  bool completed = false;
  // The failure point moves on by one each round until the whole read fits before it. The 4000
  // only bounds the loop, and a read that needs more fails the test at the end.
  for (uint32_t n = 1; n < 4000 && !completed; ++n) {
    // Built anew in each round, so the teardown runs on every half-read record.
    DiagramDoc d(parts);
    const int16_t status = d.parse(n);
    // A status of 0 is not enough, since a read that lost only its drawing or only its definition
    // also returns 0. Both shapes and the definition flag must be there.
    completed = status == 0 && d.record.drawingShapes.count == 2 && (d.record.flags & OA12_DIAGRAM_DEFINITION) != 0;
  }
  EXPECT_TRUE(completed);
}

// The diagram-drawing map: sorted, 26 names, each read with its id; the
// names shared with DrawingML carry the shared ids.
TEST(DiagramRead, DrawingTagMap) {
  const Oa12NamespaceMap &m = oa12DiagramDrawingMap;
  ASSERT_EQ(m.count, 26u);
  std::string xml = std::string("<dsp:root xmlns:dsp=\"") + m.uri + "\">";
  for (uint32_t i = 0; i < m.count; ++i) {
    if (i > 0) {
      // Strictly less, so a name that stands twice fails as well as one out of order. The order is
      // that of bytes, with capitals before small letters.
      EXPECT_LT(std::strcmp(m.table[i - 1].name, m.table[i].name), 0) << m.table[i].name;
    }
    // Each name becomes an empty child of the root in table order, so the ids read back line up
    // with the table.
    xml += std::string("<dsp:") + m.table[i].name + "/>";
  }
  HIOFILE stream = qvtest::memoryStream(xml + "</dsp:root>");
  qvtest::StreamCloser closer{stream};
  UTXMLReader reader{};
  ASSERT_EQ(UTXMLInit(&reader, stream), 0);
  ASSERT_EQ(Oa12RegisterMaps(&reader, std::vector<const Oa12NamespaceMap *>{&m}.data(), 1), 0);
  // The names whose ids do not follow from their place in the table.
  const std::map<std::string, uint32_t> shared = {{"blipFill", 0x10014}, {"cNvPr", 0x10023}, {"cNvSpPr", 0x10024},
                                                  {"nvSpPr", 0x10082},   {"spPr", 0x100A0},  {"style", 0x100A8},
                                                  {"txBody", 0x100C3},   {"txXfrm", 0x100C8}};
  std::vector<uint32_t> ids;
  XmlTagRecord tag{};
  while (UTXMLReadNextTag(&reader, &tag, nullptr) == UTXML_TAG) {
    // End records are passed over so that each element counts once.
    if ((tag.flags & UTXML_FLAG_END) != 0) continue;
    EXPECT_EQ(tag.namespaceGroup, 0x160000u);
    EXPECT_EQ(tag.registrationKey, 0x1C0000u);
    ids.push_back(tag.elementId);
  }
  UTXMLDeInit(&reader);
  // The root and its 26 children.
  ASSERT_EQ(ids.size(), 27u);
  for (uint32_t i = 0; i < m.count; ++i) {
    const auto found = shared.find(m.table[i].name);
    // The root's id is at 0, so entry i is found at i + 1. Its id is also i + 1, counted from one,
    // unless the name is shared.
    EXPECT_EQ(ids[i + 1], found != shared.end() ? found->second : i + 1) << m.table[i].name;
  }
  // Pins the numbering to a known name: the tenth entry has id 10, and a name put in before it
  // would shift it.
  EXPECT_EQ(ids[10], 10u);  // dataModelExt
}

}  // namespace
