// The VML shape elements through the real reader: the primitives' records
// and boxes, shapes with the shapetypes they inherit from, and the faults
// of long polylines, one-ended lines, shapetypes that name themselves and
// arc angles out of range.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support_recorder.h"
#include "support_vml.h"

namespace {

using Briefs = std::vector<std::string>;

class VmlShapes : public RecordingHostTest {
 protected:
  // The records of one top-level shape of that body, of the kinds kept.
  Briefs read(const std::string &body, const Briefs &keep) {
    VmlReader r(host, body);
    EXPECT_EQ(r.cacheStatus(), 0);
    const size_t mark = host.calls().size();
    EXPECT_EQ(r.read(), 0) << body;
    EXPECT_EQ(r.done(), 1) << body;
    EXPECT_EQ(r.state()->pointCount, 0u) << body;
    EXPECT_TRUE(BalancedHostRecords(host.calls(), mark)) << body;
    return vmlBriefs(host, mark, keep);
  }
};

TEST_F(VmlShapes, PrimitivesSendTheirRecords) {
  struct Case {
    const char *body;
    Briefs records;
  };
  const Case cases[] = {
      {"<v:oval style='left:10;top:20;width:100;height:50'/>", {"D771 10 20 110 70"}},
      {"<v:roundrect style='width:1000;height:400' arcsize='0.5'/>", {"D784 0 0 1000 400 400 400"}},
      {"<v:roundrect style='width:1000;height:400' arcsize='10923f'/>", {"D784 0 0 1000 400 128 128"}},
      {"<v:roundrect style='width:1000;height:400'/>", {"D784 0 0 1000 400 80 80"}},
      {"<v:arc style='width:100;height:100'/>", {"D788 0 0 100 100 0 900"}},
      {"<v:arc style='width:100;height:100' startangle='0' endangle='90'/>", {"D800 0 0 100 100 900 0"}},
      {"<v:line from='10,10' to='100,50'/>", {"D773 10 10 100 50"}},
      {"<v:polyline points='0,0 100,0,100,100'/>", {"D775 1 3", "D787 0 0 100 0 100 100", "D776"}},
      {"<v:line from='10,10'/>", {}},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(read(c.body, {"D77", "D78", "D80"}), c.records) << c.body;
  }
}

TEST_F(VmlShapes, LinesAndPolylinesWithoutABoxTakeTheirPoints) {
  const auto bounds = [&](const std::string &body) {
    read(body, {});
    const HostCall call = host.callsOf(HOST_SLOT(HostSetDrawingBounds)).back();
    return std::vector<int32_t>{static_cast<int32_t>(call.word(4)), static_cast<int32_t>(call.word(8)),
                                static_cast<int32_t>(call.word(12)), static_cast<int32_t>(call.word(16))};
  };
  EXPECT_EQ(bounds("<v:line from='10,10' to='100,90'/>"), (std::vector<int32_t>{10, 10, 100, 90}));
  // A box is at least 50 twips high, about the same centre.
  EXPECT_EQ(bounds("<v:line from='10,10' to='100,50'/>"), (std::vector<int32_t>{10, 5, 100, 55}));
  EXPECT_EQ(bounds("<v:polyline points='0,0,100,0,100,100'/>"), (std::vector<int32_t>{0, 0, 100, 100}));
  // Ends in points as a document gives them: twips.
  EXPECT_EQ(read("<v:line style='position:absolute' from='252pt,146.8pt' to='525.6pt,146.8pt'/>", {"D773"}),
            (Briefs{"D773 5040 2936 10512 2936"}));
}

TEST_F(VmlShapes, AHorizontalRuleDrawsNothingButItsFillAndLine) {
  // The rule has no geometry; its fill and line are read wherever they
  // stand, after o:hr as a document writes them.
  const Briefs rule{"P275 0 10070188 0 0", "P274 5 15 15 0 0", "P276 24 0 65537 65537 0 0", "P277 24 0 65537 65537 0 0",
                    "B11"};
  EXPECT_EQ(read("<v:rect o:hr='t' style='width:0;height:1.5pt' fillcolor='#aca899' stroked='f'/>", {}), rule);
  EXPECT_EQ(read("<v:rect fillcolor='#aca899' stroked='f' o:hr='t' style='width:0;height:1.5pt'/>", {}), rule);
}

TEST_F(VmlShapes, AOneEndedLineLeavesNoPointForItsSibling) {
  EXPECT_EQ(read("<v:group style='width:100;height:100'><v:line from='1,1'/><v:line from='2,2' to='3,3'/>"
                 "<v:rect style='width:5;height:5'/></v:group>",
                 {"D77"}),
            (Briefs{"D773 2 2 3 3", "D777 0 0 5 5"}));
}

TEST_F(VmlShapes, LongPolylinesKeepTheirCount) {
  std::string points;
  const uint32_t n = 70000;
  for (uint32_t i = 0; i < n; ++i) points += std::to_string(i % 1000) + "," + std::to_string(i / 1000) + " ";
  const Briefs records = read("<v:polyline style='width:10;height:10' points='" + points + "'/>", {"D775"});
  EXPECT_EQ(records, (Briefs{"D775 1 70000"}));
  const HostCall body =
      host.callsOf(HOST_SLOT(HostPutDrawingRecord)).at(host.callsOf(HOST_SLOT(HostPutDrawingRecord)).size() - 2);
  EXPECT_EQ(body.arg(0), 787u);
  EXPECT_EQ(body.arg(1), 8 * n);
}

TEST_F(VmlShapes, ArcAnglesOutOfRangeSaturate) {
  EXPECT_EQ(
      read("<v:arc style='width:100;height:100' startangle='-2147483648' endangle='2147483647'/>", {"D788", "D800"}),
      (Briefs{"D800 0 0 100 100 2147483647 -2147483648"}));
}

const char kType[] =
    "<v:shapetype id='t' coordsize='21600,21600' adj='2700,10800' path='m0,0l@0,0@1,21600xe' "
    "filled='f'><v:formulas><v:f eqn='val #0'/><v:f eqn='val #1'/></v:formulas>"
    "<v:fill color='blue'/><v:stroke weight='2pt'/></v:shapetype>";

TEST_F(VmlShapes, AShapeInheritsWhatItDoesNotGiveItself) {
  const Briefs records =
      read(std::string(kType) + "<v:shape id='s' type='#t' adj='5400' fillcolor='red' style='width:100;height:100'/>",
           {"P275", "P274", "D782", "D783", "D775", "D787", "D778"});
  EXPECT_EQ(records,
            (Briefs{// the shape's own fill and line
                    "P275 0 255 0 0", "P274 512 15 15 0 0",
                    // the shapetype's frame, then the completed fill and line and the path
                    "D782 28 0 0 100 100 1 0 48 0 0 0 0 6575200 6575200 0 0 0", "P275 1 255 0 0", "P274 512 40 40 0 0",
                    "D778 24 0 0 21600 21600 0", "D775 2 3", "D787 0 0 5400 0 10800 21600", "D783"}));
}

TEST_F(VmlShapes, AHiddenShapeStaysUnfilledInItsShapetype) {
  // Both sends, the shape's own and the completed one, neither fill nor stroke.
  EXPECT_EQ(read("<v:shapetype id='t' path='m0,0l1,1e'/><v:shape type='#t' fillcolor='red' "
                 "style='width:10;height:10;visibility:hidden'/>",
                 {"P275", "P274"}),
            (Briefs{"P275 1 0 0 0", "P274 5 15 15 0 0", "P275 1 0 0 0", "P274 5 15 15 0 0"}));
}

TEST_F(VmlShapes, AnAdjustValueTheShapeGivesStaysEvenWhenZero) {
  VmlReader r(host, std::string(kType) + "<v:shape type='#t' adj='0' style='width:10;height:10'/>");
  ASSERT_EQ(r.read(), 0);
  EXPECT_EQ(r.state()->adjustValues[0], 0);
  EXPECT_EQ(r.state()->adjustValues[1], 10800);
  EXPECT_EQ(r.state()->shapeState.adjCount, 2);
  // The top-level shape keeps the shapetype it found for later reads.
  EXPECT_EQ(r.session().shape(r.drawing(), 0).shapeTypeIndex, 0);
}

TEST_F(VmlShapes, AShapetypeHoldingAShapeOfItsOwnTypeIsReadOnce) {
  const Briefs records = read(
      "<v:shapetype id='t' path='m0,0l1,1e'><v:shape type='#t' style='width:5;height:5'/></v:shapetype>"
      "<v:shape type='#t' style='width:10;height:10'/>",
      {"D778"});
  // The shape inside the shapetype inherits nothing; it draws the path the
  // shapetype gave, once.
  EXPECT_EQ(records.size(), 1u);
}

}  // namespace
