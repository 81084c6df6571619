// Any bytes as a whole VML part: cached in a package of its own, in the
// spreadsheet and the document mode, then every cached shape armed, read to
// its end with the host pausing the read after every other element, and
// finished, every control processed, and the queries over the drawing asked.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "host_recorder.h"
#include "vml.h"

namespace {

const char kRels[] =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/vmlDrawing\""
    " Target=\"xl/drawings/vmlDrawing1.vml\"/></Relationships>";

// A read that the host keeps pausing must still come to an end.
constexpr int kMaxReads = 1 << 12;

void cacheAndPrepare(PKGPart *root, HIOFILE package, uint16_t mode) {
  HostRecorder host;
  host.setCallLimit(64);
  VMLHandle handle{};
  VMLProcessInfo info{};
  if (VMLInitImp(&handle, &info, mode, host.table(), host.word1(), host.word2()) != 0) return;
  PKGPart *part = nullptr;
  uint16_t drawing = VML_NO_DRAWING;
  if (PKGOpenFileByRelId(&part, reinterpret_cast<const uint16_t *>(u"rId1"), root) == 0 &&
      VMLFileCache(&handle, &drawing, package, part) == 0) {
    uint32_t shapes = 0, controls = 0;
    VMLGetShapeCnt(&handle, drawing, &shapes);
    // HostBreak(11) answers 0 and 1 by turns, then 0: reads pause and resume.
    std::vector<HostResult> answers(kMaxReads);
    for (size_t a = 0; a < answers.size(); ++a) answers[a] = a % 2;
    for (uint32_t i = 0; i < shapes; ++i) {
      // Every other shape as a DrawingML frame reads it.
      const uint16_t readMode = i % 2 ? VML_PREP_EMBEDDED : 0;
      if (VMLFilePrepDrawing(&handle, i, readMode) != 0) continue;
      host.scriptBreakAnswers(11, answers);
      uint16_t done = 0;
      for (int read = 0; read < kMaxReads && done == 0; ++read)
        if (VMLFileReadDrawing(&handle, i, drawing, nullptr, 0, &done) != 0) break;
      if (done) VMLFinishDrawing(&handle, drawing, i);
    }
    host.scriptBreakAnswers(11, {});
    uint32_t index = 0;
    for (uint16_t ordinal = 0; VMLFileGetCommentInfo(&handle, &index, nullptr, drawing, ordinal) == 0; ++ordinal) {
    }
    VMLGetControlCnt(&handle, drawing, &controls);
    for (uint32_t c = 0; c < controls; ++c) {
      VMLCellAnchor *from = nullptr, *to = nullptr;
      VMLGetControlLocation(&handle, drawing, c, &from, &to);
      VMLProcessControl(&handle, drawing, c, 0, 400);
    }
    const qor::WString **ids = nullptr;
    uint32_t count = 0;
    if (VMLGetShapeIds(&handle, drawing, &ids, &count) == 0) delete[] ids;
  }
  PKGCloseFile(part);
  VMLDeinit(&handle);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string zip =
      fuzzStoredZip({{"_rels/.rels", kRels},
                     {"xl/drawings/vmlDrawing1.vml", std::string(reinterpret_cast<const char *>(data), size)}});
  fuzzWithPackage(reinterpret_cast<const uint8_t *>(zip.data()), zip.size(), [&](PKGPart *root) {
    // The package's archive serves as the package stream.
    for (uint16_t mode : {VML_MODE_SPREADSHEET, VML_MODE_DOCUMENT}) cacheAndPrepare(root, PKGGetZipHIOFILE(root), mode);
  });
  return 0;
}
