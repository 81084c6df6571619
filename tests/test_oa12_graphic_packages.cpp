// Graphic frames and pictures as the package drivers meet them: spreadsheet
// drawings of sheets and chart sheets, document drawings of the main
// document and its headers, and the byte ranges of every picture of the
// corpus, checked against the package's own entries.
#include <gtest/gtest.h>
#include <unistd.h>
#include <unzip.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "host_driver.h"
#include "host_files.h"
#include "oa12_shape.h"
#include "support_paths.h"
#include "support_recorder.h"
#include "support_zip.h"

namespace {

// Runs whole spreadsheet, document and presentation packages through the host drivers and checks
// which shapes are met and which byte ranges the host is told of. Packages are built in memory or
// taken from the corpus. The driver reports shapes to a Recording, which keeps a Seen for each,
// while the recording host logs the calls that Ranges filters. Those ranges are then compared with
// the package bytes or with the entries that minizip finds. The last tests run the qvdump program
// and read the image lines it prints.
struct Seen {
  std::string part, element;
  uint32_t kind;
  uint32_t flags;
};

// Keeps shapes in the order the driver reports them, which the tests compare as it stands. Only
// values are copied out, so nothing here refers to a shape after the call has returned.
class Recording : public HostDriverObserver {
 public:
  void shapeRead(const HostShapeInfo &info, const Oa12Shape &shape) override {
    shapes.push_back({info.part, info.element, shape.shapeKind, shape.shapeFlags});
  }
  void problem(const std::string &part, const std::string &what, int16_t) override { problems.push_back(part + what); }
  std::vector<Seen> shapes;
  std::vector<std::string> problems;
};

// The ranges of the package that the host received, as (start, length).
std::vector<std::pair<uint32_t, uint32_t>> Ranges(const HostRecorder &host) {
  std::vector<std::pair<uint32_t, uint32_t>> out;
  for (const HostCall &c : host.callsOf(HOST_SLOT(HostPutReference))) {
    // Two values of the second argument pass, 8 and 256; arguments 2 and 3 are then the start and
    // length.
    if (c.arg(0) == 193 && (c.arg(1) == 8 || c.arg(1) == 256)) out.emplace_back(c.arg(2), c.arg(3));
  }
  return out;
}

// The relationship id is fixed, so each part that embeds this markup needs a rIdImg relationship
// of its own. That is why the header below gets one besides the document's.
const char kPicture[] =
    "<pic:pic><pic:nvPicPr><pic:cNvPr id=\"2\" name=\"P\"/><pic:cNvPicPr/></pic:nvPicPr>"
    "<pic:blipFill><a:blip r:embed=\"rIdImg\"/><a:stretch/></pic:blipFill>"
    "<pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"6350\" cy=\"6350\"/></a:xfrm></pic:spPr></pic:pic>";
const char kDrawingMLNs[] =
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
    " xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"";

class DriverFrames : public RecordingContextTest {
 protected:
  // Kept for the whole test, because the ranges are offsets into exactly these bytes.
  std::string bytes;
};

// One worksheet and one chart sheet each lead to their own drawing, and between them the two
// drawings use the two-cell, one-cell and absolute anchors.
TEST_F(DriverFrames, WorkbookDrawingsOfSheetsAndChartSheets) {
  const std::string xdr = " xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\"";
  // The uri alone makes this frame a chart; it names no chart part.
  const std::string frame =
      "<xdr:graphicFrame><xdr:nvGraphicFramePr><xdr:cNvPr id=\"3\" name=\"Chart\"/></xdr:nvGraphicFramePr>"
      "<xdr:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"0\" cy=\"0\"/></xdr:xfrm><a:graphic><a:graphicData "
      "uri=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"/></a:graphic></xdr:graphicFrame>";
  qvtest::ZipBuilder zip;
  zip.rels("_rels/.rels", {{"rId1", qvtest::relType("officeDocument"), "xl/workbook.xml"}});
  zip.add("xl/workbook.xml",
          "<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
          "<sheet name=\"A\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"C\" sheetId=\"2\" r:id=\"rId2\"/>"
          "</sheets></workbook>");
  zip.rels("xl/_rels/workbook.xml.rels", {{"rId1", qvtest::relType("worksheet"), "worksheets/sheet1.xml"},
                                          {"rId2", qvtest::relType("chartsheet"), "chartsheets/sheet1.xml"}});
  zip.add("xl/worksheets/sheet1.xml", "<worksheet/>");
  zip.rels("xl/worksheets/_rels/sheet1.xml.rels", {{"rId1", qvtest::relType("drawing"), "../drawings/drawing1.xml"}});
  zip.add("xl/chartsheets/sheet1.xml", "<chartsheet/>");
  zip.rels("xl/chartsheets/_rels/sheet1.xml.rels", {{"rId1", qvtest::relType("drawing"), "../drawings/drawing2.xml"}});
  zip.add("xl/drawings/drawing1.xml",
          "<xdr:wsDr" + xdr + kDrawingMLNs + "><xdr:twoCellAnchor><xdr:from/><xdr:to/><xdr:pic>"
          "<xdr:nvPicPr><xdr:cNvPr id=\"2\" name=\"P\"/></xdr:nvPicPr><xdr:blipFill><a:blip r:embed=\"rIdImg\"/>"
          "</xdr:blipFill><xdr:spPr/></xdr:pic><xdr:clientData/></xdr:twoCellAnchor>"
          "<xdr:oneCellAnchor><xdr:from/><xdr:ext cx=\"1\" cy=\"1\"/><xdr:grpSp><xdr:nvGrpSpPr/><xdr:grpSpPr/>"
          "<xdr:sp><xdr:nvSpPr><xdr:cNvPr id=\"5\" name=\"S\"/></xdr:nvSpPr><xdr:spPr><a:prstGeom prst=\"rect\"/>"
          "</xdr:spPr></xdr:sp><xdr:cxnSp><xdr:nvCxnSpPr/><xdr:spPr/></xdr:cxnSp></xdr:grpSp></xdr:oneCellAnchor>"
          "</xdr:wsDr>");
  zip.rels("xl/drawings/_rels/drawing1.xml.rels", {{"rIdImg", qvtest::relType("image"), "../media/image1.png"}});
  zip.add("xl/drawings/drawing2.xml",
          "<xdr:wsDr" + xdr + kDrawingMLNs + "><xdr:absoluteAnchor><xdr:pos x=\"0\" y=\"0\"/>" + frame +
              "</xdr:absoluteAnchor></xdr:wsDr>");
  // Stored uncompressed, so that the reported range can be compared with the text itself.
  zip.stored("xl/media/image1.png", "IMAGE");
  bytes = zip.finish();
  qvtest::OpenedPackage package(bytes);
  ASSERT_EQ(package.status, 0);
  Recording seen;
  ASSERT_EQ(HostDriveWorkbook(package.root, &context, &seen), 0);
  EXPECT_TRUE(seen.problems.empty());
  std::vector<std::string> elements;
  for (const Seen &s : seen.shapes) elements.push_back(s.part + " " + s.element);
  // Sheets come in workbook order and shapes in the order of the markup. A group is reported
  // before its members, and the members are reported as well.
  EXPECT_EQ(elements, (std::vector<std::string>{"/xl/drawings/drawing1.xml pic", "/xl/drawings/drawing1.xml grpSp",
                                                "/xl/drawings/drawing1.xml sp", "/xl/drawings/drawing1.xml cxnSp",
                                                "/xl/drawings/drawing2.xml graphicFrame"}));
  // Index 0 is the picture, 2 the rectangle inside the group and 4 the chart frame of the second
  // drawing.
  EXPECT_TRUE(seen.shapes[0].flags & OA12_SHAPE_PICTURE);
  EXPECT_EQ(seen.shapes[2].kind, 143u);
  EXPECT_EQ(seen.shapes[4].kind, OA12_KIND_CHART);
  const auto ranges = Ranges(host);
  // Only the picture names an image, so the group, its members and the chart frame must add no
  // range.
  ASSERT_EQ(ranges.size(), 1u);
  EXPECT_EQ(bytes.substr(ranges[0].first, ranges[0].second), "IMAGE");
}

TEST_F(DriverFrames, DocumentDrawingsOfTheBodyAndHeaders) {
  const std::string wp = " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
                         " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";
  // The element name opens and closes the wrapper, so inline and anchor drawings differ in nothing
  // but that name and the name in docPr.
  auto drawing = [&](const char *element, const char *name) {
    return std::string("<w:p><w:r><w:drawing><wp:") + element + "><wp:extent cx=\"635\" cy=\"1270\"/>"
           "<wp:docPr id=\"1\" name=\"" + name + "\"/><a:graphic><a:graphicData "
           "uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">" + kPicture +
           "</a:graphicData></a:graphic></wp:" + element + "></w:drawing></w:r></w:p>";
  };
  qvtest::ZipBuilder zip;
  zip.rels("_rels/.rels", {{"rId1", qvtest::relType("officeDocument"), "word/document.xml"}});
  zip.add("word/document.xml", "<w:document" + wp + kDrawingMLNs + "><w:body>" + drawing("inline", "Body") +
                                   "</w:body></w:document>");
  zip.rels("word/_rels/document.xml.rels", {{"rIdImg", qvtest::relType("image"), "media/image1.png"},
                                            {"rId2", qvtest::relType("header"), "header1.xml"},
                                            {"rId3", qvtest::relType("header"), "header2.xml"}});
  zip.add("word/header1.xml", "<w:hdr" + wp + kDrawingMLNs + ">" + drawing("anchor", "Head") + "</w:hdr>");
  zip.rels("word/_rels/header1.xml.rels", {{"rIdImg", qvtest::relType("image"), "media/image1.png"}});
  // A header without any drawing must add neither a shape nor a problem.
  zip.add("word/header2.xml", "<w:hdr" + wp + "/>");
  zip.stored("word/media/image1.png", "PICTURE");
  bytes = zip.finish();
  qvtest::OpenedPackage package(bytes);
  ASSERT_EQ(package.status, 0);
  Recording seen;
  ASSERT_EQ(HostDriveDocument(package.root, &context, &seen), 0);
  EXPECT_TRUE(seen.problems.empty());
  std::vector<std::string> elements;
  for (const Seen &s : seen.shapes) elements.push_back(s.part + " " + s.element);
  EXPECT_EQ(elements, (std::vector<std::string>{"/word/document.xml inline", "/word/header1.xml anchor"}));
  const auto ranges = Ranges(host);
  // The body and the header reach the same image part through separate relationships. It is
  // reported once for each picture, not once for each part.
  ASSERT_EQ(ranges.size(), 2u);
  for (const auto &r : ranges) EXPECT_EQ(bytes.substr(r.first, r.second), "PICTURE");
  // The host names the part whose data each range covers.
  const auto parts = HostPartsByDataStart(package.root);
  // A start that matches no part gives an empty string, so the check fails with a readable message
  // where at() would throw.
  for (const auto &r : ranges) EXPECT_EQ(parts.count(r.first) ? parts.at(r.first) : "", "/word/media/image1.png");
  // A workbook driver finds no workbook here, and the other way round.
  EXPECT_EQ(HostDriveWorkbook(package.root, &context, &seen), PKG_E_NOT_FOUND);
}

// Every range a picture or media reference reports is the data of one entry
// of the package: where its bytes start and as many as the entry holds, so
// that they are the part (stored) or inflate to it (compressed).
TEST_F(DriverFrames, CorpusRangesAreTheEntriesData) {
  if (!std::filesystem::is_directory(QV_CORPUS)) GTEST_SKIP() << "no corpus";
  int ranges = 0;
  for (const auto &file : std::filesystem::directory_iterator(QV_CORPUS)) {
    const std::string ext = file.path().extension().string();
    if (ext != ".pptx" && ext != ".xlsx" && ext != ".docx") continue;
    std::string data;
    ASSERT_TRUE(hostReadFile(file.path().string(), data));
    qvtest::OpenedPackage package(data);
    if (package.status != 0) continue;  // encrypted or damaged: the package reader's to report
    std::map<uint64_t, uint64_t> entries;  // data offset -> compressed size
    // The entries are listed a second time with minizip, so that the expected offsets do not come
    // from the package reader being tested.
    if (unzFile zf = unzOpen64(file.path().string().c_str())) {
      for (int at = unzGoToFirstFile(zf); at == UNZ_OK; at = unzGoToNextFile(zf)) {
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(zf, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) continue;
        // An entry that cannot be opened is left out of the map, and continue still moves on to
        // the next one. A range that points at such an entry would then fail the lookup below.
        if (unzOpenCurrentFile(zf) != UNZ_OK) continue;
        // The position is asked for while the entry is open, when it gives the place where the
        // entry's data begins, after its local header.
        entries[static_cast<uint64_t>(unzGetCurrentFileZStreamPos64(zf))] = info.compressed_size;
        unzCloseCurrentFile(zf);
      }
      unzClose(zf);
    }
    // One host serves every file, so the calls of the file before must go; otherwise its ranges
    // would be looked up among this file's entries.
    host.clear();
    Recording seen;
    int16_t status = HostDrivePresentation(package.root, &context, &seen);
    // The file extension does not choose the driver. Each one answers PKG_E_NOT_FOUND for a
    // package that is not its kind, so only that status leads to the next; any other result is
    // final.
    if (status == PKG_E_NOT_FOUND) status = HostDriveWorkbook(package.root, &context, &seen);
    if (status == PKG_E_NOT_FOUND) status = HostDriveDocument(package.root, &context, &seen);
    EXPECT_EQ(status, 0) << file.path();
    for (const auto &r : Ranges(host)) {
      ++ranges;
      // The start must match an entry exactly, so a range that begins inside an entry's data
      // counts as an error.
      const auto entry = entries.find(r.first);
      ASSERT_NE(entry, entries.end()) << file.path() << " range at " << r.first;
      EXPECT_EQ(entry->second, r.second) << file.path() << " range at " << r.first;
    }
  }
  // Counted over all files, so that the test cannot pass without having compared a single range.
  EXPECT_GT(ranges, 0);
}

}  // namespace

namespace {

// qvdump --json lists a shape's media and picture locations, the media's
// with its part name.
TEST(QvdumpImages, MediaAndPictureOfAVideo) {
  const std::string file = corpusPath("EmbeddedVideo.pptx");
  if (!std::filesystem::exists(file)) GTEST_SKIP() << "no corpus";
  FILE *p = popen((std::string(QVDUMP_PATH) + " --json " + file).c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::vector<std::string> images;
  char buf[8192];
  while (fgets(buf, sizeof buf, p)) {
    // A result of 0 means that the line begins with the image record; a match further along the
    // line does not count.
    if (std::string(buf).find("{\"type\":\"image\"") == 0) images.emplace_back(buf);
  }
  // The output is read to its end first, so the program can finish writing before its exit status
  // is collected.
  ASSERT_EQ(pclose(p), 0);
  // The video gives two lines, the media first and its picture second. The media target has no
  // leading slash, while the picture is named by its part with one.
  ASSERT_EQ(images.size(), 2u);
  EXPECT_NE(images[0].find("\"target\":\"ppt/media/media1.mp4\""), std::string::npos) << images[0];
  EXPECT_NE(images[1].find("\"target\":\"/ppt/media/image1.png\""), std::string::npos) << images[1];
  EXPECT_NE(images[1].find("\"link\":null"), std::string::npos) << images[1];
}

// qvdump's image lines name the part of each picture, stored or compressed,
// in both listings.
TEST(QvdumpImages, PicturesNamedByTheirParts) {
  const std::string ns =
      std::string(kDrawingMLNs) + " xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"";
  auto pic = [](int id, const char *rel) {
    return "<p:pic><p:nvPicPr><p:cNvPr id=\"" + std::to_string(id) +
           "\" name=\"P\"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr>"
           "<p:blipFill><a:blip r:embed=\"" +
           rel + "\"/><a:stretch/></p:blipFill><p:spPr/></p:pic>";
  };
  qvtest::ZipBuilder zip;
  zip.rels("_rels/.rels", {{"rId1", qvtest::relType("officeDocument"), "ppt/presentation.xml"}});
  zip.add("ppt/presentation.xml", "<p:presentation" + ns +
                                      "><p:sldIdLst><p:sldId id=\"256\" r:id=\"rId1\"/>"
                                      "</p:sldIdLst></p:presentation>");
  zip.rels("ppt/_rels/presentation.xml.rels", {{"rId1", qvtest::relType("slide"), "slides/slide1.xml"}});
  zip.add("ppt/slides/slide1.xml", "<p:sld" + ns +
                                       "><p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/>"
                                       "<p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>" +
                                       pic(2, "rIdA") + pic(3, "rIdB") + "</p:spTree></p:cSld></p:sld>");
  zip.rels("ppt/slides/_rels/slide1.xml.rels", {{"rIdA", qvtest::relType("image"), "../media/image1.png"},
                                                {"rIdB", qvtest::relType("image"), "../media/image2.jpeg"}});
  zip.stored("ppt/media/image1.png", "STORED PICTURE");
  // This is the compressed picture of the pair. Its length in the package depends on the
  // compressor, so the checks below look at its name and not at a number.
  zip.add("ppt/media/image2.jpeg", std::string(300, 'J'));
  const std::string bytes = zip.finish();
  char path[] = "/tmp/qvdump-images-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  // mkstemp is used for a unique path; its descriptor is closed at once because the file is
  // written through a stream opened by name.
  close(fd);
  // The stream is a temporary that ends with this statement, so the data is flushed and the file
  // closed before the program opens it.
  std::ofstream(path, std::ios::binary) << bytes;
  std::vector<std::string> json, text;
  // The single space stands for no option and still separates the program from the path; it
  // selects the plain text listing.
  for (const char *option : {" --json ", " "}) {
    FILE *p = popen((std::string(QVDUMP_PATH) + option + path).c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[8192];
    while (fgets(buf, sizeof buf, p)) {
      const std::string line(buf);
      if (line.find("{\"type\":\"image\"") == 0) json.push_back(line);
      if (line.find("image bytes ") != std::string::npos) text.push_back(line);
    }
    EXPECT_EQ(pclose(p), 0);
  }
  // Removed before the listings are checked, so that a failed check on them leaves no file behind.
  unlink(path);
  ASSERT_EQ(json.size(), 2u);
  // The start can be found by searching the package for the text because this part is stored as it
  // is. The length 14 is the number of characters in STORED PICTURE.
  EXPECT_NE(json[0].find("\"shape\":2,\"target\":\"/ppt/media/image1.png\",\"start\":" +
                         std::to_string(bytes.find("STORED PICTURE")) + ",\"length\":14,\"link\":null}"),
            std::string::npos)
      << json[0];
  EXPECT_NE(json[1].find("\"shape\":3,\"target\":\"/ppt/media/image2.jpeg\""), std::string::npos) << json[1];
  ASSERT_EQ(text.size(), 2u);
  // The text listing writes the length after a plus sign, followed by the part name at the end of
  // the line.
  EXPECT_NE(text[0].find("+14 /ppt/media/image1.png\n"), std::string::npos) << text[0];
  EXPECT_NE(text[1].find(" /ppt/media/image2.jpeg\n"), std::string::npos) << text[1];
}

}  // namespace
