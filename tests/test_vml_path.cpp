// VML paths as drawing records: moves, lines, curves, arcs of both kinds,
// quadrants, closes and ends, the paint requests of each path, formula
// operands, and sums that leave the 32-bit range.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support_recorder.h"
#include "support_vml.h"

namespace {

using Briefs = std::vector<std::string>;

class VmlPath : public RecordingHostTest {
 protected:
  Briefs draw(const std::u16string &path) {
    host.clear();
    VMLState *s = vml.state();
    s->shapeState.filled = 1;
    s->shapeState.stroked = 1;
    EXPECT_EQ(VMLSetPathString(s, reinterpret_cast<const uint16_t *>(path.c_str()), static_cast<uint32_t>(path.size())),
              0);
    EXPECT_EQ(VMLParsePath(s), 0);
    EXPECT_EQ(s->pathBufferLength, 0u);
    EXPECT_EQ(s->pointCount, 0u);
    return vmlBriefs(host);
  }
  VmlSession vml{host};
};

TEST_F(VmlPath, AClosedFigure) {
  EXPECT_EQ(draw(u"m0,0l21600,0,21600,21600xe"),
            (Briefs{"D778 24 0 0 0 0 0", "D775 2 3", "D787 0 0 21600 0 21600 21600", "D776", "D780", "D779", "D781 2",
                    "D781 1"}));
  EXPECT_TRUE(draw(u"").empty());
  EXPECT_TRUE(draw(u"  ,, ").empty());
}

TEST_F(VmlPath, Commands) {
  struct Case {
    const char16_t *path;
    Briefs records;
  };
  const Case cases[] = {
      {u"m0,0l10,10m20,20l30,30e", {"D775 2 2", "D787 0 0 10 10", "D776", "D818", "D775 2 2", "D787 20 20 30 30"}},
      {u"m5,5r10,0,0,10", {"D775 2 3", "D787 5 5 15 5 15 15"}},
      {u"m10,10t5,5l1,1", {"D818", "D775 2 2", "D787 15 15 1 1"}},
      {u"m10,10v1,1,2,2,3,3", {"D775 3 4", "D787 10 10 11 11 12 12 13 13"}},
      {u"m0,0c1,1,2,2,3,3,4,4,5,5", {"D775 3 4", "D787 0 0 1 1 2 2 3 3"}},
      {u"al100,100,50,50,0,5898240", {"D788 50 50 150 150 0 900"}},
      {u"al100,100,50,50,0,-5898240l7,7", {"D800 50 50 150 150 0 -900", "D775 2 1", "D787 7 7"}},
      // ae joins its arc to the current point, at the arc's start.
      {u"m0,0ae100,100,50,50,0,5898240", {"D773 0 0 150 100", "D788 50 50 150 150 0 900"}},
      {u"m0,0at0,0,10,10,10,5,5,0", {"D773 0 0 10 5", "D768 0 0 10 10 10 5 5 0"}},
      {u"wr0,0,10,10,10,5,5,0", {"D799 0 0 10 10 10 5 5 0"}},
      {u"m0,0qx10,10,20,0", {"D800 -10 0 10 20 900 0", "D800 10 0 30 20 1800 900"}},
      {u"m0,0qy10,10", {"D788 0 -10 20 10 1800 2700"}},
  };
  for (const Case &c : cases) {
    Briefs got;
    for (const std::string &b : draw(c.path))
      if (b.compare(0, 4, "D778") && b.compare(0, 4, "D779") && b.compare(0, 4, "D781") && b != "D776")
        got.push_back(b);
    Briefs want;
    for (const std::string &b : c.records)
      if (b != "D776") want.push_back(b);
    EXPECT_EQ(got, want) << std::string(c.path, c.path + std::char_traits<char16_t>::length(c.path));
  }
}

TEST_F(VmlPath, PaintRequests) {
  // nf and ns are the path's own; the next path asks again.
  const Briefs records = draw(u"m0,0l1,1nfe m2,2l3,3nsx");
  Briefs paints;
  for (const std::string &b : records)
    if (b == "D779" || b.compare(0, 4, "D781") == 0 || b.compare(0, 4, "D778") == 0) paints.push_back(b.substr(0, 6));
  EXPECT_EQ(paints, (Briefs{"D778 2", "D779", "D781 1", "D778 2", "D779", "D781 2"}));
  // A shape that says it is neither filled nor stroked asks for neither.
  VMLState *s = vml.state();
  s->shapeState.fillGiven = s->shapeState.strokeGiven = kVmlGivenOn;
  host.clear();
  VMLSetPathString(s, reinterpret_cast<const uint16_t *>(u"m0,0l1,1"), 8);
  s->shapeState.filled = s->shapeState.stroked = 0;
  VMLParsePath(s);
  EXPECT_TRUE(vmlBriefs(host, 0, {"D781"}).empty());
}

TEST_F(VmlPath, FormulaOperandsAndTheirLimits) {
  VMLState *s = vml.state();
  s->formulaResults[0] = 100;
  s->formulaResults[1] = 200;
  s->formulaResults[2] = 300;
  s->formulaCount = 3;
  // @3 is beyond the results: 0.
  Briefs got;
  for (const std::string &b : draw(u"m@0@1l@2@3"))
    if (b.compare(0, 4, "D787") == 0) got.push_back(b);
  EXPECT_EQ(got, (Briefs{"D787 100 200 300 0"}));
}

TEST_F(VmlPath, RelativeSumsSaturate) {
  Briefs got;
  for (const std::string &b : draw(u"m2147483647,-2147483648r10,-10,10,-10qx-2147483648,2147483647"))
    if (b.compare(0, 4, "D787") == 0 || b.compare(0, 4, "D788") == 0 || b.compare(0, 4, "D800") == 0) got.push_back(b);
  EXPECT_EQ(got, (Briefs{"D787 2147483647 -2147483648 2147483647 -2147483648 2147483647 -2147483648",
                         "D788 -2147483648 -2147483648 2147483647 2147483647 900 1800"}));
}

TEST_F(VmlPath, ATextPathShapeDrawsNoPath) {
  vml.state()->shapeState.shapeStateFlags = kVmlStateTextPath;
  EXPECT_TRUE(draw(u"m0,0l1,1e").empty());
}

TEST_F(VmlPath, ThePointsOfTheElementsAroundStay) {
  VMLState *s = vml.state();
  ASSERT_EQ(VMLAddPoint(1, 2, s), 0);
  VMLSetPathString(s, reinterpret_cast<const uint16_t *>(u"m5,5l6,6"), 8);
  VMLParsePath(s);
  ASSERT_EQ(s->pointCount, 1u);
  EXPECT_EQ(s->pointList[0].x, 1);
  EXPECT_EQ(s->pointList[0].y, 2);
}

}  // namespace
