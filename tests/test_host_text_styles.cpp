// What the reference host does with list styles: the gaps of each paragraph
// filled from the body's own list style, then from the master's text style
// that the shape's placeholder names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_driver.h"
#include "host_text_styles.h"
#include "support_recorder.h"
#include "support_text.h"
#include "support_zip.h"

namespace {

// Checks how list styles fill the gaps in text formatting, first directly and then through a whole
// package. The first test parses two text bodies and hands their lists to HostApplyListStyles,
// nearest first. The second builds a one-slide zip in which slide, layout and master are chained
// by relationships, drives it through HostDrivePresentation and lets RunSizes collect what the
// shapes ended up with. Sizes and margins are expected in twips: marL 457200 EMU / 635 = 720, and
// sz 3200 is 32 pt * 20 = 640.
TEST(HostListStyles, NearestListFirstThenRunsFromTheirParagraph) {
  TextBodyDoc own(
      "<a:txBody><a:lstStyle><a:lvl1pPr marL=\"457200\"><a:buChar char=\"o\"/></a:lvl1pPr>"
      "<a:lvl3pPr algn=\"ctr\"/></a:lstStyle>"
      "<a:p><a:pPr algn=\"r\"/><a:r><a:rPr b=\"1\"/><a:t>x</a:t></a:r></a:p>"
      "<a:p><a:pPr lvl=\"2\"/><a:r><a:rPr sz=\"1000\"/><a:t>y</a:t></a:r></a:p></a:txBody>");
  ASSERT_EQ(own.parse(), 0);
  TextBodyDoc master(
      "<a:txBody><a:lstStyle><a:lvl1pPr algn=\"just\" marL=\"914400\"><a:defRPr sz=\"3200\"/>"
      "</a:lvl1pPr><a:lvl3pPr><a:defRPr sz=\"2000\" i=\"1\"/></a:lvl3pPr></a:lstStyle></a:txBody>");
  ASSERT_EQ(master.parse(), 0);
  // The order is the precedence: a value found in an earlier list is not replaced by a later one.
  // The null in the middle is a list that is absent and must be passed over, yet it counts in the
  // 3 given below.
  const Oa12StyleList *styles[] = {&own.text.listStyle, nullptr, &master.text.listStyle};
  HostApplyListStyles(&own.text, styles, 3);

  // The master's marL of 914400 would show as 1440 and its "just" as another alignment, so 2 and
  // 720 prove that the stated value wins first and the nearer list second.
  const Oa12ListLevel &first = own.para(0).paraLevel;
  EXPECT_EQ(first.paraProps.alignment, 2u);    // stated
  EXPECT_EQ(first.paraProps.leftMargin, 720);  // the body's own list style
  EXPECT_EQ(first.paraProps.bullet.bulletKind, 3u);
  EXPECT_EQ(first.levelNumber, 0u);
  EXPECT_EQ(own.run(0, 0).charProps.fontSize, 640);  // the master's, through the paragraph
  EXPECT_EQ(own.run(0, 0).charProps.charStyle, OA12_STYLE_BOLD);

  // lvl="2" counts from 0, so it picks lvl3pPr and is kept as 3. The centring comes from the
  // body's own list and the italic from the master's, while the stated sz 1000 (200) beats the
  // master's 2000 (400).
  const Oa12ListLevel &third = own.para(1).paraLevel;
  EXPECT_EQ(third.levelNumber, 3u);
  EXPECT_EQ(third.paraProps.alignment, 3u);
  EXPECT_EQ(own.run(1, 0).charProps.fontSize, 200);
  EXPECT_EQ(own.run(1, 0).charProps.charStyle, OA12_STYLE_ITALIC);
}

// States no list, paragraph or run properties, so that nothing on the slide hides the inherited
// formatting.
std::string TextShape(int id, const std::string &nvPr) {
  return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"s\"/><p:cNvSpPr/><p:nvPr>" + nvPr +
         "</p:nvPr></p:nvSpPr><p:spPr/><p:txBody><a:bodyPr/><a:p><a:r><a:t>x</a:t></a:r></a:p></p:txBody></p:sp>";
}

std::string Placeholder(const std::string &ph, const std::string &levels) {
  return "<p:sp><p:nvSpPr><p:cNvPr id=\"9\" name=\"ph\"/><p:cNvSpPr/><p:nvPr>" + ph +
         "</p:nvPr></p:nvSpPr><p:spPr/><p:txBody><a:bodyPr/><a:lstStyle>" + levels +
         "</a:lstStyle><a:p/></p:txBody></p:sp>";
}

std::string Presentation() {
  qvtest::ZipBuilder zip;
  // RunSizes records shapes in the order they are reported, so the expected vectors rely on this
  // order: title, body, plain shape.
  qvtest::addOneSlidePresentation(
      zip, TextShape(2, "<p:ph type=\"ctrTitle\"/>") + TextShape(3, "<p:ph idx=\"1\"/>") + TextShape(4, ""));
  zip.rels("ppt/slides/_rels/slide1.xml.rels", {{"rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"}});
  // The layout's body placeholder (idx 1) sets the margin and size; its title has no list style.
  zip.add("ppt/slideLayouts/slideLayout1.xml",
          std::string("<p:sldLayout ") + qvtest::kPresentationNamespaces + "><p:cSld><p:spTree>" +
              Placeholder("<p:ph type=\"title\"/>", "") +
              Placeholder("<p:ph type=\"body\" idx=\"1\"/>",
                          "<a:lvl1pPr marL=\"457200\"><a:defRPr sz=\"2800\"/></a:lvl1pPr>") +
              "</p:spTree></p:cSld></p:sldLayout>");
  zip.rels("ppt/slideLayouts/_rels/slideLayout1.xml.rels",
           {{"rId1", "slideMaster", "../slideMasters/slideMaster1.xml"}});
  // Each text style has a size of its own (4400, 3200, 1000), so the size seen in a run tells
  // which one was taken.
  zip.add("ppt/slideMasters/slideMaster1.xml",
          std::string("<p:sldMaster ") + qvtest::kPresentationNamespaces + "><p:cSld><p:spTree>" +
              Placeholder("<p:ph type=\"title\"/>", "<a:lvl1pPr algn=\"ctr\"/>") +
              Placeholder("<p:ph type=\"body\" idx=\"1\"/>", "<a:lvl1pPr algn=\"r\" marL=\"914400\"/>") +
              "</p:spTree></p:cSld><p:txStyles>"
              "<p:titleStyle><a:lvl1pPr><a:defRPr sz=\"4400\"/></a:lvl1pPr></p:titleStyle>"
              "<p:bodyStyle><a:lvl1pPr><a:defRPr sz=\"3200\"/></a:lvl1pPr></p:bodyStyle>"
              "<p:otherStyle><a:lvl1pPr><a:defRPr sz=\"1000\"/></a:lvl1pPr></p:otherStyle>"
              "</p:txStyles></p:sldMaster>");
  return zip.finish();
}

class RunSizes : public HostDriverObserver {
 public:
  void shapeDone(const HostShapeInfo &, const Oa12Shape &shape) override {
    const auto *paras = static_cast<const Oa12Para *>(shape.textBody.paragraphs.items);
    // Guards the [0] accesses below. A shape that leaves here adds to none of the three vectors,
    // which keeps them parallel.
    if (paras == nullptr || paras[0].runs.count == 0) return;
    sizes.push_back(static_cast<const Oa12Run *>(paras[0].runs.items)[0].charProps.fontSize);
    const Oa12ParaProps &p = paras[0].paraLevel.paraProps;
    alignments.push_back(p.alignment);
    margins.push_back(p.leftMargin);
  }
  void problem(const std::string &part, const std::string &what, int16_t status) override {
    // Fails the test without stopping the drive, so the shapes that follow are still recorded.
    ADD_FAILURE() << part << ": " << what << " " << status;
  }
  std::vector<int32_t> sizes, margins;
  std::vector<uint32_t> alignments;
};

class HostMasterStyles : public RecordingContextTest {};

// The title, the body placeholder (found in the layout by its idx, in the
// master by its kind) and a shape that is no placeholder.
TEST_F(HostMasterStyles, PlaceholdersTakeTheLayoutsAndMastersStyles) {
  qvtest::OpenedPackage package(Presentation());
  ASSERT_EQ(package.status, 0);
  RunSizes seen;
  ASSERT_EQ(HostDrivePresentation(package.root, &context, &seen), 0);
  // 880 is titleStyle's 44 pt, 560 the layout's 28 pt in place of bodyStyle's 32 pt, and 200
  // otherStyle's 10 pt. The body's margin is the layout's 720, not the master's 1440, but its
  // alignment 2 still comes from the master's placeholder.
  EXPECT_EQ(seen.sizes, (std::vector<int32_t>{880, 560, 200}));
  EXPECT_EQ(seen.margins, (std::vector<int32_t>{0, 720, 0}));
  EXPECT_EQ(seen.alignments, (std::vector<uint32_t>{3, 2, 1}));
}

}  // namespace
