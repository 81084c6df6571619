// Fills of real packages through the package driver: every picture fill is
// located at its image part's bytes, and gradients arrive with their stops.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "host_driver.h"
#include "host_files.h"
#include "host_recorder.h"
#include "pkg.h"
#include "support_paths.h"
#include "support_recorder.h"
#include "support_zip.h"

namespace {

// Drives whole presentations from the corpus through the reader with a recording host, then checks
// the recorded calls against the package itself. SlideImages follows the relationships to collect
// the expected picture bytes, while Drive runs the same root part through the presentation driver
// and returns its status with a copy of the call log. The tests pick calls out of that log by slot
// and leading arguments. Both tests skip when a corpus file cannot be read.
const char kOfficeDocument[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
const char kSlide[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/slide";
const char kImage[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";

// The content of every image part that a slide of the presentation names.
std::set<std::string> SlideImages(PKGPart *root) {
  std::set<std::string> images;
  PKGPart *presentation = nullptr;
  if (PKGOpenFileByType(&presentation, nullptr, kOfficeDocument, root) != 0) return images;
  // The lookup takes the index by address, and the loop steps it by hand after each slide; the
  // first status other than 0 ends the loop.
  uint32_t slideIndex = 0;
  PKGPart *slide = nullptr;
  while (PKGOpenFileByType(&slide, &slideIndex, kSlide, presentation) == 0) {
    uint32_t imageIndex = 0;
    PKGPart *image = nullptr;
    while (PKGOpenFileByType(&image, &imageIndex, kImage, slide) == 0) {
      std::string data;
      if (qvtest::readAll(PKGGetHIOFILE(image), &data)) images.insert(data);
      PKGCloseFile(image);
      ++imageIndex;
    }
    PKGCloseFile(slide);
    ++slideIndex;
  }
  PKGCloseFile(presentation);
  return images;
}

struct Driven {
  int16_t status = -1;
  std::vector<HostCall> calls;
};

Driven Drive(PKGPart *root) {
  HostRecorder host;
  Oa12Context context{};
  Driven out;
  EXPECT_EQ(Oa12InitFunc(&context, 1, host.table(), host.word1(), host.word2()), 0);
  HostDriverObserver observer;
  out.status = HostDrivePresentation(root, &context, &observer);
  // The context is closed before the violations are checked and the calls copied, so that whatever
  // the shutdown sends to the host is covered by both.
  Oa12DeInit(&context);
  EXPECT_TRUE(NoHostViolations(host));
  out.calls = host.calls();
  return out;
}

TEST(FillCorpus, PictureFillsLieAtTheirImagePartsBytes) {
  std::string bytes;
  if (!hostReadFile(corpusPath("backgrounds.pptx"), bytes)) GTEST_SKIP() << "no corpus";
  qvtest::OpenedPackage pkg(bytes);
  ASSERT_EQ(pkg.status, 0);
  const std::set<std::string> images = SlideImages(pkg.root);
  ASSERT_FALSE(images.empty());
  const Driven driven = Drive(pkg.root);
  EXPECT_EQ(driven.status, 0);
  std::vector<std::pair<uint32_t, uint32_t>> ranges;
  for (const HostCall &c : driven.calls) {
    // Arguments 2 and 3 are the start and length of a range in the package file.
    if (c.is(HOST_SLOT(HostPutReference)) && c.arg(0) == 193 && c.arg(1) == 8) ranges.push_back({c.arg(2), c.arg(3)});
  }
  // Keeps the loop below from passing on an empty list.
  ASSERT_GE(ranges.size(), 3u);
  for (const auto &range : ranges) {
    // The sum is formed in 64 bits because two 32-bit values could wrap and pass the bound. It is
    // checked first since substr throws when the start lies past the end.
    ASSERT_LE(static_cast<uint64_t>(range.first) + range.second, bytes.size());
    // The raw package bytes are compared with the part's content, which matches only for images
    // stored without compression.
    EXPECT_EQ(images.count(bytes.substr(range.first, range.second)), 1u) << range.first << "+" << range.second;
  }
}

TEST(FillCorpus, GradientAndPictureFilesGoThroughWithTheirBrushes) {
  struct Case {
    const char *file;
    uint32_t style;  // a brush style that must be among those sent
  };
  for (const Case &c : {Case{"backgrounds.pptx", 6}, Case{"backgrounds.pptx", 8},
                        Case{"minimal-gradient-fill-issue.pptx", 6}, Case{"missing-blip-fill.pptx", 0}}) {
    std::string bytes;
    if (!hostReadFile(corpusPath(c.file), bytes)) GTEST_SKIP() << "no corpus";
    qvtest::OpenedPackage pkg(bytes);
    ASSERT_EQ(pkg.status, 0) << c.file;
    const Driven driven = Drive(pkg.root);
    EXPECT_EQ(driven.status, 0) << c.file;
    std::set<uint32_t> styles;
    size_t gradients = 0, stops = 0;
    for (const HostCall &call : driven.calls) {
      if (call.is(HOST_SLOT(HostPutProperty)) && call.arg(0) == 275) styles.insert(call.word(0));
      if (call.is(HOST_SLOT(HostSlot106))) ++gradients;
      if (call.is(HOST_SLOT(HostPutReference)) && call.arg(0) == 179) ++stops;
    }
    EXPECT_EQ(styles.count(c.style), 1u) << c.file;
    // Totals are compared, not single gradients: three gradient calls need at least six stops.
    if (c.style == 6) {
      EXPECT_GE(stops, 2 * gradients) << c.file;
    }
  }
}

}  // namespace
