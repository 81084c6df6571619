// VML paths as drawing records: moves, lines, curves, arcs of both kinds,
// quadrants, closes and ends, the paint requests of each path, formula
// operands, sums that leave the 32-bit range, and the shapetypes of the
// corpus on their shapes' boxes.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "support_paths.h"
#include "support_recorder.h"
#include "support_vml.h"
#include "support_zip.h"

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

TEST_F(VmlPath, ALongPathKeepsItsCount) {
  std::u16string path = u"m0,0l";
  const uint32_t n = 70000;
  for (uint32_t i = 0; i < n; ++i) path += u"1,1,";
  draw(path);
  const std::vector<HostCall> records = host.callsOf(HOST_SLOT(HostPutDrawingRecord));
  ASSERT_GE(records.size(), 3u);
  EXPECT_EQ(vmlBrief(records[1]), "D775 2 " + std::to_string(n + 1));
  EXPECT_EQ(records[2].arg(0), 787u);
  EXPECT_EQ(records[2].arg(1), 8 * (n + 1));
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

// The elements of a corpus VML part inside its root, as its file writes them.
std::string corpusVml(const char *file) {
  const std::vector<qvtest::ZipPart> parts = qvtest::zipParts(corpusPath(file), "drawings/vmlDrawing1.vml", "");
  if (parts.empty()) return "";
  const std::string &text = parts[0].text;
  const size_t root = text.find('>', text.find("<xml")), end = text.rfind("</xml>");
  return root < end && end != std::string::npos ? text.substr(root + 1, end - root - 1) : "";
}

// Its shapetype of that o:spt, start tag to end tag.
std::string shapetypeOf(const std::string &vml, const std::string &spt) {
  const size_t mark = vml.find("o:spt=\"" + spt + "\"");
  const size_t from = vml.rfind("<v:shapetype", mark), to = vml.find("</v:shapetype>", mark);
  return mark != std::string::npos && from != std::string::npos && to != std::string::npos
             ? vml.substr(from, to + 14 - from)
             : "";
}

// A shapetype's eqns worked out here from their text, for the operators and
// names that the corpus picture frame uses, on a shape of that box (twips)
// and outline.
struct Outline {
  bool stroked;
  int64_t weight, width, height;
};

std::vector<int64_t> workedFormulas(const std::string &shapetype, const Outline &o) {
  std::vector<int64_t> results;
  for (size_t at = shapetype.find("eqn=\""); at != std::string::npos; at = shapetype.find("eqn=\"", at)) {
    at += 5;
    std::istringstream words(shapetype.substr(at, shapetype.find('"', at) - at));
    std::string op, word;
    words >> op;
    int64_t v[3] = {0, 0, 0};
    for (int64_t &operand : v) {
      if (!(words >> word)) break;
      if (word[0] == '@') {
        operand = results.at(std::stoul(word.substr(1)));
      } else if (word == "lineDrawn") {
        operand = o.stroked;
      } else if (word == "pixelLineWidth") {
        operand = o.stroked ? o.weight : 0;
      } else if (word == "pixelWidth") {
        operand = o.width;
      } else if (word == "pixelHeight") {
        operand = o.height;
      } else {
        operand = std::stoll(word);
      }
    }
    if (op == "if") {
      results.push_back(v[0] > 0 ? v[1] : v[2]);
    } else if (op == "sum") {
      results.push_back(v[0] + v[1] - v[2]);
    } else if (op == "prod") {
      results.push_back(v[2] ? static_cast<int64_t>(std::trunc(double(v[0]) * double(v[1]) / double(v[2]) + 0.5))
                             : v[0]);
    } else {
      ADD_FAILURE() << "no worked value for " << op;
    }
  }
  return results;
}

// The records of one shape's outline: its shapetype's transform group
// header, the path and the paint requests.
Briefs outlineOf(HostRecorder &host, const std::string &vml, uint16_t mode = VML_MODE_DOCUMENT) {
  host.clear();
  VmlReader r(host, vml, mode);
  EXPECT_EQ(r.read(), 0);
  Briefs got;
  for (std::string b : vmlBriefs(host, 0, {"D782", "D778", "D775", "D787", "D776", "D780", "D779", "D781"})) {
    // Of the transform group, its header's box.
    if (b.compare(0, 4, "D782") == 0) {
      size_t end = 0;
      for (int word = 0; word < 6 && end != std::string::npos; ++word) end = b.find(' ', end + 1);
      b = b.substr(0, end);
    }
    got.push_back(b);
  }
  return got;
}

std::string points(const std::vector<int64_t> &values) {
  std::string out = "D787";
  for (int64_t v : values) out += " " + std::to_string(v);
  return out;
}

TEST_F(VmlPath, ThePictureFrameOfTheCorpusOnItsShapesBox) {
  const std::string vml = corpusVml("bug54570.pptx");
  if (vml.empty()) GTEST_SKIP() << "no corpus at " << QV_CORPUS;
  const std::string t75 = shapetypeOf(vml, "75");
  ASSERT_NE(t75.find("path=\"m@4@5l@4@11@9@11@9@5xe\""), std::string::npos);
  const auto frame = [](const std::vector<int64_t> &f) {
    return Briefs{"D778 24 0 0 21600 21600 0",
                  "D775 2 4",
                  points({f[4], f[5], f[4], f[11], f[9], f[11], f[9], f[5]}),
                  "D776",
                  "D780",
                  "D779"};
  };
  // As the file has it: 692pt by 374pt at 99pt, 82pt, neither filled nor
  // stroked, so the formulas give the whole space.
  const std::vector<int64_t> plain = workedFormulas(t75, {false, 0, 13840, 7480});
  ASSERT_EQ(plain.size(), 12u);
  Briefs want = frame(plain);
  want.insert(want.begin(), "D782 28 1980 1640 15820 9120");
  EXPECT_EQ(outlineOf(host, vml), want);
  // Stroked 2pt on a box of 100pt by 50pt: the frame moves in by half the
  // line, in the shapetype's units.
  const std::vector<int64_t> lined = workedFormulas(t75, {true, 40, 2000, 1000});
  ASSERT_EQ(lined.size(), 12u);
  EXPECT_NE(lined[4], 0);
  want = frame(lined);
  want.insert(want.begin(), "D782 28 0 0 2000 1000");
  want.insert(want.end(), {"D781 2", "D781 1"});
  EXPECT_EQ(outlineOf(host, t75 + "<v:shape type='#_x0000_t75' stroked='t' strokeweight='2pt' "
                                  "style='width:100pt;height:50pt'/>"),
            want);
}

TEST_F(VmlPath, TheTextBoxOfTheCorpusOnItsShapesBox) {
  const std::string vml = corpusVml("comments.xlsx");
  if (vml.empty()) GTEST_SKIP() << "no corpus at " << QV_CORPUS;
  ASSERT_NE(shapetypeOf(vml, "202").find("path=\"m,l,21600r21600,l21600,xe\""), std::string::npos);
  // The first comment: 137.25pt by 18.75pt at 59.25pt, 1.5pt; an empty
  // operand reads 0, r is relative to the point before.
  EXPECT_EQ(outlineOf(host, vml, VML_MODE_SPREADSHEET),
            (Briefs{"D782 28 1185 30 3930 405", "D778 24 0 0 21600 21600 0", "D775 2 2", "D787 0 0 0 21600", "D776",
                    "D775 2 2", "D787 0 21600 21600 21600", "D776", "D775 2 2", "D787 21600 21600 21600 0", "D776",
                    "D780", "D779", "D781 2", "D781 1"}));
}

}  // namespace
