// Images of VML shapes through the real reader: the location of a part (its
// byte range, sent in the order of every other location of the package) or
// of a link, and v:imagedata with its crops, gain and black level.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support_recorder.h"
#include "support_vml.h"

namespace {

using Briefs = std::vector<std::string>;

const std::vector<qvtest::Rel> kRels = {{"rId1", "image", "../media/image1.png"},
                                        {"rId2", "image", "http://example.com/a.png", true},
                                        {"rId3", "image", "../media/missing.png"}};
const std::vector<std::pair<std::string, std::string>> kParts = {{"xl/media/image1.png", "picture bytes"}};

class VmlImage : public RecordingHostTest {
 protected:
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
  const std::string range = std::to_string(span.start) + " " + std::to_string(span.length);
  EXPECT_EQ(sent, (Briefs{"R", "F193 1 7 0", "F193 8 " + range, "F193 8192 " + std::to_string(span.method) + " 0",
                          "F194 0 0 0"}));
  EXPECT_TRUE(picturePending);
  EXPECT_EQ(locate("rId1", 0xFFFFFFFFu, true), (Briefs{"R", "F193 256 " + range, "F193 8192 8 0", "F194 0 0 0"}));
}

TEST_F(VmlImage, AReferenceTheHostDoesNotHandBackLeavesNoPicture) {
  host.setNextReference(std::nullopt);
  EXPECT_EQ(locate("rId1").front(), "R");
  EXPECT_FALSE(picturePending);
}

TEST_F(VmlImage, ALinkIsLocatedByItsTarget) {
  EXPECT_EQ(locate("rId2"), (Briefs{"HostAddString", "R", "F193 128 1 0", "F194 0 0 0"}));
  EXPECT_TRUE(picturePending);
}

TEST_F(VmlImage, APartThatCannotBeOpenedIsNotReferenced) {
  EXPECT_TRUE(locate("rId3", 7).empty());
  EXPECT_FALSE(picturePending);
  EXPECT_TRUE(locate("rId9").empty());
  EXPECT_FALSE(picturePending);
}

TEST_F(VmlImage, ATargetTooLongEndsTheRead) {
  VmlSession vml(host);
  const uint16_t d = vml.addDrawing();
  (void)d;
  const std::u16string target(600, u'a');
  VMLRelEntry rel{};
  ASSERT_EQ(VMLPoolAddString(vml.state(), &rel.target, reinterpret_cast<const uint16_t *>(target.c_str()), 601), 0);
  uint32_t reference = 0;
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
    got.push_back("crops " + std::to_string(pic.word(36)) + " " + std::to_string(pic.word(40)) + " " +
                  std::to_string(pic.word(44)) + " " + std::to_string(pic.word(48)));
    for (const std::string &b : vmlBriefs(host, 0, {"P368", "P369"})) got.push_back(b);
    EXPECT_EQ(got, c.picture) << c.attributes;
    // The cropped extents are what the crops leave.
    EXPECT_EQ(pic.word(56), 21600 - pic.word(40) - pic.word(48)) << c.attributes;
  }
}

}  // namespace
