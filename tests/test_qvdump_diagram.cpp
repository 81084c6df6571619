// qvdump's listing of a diagram's cached drawing: after the diagram's frame,
// a part line for the drawing part, then one shape line for each shape of
// the drawing in document order, each with what the host received for it
// (its paragraphs), the depth counting the drawing's groups; the
// background and outline are no shapes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support_diagram.h"
#include "support_paths.h"
#include "support_zip.h"

namespace {

std::vector<std::string> Dump(const std::string &path, bool json) {
  std::vector<std::string> lines;
  if (FILE *p = popen((std::string(QVDUMP_PATH) + (json ? " --json '" : " '") + path + "'").c_str(), "r")) {
    char buffer[8192];
    while (fgets(buffer, sizeof buffer, p)) lines.emplace_back(buffer);
    EXPECT_EQ(pclose(p), 0);
  }
  return lines;
}

std::vector<std::string> DumpBytes(const std::string &package, bool json) {
  char path[] = "/tmp/qvdump_diagram_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return {};
  const bool written = write(fd, package.data(), package.size()) == static_cast<ssize_t>(package.size());
  close(fd);
  std::vector<std::string> lines = written ? Dump(path, json) : std::vector<std::string>{};
  unlink(path);
  return lines;
}

// The JSON lines without properties and fonts, shape lines cut to their
// part, element, depth, kind and preset.
std::vector<std::string> Listing(const std::vector<std::string> &lines) {
  std::vector<std::string> out;
  for (std::string line : lines) {
    if (line.find("\"type\":\"property\"") != std::string::npos || line.find("\"type\":\"font\"") != std::string::npos)
      continue;
    const size_t box = line.find(",\"box\"");
    if (line.rfind("{\"type\":\"shape\"", 0) == 0 && box != std::string::npos) line = line.substr(0, box) + "}";
    const size_t name = line.find(",\"id\"");
    const size_t element = line.find(",\"element\"");
    if (name != std::string::npos && element != std::string::npos) line.erase(name, element - name);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    out.push_back(line);
  }
  return out;
}

TEST(QvdumpDiagram, SmartartSimpleListsItsDrawing) {
  const std::string path = corpusPath("smartart-simple.pptx");
  if (access(path.c_str(), R_OK) != 0) GTEST_SKIP() << "no corpus";
  const std::string slide = "\"part\":\"/ppt/slides/slide1.xml\"", drawing = "\"part\":\"/ppt/diagrams/drawing1.xml\"";
  const std::string ellipse = ",\"element\":\"sp\",\"depth\":0,\"kind\":\"preset\",\"preset\":\"ellipse\"}";
  const std::vector<std::string> got = Listing(Dump(path, true));
  const std::vector<std::string> want = {
      "{\"type\":\"part\"," + slide + "}",
      "{\"type\":\"shape\"," + slide +
          ",\"element\":\"graphicFrame\",\"depth\":0,\"kind\":\"diagram\",\"preset\":null}",
      "{\"type\":\"part\"," + drawing + "}",
      "{\"type\":\"shape\"," + drawing + ellipse,
      "{\"type\":\"paragraph\"," + drawing + ",\"shape\":0,\"text\":\"abc\"}",
      "{\"type\":\"shape\"," + drawing + ellipse,
      "{\"type\":\"paragraph\"," + drawing + ",\"shape\":0,\"text\":\"def\"}",
      "{\"type\":\"shape\"," + drawing + ellipse,
      "{\"type\":\"paragraph\"," + drawing + ",\"shape\":0,\"text\":\"ghi\"}",
      "{\"type\":\"shape\"," + drawing + ellipse,
      "{\"type\":\"image\"," + drawing +
          ",\"shape\":0,\"target\":\"/ppt/media/image1.jpeg\",\"start\":41290,\"length\":22284,\"link\":null}",
      "{\"type\":\"part\"," + slide + "}",
  };
  ASSERT_GE(got.size(), want.size());
  EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + static_cast<long>(want.size())), want);
}

// A drawing with groups, a background and an outline, in text form: the
// depth is the grpSp nesting, each shape is followed by its paragraphs.
TEST(QvdumpDiagram, GroupsIndentTheDrawingsShapes) {
  DiagramParts parts;
  const std::string group = "<dsp:grpSp><dsp:nvGrpSpPr/><dsp:grpSpPr/>" + DrawingSp("ellipse", 0, 0, 6350, 6350, "in") +
                            "<dsp:grpSp><dsp:grpSpPr/>" + DrawingSp("triangle", 0, 0, 6350, 6350, "deeper") +
                            "</dsp:grpSp></dsp:grpSp>";
  const std::string bg = "<dsp:bg><dsp:bgPr><a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill></dsp:bgPr></dsp:bg>";
  const std::string drawing = DrawingPart(
      DrawingSp("rect", 0, 0, 6350, 6350, "first") + group + DrawingSp("rect", 0, 0, 6350, 6350, "last"), bg);
  parts.data = DataPart(
      "<dgm:whole><a:ln w=\"12700\"><a:solidFill><a:srgbClr val=\"0000FF\"/></a:solidFill></a:ln>"
      "</dgm:whole>");
  parts.drawing = drawing;
  std::vector<std::string> shapes;
  for (const std::string &line : DumpBytes(DiagramPresentation(parts), false)) {
    if (line.find("shape ") != std::string::npos || line.find("paragraph ") != std::string::npos ||
        line.rfind("part ", 0) == 0)
      shapes.push_back(line.substr(0, line.find(" box")));
  }
  const std::vector<std::string> want = {
      "part /ppt/slides/slide1.xml\n",     "  shape 2 \"Diagram\" (graphicFrame) diagram",
      "part /ppt/diagrams/drawing1.xml\n", "  shape 0 \"\" (sp) preset rect (143)",
      "    paragraph \"first\"\n",         "    shape 0 \"\" (sp) preset ellipse (64)",
      "      paragraph \"in\"\n",          "      shape 0 \"\" (sp) preset triangle (177)",
      "        paragraph \"deeper\"\n",    "  shape 0 \"\" (sp) preset rect (143)",
      "    paragraph \"last\"\n",          "part /ppt/slides/slide1.xml\n",
  };
  EXPECT_EQ(shapes, want);
}

}  // namespace
