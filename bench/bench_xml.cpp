// The pull reader over a large DrawingML part, every tag with its local name,
// every attribute and every text, against pugixml parsing and walking the same
// bytes. BM_ReaderVsPugixml reports the ratio of the two in one run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "runtime.h"

namespace {

// Builds one synthetic slide in memory and runs two parsers over it, summing bits of names, values
// and lengths so that the work has a used result. The part, the tag maps and the input stream are
// function statics, made on first use and shared by all benchmarks. RunReader rewinds the stream,
// sets up a reader and optionally walks it; RunPugixml builds a document and walks its tree. The
// two sums are built differently and are not meant to be equal.
const char kMain[] = "http://schemas.openxmlformats.org/drawingml/2006/main";
const char kPml[] = "http://schemas.openxmlformats.org/presentationml/2006/main";

// A slide of many shapes, each with a transform, geometry, fill, line and a text body.
std::string MakePart(int shapes) {
  std::string s =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<p:sld xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
      "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"><p:cSld><p:spTree>";
  // The index makes each shape differ: shape 3 gets id 3, the name "Shape 3" and the x offset
  // 3000. The &amp; in descr gives both parsers an entity to decode, and the run holding a single
  // space gives them a text of white space only.
  for (int i = 0; i < shapes; ++i) {
    const std::string n = std::to_string(i);
    s += "<p:sp><p:nvSpPr><p:cNvPr id=\"" + n + "\" name=\"Shape " + n +
         "\" descr=\"a shape &amp; its text\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr>"
         "<p:spPr><a:xfrm rot=\"5400000\" flipH=\"1\"><a:off x=\"" +
         std::to_string(i * 1000) +
         "\" y=\"2000\"/><a:ext cx=\"3000000\" cy=\"1500000\"/></a:xfrm>"
         "<a:prstGeom prst=\"roundRect\"><a:avLst><a:gd name=\"adj\" fmla=\"val 16667\"/></a:avLst></a:prstGeom>"
         "<a:solidFill><a:srgbClr val=\"4F81BD\"><a:lumMod val=\"75000\"/></a:srgbClr></a:solidFill>"
         "<a:ln w=\"12700\" cap=\"flat\"><a:solidFill><a:schemeClr val=\"accent1\"><a:shade val=\"50000\"/>"
         "</a:schemeClr></a:solidFill><a:prstDash val=\"dash\"/></a:ln></p:spPr>"
         "<p:txBody><a:bodyPr wrap=\"square\" lIns=\"91440\" rtlCol=\"0\" anchor=\"ctr\"/><a:lstStyle/>"
         "<a:p><a:pPr algn=\"ctr\"/><a:r><a:rPr lang=\"en-US\" sz=\"1800\" b=\"1\" dirty=\"0\"/>"
         "<a:t>Shape text number " +
         n +
         " with some words</a:t></a:r><a:r><a:rPr lang=\"en-US\" sz=\"1800\"/><a:t> </a:t></a:r>"
         "<a:endParaRPr lang=\"en-US\"/></a:p></p:txBody></p:sp>\n";
  }
  s += "</p:spTree></p:cSld></p:sld>";
  return s;
}

const std::string &Part() {
  static const std::string part = MakePart(4000);
  return part;
}

// Sorted maps as the library registers them.
std::vector<XmlTagMapEntry> Map(std::vector<const char *> names) {
  // Sorting is by byte value, so capitals come before small letters: cNvPr, cNvSpPr, cSld.
  std::sort(names.begin(), names.end(), [](const char *a, const char *b) { return std::strcmp(a, b) < 0; });
  std::vector<XmlTagMapEntry> map;
  // Ids follow the sorted position from 1, so adding a name can shift the ids after it. The
  // entries keep the name pointers, which must outlive the map; string literals do.
  for (size_t i = 0; i < names.size(); ++i) map.push_back({static_cast<uint32_t>(i + 1), 0, names[i]});
  return map;
}

const std::vector<XmlTagMapEntry> &MainMap() {
  static const std::vector<XmlTagMapEntry> m = Map(
      {"avLst",    "bodyPr", "ext", "gd",        "ln",    "lstStyle",  "lumMod", "off",     "p", "pPr",  "prstDash",
       "prstGeom", "r",      "rPr", "schemeClr", "shade", "solidFill", "spPr",   "srgbClr", "t", "xfrm", "endParaRPr"});
  return m;
}

const std::vector<XmlTagMapEntry> &PmlMap() {
  static const std::vector<XmlTagMapEntry> m =
      Map({"cNvPr", "cNvSpPr", "cSld", "nvPr", "nvSpPr", "sld", "sp", "spPr", "spTree", "txBody"});
  return m;
}

// The part as a stream, made once: each run reads it again from its start.
HIOFILE PartStream() {
  static HIOFILE stream = [] {
    // The spec points at the bytes of Part(), a static string that is not changed after it is
    // built.
    IOMEMORYSPEC spec{Part().data(), Part().size(), nullptr};
    HIOFILE s = nullptr;
    return IOOpen(&s, IO_OPEN_MEMORY, &spec, 0) == 0 ? s : nullptr;
  }();
  // The stream is shared, so the previous run has left its position somewhere past the start.
  if (stream) stream->seek(stream, IO_SEEK_SET, 0);
  return stream;
}

// With walk false only the reader's set-up and teardown run, and the sum stays 0. A missing stream
// also gives 0.
uint64_t RunReader(bool walk) {
  HIOFILE stream = PartStream();
  if (!stream) return 0;
  UTXMLReader r;
  uint64_t sum = 0;
  if (UTXMLInit(&r, stream) == 0 && walk) {
    UTXMLAddTagMap(&r, kMain, 0x90000, 0x90000, MainMap().data(), static_cast<uint32_t>(MainMap().size()));
    UTXMLAddTagMap(&r, kPml, 0x80000, 0x80000, PmlMap().data(), static_cast<uint32_t>(PmlMap().size()));
    XmlTagRecord tag;
    const uint16_t *name;
    uint16_t buffer[256];
    for (;;) {
      const int16_t st = UTXMLReadNextTag(&r, &tag, &name);
      if (st == UTXML_TEXT) {
        // Text is drained through a fixed buffer until a call fails or delivers nothing, so one
        // text may take several calls.
        uint32_t n;
        while (UTXMLReadContent(&r, 1, buffer, 256, &n) == 0 && n) sum += buffer[0] + n;
        continue;
      }
      // Any status other than text or tag ends the walk.
      if (st != UTXML_TAG) break;
      sum += tag.elementId + name[0];
      // An end tag adds its id and name to the sum but has no attributes to fetch.
      if (tag.flags & UTXML_FLAG_END) continue;
      uint32_t group, nl, vl;
      const uint16_t *an, *av;
      while (UTXMLGetNextAttribute(&r, &group, &an, &av, &nl, &vl) == 0) sum += an[0] + av[0] + vl;
    }
  }
  UTXMLDeInit(&r);
  return sum;
}

uint64_t RunPugixml(const std::string &part) {
  pugi::xml_document doc;
  // parse_ws_pcdata keeps texts made of white space only, such as the line break after each shape,
  // which the default flags would drop. load_buffer parses its own copy, so the shared part stays
  // unchanged for the next run.
  if (!doc.load_buffer(part.data(), part.size(), pugi::parse_default | pugi::parse_ws_pcdata)) return 0;
  uint64_t sum = 0;
  pugi::xml_node n = doc.first_child();
  while (n) {
    if (n.type() == pugi::node_element) {
      sum += static_cast<unsigned char>(n.name()[0]);
      for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
        sum +=
            static_cast<unsigned char>(a.name()[0]) + static_cast<unsigned char>(a.value()[0]) + std::strlen(a.value());
    } else {
      sum += static_cast<unsigned char>(n.value()[0]) + std::strlen(n.value());
    }
    // The walk is depth first without recursion: children first, then the next sibling, climbing
    // while there is none. From a shape's last element, a:endParaRPr, it climbs through a:p and
    // p:txBody to p:sp and moves on to the line break behind it. Climbing past the document node
    // leaves n null, which ends the loop.
    if (n.first_child()) {
      n = n.first_child();
      continue;
    }
    while (n && !n.next_sibling()) n = n.parent();
    if (n) n = n.next_sibling();
  }
  return sum;
}

void BM_Reader(benchmark::State &state) {
  for (auto _ : state) benchmark::DoNotOptimize(RunReader(true));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Part().size()));
}
BENCHMARK(BM_Reader)->Unit(benchmark::kMillisecond);

// Setting up alone: reading the stream, parsing and indexing.
void BM_ReaderInit(benchmark::State &state) {
  // No tag maps are added in this mode, so their cost shows up in BM_Reader only.
  for (auto _ : state) benchmark::DoNotOptimize(RunReader(false));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Part().size()));
}
BENCHMARK(BM_ReaderInit)->Unit(benchmark::kMillisecond);

void BM_Pugixml(benchmark::State &state) {
  for (auto _ : state) benchmark::DoNotOptimize(RunPugixml(Part()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Part().size()));
}
BENCHMARK(BM_Pugixml)->Unit(benchmark::kMillisecond);

// Both over the same bytes, alternating, so that the ratio comes from one run.
void BM_ReaderVsPugixml(benchmark::State &state) {
  using Clock = std::chrono::steady_clock;
  Clock::duration reader{}, baseline{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    benchmark::DoNotOptimize(RunPugixml(Part()));
    const auto t1 = Clock::now();
    benchmark::DoNotOptimize(RunReader(true));
    const auto t2 = Clock::now();
    baseline += t1 - t0;
    reader += t2 - t1;
  }
  // The ratio is taken from the summed times, not averaged per iteration: 30 ms for the reader
  // against 20 ms for pugixml gives 1.5, and below 1 the reader is the faster one.
  state.counters["ratio"] = static_cast<double>(reader.count()) / static_cast<double>(baseline.count());
  state.counters["partMB"] = static_cast<double>(Part().size()) / 1e6;
}
BENCHMARK(BM_ReaderVsPugixml)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
