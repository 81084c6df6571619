// Any bytes as the parts of a diagram: the colour definitions, quick style,
// data model, layout definition and cached drawing, separated by NUL bytes
// (a part that is not there is left out of the package). They are packed into
// a one-slide package beside the slide that names them, read through the
// dgm:relIds of its graphic frame, output twice on the recording host (as the
// cached drawing or as the definition) and destroyed.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "host_recorder.h"
#include "oa12_diagram.h"
#include "oa12_tagmaps.h"
#include "pkg.h"

namespace {

const char kRels[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

std::string Relationships(const std::vector<std::pair<std::string, std::string>> &targets) {
  std::string xml = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  for (const auto &[id, target] : targets)
    xml += "<Relationship Id=\"" + id + "\" Type=\"" + kRels + "/x\" Target=\"" + target + "\"/>";
  return xml + "</Relationships>";
}

uint32_t Crc32(const std::string &data) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : data) {
    crc ^= byte;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// A zip archive of stored entries.
class Zip {
 public:
  void add(const std::string &name, const std::string &data) {
    const uint32_t crc = Crc32(data), offset = static_cast<uint32_t>(bytes_.size());
    const auto size = static_cast<uint32_t>(data.size());
    const auto length = static_cast<uint16_t>(name.size());
    header(bytes_, 0x04034B50u, {20, 0, 0, 0, 0}, crc, size, length, 0) += name + data;
    header(directory_, 0x02014B50u, {20, 20, 0, 0, 0, 0}, crc, size, length, 0);
    put(directory_, 0, 2);
    put(directory_, 0, 2);
    put(directory_, 0, 2);
    put(directory_, 0, 4);
    put(directory_, offset, 4);
    directory_ += name;
    ++count_;
  }
  std::string finish() {
    std::string out = bytes_ + directory_;
    put(out, 0x06054B50u, 4);
    put(out, 0, 2);
    put(out, 0, 2);
    put(out, count_, 2);
    put(out, count_, 2);
    put(out, static_cast<uint32_t>(directory_.size()), 4);
    put(out, static_cast<uint32_t>(bytes_.size()), 4);
    put(out, 0, 2);
    return out;
  }

 private:
  static void put(std::string &out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
  }
  // Signature, the 16-bit words before the checksum, checksum, sizes, name
  // length and extra length.
  static std::string &header(std::string &out, uint32_t signature, std::initializer_list<uint16_t> words, uint32_t crc,
                             uint32_t size, uint16_t nameLength, uint16_t extra) {
    put(out, signature, 4);
    for (uint16_t w : words) put(out, w, 2);
    put(out, crc, 4);
    put(out, size, 4);
    put(out, size, 4);
    put(out, nameLength, 2);
    put(out, extra, 2);
    return out;
  }
  std::string bytes_, directory_;
  uint16_t count_ = 0;
};

std::string Package(const uint8_t *data, size_t size) {
  static const char *const kParts[] = {"colors1.xml", "quickStyle1.xml", "data1.xml", "layout1.xml", "drawing1.xml"};
  std::vector<std::string> pieces(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0 && pieces.size() < 5) {
      pieces.emplace_back();
    } else {
      pieces.back() += static_cast<char>(data[i]);
    }
  }
  Zip zip;
  zip.add("_rels/.rels", Relationships({{"rId1", "ppt/presentation.xml"}}));
  zip.add("ppt/slides/slide1.xml", "<p:sld xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"/>");
  zip.add("ppt/slides/_rels/slide1.xml.rels", Relationships({{"rIdCs", "../diagrams/colors1.xml"},
                                                             {"rIdQs", "../diagrams/quickStyle1.xml"},
                                                             {"rIdDm", "../diagrams/data1.xml"},
                                                             {"rIdLo", "../diagrams/layout1.xml"},
                                                             {"rIdDr", "../diagrams/drawing1.xml"}}));
  // Pictures the layout's shapes and the drawing's fills may name.
  zip.add("ppt/media/image1.png", std::string(64, '\x89'));
  const std::string images = Relationships({{"rId1", "../media/image1.png"}, {"rId2", "../media/image1.png"}});
  zip.add("ppt/diagrams/_rels/layout1.xml.rels", images);
  zip.add("ppt/diagrams/_rels/drawing1.xml.rels", images);
  zip.add("ppt/diagrams/_rels/data1.xml.rels", images);
  for (size_t i = 0; i < pieces.size(); ++i) zip.add(std::string("ppt/diagrams/") + kParts[i], pieces[i]);
  return zip.finish();
}

const char kRelIds[] =
    "<dgm:relIds xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" r:dm=\"rIdDm\" r:lo=\"rIdLo\" "
    "r:qs=\"rIdQs\" r:cs=\"rIdCs\"/>";

void ReadAndOutput(PKGPart *slide, Oa12Context *context) {
  const IOMEMORYSPEC spec = {reinterpret_cast<const uint8_t *>(kRelIds), sizeof kRelIds - 1, "relIds.xml"};
  HIOFILE stream = nullptr;
  if (IOOpen(&stream, IO_OPEN_MEMORY, &spec, 0) != 0) return;
  UTXMLReader reader{};
  XmlTagRecord tag{};
  if (UTXMLInit(&reader, stream) == 0 && Oa12AddTagMaps(&reader) == 0 &&
      UTXMLReadNextTag(&reader, &tag, nullptr) == 0 && O12TagStackPush(&tag, &context->tagStack) == 0) {
    Oa12SetPkgFile(slide, context);
    Oa12DiagramRecord diagram{};
    Oa12ParseDiagram(&reader, &diagram, context);
    Oa12Shape frame{};
    frame.shapeKind = OA12_KIND_DIAGRAM;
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
    Oa12Context context{};
    if (Oa12InitFunc(&context, 1, host.table(), host.word1(), host.word2()) == 0) ReadAndOutput(slide, &context);
    Oa12DeInit(&context);
    PKGCloseFile(slide);
  });
  return 0;
}
