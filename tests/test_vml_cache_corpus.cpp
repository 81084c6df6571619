// Every VML part of the shared corpus, cached as a host caches it and
// checked against a scan of its own: one cached shape per top-level shape
// element, each found by its id and o:spid at its index, every note anchored
// at its x:Anchor, and the notes of each sheet as many as its comments.
#include <dirent.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "host_files.h"
#include "pkg.h"
#include "support_paths.h"
#include "support_recorder.h"
#include "support_vml.h"
#include "support_wide.h"
#include "support_xml.h"
#include "support_zip.h"
#include "ut_zip.h"

namespace {

// Relationship types the second test follows from a sheet, so a drawing or comments part is found
// by its role and not by its name.
const char kVmlDrawingRel[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/vmlDrawing";
const char kCommentsRel[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/comments";

// A top-level shape element as a scan of the part finds it.
struct ScannedShape {
  // An attribute that is missing stays an empty string. The anchor holds the raw text of x:Anchor,
  // such as "1, 15, 0, 2, 3, 15, 4, 16", and anchorValues splits it later.
  std::u16string id, spid, objectType, anchor;
};

// The scan's own maps: the shape elements, shapetypes and the note elements.
enum : uint32_t { kShape = 1, kShapeType = 2, kClientData = 3, kAnchor = 4 };
// Ten element names share kShape, so scan treats a group like any other shape. The count passed to
// UTXMLAddTagMap has to follow this table, eleven entries at present.
const XmlTagMapEntry kScanVml[] = {{kShape, 0, "arc"},      {kShape, 0, "curve"},        {kShape, 0, "group"},
                                   {kShape, 0, "image"},    {kShape, 0, "line"},         {kShape, 0, "oval"},
                                   {kShape, 0, "polyline"}, {kShape, 0, "rect"},         {kShape, 0, "roundrect"},
                                   {kShape, 0, "shape"},    {kShapeType, 0, "shapetype"}};
const XmlTagMapEntry kScanExcel[] = {{kAnchor, 0, "Anchor"}, {kClientData, 0, "ClientData"}};

// The reported length includes the terminating NUL, so "ab" arrives as 3 and is cut to 2. An
// absent attribute and an empty one both give an empty string.
std::u16string attribute(UTXMLReader *reader, uint32_t group, const char *name) {
  const uint16_t *value = nullptr;
  uint32_t length = 0;
  return UTXMLGetAttribute(reader, group, name, &value, &length) == 0 ? U16(value, length - 1) : u"";
}

// Lists the shapes in document order, which the caching test takes as the expected index order.
// Shapes nested in another shape get no entry, and shapetypes are left out with all they contain.
std::vector<ScannedShape> scan(PKGPart *part) {
  std::vector<ScannedShape> shapes;
  UTXMLReader reader{};
  EXPECT_EQ(UTXMLInitEx(&reader, PKGGetHIOFILE(part), UTXML_INIT_TOLERANT), 0);
  // The group numbers 1, 2 and 3 given here are the ones that attribute() and the namespaceGroup
  // tests below rely on.
  EXPECT_EQ(UTXMLAddTagMap(&reader, "urn:schemas-microsoft-com:vml", 1, 1, kScanVml, 11), 0);
  EXPECT_EQ(UTXMLAddTagMap(&reader, "urn:schemas-microsoft-com:office:excel", 2, 2, kScanExcel, 2), 0);
  // No element of this namespace is looked for. It is registered so that o:spid can be asked for
  // under group 3.
  EXPECT_EQ(UTXMLAddTagMap(&reader, "urn:schemas-microsoft-com:office:office", 3, 3, nullptr, 0), 0);
  int depth = 0, inType = 0;
  for (;;) {
    XmlTagRecord tag{};
    const int16_t event = UTXMLReadNextTag(&reader, &tag, nullptr);
    if (event == UTXML_TEXT) continue;
    // An unexpected event fails the test and then also leaves the loop, so a part that cannot be
    // read does not keep it running.
    EXPECT_TRUE(event == 0 || event == UTXML_END_OF_DOCUMENT) << event;
    if (event != 0) break;
    const bool end = tag.flags & UTXML_FLAG_END;
    // Ids of the Excel group are raised by 10, so ClientData becomes 13 and Anchor 14. Elements of
    // other namespaces become 0 and match no branch.
    const uint32_t id = tag.namespaceGroup == 1 ? tag.elementId : tag.namespaceGroup == 2 ? tag.elementId + 10 : 0;
    // The end tag is counted before the check below, so reading resumes right after the shapetype
    // closes.
    if (id == kShapeType) inType += end ? -1 : 1;
    if (inType) continue;
    // The depth rises for each shape start, but an entry is added only when it was 0. A group with
    // two rects goes 0, 1, 2, 1, 2, 1, 0 and yields one entry.
    if (id == kShape && !end && depth++ == 0) {
      shapes.push_back({attribute(&reader, 1, "id"), attribute(&reader, 3, "spid"), u"", u""});
    } else if (id == kShape && end) {
      --depth;
    } else if (id == kClientData + 10 && !end && depth == 1) {
      // Depth 1 means that the open shape is the one pushed last, so back() exists and is the
      // owner. Client data of nested shapes is passed over.
      shapes.back().objectType = attribute(&reader, 2, "ObjectType");
    } else if (id == kAnchor + 10 && !end && depth == 1) {
      // The content can take more than one read, so the pieces are appended until a read fails or
      // brings no characters.
      uint16_t buffer[512];
      uint32_t n = 0;
      while (UTXMLReadContent(&reader, 0, buffer, 512, &n) == 0 && n) shapes.back().anchor += U16(buffer, n);
    }
  }
  UTXMLDeInit(&reader);
  return shapes;
}

std::vector<ScannedShape> scanPart(PKGPart *root, const std::u16string &target) {
  PKGPart *part = nullptr;
  // A part that does not open is reported here and gives an empty list, which then disagrees with
  // the cached count.
  EXPECT_EQ(PKGOpenFileByTarget(&part, W(target), root), 0);
  std::vector<ScannedShape> shapes;
  if (part) shapes = scan(part);
  PKGCloseFile(part);
  return shapes;
}

// std::stoi skips the blank after each comma, so "1, 15" gives 1 and 15. A field without a number
// throws instead of yielding 0.
std::vector<int32_t> anchorValues(const std::u16string &text) {
  std::vector<int32_t> values;
  std::string narrowed(text.begin(), text.end());
  std::stringstream in(narrowed);
  std::string field;
  while (std::getline(in, field, ',')) values.push_back(std::stoi(field));
  return values;
}

// Packages are recognised by the first two bytes, "PK", whatever their extension. A missing
// directory gives an empty list, which the tests turn into a skip.
std::vector<std::string> corpusPackages() {
  std::vector<std::string> files;
  if (DIR *d = opendir(QV_CORPUS)) {
    while (dirent *e = readdir(d)) {
      const std::string name = e->d_name;
      std::ifstream f(corpusPath(name), std::ios::binary);
      char magic[2] = {};
      if (f.read(magic, 2) && magic[0] == 'P' && magic[1] == 'K') files.push_back(name);
    }
    closedir(d);
  }
  return files;
}

// The names of the VML parts of a package.
std::vector<std::string> vmlEntries(PKGPart *root) {
  // The entries are asked for by rising index until the request fails, which is taken as the end
  // of the archive.
  std::vector<std::string> names;
  HIOFILE archive = PKGGetZipHIOFILE(root);
  for (uint32_t i = 0;; ++i) {
    char name[IO_ZIP_NAME_BYTES];
    IOZIPENTRYNAME request{i, name, sizeof name};
    if (archive->getInfo(archive, IO_INFO_ZIP_ENTRY_NAME, &request) != 0) break;
    const std::string n = name;
    // The size check comes first because size() - 4 would wrap around for a shorter name.
    if (n.size() > 4 && n.compare(n.size() - 4, 4, ".vml") == 0) names.push_back(n);
  }
  return names;
}

class VmlCorpus : public RecordingHostTest {};

TEST_F(VmlCorpus, EveryVmlPartCachesAsItsOwnScanFindsIt) {
  const std::vector<std::string> packages = corpusPackages();
  if (packages.empty()) GTEST_SKIP() << "no corpus at " << QV_CORPUS;
  // Counted across all packages, so that the checks at the end fail if the loops found nothing to
  // compare.
  size_t parts = 0, notes = 0;
  for (const std::string &file : packages) {
    std::string bytes;
    ASSERT_TRUE(hostReadFile(corpusPath(file).c_str(), bytes));
    qvtest::OpenedPackage package(bytes);
    if (package.status != 0) continue;  // the damaged ones
    for (const std::string &entry : vmlEntries(package.root)) {
      SCOPED_TRACE(file + " " + entry);
      ++parts;
      const std::u16string target(entry.begin(), entry.end());
      // Entry names have no leading slash but the lookup target gets one, so "xl/a.vml" is opened
      // as "/xl/a.vml".
      const std::vector<ScannedShape> scanned = scanPart(package.root, u"/" + target);
      const bool sheet = entry.compare(0, 3, "xl/") == 0;
      // Each part gets a session of its own, in the mode that its folder calls for.
      VmlSession vml(host, sheet ? VML_MODE_SPREADSHEET : VML_MODE_DOCUMENT);
      PKGPart *part = nullptr;
      ASSERT_EQ(PKGOpenFileByTarget(&part, W(u"/" + target), package.root), 0);
      uint16_t d = VML_NO_DRAWING;
      EXPECT_EQ(VMLFileCache(vml.handle(), &d, package.source, part), 0);
      PKGCloseFile(part);
      uint32_t count = 0;
      ASSERT_EQ(VMLGetShapeCnt(vml.handle(), d, &count), 0);
      // This has to stop the test on a mismatch, because the loop below indexes both lists with
      // the same i.
      ASSERT_EQ(count, scanned.size());
      ASSERT_GT(count, 0u);
      std::map<std::u16string, int> uses;
      // Ids and spids are counted apart by the prefix, so an id that equals another shape's spid
      // is no duplicate. A key used twice cannot name one index and is not looked up.
      for (const ScannedShape &s : scanned) ++uses[s.id], ++uses[u"spid:" + s.spid];
      for (uint32_t i = 0; i < count; ++i) {
        const ScannedShape &s = scanned[i];
        VMLShapeRec *record = nullptr;
        uint32_t index = VML_NO_SHAPE;
        for (const std::u16string &key : {s.id, s.spid}) {
          if (key.empty() || uses[key == s.id ? key : u"spid:" + key] > 1) continue;
          ASSERT_EQ(VMLFileGetDrawingInfo(vml.handle(), &index, &record, d, W(key)), 0) << narrow(key);
          EXPECT_EQ(index, i) << narrow(key);
        }
        if (s.objectType != u"Note") continue;
        ++notes;
        const std::vector<int32_t> v = anchorValues(s.anchor);
        ASSERT_EQ(v.size(), 8u);
        const VMLShapeRec &r = vml.state()->drawings[d].shapes[i];
        const VMLCellAnchor &from = r.anchoring.cells.from, &to = r.anchoring.cells.to;
        // Columns and rows are cached as written, while offsets are multiplied by 15: an offset of
        // 2 in the text must be cached as 30.
        EXPECT_EQ((std::vector<int32_t>{from.column, from.xOffset, from.row, from.yOffset, to.column, to.xOffset,
                                        to.row, to.yOffset}),
                  (std::vector<int32_t>{v[0], v[1] * 15, v[2], v[3] * 15, v[4], v[5] * 15, v[6], v[7] * 15}));
      }
    }
  }
  EXPECT_GE(parts, 5u);
  EXPECT_GT(notes, 0u);
}

// The notes that a sheet's VML drawing caches and the comments of its
// comments part.
TEST_F(VmlCorpus, NotesOfASheetAreItsComments) {
  const std::vector<std::string> packages = corpusPackages();
  if (packages.empty()) GTEST_SKIP() << "no corpus at " << QV_CORPUS;
  size_t sheets = 0;
  for (const std::string &file : packages) {
    std::string bytes;
    ASSERT_TRUE(hostReadFile(corpusPath(file).c_str(), bytes));
    qvtest::OpenedPackage package(bytes);
    if (package.status != 0) continue;
    // One session serves all sheets of the package, so each further drawing is cached beside the
    // earlier ones.
    VmlSession vml(host, VML_MODE_SPREADSHEET);
    // Sheet names are probed by number. A gap is skipped and does not end the search.
    for (uint32_t n = 1; n <= 32; ++n) {
      const std::string name = "/xl/worksheets/sheet" + std::to_string(n) + ".xml";
      PKGPart *sheet = nullptr, *drawing = nullptr, *comments = nullptr;
      if (PKGOpenFileByTarget(&sheet, W(std::u16string(name.begin(), name.end())), package.root) != 0) continue;
      // A sheet takes part only if it has both parts. One with a drawing but no comments is passed
      // over, not failed.
      if (PKGOpenFileByType(&drawing, nullptr, kVmlDrawingRel, sheet) == 0 &&
          PKGOpenFileByType(&comments, nullptr, kCommentsRel, sheet) == 0) {
        SCOPED_TRACE(file + " " + name);
        ++sheets;
        size_t commentCount = 0;
        UTXMLReader reader{};
        EXPECT_EQ(UTXMLInit(&reader, PKGGetHIOFILE(comments)), 0);
        for (;;) {
          XmlTagRecord tag{};
          const uint16_t *local = nullptr;
          const int16_t event = UTXMLReadNextTag(&reader, &tag, &local);
          if (event != 0 && event != UTXML_TEXT) break;
          // No tag map is set, so the local name is compared as a whole: "comments" and
          // "commentList" do not count, and neither do end tags.
          if (event == 0 && !(tag.flags & UTXML_FLAG_END) && wideText(local) == u"comment") ++commentCount;
        }
        UTXMLDeInit(&reader);
        uint16_t d = VML_NO_DRAWING;
        EXPECT_EQ(VMLFileCache(vml.handle(), &d, package.source, drawing), 0);
        uint32_t count = 0;
        EXPECT_EQ(VMLGetShapeCnt(vml.handle(), d, &count), 0);
        const std::vector<ScannedShape> scanned = scan(drawing);
        size_t notes = 0;
        // The object types come from the scan, but the cached count limits the loop. If the cache
        // lost a note at the end, the sum would fall short of the comments.
        for (uint32_t i = 0; i < count && i < scanned.size(); ++i) notes += scanned[i].objectType == u"Note";
        EXPECT_EQ(notes, commentCount);
        EXPECT_GT(notes, 0u);
      }
      // These run for skipped sheets too, since the sheet, and perhaps the drawing, may already be
      // open by then.
      PKGCloseFile(comments);
      PKGCloseFile(drawing);
      PKGCloseFile(sheet);
    }
  }
  // A lower bound, so that packages can be added to the corpus without a change here.
  EXPECT_GE(sheets, 4u);
}

}  // namespace
