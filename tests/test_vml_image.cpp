// Images of VML shapes through the real reader: the location of a part (its
// byte range, sent in the order of every other location of the package) or
// of a link, and v:imagedata with its crops, gain and black level.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support_recorder.h"
#include "support_vml.h"

namespace {

using Briefs = std::vector<std::string>;

// Three outcomes: rId1 has its part in kParts, rId2 is an outside link, and rId3 names a part that
// the package does not hold. An id that is not here, such as rId9, has no relationship at all.
const std::vector<qvtest::Rel> kRels = {{"rId1", "image", "../media/image1.png"},
                                        {"rId2", "image", "http://example.com/a.png", true},
                                        {"rId3", "image", "../media/missing.png"}};
const std::vector<std::pair<std::string, std::string>> kParts = {{"xl/media/image1.png", "picture bytes"}};

class VmlImage : public RecordingHostTest {
 protected:
  // Reads one picture and returns the calls that locate it: R for a reference, F for its location,
  // and any string sent. picturePending and packageBytes are set anew by each call, so a test must
  // check them before it calls again.
  Briefs locate(const char *relId, uint32_t locator = 0xFFFFFFFFu, bool encrypted = false) {
    host.clear();
    VmlReader r(host, std::string("<v:shape style='width:10;height:10'><v:imagedata r:id='") + relId + "'/></v:shape>",
                VML_MODE_DOCUMENT, kRels, kParts);
    VMLSetPackageLocatorId(r.session().handle(), locator);
    VMLSetEncrypted(r.session().handle(), encrypted ? 1 : 0);
    EXPECT_EQ(r.read(), 0);
    picturePending = !vmlBriefs(host, 0, {"O72"}).empty();
    packageBytes = r.packageBytes();
    return vmlBriefs(host, 0, {"R", "F", "HostAddString"});
  }
  bool picturePending = false;
  std::string packageBytes;
};

TEST_F(VmlImage, APartIsLocatedByItsRangeOnceTheRangeIsKnown) {
  const Briefs sent = locate("rId1", 7);
  // The entry's data as the archive's own directory places it.
  const qvtest::ZipEntrySpan span = qvtest::zipEntrySpans(packageBytes).at("xl/media/image1.png");
  // range is an F193 item too; cutting its first seven characters leaves the numbers behind its
  // flag, to be put behind 256 below. That read passes the default locator and sends no item with
  // flag 1.
  const std::string range = vmlRangeItem(span);
  EXPECT_EQ(sent, (Briefs{"R", "F193 1 7 0", range, "F193 8192 " + std::to_string(span.method) + " 0", "F194 0 0 0"}));
  EXPECT_TRUE(picturePending);
  // Encrypted, the same range under its own flag.
  EXPECT_EQ(locate("rId1", 0xFFFFFFFFu, true),
            (Briefs{"R", "F193 256 " + range.substr(7), "F193 8192 8 0", "F194 0 0 0"}));
}

TEST_F(VmlImage, AReferenceTheHostDoesNotHandBackLeavesNoPicture) {
  host.setNextReference(std::nullopt);
  // The reference is asked for, hence the R, but a refusal is not an error: the read still returns
  // 0 in locate.
  EXPECT_EQ(locate("rId1").front(), "R");
  EXPECT_FALSE(picturePending);
}

TEST_F(VmlImage, ALinkIsLocatedByItsTarget) {
  // The target goes to the host as a string ahead of the reference, and no range follows.
  EXPECT_EQ(locate("rId2"), (Briefs{"HostAddString", "R", "F193 128 1 0", "F194 0 0 0"}));
  EXPECT_TRUE(picturePending);
}

TEST_F(VmlImage, APartThatCannotBeOpenedIsNotReferenced) {
  // Not even an R is sent, so the host is left with no reference that has no picture.
  EXPECT_TRUE(locate("rId3", 7).empty());
  EXPECT_FALSE(picturePending);
  EXPECT_TRUE(locate("rId9").empty());
  EXPECT_FALSE(picturePending);
}

TEST_F(VmlImage, AnOlePictureInADrawingMlFrameNamesItsObjectOnlyWhenReferenced) {
  for (const bool present : {true, false}) {
    host.clear();
    // The picture is the same in both passes; what changes is whether the object's target is among
    // the parts.
    const std::vector<qvtest::Rel> rels = {
        {"rId1", "image", "../media/image1.png"},
        {"rIdOle", "oleObject", present ? "../embeddings/ole.bin" : "../embeddings/missing.bin"}};
    VmlReader r(host,
                "<v:shape id='ole' style='width:10;height:10'><v:imagedata r:id='rId1'/></v:shape>"
                "<o:OLEObject ShapeID='ole' r:id='rIdOle'/>",
                VML_MODE_DOCUMENT, rels, {{"xl/media/image1.png", "png"}, {"xl/embeddings/ole.bin", "ole"}});
    ASSERT_EQ(r.read(0, VML_PREP_EMBEDDED), 0);
    const std::vector<HostCall> records = host.callsOf(HOST_SLOT(HostPutObjectRecord));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].word(8), present ? 5u : 1u) << present;  // its mode
    EXPECT_EQ(records[0].word(4), present ? 2u : 0u) << present;  // an OLE object's picture
    EXPECT_EQ(records[0].word(164), present ? 0x7001u : 0xFFFFFFFFu) << present;
  }
}

TEST_F(VmlImage, AShapetypesPictureIsItsShapesUnlessTheShapeHasOne) {
  const auto pictures = [&](const std::string &shape) {
    host.clear();
    VmlReader r(host, "<v:shapetype id='t'><v:imagedata o:relid='rId1'/></v:shapetype>" + shape, VML_MODE_DOCUMENT,
                {{"rId1", "image", "../media/image1.png"}, {"rId4", "image", "../media/image4.png"}},
                {{"xl/media/image1.png", "one"}, {"xl/media/image4.png", "four"}});
    EXPECT_EQ(r.read(), 0);
    // A record names its picture by the handle in word 160. The handle leads to the items sent for
    // it, and their range to the zip entry, so the test compares names and not offsets.
    const std::map<uint32_t, std::vector<std::string>> references = vmlReferenceItems(host);
    const std::map<std::string, qvtest::ZipEntrySpan> spans = qvtest::zipEntrySpans(r.packageBytes());
    Briefs entries;
    for (const HostCall &pic : host.callsOf(HOST_SLOT(HostPutObjectRecord))) {
      const auto reference = references.find(pic.word(160));
      // An empty name stands for a record without a known reference, so a missing picture shows as
      // a mismatch.
      entries.push_back(reference == references.end() ? "" : vmlRangeEntry(spans, reference->second));
    }
    return entries;
  };
  // Only the shapetype names its image, and the shape finds it.
  EXPECT_EQ(pictures("<v:shape type='#t' style='width:10;height:10'/>"), (Briefs{"xl/media/image1.png"}));
  EXPECT_EQ(pictures("<v:shape type='#t' style='width:10;height:10'><v:imagedata o:relid='rId4'/></v:shape>"),
            (Briefs{"xl/media/image4.png"}));
}

TEST_F(VmlImage, ATargetTooLongEndsTheRead) {
  VmlSession vml(host);
  const uint16_t d = vml.addDrawing();
  (void)d;
  const std::u16string target(600, u'a');
  VMLRelEntry rel{};
  ASSERT_EQ(VMLPoolAddString(vml.state(), &rel.target, reinterpret_cast<const uint16_t *>(target.c_str()), 601), 0);
  uint32_t reference = 0;
  // made starts true so that the false below can come from the call alone.
  bool made = true;
  EXPECT_EQ(VMLOutputImage(&rel, &reference, &made, vml.state()), 18);
  EXPECT_FALSE(made);
  EXPECT_EQ(VMLOutputImage(&rel, nullptr, &made, vml.state()), 15);
}

TEST_F(VmlImage, CropsGainAndBlackLevel) {
  struct Case {
    const char *attributes;
    Briefs picture;  // crops top, left, bottom, right; the effects object
  };
  // In gain and blacklevel an integer, with or without f, counts 65536ths. A gain from 0 to 1
  // gives (gain - 1) * 100, cut toward zero: 19661f comes to -69.99, so -69. Above 1 it gives 100
  // - 100 / gain, so 131072, which is 2, gives 50. blacklevel counts 200 to the whole and is held
  // to 100 either way: 0.6 would be 120. Its 5 comes to 0, and nothing is sent. A cropleft of
  // 6554f is 0.1 of 21600, 2160.
  const Case cases[] = {
      {"cropleft='0.1'", {"crops 0 2160 0 0"}},
      {"cropleft='6554f' cropbottom='300'", {"crops 0 2160 300 0"}},
      {"gain='19661f'", {"crops 0 0 0 0", "P369 -69"}},
      {"gain='131072'", {"crops 0 0 0 0", "P369 50"}},
      {"gain='-1'", {"crops 0 0 0 0", "P369 100"}},
      // A decimal gain is the same fraction.
      {"gain='0.5'", {"crops 0 0 0 0", "P369 -50"}},
      {"blacklevel='0.25'", {"crops 0 0 0 0", "P368 50"}},
      {"blacklevel='16384f'", {"crops 0 0 0 0", "P368 50"}},
      {"blacklevel='0.6' gain='1'", {"crops 0 0 0 0", "P368 100", "P369 -99"}},
      {"blacklevel='-0.7'", {"crops 0 0 0 0", "P368 -100"}},
      {"blacklevel='5'", {"crops 0 0 0 0"}},
  };
  for (const Case &c : cases) {
    host.clear();
    VmlReader r(host,
                std::string("<v:shape coordsize='21600,21600' style='width:10;height:10'><v:imagedata r:id='rId1' ") +
                    c.attributes + "/></v:shape>",
                VML_MODE_DOCUMENT, kRels, kParts);
    ASSERT_EQ(r.read(), 0);
    Briefs got;
    const std::vector<HostCall> records = host.callsOf(HOST_SLOT(HostPutObjectRecord));
    ASSERT_EQ(records.size(), 1u) << c.attributes;
    const HostCall &pic = records[0];
    // The crops lie four bytes apart from 36 on. With a left crop of 2160, word 56 must then be
    // 21600 - 2160 = 19440.
    got.push_back("crops " + std::to_string(pic.word(36)) + " " + std::to_string(pic.word(40)) + " " +
                  std::to_string(pic.word(44)) + " " + std::to_string(pic.word(48)));
    for (const std::string &b : vmlBriefs(host, 0, {"P368", "P369"})) got.push_back(b);
    EXPECT_EQ(got, c.picture) << c.attributes;
    // The cropped extents are what the crops leave.
    EXPECT_EQ(pic.word(56), 21600 - pic.word(40) - pic.word(48)) << c.attributes;
  }
}

}  // namespace
