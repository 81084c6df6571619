// The package driver over presentations built in memory and over the corpus:
// slides in presentation order, every shape of each tree with its groups, in
// document order, parsed by the library and output until done.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "host_driver.h"
#include "host_driver_text.h"
#include "host_files.h"
#include "oa12_color.h"
#include "oa12_shape.h"
#include "support_paths.h"
#include "support_recorder.h"
#include "support_zip.h"

namespace {

// One shape as the driver reported it, copied so that it can be checked after the drive has ended
// and the shape is gone.
struct Seen {
  std::string part, element;
  uint32_t id;
  std::string name;
  int depth;
  uint32_t kind;
  int16_t status;
  size_t hostCalls;  // calls recorded by the end of the shape
  uint32_t flags;
};

// Observer that turns the driver's callbacks into plain lists. Each shape adds an entry to shapes
// when it is read; shapeDone later completes that entry, so at the end done must equal the number
// of entries. The recorder must outlive this object. A context is passed by the tests that look at
// the installed colour map; without one bg1 stays empty.
class Recording : public HostDriverObserver {
 public:
  explicit Recording(HostRecorder &host, const Oa12Context *context = nullptr) : host_(host), context_(context) {}
  void part(const std::string &name) override { parts.push_back(name); }
  void shapeRead(const HostShapeInfo &info, const Oa12Shape &shape) override {
    std::string name;
    if (shape.nameHandle != 0) {
      const auto *units = static_cast<const uint16_t *>(SYSNativeLock(shape.nameHandle));
      name = hostUtf8(units, shape.nameLength);
      SYSNativeUnlock(shape.nameHandle);
    }
    // The 0 is hostCalls, unknown until the shape's output is finished.
    shapes.push_back(
        {info.part, info.element, shape.shapeId, name, info.depth, shape.shapeKind, info.status, 0, shape.shapeFlags});
    // The character properties of every run, as values (their blocks stay the shape's).
    const auto *paras = static_cast<const Oa12Para *>(shape.textBody.paragraphs.items);
    for (uint32_t p = 0; paras != nullptr && p < shape.textBody.paragraphs.count; ++p) {
      const auto *items = static_cast<const Oa12Run *>(paras[p].runs.items);
      for (uint32_t r = 0; items != nullptr && r < paras[p].runs.count; ++r) runs.push_back(items[r].charProps);
    }
    if (context_ != nullptr) {
      // A missing map is recorded as an invalid colour rather than skipped, so bg1 keeps one entry
      // per shape in reading order.
      bg1.push_back(context_->colorMap ? context_->colorMap->colors[OA12_SLOT_BG1].colorValue : OA12_COLOR_INVALID);
    }
  }
  void shapeDone(const HostShapeInfo &info, const Oa12Shape &shape) override {
    // Searched from the newest entry back, because ids may repeat between slides: two slides can
    // both hold a shape 2. The element name tells apart entries that share an id.
    for (auto it = shapes.rbegin(); it != shapes.rend(); ++it) {
      if (it->id == shape.shapeId && it->element == info.element) {
        it->hostCalls = host_.calls().size();
        break;
      }
    }
    // Counted even if no entry matched, so a done without a read makes the totals differ.
    ++done;
  }
  void problem(const std::string &part, const std::string &what, int16_t status) override {
    problems.push_back(part + ": " + what + " " + std::to_string(status));
  }
  std::vector<std::string> parts, problems;
  std::vector<Seen> shapes;
  std::vector<uint32_t> bg1;  // the installed colour map's bg1 while each shape was read
  std::vector<Oa12CharProps> runs;
  int done = 0;

 private:
  HostRecorder &host_;
  const Oa12Context *context_;
};

const char kNs[] =
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\" "
    "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"";

// Id, name and properties go into the markup unescaped, so they must already be valid XML. An
// empty spPr gives a shape with no geometry, which reads as kind 0.
std::string Sp(int id, const std::string &name, const std::string &spPr) {
  return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"" + name +
         "\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr>" + spPr + "</p:spPr></p:sp>";
}

// The tree has a cNvPr of its own with id 1, which must not be listed as a shape. The result ends
// in the closing sld tag, 8 characters that tests cut off to insert content after the tree.
std::string Slide(const std::string &tree) {
  return std::string("<p:sld ") + kNs +
         "><p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>"
         "<p:grpSpPr/>" +
         tree + "</p:spTree></p:cSld></p:sld>";
}

// There are 635 EMU in a twip, so the box lies at 1, 2 and measures 10 by 1 twips.
const char kRect[] =
    "<a:xfrm><a:off x=\"635\" y=\"1270\"/><a:ext cx=\"6350\" cy=\"635\"/></a:xfrm><a:prstGeom prst=\"rect\"/>";

std::string Presentation() {
  qvtest::ZipBuilder zip;
  zip.rels("_rels/.rels", {{"rId1", "officeDocument", "ppt/presentation.xml"}});
  // The slide order is that of sldIdLst, not that of the relationship ids.
  zip.add("ppt/presentation.xml", std::string("<p:presentation ") + kNs +
                                      "><p:sldIdLst><p:sldId id=\"256\" r:id=\"rId3\"/><p:sldId id=\"257\" "
                                      "r:id=\"rId2\"/></p:sldIdLst></p:presentation>");
  zip.rels("ppt/_rels/presentation.xml.rels",
           {{"rId2", "slide", "slides/slide1.xml"}, {"rId3", "slide", "slides/slide2.xml"}});
  // The target is relative to the slide's folder and so resolves to ppt/media/v.mp4, the part
  // added next.
  zip.rels("ppt/slides/_rels/slide1.xml.rels", {{"rIdVideo", "video", "../media/v.mp4"}});
  zip.add("ppt/media/v.mp4", "0123456789");
  // The tree covers the nesting cases: group 3 holds shape 4 and group 5, which holds shape 6,
  // giving depths 0, 1 and 2. Shape 90 stands in the Choice branch and must not appear; shape 7
  // from the Fallback takes its place at depth 0.
  zip.add("ppt/slides/slide2.xml",
          Slide(Sp(2, "First", kRect) +
                "<p:grpSp><p:nvGrpSpPr><p:cNvPr id=\"3\" name=\"Group\"/><p:cNvGrpSpPr/>"
                "<p:nvPr/></p:nvGrpSpPr><p:grpSpPr><a:xfrm rot=\"60000\"/></p:grpSpPr>" +
                Sp(4, "Inner", "<a:prstGeom prst=\"ellipse\"/>") +
                "<p:grpSp><p:nvGrpSpPr><p:cNvPr id=\"5\" name=\"Deep\"/></p:nvGrpSpPr>" + Sp(6, "Deepest", "") +
                "</p:grpSp></p:grpSp>" + "<mc:AlternateContent><mc:Choice Requires=\"p14\">" + Sp(90, "Choice", "") +
                "</mc:Choice><mc:Fallback>" + Sp(7, "Fallback", "") +
                "</mc:Fallback></mc:AlternateContent>"
                "<p:cxnSp><p:nvCxnSpPr><p:cNvPr id=\"8\" name=\"Line\"/></p:nvCxnSpPr>"
                "<p:spPr><a:xfrm flipV=\"1\"/><a:prstGeom prst=\"line\"/></p:spPr></p:cxnSp>"));
  // A shape whose properties are malformed is still listed, and so is the next one.
  zip.add("ppt/slides/slide1.xml",
          Slide(Sp(10, "Broken", "<a:effectLst><a:effectLst/></a:effectLst>") +
                "<p:pic><p:nvPicPr><p:cNvPr id=\"11\" name=\"Picture\" descr=\"d\"/><p:cNvPicPr/>"
                "<p:nvPr><a:videoFile r:link=\"rIdVideo\"/></p:nvPr></p:nvPicPr>"
                "<p:blipFill><a:stretch/></p:blipFill><p:spPr>" +
                kRect +
                "</p:spPr></p:pic><p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"12\" name=\"Frame\"/>"
                "</p:nvGraphicFramePr><p:xfrm><a:off x=\"1\" y=\"2\"/></p:xfrm><a:graphic>"
                "<a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/table\"><a:tbl><a:tblGrid/>"
                "</a:tbl></a:graphicData></a:graphic></p:graphicFrame>"));
  return zip.finish();
}

// Gives each test a context that is already tied to the recording host, so the library's host
// calls end up in the recorder.
class HostDriver : public RecordingHostTest {
 protected:
  void SetUp() override { ASSERT_EQ(Oa12InitFunc(&context, 1, host.table(), host.word1(), host.word2()), 0); }
  void TearDown() override {
    Oa12DeInit(&context);
    RecordingHostTest::TearDown();
  }
  Oa12Context context{};
};

TEST_F(HostDriver, SlidesInOrderAndEveryShapeOfTheTree) {
  qvtest::OpenedPackage package(Presentation());
  ASSERT_EQ(package.status, 0);
  Recording seen(host);
  ASSERT_EQ(HostDrivePresentation(package.root, &context, &seen), 0);
  EXPECT_EQ(seen.parts, (std::vector<std::string>{"/ppt/slides/slide2.xml", "/ppt/slides/slide1.xml"}));
  // The streamed text is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(seen.problems.empty()) << seen.problems.front();

  // One row per shape in reading order. Kind 143 is what prst rect gives, 64 ellipse and 121 line;
  // groups and shapes without geometry have 0. Broken keeps its id and name but carries status 9,
  // and the shapes after it are read normally.
  struct Want {
    uint32_t id;
    const char *name, *element;
    int depth;
    uint32_t kind;
    int16_t status;
  } const want[] = {
      {2, "First", "sp", 0, 143, 0},     {3, "Group", "grpSp", 0, 0, 0},
      {4, "Inner", "sp", 1, 64, 0},      {5, "Deep", "grpSp", 1, 0, 0},
      {6, "Deepest", "sp", 2, 0, 0},     {7, "Fallback", "sp", 0, 0, 0},
      {8, "Line", "cxnSp", 0, 121, 0},   {10, "Broken", "sp", 0, 0, 9},
      {11, "Picture", "pic", 0, 143, 0}, {12, "Frame", "graphicFrame", 0, OA12_KIND_TABLE, 0},
  };
  ASSERT_EQ(seen.shapes.size(), sizeof want / sizeof want[0]);
  for (size_t i = 0; i < seen.shapes.size(); ++i) {
    const Seen &s = seen.shapes[i];
    EXPECT_EQ(s.id, want[i].id) << i;
    EXPECT_EQ(s.name, want[i].name) << i;
    EXPECT_EQ(s.element, want[i].element) << i;
    EXPECT_EQ(s.depth, want[i].depth) << s.name;
    EXPECT_EQ(s.kind, want[i].kind) << s.name;
    EXPECT_EQ(s.status, want[i].status) << s.name;
    EXPECT_EQ(s.part, i < 7 ? "/ppt/slides/slide2.xml" : "/ppt/slides/slide1.xml") << s.name;
  }
  EXPECT_EQ(seen.done, static_cast<int>(seen.shapes.size()));
  EXPECT_NE(seen.shapes[8].flags & OA12_SHAPE_PICTURE, 0u);  // p:blipFill is the picture's fill
  EXPECT_EQ(seen.shapes[8].flags & OA12_SHAPE_FILL, 0u);
  EXPECT_NE(seen.shapes[8].flags & OA12_SHAPE_MEDIA, 0u);  // its a:videoFile
  // The rectangle went to the host as its primitive record, from the box in twips.
  const auto records = host.callsOf(HOST_SLOT(HostPutDrawingRecord));
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.front().arg(0), 777u);
  // Even after the malformed shape the tag stack is empty again, and the context keeps no pointer
  // to a package that lives only as long as this test.
  EXPECT_EQ(context.tagStack.topIndex, -1);
  EXPECT_EQ(context.pkgFile, nullptr);
}

TEST_F(HostDriver, PackageWithoutPresentation) {
  qvtest::OpenedPackage package(qvtest::minimalPackage("word/document.xml", "<w:document xmlns:w=\"urn:w\"/>"));
  ASSERT_EQ(package.status, 0);
  Recording seen(host);
  EXPECT_EQ(HostDrivePresentation(package.root, &context, &seen), PKG_E_NOT_FOUND);
  EXPECT_TRUE(seen.parts.empty());
}

// The package's driver follows its main part's root; one that no driver takes
// is turned down as each driver does.
TEST_F(HostDriver, PackageDriverFollowsTheRoot) {
  // The parts field is the number of parts the observer is told of. The document is itself
  // reported as one, while a workbook without sheets and a presentation without slides succeed
  // with none.
  struct Case {
    const char *xml;
    int16_t status;
    size_t parts;
  } const cases[] = {
      {"<w:document xmlns:w=\"urn:w\"/>", 0, 1},
      {"<workbook xmlns=\"urn:x\"><sheets/></workbook>", 0, 0},
      {"<p:presentation xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"/>", 0, 0},
      {"<other/>", PKG_E_NOT_FOUND, 0},
  };
  for (const Case &c : cases) {
    qvtest::OpenedPackage package(qvtest::minimalPackage("main.xml", c.xml));
    ASSERT_EQ(package.status, 0);
    Recording seen(host);
    EXPECT_EQ(HostDrivePackage(package.root, &context, &seen), c.status) << c.xml;
    EXPECT_EQ(seen.parts.size(), c.parts) << c.xml;
  }
}

namespace {

// A theme whose scheme has only dk1 (#102030) and lt1 (#F0E0D0).
std::string DarkAndLightTheme() {
  return std::string("<a:theme ") + kNs +
         " name=\"T\"><a:themeElements><a:clrScheme name=\"C\">"
         "<a:dk1><a:srgbClr val=\"102030\"/></a:dk1><a:lt1><a:srgbClr val=\"F0E0D0\"/></a:lt1>"
         "</a:clrScheme></a:themeElements></a:theme>";
}

}  // namespace

// Each slide's theme is made current and its colour map, from the master's
// mapping and the slide's override, installed while its shapes are read.
TEST_F(HostDriver, ThemeAndColourMapOfEachSlide) {
  const std::string slide = Slide(Sp(2, "S", kRect));
  qvtest::ZipBuilder zip;
  zip.rels("_rels/.rels", {{"rId1", "officeDocument", "ppt/presentation.xml"}});
  zip.add("ppt/presentation.xml", std::string("<p:presentation ") + kNs +
                                      "><p:sldIdLst><p:sldId r:id=\"rId1\"/><p:sldId r:id=\"rId2\"/>"
                                      "</p:sldIdLst></p:presentation>");
  zip.rels("ppt/_rels/presentation.xml.rels",
           {{"rId1", "slide", "slides/slide1.xml"}, {"rId2", "slide", "slides/slide2.xml"}});
  zip.add("ppt/slides/slide1.xml", slide);
  // The override stands after the tree, as in real slides.
  zip.add("ppt/slides/slide2.xml",
          slide.substr(0, slide.size() - 8) + "<p:clrMapOvr><a:overrideClrMapping bg1=\"dk1\"/></p:clrMapOvr></p:sld>");
  for (const char *s : {"slide1", "slide2"}) {
    zip.rels(std::string("ppt/slides/_rels/") + s + ".xml.rels", {{"rId1", "slideLayout", "../slideLayouts/l.xml"}});
  }
  // Neither slide names the master or the theme itself: the driver has to follow the relationships
  // from slide to layout to master to theme.
  zip.add("ppt/slideLayouts/l.xml", std::string("<p:sldLayout ") + kNs + "/>");
  zip.rels("ppt/slideLayouts/_rels/l.xml.rels", {{"rId1", "slideMaster", "../slideMasters/m.xml"}});
  zip.add("ppt/slideMasters/m.xml",
          std::string("<p:sldMaster ") + kNs + "><p:clrMap bg1=\"lt1\" tx1=\"dk1\"/></p:sldMaster>");
  zip.rels("ppt/slideMasters/_rels/m.xml.rels", {{"rId1", "theme", "../theme/theme1.xml"}});
  zip.add("ppt/theme/theme1.xml", DarkAndLightTheme());
  qvtest::OpenedPackage package(zip.finish());
  ASSERT_EQ(package.status, 0);
  Recording seen(host, &context);
  ASSERT_EQ(HostDrivePresentation(package.root, &context, &seen), 0);
  EXPECT_TRUE(seen.problems.empty()) << seen.problems.front();
  EXPECT_EQ(context.themeCount, 1);  // read once for both slides
  EXPECT_EQ(context.currentTheme, 0);
  // Colour values hold red in the lowest byte, so F0E0D0 becomes 0xD0E0F0 and 102030 becomes
  // 0x302010. The first slide shows lt1 through the master's map, the second dk1 through its
  // override.
  EXPECT_EQ(seen.bg1, (std::vector<uint32_t>{0xD0E0F0u, 0x302010u}));
  EXPECT_EQ(context.colorMap, nullptr);
}

// Slides on different layouts take their own master's mapping, however the
// slides before them were mapped; a slide's override counts wherever it falls
// in the part, across the driver's reads of the stream too.
TEST_F(HostDriver, ColourMapOfEachLayoutAndSlide) {
  const std::string slide = Slide(Sp(2, "S", kRect));
  // Ends with the slide's closing tag, 8 characters, which is cut off below where only the
  // override itself is wanted.
  const std::string tail = "<p:clrMapOvr><a:overrideClrMapping bg1=\"dk1\"/></p:clrMapOvr></p:sld>";
  // The override's element name starting `before` bytes ahead of 16 KiB.
  const auto overridden = [&](size_t before) {
    const std::string head = slide.substr(0, slide.size() - 8);
    const size_t nameAt = std::string("<p:clrMapOvr><a:").size();
    // nameAt is the 16 characters that stand before the name. The blanks put the name at offset
    // 16384 - before: with 1 only its first letter lies ahead of the boundary, with 9 it splits
    // after overrideC, and with 17 its last letter alone lies beyond. The head has to stay shorter
    // than the space left, or the unsigned subtraction would wrap.
    return head + std::string(16384 - before - head.size() - nameAt, ' ') + tail;
  };
  // Each slide names the layout it uses; plain slides on layout a before and after the overridden
  // ones show whether a mapping leaks from one slide to the next.
  struct SlideOf {
    std::string xml;
    const char *layout;
  } const slides[] = {{slide, "a"},          {slide, "b"}, {overridden(1), "a"}, {overridden(9), "a"},
                      {overridden(17), "a"}, {slide, "a"}, {slide, "c"}};
  qvtest::ZipBuilder zip;
  zip.rels("_rels/.rels", {{"rId1", "officeDocument", "ppt/presentation.xml"}});
  std::string ids;
  std::vector<qvtest::Rel> rels;
  for (size_t i = 0; i < sizeof slides / sizeof slides[0]; ++i) {
    const std::string n = std::to_string(i + 1);
    ids += "<p:sldId r:id=\"rId" + n + "\"/>";
    rels.push_back({"rId" + n, "slide", "slides/slide" + n + ".xml"});
    zip.add("ppt/slides/slide" + n + ".xml", slides[i].xml);
    zip.rels("ppt/slides/_rels/slide" + n + ".xml.rels",
             {{"rId1", "slideLayout", std::string("../slideLayouts/") + slides[i].layout + ".xml"}});
  }
  zip.add("ppt/presentation.xml",
          std::string("<p:presentation ") + kNs + "><p:sldIdLst>" + ids + "</p:sldIdLst></p:presentation>");
  zip.rels("ppt/_rels/presentation.xml.rels", rels);
  // Layouts a and b each have a master of the same name; both masters use the one theme, which
  // explains the single theme counted below.
  for (const char *m : {"a", "b"}) {
    zip.add(std::string("ppt/slideLayouts/") + m + ".xml", std::string("<p:sldLayout ") + kNs + "/>");
    zip.rels(std::string("ppt/slideLayouts/_rels/") + m + ".xml.rels",
             {{"rId1", "slideMaster", std::string("../slideMasters/") + m + ".xml"}});
    zip.rels(std::string("ppt/slideMasters/_rels/") + m + ".xml.rels", {{"rId1", "theme", "../theme/theme1.xml"}});
  }
  // Layout c shares master a and overrides its mapping.
  zip.add("ppt/slideLayouts/c.xml",
          std::string("<p:sldLayout ") + kNs + ">" + tail.substr(0, tail.size() - 8) + "</p:sldLayout>");
  // Slides on a and c share a master, so only the layout's override can give them different
  // colours.
  zip.rels("ppt/slideLayouts/_rels/c.xml.rels", {{"rId1", "slideMaster", "../slideMasters/a.xml"}});
  zip.add("ppt/slideMasters/a.xml", std::string("<p:sldMaster ") + kNs + "><p:clrMap bg1=\"lt1\"/></p:sldMaster>");
  zip.add("ppt/slideMasters/b.xml", std::string("<p:sldMaster ") + kNs + "><p:clrMap bg1=\"dk1\"/></p:sldMaster>");
  zip.add("ppt/theme/theme1.xml", DarkAndLightTheme());
  qvtest::OpenedPackage package(zip.finish());
  ASSERT_EQ(package.status, 0);
  Recording seen(host, &context);
  ASSERT_EQ(HostDrivePresentation(package.root, &context, &seen), 0);
  EXPECT_TRUE(seen.problems.empty()) << seen.problems.front();
  EXPECT_EQ(context.themeCount, 1);
  const uint32_t light = 0xD0E0F0u, dark = 0x302010u;
  // In slide order: a maps bg1 to lt1, b to dk1, three slides override to dk1, the plain slide on
  // a is light again, and c's override makes the last one dark.
  EXPECT_EQ(seen.bg1, (std::vector<uint32_t>{light, dark, dark, dark, dark, light, dark}));
}

// A shape that takes its fill, line and font from its p:style shows the
// theme's entries in the reference colour, resolved through the colour map.
TEST_F(HostDriver, StyleReferencesResolveAgainstTheSlideTheme) {
  qvtest::ZipBuilder zip;
  zip.rels("_rels/.rels", {{"rId1", "officeDocument", "ppt/presentation.xml"}});
  zip.add("ppt/presentation.xml", std::string("<p:presentation ") + kNs +
                                      "><p:sldIdLst><p:sldId r:id=\"rId1\"/></p:sldIdLst></p:presentation>");
  zip.rels("ppt/_rels/presentation.xml.rels", {{"rId1", "slide", "slides/slide1.xml"}});
  // The shape states no fill, line or font of its own. Its references pick the theme's first line,
  // first fill and minor font; accent2 colours the line as it is and the fill at 50% luminance,
  // and lt1 colours the text.
  zip.add("ppt/slides/slide1.xml",
          Slide(std::string("<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"S\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr>"
                            "<p:spPr>") +
                kRect +
                "</p:spPr><p:style><a:lnRef idx=\"1\"><a:schemeClr val=\"accent2\"/></a:lnRef>"
                "<a:fillRef idx=\"1\"><a:schemeClr val=\"accent2\"><a:lumMod val=\"50000\"/></a:schemeClr>"
                "</a:fillRef><a:effectRef idx=\"0\"/><a:fontRef idx=\"minor\"><a:schemeClr val=\"lt1\"/>"
                "</a:fontRef></p:style><p:txBody><a:bodyPr/><a:p><a:r><a:t>x</a:t></a:r></a:p></p:txBody></p:sp>"));
  zip.rels("ppt/slides/_rels/slide1.xml.rels", {{"rId1", "slideLayout", "../slideLayouts/l.xml"}});
  zip.add("ppt/slideLayouts/l.xml", std::string("<p:sldLayout ") + kNs + "/>");
  zip.rels("ppt/slideLayouts/_rels/l.xml.rels", {{"rId1", "slideMaster", "../slideMasters/m.xml"}});
  zip.add("ppt/slideMasters/m.xml", std::string("<p:sldMaster ") + kNs +
                                        "><p:clrMap bg1=\"lt1\" tx1=\"dk1\" accent2=\"accent2\"/></p:sldMaster>");
  zip.rels("ppt/slideMasters/_rels/m.xml.rels", {{"rId1", "theme", "../theme/theme1.xml"}});
  // The fill and line entries use phClr, the placeholder that takes the colour given by the
  // reference.
  zip.add("ppt/theme/theme1.xml",
          std::string("<a:theme ") + kNs +
              "><a:themeElements><a:clrScheme name=\"C\"><a:dk1><a:srgbClr val=\"000000\"/></a:dk1>"
              "<a:lt1><a:srgbClr val=\"FFFFFF\"/></a:lt1><a:accent2><a:srgbClr val=\"C0504D\"/></a:accent2>"
              "</a:clrScheme><a:fontScheme name=\"F\"><a:majorFont><a:latin typeface=\"Head\"/></a:majorFont>"
              "<a:minorFont><a:latin typeface=\"Body\"/></a:minorFont></a:fontScheme><a:fmtScheme name=\"M\">"
              "<a:fillStyleLst><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:fillStyleLst>"
              "<a:lnStyleLst><a:ln w=\"12700\"><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:ln>"
              "</a:lnStyleLst></a:fmtScheme></a:themeElements></a:theme>");
  qvtest::OpenedPackage package(zip.finish());
  ASSERT_EQ(package.status, 0);
  Recording seen(host);
  ASSERT_EQ(HostDrivePresentation(package.root, &context, &seen), 0);
  EXPECT_TRUE(seen.problems.empty()) << seen.problems.front();
  ASSERT_EQ(seen.shapes.size(), 1u);
  EXPECT_EQ(seen.shapes[0].status, 0);
  EXPECT_TRUE(seen.shapes[0].flags & OA12_SHAPE_FONTREF);
  uint32_t brush = 0, pen = 0;
  // Later calls overwrite earlier ones, so the last brush and pen count. Both start at 0, so a pen
  // that was never set fails against the expected colour.
  for (const HostCall &call : host.callsOf(HOST_SLOT(HostPutProperty))) {
    if (call.arg(0) == 275) brush = call.as<Oa12Brush>().brushColor;
    if (call.arg(0) == 257) pen = call.as<Oa12Pen>().penColor;
  }
  // C0504D with red in the lowest byte, unchanged since lnRef adds no transform.
  EXPECT_EQ(pen, 0x4D50C0u);
  Oa12Color darker{};
  darker.colorFlags = OA12_CLR_LUMMOD | OA12_CLR_HSL;
  darker.colorValue = 0x4D50C0u;
  // 50000 in the file, in thousandths of a percent, is 500 here, in tenths of one.
  darker.lumMod = 500;  // the reference colour's own transform stays with it
  // Uses the library's own calculation, so this checks that the transform reaches the brush, not
  // the arithmetic behind it.
  EXPECT_EQ(brush, Oa12CalculateColor(&darker));
  const auto fonts = host.callsOf(HOST_SLOT(HostDefineFont));
  ASSERT_EQ(fonts.size(), 2u);
  EXPECT_EQ(fonts[1].text(), u"Body");
  // The text takes the reference's font and colour.
  ASSERT_EQ(seen.runs.size(), 1u);
  EXPECT_EQ(seen.runs[0].fonts.latinFont, fonts[1].arg(0));
  // The run keeps the colour as a scheme slot; it is not turned into FFFFFF at this stage.
  EXPECT_EQ(seen.runs[0].textFill.fillColor.colorValue, OA12_COLOR_SCHEME | OA12_SLOT_LT1);
  EXPECT_TRUE(seen.runs[0].charFlags & OA12_CHAR_FILL);
}

// The cNvPr ids of a slide's tree as a reader sees them without the library:
// those of tree shapes (their non-visual properties' first child), outside
// mc:Choice and graphic frame content, in document order.
std::vector<uint32_t> TreeIds(PKGPart *slide) {
  std::vector<uint32_t> ids;
  UTXMLReader reader{};
  // A reader that cannot start gives an empty list, which fails the comparison for a slide with
  // shapes.
  if (UTXMLInit(&reader, PKGGetHIOFILE(slide)) != 0) return ids;
  std::vector<std::u16string> open;
  for (;;) {
    XmlTagRecord tag{};
    const uint16_t *local = nullptr;
    const int16_t event = UTXMLReadNextTag(&reader, &tag, &local);
    if (event == UTXML_TEXT) continue;
    // The end of the part and a read error both stop here and return the ids found so far.
    if (event != UTXML_TAG) break;
    if (tag.flags & UTXML_FLAG_END) {
      // Every start tag is pushed below, so this relies on the reader reporting an end for each
      // one, empty elements included.
      open.pop_back();
      continue;
    }
    const std::u16string name(reinterpret_cast<const char16_t *>(local));
    bool inTree = false, inChoice = false;
    // All ancestors count, not just the parent: a shape in a nested group is still in the tree,
    // and one deep inside a Choice is still outside it.
    for (const auto &o : open) {
      inTree = inTree || o == u"spTree";
      inChoice = inChoice || o == u"Choice" || o == u"graphic";  // a frame's content is not the tree's
    }
    const size_t n = open.size();
    // cNvPr is not on the stack yet, so the top is its non-visual properties element and the one
    // below it the shape. This leaves out id 1 of the tree itself, where that place is held by
    // spTree.
    const bool underShape = n >= 2 && (open[n - 2] == u"sp" || open[n - 2] == u"cxnSp" || open[n - 2] == u"pic" ||
                                       open[n - 2] == u"graphicFrame" || open[n - 2] == u"grpSp");
    if (name == u"cNvPr" && inTree && !inChoice && underShape) {
      const uint16_t *value = nullptr;
      uint32_t length = 0;
      if (UTXMLGetAttribute(&reader, 0, "id", &value, &length) == UTXML_OK) {
        // The length counts the terminator, hence the minus 1. stoul throws on an id that is not a
        // number, which fails the test.
        ids.push_back(static_cast<uint32_t>(std::stoul(hostUtf8(value, length - 1))));
      }
    }
    open.push_back(name);
  }
  UTXMLDeInit(&reader);
  return ids;
}

TEST_F(HostDriver, CorpusPresentationsListEveryShape) {
  if (!std::filesystem::is_directory(QV_CORPUS)) GTEST_SKIP() << "no corpus";
  int presentations = 0;
  // One context reads them all: each typeface reaches the host once, under an id of its own.
  std::set<std::u16string> fontNames;
  std::set<uint32_t> fontIds;
  for (const auto &entry : std::filesystem::directory_iterator(QV_CORPUS)) {
    if (entry.path().extension() != ".pptx") continue;
    std::string bytes;
    ASSERT_TRUE(hostReadFile(entry.path().string(), bytes));
    qvtest::OpenedPackage package(bytes);
    if (package.status != 0) continue;  // damaged packages are the package reader's to report
    ++presentations;
    const std::string file = entry.path().filename().string();
    Recording seen(host);
    EXPECT_EQ(HostDrivePresentation(package.root, &context, &seen), 0) << file;
    EXPECT_TRUE(seen.problems.empty()) << file << ": " << seen.problems.front();
    for (const std::string &part : seen.parts) {
      PKGPart *slide = nullptr;
      // Part names begin with a slash, the target passed here does not. Widening each char to 16
      // bits suits names in ASCII.
      const std::u16string target(part.begin() + 1, part.end());
      ASSERT_EQ(PKGOpenFileByTarget(&slide, reinterpret_cast<const uint16_t *>(target.c_str()), package.root), 0);
      std::vector<uint32_t> listed;
      for (const Seen &s : seen.shapes) {
        if (s.part == part) listed.push_back(s.id);
      }
      EXPECT_EQ(listed, TreeIds(slide)) << file << " " << part;
      PKGCloseFile(slide);
    }
    for (const HostCall &call : host.callsOf(HOST_SLOT(HostDefineFont))) {
      EXPECT_TRUE(fontNames.insert(call.text()).second) << file << ": a typeface defined twice";
      EXPECT_TRUE(fontIds.insert(call.arg(0)).second) << file << ": a font id given twice";
    }
    // qvdump lists the same shapes and ends with status 0.
    FILE *dump = popen((std::string(QVDUMP_PATH) + " --json '" + entry.path().string() + "'").c_str(), "r");
    ASSERT_NE(dump, nullptr);
    size_t dumped = 0;
    // A longer line arrives in pieces. Only the first piece begins with the shape prefix, so the
    // shape is counted once, provided its part name falls in that piece.
    char line[8192];
    // The shapes of diagram drawings are listed under their drawing parts,
    // which the driver reaches only through the diagrams' frames.
    while (fgets(line, sizeof line, dump)) {
      const std::string text(line);
      if (text.rfind("{\"type\":\"shape\"", 0) != 0) continue;
      // Adds 1 for the part that matches. The closing quote makes it match the whole name, not the
      // beginning of a longer one.
      for (const std::string &part : seen.parts) dumped += text.find("\"part\":\"" + part + "\"") != std::string::npos;
    }
    EXPECT_EQ(pclose(dump), 0) << file;
    EXPECT_EQ(dumped, seen.shapes.size()) << file;
    // Without this the next file would see these font definitions again and report them as
    // duplicates.
    host.clear();
  }
  // Keeps a folder with no readable presentation from passing without a check.
  EXPECT_GT(presentations, 0);
}

// qvdump --json: one object per line, each with its type; a part's line
// before its shapes, groups before the shapes they hold.
TEST(QvdumpShapes, JsonLinesOfTheSample) {
  FILE *p = popen((std::string(QVDUMP_PATH) + " --json " + QV_SOURCE_DIR + "/samples/hello.pptx").c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::vector<std::string> lines;
  // A line that does not fit would arrive in pieces and fail the checks of its start and end.
  char buf[4096];
  while (fgets(buf, sizeof buf, p)) lines.emplace_back(buf);
  ASSERT_EQ(pclose(p), 0);
  std::vector<std::string> shapes;
  bool partSeen = false;
  for (const std::string &line : lines) {
    ASSERT_EQ(line.rfind("{\"type\":\"", 0), 0u) << line;
    ASSERT_EQ(line.substr(line.size() - 2), "}\n") << line;
    if (line.rfind("{\"type\":\"part\",\"part\":\"/ppt/slides/slide1.xml\"}", 0) == 0) partSeen = true;
    if (line.rfind("{\"type\":\"shape\"", 0) == 0) {
      // Holds only if the part's line came first, since lines are walked in output order.
      EXPECT_TRUE(partSeen) << line;
      shapes.push_back(line);
    }
  }
  ASSERT_EQ(shapes.size(), 5u);
  EXPECT_NE(shapes[2].find("\"id\":4,\"name\":\"Group 3\",\"element\":\"grpSp\",\"depth\":0,\"kind\":\"group\""),
            std::string::npos);
  EXPECT_NE(shapes[3].find("\"id\":5,\"name\":\"Oval 4\",\"element\":\"sp\",\"depth\":1,\"kind\":\"preset\","
                           "\"preset\":\"ellipse\",\"box\":[0,0,2160,2160]"),
            std::string::npos);
  EXPECT_NE(shapes[4].find("\"flipH\":false,\"flipV\":true"), std::string::npos);
}

}  // namespace

// Text the library hands over as UTF-16, printed as UTF-8: each width of
// character, pairs joined, a half of a pair alone replaced, and no units.
TEST(HostText, Utf8OfEachCharacterWidth) {
  // D83D DE00 joins to 0x10000 + (0x3D shifted left by 10) + 0x200 = U+1F600, four bytes in UTF-8.
  // A lone half becomes U+FFFD, bytes EF BF BD; two halves in the wrong order count as two lone
  // ones. FFFF is passed on as it is. The literal with the trailing b is split because b would
  // otherwise be read as part of the hex escape.
  const struct {
    std::vector<uint16_t> units;
    std::string utf8;
  } cases[] = {
      {{'A', 'b', '1'}, "Ab1"},
      {{0xE9, 0x3A9}, "\xC3\xA9\xCE\xA9"},
      {{0x20AC, 0xFFFF}, "\xE2\x82\xAC\xEF\xBF\xBF"},
      {{0xD83D, 0xDE00, 'x'}, "\xF0\x9F\x98\x80x"},
      {{'a', 0xD83D}, "a\xEF\xBF\xBD"},
      {{0xDE00, 0xD83D, 'b'},
       "\xEF\xBF\xBD\xEF\xBF\xBD"
       "b"},
      {{}, ""},
  };
  for (const auto &c : cases) EXPECT_EQ(hostUtf8(c.units.data(), c.units.size()), c.utf8);
  EXPECT_EQ(hostUtf8(nullptr, 3), "");
  // The newline becomes an escape, so a quoted string cannot break the dump's rule of one object
  // per line.
  EXPECT_EQ(hostJsonQuoted("a\"b\\c\n"), "\"a\\\"b\\\\c\\u000a\"");
}
