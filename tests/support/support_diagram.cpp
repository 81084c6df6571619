/*
 * Builds the parts of a diagram as XML text, packs them into a one-slide package, and runs the
 * library's diagram reader and output on it. The part functions wrap a body in its root element,
 * DiagramParts holds one text per part, and AddDiagramParts stores them under the names
 * DiagramRels points at. DiagramDoc opens such a package beside a small document holding
 * dgm:relIds; parse() fills its record, which OutputDiagramStep then sends to the host. Both steps
 * check that the context comes back as it was.
 */
#include "support_diagram.h"

#include <gtest/gtest.h>

#include <cstring>

#include "oa12_shape.h"
#include "oa12_theme.h"
#include "ut_mem.h"

const char kDiagramNamespaces[] =
    "xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\" "
    "xmlns:dsp=\"http://schemas.microsoft.com/office/drawing/2008/diagram\" "
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

namespace {

std::string Root(const std::string &element, const std::string &body, const std::string &attributes = "") {
  // The attributes follow the namespaces with nothing between, so they must bring their own
  // leading space, as LayoutPart's do. Nothing is escaped here; the body must already be XML.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<" + element + " " + kDiagramNamespaces +
         attributes + ">" + body + "</" + element + ">";
}

}  // namespace

std::string ColorsPart(const std::string &body) {
  return Root("dgm:colorsDef", body);
}

std::string QuickStylePart(const std::string &body) {
  return Root("dgm:styleDef", body);
}

std::string DataPart(const std::string &body, const std::string &relId) {
  const std::string ext = relId.empty()
                              ? ""
                              : "<dgm:extLst><a:ext uri=\"http://schemas.microsoft.com/office/drawing/2008/diagram\">"
                                "<dsp:dataModelExt relId=\"" +
                                    relId +
                                    "\" minVer=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\"/>"
                                    "</a:ext></dgm:extLst>";
  return Root("dgm:dataModel", body + ext);
}

std::string LayoutPart(const std::string &uniqueId, const std::string &body) {
  return Root("dgm:layoutDef", body, uniqueId.empty() ? "" : " uniqueId=\"" + uniqueId + "\"");
}

std::string DrawingPart(const std::string &tree, const std::string &extra) {
  return Root("dsp:drawing",
              "<dsp:spTree><dsp:nvGrpSpPr><dsp:cNvPr id=\"0\" name=\"\"/><dsp:cNvGrpSpPr/></dsp:nvGrpSpPr>"
              "<dsp:grpSpPr/>" +
                  tree + "</dsp:spTree>" + extra);
}

std::string DrawingSp(const std::string &geometry, int x, int y, int cx, int cy, const std::string &text,
                      const std::string &more) {
  std::string sp =
      "<dsp:sp modelId=\"{00000000-0000-0000-0000-000000000001}\"><dsp:nvSpPr><dsp:cNvPr id=\"0\" "
      "name=\"\"/><dsp:cNvSpPr/></dsp:nvSpPr><dsp:spPr><a:xfrm><a:off x=\"" +
      std::to_string(x) + "\" y=\"" + std::to_string(y) + "\"/><a:ext cx=\"" + std::to_string(cx) + "\" cy=\"" +
      std::to_string(cy) + "\"/></a:xfrm><a:prstGeom prst=\"" + geometry + "\"><a:avLst/></a:prstGeom></dsp:spPr>";
  if (!text.empty())
    sp += "<dsp:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:t>" + text + "</a:t></a:r></a:p></dsp:txBody>";
  return sp + more + "</dsp:sp>";
}

// A small complete diagram, so that a test need replace only the part it is about: document point
// 1 is joined to node 2 with the text "one", and the drawing shows that text in a square of 635000
// EMU, 1000 twips at 635 EMU each.
DiagramParts::DiagramParts()
    : colors(ColorsPart("<dgm:styleLbl name=\"node1\"><dgm:fillClrLst meth=\"repeat\"><a:schemeClr val=\"accent1\"/>"
                        "</dgm:fillClrLst><dgm:linClrLst><a:schemeClr val=\"lt1\"/></dgm:linClrLst></dgm:styleLbl>")),
      quickStyle(QuickStylePart("<dgm:styleLbl name=\"node1\"><dgm:style><a:lnRef idx=\"2\"/><a:fillRef idx=\"1\"/>"
                                "<a:effectRef idx=\"0\"/><a:fontRef idx=\"minor\"/></dgm:style></dgm:styleLbl>")),
      data(DataPart("<dgm:ptLst><dgm:pt modelId=\"1\" type=\"doc\"/><dgm:pt modelId=\"2\"><dgm:t><a:bodyPr/>"
                    "<a:p><a:r><a:t>one</a:t></a:r></a:p></dgm:t></dgm:pt></dgm:ptLst>"
                    "<dgm:cxnLst><dgm:cxn modelId=\"3\" srcId=\"1\" destId=\"2\" srcOrd=\"0\" destOrd=\"0\"/>"
                    "</dgm:cxnLst>")),
      layout(
          LayoutPart("urn:microsoft.com/office/officeart/2005/8/layout/default", "<dgm:layoutNode name=\"diagram\"/>")),
      drawing(DrawingPart(DrawingSp("rect", 0, 0, 635000, 635000, "one"))) {}

// The first four ids are those of the default DiagramParts::relIds; rIdDr is named instead by the
// extension that DataPart adds to the data model.
std::vector<qvtest::Rel> DiagramRels(const std::string &folder) {
  return {
      {"rIdDm", "diagramData", folder + "data1.xml"},
      {"rIdLo", "diagramLayout", folder + "layout1.xml"},
      {"rIdQs", "diagramQuickStyle", folder + "quickStyle1.xml"},
      {"rIdCs", "diagramColors", folder + "colors1.xml"},
      {"rIdDr", "http://schemas.microsoft.com/office/2007/relationships/diagramDrawing", folder + "drawing1.xml"},
  };
}

void AddDiagramParts(qvtest::ZipBuilder &zip, const std::string &folder, const DiagramParts &parts) {
  const std::pair<const char *, const std::string *> named[] = {{"colors1.xml", &parts.colors},
                                                                {"quickStyle1.xml", &parts.quickStyle},
                                                                {"data1.xml", &parts.data},
                                                                {"layout1.xml", &parts.layout},
                                                                {"drawing1.xml", &parts.drawing}};
  // A skipped part keeps its relationship from DiagramRels, which then leads to a name the archive
  // lacks.
  for (const auto &part : named)
    if (!part.second->empty()) zip.add(folder + part.first, *part.second);
  // These tests look only at the relationship lists, so a list is written even when its own part
  // was skipped.
  if (!parts.dataRels.empty()) zip.rels(folder + "_rels/data1.xml.rels", parts.dataRels);
  if (!parts.layoutRels.empty()) zip.rels(folder + "_rels/layout1.xml.rels", parts.layoutRels);
  if (!parts.drawingRels.empty()) zip.rels(folder + "_rels/drawing1.xml.rels", parts.drawingRels);
  for (const auto &part : parts.more) zip.stored(part.first, part.second);
}

std::string DiagramPresentation(const DiagramParts &parts, const std::string &after) {
  const std::string frame =
      "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"2\" name=\"Diagram\"/><p:cNvGraphicFramePr/><p:nvPr/>"
      "</p:nvGraphicFramePr><p:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"635000\" cy=\"635000\"/></p:xfrm>"
      "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\"><dgm:relIds " +
      std::string(kDiagramNamespaces) + " " + parts.relIds + "/></a:graphicData></a:graphic></p:graphicFrame>";
  qvtest::ZipBuilder zip;
  qvtest::addOneSlidePresentation(zip, frame + after);
  // From ppt/slides, "../diagrams/" is ppt/diagrams/, the folder the next call fills, so the two
  // paths must change together.
  zip.rels("ppt/slides/_rels/slide1.xml.rels", DiagramRels("../diagrams/"));
  AddDiagramParts(zip, "ppt/diagrams/", parts);
  return zip.finish();
}

DiagramDoc::DiagramDoc(const DiagramParts &parts, const std::string &theme) {
  package_ = std::make_unique<SlidePackage>(
      DiagramRels("../diagrams/"), [&](qvtest::ZipBuilder &zip) { AddDiagramParts(zip, "ppt/diagrams/", parts); });
  EXPECT_EQ(package_->slideStatus, 0);
  doc_ = std::make_unique<DrawingMLDoc>(theme + "<dgm:relIds " + kDiagramNamespaces + " " + parts.relIds + "/>");
  if (!theme.empty()) {
    // The theme and dgm:relIds are siblings under one root. Reading the root's start tag first
    // puts the reader in front of a:theme, and parse() later goes on from behind it.
    XmlTagRecord root{};
    EXPECT_EQ(doc_->next(&root), 0);
    const uint16_t name[] = {'t', 0};
    EXPECT_EQ(Oa12ParseTheme(doc_->reader(), name, context()), 0);
  }
  // The r: ids of dgm:relIds are looked up among the relationships of this part.
  Oa12SetPkgFile(package_->slide, context());
}

DiagramDoc::~DiagramDoc() {
  // The record is released while the context and the package still exist. The document goes before
  // the package because its context refers to the slide that the package closes.
  Oa12DestroyDiagram(&record);
  doc_.reset();
  package_.reset();
}

int16_t DiagramDoc::parse(uint32_t failAt, bool forGood) {
  XmlTagRecord tag{};
  // The element id alone does not settle the match, so the search goes on until the namespace
  // group fits too. The reader only moves forward, so a DiagramDoc can be parsed once.
  while (doc_->enterAny({44}, &tag) && tag.namespaceGroup != 0x140000) {
  }
  EXPECT_EQ(tag.namespaceGroup, 0x140000u) << "no dgm:relIds";
  // Taken with dgm:relIds already pushed by next(), so the check below expects the parser to leave
  // that entry on the stack.
  const int32_t depth = doc_->depth();
  Oa12Shape caller{};
  Oa12SetCurrentShape(&caller, context());
  // Armed right before the parse, so that opening the package and finding the tag do not count
  // towards failAt.
  if (forGood) {
    SYSNativeTestFailFrom(SYS_NATIVE_FAIL_ANY, failAt);
  } else {
    SYSNativeTestFailNth(SYS_NATIVE_FAIL_ANY, failAt);
  }
  const int16_t status = Oa12ParseDiagram(doc_->reader(), &record, context());
  // Zero switches the failures off before the checks and the later clean-up run.
  SYSNativeTestFailNth(SYS_NATIVE_FAIL_ANY, 0);
  EXPECT_EQ(doc_->depth(), depth) << "the tag stack is left as it was found";
  EXPECT_EQ(Oa12GetPkgFile(context()), package_->slide);
  EXPECT_EQ(Oa12GetCurrentShape(context()), &caller);
  // The shape is local to this call, so the context must not keep its address.
  Oa12SetCurrentShape(nullptr, context());
  return status;
}

void OutputDiagramStep(DiagramDoc &doc, Oa12Shape &frameShape) {
  Oa12Context *c = doc.context();
  frameShape.shapeKind = OA12_KIND_DIAGRAM;
  c->currentShape = &frameShape;
  c->outputState = OA12_OUTPUT_RUNNING;
  c->shapeFrame = Oa12ShapeFrame{OA12_KIND_DIAGRAM, 0, 0, 0, 100, 200, 1000, 500, 0, 0, 0, 0};
  // Copied after the frame is set up, for the byte comparison below: the output may change the
  // frame while it runs but has to restore it.
  const Oa12ShapeFrame frame = c->shapeFrame;
  Oa12OutputDiagram(&doc.record, c, &c->hostTable);
  EXPECT_EQ(c->currentShape, &frameShape);
  EXPECT_EQ(c->outputState, OA12_OUTPUT_RUNNING);
  EXPECT_EQ(std::memcmp(&c->shapeFrame, &frame, sizeof frame), 0);
}
