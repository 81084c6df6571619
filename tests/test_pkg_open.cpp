/*
 * Builds small zip packages in memory and opens their parts by relationship id, by type and by
 * target path. A package is opened on a stream or on an archive that the caller has opened, and
 * gives a root part. Parts opened from the root share its archive and can serve as parents in
 * turn. Each part opened must be closed again, and the last test counts live memory blocks to
 * prove that failures on the way release everything.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "pkg.h"
#include "support_wide.h"
#include "support_zip.h"
#include "ut_mem.h"

using qvtest::OpenedPackage;
using qvtest::Rel;
using qvtest::ZipBuilder;

namespace {

const char kImage[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";

// A null part or a failed read gives a text that no test expects, so the comparison fails with a
// readable message instead of a crash.
std::string content(PKGPart *part) {
  std::string s;
  return part && qvtest::readAll(PKGGetHIOFILE(part), &s) ? s : "<unreadable>";
}

// Opens by relationship Id and returns the part's bytes, or the status.
std::string openById(PKGPart *from, const char16_t *id, int16_t *status = nullptr) {
  // The pointer starts out neither null nor valid, so the check below shows that a failed open
  // really sets it to null.
  PKGPart *p = reinterpret_cast<PKGPart *>(1);
  int16_t st = PKGOpenFileByRelId(&p, W(id), from);
  if (status) *status = st;
  if (st != 0) {
    EXPECT_EQ(p, nullptr);
    return "<status " + std::to_string(st) + ">";
  }
  std::string s = content(p);
  PKGCloseFile(p);
  return s;
}

// Each paragraph holds its own offset, "<p>0</p>" and then "<p>8</p>", so a lost, repeated or
// misplaced stretch shows up in a comparison. The result may be longer than n by part of a
// paragraph.
std::string big(size_t n) {
  std::string s;
  while (s.size() < n) s += "<p>" + std::to_string(s.size()) + "</p>";
  return s;
}

}  // namespace

TEST(PkgOpen, InitRefusesWhatIsNoPackage) {
  PKGPart *root = reinterpret_cast<PKGPart *>(1);
  EXPECT_EQ(PKGInit(nullptr, &root), PKG_E_ARG);
  EXPECT_EQ(root, nullptr);
  EXPECT_EQ(PKGInitEx(nullptr, &root), PKG_E_ARG);
  // Text that is no archive and an archive without root relationships give the same status.
  // Relationships that are present but cut off give a different one.
  OpenedPackage notZip("this is plain text, not an archive");
  EXPECT_EQ(notZip.status, PKG_E_OPEN);
  EXPECT_EQ(notZip.root, nullptr);
  OpenedPackage noRels(ZipBuilder().add("word/document.xml", "<d/>").finish());
  EXPECT_EQ(noRels.status, PKG_E_OPEN);
  std::string rels = qvtest::relsXml({{"rId1", "officeDocument", "word/document.xml"}});
  OpenedPackage malformed(ZipBuilder().add("_rels/.rels", rels.substr(0, 120)).finish());
  EXPECT_EQ(malformed.status, PKG_E_MALFORMED);  // the archive is closed again (no leak)
  EXPECT_EQ(malformed.root, nullptr);
  // The root relationships are split into two pieces here, and they must be joined before they are
  // parsed.
  OpenedPackage pieced(ZipBuilder().pieced("_rels/.rels", rels, 2).add("word/document.xml", "<d/>").finish());
  ASSERT_EQ(pieced.status, 0);
  EXPECT_EQ(openById(pieced.root, u"rId1"), "<d/>");
}

TEST(PkgOpen, OpensPartsById) {
  const std::string doc = big(40000);
  // The prefix has 2 units and the extension 4, so 505 letters give a name of 511 units and 506
  // give 512. The first still opens and the second is refused as too long.
  std::string name511 = "a/" + std::string(505, 'n') + ".xml";
  std::string name512 = "a/" + std::string(506, 'n') + ".xml";
  OpenedPackage pkg(ZipBuilder()
                        .rels("_rels/.rels", {{"rId1", "officeDocument", "word/document.xml"},
                                              {"rId2", "image", "media/stored.png"},
                                              {"rId3", "image", "media/pieced.xml"},
                                              {"rId4", "hyperlink", "http://example.com/", true},
                                              {"rId5", "image", ""},
                                              {"rId6", "image", name511},
                                              {"rId7", "image", name512},
                                              {"rId8", "image", "media/missing.png"}})
                        .add("word/document.xml", doc)
                        .stored("media/stored.png", "PNG")
                        .pieced("media/pieced.xml", doc, 5)
                        .add(name511, "long")
                        .finish());
  ASSERT_EQ(pkg.status, 0);
  EXPECT_EQ(openById(pkg.root, u"rId1"), doc);
  EXPECT_EQ(openById(pkg.root, u"rId2"), "PNG");
  EXPECT_EQ(openById(pkg.root, u"rId3"), doc);
  EXPECT_EQ(openById(pkg.root, u"rId6"), "long");
  // These ids fail for different reasons: an external target, an empty target, a name over the
  // limit, an entry missing from the archive, and an id that does not exist. The name of 512 units
  // is not in the archive either, so the length must be checked before the entry is looked up.
  struct Case {
    const char16_t *id;
    int16_t status;
  } failures[] = {{u"rId4", PKG_E_EXTERNAL},
                  {u"rId5", PKG_E_NOT_FOUND},
                  {u"rId7", PKG_E_TOO_LONG},
                  {u"rId8", PKG_E_NOT_FOUND},
                  {u"rId99", PKG_E_NOT_FOUND}};
  for (const Case &c : failures) {
    int16_t st = 0;
    openById(pkg.root, c.id, &st);
    EXPECT_EQ(st, c.status) << narrow(c.id);
  }
  // A part without a relationship part opens nothing by Id.
  PKGPart *docPart = nullptr;
  ASSERT_EQ(PKGOpenFileByRelId(&docPart, W(u"rId1"), pkg.root), 0);
  // The id rId1 exists in the root but not in this part. The lookup must stay with the given
  // parent and not fall back to the package.
  int16_t st = 0;
  openById(docPart, u"rId1", &st);
  EXPECT_EQ(st, PKG_E_NOT_FOUND);
  PKGRelAttr own{};
  // A part remembers the relationship through which it was opened, and its attributes can be read
  // from the handle alone.
  ASSERT_EQ(PKGGetRelAttrByHandle(&own, docPart), 0);
  EXPECT_EQ(U16(own.idText, own.idUnits), u"rId1");
  EXPECT_EQ(U16(own.targetText, own.targetUnits), u"word/document.xml");
  EXPECT_EQ(PKGGetZipHIOFILE(docPart), PKGGetZipHIOFILE(pkg.root));
  // The root has no content of its own, so its stream is the archive itself.
  EXPECT_EQ(PKGGetHIOFILE(pkg.root), PKGGetZipHIOFILE(pkg.root));
  PKGCloseFile(docPart);
}

// The index is a position among all relationships, not among those of the type. Starting from 0,
// the call skips the document and reports 1 for a.png; the caller steps to 2 for b.png and to 3
// for the empty target.
TEST(PkgOpen, ByTypeWalksWithTheCallersIndex) {
  OpenedPackage pkg(ZipBuilder()
                        .rels("_rels/.rels", {{"rId1", "officeDocument", "word/document.xml"},
                                              {"rId2", "image", "a.png"},
                                              {"rId3", "image", "b.png"},
                                              {"rId4", "image", ""}})
                        .add("word/document.xml", "<d/>")
                        .add("a.png", "A")
                        .add("b.png", "B")
                        .finish());
  ASSERT_EQ(pkg.status, 0);
  PKGPart *p = nullptr;
  uint32_t index = 0;
  std::string seen;
  int16_t st;
  while ((st = PKGOpenFileByType(&p, &index, kImage, pkg.root)) == 0) {
    // A copy is passed, so that the repeated open cannot disturb the index that drives the loop.
    uint32_t same = index;
    PKGPart *again = nullptr;
    ASSERT_EQ(PKGOpenFileByType(&again, &same, kImage, pkg.root), 0);
    const std::string part = content(p);
    EXPECT_EQ(content(again), part);  // the same index opens the same part
    PKGCloseFile(again);
    seen += part;
    PKGCloseFile(p);
    ++index;
  }
  EXPECT_EQ(seen, "AB");
  EXPECT_EQ(st, PKG_E_NOT_FOUND);  // the relationship with an empty target
  EXPECT_EQ(index, 3u);
  // Four relationships fill positions 0 to 3, so the search now starts past the end and must
  // simply find nothing.
  ++index;
  EXPECT_EQ(PKGOpenFileByType(&p, &index, kImage, pkg.root), PKG_E_NOT_FOUND);
  EXPECT_EQ(PKGOpenFileByType(&p, nullptr, "http://none", pkg.root), PKG_E_NOT_FOUND);
  // Without an index the search starts at the first relationship, so a.png is opened again.
  ASSERT_EQ(PKGOpenFileByType(&p, nullptr, kImage, pkg.root), 0);
  EXPECT_EQ(content(p), "A");
  PKGCloseFile(p);
}

// Targets are resolved against the folder of the parent part. If the resulting path matches a
// relationship of the parent, the opened part takes over its id and type. The external entry names
// a path that does exist in the archive, so its refusal comes from the relationship and not from a
// missing file.
TEST(PkgOpen, ByTargetBorrowsTheMatchingRelationship) {
  OpenedPackage pkg(ZipBuilder()
                        .rels("_rels/.rels", {{"rId1", "officeDocument", "ppt/presentation.xml"}})
                        .add("ppt/presentation.xml", "<p/>")
                        .rels("ppt/_rels/presentation.xml.rels", {{"rId7", "slide", "slides/slide1.xml"},
                                                                  {"rId8", "hyperlink", "ppt/slides/ext.xml", true}})
                        .add("ppt/slides/slide1.xml", "<s/>")
                        .add("ppt/slides/slide2.xml", "<s2/>")
                        .add("ppt/slides/ext.xml", "<e/>")
                        .rels("ppt/slides/_rels/slide2.xml.rels", {{"rId1", "image", "../media/i.png"}})
                        .add("ppt/media/i.png", "I")
                        .finish());
  ASSERT_EQ(pkg.status, 0);
  PKGPart *pres = nullptr, *p = nullptr;
  ASSERT_EQ(PKGOpenFileByRelId(&pres, W(u"rId1"), pkg.root), 0);
  ASSERT_EQ(PKGOpenFileByTarget(&p, W(u"./slides/slide1.xml"), pres), 0);
  PKGRelAttr own{};
  PKGGetRelAttrByHandle(&own, p);
  EXPECT_EQ(U16(own.idText, own.idUnits), u"rId7");
  EXPECT_EQ(U16(own.typeText, own.typeUnits),
            u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/slide");
  EXPECT_EQ(content(p), "<s/>");
  PKGCloseFile(p);
  // No relationship leads to this part, so its id and type stay empty. The path starts at the
  // package root, and the entry is found although its folder is written in another case. The
  // target text keeps the caller's spelling without the leading slash.
  ASSERT_EQ(PKGOpenFileByTarget(&p, W(u"/PPT/slides/slide2.xml"), pres), 0);
  PKGGetRelAttrByHandle(&own, p);
  EXPECT_EQ(own.idUnits, 0);
  EXPECT_EQ(own.typeUnits, 0);
  EXPECT_EQ(U16(own.targetText, own.targetUnits), u"PPT/slides/slide2.xml");
  // The new part shares the archive, so opening on from it works.
  EXPECT_EQ(openById(p, u"rId1"), "I");
  PKGCloseFile(p);
  // A path that an external relationship's text names is not opened as a part.
  EXPECT_EQ(PKGOpenFileByTarget(&p, W(u"slides/ext.xml"), pres), PKG_E_EXTERNAL);
  EXPECT_EQ(PKGOpenFileByTarget(&p, W(u""), pres), PKG_E_ARG);
  EXPECT_EQ(PKGOpenFileByTarget(&p, nullptr, pres), PKG_E_ARG);
  EXPECT_EQ(PKGOpenFileByTarget(&p, W(u"slides/none.xml"), pres), PKG_E_NOT_FOUND);
  // The pointer still held the closed part before the failing calls, so null here shows that they
  // reset it.
  EXPECT_EQ(p, nullptr);
  // A parent without a relationship part still opens targets.
  PKGPart *slide = nullptr;
  ASSERT_EQ(PKGOpenFileByRelId(&slide, W(u"rId7"), pres), 0);
  // From ppt/slides/slide1.xml the path climbs one folder and becomes ppt/media/i.png.
  ASSERT_EQ(PKGOpenFileByTarget(&p, W(u"../media/i.png"), slide), 0);
  EXPECT_EQ(content(p), "I");
  PKGCloseFile(p);
  PKGCloseFile(slide);
  PKGCloseFile(pres);
}

TEST(PkgOpen, FileRangesLocateTheEntryBytes) {
  const std::string doc = big(20000);
  const std::string bytes = ZipBuilder()
                                .rels("_rels/.rels", {{"rId1", "image", "media/s.png"},
                                                      {"rId2", "image", "media/d.xml"},
                                                      {"rId3", "image", "media/p.xml"},
                                                      {"rId4", "image", "http://x/y.png", true}})
                                .stored("media/s.png", "STOREDBYTES")
                                .add("media/d.xml", doc)
                                .pieced("media/p.xml", doc, 2)
                                .finish();
  OpenedPackage pkg(bytes);
  ASSERT_EQ(pkg.status, 0);
  IOBYTERANGE r{};
  ASSERT_EQ(PKGGetFileRange(&r, W(u"rId1"), pkg.root), 0);
  EXPECT_EQ(r.rangeWord, IO_RANGE_STORED);
  // The end offset is inclusive, hence the added one. The eleven stored bytes run from start to
  // start plus 10.
  EXPECT_EQ(bytes.substr(r.start, r.end - r.start + 1), "STOREDBYTES");
  // The range is cleared so that offsets left from the first call cannot pass for an answer to the
  // second.
  r = IOBYTERANGE{};
  ASSERT_EQ(PKGGetFileRange(&r, W(u"rId2"), pkg.root), 0);
  EXPECT_EQ(r.rangeWord, IO_RANGE_DEFLATED);
  std::string inflated;
  // The range covers only the compressed data, without the entry's header, so it inflates as a raw
  // deflate stream.
  ASSERT_TRUE(qvtest::inflateRaw(bytes.substr(r.start, r.end - r.start + 1), &inflated));
  EXPECT_EQ(inflated, doc);
  // An entry in pieces has no single stretch of bytes in the file that could be reported.
  EXPECT_EQ(PKGGetFileRange(&r, W(u"rId3"), pkg.root), PKG_E_NO_INFO);
  EXPECT_EQ(PKGGetFileRange(&r, W(u"rId4"), pkg.root), PKG_E_EXTERNAL);
  EXPECT_EQ(PKGGetFileRange(nullptr, W(u"rId1"), pkg.root), PKG_E_ARG);
}

TEST(PkgOpen, InitExLeavesTheArchiveToTheCaller) {
  const std::string bytes = qvtest::minimalPackage("doc.xml", "<x/>");
  HIOFILE source = qvtest::memoryStream(bytes);
  qvtest::StreamCloser sc{source};
  // The variable goes in holding the source handle and comes back holding the archive opened on
  // it, so the source is kept in a variable of its own.
  HIOFILE archive = source;
  ASSERT_EQ(source->openSub(&archive, IO_SUB_ZIP_ARCHIVE, nullptr, 0), 0);
  PKGPart *root = nullptr;
  ASSERT_EQ(PKGInitEx(archive, &root), 0);
  EXPECT_EQ(openById(root, u"rId1"), "<x/>");
  // Releasing the root must not close an archive that was handed in already open. Opening a second
  // root on the same handle proves it, and the caller closes the archive at the end.
  PKGDeinit(root);
  // Still open: a second root over the same archive works.
  ASSERT_EQ(PKGInitEx(archive, &root), 0);
  PKGDeinit(root);
  archive->close(archive);
}

// The same sequence runs again and again while the failing allocation moves one step further, from
// the first to the second and so on, until a run gets through with no failure. After each run the
// number of live blocks must be back at its starting value.
TEST(PkgOpen, EveryFailedAllocationLeavesNothingBehind) {
  const std::string bytes = ZipBuilder()
                                .rels("_rels/.rels", {{"rId1", "officeDocument", "ppt/presentation.xml"}})
                                .add("ppt/presentation.xml", "<p/>")
                                .rels("ppt/_rels/presentation.xml.rels", {{"rId2", "slide", "slides/slide1.xml"}})
                                .add("ppt/slides/slide1.xml", "<s/>")
                                .finish();
  const uint64_t live = SYSNativeTestLiveBlocks();
  bool succeeded = false;
  for (uint32_t n = 1; n < 40 && !succeeded; ++n) {
    HIOFILE source = qvtest::memoryStream(bytes);
    // All three start as null because a run may stop anywhere, and the closing calls below are
    // made on every path, also for parts that were never opened.
    PKGPart *root = nullptr, *pres = nullptr, *slide = nullptr;
    SYSNativeTestFailNth(SYS_NATIVE_FAIL_ANY, n);
    int16_t st = PKGInit(source, &root);
    if (st == 0) st = PKGOpenFileByRelId(&pres, W(u"rId1"), root);
    if (st == 0) st = PKGOpenFileByRelId(&slide, W(u"rId2"), pres);
    // The failure is disarmed before the content is read and the parts are closed, so only the
    // opening calls are under test.
    SYSNativeTestFailNth(SYS_NATIVE_FAIL_ANY, 0);
    succeeded = st == 0;
    if (succeeded) {
      EXPECT_EQ(content(slide), "<s/>");
    }
    PKGCloseFile(slide);
    PKGCloseFile(pres);
    PKGDeinit(root);
    // The stream stays with the caller whether or not the package opened, so it is closed here in
    // each round, before the blocks are counted.
    source->close(source);
    EXPECT_EQ(SYSNativeTestLiveBlocks(), live) << "failing allocation " << n;
  }
  // If 39 rounds did not reach a clean run, later allocations would go untested. This check turns
  // that into a failure, and the limit then has to be raised.
  EXPECT_TRUE(succeeded);
}
