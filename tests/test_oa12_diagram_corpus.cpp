// Diagrams as the package drivers meet them: the two presentations of the
// shared corpus with cached drawings, and a document with a diagram. Every
// shape of a drawing reaches the host with its text, inside the one record
// that places the drawing in its frame.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "host_driver.h"
#include "host_driver_text.h"
#include "host_files.h"
#include "oa12_diagram.h"
#include "oa12_frame.h"
#include "oa12_parse.h"
#include "oa12_parse_ids.h"
#include "oa12_parse_loop.h"
#include "oa12_shape.h"
#include "oa12_tagmaps.h"
#include "oa12_text.h"
#include "support_diagram.h"
#include "support_diagram_output.h"
#include "support_paths.h"
#include "support_recorder.h"
#include "support_zip.h"

namespace {

// What the host received for one diagram frame.
struct Frame {
  std::string part;
  uint32_t drawingShapes = 0;
  uint32_t layoutId = 0;
  std::vector<HostCall> calls;
};

class Diagrams : public HostDriverObserver {
 public:
  explicit Diagrams(HostRecorder &host) : host_(host) {}
  void shapeRead(const HostShapeInfo &, const Oa12Shape &) override { mark_ = host_.calls().size(); }
  void shapeDone(const HostShapeInfo &info, const Oa12Shape &shape) override {
    if (shape.shapeKind != OA12_KIND_DIAGRAM || shape.kindBlock == 0) return;
    const auto *d = static_cast<const Oa12DiagramRecord *>(SYSNativeLock(shape.kindBlock));
    frames.push_back({info.part, d->drawingShapes.count, d->layoutId,
                      std::vector<HostCall>(host_.calls().begin() + static_cast<long>(mark_), host_.calls().end())});
    SYSNativeUnlock(shape.kindBlock);
  }
  void problem(const std::string &part, const std::string &what, int16_t) override { problems.push_back(part + what); }
  std::vector<Frame> frames;
  std::vector<std::string> problems;

 private:
  HostRecorder &host_;
  size_t mark_ = 0;
};

bool IsRecord(const HostCall &call, uint32_t number) {
  return call.is(HOST_SLOT(HostPutDrawingRecord)) && call.arg(0) == number;
}

// What the drawing of a frame sent: the shapes (one pen each), the text of
// each text frame in order, and the frame flags of each text frame.
struct Sent {
  int placements = 0;  // 68-byte groups that place a drawing
  int open = 0;        // 782 less 783
  int shapes = 0;
  std::vector<std::string> texts;
  std::vector<uint32_t> frameFlags;
};

Sent Read(const Frame &f) {
  Sent s;
  bool inside = false, inText = false;
  for (const HostCall &call : f.calls) {
    if (IsRecord(call, OA12_DR_GROUP_BEGIN)) {
      ++s.open;
      if (call.payload.size() == 68 && call.word(28) == 0x4000000Cu) ++s.placements, inside = true;
    }
    if (IsRecord(call, OA12_DR_GROUP_END)) --s.open;
    if (!inside) continue;
    if (call.is(HOST_SLOT(HostPutProperty)) && call.arg(0) == 257) ++s.shapes;
    if (IsRecord(call, OA12_TEXT_FRAME_RECORD)) {
      inText = true;
      s.texts.emplace_back();
      s.frameFlags.push_back(call.as<Oa12TextFrameRecord>().frameFlags);
    }
    if (IsRecord(call, OA12_TEXT_FRAME_END)) inText = false;
    if (inText && call.is(HOST_SLOT(HostPutChars))) {
      const std::u16string text = call.text();
      s.texts.back() += hostUtf8(reinterpret_cast<const uint16_t *>(text.data()), text.size());
    }
  }
  return s;
}

// Drives the package with a fresh context; the frames of its diagrams.
struct Driven : RecordingContextTest {
  std::vector<Frame> drive(const std::string &bytes, bool document = false) {
    qvtest::OpenedPackage package(bytes);
    EXPECT_EQ(package.status, 0);
    Diagrams seen(host);
    EXPECT_EQ(document ? HostDriveDocument(package.root, &context, &seen)
                       : HostDrivePresentation(package.root, &context, &seen),
              0);
    EXPECT_TRUE(seen.problems.empty()) << seen.problems.front();
    parts = HostPartsByDataStart(package.root);
    return seen.frames;
  }
  std::map<int64_t, std::string> parts;
};

class DiagramCorpus : public Driven {};

TEST_F(DiagramCorpus, SmartArt) {
  std::string bytes;
  if (!hostReadFile(corpusPath("SmartArt.pptx"), bytes)) GTEST_SKIP() << "no corpus";
  const std::vector<Frame> frames = drive(bytes);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].layoutId, OA12_DIAGRAM_LAYOUT_DEFAULT);
  const Sent s = Read(frames[0]);
  EXPECT_EQ(s.placements, 1);
  EXPECT_EQ(s.open, 0);
  EXPECT_EQ(s.shapes, 5);  // every dsp:sp of the drawing
  EXPECT_EQ(frames[0].drawingShapes, 5u);
  // Its shapes hold empty paragraphs only: no text frame goes out.
  EXPECT_TRUE(s.texts.empty());
}

TEST_F(DiagramCorpus, SmartartSimple) {
  std::string bytes;
  if (!hostReadFile(corpusPath("smartart-simple.pptx"), bytes)) GTEST_SKIP() << "no corpus";
  const std::vector<Frame> frames = drive(bytes);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].layoutId, 82u);  // venn1
  const Sent s = Read(frames[0]);
  EXPECT_EQ(s.placements, 1);
  EXPECT_EQ(s.open, 0);
  EXPECT_EQ(s.shapes, 4);
  EXPECT_EQ(s.texts, (std::vector<std::string>{"abc", "def", "ghi"}));
  // venn1's repair marks every text frame.
  for (uint32_t flags : s.frameFlags) EXPECT_NE(flags & 0x10000u, 0u);
  // The picture fill resolves through the drawing part's relationships.
  std::vector<std::string> pictures;
  for (const HostCall &call : frames[0].calls) {
    if (call.is(HOST_SLOT(HostPutReference)) && call.arg(0) == 193 && call.arg(1) == 8) {
      const auto part = parts.find(call.arg(2));
      pictures.push_back(part != parts.end() ? part->second : "?");
    }
  }
  EXPECT_EQ(pictures, std::vector<std::string>{"/ppt/media/image1.jpeg"});
}

// The number of elements `name` of the diagram namespace in a part's XML.
size_t Elements(const std::string &xml, const std::string &name) {
  const std::regex element("<dgm:" + name + "[\\s/>]");
  return static_cast<size_t>(
      std::distance(std::sregex_iterator(xml.begin(), xml.end(), element), std::sregex_iterator()));
}

std::string Attribute(const std::string &tag, const std::string &name) {
  std::smatch m;
  return std::regex_search(tag, m, std::regex("\\s" + name + "=\"([^\"]*)\"")) ? m[1].str() : std::string("\x01");
}

// A plain decimal ("-0.3262") in ten-thousandths, truncated; 0 for what is
// no number ("NaN").
int32_t TenThousandths(const std::string &text) {
  const bool negative = !text.empty() && text[0] == '-';
  const std::string digits = text.substr(negative ? 1 : 0);
  const size_t point = digits.find('.');
  const std::string whole = digits.substr(0, point),
                    fraction = point == std::string::npos ? "" : digits.substr(point + 1);
  if ((whole + fraction).find_first_not_of("0123456789") != std::string::npos || (whole + fraction).empty()) return 0;
  const int64_t v = std::stoll((whole.empty() ? "0" : whole) + (fraction + "0000").substr(0, 4));
  return static_cast<int32_t>(negative ? -v : v);
}

// The texts of the node points of a data model, paragraph by paragraph.
std::vector<std::string> NodeTexts(const std::string &data) {
  std::vector<std::string> texts;
  const std::regex point("<dgm:pt ([^>]*)>([\\s\\S]*?)</dgm:pt>"), paragraph("<a:p>([\\s\\S]*?)</a:p>"),
      text("<a:t>([^<]*)</a:t>");
  for (auto p = std::sregex_iterator(data.begin(), data.end(), point); p != std::sregex_iterator(); ++p) {
    const std::string type = Attribute(" " + (*p)[1].str(), "type");
    if (type != "\x01" && type != "node") continue;
    const std::string body = (*p)[2];
    for (auto q = std::sregex_iterator(body.begin(), body.end(), paragraph); q != std::sregex_iterator(); ++q) {
      const std::string inside = (*q)[1];
      std::string joined;
      for (auto t = std::sregex_iterator(inside.begin(), inside.end(), text); t != std::sregex_iterator(); ++t)
        joined += (*t)[1].str();
      if (!joined.empty()) texts.push_back(joined);
    }
  }
  return texts;
}

// The corpus diagrams without their cached drawing go out as their
// definitions: the layout tree object for object as the layout part has its
// elements, every factor and value scaled exactly, and the text of the nodes.
TEST_F(DiagramCorpus, DefinitionsWithoutTheDrawing) {
  const struct {
    const char *file;
    uint32_t layoutId;
  } files[] = {{"SmartArt.pptx", OA12_DIAGRAM_LAYOUT_DEFAULT}, {"smartart-simple.pptx", 82}};
  for (const auto &f : files) {
    SCOPED_TRACE(f.file);
    std::string bytes;
    if (!hostReadFile(corpusPath(f.file), bytes)) GTEST_SKIP() << "no corpus";
    // A copy without the data model's reference to its drawing.
    qvtest::ZipBuilder zip;
    std::string layout, data;
    for (qvtest::ZipPart &part : qvtest::zipParts(corpusPath(f.file), "", "")) {
      if (part.name == "/ppt/diagrams/data1.xml") {
        part.text = std::regex_replace(part.text, std::regex("<dsp:dataModelExt[^>]*/>"), "");
        data = part.text;
      }
      if (part.name == "/ppt/diagrams/layout1.xml") layout = part.text;
      zip.add(part.name.substr(1), part.text);
    }
    ASSERT_FALSE(layout.empty());
    ASSERT_EQ(data.find("dataModelExt"), std::string::npos);
    const std::vector<Frame> frames = drive(zip.finish());
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].drawingShapes, 0u);
    const std::vector<HostCall> &calls = frames[0].calls;
    EXPECT_EQ(Read(frames[0]).placements, 0);
    const std::vector<HostCall> diagram = DiagramObject(calls, OA12_DIAGRAM_OBJECT);
    ASSERT_FALSE(diagram.empty());
    const std::vector<HostCall> definitions = DiagramObject(diagram, OA12_DIAGRAM_DEFINITIONS_OBJECT);
    ASSERT_FALSE(definitions.empty());
    EXPECT_EQ(DiagramPayload(definitions.front())[0], f.layoutId);

    std::map<uint32_t, size_t> objects;
    for (const HostCall &call : definitions)
      if (call.is(HOST_SLOT(HostBeginRecord))) ++objects[call.arg(0)];
    const std::pair<const char *, uint32_t> tree[] = {{"layoutNode", OA12_DIAGRAM_LAYOUT_NODE_OBJECT},
                                                      {"alg", OA12_DIAGRAM_ALG_OBJECT},
                                                      {"choose", OA12_DIAGRAM_CHOOSE_OBJECT},
                                                      {"if", OA12_DIAGRAM_IF_OBJECT},
                                                      {"else", OA12_DIAGRAM_ELSE_OBJECT},
                                                      {"forEach", OA12_DIAGRAM_FOREACH_OBJECT},
                                                      {"constr", OA12_DIAGRAM_CONSTRAINT_OBJECT},
                                                      {"rule", OA12_DIAGRAM_RULE_OBJECT},
                                                      {"presOf", OA12_DIAGRAM_PRESOF_OBJECT}};
    for (const auto &[name, code] : tree) EXPECT_EQ(objects[code], Elements(layout, name)) << name;
    // A shape without a type sends nothing.
    const std::regex typed("<dgm:shape [^>]*type=\"[^\"]+\"");
    EXPECT_EQ(objects[OA12_DIAGRAM_SHAPE_OBJECT],
              static_cast<size_t>(
                  std::distance(std::sregex_iterator(layout.begin(), layout.end(), typed), std::sregex_iterator())));

    // Factors, maxima and values of constraints and rules, in document order.
    std::vector<std::string> expected, sent;
    const std::regex item("<dgm:(constr|rule) [^>]*>");
    for (auto m = std::sregex_iterator(layout.begin(), layout.end(), item); m != std::sregex_iterator(); ++m) {
      const std::string tag = (*m)[0];
      const std::string fact = Attribute(tag, "fact"), max = Attribute(tag, "max"), val = Attribute(tag, "val");
      if (fact != "\x01" && TenThousandths(fact) != 0)
        expected.push_back("352=" + std::to_string(TenThousandths(fact)));
      if (max != "\x01" && TenThousandths(max) != 0) expected.push_back("353=" + std::to_string(TenThousandths(max)));
      if (val != "\x01")
        expected.push_back("344=" + std::to_string(val == "INF" ? OA12_DIAGRAM_INFINITE : TenThousandths(val)));
    }
    bool inside = false;
    for (const HostCall &call : definitions) {
      const bool item = call.arg(0) == OA12_DIAGRAM_CONSTRAINT_OBJECT || call.arg(0) == OA12_DIAGRAM_RULE_OBJECT;
      if (call.is(HOST_SLOT(HostBeginRecord)) && item) inside = true;
      if (call.is(HOST_SLOT(HostEndRecord)) && item) inside = false;
      if (inside && call.is(HOST_SLOT(HostPutProperty)) &&
          (call.arg(0) == 352 || call.arg(0) == 353 || call.arg(0) == 344))
        sent.push_back(std::to_string(call.arg(0)) + "=" + std::to_string(static_cast<int32_t>(call.word(0))));
    }
    EXPECT_EQ(sent, expected);

    // The text of every node, outside the paragraph marks.
    std::vector<std::string> texts;
    for (size_t n = 0;; ++n) {
      const std::vector<HostCall> point = DiagramObject(diagram, OA12_DIAGRAM_POINT_OBJECT, n);
      if (point.empty()) break;
      std::string paragraph;
      for (const std::string &line : DiagramTrace(point, kTraceText | kTraceAttributes)) {
        if (line.front() == '"' && line != "\"? \"") paragraph += line.substr(1, line.size() - 2);
        if (line != "break1") continue;
        if (!paragraph.empty()) texts.push_back(paragraph);
        paragraph.clear();
      }
    }
    EXPECT_EQ(texts, NodeTexts(data));
    if (f.layoutId != 82) continue;
    // venn1 as the layout part has it.
    const size_t counts[] = {16, 23, 32, 56, 32, 7, 267, 8, 58};
    for (size_t i = 0; i < 9; ++i) EXPECT_EQ(objects[tree[i].second], counts[i]) << tree[i].first;
    EXPECT_EQ(Elements(layout, "shape"), 16u);
    EXPECT_EQ(objects[OA12_DIAGRAM_SHAPE_OBJECT], 15u);
    EXPECT_EQ(texts, (std::vector<std::string>{"abc", "def", "ghi"}));
    // 245 values, less the NaN factors and maxima and the two zero factors, which send nothing.
    EXPECT_EQ(expected.size(), 245u - 8 - 8 - 2);
  }
}

// The frame's own read, as a host hands it the graphic frame of the slide:
// it reads the frame to its end and leaves the tag stack as it found it.
TEST_F(DiagramCorpus, TheFrameReadLeavesTheTagStack) {
  for (const char *file : {"SmartArt.pptx", "smartart-simple.pptx"}) {
    SCOPED_TRACE(file);
    std::string bytes;
    if (!hostReadFile(corpusPath(file), bytes)) GTEST_SKIP() << "no corpus";
    qvtest::OpenedPackage package(bytes);
    PKGPart *slide = nullptr;
    ASSERT_EQ(PKGOpenFileByTarget(&slide, reinterpret_cast<const uint16_t *>(u"ppt/slides/slide1.xml"), package.root),
              0);
    UTXMLReader reader{};
    ASSERT_EQ(UTXMLInit(&reader, PKGGetHIOFILE(slide)), 0);
    ASSERT_EQ(Oa12AddTagMaps(&reader), 0);
    Oa12SetPkgFile(slide, &context);
    O12TagStack *stack = &context.tagStack;
    Oa12Shape shape{};
    bool read = false;
    for (;;) {
      XmlTagRecord tag{};
      const int16_t event = UTXMLReadNextTag(&reader, &tag, nullptr);
      if (event == UTXML_TEXT) continue;
      if (event != UTXML_TAG) break;
      if (Oa12IsEndTag(tag)) {
        ASSERT_EQ(O12TagStackPop(&tag, stack), 0);
        continue;
      }
      ASSERT_EQ(O12TagStackPush(&tag, stack), 0);
      if (!Oa12IsMain(tag, kOa12TagGraphic)) continue;
      const int32_t depth = O12TagStackDepth(stack);
      EXPECT_EQ(Oa12ParseGRAPHIC(&reader, &shape, &context), 0);
      EXPECT_EQ(O12TagStackDepth(stack), depth - 1);
      read = true;
    }
    EXPECT_TRUE(read);
    EXPECT_EQ(O12TagStackDepth(stack), -1);
    EXPECT_EQ(shape.shapeKind, OA12_KIND_DIAGRAM);
    Oa12DestroyShape(&shape);
    Oa12SetPkgFile(nullptr, &context);
    UTXMLDeInit(&reader);
    PKGCloseFile(slide);
  }
}

class DiagramFixtures : public Driven {};

const char kWordNs[] =
    " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
    " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
    " xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\"";

// A document's diagram: its parts are the document part's relationships.
TEST_F(DiagramFixtures, DocumentDiagram) {
  const DiagramParts parts;
  qvtest::ZipBuilder zip;
  zip.rels("_rels/.rels", {{"rId1", "officeDocument", "word/document.xml"}});
  zip.add("word/document.xml",
          std::string("<w:document") + kWordNs +
              "><w:body><w:p><w:r><w:drawing><wp:inline>"
              "<wp:extent cx=\"6350000\" cy=\"3175000\"/><wp:docPr id=\"1\" name=\"Diagram 1\"/><a:graphic>"
              "<a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\"><dgm:relIds " +
              parts.relIds +
              "/></a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p></w:body></w:document>");
  zip.rels("word/_rels/document.xml.rels", DiagramRels("diagrams/"));
  DiagramParts inDocument = parts;
  inDocument.drawing = DrawingPart(DrawingSp("rect", 0, 0, 635000, 635000, "in the document") +
                                   DrawingSp("ellipse", 0, 0, 635000, 635000, "second"));
  AddDiagramParts(zip, "word/diagrams/", inDocument);
  const std::vector<Frame> frames = drive(zip.finish(), true);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].part, "/word/document.xml");
  const Sent s = Read(frames[0]);
  EXPECT_EQ(s.placements, 1);
  EXPECT_EQ(s.open, 0);
  EXPECT_EQ(s.texts, (std::vector<std::string>{"in the document", "second"}));
  // The drawing is placed in the frame the document's extent gives.
  for (const HostCall &call : frames[0].calls) {
    if (!IsRecord(call, OA12_DR_GROUP_BEGIN) || call.payload.size() != 68) continue;
    EXPECT_EQ(call.word(12), 10000u);
    EXPECT_EQ(call.word(16), 5000u);
  }
}

// A frame whose layout part is missing still goes out as its drawing, and
// the shapes after it on the slide are read.
TEST_F(DiagramFixtures, MissingLayoutPartKeepsTheDrawing) {
  DiagramParts parts;
  parts.layout.clear();
  const std::string after =
      "<p:sp><p:nvSpPr><p:cNvPr id=\"3\" name=\"After\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr/></p:sp>";
  qvtest::OpenedPackage package(DiagramPresentation(parts, after));
  {
    struct Seen : HostDriverObserver {
      void shapeRead(const HostShapeInfo &info, const Oa12Shape &) override { shapes.push_back(info); }
      std::vector<HostShapeInfo> shapes;
    } seen;
    ASSERT_EQ(HostDrivePresentation(package.root, &context, &seen), 0);
    ASSERT_EQ(seen.shapes.size(), 2u);
    EXPECT_EQ(seen.shapes[0].status, 0);
    EXPECT_EQ(seen.shapes[1].element, "sp");
  }
  const Sent s = Read(Frame{"", 0, 0, host.calls()});
  EXPECT_EQ(s.placements, 1);
  EXPECT_EQ(s.texts, std::vector<std::string>{"one"});
}

}  // namespace
