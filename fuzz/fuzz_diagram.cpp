// Any bytes as the parts of a diagram: the colour definitions, quick style,
// data model, layout definition and cached drawing, separated by NUL bytes
// (a part that is not there is left out of the package). They are packed into
// a one-slide package beside the slide that names them, read through the
// dgm:relIds of its graphic frame, output twice on the recording host (as the
// cached drawing or as the definition) and destroyed.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "host_recorder.h"
#include "oa12_diagram.h"
#include "oa12_tagmaps.h"
#include "pkg.h"

namespace {

const char kRels[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Builds the text of one .rels part from Id and target pairs. Id and target go in unescaped, so
// callers must pass strings free of XML markup characters. Every relationship gets the same Type,
// kRels plus "/x", so Id and target are what tell them apart.
std::string Relationships(const std::vector<std::pair<std::string, std::string>> &targets) {
  std::string xml = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  for (const auto &[id, target] : targets)
    xml += "<Relationship Id=\"" + id + "\" Type=\"" + kRels + "/x\" Target=\"" + target + "\"/>";
  return xml + "</Relationships>";
}

// Splits the input into at most five pieces, which take the names in kParts by position. For the
// bytes "A", NUL, "B", colors1.xml holds "A", quickStyle1.xml holds "B", and the other three parts
// get no entry although the slide's relationships still name them. Empty input still yields one
// piece, an empty colors1.xml.
std::string Package(const uint8_t *data, size_t size) {
  static const char *const kParts[] = {"colors1.xml", "quickStyle1.xml", "data1.xml", "layout1.xml", "drawing1.xml"};
  std::vector<std::string> pieces(1);
  for (size_t i = 0; i < size; ++i) {
    // Only the first four NULs separate. Later ones stay in the fifth piece as data, which also
    // keeps the index into kParts below 5.
    if (data[i] == 0 && pieces.size() < 5) {
      pieces.emplace_back();
    } else {
      pieces.back() += static_cast<char>(data[i]);
    }
  }
  const std::string images = Relationships({{"rId1", "../media/image1.png"}, {"rId2", "../media/image1.png"}});
  std::vector<std::pair<std::string, std::string>> entries = {
      {"_rels/.rels", Relationships({{"rId1", "ppt/presentation.xml"}})},
      {"ppt/slides/slide1.xml", "<p:sld xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"/>"},
      {"ppt/slides/_rels/slide1.xml.rels", Relationships({{"rIdCs", "../diagrams/colors1.xml"},
                                                          {"rIdQs", "../diagrams/quickStyle1.xml"},
                                                          {"rIdDm", "../diagrams/data1.xml"},
                                                          {"rIdLo", "../diagrams/layout1.xml"},
                                                          {"rIdDr", "../diagrams/drawing1.xml"}})},
      // Pictures the layout's shapes and the drawing's fills may name.
      {"ppt/media/image1.png", std::string(64, '\x89')},
      {"ppt/diagrams/_rels/layout1.xml.rels", images},
      {"ppt/diagrams/_rels/drawing1.xml.rels", images},
      {"ppt/diagrams/_rels/data1.xml.rels", images},
  };
  for (size_t i = 0; i < pieces.size(); ++i) entries.emplace_back(std::string("ppt/diagrams/") + kParts[i], pieces[i]);
  return fuzzStoredZip(entries);
}

// The Ids here must match those in the slide's relationships built by Package. rIdDr, the cached
// drawing, has no attribute in this element.
const char kRelIds[] =
    "<dgm:relIds xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" r:dm=\"rIdDm\" r:lo=\"rIdLo\" "
    "r:qs=\"rIdQs\" r:cs=\"rIdCs\"/>";

void ReadAndOutput(PKGPart *slide, Oa12Context *context) {
  // The size leaves out the literal's terminating NUL, which would otherwise be read as a stray
  // character after the element.
  const IOMEMORYSPEC spec = {reinterpret_cast<const uint8_t *>(kRelIds), sizeof kRelIds - 1, "relIds.xml"};
  HIOFILE stream = nullptr;
  if (IOOpen(&stream, IO_OPEN_MEMORY, &spec, 0) != 0) return;
  UTXMLReader reader{};
  XmlTagRecord tag{};
  // The steps depend on each other from left to right: the tag maps are added before the first tag
  // is read, and that tag is on the context's stack before Oa12ParseDiagram runs.
  if (UTXMLInit(&reader, stream) == 0 && Oa12AddTagMaps(&reader) == 0 &&
      UTXMLReadNextTag(&reader, &tag, nullptr) == 0 && O12TagStackPush(&tag, &context->tagStack) == 0) {
    // Set before parsing because the relationship Ids belong to the slide. It is cleared again
    // below, before the caller closes the slide.
    Oa12SetPkgFile(slide, context);
    Oa12DiagramRecord diagram{};
    Oa12ParseDiagram(&reader, &diagram, context);
    Oa12Shape frame{};
    frame.shapeKind = OA12_KIND_DIAGRAM;
    // Both passes use the same diagram record, so the second meets whatever state the first left
    // in it. The context fields are set anew each time.
    for (int pass = 0; pass < 2; ++pass) {
      context->currentShape = &frame;
      context->outputState = OA12_OUTPUT_RUNNING;
      context->shapeFrame = Oa12ShapeFrame{OA12_KIND_DIAGRAM, 0, 0, 0, 100, 200, 1000, 500, 0, 0, 0, 0};
      Oa12OutputDiagram(&diagram, context, &context->hostTable);
    }
    Oa12DestroyDiagram(&diagram);
    Oa12SetPkgFile(nullptr, context);
  }
  UTXMLDeInit(&reader);
  stream->close(stream);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string package = Package(data, size);
  fuzzWithPackage(reinterpret_cast<const uint8_t *>(package.data()), package.size(), [](PKGPart *root) {
    PKGPart *slide = nullptr;
    if (PKGOpenFileByTarget(&slide, reinterpret_cast<const uint16_t *>(u"ppt/slides/slide1.xml"), root) != 0) return;
    HostRecorder host;
    host.setCallLimit(64);
    Oa12Context context{};
    // The context is torn down before the slide is closed, and both happen inside the callback,
    // while the package root is still open.
    if (Oa12InitFunc(&context, 1, host.table(), host.word1(), host.word2()) == 0) ReadAndOutput(slide, &context);
    Oa12DeInit(&context);
    PKGCloseFile(slide);
  });
  return 0;
}
