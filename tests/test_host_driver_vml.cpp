// The drivers cache legacy VML as a host does: the VML parts of sheets and
// slides, the w:pict and w:object blocks of documents, and the VML shapes
// that presentation OLE frames name; qvdump lists what they cached.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host_driver.h"
#include "host_driver_vml.h"
#include "host_files.h"
#include "oa12_records.h"
#include "support_paths.h"
#include "support_recorder.h"
#include "support_vml.h"
#include "support_zip.h"

namespace {

// Holds values copied out of one shapeRead call, so a test can check them after the drive has
// ended. vmlShape stays 0 unless the shape is an OLE frame with a kind block, so 0 means either
// the first VML shape or none, and legacy has to be checked along with it.
struct SeenShape {
  std::string part, element;
  uint32_t kind = 0;
  bool legacy = false;
  uint32_t vmlShape = 0;
};

// Turns what the driver reports into strings and copies that a test can compare once the walk is
// over. The vectors only grow, so a test that drives several packages must start each one with a
// fresh recorder.
class VmlRecording : public HostDriverObserver {
 public:
  void vmlShape(const HostVmlShape &s) override {
    // Gives "part index element id spid", with "-" for an id or spid the shape lacks. A header
    // picture with both reads "/xl/drawings/vmlDrawingHF.vml 0 shape LH _x0000_s2049".
    std::string line = s.part + " " + std::to_string(s.index) + " " + s.element + " " + (s.hasId ? s.id : "-") + " " +
                       (s.hasSpid ? s.spid : "-");
    // The anchored flag sits in the loop condition, so a shape without an anchor adds nothing.
    // Otherwise the first value follows a space and the other seven a comma, as in "
    // 1,15,0,2,3,15,4,16".
    for (int i = 0; s.anchored && i < 8; ++i) line += (i ? "," : " ") + std::to_string(s.anchor[i]);
    vml.push_back(line);
    // The whole record is kept beside its line because the read, done, status and control fields
    // do not appear in the string.
    read.push_back(s);
  }
  std::vector<HostVmlShape> read;
  void shapeRead(const HostShapeInfo &info, const Oa12Shape &shape) override {
    // The initialisers follow the order of the SeenShape fields. The legacy flag is set for a
    // shape of whatever kind that has a kind block, not just for OLE frames.
    SeenShape seen{info.part, info.element, shape.shapeKind, shape.kindBlock != 0, 0};
    // What the kind block holds depends on the shape kind, so it is read as an
    // Oa12LegacyDrawingRef only for an OLE shape with a nonzero handle. The index is copied out
    // between the lock and the unlock, as the pointer must not be used after that.
    if (shape.shapeKind == OA12_KIND_OLE && shape.kindBlock != 0) {
      const auto *ref = static_cast<const Oa12LegacyDrawingRef *>(SYSNativeLock(shape.kindBlock));
      seen.vmlShape = ref->vmlShapeIndex;
      SYSNativeUnlock(shape.kindBlock);
    }
    shapes.push_back(seen);
  }
  void problem(const std::string &part, const std::string &what, int16_t status) override {
    // The status goes at the end, so a whole entry can be compared as one string, as in
    // "/xl/drawings/broken.vml: the VML drawing cannot be cached -1".
    problems.push_back(part + ": " + what + " " + std::to_string(status));
  }
  std::vector<std::string> vml, problems;
  std::vector<SeenShape> shapes;
};

// Gives each test an initialised context tied to the recording host, and an observer. Tests look
// at the driver's work from two sides: seen holds what the observer was told, and host holds the
// calls that reached the host table.
class HostDriverVml : public RecordingHostTest {
 protected:
  void SetUp() override { ASSERT_EQ(Oa12InitFunc(&context, 1, host.table(), host.word1(), host.word2()), 0); }
  // The context was initialised with the host's table and words, so it is released first, before
  // the base class ends its own part of the test.
  void TearDown() override {
    Oa12DeInit(&context);
    RecordingHostTest::TearDown();
  }
  // Opens the package, walks it and hands back the walk's status for the test to assert. The
  // package lives only as long as this call, so whatever a test checks later has to be in seen or
  // in the host's recorded calls.
  int16_t drive(const std::string &bytes) {
    qvtest::OpenedPackage package(bytes);
    EXPECT_EQ(package.status, 0);
    const int16_t status = HostDrivePackage(package.root, &context, &seen);
    // The VML state is gone with the walk, and the context no longer names it.
    EXPECT_EQ(context.vmlHandle, nullptr);
    EXPECT_EQ(context.callback, nullptr);
    return status;
  }
  Oa12Context context{};
  VmlRecording seen;
};

// Two notes, each with its own cell anchor. The shapetype is a template and takes no index, so
// _x0000_s1025 is shape 0. The second note stands inside a conditional block and is still expected
// as shape 1.
const char kNote[] =
    "<v:shapetype id=\"_x0000_t202\" coordsize=\"21600,21600\" o:spt=\"202\" path=\"m,l,21600r21600,l21600,xe\"/>"
    "<v:shape id=\"_x0000_s1025\" type=\"#_x0000_t202\" style='position:absolute;margin-left:59.25pt;"
    "margin-top:1.5pt;width:108pt;height:59.25pt;z-index:1;visibility:hidden'><v:textbox>"
    "<div style='text-align:left'><font face=\"Tahoma\" size=\"8\" color=\"auto\"><b>Author:</b></font>"
    "<font face=\"Tahoma\" size=\"8\" color=\"auto\"><br>A note</font></div></v:textbox>"
    "<x:ClientData ObjectType=\"Note\"><x:MoveWithCells/><x:Anchor>1, 15, 0, 2, 3, 15, 4, 16</x:Anchor>"
    "<x:Row>0</x:Row><x:Column>0</x:Column></x:ClientData></v:shape>"
    "<![if !supportAnnotations]><v:shape id=\"_x0000_s1026\" type=\"#_x0000_t202\"><x:ClientData ObjectType=\"Note\">"
    "<x:Anchor>2, 15, 5, 2, 4, 15, 9, 16</x:Anchor></x:ClientData></v:shape><![endif]>";

// Three sheets yield three cached shapes: two from the notes drawing and one from the header
// pictures. Sheet 3 reaches the notes drawing under another relationship id, rId7, and must add no
// second copy, so a part counts as cached by its own name and not by the relationship that leads
// to it.
TEST_F(HostDriverVml, EachSheetsVmlDrawingsAreCachedOnce) {
  qvtest::ZipBuilder zip;
  zip.rels("_rels/.rels", {{"rId1", "officeDocument", "xl/workbook.xml"}});
  zip.add("xl/workbook.xml",
          "<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
          "<sheet name=\"a\" r:id=\"rId1\"/><sheet name=\"b\" r:id=\"rId2\"/><sheet name=\"c\" r:id=\"rId3\"/>"
          "</sheets></workbook>");
  zip.rels("xl/_rels/workbook.xml.rels", {{"rId1", "worksheet", "worksheets/sheet1.xml"},
                                          {"rId2", "worksheet", "worksheets/sheet2.xml"},
                                          {"rId3", "worksheet", "worksheets/sheet3.xml"}});
  for (int i = 1; i <= 3; ++i) zip.add("xl/worksheets/sheet" + std::to_string(i) + ".xml", "<worksheet/>");
  // Sheet 1: its comments and its header pictures; sheet 2: a broken part;
  // sheet 3: sheet 1's comment drawing again.
  zip.rels("xl/worksheets/_rels/sheet1.xml.rels", {{"rId1", "vmlDrawing", "../drawings/vmlDrawing1.vml"},
                                                   {"rId2", "vmlDrawing", "../drawings/vmlDrawingHF.vml"}});
  zip.rels("xl/worksheets/_rels/sheet2.xml.rels", {{"rId1", "vmlDrawing", "../drawings/broken.vml"}});
  zip.rels("xl/worksheets/_rels/sheet3.xml.rels", {{"rId7", "vmlDrawing", "../drawings/vmlDrawing1.vml"}});
  zip.add("xl/drawings/vmlDrawing1.vml", vmlPart(kNote));
  // This shape has both an id and a spid but no client data, so its expected line ends after the
  // spid with no anchor values.
  zip.add("xl/drawings/vmlDrawingHF.vml", vmlPart("<v:shape id=\"LH\" o:spid=\"_x0000_s2049\"/>"));
  // The v:fill element is never closed, so the part is not well-formed XML.
  zip.add("xl/drawings/broken.vml", vmlPart("<v:shape id=\"x\"><v:fill></v:shape>"));
  // One unreadable drawing does not fail the drive. The status is still 0, the fault is reported
  // through problem(), and the sheets before and after it keep their shapes.
  ASSERT_EQ(drive(zip.finish()), 0);
  EXPECT_EQ(seen.vml, (std::vector<std::string>{
                          "/xl/drawings/vmlDrawing1.vml 0 shape _x0000_s1025 - 1,15,0,2,3,15,4,16",
                          "/xl/drawings/vmlDrawing1.vml 1 shape _x0000_s1026 - 2,15,5,2,4,15,9,16",
                          "/xl/drawings/vmlDrawingHF.vml 0 shape LH _x0000_s2049",
                      }));
  EXPECT_EQ(seen.problems, (std::vector<std::string>{"/xl/drawings/broken.vml: the VML drawing cannot be cached -1"}));
}

TEST_F(HostDriverVml, DocumentBlocksOutsideFallbacks) {
  const std::string ns =
      " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
      " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\""
      " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\"" +
      std::string(kVmlNamespaces);
  // An embedded object's block holds a template, the shape and the o:OLEObject that names the
  // shape through ShapeID. Only the v:shape is expected in the list.
  const std::string object =
      "<w:object><v:shapetype id=\"_x0000_t75\"/><v:shape id=\"_x0000_i1025\" type=\"#_x0000_t75\" "
      "style=\"width:68pt;height:38pt\"><v:imagedata r:id=\"rIdImg\"/></v:shape>"
      "<o:OLEObject Type=\"Embed\" ShapeID=\"_x0000_i1025\" r:id=\"rIdOle\"/></w:object>";
  qvtest::ZipBuilder zip;
  zip.rels("_rels/.rels", {{"rId1", "officeDocument", "word/document.xml"}});
  zip.add("word/document.xml",
          "<w:document" + ns + "><w:body><w:p><w:r><w:pict><v:line id=\"l1\" from=\"0,0\" to=\"10pt,0\"/></w:pict>" +
              object +
              "<mc:AlternateContent><mc:Choice Requires=\"wps\"><w:drawing/></mc:Choice><mc:Fallback><w:pict>"
              "<v:rect id=\"fallback\"/></w:pict></mc:Fallback></mc:AlternateContent>"
              "<w:pict><v:group id=\"g\"><v:rect/><v:oval/></v:group></w:pict>"
              "<w:drawing><wp:inline><wp:docPr id=\"3\" name=\"After\"/></wp:inline></w:drawing>"
              "</w:r></w:p></w:body></w:document>");
  // The body never mentions rIdH, so the header is reached through this relationship alone.
  zip.rels("word/_rels/document.xml.rels", {{"rIdImg", "image", "media/image1.emf"},
                                            {"rIdOle", "oleObject", "embeddings/oleObject1.bin"},
                                            {"rIdH", "header", "header1.xml"}});
  zip.add("word/header1.xml", "<w:hdr" + ns + "><w:p><w:r><w:pict><v:shape id=\"h\"/></w:pict></w:r></w:p></w:hdr>");
  ASSERT_EQ(drive(zip.finish()), 0);
  EXPECT_EQ(seen.vml, (std::vector<std::string>{
                          "/word/document.xml 0 line l1 -",
                          "/word/document.xml 1 shape _x0000_i1025 -",
                          "/word/document.xml 2 group g -",
                          "/word/header1.xml 0 shape h -",
                      }));
  // The image and the embedded object that the relationships point to were never added to the
  // package, and no problem is expected for them.
  EXPECT_TRUE(seen.problems.empty());
  // The walk goes on after the blocks.
  ASSERT_EQ(seen.shapes.size(), 1u);
  // The empty w:drawing in the mc:Choice adds no shape. The only one expected is the wp:inline
  // that follows the last w:pict.
  EXPECT_EQ(seen.shapes[0].element, "inline");
}

// A presentation OLE frame whose p:oleObj names its VML shape by spid: the
// choice that requires VML is read once the slide's legacy drawing is linked.
TEST_F(HostDriverVml, PresentationOleFramesFindTheirVmlShape) {
  qvtest::ZipBuilder zip;
  // Only the p:oleObj in the choice carries a spid; the one in the fallback has none. A link to
  // the VML shape therefore shows that the choice was taken.
  qvtest::addOneSlidePresentation(
      zip,
      "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"4\" name=\"Object 3\"/><p:cNvGraphicFramePr/><p:nvPr/>"
      "</p:nvGraphicFramePr><p:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"635\" cy=\"635\"/></p:xfrm><a:graphic>"
      "<a:graphicData uri=\"http://schemas.openxmlformats.org/presentationml/2006/ole\">"
      "<mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">"
      "<mc:Choice xmlns:v=\"urn:schemas-microsoft-com:vml\" Requires=\"v\">"
      "<p:oleObj spid=\"_x0000_s1026\" name=\"Worksheet\" r:id=\"rId3\"/></mc:Choice>"
      "<mc:Fallback><p:oleObj name=\"Worksheet\" r:id=\"rId3\"/></mc:Fallback></mc:AlternateContent>"
      "</a:graphicData></a:graphic></p:graphicFrame>");
  zip.rels("ppt/slides/_rels/slide1.xml.rels", {{"rId1", "vmlDrawing", "../drawings/vmlDrawing1.vml"},
                                                {"rId3", "oleObject", "file:///E:/external.xlsx", true}});
  // The shape called "other" comes first on purpose: the wanted shape then has index 1, which
  // cannot be mistaken for the 0 that vmlShape starts with.
  zip.add("ppt/drawings/vmlDrawing1.vml",
          vmlPart("<v:shape id=\"other\"/><v:shape id=\"_x0000_s1026\" style='position:absolute;width:692pt'>"
                  "<v:imagedata o:relid=\"rId1\"/></v:shape>"));
  // Relationship ids belong to the part that uses them. Here rId1 is the picture that o:relid
  // names, while in the slide's own relationships rId1 is the VML drawing.
  zip.rels("ppt/drawings/_rels/vmlDrawing1.vml.rels", {{"rId1", "image", "../media/image1.emf"}});
  ASSERT_EQ(drive(zip.finish()), 0);
  EXPECT_EQ(seen.vml, (std::vector<std::string>{"/ppt/drawings/vmlDrawing1.vml 0 shape other -",
                                                "/ppt/drawings/vmlDrawing1.vml 1 shape _x0000_s1026 -"}));
  ASSERT_EQ(seen.shapes.size(), 1u);
  EXPECT_EQ(seen.shapes[0].kind, OA12_KIND_OLE);
  EXPECT_TRUE(seen.shapes[0].legacy);
  EXPECT_EQ(seen.shapes[0].vmlShape, 1u);
  EXPECT_TRUE(seen.problems.empty());
}

// The two lists run in parallel: shapes[i] is the number of VML shapes expected from files[i].
// 60316.docx is there for the zero case. A new file needs an entry in both lists at the same
// position.
TEST_F(HostDriverVml, EveryCorpusPackageCachesItsVml) {
  const std::vector<std::string> files = {
      "comments.xlsx", "SimpleWithComments.xlsx", "55814.xlsx", "WithVariousData.xlsx", "bug54570.pptx",
      "drawing.docx",  "form_footnotes.docx",     "60316.docx"};
  const std::vector<size_t> shapes = {3, 3, 1, 2, 1, 6, 4, 0};
  size_t read = 0;
  for (size_t i = 0; i < files.size(); ++i) {
    std::string bytes;
    // A file that cannot be read is passed over, so a partial corpus still tests what it has. The
    // test is skipped only when not one file was read.
    if (!hostReadFile(corpusPath(files[i]), bytes)) continue;
    ++read;
    // Without a new recorder the counts would add up from file to file, and the second workbook
    // would show 6 shapes instead of 3.
    seen = VmlRecording();
    qvtest::OpenedPackage package(bytes);
    ASSERT_EQ(package.status, 0) << files[i];
    EXPECT_EQ(HostDrivePackage(package.root, &context, &seen), 0) << files[i];
    EXPECT_EQ(seen.vml.size(), shapes[i]) << files[i];
    // Real files may raise problems of other kinds, so only messages that contain "VML" count as
    // failures here.
    for (const std::string &p : seen.problems) EXPECT_EQ(p.find("VML"), std::string::npos) << files[i] << ": " << p;
  }
  if (read == 0) GTEST_SKIP() << "no corpus at " << QV_CORPUS;
}

// A sheet's comments and a check box as a spreadsheet writer makes them.
std::string workbookWithVml(const std::string &vml) {
  qvtest::ZipBuilder zip;
  zip.rels("_rels/.rels", {{"rId1", "officeDocument", "xl/workbook.xml"}});
  zip.add("xl/workbook.xml",
          "<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
          "<sheet name=\"a\" r:id=\"rId1\"/></sheets></workbook>");
  zip.rels("xl/_rels/workbook.xml.rels", {{"rId1", "worksheet", "worksheets/sheet1.xml"}});
  zip.add("xl/worksheets/sheet1.xml", "<worksheet/>");
  zip.rels("xl/worksheets/_rels/sheet1.xml.rels", {{"rId1", "vmlDrawing", "../drawings/vmlDrawing1.vml"}});
  zip.add("xl/drawings/vmlDrawing1.vml", vmlPart(vml));
  return zip.finish();
}

// Shape 0 is a note whose text has a line break, a newline and a run of spaces, which makes it a
// test of white space folding. Shape 1 is a ticked check box, and its type, _x0000_t201, has no
// shapetype in this markup.
const char kSheetVml[] =
    "<v:shapetype id=\"_x0000_t202\" coordsize=\"21600,21600\" o:spt=\"202\" path=\"m,l,21600r21600,l21600,xe\">"
    "<v:stroke joinstyle=\"miter\"/><v:path gradientshapeok=\"t\" o:connecttype=\"rect\"/></v:shapetype>"
    "<v:shape id=\"_x0000_s1025\" type=\"#_x0000_t202\" style='position:absolute;margin-left:59.25pt;"
    "margin-top:1.5pt;width:108pt;height:59.25pt;z-index:1;visibility:visible' fillcolor=\"#ffffe1\">"
    "<v:fill color2=\"#ffffe1\"/><v:textbox style='mso-direction-alt:auto'><div style='text-align:left'>"
    "<font face=\"Tahoma\" size=\"160\" color=\"auto\"><b>Author:</b></font><font face=\"Tahoma\" size=\"160\" "
    "color=\"auto\"><br>\n A   note</font></div></v:textbox><x:ClientData ObjectType=\"Note\"><x:MoveWithCells/>"
    "<x:Anchor>1, 15, 0, 2, 3, 15, 4, 16</x:Anchor><x:Row>0</x:Row><x:Column>0</x:Column></x:ClientData></v:shape>"
    "<v:shape id=\"_x0000_s1026\" type=\"#_x0000_t201\" style='position:absolute;margin-left:48pt;"
    "margin-top:30pt;width:72pt;height:20pt;z-index:2' filled=\"f\" stroked=\"f\"><v:textbox "
    "style='mso-direction-alt:auto' o:singleclick=\"f\"><div style='text-align:left'><font face=\"Segoe UI\" "
    "size=\"160\" color=\"auto\">Check Box 1</font></div></v:textbox><x:ClientData ObjectType=\"Checkbox\">"
    "<x:Anchor>1, 0, 2, 0, 2, 32, 3, 7</x:Anchor><x:Checked>1</x:Checked><x:AutoFill>False</x:AutoFill>"
    "</x:ClientData></v:shape>";

TEST_F(HostDriverVml, SheetShapesAreReadAndControlsProcessed) {
  ASSERT_EQ(drive(workbookWithVml(kSheetVml)), 0);
  ASSERT_EQ(seen.read.size(), 2u);
  for (const HostVmlShape &s : seen.read) {
    EXPECT_TRUE(s.read && s.done) << s.index;
    EXPECT_EQ(s.status, 0) << s.index;
  }
  // The two shapes differ in ObjectType: "Note" is not treated as a control, "Checkbox" is.
  EXPECT_FALSE(seen.read[0].control);
  EXPECT_TRUE(seen.read[1].control);
  // The note's text box text, its white space folded, and the control's.
  EXPECT_EQ(vmlBriefs(host, 0, {"T\"A", "T\" A", "T\"C"}),
            (std::vector<std::string>{"T\"Author:\"", "T\" A note\"", "T\"Check Box 1\""}));
  // The note is placed by its cells; the control by its own; the box is ticked.
  EXPECT_EQ(vmlBriefs(host, 0, {"place"}), (std::vector<std::string>{"place 200001", "place 200002"}));
  EXPECT_EQ(vmlBriefs(host, 0, {"D773"}).size(), 2u);
  EXPECT_TRUE(BalancedHostRecords(host.calls()));
}

// Uses a document text box whose content is ordinary w:p paragraphs, not the HTML-like markup of a
// sheet note. Each run must reach the host as its own text.
TEST_F(HostDriverVml, DocumentTextBoxTextReachesTheHost) {
  const std::string ns =
      " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"" + std::string(kVmlNamespaces);
  qvtest::ZipBuilder zip;
  zip.rels("_rels/.rels", {{"rId1", "officeDocument", "word/document.xml"}});
  zip.add("word/document.xml",
          "<w:document" + ns +
              "><w:body><w:p><w:r><w:pict><v:shapetype id=\"_x0000_t202\" "
              "coordsize=\"21600,21600\" path=\"m,l,21600r21600,l21600,xe\"/><v:shape id=\"Text Box 2\" "
              "type=\"#_x0000_t202\" style=\"position:absolute;margin-left:10pt;margin-top:10pt;width:100pt;"
              "height:50pt;z-index:1\"><v:textbox><w:txbxContent><w:p><w:r><w:t>Hello</w:t></w:r></w:p><w:p><w:r>"
              "<w:t xml:space=\"preserve\"> world</w:t></w:r></w:p></w:txbxContent></v:textbox></v:shape></w:pict>"
              "</w:r></w:p><w:p><w:r><w:t>after</w:t></w:r></w:p></w:body></w:document>");
  ASSERT_EQ(drive(zip.finish()), 0);
  ASSERT_EQ(seen.read.size(), 1u);
  EXPECT_TRUE(seen.read[0].done);
  // The prefixes choose which calls are compared, and the result keeps the order in which they
  // were made. The leading space of " world" survives because its w:t asks for preserved space.
  EXPECT_EQ(vmlBriefs(host, 0, {"T\"H", "T\" w", "P1024", "P1025"}),
            (std::vector<std::string>{"P1024", "T\"Hello\"", "T\" world\"", "P1025"}));
  EXPECT_EQ(vmlBriefs(host, 0, {"frame"}).size(), 1u);
  EXPECT_TRUE(BalancedHostRecords(host.calls()));
}


TEST(QvdumpVml, EachShapeAsTheHostReceivedItWithItsParagraphs) {
  std::vector<std::string> vml;
  // Paragraph lines pass this filter too, because the part path they carry contains
  // "vmlDrawing1.vml". That gives four lines, each shape followed by its paragraph.
  for (const std::string &line : qvdumpLines(workbookWithVml(kSheetVml), true))
    if (line.find("vml") != std::string::npos) vml.push_back(line);
  ASSERT_EQ(vml.size(), 4u);
  // The frame is left, top, right, bottom in twentieths of a point. The left margin of 59.25pt
  // gives 1185 and the top of 1.5pt gives 30; adding the width of 108pt (2160) and the height of
  // 59.25pt (1185) gives 3345 and 1215.
  EXPECT_EQ(vml[0],
            "{\"type\":\"vml-shape\",\"part\":\"/xl/drawings/vmlDrawing1.vml\",\"index\":0,\"id\":\"_x0000_s1025\","
            "\"spid\":null,\"element\":\"shape\",\"anchor\":[1,15,0,2,3,15,4,16],\"read\":true,\"status\":0,"
            "\"done\":true,\"kind\":\"path text\",\"frame\":[1185,30,3345,1215],\"placed\":\"cells\","
            "\"text\":\"Author: A note\"}\n");
  // The note's two texts, "Author:" and " A note", are joined into one paragraph, so the br does
  // not start a new one. The shape field repeats the index of the shape line before it.
  EXPECT_EQ(
      vml[1],
      "{\"type\":\"paragraph\",\"part\":\"/xl/drawings/vmlDrawing1.vml\",\"shape\":0,\"text\":\"Author: A note\"}\n");
  EXPECT_NE(vml[2].find("\"placed\":\"control\",\"text\":\"Check Box 1\""), std::string::npos) << vml[2];
  EXPECT_NE(vml[3].find("\"shape\":1,\"text\":\"Check Box 1\""), std::string::npos) << vml[3];
}

// Runs the built qvdump program through a shell and checks both its exit status and one line of
// its output.
TEST(QvdumpVml, JsonLinesOfTheCachedShapes) {
  std::string bytes;
  if (!hostReadFile(corpusPath("comments.xlsx"), bytes)) GTEST_SKIP() << "no corpus at " << QV_CORPUS;
  // The single quotes keep a corpus path with spaces together as one argument.
  FILE *pipe = popen((std::string(QVDUMP_PATH) + " --json '" + corpusPath("comments.xlsx") + "'").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char buf[4096];
  // Reads until the program closes its end, before pclose waits for it; a program still writing to
  // a full pipe would otherwise never finish. Just the bytes received are appended, since buf is
  // not zero-terminated.
  for (size_t got; (got = fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, got);
  EXPECT_EQ(pclose(pipe), 0);
  // A shape without text has the kind "path" instead of "path text", and its text is null, not an
  // empty string.
  EXPECT_NE(out.find("{\"type\":\"vml-shape\",\"part\":\"/xl/drawings/vmlDrawing1.vml\",\"index\":1,"
                     "\"id\":\"_x0000_s1026\",\"spid\":null,\"element\":\"shape\",\"anchor\":[1,15,1,7,4,6,2,15],"
                     "\"read\":true,\"status\":0,\"done\":true,\"kind\":\"path\",\"frame\":[1185,360,3930,735],"
                     "\"placed\":null,\"text\":null}\n"),
            std::string::npos)
      << out;
}

}  // namespace
