// The VML cache through the real reader: whole parts from in-memory packages,
// blocks of a host part, the shapes, shapetypes, relationships, controls and
// anchoring that the caching pass records, and its failures.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "pkg.h"
#include "support_recorder.h"
#include "support_vml.h"
#include "support_wide.h"
#include "support_xml.h"
#include "support_zip.h"
#include "ut_mem.h"

namespace {

// cache() builds the package and session a test works on and leaves the result code in status,
// which a test checks before it relies on the drawing index. The other helpers look into that same
// session.
class VmlCache : public RecordingHostTest {
 protected:
  // Fault injection goes off first, because a failed assertion may have ended the test with it
  // still on. The session is released before the package it reads from, and both go here rather
  // than in the destructor so that the block count can be compared with the one taken at
  // construction; a leaked block fails the test.
  void TearDown() override {
    SYSNativeTestFailNth(0, 0);
    vml.reset();
    package.reset();
    EXPECT_EQ(SYSNativeTestLiveBlocks(), liveBlocks);
    RecordingHostTest::TearDown();
  }
  // Caches a part of that body; the drawing's index.
  uint16_t cache(const std::string &body, uint16_t mode = VML_MODE_SPREADSHEET,
                 const std::vector<qvtest::Rel> &rels = {}) {
    package = std::make_unique<VmlPackage>(vmlPart(body), rels);
    vml = std::make_unique<VmlSession>(host, mode);
    uint16_t drawing = 7;
    status = package->cache(vml->handle(), &drawing);
    return drawing;
  }
  VMLState *s() { return vml->state(); }
  VMLDrawingRec &drawing(uint16_t d) { return s()->drawings[d]; }
  uint32_t shapeCount(uint16_t d) {
    uint32_t count = 0;
    EXPECT_EQ(VMLGetShapeCnt(vml->handle(), d, &count), 0);
    return count;
  }
  // The index a query by id or o:spid finds, or -1.
  int64_t find(uint16_t d, const char16_t *id) {
    uint32_t index = 0;
    return VMLFileGetDrawingInfo(vml->handle(), &index, nullptr, d, W(id)) == 0 ? int64_t(index) : -1;
  }

  const uint64_t liveBlocks = SYSNativeTestLiveBlocks();
  std::unique_ptr<VmlPackage> package;
  std::unique_ptr<VmlSession> vml;
  int16_t status = -99;
};

TEST_F(VmlCache, APartIsCachedOnceWithEveryTopLevelShape) {
  // Five top-level shapes give four records: the group counts once and hides its nested shapes,
  // and the last shape repeats the id "a" and adds nothing. The rect without any id still takes
  // index 1, which puts the oval at 2.
  const uint16_t d = cache(
      "<v:shape id=\"a\" o:spid=\"_x0000_s1\"/>"
      "<v:rect/>"  // neither id nor o:spid, after a cached shape
      "<v:oval o:spid=\"_x0000_s3\"/>"
      "<v:group id=\"g\"><v:rect id=\"inner1\"/><v:group><v:line id=\"inner2\"/></v:group><v:shape/></v:group>"
      "<v:shape id=\"a\"/>");  // an id cached already
  ASSERT_EQ(status, 0);
  EXPECT_EQ(d, 0);
  EXPECT_EQ(shapeCount(d), 4u);
  EXPECT_EQ(vml->info().prepDepth, 0);
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(drawing(d).shapes[i].sequence, i + 1);
    EXPECT_EQ(drawing(d).shapes[i].shapeTypeIndex, VML_NO_SHAPE_TYPE);
  }
  EXPECT_EQ(find(d, u"a"), 0);
  EXPECT_EQ(find(d, u"_x0000_s1"), 0);
  EXPECT_EQ(find(d, u"_x0000_s3"), 2);
  EXPECT_EQ(find(d, u"g"), 3);
  EXPECT_EQ(find(d, u"inner1"), -1);
  EXPECT_EQ(drawing(d).idMap->size, 2u);
  EXPECT_EQ(drawing(d).spidMap->size, 2u);

  // The saved state gives the shape's start tag again.
  XmlReaderState state = drawing(d).shapes[2].savedState;
  auto *reader = static_cast<UTXMLReader *>(SYSNativeLock(drawing(d).readerMemory));
  // Restoring moves the drawing's own reader back to just before the oval's start tag, so the next
  // read returns that tag. The reader is used only between the lock and the unlock of its memory.
  ASSERT_EQ(UTXMLRestoreStateInfoEx(reader, &state), 0);
  XmlTagRecord tag{};
  const uint16_t *name = nullptr;
  ASSERT_EQ(UTXMLReadNextTag(reader, &tag, &name), 0);
  EXPECT_EQ(wideText(name), u"oval");
  SYSNativeUnlock(drawing(d).readerMemory);

  // A second call reads nothing again and names the same drawing.
  uint16_t again = 9;
  ASSERT_EQ(package->cache(vml->handle(), &again), 0);
  EXPECT_EQ(again, d);
  EXPECT_EQ(s()->drawingCount, 1);
  EXPECT_EQ(shapeCount(d), 4u);
}

TEST_F(VmlCache, ShapetypesKeepTheirFirstDefinition) {
  // Five top-level shapetypes give two records: the second t1 is dropped, and those with an empty
  // or missing id are left out. t2 therefore has index 1.
  const uint16_t d = cache(
      "<v:shapetype id=\"t1\" coordsize=\"1,1\"><v:shape id=\"not-top-level\"/></v:shapetype>"
      "<v:shapetype id=\"t2\"/><v:shapetype id=\"t1\" coordsize=\"2,2\"/><v:shapetype id=\"\"/><v:shapetype/>"
      "<v:shape id=\"s\" type=\"#t1\"/>");
  ASSERT_EQ(status, 0);
  EXPECT_EQ(drawing(d).shapeTypeCount, 2u);
  EXPECT_EQ(shapeCount(d), 1u);  // the shapetype's content is not read
  // VMLFindShapeType takes no drawing index and searches the selected drawing, so the selection
  // has to come first.
  ASSERT_NE(VMLSelectDrawing(s(), d), nullptr);
  EXPECT_EQ(VMLFindShapeType(s(), W(u"t1")), 0);
  EXPECT_EQ(VMLFindShapeType(s(), W(u"t2")), 1);
  EXPECT_EQ(VMLFindShapeType(s(), W(u"t3")), VML_NO_SHAPE_TYPE);
  EXPECT_EQ(VMLFindShapeType(s(), W(u"")), VML_NO_SHAPE_TYPE);

  auto *reader = static_cast<UTXMLReader *>(SYSNativeLock(drawing(d).readerMemory));
  ASSERT_EQ(UTXMLRestoreStateInfoEx(reader, &drawing(d).shapeTypes[0].savedState), 0);
  XmlTagRecord tag{};
  ASSERT_EQ(UTXMLReadNextTag(reader, &tag, nullptr), 0);
  const uint16_t *value = nullptr;
  uint32_t length = 0;
  // The restored position gives the coordsize "1,1" of the first t1, which proves that the later
  // "2,2" did not replace it.
  ASSERT_EQ(UTXMLGetAttribute(reader, 0xA0000, "coordsize", &value, &length), 0);
  EXPECT_EQ(wideText(value), u"1,1");
  SYSNativeUnlock(drawing(d).readerMemory);
}

TEST_F(VmlCache, CellAnchorsOfSpreadsheetShapes) {
  const std::string note =
      "<v:shape style=\"position:absolute;margin-left:10pt;margin-top:5pt;width:20pt;height:30pt\">"
      "<x:ClientData ObjectType=\"Note\"><x:Anchor>%</x:Anchor></x:ClientData></v:shape>";
  const auto with = [&](const std::string &anchor) {
    std::string text = note;
    return text.replace(text.find('%'), 1, anchor);
  };
  const uint16_t d = cache(with("\n    1, 15, 0, 2, 3, 15, 4, 16") + with("1, 15, 0, 2, 3, 15, 4") +
                           with("1,,0 2 3 15 4 16") + with("1, 15, 0, 2, 3, 15, 4, 16, 5") +
                           with("1, 15, x, 2, 3, 15, 4, 16") + with("99999999999, 9999999999, 0, 0, 0, 0, 0, 0") +
                           "<v:shape id=\"bar\"><x:ClientData ObjectType=\"Scroll\">"
                           "<x:Anchor>2, 3, 4, 5, 6, 7, 8, 9</x:Anchor></x:ClientData></v:shape>");
  ASSERT_EQ(status, 0);
  ASSERT_EQ(shapeCount(d), 7u);
  // The anchor text lists column, offset, row, offset for each corner, while the vector returned
  // here lists column, row, x offset, y offset.
  const auto anchors = [&](uint32_t i) {
    const VMLShapeRec &r = drawing(d).shapes[i];
    const VMLCellAnchor &f = r.anchoring.cells.from, &t = r.anchoring.cells.to;
    EXPECT_EQ(r.anchorKind, 0x101u);
    EXPECT_EQ(f.anchorMarker, -1);
    EXPECT_EQ(t.anchorMarker, -1);
    return std::vector<int64_t>{f.column, f.row, f.xOffset, f.yOffset, t.column, t.row, t.xOffset, t.yOffset};
  };
  // Offsets are pixels turned into twips at 15 each: 15 gives 225, 2 gives 30 and 16 gives 240.
  // The line break and spaces before the first number do no harm.
  EXPECT_EQ(anchors(0), (std::vector<int64_t>{1, 0, 225, 30, 3, 4, 225, 240}));
  EXPECT_TRUE(drawing(d).shapes[0].shapeFlags & VML_SHAPE_ANCHOR_READ);
  // Seven values, nine, or a stray letter: the style's position, no cells.
  const std::vector<int64_t> plain{-1, -1, 200, 100, -1, -1, 600, 700};
  // When the anchor text is rejected, the box comes from the style at 20 twips to the point: left
  // 10pt is 200 and top 5pt is 100; adding 20pt and 30pt gives right 600 and bottom 700.
  EXPECT_EQ(anchors(1), plain);
  EXPECT_EQ(anchors(3), plain);
  EXPECT_EQ(anchors(4), plain);
  EXPECT_FALSE(drawing(d).shapes[1].shapeFlags & VML_SHAPE_ANCHOR_READ);
  // An empty field counts as 0; white space separates as commas do.
  EXPECT_EQ(anchors(2), (std::vector<int64_t>{1, 0, 0, 30, 3, 4, 225, 240}));
  // Digits beyond 32 bits saturate, and so do the twips.
  EXPECT_EQ(anchors(5), (std::vector<int64_t>{INT32_MAX, 0, INT32_MAX, 0, 0, 0, 0, 0}));
  // A scroll bar keeps to its first cell.
  EXPECT_EQ(anchors(6), (std::vector<int64_t>{2, 4, 45, 75, 2, 4, 105, 135}));
  // This shape's text names column 6 and row 8 as its end, but the record repeats column 2 and row
  // 4 there; the end's own offsets 7 and 9 are kept, as 105 and 135.
  EXPECT_TRUE(drawing(d).shapes[6].shapeFlags & VML_SHAPE_SCROLL_BAR);
  EXPECT_TRUE(vml->info().processFlags & VML_PROCESS_ANCHOR_READ);  // of the shape cached last
}

TEST_F(VmlCache, ControlsAreListedByTopRow) {
  std::string body;
  int n = 0;
  // Each round adds a control to be listed and then a button. The controls therefore sit at shape
  // indexes 0, 2, 4 and 6 with top rows 5, 2, 2 and 1, and the buttons between them must not be
  // listed.
  for (int row : {5, 2, 2, 1}) {
    const char *type = n % 2 ? "Radio" : "Checkbox";
    body += "<v:shape id=\"c" + std::to_string(n++) + "\"><x:ClientData ObjectType=\"" + type + "\"><x:Anchor>0,0," +
            std::to_string(row) + ",0,1,0," + std::to_string(row + 1) + ",0</x:Anchor></x:ClientData></v:shape>";
    body +=
        "<v:shape><x:ClientData ObjectType=\"Button\"><x:Anchor>0,0,0,0,1,0,1,0</x:Anchor></x:ClientData></v:shape>";
  }
  const uint16_t d = cache(body);
  ASSERT_EQ(status, 0);
  uint32_t count = 0;
  ASSERT_EQ(VMLGetControlCnt(vml->handle(), d, &count), 0);
  ASSERT_EQ(count, 4u);
  // Sorted by top row, row 1 is shape 6, the two controls on row 2 keep their order as shapes 2
  // and 4, and row 5 is shape 0.
  EXPECT_EQ((std::vector<uint32_t>(drawing(d).controls, drawing(d).controls + 4)), (std::vector<uint32_t>{6, 2, 4, 0}));
  EXPECT_FALSE(s()->readerFlags & kVmlReaderControlListed);
  VMLCellAnchor *from = nullptr, *to = nullptr;
  // The index here is a place in the sorted control list, not a shape index: 0 means shape 6,
  // anchored from row 1 to row 2.
  ASSERT_EQ(VMLGetControlLocation(vml->handle(), d, 0, &from, &to), 0);
  EXPECT_EQ(from->row, 1);
  EXPECT_EQ(to->row, 2);
}

TEST_F(VmlCache, CommentsAreMarkedInTheirOwnShapeOnly) {
  // The marker between the two shapes belongs to neither, so b stays unmarked. A marker in a
  // nested shape marks the group, since the nested shape has no record of its own.
  const uint16_t d = cache(
      "<v:shape id=\"a\"><p:iscomment/></v:shape><p:iscomment/><v:shape id=\"b\"/>"
      "<v:group id=\"c\"><v:shape><p:iscomment/></v:shape></v:group>",
      VML_MODE_DOCUMENT);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(shapeCount(d), 3u);
  EXPECT_EQ(drawing(d).shapes[0].shapeFlags, VML_SHAPE_COMMENT);
  EXPECT_EQ(drawing(d).shapes[1].shapeFlags, 0);
  EXPECT_EQ(drawing(d).shapes[2].shapeFlags, VML_SHAPE_COMMENT);
}

TEST_F(VmlCache, DocumentAnchoring) {
  const uint16_t d = cache(
      "<v:shape id=\"a\" style=\"position:absolute;margin-left:10pt;margin-top:20pt;width:30pt;height:40pt;"
      "mso-position-horizontal:center;mso-position-horizontal-relative:margin\"/>"
      "<v:shape id=\"b\" style=\"z-index:0\"/>"
      "<v:shape id=\"c\" style=\"z-index:-1;margin-left:5pt\" o:allowincell=\"f\" o:allowoverlap=\"False\"/>"
      "<v:shape id=\"d\" style=\"width:100pt;height:40pt;mso-position-horizontal:right;"
      "mso-position-horizontal-relative:left-margin-area;mso-position-vertical:center;"
      "mso-position-vertical-relative:text\"><w10:wrap type=\"square\"/></v:shape>"
      "<v:shape id=\"e\" style=\"margin-left:10pt;margin-top:20pt;width:30pt;height:40pt;"
      "mso-position-horizontal-relative:right-margin-area;mso-position-vertical-relative:bottom-margin-area\"/>"
      "<v:line id=\"f\" from=\"10pt,10pt\" to=\"100pt,10pt\"/>",
      VML_MODE_DOCUMENT);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(shapeCount(d), 6u);
  const auto words = [&](uint32_t i) {
    const VMLDocumentAnchor &a = drawing(d).shapes[i].anchoring.document;
    EXPECT_EQ(drawing(d).shapes[i].anchorKind, 0u);
    return std::vector<int64_t>{a.horzAnchor, a.vertAnchor, a.xOffset, a.yOffset, a.placement, a.wrapMode};
  };
  EXPECT_EQ(words(0), (std::vector<int64_t>{0xA0, 3, 0, 400, 0xE20, 0x20}));
  EXPECT_EQ(words(1), (std::vector<int64_t>{0x100, 3, 0, 0, 0xE20, 0x20}));
  EXPECT_EQ(words(2), (std::vector<int64_t>{0x100, 3, 100, 0, 0x3E20, 1}));
  // Right of the left margin: the shape's own width to the left; centred on
  // the line: half its height up; square wrapping on both sides.
  EXPECT_EQ(words(3), (std::vector<int64_t>{0x21, 3, -2000, -400, 0x220, 0x10004}));
  // Against the right and bottom margin areas the offset is the margin plus the size, negated: 200
  // + 600 gives -800 and 400 + 800 gives -1200.
  EXPECT_EQ(words(4), (std::vector<int64_t>{0x24, 0x24, -800, -1200, 0xE40, 0x20}));
  // A horizontal line's box is its points', raised to 50 twips about its centre.
  const VMLShapeStyle &line = vml->info().shapeStyle;
  // The line must be the last shape in the body, because the session's style holds the shape read
  // last. Both points lie at y 200, so the height of 0 becomes 50 and y moves up by 25 to 175; the
  // width stays 2000 - 200 = 1800.
  EXPECT_EQ(line.x, 200);
  EXPECT_EQ(line.y, 175);
  EXPECT_EQ(line.width, 1800);
  EXPECT_EQ(line.height, 50);
  EXPECT_EQ(line.horizontalRelative, 9u);  // written back
  EXPECT_EQ(line.verticalRelative, 7u);
}

TEST_F(VmlCache, RelationshipsAndOleObjects) {
  // rId1 is used twice but recorded once, rId404 is not among the part's relationships and is
  // skipped, and the OLE object whose ShapeID matches no shape is passed over, all without failing
  // the pass. rId4 goes into the shape's record and not into the list, which leaves three entries.
  const uint16_t d = cache(
      "<v:shape id=\"a\" o:spid=\"_x0000_s1\"><v:fill r:id=\"rId1\"/><v:imagedata o:relid=\"rId2\"/>"
      "<v:imagedata r:id=\"rId1\"/><v:fill r:id=\"rId404\"/><p:textdata id=\"rId3\"/></v:shape>"
      "<o:OLEObject ShapeID=\"_x0000_s1\" r:id=\"rId4\"/><o:OLEObject ShapeID=\"missing\" r:id=\"rId4\"/>",
      VML_MODE_DOCUMENT,
      {{"rId1", "image", "../media/image1.png"},
       {"rId2", "image", "../media/image2.emf"},
       {"rId3", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/slide", "../slides/slide1.xml"},
       {"rId4", "oleObject", "../embeddings/oleObject1.bin"}});
  ASSERT_EQ(status, 0);
  const VMLDrawingRec &r = drawing(d);
  ASSERT_EQ(r.relationshipCount, 3u);
  const auto text = [&](uint32_t offset) { return wideText(VMLPoolString(s(), offset)); };
  EXPECT_EQ(text(r.relationships[0].relId), u"rId1");
  EXPECT_EQ(text(r.relationships[0].target), u"xl/media/image1.png");
  EXPECT_EQ(text(r.relationships[1].relId), u"rId2");
  EXPECT_EQ(text(r.relationships[2].relId), u"rId3");
  ASSERT_NE(VMLSelectDrawing(s(), d), nullptr);
  EXPECT_EQ(VMLFindDrawingRel(s(), W(u"rId2")), &r.relationships[1]);
  EXPECT_EQ(VMLFindDrawingRel(s(), W(u"rId4")), nullptr);
  const VMLShapeRec &ole = r.shapes[0];
  EXPECT_EQ(ole.shapeFlags, VML_SHAPE_OLE);
  EXPECT_EQ(text(ole.oleRelId), u"rId4");
  EXPECT_EQ(text(ole.oleTarget), u"xl/embeddings/oleObject1.bin");
  uint32_t index = 9;
  // An id already listed gives back its index 1 instead of a new entry. Without a part the call
  // answers 18, even though the id is known.
  EXPECT_EQ(VMLAddDrawingRel(s(), package->part(), W(u"rId2"), 5, &index), 0);
  EXPECT_EQ(index, 1u);
  EXPECT_EQ(VMLAddDrawingRel(s(), nullptr, W(u"rId2"), 5, &index), 18);
}

// Comment drawings hold HTML-like text: line breaks without an end tag and
// conditional markers. Every shape after them is cached all the same.
TEST_F(VmlCache, HtmlLikeContentOfCommentDrawings) {
  // If a br without an end tag were taken for an open element, the end tags after it would no
  // longer match and the pass would fail; upper and mixed case must work too. The shape inside the
  // !vml condition is cached like the others, so the markers do not hide their content.
  const uint16_t d = cache(
      "<![if gte mso 9]><v:shapetype id=\"_x0000_t202\"/><![endif]>"
      "<v:shape id=\"_x0000_s1025\" type=\"#_x0000_t202\"><v:textbox><div style='text-align:left'>"
      "<font face=\"Tahoma\" size=\"8\"><b>Author:</b><br>first<BR >second<Br/>third</font></div></v:textbox>"
      "<x:ClientData ObjectType=\"Note\"><x:Anchor>1, 15, 0, 2, 3, 15, 4, 16</x:Anchor></x:ClientData></v:shape>"
      "<![if !vml]><v:shape id=\"_x0000_s1026\"><v:textbox><div>a<br>b</div></v:textbox>"
      "<x:ClientData ObjectType=\"Note\"><x:Anchor>2, 15, 0, 2, 3, 15, 4, 16</x:Anchor></x:ClientData></v:shape>"
      "<![endif]><v:shape id=\"_x0000_s1027\"/>");
  ASSERT_EQ(status, 0);
  ASSERT_EQ(shapeCount(d), 3u);
  EXPECT_EQ(drawing(d).shapeTypeCount, 1u);
  EXPECT_EQ(find(d, u"_x0000_s1027"), 2);
  EXPECT_EQ(drawing(d).shapes[1].anchoring.cells.from.column, 2);
}

TEST_F(VmlCache, AFailedPassIsAnsweredAgain) {
  // The fill is still open at the shape's end tag. Shape b has its record before its content is
  // read, so the count below is 2.
  const uint16_t d = cache("<v:shape id=\"a\"/><v:shape id=\"b\"><v:fill></v:shape>");
  EXPECT_EQ(status, -1);
  EXPECT_EQ(d, VML_NO_DRAWING);
  // The failed drawing keeps its place in the list, so the second call finds the part there and
  // returns -1 without adding another.
  ASSERT_EQ(s()->drawingCount, 1);
  EXPECT_EQ(drawing(0).shapeCount, 2u);  // the shapes before the fault stay
  uint16_t again = 7;
  EXPECT_EQ(package->cache(vml->handle(), &again), -1);
  EXPECT_EQ(again, VML_NO_DRAWING);
  EXPECT_EQ(s()->drawingCount, 1);
}

TEST_F(VmlCache, ArgumentsAndArchives) {
  package = std::make_unique<VmlPackage>(vmlPart("<v:shape/>"));
  vml = std::make_unique<VmlSession>(host);
  uint16_t d = 7;
  // A missing argument gives 15. When the source is missing the index is still reset to
  // VML_NO_DRAWING, so a caller cannot go on with a stale one.
  EXPECT_EQ(VMLFileCache(vml->handle(), nullptr, package->source(), package->part()), 15);
  EXPECT_EQ(VMLFileCache(vml->handle(), &d, nullptr, package->part()), 15);
  EXPECT_EQ(d, VML_NO_DRAWING);
  EXPECT_EQ(VMLFileCache(vml->handle(), &d, package->source(), nullptr), 15);
  VMLHandle none{};
  EXPECT_EQ(VMLFileCache(&none, &d, package->source(), package->part()), 15);
  // A stream that is no archive leaves no package stream behind.
  qvtest::StreamCloser text{qvtest::memoryStream("not a zip archive")};
  EXPECT_NE(VMLFileCache(vml->handle(), &d, text.s, package->part()), 0);
  EXPECT_EQ(s()->packageStream, nullptr);
  EXPECT_EQ(s()->ownsPackageStream, 0);
  // The archive opened from the package's stream is kept; an archive given
  // as the stream serves as well.
  ASSERT_EQ(package->cache(vml->handle(), &d), 0);
  // 1 means that the session opened the archive itself from the raw stream and owns it. The
  // earlier failure on this session did not stop it from caching a part.
  EXPECT_EQ(s()->ownsPackageStream, 1);
  VmlSession second(host);
  ASSERT_EQ(VMLFileCache(second.handle(), &d, PKGGetZipHIOFILE(package->part()), package->part()), 0);
  uint32_t count = 0;
  ASSERT_EQ(VMLGetShapeCnt(second.handle(), d, &count), 0);
  EXPECT_EQ(count, 1u);
}

TEST_F(VmlCache, GrowthFailuresEndThePass) {
  std::string body;
  for (int i = 0; i < 9; ++i) body += "<v:shape id=\"s" + std::to_string(i) + "\"/>";
  package = std::make_unique<VmlPackage>(vmlPart(body));
  vml = std::make_unique<VmlSession>(host);
  uint16_t d = 7;
  // The first re-allocation is the ninth shape's growth.
  SYSNativeTestFailNth(SYS_NATIVE_FAIL_REALLOC, 1);
  EXPECT_EQ(package->cache(vml->handle(), &d), -3);
  SYSNativeTestFailNth(0, 0);
  EXPECT_EQ(s()->drawings[0].shapeCount, 8u);
  EXPECT_EQ(s()->drawings[0].cacheStatus, -3);
}

TEST_F(VmlCache, PathBufferAndArrayLimits) {
  vml = std::make_unique<VmlSession>(host);
  ASSERT_EQ(VMLSetPathString(s(), W(u"m0,0l10,10e"), 11), 0);
  EXPECT_EQ(wideText(s()->pathBuffer), u"m0,0l10,10e");
  EXPECT_EQ(s()->pathBufferLength, 11u);
  EXPECT_EQ(s()->pathBufferCapacity, 64u);
  const std::u16string longPath(100, u'l');
  ASSERT_EQ(VMLSetPathString(s(), W(longPath), 100), 0);
  EXPECT_EQ(s()->pathBufferCapacity, 128u);
  ASSERT_EQ(VMLSetPathString(s(), W(u"ab\0cd"), 5), 0);
  // The copy stops at the first zero character, so the length is 2 although 5 was passed.
  EXPECT_EQ(s()->pathBufferLength, 2u);

  SYSHANDLE handle = 0;
  void *items = nullptr;
  uint32_t capacity = 0;
  // A request this large fails with -3 and leaves the handle at 0, so there is nothing to free
  // afterwards.
  EXPECT_EQ(VMLReserve32(&handle, &items, &capacity, UINT32_MAX, 8, 4), -3);
  EXPECT_EQ(handle, 0u);
}

// Blocks of a host part: the host's reader stands after the host element's
// start tag; the pass leaves it to deliver that element's end tag again.
class VmlBlocks : public VmlCache {
 protected:
  // The part in the package supplies the identity and name under which blocks are cached; the
  // story text comes from read(), so the two need not agree.
  void SetUp() override {
    qvtest::ZipBuilder zip;
    zip.rels("_rels/.rels", {{"rId1", "officeDocument", "word/document.xml"}});
    zip.add("word/document.xml", "<document/>");
    opened = std::make_unique<qvtest::OpenedPackage>(zip.finish());
    ASSERT_EQ(PKGOpenFileByRelId(&story, W(u"rId1"), opened->root), 0);
    vml = std::make_unique<VmlSession>(host);
  }
  void TearDown() override {
    text.reset();
    vml.reset();
    PKGCloseFile(story);
    opened.reset();
    VmlCache::TearDown();
  }
  // A reader over the story text, its VML maps and one host map (w:pict).
  void read(const std::string &body) {
    text = std::make_unique<XmlText>("<w:document xmlns:w=\"urn:test:w\"" + std::string(kVmlNamespaces) + ">" + body +
                                     "</w:document>");
    ASSERT_EQ(VMLAddTagMaps(text->reader()), 0);
    static const XmlTagMapEntry kHost[] = {{1, 0, "pict"}};
    ASSERT_EQ(UTXMLAddTagMap(text->reader(), "urn:test:w", 0x50000, 0x50000, kHost, 1), 0);
  }
  // Reads to the next w:pict start tag and caches its block.
  int16_t prep(uint32_t *shape, uint16_t *drawing) {
    for (;;) {
      XmlTagRecord tag{};
      const int16_t event = UTXMLReadNextTag(text->reader(), &tag, nullptr);
      if (event != 0 && event != UTXML_TEXT) return event;
      // End tags have to be excluded: a block leaves the reader in front of its own end tag, so
      // the next prep() meets that tag first.
      if (event == 0 && tag.namespaceGroup == 0x50000 && tag.elementId == 1 && !(tag.flags & UTXML_FLAG_END))
        return VMLBlockPrepDrawing(vml->handle(), shape, drawing, &tag, story, text->reader());
    }
  }
  std::unique_ptr<qvtest::OpenedPackage> opened;
  PKGPart *story = nullptr;
  std::unique_ptr<XmlText> text;
};

TEST_F(VmlBlocks, EachBlockAddsItsShapeToThePartsDrawing) {
  // The first block has a w:pict inside its text box, whose end must not be taken for the end of
  // the block. The five outer blocks then give shape 0, shape 1, no shape, shape 0 again and,
  // because of its style, a new shape 2.
  read(
      "<w:pict><v:shapetype id=\"t\"/><v:shape id=\"a\" type=\"#t\"><v:textbox><w:pict/></v:textbox></v:shape>"
      "</w:pict><w:pict><v:rect/></w:pict><w:pict><w:other/></w:pict><w:pict><v:shape id=\"a\"/></w:pict>"
      "<w:pict><v:shape id=\"a\" style=\"width:1pt\"/></w:pict>");
  uint32_t shape = 7;
  uint16_t d = 7;
  ASSERT_EQ(prep(&shape, &d), 0);
  EXPECT_EQ(shape, 0u);
  EXPECT_EQ(d, 0);
  EXPECT_EQ(vml->info().processFlags, VML_PROCESS_RESTART);
  const VMLShapeRec &first = s()->drawings[0].shapes[0];
  // The restart flag comes with the saved position of the shape just cached, so reading can resume
  // at its start tag.
  EXPECT_EQ(std::memcmp(&vml->info().resumeState, &first.savedState, sizeof first.savedState), 0);
  EXPECT_EQ(wideText(VMLPoolString(s(), s()->drawings[0].partName)), u"word/document.xml");
  // The reader delivers the block's end tag again.
  XmlTagRecord tag{};
  const uint16_t *name = nullptr;
  ASSERT_EQ(UTXMLReadNextTag(text->reader(), &tag, &name), 0);
  EXPECT_TRUE(tag.flags & UTXML_FLAG_END);
  EXPECT_EQ(wideText(name), u"pict");

  ASSERT_EQ(prep(&shape, &d), 0);
  EXPECT_EQ(shape, 1u);  // a shape without id or o:spid is cached too
  // Set to 7 to show that a block without a shape leaves the drawing index untouched and changes
  // just the shape index.
  d = 7;
  ASSERT_EQ(prep(&shape, &d), 0);  // no VML shape
  EXPECT_EQ(shape, VML_NO_SHAPE);
  EXPECT_EQ(d, 7);
  ASSERT_EQ(prep(&shape, &d), 0);  // a known id: that shape again
  EXPECT_EQ(shape, 0u);
  ASSERT_EQ(prep(&shape, &d), 0);  // a styled shape is cached anew in a document
  EXPECT_EQ(shape, 2u);
  EXPECT_EQ(s()->drawingCount, 1);
  EXPECT_EQ(s()->drawings[0].shapeCount, 3u);
  // The id now leads to the newer record; shape 0 stays in the list but is no longer found by it.
  EXPECT_EQ(find(0, u"a"), 2);

  XmlTagRecord start{};
  EXPECT_EQ(VMLBlockPrepDrawing(vml->handle(), &shape, nullptr, &start, story, text->reader()), 15);
  EXPECT_EQ(VMLBlockPrepDrawing(vml->handle(), nullptr, &d, &start, story, text->reader()), 15);
  EXPECT_EQ(VMLBlockPrepDrawing(vml->handle(), &shape, &d, nullptr, story, text->reader()), 15);
  EXPECT_EQ(VMLBlockPrepDrawing(vml->handle(), &shape, &d, &start, nullptr, text->reader()), 15);
}

}  // namespace
