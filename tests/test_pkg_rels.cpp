/*
 * Checks how the package layer reads relationship parts: resolving targets, looking entries up by
 * id, type or handle, and opening the parts they name. Most tests build a zip, open it through
 * OpenedPackage or the Slide fixture, and query a part whose relationships are read at the first
 * lookup. That first lookup matters, since it is where a malformed part is reported and where a
 * missing one is remembered. PKG_NONE means that the relationships were read without a match,
 * PKG_E_NOT_FOUND that the part has none to read. Parts opened by a test are closed before their
 * package goes away.
 */
#include <gtest/gtest.h>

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

const char kSlideType[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/slide";

// Takes the length from the unit count and returns a string of its own, which stays unchanged if
// the source buffer moves later.
std::u16string text(const uint16_t *s, uint16_t units) {
  return U16(s, units);
}

// Opens the root's relationship rId1 (ppt/slides/slide1.xml) and keeps it open.
struct Slide {
  // The builder is taken by value, so a test can add entries such as media files first and the
  // fixture appends the slide to its copy.
  explicit Slide(const std::vector<Rel> &slideRels, ZipBuilder b = ZipBuilder())
      : pkg(b.rels("_rels/.rels", {{"rId1", "slide", "ppt/slides/slide1.xml"}})
                .add("ppt/slides/slide1.xml", "<sld/>")
                .rels("ppt/slides/_rels/slide1.xml.rels", slideRels)
                .finish()) {
    // A failure to open the package takes precedence, and no part is opened then. Tests assert
    // that status is 0 before they use part.
    status = pkg.status ? pkg.status : PKGOpenFileByRelId(&part, W(u"rId1"), pkg.root);
  }
  // The destructor body runs before the members are destroyed, so the part is closed while pkg is
  // still open.
  ~Slide() { PKGCloseFile(part); }
  OpenedPackage pkg;
  PKGPart *part = nullptr;
  int16_t status;
};

// A failed lookup is returned as text such as <status 3>, with the sign dropped, so a mismatch
// shows the status instead of an empty target. Just one character is written for it, a digit for
// values up to 9.
std::u16string targetOf(PKGPart *part, const char16_t *id) {
  PKGRelAttr a{};
  int16_t st = PKGGetRelAttr(&a, W(id), part);
  return st == 0 ? text(a.targetText, a.targetUnits)
                 : u"<status " + std::u16string(1, u'0' + (st < 0 ? -st : st)) + u">";
}

}  // namespace

TEST(PkgRels, TargetsResolveAgainstThePartFolder) {
  struct Case {
    const char *target;
    const char16_t *resolved;
    const char *type = "image";
    bool external = false;
  };
  // The slide lives in ppt/slides, so "../media/image1.png" drops "slides" and gives
  // ppt/media/image1.png. In "../../../x.xml" the first two steps use up both folders and the
  // third has nothing left to remove. An empty target stays empty and does not become the folder's
  // name.
  const std::vector<Case> cases = {
      {"../media/image1.png", u"ppt/media/image1.png"},
      {"./image2.png", u"ppt/slides/image2.png"},
      {"/word/document.xml", u"word/document.xml"},
      {"..\\media\\a.png", u"ppt/media/a.png"},
      // Dot segments anywhere are resolved, and never climb above the package root.
      {"../../../x.xml", u"x.xml"},
      {"a/../b.xml", u"ppt/slides/b.xml"},
      {"/word/./media/../x.xml", u"word/x.xml"},
      {"\\word\\media\\y.png", u"word/media/y.png"},
      // Hyperlinks and external targets keep their text as written.
      {"..\\a\\..\\b.xml", u"..\\a\\..\\b.xml", "hyperlink"},
      {"./x/../y.htm", u"./x/../y.htm", "image", true},
      {"", u""},
  };
  std::vector<Rel> rels;
  // Row i gets the id rId(i + 1), so one package holds all the rows and the loop below rebuilds
  // the same id to find its row.
  for (size_t i = 0; i < cases.size(); ++i)
    rels.push_back({"rId" + std::to_string(i + 1), cases[i].type, cases[i].target, cases[i].external});
  Slide s(rels);
  ASSERT_EQ(s.status, 0);
  for (size_t i = 0; i < cases.size(); ++i) {
    std::string n = "rId" + std::to_string(i + 1);
    std::u16string wid(n.begin(), n.end());
    EXPECT_EQ(targetOf(s.part, wid.c_str()), cases[i].resolved) << cases[i].target;
  }
}

// The root has no folder of its own, so its targets resolve to plain names without a leading
// slash.
TEST(PkgRels, RootTargetsLoseLeadingDotSegments) {
  OpenedPackage pkg(ZipBuilder()
                        .rels("_rels/.rels", {{"rId1", "officeDocument", "./word/document.xml"},
                                              {"rId2", "extended-properties", "docProps/app.xml"}})
                        .finish());
  ASSERT_EQ(pkg.status, 0);
  EXPECT_EQ(targetOf(pkg.root, u"rId1"), u"word/document.xml");
  EXPECT_EQ(targetOf(pkg.root, u"rId2"), u"docProps/app.xml");
}

TEST(PkgRels, LookupsByIdAndType) {
  // The ids are deliberately out of order, with rId2 given twice, one relationship without an Id
  // and one without a type, so that the search cannot rely on the order in the file.
  Slide s({{"rId9", "image", "../media/9.png"},
           {"rId10", "slideLayout", "../slideLayouts/slideLayout1.xml"},
           {"rId2", "image", "../media/2.png"},
           {"rId2", "image", "../media/duplicate.png"},
           {"", "image", "../media/noid.png"},
           {"rId5", "", "../media/notype.png"}});
  ASSERT_EQ(s.status, 0);
  EXPECT_EQ(targetOf(s.part, u"rId9"), u"ppt/media/9.png");
  EXPECT_EQ(targetOf(s.part, u"rId10"), u"ppt/slideLayouts/slideLayout1.xml");
  EXPECT_EQ(targetOf(s.part, u"rId2"), u"ppt/media/2.png");  // the first of equal Ids
  PKGRelAttr a{};
  // These include a bare prefix of real ids and texts that sort before and after them; each must
  // give PKG_NONE, not a near match.
  for (const char16_t *missing : {u"rId3", u"rId", u"rId99", u"a", u"zzz"})
    EXPECT_EQ(PKGGetRelAttr(&a, W(missing), s.part), PKG_NONE);
  EXPECT_EQ(PKGGetRelAttr(nullptr, W(u"rId2"), s.part), PKG_E_ARG);
  EXPECT_EQ(PKGGetRelAttr(&a, W(u"rId2"), nullptr), PKG_E_ARG);
  // Fields that were absent read as empty texts, never as another relationship's strings.
  ASSERT_EQ(PKGGetRelAttr(&a, W(u"rId5"), s.part), 0);
  EXPECT_EQ(a.typeUnits, 0);
  EXPECT_EQ(a.typeText[0], 0);

  const char image[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
  std::vector<std::u16string> walked;
  // The index goes in as the place to start and comes back as the place of the match, so ++i moves
  // past it. Without that update, the entries of other types would make the walk return the next
  // image twice.
  for (uint32_t i = 0; PKGGetRelAttrByType(&a, &i, image, s.part) == 0; ++i) {
    walked.push_back(text(a.targetText, a.targetUnits));
    uint32_t again = i;
    ASSERT_EQ(PKGGetRelAttrByType(&a, &again, image, s.part), 0);
    EXPECT_EQ(again, i);  // the same index finds the same relationship
  }
  // The element without an Id is kept, and the walk finds every image once.
  EXPECT_EQ(walked.size(), 4u);
  EXPECT_NE(std::find(walked.begin(), walked.end(), u"ppt/media/noid.png"), walked.end());
  // The index may be null when only the first match is wanted. The slide has no relationship of
  // type slide, while the root has the one that leads to it.
  EXPECT_EQ(PKGGetRelAttrByType(&a, nullptr, kSlideType, s.part), PKG_NONE);
  EXPECT_EQ(PKGGetRelAttrByType(&a, nullptr, kSlideType, s.pkg.root), 0);
}

TEST(PkgRels, APartWithoutRelationshipsAnswersNotFoundEveryTime) {
  OpenedPackage pkg(qvtest::minimalPackage());
  ASSERT_EQ(pkg.status, 0);
  PKGPart *doc = nullptr;
  ASSERT_EQ(PKGOpenFileByRelId(&doc, W(u"rId1"), pkg.root), 0);
  PKGRelAttr a{};
  // The status differs from PKG_NONE: here there is no relationship part at all, not merely no
  // such id.
  EXPECT_EQ(PKGGetRelAttr(&a, W(u"rId1"), doc), PKG_E_NOT_FOUND);
  // Absence is recorded apart from loading, so relsLoaded stays 0 although the question has been
  // settled.
  EXPECT_EQ(doc->relsLoaded, 0);
  // The absence is found once; later lookups of every kind answer the same without the archive.
  EXPECT_EQ(doc->relsAbsent, 1u);
  EXPECT_EQ(PKGGetRelAttr(&a, W(u"rId1"), doc), PKG_E_NOT_FOUND);
  uint32_t index = 0;
  EXPECT_EQ(PKGGetRelAttrByType(&a, &index, kSlideType, doc), PKG_E_NOT_FOUND);
  PKGPart *none = nullptr;
  EXPECT_EQ(PKGOpenFileByRelId(&none, W(u"rId1"), doc), PKG_E_NOT_FOUND);
  EXPECT_EQ(none, nullptr);
  PKGCloseFile(doc);
}

TEST(PkgRels, MalformedPartKeepsWhatCameBeforeTheFault) {
  ZipBuilder b;
  b.rels("_rels/.rels", {{"rId1", "slide", "ppt/slides/slide1.xml"}}).add("ppt/slides/slide1.xml", "<sld/>");
  // rId7 stands before rId3, so finding both afterwards also shows that a part cut short still
  // gets sorted.
  std::string rels = qvtest::relsXml({{"rId7", "image", "../media/7.png"}, {"rId3", "image", "../media/3.png"}});
  // Dropping the last ten characters spoils the end of the XML but leaves both relationships
  // whole.
  b.add("ppt/slides/_rels/slide1.xml.rels", rels.substr(0, rels.size() - 10));
  OpenedPackage pkg(b.finish());
  PKGPart *slide = nullptr;
  ASSERT_EQ(PKGOpenFileByRelId(&slide, W(u"rId1"), pkg.root), 0);
  PKGRelAttr a{};
  // The fault is reported by the lookup that triggers the reading, even though rId7 itself was
  // read. The later lookups below succeed, so a caller sees the error once.
  EXPECT_EQ(PKGGetRelAttr(&a, W(u"rId7"), slide), PKG_E_MALFORMED);
  EXPECT_EQ(slide->relsLoaded, 1);
  // Read once; the entries kept are sorted for the search, so both are found.
  EXPECT_EQ(targetOf(slide, u"rId3"), u"ppt/media/3.png");
  EXPECT_EQ(targetOf(slide, u"rId7"), u"ppt/media/7.png");
  PKGCloseFile(slide);
}

TEST(PkgRels, OverlongValuesAreRejected) {
  // 70000 characters are more than a 16-bit unit count can hold, whose limit is 65535.
  const std::string huge(70000, 'a');
  Slide s({{"rId1", "image", huge},
           {huge, "image", "x.png"},
           {"rId2", "hyperlink", "http://x/" + huge.substr(0, 65000)},
           {"rId3", "image", "ok.png"}});
  ASSERT_EQ(s.status, 0);
  PKGRelAttr a{};
  // An overlong value costs only its own relationship: the id is simply not there, and the part
  // still loads.
  EXPECT_EQ(PKGGetRelAttr(&a, W(u"rId1"), s.part), PKG_NONE);
  ASSERT_EQ(PKGGetRelAttr(&a, W(u"rId2"), s.part), 0);
  EXPECT_EQ(a.targetUnits, 65009);
  EXPECT_EQ(targetOf(s.part, u"rId3"), u"ppt/slides/ok.png");
  uint32_t n = 0;
  for (uint32_t i = 0;
       PKGGetRelAttrByType(&a, &i, "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image",
                           s.part) == 0;
       ++i)
    ++n;
  // Of the three image relationships, one is lost to its target and one to its Id, which leaves
  // ok.png.
  EXPECT_EQ(n, 1u);
}

TEST(PkgRels, OwnRelationshipStaysValidWhileThePartReadsItsOwn) {
  std::vector<Rel> many;
  // The ids run from rId10 to rId309 and the file numbers lag by 10, which is why rId250 below
  // leads to m240.png.
  for (int i = 0; i < 300; ++i)
    many.push_back({"rId" + std::to_string(i + 10), "image", "../media/m" + std::to_string(i) + ".png"});
  Slide s(many);
  ASSERT_EQ(s.status, 0);
  PKGRelAttr own{};
  // Must be fetched before the slide's own relationships are read: the test is about whether these
  // pointers survive that reading. The copy in before is what they are compared with.
  ASSERT_EQ(PKGGetRelAttrByHandle(&own, s.part), 0);
  const std::u16string before = text(own.targetText, own.targetUnits);
  EXPECT_EQ(before, u"ppt/slides/slide1.xml");
  EXPECT_EQ(text(own.idText, own.idUnits), u"rId1");
  ASSERT_EQ(targetOf(s.part, u"rId250"), u"ppt/media/m240.png");  // the pool grows here
  EXPECT_EQ(text(own.targetText, own.targetUnits), before);
  EXPECT_EQ(text(own.typeText, own.typeUnits),
            u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/slide");
  PKGRelAttr root{};
  // A value other than 0 is set first, to prove that the call clears the field. The root was not
  // reached through a relationship, so the call succeeds with a null id of length 0.
  root.idUnits = 7;
  ASSERT_EQ(PKGGetRelAttrByHandle(&root, s.pkg.root), 0);
  EXPECT_EQ(root.idText, nullptr);
  EXPECT_EQ(root.idUnits, 0);
}

TEST(PkgRels, FailedGrowthDropsOnlyThatRelationship) {
  // Every allocation, re-allocation and lock the reading makes may fail in
  // turn; each run still reads and stays consistent. A few relationships
  // bring the failures to the last texts of the part: a string pool that
  // cannot be locked again then loses every text read before it.
  for (const int count : {40, 3}) {
    std::vector<Rel> rels;
    for (int i = 0; i < count; ++i)
      rels.push_back({"rId" + std::to_string(i + 10), "image", "m" + std::to_string(i) + ".png"});
    bool dropped = false;
    // A new Slide for each n, because a part reads its relationships once. The failure point moves
    // one step further each time.
    for (uint32_t n = 1; n < 160; ++n) {
      Slide s(rels);
      ASSERT_EQ(s.status, 0);
      // Armed only after the slide is open, so that the failure hits the reading of its
      // relationships, and disarmed right after the lookup so that the checks and the clean-up run
      // normally.
      SYSNativeTestFailNth(SYS_NATIVE_FAIL_ANY, n);
      PKGRelAttr a{};
      int16_t st = PKGGetRelAttr(&a, W(u"rId10"), s.part);
      SYSNativeTestFailNth(SYS_NATIVE_FAIL_ANY, 0);
      // PKG_NONE is allowed because rId10 may itself be the relationship that was dropped.
      EXPECT_TRUE(st == 0 || st == PKG_NONE) << n << ": " << st;
      EXPECT_LE(s.part->relCount, static_cast<uint32_t>(count));
      // Collected over all runs: if no run ever lost a relationship, the injected failures never
      // reached the reading and the test would prove nothing.
      dropped |= s.part->relCount < static_cast<uint32_t>(count);
      EXPECT_EQ(s.part->relCount, s.part->loadedRelCount);
      // Looks up every remaining entry by the Id text at its own pool offset, so an offset left
      // over from a failed growth would be used here.
      for (uint32_t i = 0; i < s.part->relCount; ++i)
        EXPECT_NE(PKGGetRelAttr(&a, s.part->stringPool + s.part->relTable[i].idOffset, s.part), -2);
    }
    EXPECT_TRUE(dropped) << count;
  }
}

TEST(PkgRels, NonAsciiTargetsMatchUtf8EntryNames) {
  ZipBuilder b;
  // The entry names are raw UTF-8: C3 A9 is é, and the four-byte sequence is a character outside
  // the 16-bit range, which takes two units in a UTF-16 target.
  b.add("ppt/media/\xC3\xA9t\xC3\xA9.png", "E")
      .add("ppt/media/a b.png", "S")
      .add("ppt/media/\xF0\x9F\x98\x80.png", "F");
  b.add("ppt/media/100%.png", "P");
  // rId1 and rId2 name the same entry, once percent-encoded and once as plain UTF-8. In "100%.png"
  // no two hex digits follow the percent sign, so it must stand for itself.
  Slide s({{"rId1", "image", "../media/%C3%A9t%C3%A9.png"},
           {"rId2", "image", "../media/\xC3\xA9t\xC3\xA9.png"},
           {"rId3", "image", "../media/a%20b.png"},
           {"rId4", "image", "../media/\xF0\x9F\x98\x80.png"},
           {"rId5", "image", "../media/100%.png"}},
          b);
  ASSERT_EQ(s.status, 0);
  EXPECT_EQ(targetOf(s.part, u"rId2"), u"ppt/media/été.png");
  for (const char16_t *id : {u"rId1", u"rId2", u"rId3", u"rId4", u"rId5"}) {
    PKGPart *media = nullptr;
    ASSERT_EQ(PKGOpenFileByRelId(&media, W(id), s.part), 0) << narrow(id);
    std::string content;
    EXPECT_TRUE(qvtest::readAll(PKGGetHIOFILE(media), &content));
    // Each entry holds one byte, so a size of 1 shows that real content was reached through the
    // name.
    EXPECT_EQ(content.size(), 1u);
    PKGCloseFile(media);
  }
  char name[16];
  // The five units a, %, 4, 1 and é become four bytes: %41 decodes to A, and é takes two.
  EXPECT_EQ(PKGTargetToEntryName(W(u"a%41\u00e9"), 5, name, sizeof name), 0);
  EXPECT_STREQ(name, "aA\xC3\xA9");
  // Four é need 8 bytes, which fills the buffer and leaves no room for the terminator, so the name
  // is refused instead of cut.
  EXPECT_EQ(PKGTargetToEntryName(W(u"\u00e9\u00e9\u00e9\u00e9"), 4, name, 8), PKG_E_TOO_LONG);
}

TEST(PkgRels, LongPartNamesKeepTheirFolder) {
  // Names past 255 bytes still give their folder and their relationship part's name.
  const std::string folder = "ppt/" + std::string(300, 'f') + "/";
  const std::string name = folder + "part.xml";
  const std::string tooLong = "ppt/" + std::string(496, 'g') + ".xml";  // 504 bytes: no room for "_rels/" and ".rels"
  OpenedPackage pkg(ZipBuilder()
                        .rels("_rels/.rels", {{"rId1", "officeDocument", name}, {"rId2", "officeDocument", tooLong}})
                        .add(name, "<p/>")
                        .rels(folder + "_rels/part.xml.rels", {{"rId1", "image", "media/i.png"}})
                        .add(folder + "media/i.png", "I")
                        .add(tooLong, "<q/>")
                        .finish());
  ASSERT_EQ(pkg.status, 0);
  PKGPart *part = nullptr, *other = nullptr;
  ASSERT_EQ(PKGOpenFileByRelId(&part, W(u"rId1"), pkg.root), 0);
  const std::string want = folder + "media/i.png";
  EXPECT_EQ(targetOf(part, u"rId1"), std::u16string(want.begin(), want.end()));
  PKGPart *image = nullptr;
  ASSERT_EQ(PKGOpenFileByRelId(&image, W(u"rId1"), part), 0);
  PKGCloseFile(image);
  ASSERT_EQ(PKGOpenFileByRelId(&other, W(u"rId2"), pkg.root), 0);
  PKGRelAttr a{};
  // The part itself opened under its 504-byte name. Only the name of its relationship part, 504 +
  // 11 = 515 bytes, goes over the limit, and that is reported as such and not as a missing part.
  EXPECT_EQ(PKGGetRelAttr(&a, W(u"rId1"), other), PKG_E_TOO_LONG);
  PKGCloseFile(other);
  PKGCloseFile(part);
}
