// VML adjust values and formulas through the real reader: every operator
// with worked values (against the whole-degree and square-root tables the
// library computes with), named operands, references, and the limits of
// the results array and of 32-bit arithmetic.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support_recorder.h"
#include "support_vml.h"

namespace {

// One eval reads one shape, so an eqn's place in the list is the index by which a later one names
// its result.
class VmlFormulas : public RecordingHostTest {
 protected:
  // The results of the eqns, read in a shape with that adj and box.
  std::vector<int32_t> eval(const std::vector<std::string> &eqns, const std::string &shape = "") {
    // Box and space differ by ten, so pixelWidth reads 2000 where width reads 200. shape lands
    // inside the start tag and needs a leading space.
    std::string body =
        "<v:shape style='width:2000;height:1000' coordsize='200,100' adj='5400,5401'" + shape + "><v:formulas>";
    for (const std::string &e : eqns) body += "<v:f eqn='" + e + "'/>";
    body += "</v:formulas></v:shape>";
    VmlReader r(host, body);
    EXPECT_EQ(r.read(), 0);
    const VMLState *s = r.state();
    // The results belong to the reader's state, so they are copied before r goes.
    return std::vector<int32_t>(s->formulaResults, s->formulaResults + s->formulaCount);
  }
};

TEST_F(VmlFormulas, EveryOperator) {
  struct Case {
    const char *eqn;
    int32_t result;
  };
  // prod adds a half and cuts toward zero: 2700.5 gives 2701, -1.5 gives -1. Angles are 65536ths
  // of a degree and drop to whole degrees, so 5922816, 90.375 degrees, still has cosine 0. The
  // tables put atan2 1 1 at 46 degrees and the roots of 4 and 100 at 1 and 9. ellipse 5 10 100 is
  // 100 times the root of 0.75, cut to 86; an x beyond the radius comes back as it is.
  const Case cases[] = {
      {"val 7", 7},
      {"val", 0},
      {"sum #0 0 10800", -5400},
      {"prod #1 1 2", 2701},
      {"prod -3 1 2", -1},
      {"prod 7 3 0", 7},
      {"product 2 3 1", 6},
      {"mid 3 4", 3},
      {"mid -3 -4", -3},
      {"abs -5", 5},
      {"abs -2147483648", 2147483647},
      {"min 3 -4", -4},
      {"max 3 -4", 3},
      {"if 0 5 7", 7},
      {"if 1 5 7", 5},
      {"mod 3 4 0", 5},
      {"atan2 1 1", 46 * 65536},
      {"atan2 1 0", 65536},
      {"atan2 0 0", 90 * 65536},
      {"atan2 -5 -5", 226 * 65536},
      {"sin 1000 5898240", 1000},
      {"cos 1000 5898240", 0},
      {"cos 1000 5922816", 0},
      // The whole-degree tables: atan2 of (1, 0) is their 1 degree.
      {"cosatan2 1000 1 0", 999},
      {"sinatan2 1000 0 1", 1000},
      {"sqrt 17", 4},
      {"sqrt 4", 1},
      {"sqrt 100", 9},
      {"mod 6 8 0", 9},
      {"sqrt -4", -4},
      {"sumangle 0 45 0", 2949120},
      {"ellipse 5 10 100", 86},
      {"ellipse 20 10 100", 20},
      {"ellipse 5 0 100", 5},
      {"tan 1000 2949120", 1000},
      // Upright the cosine is 0: the value stays.
      {"tan 1000 5898240", 1000},
      {"tan 1000 17694720", 1000},
      {"tan 1000 -5898240", 1000},
      {"tan -1000 8847360", 1000},
      {"sum 2147483647 1 0", 2147483647},
      {"sum -2147483648 0 1", -2147483647 - 1},
      {"mid 2147483647 2147483647", 2147483647},
      {"prod 2147483647 2147483647 1", 2147483647},
      {"sin 2147483647 5898240", 2147483647},
      {"sumangle 0 40000 -40000", 2147483647},
  };
  std::vector<std::string> eqns;
  for (const Case &c : cases) eqns.push_back(c.eqn);
  const std::vector<int32_t> results = eval(eqns);
  ASSERT_EQ(results.size(), eqns.size());
  for (size_t i = 0; i < eqns.size(); ++i) EXPECT_EQ(results[i], cases[i].result) << eqns[i];
}

TEST_F(VmlFormulas, OperandsAndNames) {
  // Names match in any case. From the origin 10,20, xcenter is 10 + 200 / 2 = 110. @20 and #8 lie
  // beyond the values there and read 0. An unknown name ends the operands, so sum 1 bogus 5 is 1
  // and not -4.
  EXPECT_EQ(eval({"val width", "val HEIGHT", "sum width 0 #0", "val xcenter", "val yCenter", "val pixelWidth",
                  "val emuwidth2", "val hasfill", "val pixellinewidth", "val @1", "val @20", "val #8", "val bogus",
                  "sum 1 bogus 5"},
                 " coordorigin='10,20' stroked='f'"),
            (std::vector<int32_t>{200, 100, -5200, 110, 70, 2000, 1000 * 635, 1, 0, 100, 0, 0, 0, 1}));
}

TEST_F(VmlFormulas, ResultsStopAt128AndStartAfreshInEveryShape) {
  std::vector<std::string> eqns;
  for (int i = 0; i < 130; ++i) eqns.push_back("val " + std::to_string(i));
  // Eqns past the limit are dropped without failing the read.
  const std::vector<int32_t> results = eval(eqns);
  ASSERT_EQ(results.size(), 128u);
  EXPECT_EQ(results.back(), 127);
  // A shape without formulas reads none of the last shape's.
  VmlReader r(host,
              "<v:group style='width:10;height:10'><v:shape><v:formulas><v:f eqn='val 9'/></v:formulas></v:shape>"
              "<v:shape style='width:10;height:10'><v:path textboxrect='@0,@0,@0,@0'/></v:shape></v:group>");
  ASSERT_EQ(r.read(), 0);
  // A result left from the first shape would show as 9.
  EXPECT_EQ(r.state()->shapeState.coordRect[0], 0);
}

TEST_F(VmlFormulas, AdjustValuesOfShapeAndShapetype) {
  const auto adjust = [&](const char *shapeAdj) {
    VmlReader r(host, std::string("<v:shapetype id='t' adj='10800,2000'/><v:shape type='#t' ") + shapeAdj + "/>");
    EXPECT_EQ(r.read(), 0);
    const VMLState *s = r.state();
    return std::vector<int32_t>(s->adjustValues, s->adjustValues + s->shapeState.adjCount);
  };
  EXPECT_EQ(adjust("adj='5400'"), (std::vector<int32_t>{5400, 2000}));
  // A value the shape gives stays, 0 included.
  EXPECT_EQ(adjust("adj='0,3000'"), (std::vector<int32_t>{0, 3000}));
  // Empty items count as given and read 0, so the shapetype's 2000 does not fill the second.
  EXPECT_EQ(adjust("adj=',,7'"), (std::vector<int32_t>{0, 0, 7}));
  EXPECT_EQ(adjust(""), (std::vector<int32_t>{10800, 2000}));
}

}  // namespace
