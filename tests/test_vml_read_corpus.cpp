// The VML of the shared corpus read as the drivers read it: every cached
// shape of sheets and documents to its end and finished, the shapes that
// presentation OLE frames name through their frames; the host's records
// nest and no slot outside the named ones is called.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "host_driver.h"
#include "host_driver_vml.h"
#include "host_files.h"
#include "support_paths.h"
#include "support_recorder.h"
#include "support_vml.h"
#include "support_zip.h"

namespace {

namespace fs = std::filesystem;

struct Seen : HostDriverObserver {
  void vmlShape(const HostVmlShape &s) override { shapes.push_back(s); }
  std::vector<HostVmlShape> shapes;
};

struct Drive {
  HostRecorder host;
  Seen seen;
  int16_t packageStatus = 0;
  explicit Drive(const std::string &bytes) {
    qvtest::OpenedPackage package(bytes);
    packageStatus = package.status;
    if (packageStatus != 0) return;
    Oa12Context context{};
    if (Oa12InitFunc(&context, 1, host.table(), host.word1(), host.word2()) != 0) return;
    HostDrivePackage(package.root, &context, &seen);
    Oa12DeInit(&context);
  }
};

TEST(VmlReadCorpus, EveryShapeReadsToItsEndWithItsRecordsNested) {
  if (!fs::is_directory(QV_CORPUS)) GTEST_SKIP() << "no corpus at " << QV_CORPUS;
  size_t read = 0;
  for (const auto &file : fs::directory_iterator(QV_CORPUS)) {
    const std::string name = file.path().filename().string();
    std::string bytes;
    if (!hostReadFile(file.path().string(), bytes)) continue;
    Drive d(bytes);
    if (d.packageStatus != 0) continue;
    for (const HostVmlShape &s : d.seen.shapes) {
      if (!s.read) continue;
      ++read;
      EXPECT_TRUE(s.done) << name << " " << s.index;
      EXPECT_EQ(s.status, 0) << name << " " << s.index;
      EXPECT_EQ(s.finishStatus, 0) << name << " " << s.index;
    }
    EXPECT_TRUE(NoHostViolations(d.host)) << name;
    EXPECT_TRUE(BalancedHostRecords(d.host.calls())) << name;
  }
  EXPECT_GE(read, 17u);
}

TEST(VmlReadCorpus, ADocumentsLinesHaveTheirEndsInTwips) {
  std::string bytes;
  if (!hostReadFile(corpusPath("form_footnotes.docx"), bytes)) GTEST_SKIP() << "no corpus at " << QV_CORPUS;
  Drive d(bytes);
  const std::vector<std::string> lines = vmlBriefs(d.host, 0, {"D773"});
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "D773 5040 2936 10512 2936");
  // Each is placed as an anchored frame.
  EXPECT_EQ(vmlBriefs(d.host, 0, {"frame"}).size(), 4u);
}

TEST(VmlReadCorpus, AnOleFrameDrawsTheVmlShapeItNames) {
  std::string bytes;
  if (!hostReadFile(corpusPath("bug54570.pptx"), bytes)) GTEST_SKIP() << "no corpus at " << QV_CORPUS;
  Drive d(bytes);
  // The shapetype's path on the shape's box, and the picture with its object.
  EXPECT_EQ(vmlBriefs(d.host, 0, {"D778"}).size(), 1u);
  const std::vector<HostCall> pictures = d.host.callsOf(HOST_SLOT(HostPutObjectRecord));
  ASSERT_FALSE(pictures.empty());
  bool ole = false;
  for (const HostCall &p : pictures) ole = ole || (p.word(140) == 72 && p.word(8) == 5 && p.word(4) == 2);
  EXPECT_TRUE(ole);
  // The frame's object is the DrawingML side's: the VML reader opens none.
  EXPECT_TRUE(vmlBriefs(d.host, 0, {"<A0150000 1"}).empty());
}

TEST(VmlReadCorpus, PicturesAndOleObjectsCarryTheirEntriesRanges) {
  struct Case {
    const char *file;
    uint32_t pictureKind;
    const char *image;   // the entry its picture names
    const char *object;  // the entry of its OLE object; null for a linked one
  };
  const Case cases[] = {
      // The w:object's v:imagedata and o:OLEObject, finished as an OLE shape frame.
      {"drawing.docx", 64, "word/media/image1.wmf", "word/embeddings/oleObject1.bin"},
      // The VML shape that the slide's OLE frame names: its picture, and the
      // frame's object, a linked workbook.
      {"bug54570.pptx", 72, "ppt/media/image1.emf", nullptr},
  };
  for (const Case &c : cases) {
    std::string bytes;
    if (!hostReadFile(corpusPath(c.file), bytes)) GTEST_SKIP() << "no corpus at " << QV_CORPUS;
    const std::map<std::string, qvtest::ZipEntrySpan> spans = qvtest::zipEntrySpans(bytes);
    const auto located = [&](const char *entry) {
      const qvtest::ZipEntrySpan &span = spans.at(entry);
      std::vector<std::string> items{vmlRangeItem(span)};
      if (span.method) items.push_back("F193 8192 " + std::to_string(span.method) + " 0");
      return items;
    };
    Drive d(bytes);
    std::map<uint32_t, std::vector<std::string>> references = vmlReferenceItems(d.host);
    const HostCall *picture = nullptr;
    const std::vector<HostCall> records = d.host.callsOf(HOST_SLOT(HostPutObjectRecord));
    for (const HostCall &r : records)
      if (!picture && r.word(140) == c.pictureKind && (r.word(4) & 2)) picture = &r;
    ASSERT_NE(picture, nullptr) << c.file;
    EXPECT_EQ(references[picture->word(160)], located(c.image)) << c.file;
    const std::vector<std::string> &object = references[picture->word(164)];
    if (c.object) {
      EXPECT_EQ(object, located(c.object)) << c.file;
    } else {
      ASSERT_EQ(object.size(), 1u) << c.file;
      EXPECT_EQ(object[0].substr(0, 9), "F193 128 ") << c.file;
    }
    // Every range the host received is the data of an entry.
    for (const auto &reference : references)
      for (const std::string &item : reference.second)
        if (item.compare(0, 7, "F193 8 ") == 0) {
          EXPECT_NE(vmlRangeEntry(spans, {item}), "") << c.file << " " << item;
        }
  }
}

}  // namespace
