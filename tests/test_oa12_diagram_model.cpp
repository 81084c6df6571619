// A diagram's data model: model ids, points with their prSet, connections,
// the background, the outline and the extension that names the drawing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "oa12_diagram.h"
#include "oa12_fill.h"
#include "support_diagram.h"
#include "support_wide.h"

namespace {

// The count includes the closing zero, so even an empty string arrives as one unit and counts as a
// value to read, unlike the count of 0 at the end of ModelIds. The preset 99 makes an answer that
// left the kind alone fail its comparison.
Oa12DiagramModelId Id(const std::u16string &value) {
  Oa12DiagramModelId id{};
  id.kind = 99;  // every answer sets the kind
  Oa12ParseDiagramModelId(&id, reinterpret_cast<const uint16_t *>(value.c_str()),
                          static_cast<uint32_t>(value.size() + 1));
  return id;
}

// Reads up to the first zero unit, so the field must be terminated.
std::u16string Text(const uint16_t *units) {
  return reinterpret_cast<const char16_t *>(units);
}

TEST(DiagramModel, ModelIds) {
  const Oa12DiagramModelId guid = Id(u"{6B75AEA0-469E-42BA-9B81-3A0807E17FCA}");
  EXPECT_EQ(guid.kind, OA12_DIAGRAM_ID_GUID);
  // The bytes stand in the order of the text, two digits each: 469E gives 0x46, 0x9E. The first
  // three groups are not swapped as they would be in a little-endian GUID structure in memory.
  const uint8_t bytes[16] = {0x6B, 0x75, 0xAE, 0xA0, 0x46, 0x9E, 0x42, 0xBA,
                             0x9B, 0x81, 0x3A, 0x08, 0x07, 0xE1, 0x7F, 0xCA};
  EXPECT_EQ(std::vector<uint8_t>(guid.guid, guid.guid + 16), std::vector<uint8_t>(bytes, bytes + 16));
  const Oa12DiagramModelId lower = Id(u"{6b75aea0-469e-42ba-9b81-3a0807e17fca}");
  EXPECT_EQ(lower.kind, OA12_DIAGRAM_ID_GUID);
  EXPECT_EQ(std::vector<uint8_t>(lower.guid, lower.guid + 16), std::vector<uint8_t>(bytes, bytes + 16));

  // The refused GUIDs each differ from the good one in a single unit: the closing brace, the last
  // digit or a dash. A refused value has kind NONE and empty text, while a decimal that is too
  // long is cut, not refused: 50 nines keep 47.
  const struct {
    std::u16string value;
    uint32_t kind;
    std::u16string text;
  } cases[] = {
      {u"7", OA12_DIAGRAM_ID_DECIMAL, u"7"},
      // xsd:int as written: negative ids name points too.
      {u"-7", OA12_DIAGRAM_ID_DECIMAL, u"-7"},
      {u"-", OA12_DIAGRAM_ID_NONE, u""},
      {u"--7", OA12_DIAGRAM_ID_NONE, u""},
      {u"7a", OA12_DIAGRAM_ID_NONE, u""},
      {u"{7}", OA12_DIAGRAM_ID_NONE, u""},
      {u"", OA12_DIAGRAM_ID_NONE, u""},
      {u"{6B75AEA0-469E-42BA-9B81-3A0807E17FCA)", OA12_DIAGRAM_ID_NONE, u""},
      {u"{6B75AEA0-469E-42BA-9B81-3A0807E17FCG}", OA12_DIAGRAM_ID_NONE, u""},
      {u"{6B75AEA0+469E-42BA-9B81-3A0807E17FCA}", OA12_DIAGRAM_ID_NONE, u""},
      {std::u16string(50, u'9'), OA12_DIAGRAM_ID_DECIMAL, std::u16string(47, u'9')},
  };
  for (const auto &c : cases) {
    const Oa12DiagramModelId id = Id(c.value);
    EXPECT_EQ(id.kind, c.kind) << narrow(c.value);
    EXPECT_EQ(Text(id.text), c.text) << narrow(c.value);
  }
  // Nothing to read: nothing changes.
  Oa12DiagramModelId untouched{};
  // Null comes with a count of 3 and a real string with a count of 0, so each condition is tested
  // alone. The 5 would show any reset of the record.
  untouched.kind = 5;
  Oa12ParseDiagramModelId(&untouched, nullptr, 3);
  Oa12ParseDiagramModelId(&untouched, W(u"7"), 0);
  EXPECT_EQ(untouched.kind, 5u);
}

// The index is not checked, so a test asserts the count before it calls this.
const Oa12DiagramPoint &Point(const Oa12DiagramRecord &d, uint32_t i) {
  return static_cast<const Oa12DiagramPoint *>(d.points.items)[i];
}
const Oa12DiagramConnection &Connection(const Oa12DiagramRecord &d, uint32_t i) {
  return static_cast<const Oa12DiagramConnection *>(d.connections.items)[i];
}

// A data model read with the other parts, without a drawing.
struct Model {
  // The document is built and parsed in the constructor, so a test finds both the record and the
  // status ready. The record lives in doc, and references into it hold only as long as the Model
  // does.
  explicit Model(const std::string &body, const std::string &relId = "rIdDr", const std::string &theme = "")
      : doc(Parts(body, relId), theme) {
    status = doc.parse();
  }
  // Static because it runs while doc is being initialised, before the Model is complete. The
  // drawing is cleared because a diagram read with a drawn shape gives up its points and labels,
  // which are what these tests look at.
  static DiagramParts Parts(const std::string &body, const std::string &relId) {
    DiagramParts parts;
    parts.data = relId == "raw" ? body : DataPart(body, relId);
    parts.drawing.clear();
    return parts;
  }
  DiagramDoc doc;
  // Neither 0 nor 9, so it can't be taken for a result of the parse.
  int16_t status = -1;
};

TEST(DiagramModel, PointsAndTheirPresentationProperties) {
  Model m(
      "<dgm:ptLst>"
      "<dgm:pt modelId=\"1\"/>"
      "<dgm:pt modelId=\"2\" type=\"doc\"><dgm:prSet presName=\"not kept\"/></dgm:pt>"
      "<dgm:pt modelId=\"3\" type=\"pres\"><dgm:prSet presAssocID=\"1\" presName=\"rect1\" "
      "presStyleLbl=\"node1\" presStyleIdx=\"0\" presStyleCnt=\"-3\" custFlipHor=\"0\" custAng=\"-60000\" "
      "custSzY=\"12a\" loTypeId=\"x\"><dgm:presLayoutVars/><dgm:style><a:lnRef idx=\"0\"/></dgm:style>"
      "</dgm:prSet><dgm:spPr><a:prstGeom prst=\"ellipse\"/></dgm:spPr></dgm:pt>"
      "<dgm:pt type=\"other\"/>"
      "<dgm:pt modelId=\"5\"><dgm:t><a:bodyPr/><a:p><a:r><a:t>text</a:t></a:r></a:p></dgm:t></dgm:pt>"
      "</dgm:ptLst>");
  ASSERT_EQ(m.status, 0);
  const Oa12DiagramRecord &d = m.doc.record;
  ASSERT_EQ(d.points.count, 5u);
  // A point without a type is a node, while the unknown type of the fourth point gives 0.
  const Oa12DiagramPoint &node = Point(d, 0), &doc = Point(d, 1), &pres = Point(d, 2);
  EXPECT_EQ(node.type, OA12_DIAGRAM_PT_NODE);
  // Object ids are taken in document order, one for each point here.
  EXPECT_EQ(node.objectId + 1, doc.objectId);
  // A missing number reads as -1, which keeps it apart from a written 0 such as the presStyleIdx
  // of the third point.
  EXPECT_EQ(node.parOfOrder, -1);
  EXPECT_EQ(node.presAssocObjectId, -1);
  EXPECT_EQ(node.presStyleCnt, -1);
  EXPECT_EQ(doc.type, OA12_DIAGRAM_PT_DOC);
  EXPECT_EQ(Text(doc.presName), u"");
  EXPECT_EQ(pres.type, OA12_DIAGRAM_PT_PRES);
  EXPECT_EQ(Text(pres.presName), u"rect1");
  EXPECT_EQ(Text(pres.presStyleLbl), u"node1");
  EXPECT_EQ(pres.presAssocID.kind, OA12_DIAGRAM_ID_DECIMAL);
  EXPECT_EQ(pres.presStyleIdx, 0);
  EXPECT_EQ(pres.presStyleCnt, -3);
  // A flag says that the attribute was written, not that it is on: custFlipHor="0" sets its flag
  // too.
  EXPECT_EQ(pres.customFlags, OA12_DIAGRAM_CUST_ANG | OA12_DIAGRAM_CUST_FLIPHOR | OA12_DIAGRAM_CUST_SZY);
  EXPECT_EQ(pres.custAng, -60000);
  // The number ends at the first unit that is no digit, so "12a" gives 12 and is not an error.
  EXPECT_EQ(pres.custSzY, 12);
  EXPECT_EQ(pres.shape.shapeKind, 64u);  // ellipse
  EXPECT_EQ(Point(d, 3).type, 0u);
  EXPECT_EQ(Point(d, 3).modelId.kind, OA12_DIAGRAM_ID_NONE);
  // The text is the definition output's to send: no text-present mark.
  const Oa12Shape &text = Point(d, 4).shape;
  EXPECT_EQ(text.textBody.paragraphs.count, 1u);
  EXPECT_NE(text.textBody.textFlags & OA12_TEXT_HAS_TEXT, 0u);
  EXPECT_EQ(text.shapeFlags & OA12_SHAPE_TEXT, 0u);

  // A point inside a point is malformed and ends the read with 9.
  Model nested("<dgm:ptLst><dgm:pt><dgm:pt/></dgm:pt></dgm:ptLst>");
  EXPECT_EQ(nested.status, 9);
  EXPECT_EQ(nested.doc.record.points.count, 1u);  // what was read stays
}

TEST(DiagramModel, Connections) {
  Model m(
      "<dgm:cxnLst>"
      "<dgm:cxn modelId=\"9\" srcId=\"1\" destId=\"{6B75AEA0-469E-42BA-9B81-3A0807E17FCA}\" srcOrd=\"2\" "
      "parTransId=\"-4\" sibTransId=\"5\"/>"
      "<dgm:cxn type=\"presOf\" srcId=\"1\" destId=\"2\" destOrd=\" 7\"><dgm:extLst/></dgm:cxn>"
      "<dgm:cxn type=\"presParOf\" srcId=\"1\" destId=\"2\"/>"
      "<dgm:cxn srcId=\"1\" destId=\"2\" type=\"presParOf\"/>"
      "</dgm:cxnLst>");
  ASSERT_EQ(m.status, 0);
  const Oa12DiagramRecord &d = m.doc.record;
  ASSERT_EQ(d.connections.count, 4u);
  // Without a type the connection is a parOf, and the destOrd it leaves out is -1.
  const Oa12DiagramConnection &parOf = Connection(d, 0);
  EXPECT_EQ(parOf.type, OA12_DIAGRAM_CXN_PAROF);
  EXPECT_EQ(parOf.srcOrd, 2);
  EXPECT_EQ(parOf.destOrd, -1);
  EXPECT_EQ(parOf.destId.kind, OA12_DIAGRAM_ID_GUID);
  EXPECT_EQ(Text(parOf.parTransId.text), u"-4");
  EXPECT_EQ(parOf.sibTransId.kind, OA12_DIAGRAM_ID_DECIMAL);
  EXPECT_EQ(Connection(d, 1).type, OA12_DIAGRAM_CXN_PRESOF);
  // The space before the 7 is skipped.
  EXPECT_EQ(Connection(d, 1).destOrd, 7);
  // An unknown type ends the walk: what comes after it is not read.
  EXPECT_EQ(Connection(d, 2).type, 0u);
  // The last two connections differ only in attribute order. With the type first neither id is
  // read; with the type last both were already taken.
  EXPECT_EQ(Connection(d, 2).srcId.kind, OA12_DIAGRAM_ID_NONE);
  EXPECT_EQ(Connection(d, 3).type, 0u);
  EXPECT_EQ(Connection(d, 3).destId.kind, OA12_DIAGRAM_ID_DECIMAL);
}

TEST(DiagramModel, BackgroundAndOutline) {
  Model effects("<dgm:bg><a:effectLst/></dgm:bg>");
  ASSERT_EQ(effects.status, 0);
  // An effect list is no fill, yet the flag is set: it tells that a background was given, even one
  // that paints nothing.
  EXPECT_EQ(effects.doc.record.background.fillKind, OA12_FILL_NONE);
  EXPECT_NE(effects.doc.record.flags & OA12_DIAGRAM_BACKGROUND, 0u);

  // A second dgm:bg starts over, freeing the first one's gradient (the
  // sanitizer build sees a leak otherwise).
  Model twice(
      "<dgm:bg><a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"FF0000\"/></a:gs></a:gsLst>"
      "</a:gradFill></dgm:bg><dgm:bg/>");
  ASSERT_EQ(twice.status, 0);
  EXPECT_EQ(twice.doc.record.background.fillKind, OA12_FILL_NONE);
  EXPECT_EQ(twice.doc.record.background.fillDetail, 0u);

  Model solid(
      "<dgm:bg><a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill></dgm:bg>"
      "<dgm:whole><a:ln w=\"12700\"><a:solidFill><a:srgbClr val=\"0000FF\"/></a:solidFill></a:ln></dgm:whole>");
  ASSERT_EQ(solid.status, 0);
  EXPECT_EQ(solid.doc.record.background.fillKind, OA12_FILL_SOLID);
  // Green is the same number whether red or blue is the low byte. The red in AllPartsWithADrawing,
  // 0x000000FF, shows that red is the low one.
  EXPECT_EQ(solid.doc.record.background.fillColor.colorValue, 0x00FF00u);
  EXPECT_NE(solid.doc.record.flags & OA12_DIAGRAM_OUTLINE, 0u);
  EXPECT_NE(solid.doc.record.wholeLine.lineFlags & OA12_LINEF_WIDTH, 0u);

  Model nested("<dgm:bg><dgm:bg/></dgm:bg>");
  EXPECT_EQ(nested.status, 9);
  // Unlike a point, which is kept once begun, a background that fails inside does not set its
  // flag.
  EXPECT_EQ(nested.doc.record.flags & OA12_DIAGRAM_BACKGROUND, 0u);
}

TEST(DiagramModel, DrawingExtension) {
  const std::string ext = "<a:ext uri=\"http://schemas.microsoft.com/office/drawing/2008/diagram\">";
  // One letter longer than the real uri, so a comparison by prefix would wrongly accept it.
  const std::string other = "<a:ext uri=\"http://schemas.microsoft.com/office/drawing/2008/diagramx\">";
  // The mark set by the matching uri outlives its ext and is not cleared by one without a uri. A
  // relationship id has room for 46 units; with 47 it is dropped whole, not cut as a long model id
  // is.
  const struct {
    const char *what;
    std::string extLst;
    std::u16string relId;
  } cases[] = {
      {"named", ext + "<dsp:dataModelExt relId=\"rIdDr\"/></a:ext>", u"rIdDr"},
      {"first wins", ext + "<dsp:dataModelExt relId=\"a\"/><dsp:dataModelExt relId=\"b\"/></a:ext>", u"a"},
      {"without relId", ext + "<dsp:dataModelExt minVer=\"x\"/></a:ext>", u""},
      {"another uri", other + "<dsp:dataModelExt relId=\"rIdDr\"/></a:ext>", u""},
      {"outside an ext", "<dsp:dataModelExt relId=\"rIdDr\"/>", u""},
      {"ext without uri", "<a:ext><dsp:dataModelExt relId=\"rIdDr\"/></a:ext>", u""},
      {"mark lasts", ext + "</a:ext><a:ext><dsp:dataModelExt relId=\"later\"/></a:ext>", u"later"},
      {"46 units", ext + "<dsp:dataModelExt relId=\"" + std::string(46, 'r') + "\"/></a:ext>",
       std::u16string(46, u'r')},
      {"47 units", ext + "<dsp:dataModelExt relId=\"" + std::string(47, 'r') + "\"/></a:ext>", u""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    Model m("<dgm:extLst>" + c.extLst + "</dgm:extLst>", "");
    ASSERT_EQ(m.status, 0);
    EXPECT_EQ(Text(m.doc.record.drawingRelId), c.relId);
  }
  // A drawing relationship that names no part: the definition is read, the
  // drawing is not.
  DiagramParts parts;
  parts.data = DataPart("", "rIdNone");
  DiagramDoc missing(parts);
  EXPECT_EQ(missing.parse(), 0);
  // Masking both flags and comparing with one proves that the definition is there and that the
  // drawing is not.
  EXPECT_EQ(missing.record.flags & (OA12_DIAGRAM_DEFINITION | OA12_DIAGRAM_DRAWING), OA12_DIAGRAM_DEFINITION);
}

}  // namespace
