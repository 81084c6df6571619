// A diagram's cached drawing: its groups and shapes, the units of group
// transforms, the text marks, the background, and what happens to the
// definition when the drawing is or is not used.
#include <gtest/gtest.h>

#include <string>

#include "oa12_context.h"
#include "oa12_diagram.h"
#include "oa12_fill.h"
#include "support_diagram.h"

namespace {

// The transform text goes unescaped inside grpSpPr, so a caller may pass several a:xfrm elements,
// or even close and reopen grpSpPr. An empty string gives a group without a transform.
std::string Group(const std::string &transform, const std::string &content) {
  return "<dsp:grpSp><dsp:nvGrpSpPr><dsp:cNvPr id=\"0\" name=\"\"/><dsp:cNvGrpSpPr/></dsp:nvGrpSpPr><dsp:grpSpPr>" +
         transform + "</dsp:grpSpPr>" + content + "</dsp:grpSp>";
}

// The arguments run offset, extent, child offset, child extent, and are written as given, with no
// unit conversion.
std::string Xfrm(int x, int y, int cx, int cy, int chx, int chy, int chcx, int chcy) {
  auto n = [](int v) { return std::to_string(v); };
  return "<a:xfrm><a:off x=\"" + n(x) + "\" y=\"" + n(y) + "\"/><a:ext cx=\"" + n(cx) + "\" cy=\"" + n(cy) +
         "\"/><a:chOff x=\"" + n(chx) + "\" y=\"" + n(chy) + "\"/><a:chExt cx=\"" + n(chcx) + "\" cy=\"" + n(chcy) +
         "\"/></a:xfrm>";
}

// A diagram whose drawing is `drawing`, read with a solid red data-model
// background.
struct Drawn {
  // Construction also parses, so a test only has to check status before it looks at doc.
  explicit Drawn(const std::string &drawing, const std::string &theme = "", uint32_t appVersion = 0)
      : doc(Parts(drawing), theme) {
    // The version has to be in the context before parse() runs, because the text insets read from
    // a drawing differ between versions 14 and 16.
    Oa12SetAppVersion(appVersion, doc.context());
    status = doc.parse();
  }
  // Static because it runs in the initializer list, before doc has been built.
  static DiagramParts Parts(const std::string &drawing) {
    DiagramParts parts;
    // One point and a red background act as markers: after parsing, the point count and the
    // background colour show whether the definition or the drawing won.
    parts.data = DataPart(
        "<dgm:ptLst><dgm:pt modelId=\"1\"/></dgm:ptLst>"
        "<dgm:bg><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></dgm:bg>");
    parts.drawing = drawing;
    return parts;
  }
  bool used() const { return (doc.record.flags & OA12_DIAGRAM_DRAWING) != 0; }
  DiagramDoc doc;
  // Differs from the 0 the tests expect, until the constructor stores the result of parse().
  int16_t status = -1;
};

TEST(DiagramDrawing, GroupsAndTheShapesTheyHold) {
  const std::string sp = DrawingSp("rect", 0, 0, 635, 635);
  // Group 0 is the shape tree itself. In document order the shapes are two rectangles (0 and 1),
  // the rectangle in the first nested group (2) and the ellipse (3).
  Drawn d(DrawingPart(sp + sp + Group("", sp) + Group("", "") + DrawingSp("ellipse", 0, 0, 635, 635)));
  ASSERT_EQ(d.status, 0);
  ASSERT_TRUE(d.used());
  ASSERT_EQ(d.doc.record.drawingGroups.count, 3u);
  ASSERT_EQ(d.doc.record.drawingShapes.count, 4u);
  // A parent of -1 marks the tree, and -1 for first and last marks a group without shapes. The
  // tree's range 0 to 3 also spans shape 2, which belongs to group 1, so a range alone does not
  // prove direct membership.
  const struct { int32_t parent, first, last; } groups[] = {{-1, 0, 3}, {0, 2, 2}, {0, -1, -1}};
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(d.doc.group(i).parent, groups[i].parent) << i;
    EXPECT_EQ(d.doc.group(i).first, groups[i].first) << i;
    EXPECT_EQ(d.doc.group(i).last, groups[i].last) << i;
  }
  // For a drawing shape, twipsFlag holds the index of the group that directly contains it. This is
  // what tells shape 2 apart from its neighbours in the tree's range.
  const uint32_t within[] = {0, 0, 1, 0};
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(d.doc.shape(i).twipsFlag, within[i]) << i;
  EXPECT_EQ(d.doc.shape(3).shapeKind, 64u);  // ellipse
}

// A group directly in the tree places itself in the drawing in twips; its
// child space, and every value of deeper groups, stays in EMU.
TEST(DiagramDrawing, GroupTransformUnits) {
  // The inner group repeats the outer group's offset and extent numbers, so a difference in the
  // results can only come from the depth of the group. One twip is 635 EMU.
  const std::string inner = Group(Xfrm(635, 1270, 6350, 6350, 0, 0, 6350, 6350), DrawingSp("rect", 0, 0, 10, 10));
  // The groups are the tree (0), the outer group (1), the inner one (2) and the second top-level
  // group (3). The second one's transform string closes grpSpPr and opens another, giving that
  // group two property elements.
  Drawn d(DrawingPart(
      Group(Xfrm(635, 1270, 6350, 6350, 100, 200, 12700, 12700) + "<a:xfrm><a:off x=\"0\" y=\"0\"/></a:xfrm>", inner) +
      Group(Xfrm(635, 635, 635, 635, 0, 0, 0, 0) + "</dsp:grpSpPr><dsp:grpSpPr>" +
                Xfrm(6350, 6350, 6350, 6350, 0, 0, 0, 0),
            DrawingSp("rect", 0, 0, 10, 10))));
  ASSERT_EQ(d.status, 0);
  ASSERT_EQ(d.doc.record.drawingGroups.count, 4u);
  const Oa12Xfrm &outer = d.doc.group(1).xfrm, &nested = d.doc.group(2).xfrm, &second = d.doc.group(3).xfrm;
  // The last a:xfrm of the properties is taken, and converted once.
  EXPECT_EQ(outer.offX, 0);
  EXPECT_EQ(outer.offY, 0);
  // The last a:xfrm has no a:ext, so the extent of the first one survives: 6350 / 635 = 10.
  // Converting again at the second element would have brought it down to 0.
  EXPECT_EQ(outer.extCx, 10u);
  EXPECT_EQ(outer.extCy, 10u);
  // Child space is not divided: 100 would become 0 and 12700 would become 20 if it were.
  EXPECT_EQ(outer.chOffX, 100);
  EXPECT_EQ(outer.chExtCx, 12700u);
  // The same 635 that means one twip at the top level stays 635 here.
  EXPECT_EQ(nested.offX, 635);
  EXPECT_EQ(nested.offY, 1270);
  EXPECT_EQ(nested.extCx, 6350u);
  // A second grpSpPr of a group is passed over.
  EXPECT_EQ(second.offX, 1);
  // 635 EMU from the first grpSpPr gives 1; the 6350 in the second would have given 10.
  EXPECT_EQ(second.extCx, 1u);
  EXPECT_EQ(d.doc.shape(0).twipsFlag, 2u);
}

// At version 14 the insets of a bodyPr are lost when txXfrm follows txBody, but kept when txXfrm
// comes first. At version 16 they are kept in the order that loses them at 14.
TEST(DiagramDrawing, TextMarksAndVersion14Insets) {
  const std::string body =
      "<dsp:txBody><a:bodyPr lIns=\"1000\" tIns=\"2000\"/><a:p><a:r><a:t>x</a:t></a:r></a:p>"
      "</dsp:txBody>";
  const std::string xfrm =
      "<dsp:txXfrm rot=\"5400000\"><a:off x=\"1\" y=\"2\"/><a:ext cx=\"3\" cy=\"4\"/></dsp:txXfrm>";
  const struct {
    std::string content;
    uint32_t version;
    int32_t left, top;
  } cases[] = {{body + xfrm, 14, 0, 0}, {xfrm + body, 14, 1000, 2000}, {body + xfrm, 16, 1000, 2000}};
  for (const auto &c : cases) {
    Drawn d(DrawingPart(DrawingSp("rect", 0, 0, 10, 10, "", c.content)), "", c.version);
    ASSERT_EQ(d.status, 0);
    const Oa12Shape &s = d.doc.shape(0);
    // Comparing the masked value with both flags requires both to be set; a nonzero test would
    // pass with just one.
    EXPECT_EQ(s.textBody.textFlags & (OA12_TEXT_DIAGRAM | OA12_TEXT_OWN_XFRM), OA12_TEXT_DIAGRAM | OA12_TEXT_OWN_XFRM);
    EXPECT_NE(s.shapeFlags & OA12_SHAPE_TEXT, 0u);
    // The rotation is kept in 60000ths of a degree, so 5400000 is 90 degrees.
    EXPECT_EQ(s.textBody.textXfrm.rot, 5400000);
    EXPECT_EQ(s.textBody.leftInset, c.left) << c.version;
    EXPECT_EQ(s.textBody.topInset, c.top) << c.version;
  }
}

// Connectors and pictures are drawing shapes too; a picture's relationship
// is the drawing part's.
TEST(DiagramDrawing, ConnectorsAndPictures) {
  DiagramParts parts;
  parts.drawing = DrawingPart(
      "<dsp:cxnSp><dsp:nvCxnSpPr/><dsp:spPr><a:prstGeom prst=\"line\"/></dsp:spPr><dsp:style><a:lnRef idx=\"1\"/>"
      "</dsp:style></dsp:cxnSp><dsp:pic><dsp:nvPicPr><dsp:cNvPr id=\"7\" name=\"Picture\"/></dsp:nvPicPr>"
      "<dsp:blipFill><a:blip r:embed=\"rId1\"/><a:stretch/></dsp:blipFill><dsp:spPr><a:prstGeom prst=\"rect\"/>"
      "</dsp:spPr></dsp:pic>");
  // Both parts use the id rId1 for different files, so the bytes found reveal whose relationships
  // resolved the picture.
  parts.drawingRels = {{"rId1", "image", "../media/drawing.png"}};
  parts.dataRels = {{"rId1", "image", "../media/data.png"}};
  parts.more = {{"ppt/media/drawing.png", "DRAWING"}, {"ppt/media/data.png", "DATA"}};
  DiagramDoc d(parts);
  ASSERT_EQ(d.parse(), 0);
  ASSERT_EQ(d.record.drawingShapes.count, 2u);
  EXPECT_EQ(d.shape(0).shapeKind, 121u);  // line
  const Oa12Shape &picture = d.shape(1);
  EXPECT_EQ(picture.shapeId, 7u);
  ASSERT_NE(picture.shapeFlags & OA12_SHAPE_PICTURE, 0u);
  // The kind is asserted first because it decides which type the detail behind the handle may be
  // cast to.
  ASSERT_EQ(picture.pictureFill.fillKind, OA12_FILL_BLIP);
  const auto *blip = static_cast<const Oa12BlipFill *>(SYSNativeLock(picture.pictureFill.fillDetail));
  ASSERT_NE(blip, nullptr);
  // The blip gives its image as a start and length within the document's bytes.
  EXPECT_EQ(d.bytes().substr(blip->rangeStart, blip->rangeLength), "DRAWING");
  SYSNativeUnlock(picture.pictureFill.fillDetail);
}

// A drawing without a shape, or one that fails, leaves the definition and
// its background; the first shape tree is the only one read.
TEST(DiagramDrawing, WhenTheDrawingIsNotUsed) {
  // Parsing succeeds with status 0 in every case, so a drawing that cannot be used is not an error
  // for the diagram. Shapes read before a failure still count: the nested sp case reports one
  // shape although the drawing is unused.
  const struct {
    const char *what;
    std::string drawing;
    int16_t status;
    bool used;
    uint32_t shapes;
  } cases[] = {
      {"graphic frame only", DrawingPart("<dsp:graphicFrame/>"), 0, false, 0},
      {"nested sp", DrawingPart(DrawingSp("rect", 0, 0, 1, 1) + "<dsp:sp><dsp:sp/></dsp:sp>"), 0, false, 1},
      {"repeated root", DrawingPart(DrawingSp("rect", 0, 0, 1, 1), "<dsp:drawing/>"), 0, false, 1},
      {"failing background",
       DrawingPart(DrawingSp("rect", 0, 0, 1, 1),
                   "<dsp:bg><dsp:bgPr><a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"00FF00\"/></a:gs>"
                   "</a:gsLst></a:gradFill><dsp:bgPr/></dsp:bgPr></dsp:bg>"),
       0, false, 1},
      {"second tree",
       DrawingPart(DrawingSp("rect", 0, 0, 1, 1),
                   "<dsp:spTree>" + DrawingSp("rect", 0, 0, 1, 1) + "<dsp:grpSp/></dsp:spTree>"),
       0, true, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    Drawn d(c.drawing);
    EXPECT_EQ(d.status, c.status);
    EXPECT_EQ(d.used(), c.used);
    EXPECT_EQ(d.doc.record.drawingShapes.count, c.shapes);
    // Using the drawing drops the definition's single point; otherwise the point remains.
    EXPECT_EQ(d.doc.record.points.count, c.used ? 0u : 1u);
    // Colours are stored with red in the low byte, so FF0000 reads back as 0x0000FF. The failing
    // background must not leave its green behind either.
    EXPECT_EQ(d.doc.record.background.fillColor.colorValue, 0x0000FFu);
    EXPECT_NE(d.doc.record.flags & OA12_DIAGRAM_BACKGROUND, 0u);
    if (c.used) {
      // The second tree and the grpSp inside it would each have added a group.
      EXPECT_EQ(d.doc.record.drawingGroups.count, 1u);
    }
  }
}

// Each style list has one fill that takes the colour of the reference, so idx 1 and 1001 are the
// only indexes that reach an entry.
const std::string kTheme =
    "<a:theme><a:themeElements><a:clrScheme name=\"C\"><a:accent2><a:srgbClr val=\"C0504D\"/></a:accent2>"
    "</a:clrScheme><a:fmtScheme name=\"M\"><a:fillStyleLst><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>"
    "</a:fillStyleLst><a:bgFillStyleLst><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>"
    "</a:bgFillStyleLst></a:fmtScheme></a:themeElements></a:theme>";

// The drawing's background replaces the data model's when it gives a fill.
TEST(DiagramDrawing, Backgrounds) {
  const std::string shape = DrawingSp("rect", 0, 0, 1, 1);
  // A colour of 0x0000FF means the data model's red was kept, as for an index that is missing,
  // negative or past the list, and for a noFill in bgPr. By contrast, idx 0 does replace it with
  // no fill. A scheme colour stays a slot reference instead of becoming the theme's RGB value. In
  // the last case the gradient keeps its kind and takes its fill colour from the reference, 010203
  // stored as 0x030201.
  const struct {
    const char *what;
    std::string bg;
    uint32_t kind;
    uint32_t colour;
  } cases[] = {
      {"reference to a background fill", "<dsp:bgRef idx=\"1001\"><a:schemeClr val=\"accent2\"/></dsp:bgRef>",
       OA12_FILL_SOLID, OA12_COLOR_SCHEME | OA12_SLOT_ACCENT2},
      {"reference to a fill", "<dsp:bgRef idx=\"1\"><a:srgbClr val=\"010203\"/></dsp:bgRef>", OA12_FILL_SOLID,
       0x030201},
      {"no fill", "<dsp:bgRef idx=\"0\"/>", OA12_FILL_NONE, 0},
      {"out of the list", "<dsp:bgRef idx=\"1002\"><a:srgbClr val=\"010203\"/></dsp:bgRef>", OA12_FILL_SOLID, 0x0000FF},
      {"negative", "<dsp:bgRef idx=\"-1\"/>", OA12_FILL_SOLID, 0x0000FF},
      {"without idx", "<dsp:bgRef><a:srgbClr val=\"010203\"/></dsp:bgRef>", OA12_FILL_SOLID, 0x0000FF},
      {"only no fill", "<dsp:bgPr><a:noFill/><a:effectLst/></dsp:bgPr>", OA12_FILL_SOLID, 0x0000FF},
      {"own fill", "<dsp:bgPr><a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill></dsp:bgPr>", OA12_FILL_SOLID,
       0x00FF00},
      {"own fill completed by a reference",
       "<dsp:bgPr><a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"00FF00\"/></a:gs></a:gsLst></a:gradFill>"
       "</dsp:bgPr><dsp:bgRef idx=\"1\"><a:srgbClr val=\"010203\"/></dsp:bgRef>",
       OA12_FILL_GRADIENT, 0x030201},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    Drawn d(DrawingPart(shape, "<dsp:bg>" + c.bg + "</dsp:bg>"), kTheme);
    ASSERT_EQ(d.status, 0);
    EXPECT_EQ(d.doc.record.background.fillKind, c.kind);
    if (c.kind != OA12_FILL_NONE) {
      EXPECT_EQ(d.doc.record.background.fillColor.colorValue, c.colour);
    }
    // The flag is set even when the resulting fill is none.
    EXPECT_NE(d.doc.record.flags & OA12_DIAGRAM_BACKGROUND, 0u);
  }
  // A bgRef inside a bgRef fails the drawing as a whole, not just its background.
  Drawn nested(DrawingPart(shape, "<dsp:bg><dsp:bgRef idx=\"1\"><dsp:bgRef/></dsp:bgRef></dsp:bg>"), kTheme);
  EXPECT_FALSE(nested.used());
}

}  // namespace
