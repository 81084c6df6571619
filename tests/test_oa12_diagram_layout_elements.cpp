// The leaves of a layout tree: decimal numbers scaled exactly from their
// digits, constraints, rules, algorithms with their parameters, and shapes
// with their adjust values and image; and the keyword maps behind their ids.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

#include "oa12_diagram.h"
#include "oa12_diagram_internal.h"
#include "pkg.h"
#include "support_diagram.h"
#include "support_xml.h"
#include "ut_mem.h"

namespace {

// A view, not a copy: the result points into the string and is valid only while that string lives.
Oa12Text Ascii(const std::u16string &text) {
  return {reinterpret_cast<const uint16_t *>(text.data()), static_cast<uint32_t>(text.size())};
}

// The result is the number times ten to the power, cut toward zero and held within 32 bits:
// "0.00019" at power 4 is 1.9 and gives 1, "-0.00004" is -0.4 and gives 0.
int32_t Scaled(const std::u16string &text, int32_t power) {
  return oa12ScaleDiagramDecimal(oa12ParseDiagramDecimal(Ascii(text)), power);
}

// Scaling works on the digits as written: fractions that have no exact
// binary form come out exact, huge exponents saturate, text that is no
// number reads as 0.
TEST(DiagramLayoutElements, DecimalNumbers) {
  // 214748.3647 at power 4 is exactly INT32_MAX and 214748.3648 is one more, so it is clamped.
  // Long digit strings are not shortened before scaling: thirty digits at power -25 leave the
  // first five, 12345. Text counts as far as it makes a number, so "7x" is 7 and "1e" is 1, and so
  // is "1e+2", because a plus is not taken in an exponent. A leading plus makes the whole text 0.
  const struct {
    std::u16string text;
    int32_t power, scaled;
  } cases[] = {
      {u"0.5", 4, 5000},
      {u"0.33", 4, 3300},
      {u"0.7165", 4, 7165},
      {u"0.29", 4, 2900},
      {u"1.15", 4, 11500},
      {u"-0.5", 4, -5000},
      {u"-0.00004", 4, 0},
      {u"0.00019", 4, 1},
      {u"1e-2", 4, 100},
      {u"2.5E-1", 4, 2500},
      {u"1.5e1", 4, 150000},
      {u".5", 4, 5000},
      {u"5.", 4, 50000},
      {u"-.25", 5, -25000},
      {u"45.5", 1, 455},
      {u"7x", 4, 70000},
      {u"1e10", 4, INT32_MAX},
      {u"1e400", 4, INT32_MAX},
      {u"-1e400", 4, INT32_MIN},
      {u"1e99999999999999999999", 0, INT32_MAX},
      {u"1e-400", 4, 0},
      {u"214748.3647", 4, INT32_MAX},
      {u"214748.3648", 4, INT32_MAX},
      {u"-214748.3648", 4, INT32_MIN},
      {u"123456789012345678901234567890", -25, 12345},
      {u"0.000000000000000000000000000000012345678", 39, 12345678},
      {u"0.99999999999999999999999", 0, 0},
      {u"INF", 4, 0},
      {u"NaN", 4, 0},
      {u"+5", 4, 0},
      {u"-", 4, 0},
      {u"", 4, 0},
      {u"1e", 4, 10000},
      {u"1e+2", 4, 10000},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    EXPECT_EQ(Scaled(c.text, c.power), c.scaled);
  }
  // Wholeness goes by value, not by spelling: 10e-1 is 1 and whole, 2.0 is whole despite its
  // point, 1e-1 is not.
  for (const auto &[text, whole] : std::initializer_list<std::pair<std::u16string, bool>>{
           {u"2", true}, {u"2.0", true}, {u"2.5", false}, {u"1e-1", false}, {u"10e-1", true}, {u"0.0", true}}) {
    EXPECT_EQ(oa12DiagramDecimalIsWhole(oa12ParseDiagramDecimal(Ascii(text))), whole)
        << std::string(text.begin(), text.end());
  }
}

// A diagram without a drawing whose layout definition's root node holds
// `children`.
struct Leaves {
  // The children sit directly under the one root node, so child(i) counts them in document order.
  // The image test uses rels for the layout part's relationships and more for a further file in
  // the package.
  explicit Leaves(const std::string &children, const std::vector<qvtest::Rel> &rels = {},
                  const std::vector<std::pair<std::string, std::string>> &more = {}) {
    DiagramParts parts;
    parts.layout = LayoutPart("", "<dgm:layoutNode>" + children + "</dgm:layoutNode>");
    parts.layoutRels = rels;
    parts.more = more;
    parts.drawing.clear();
    doc = std::make_unique<DiagramDoc>(parts);
    status = doc->parse();
  }
  // The record of the root's child i, locked until the next call.
  template <class T>
  T &child(uint32_t i) {
    // One child is locked at a time, so a reference from an earlier call must not be used after
    // the next. T has to fit the child, because its kind is not compared here.
    release();
    const Oa12Array &list = doc->record.rootLayoutNode.children;
    EXPECT_LT(i, list.count);
    handle_ = static_cast<const Oa12DiagramLayoutChild *>(list.items)[i].record;
    return *static_cast<T *>(SYSNativeLock(handle_));
  }
  void release() {
    // With the handle cleared a further call does nothing, so child() and the destructor can both
    // call this without asking whether a record is locked.
    if (handle_ != 0) SYSNativeUnlock(handle_);
    handle_ = 0;
  }
  // A destructor's body runs before the members are destroyed, so the lock is given back while doc
  // still holds the tree.
  ~Leaves() { release(); }
  std::unique_ptr<DiagramDoc> doc;
  int16_t status = -1;

 private:
  SYSHANDLE handle_ = 0;
};

TEST(DiagramLayoutElements, Constraints) {
  Leaves l(
      "<dgm:constrLst><dgm:constr type=\"w\" for=\"ch\" forName=\"node\" refType=\"w\" fact=\"0.5\"/>"
      "<dgm:constr type=\"bMarg\" refFor=\"self\" refForName=\"text\" op=\"gte\" ptType=\"sibTrans\" "
      "refPtType=\"nonNorm\" val=\"INF\" fact=\"INF\"/><dgm:constr type=\"userZ\" for=\"par\" val=\"-1.25\"/>"
      "<dgm:constr type=\"begMarg\" val=\"0\"><dgm:extLst/></dgm:constr></dgm:constrLst>");
  ASSERT_EQ(l.status, 0);
  // The record behind a constrLst child is itself the array, so the list is one child of the root
  // however many constraints it has.
  auto &list = l.child<Oa12Array>(0);
  ASSERT_EQ(list.count, 4u);
  const auto *k = static_cast<const Oa12DiagramConstraint *>(list.items);
  EXPECT_EQ(k[0].type, 35u);
  EXPECT_EQ(k[0].forAxis, 3u);
  EXPECT_EQ(k[0].refType, 35u);
  // Numbers are kept in ten-thousandths: 0.5 is 5000 here, and -1.25 is -12500 in the third
  // constraint.
  EXPECT_EQ(k[0].fact, 5000);
  // No val attribute, so the flag is clear. The last constraint has val="0" and the flag set,
  // which is how a zero is told from no value.
  EXPECT_EQ(k[0].flags, 0u);
  EXPECT_EQ(wideText(k[0].forName), u"node");
  EXPECT_EQ(k[1].type, 6u);
  EXPECT_EQ(k[1].refFor, 12u);
  EXPECT_EQ(wideText(k[1].refForName), u"text");
  EXPECT_EQ(k[1].op, 4u);
  EXPECT_EQ(k[1].ptType, 11u);
  EXPECT_EQ(k[1].refPtType, 7u);
  EXPECT_EQ(k[1].val, OA12_DIAGRAM_INFINITE);
  EXPECT_EQ(k[1].fact, 0);  // "INF" is a value only in val
  EXPECT_EQ(k[1].flags, OA12_DIAGRAM_VAL);
  EXPECT_EQ(k[2].type, 63u);
  EXPECT_EQ(k[2].forAxis, 0u);  // par is no relation of a constraint
  EXPECT_EQ(k[2].val, -12500);
  EXPECT_EQ(k[3].type, 3u);
  EXPECT_EQ(k[3].val, 0);
  EXPECT_EQ(k[3].flags, OA12_DIAGRAM_VAL);
}

// Rules share the constraints' scale and their handling of "INF": in val it becomes the infinite
// value, while in max it reads as 0, as "NaN" does in fact. A plain max of 2 is 20000.
TEST(DiagramLayoutElements, Rules) {
  Leaves l(
      "<dgm:ruleLst><dgm:rule type=\"primFontSz\" for=\"des\" forName=\"text\" ptType=\"node\" fact=\"NaN\" "
      "max=\"INF\" val=\"5\"/><dgm:rule val=\"INF\" max=\"2\"/></dgm:ruleLst>");
  ASSERT_EQ(l.status, 0);
  auto &list = l.child<Oa12Array>(0);
  ASSERT_EQ(list.count, 2u);
  const auto *r = static_cast<const Oa12DiagramRule *>(list.items);
  EXPECT_EQ(r[0].type, 22u);
  EXPECT_EQ(r[0].forAxis, 4u);
  EXPECT_EQ(wideText(r[0].forName), u"text");
  EXPECT_EQ(r[0].ptType, 5u);
  EXPECT_EQ(r[0].fact, 0);
  EXPECT_EQ(r[0].max, 0);
  EXPECT_EQ(r[0].val, 50000);
  EXPECT_EQ(r[1].val, OA12_DIAGRAM_INFINITE);
  EXPECT_EQ(r[1].max, 20000);
  EXPECT_EQ(r[1].flags, OA12_DIAGRAM_VAL);
}

TEST(DiagramLayoutElements, AlgorithmsAndParameters) {
  Leaves l(
      "<dgm:alg type=\"lin\"><dgm:param type=\"linDir\" val=\"fromL\"/><dgm:param type=\"sideways\" val=\"x\"/>"
      "<dgm:param type=\"vertAlign\"/><dgm:param type=\"alignTx\" val=\"\"/></dgm:alg><dgm:alg type=\"spiral\"/>"
      "<dgm:alg><dgm:alg/></dgm:alg>");
  // The third alg holds another alg, which ends the read with 9. What was read up to there stays
  // in the tree, the third alg included, so the checks go on after this one.
  EXPECT_EQ(l.status, 9);
  auto &lin = l.child<Oa12DiagramAlg>(0);
  EXPECT_EQ(lin.type, 6u);
  ASSERT_EQ(lin.params.count, 4u);
  const auto *p = static_cast<const Oa12DiagramParam *>(lin.params.items);
  EXPECT_EQ(p[0].type, 300u);
  EXPECT_EQ(p[0].flags, OA12_DIAGRAM_VAL);
  EXPECT_EQ(wideText(p[0].val), u"fromL");
  EXPECT_EQ(p[1].type, 0u);  // an unknown type still keeps its val
  EXPECT_EQ(wideText(p[1].val), u"x");
  EXPECT_EQ(p[2].type, 332u);
  // vertAlign has no val and alignTx an empty one: the flag follows the attribute's presence, not
  // its length.
  EXPECT_EQ(p[2].flags, 0u);
  EXPECT_EQ(p[3].type, 278u);
  EXPECT_EQ(p[3].flags, OA12_DIAGRAM_VAL);
  // This call unlocks the first algorithm, so lin and p are not used from here on.
  EXPECT_EQ(l.child<Oa12DiagramAlg>(1).type, 0u);
  EXPECT_EQ(l.doc->record.rootLayoutNode.children.count, 3u);
}

TEST(DiagramLayoutElements, Shapes) {
  Leaves l(
      "<dgm:shape type=\"ellipse\" rot=\"45.5\" zOrderOff=\"-2\" hideGeom=\"1\"><dgm:adjLst>"
      "<dgm:adj idx=\"1\" val=\"0.5\"/><dgm:adj idx=\"8\" val=\"1\"/><dgm:adj idx=\"9\" val=\"0.25\"/>"
      "<dgm:adj idx=\"0\" val=\"-2.0\"/><dgm:adj idx=\"2\" val=\"99999\"/></dgm:adjLst></dgm:shape>"
      "<dgm:shape type=\"conn\" hideGeom=\"true\"/><dgm:shape type=\"none\" hideGeom=\"yes\" rot=\"-1e9\"/>"
      "<dgm:shape type=\"upArrowCallout\"><dgm:adjLst><dgm:adjLst/></dgm:adjLst></dgm:shape>");
  // The adjLst within an adjLst in the last shape causes the 9; all four shapes are in the tree
  // nonetheless.
  EXPECT_EQ(l.status, 9);
  auto &ellipse = l.child<Oa12DiagramLayoutShape>(0);
  EXPECT_EQ(ellipse.type, 64u);
  // Turns are kept in tenths, so 45.5 is 455. The third shape's -1e9 would be -10000000000 and
  // stops at INT32_MIN.
  EXPECT_EQ(ellipse.rot, 455);
  EXPECT_EQ(ellipse.zOrderOff, -2);
  EXPECT_EQ(ellipse.hideGeom, 1u);
  EXPECT_EQ(ellipse.imageLength, 0u);
  ASSERT_EQ(ellipse.adjustValues.count, 5u);
  const auto *adj = static_cast<const Oa12AV *>(ellipse.adjustValues.items);
  // An idx of 1, 2 or 8 is stored one higher, while 0 and 9 become index 0 but keep their value. A
  // whole value stays as written, so 1 is 1 and -2.0 is -2; a fraction is scaled by 100000, so 0.5
  // is 50000 and 0.25 is 25000.
  const Oa12AV expected[] = {{2, 50000}, {9, 1}, {0, 25000}, {0, -2}, {3, 99999}};
  for (uint32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(adj[i].index, expected[i].index) << i;
    EXPECT_EQ(adj[i].value, expected[i].value) << i;
  }
  auto &conn = l.child<Oa12DiagramLayoutShape>(1);
  EXPECT_EQ(conn.type, OA12_DIAGRAM_SHAPE_CONN);
  EXPECT_EQ(conn.hideGeom, 1u);
  auto &none = l.child<Oa12DiagramLayoutShape>(2);
  EXPECT_EQ(none.type, 0u);
  // "1" and "true" set hideGeom; "yes" is neither and leaves it 0.
  EXPECT_EQ(none.hideGeom, 0u);
  EXPECT_EQ(none.rot, INT32_MIN);
  EXPECT_EQ(l.child<Oa12DiagramLayoutShape>(3).type, 179u);
}

// r:blip names an image by its byte range in the package, resolved against
// the layout part; an empty or unknown id stores nothing.
TEST(DiagramLayoutElements, ShapeImages) {
  const std::string image(300, 'i');
  // The target is relative to the layout part, and its ".." leads to the ppt/media file given as
  // the extra part.
  Leaves l("<dgm:shape r:blip=\"\"/><dgm:shape r:blip=\"rIdImage\"/><dgm:shape r:blip=\"rIdNone\"/>",
           {{"rIdImage", "image", "../media/image1.png"}}, {{"ppt/media/image1.png", image}});
  ASSERT_EQ(l.status, 0);
  EXPECT_EQ(l.child<Oa12DiagramLayoutShape>(0).imageLength, 0u);
  const auto &shown = l.child<Oa12DiagramLayoutShape>(1);
  EXPECT_EQ(shown.imageLength, 300u);
  // The offset counts from the start of the whole package, and the range must give the image's
  // bytes unchanged.
  EXPECT_EQ(l.doc->bytes().substr(shown.imageOffset, shown.imageLength), image);
  // Locking the third shape releases the second, so shown must have had its last use above.
  EXPECT_EQ(l.child<Oa12DiagramLayoutShape>(2).imageLength, 0u);
  EXPECT_EQ(l.child<Oa12DiagramLayoutShape>(2).imageOffset, 0u);
}

// The maps are looked up by name in byte order; their ids are the host's.
TEST(DiagramLayoutElements, KeywordMaps) {
  // Some names depend on byte order: capitals have the lower codes, so bkPtFixedVal sorts before
  // bkpt and bOff before begPad. The ids need not follow that order, as bOff is 7 and begPad 4.
  const struct {
    const Oa12DiagramKeywords &map;
    size_t count;
    std::u16string name;
    uint32_t id;
  } cases[] = {
      {oa12DiagramAlgorithms, 10, u"tx", 10},
      {oa12DiagramVariables, 10, u"none", 0},
      {oa12DiagramVariables, 10, u"resizeHandles", 9},
      {oa12DiagramFunctions, 8, u"revPos", 7},
      {oa12DiagramOperators, 6, u"neq", 2},
      {oa12DiagramPointTypes, 10, u"all", 2},
      {oa12DiagramHierBranch, 5, u"init", 0},
      {oa12DiagramHierBranch, 5, u"std", 4},
      {oa12DiagramAxes, 13, u"precedSib", 10},
      {oa12DiagramAxes, 13, u"none", 0},
      {oa12DiagramParameters, 55, u"bkPtFixedVal", 284},
      {oa12DiagramParameters, 55, u"bkpt", 285},
      {oa12DiagramConstraintTypes, 64, u"bOff", 7},
      {oa12DiagramConstraintTypes, 64, u"begPad", 4},
      {oa12DiagramConstraintTypes, 64, u"wOff", 37},
      {oa12DiagramConstraintTypes, 64, u"userA", 38},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
    EXPECT_EQ(c.map.count, c.count);
    // 999 is returned for a name that is not found, which keeps a miss apart from "none" and
    // "init", whose own id is 0.
    EXPECT_EQ(c.map.find(Ascii(c.name), 999), c.id);
    // One letter more must miss, so matching the leading part of a name is not enough. The joined
    // string lives to the end of the expression, as long as the view into it is needed.
    EXPECT_EQ(c.map.find(Ascii(c.name + u"x"), 999), 999u);
  }
}

}  // namespace
