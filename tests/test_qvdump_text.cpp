// qvdump's paragraphs and runs are what the host received for each shape's
// text: a package with one slide goes through the qvdump process.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support_paths.h"
#include "support_zip.h"

namespace {

std::string textShape(int id, const std::string &paragraphs) {
  return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) +
         "\" name=\"s\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/>"
         "<a:ext cx=\"914400\" cy=\"914400\"/></a:xfrm><a:prstGeom prst=\"rect\"/></p:spPr><p:txBody><a:bodyPr/>" +
         paragraphs + "</p:txBody></p:sp>";
}

std::string tableFrame(int id) {
  return "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"" + std::to_string(id) +
         "\" name=\"t\"/><p:cNvGraphicFramePr/><p:nvPr/></p:nvGraphicFramePr><p:xfrm><a:off x=\"0\" y=\"0\"/>"
         "<a:ext cx=\"914400\" cy=\"370840\"/></p:xfrm><a:graphic><a:graphicData "
         "uri=\"http://schemas.openxmlformats.org/drawingml/2006/table\"><a:tbl><a:tblGrid><a:gridCol w=\"914400\"/>"
         "</a:tblGrid><a:tr h=\"370840\"><a:tc><a:txBody><a:bodyPr/><a:p><a:r><a:t>cell</a:t></a:r></a:p></a:txBody>"
         "<a:tcPr/></a:tc></a:tr></a:tbl></a:graphicData></a:graphic></p:graphicFrame>";
}

std::string slidePackage(const std::string &shapes) {
  qvtest::ZipBuilder zip;
  qvtest::addOneSlidePresentation(zip, shapes);
  zip.rels("ppt/slides/_rels/slide1.xml.rels", {{"rId5", "hyperlink", "http://example.com/", true}});
  return zip.finish();
}


std::vector<std::string> matching(const std::vector<std::string> &lines, const std::string &part) {
  std::vector<std::string> out;
  for (const std::string &line : lines)
    if (line.find(part) != std::string::npos) out.push_back(line);
  return out;
}

const std::string kShapes =
    textShape(2,
              "<a:p><a:r><a:rPr sz=\"1200\" b=\"1\"><a:solidFill><a:srgbClr val=\"FF8000\"/></a:solidFill></a:rPr>"
              "<a:t>Bold\ttab</a:t></a:r><a:br/><a:r><a:rPr i=\"1\"/><a:t>after</a:t></a:r></a:p>"
              "<a:p><a:pPr><a:buChar char=\"*\"/></a:pPr><a:r><a:rPr><a:hlinkClick r:id=\"rId5\"/></a:rPr>"
              "<a:t>link</a:t></a:r></a:p><a:p/>"
              "<a:p><a:fld id=\"{1}\" type=\"slidenum\"><a:t>7</a:t></a:fld><a:r><a:t>/</a:t></a:r>"
              "<a:fld id=\"{2}\" type=\"datetime1\"><a:t>5/6/2026</a:t></a:fld></a:p>") +
    textShape(3, "<a:p><a:endParaRPr/></a:p><a:p/>") + tableFrame(4);

TEST(QvdumpText, JsonParagraphsAreTheTextTheHostReceived) {
  const std::vector<std::string> lines = qvdumpLines(slidePackage(kShapes), true);
  // The bullet's character is its own object's; the body without text sends
  // none; the table's cell is in its table line only. The slide number is the
  // slide's, not the cached one; the date, which the host fills in, reads as
  // its cached text.
  EXPECT_EQ(matching(lines, "\"type\":\"paragraph\""),
            (std::vector<std::string>{
                "{\"type\":\"paragraph\",\"part\":\"/ppt/slides/"
                "slide1.xml\",\"shape\":2,\"text\":\"Bold\\u0009tab\\u000aafter\"}\n",
                "{\"type\":\"paragraph\",\"part\":\"/ppt/slides/slide1.xml\",\"shape\":2,\"text\":\"link\"}\n",
                "{\"type\":\"paragraph\",\"part\":\"/ppt/slides/slide1.xml\",\"shape\":2,\"text\":\"\"}\n",
                "{\"type\":\"paragraph\",\"part\":\"/ppt/slides/slide1.xml\",\"shape\":2,\"text\":\"1/5/6/2026\"}\n"}));
  EXPECT_EQ(matching(lines, "\"type\":\"table\"").size(), 1u);
}

// Each run with the size, toggles, font, colour and link the host received
// before its characters; a line break is a run of its own.
TEST(QvdumpText, RunsShowWhatTheHostWasToldBeforeTheirCharacters) {
  const std::vector<std::string> lines = qvdumpLines(slidePackage(kShapes), false);
  EXPECT_EQ(
      matching(lines, " run "),
      (std::vector<std::string>{
          "      run \"Bold\\u0009tab\" size 240 bold colour #FF8000\n",
          "      run \"\\u000a\" size 360 colour #000000\n", "      run \"after\" size 360 italic colour #000000\n",
          "      run \"link\" size 360 underline colour #000000 link \"http://example.com/\"\n",
          "      run \"1\" field number colour #000000\n", "      run \"/\" size 360 colour #000000\n",
          "      run \"5/6/2026\" field date colour #000000\n"}));
  EXPECT_EQ(matching(lines, "paragraph ").size(), 4u);
  // The text's hyperlink is not a picture's location.
  EXPECT_TRUE(matching(lines, "image").empty());
}

}  // namespace
