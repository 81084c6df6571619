// The layout tree of a layout definition as the reader builds it: layout
// nodes with their labels and variables, iterations, conditions and their
// values, the nesting rules and the depth limit, and the tree's teardown,
// also when memory runs out anywhere.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "oa12_diagram.h"
#include "oa12_diagram_internal.h"
#include "support_diagram.h"
#include "support_xml.h"
#include "ut_mem.h"

namespace {

// A diagram without a drawing whose layout definition holds `body`.
struct Layout {
  // The drawing is emptied, so what these tests look at comes from the layout definition; empty
  // colors or styles leave the part that DiagramParts supplies. The parse status is stored and not
  // asserted here, because several tests expect a failing read and still look at the tree it left.
  explicit Layout(const std::string &body, const std::string &colors = "", const std::string &styles = "") {
    DiagramParts parts;
    parts.layout = LayoutPart("", body);
    parts.drawing.clear();
    if (!colors.empty()) parts.colors = ColorsPart(colors);
    if (!styles.empty()) parts.quickStyle = QuickStylePart(styles);
    doc = std::make_unique<DiagramDoc>(parts);
    status = doc->parse();
  }
  Oa12DiagramLayoutNode &root() { return doc->record.rootLayoutNode; }
  std::unique_ptr<DiagramDoc> doc;
  // Neither 0 nor 9, the two results the tests compare with, so a read that never ran cannot pass
  // for either.
  int16_t status = -1;
};

// Entry i of a child list with its record locked while in use.
template <class T>
class Child {
 public:
  // A constructor cannot use the fatal ASSERT macros, so an index out of range is recorded as a
  // failure and leaves the record null. A caller can stop on that with ASSERT_TRUE before it
  // dereferences.
  Child(const Oa12Array &list, uint32_t i) {
    EXPECT_LT(i, list.count);
    if (i >= list.count) return;
    const Oa12DiagramLayoutChild &entry = static_cast<const Oa12DiagramLayoutChild *>(list.items)[i];
    kind = entry.kind;
    handle_ = entry.record;
    // A zero handle is not locked and gives a null record, which the destructor and operator bool
    // both rely on.
    record_ = handle_ != 0 ? static_cast<T *>(SYSNativeLock(handle_)) : nullptr;
  }
  ~Child() {
    // One unlock for the one lock taken, skipped when nothing was locked. The handle belongs to
    // the document's tree, so the Layout has to outlive the Child.
    if (record_ != nullptr) SYSNativeUnlock(handle_);
  }
  // A copy would unlock the same handle a second time when it is destroyed.
  Child(const Child &) = delete;
  Child &operator=(const Child &) = delete;
  T *operator->() { return record_; }
  T &operator*() { return *record_; }
  explicit operator bool() const { return record_ != nullptr; }
  uint32_t kind = 0;

 private:
  SYSHANDLE handle_ = 0;
  T *record_ = nullptr;
};

// Copies the entries out as signed numbers, so ids and negative counts compare alike. A list whose
// items are null gives an empty vector.
std::vector<int32_t> Values(const Oa12Array &list) {
  const auto *v = static_cast<const int32_t *>(list.items);
  return v != nullptr ? std::vector<int32_t>(v, v + list.count) : std::vector<int32_t>{};
}

// Writes the openings, then the inside, then as many closings: two levels of a and b around x give
// aaxbb. The strings may hold several elements each, in which case one level here is more than one
// level of the tree.
std::string Nest(const std::string &open, const std::string &close, int levels, const std::string &inside = "") {
  std::string xml;
  for (int i = 0; i < levels; ++i) xml += open;
  xml += inside;
  for (int i = 0; i < levels; ++i) xml += close;
  return xml;
}

// The index goes straight into the list without a range check, so it must be that of a label the
// test itself put in the part, counted from 0 in document order.
const Oa12DiagramColorLabel &ColorLabel(Layout &l, uint32_t i) {
  return static_cast<const Oa12DiagramColorLabel *>(l.doc->record.colorLabels.items)[i];
}
const Oa12DiagramStyleLabel &StyleLabel(Layout &l, uint32_t i) {
  return static_cast<const Oa12DiagramStyleLabel *>(l.doc->record.styleLabels.items)[i];
}

// styleLbl names a colour label, a style label, both or neither, exactly:
// the first label of that name is marked used. Names longer than a label
// holds match nothing.
TEST(DiagramLayout, NodesNameTheirLabels) {
  // The same 60 characters name a colour label in the part and are a node's styleLbl further down,
  // so the two texts agree and it is the length that keeps them from matching.
  const std::string longName(60, 'x');
  const std::string colors =
      "<dgm:styleLbl name=\"node\"/><dgm:styleLbl name=\"both\"/><dgm:styleLbl name=\"both\"/>"
      "<dgm:styleLbl name=\"" +
      longName + "\"/>";
  const std::string styles = "<dgm:styleLbl name=\"style only\"/><dgm:styleLbl name=\"both\"/>";
  Layout l(
      "<dgm:layoutNode name=\"root\" moveWith=\"other\" chOrder=\"t\" styleLbl=\"both\">"
      "<dgm:layoutNode styleLbl=\"style only\"/><dgm:layoutNode styleLbl=\"node1\"/>"
      "<dgm:layoutNode styleLbl=\"" +
          longName + "\" chOrder=\"b\"/></dgm:layoutNode>",
      colors, styles);
  ASSERT_EQ(l.status, 0);
  ASSERT_NE(l.doc->record.flags & OA12_DIAGRAM_LAYOUT_TREE, 0u);
  Oa12DiagramLayoutNode &root = l.root();
  EXPECT_EQ(wideText(root.name), u"root");
  EXPECT_EQ(wideText(root.moveWith), u"other");
  // "t" reads as 1. The third child's "b" reads as 0, which is also what the two children without
  // a chOrder hold.
  EXPECT_EQ(root.chOrder, 1u);
  // Colour label 1 is the first of the two named "both"; the style labels are counted in their own
  // list, where "both" is entry 1 as well. The ids are cast to signed because a node holds -1
  // where no label matched.
  EXPECT_EQ(root.colorLabelId, static_cast<int32_t>(ColorLabel(l, 1).objectId));
  EXPECT_EQ(root.styleLabelId, static_cast<int32_t>(StyleLabel(l, 1).objectId));
  // The root has no varLst, so these are the starting values: -1 for both counts, 0 for dir and 4
  // for hierBranch.
  EXPECT_EQ(root.chMax, -1);
  EXPECT_EQ(root.chPref, -1);
  EXPECT_EQ(root.dir, 0u);
  EXPECT_EQ(root.hierBranch, 4u);
  ASSERT_EQ(root.children.count, 3u);
  // One row per child: "style only" finds a style label and no colour label, "node1" finds
  // neither, and the long name finds neither although the colour part spells it out.
  const struct {
    int32_t colour, style;
    uint16_t chOrder;
  } expected[] = {{-1, static_cast<int32_t>(StyleLabel(l, 0).objectId), 0}, {-1, -1, 0}, {-1, -1, 0}};
  for (uint32_t i = 0; i < 3; ++i) {
    Child<Oa12DiagramLayoutNode> node(root.children, i);
    ASSERT_TRUE(node);
    EXPECT_EQ(node.kind, uint32_t{OA12_DIAGRAM_CHILD_LAYOUT_NODE});
    EXPECT_EQ(node->colorLabelId, expected[i].colour) << i;
    EXPECT_EQ(node->styleLabelId, expected[i].style) << i;
    EXPECT_EQ(node->chOrder, expected[i].chOrder) << i;
  }
  EXPECT_EQ(ColorLabel(l, 0).flags, 0u);  // "node" is no "node1"
  EXPECT_EQ(ColorLabel(l, 1).flags, OA12_DIAGRAM_LABEL_USED);
  EXPECT_EQ(ColorLabel(l, 2).flags, 0u);  // only the first of a name
  EXPECT_EQ(ColorLabel(l, 3).flags, 0u);
  EXPECT_EQ(StyleLabel(l, 0).flags, OA12_DIAGRAM_LABEL_USED);
}

// A count below -1 reads as -1, so -5 and -99999999999 both do, while a large one stops at
// INT32_MAX; "7x" reads as its leading 7. An unknown or valueless hierBranch gives 4. In the last
// two rows a second varLst adds to the first, whereas one inside another ends the read with 9 but
// keeps the chMax of 2 read before it.
TEST(DiagramLayout, Variables) {
  const struct {
    std::string variables;
    int32_t chMax, chPref;
    uint32_t dir, hierBranch;
    int16_t status;
  } cases[] = {
      {"<dgm:chMax val=\"3\"/><dgm:chPref val=\"-1\"/>", 3, -1, 0, 4, 0},
      {"<dgm:chMax val=\"-5\"/><dgm:chPref val=\"7x\"/>", -1, 7, 0, 4, 0},
      {"<dgm:chMax val=\"99999999999\"/><dgm:chPref val=\"-99999999999\"/>", INT32_MAX, -1, 0, 4, 0},
      {"<dgm:chMax/><dgm:dir val=\"rev\"/><dgm:hierBranch val=\"hang\"/>", -1, -1, 1, 1, 0},
      {"<dgm:dir val=\"norm\"/><dgm:hierBranch val=\"init\"/>", -1, -1, 0, 0, 0},
      {"<dgm:hierBranch val=\"sideways\"/>", -1, -1, 0, 4, 0},
      {"<dgm:hierBranch/><dgm:orgChart val=\"1\"/><dgm:animLvl val=\"lvl\"/>", -1, -1, 0, 4, 0},
      {"<dgm:chMax val=\"2\"/></dgm:varLst><dgm:varLst><dgm:chPref val=\"1\"/>", 2, 1, 0, 4, 0},
      {"<dgm:chMax val=\"2\"/><dgm:varLst/>", 2, -1, 0, 4, 9},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.variables);
    // The row's text is spliced between the varLst tags, which lets a row close the list and open
    // another.
    Layout l("<dgm:layoutNode><dgm:varLst>" + c.variables + "</dgm:varLst></dgm:layoutNode>");
    EXPECT_EQ(l.status, c.status);
    EXPECT_EQ(l.root().chMax, c.chMax);
    EXPECT_EQ(l.root().chPref, c.chPref);
    EXPECT_EQ(l.root().dir, c.dir);
    EXPECT_EQ(l.root().hierBranch, c.hierBranch);
  }
}

// forEach and presOf keep their iteration attributes as lists of ids,
// numbers and booleans, split at runs of spaces.
TEST(DiagramLayout, IterationLists) {
  Layout l(
      "<dgm:layoutNode><dgm:forEach name=\"each\" ref=\"other\" axis=\" ch  des ancstOrSelf\" "
      "ptType=\"node sibTrans unknown\" cnt=\"1 2  3\" st=\"-1\" step=\"10\" hideLastTrans=\"true false 1\">"
      "<dgm:forEach axis=\"   \"><dgm:presOf cnt=\"99999999999 x -7\" ptType=\"all\"/></dgm:forEach>"
      "</dgm:forEach><dgm:presOf axis=\"self\"><dgm:alg/></dgm:presOf></dgm:layoutNode>");
  ASSERT_EQ(l.status, 0);
  // Two entries, the outer forEach and the last presOf; the alg inside that presOf adds none.
  ASSERT_EQ(l.root().children.count, 2u);
  Child<Oa12DiagramForEach> each(l.root().children, 0);
  ASSERT_TRUE(each);
  EXPECT_EQ(each.kind, uint32_t{OA12_DIAGRAM_CHILD_FOREACH});
  EXPECT_EQ(wideText(each->name), u"each");
  EXPECT_EQ(wideText(each->ref), u"other");
  EXPECT_EQ(Values(each->iteration.axis), (std::vector<int32_t>{3, 4, 2}));
  // "unknown" is no point type, yet it is stored as 0 and not dropped, so the list has as many
  // entries as the attribute has words.
  EXPECT_EQ(Values(each->iteration.ptType), (std::vector<int32_t>{5, 11, 0}));
  EXPECT_EQ(Values(each->iteration.cnt), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(Values(each->iteration.st), std::vector<int32_t>{-1});
  EXPECT_EQ(Values(each->iteration.step), std::vector<int32_t>{10});
  EXPECT_EQ(Values(each->iteration.hideLastTrans), (std::vector<int32_t>{1, 0, 1}));
  ASSERT_EQ(each->children.count, 1u);
  Child<Oa12DiagramForEach> inner(each->children, 0);
  ASSERT_TRUE(inner);
  // Spaces with no word among them make no entries, not one empty entry.
  EXPECT_EQ(inner->iteration.axis.count, 0u);
  Child<Oa12DiagramIteration> presOf(inner->children, 0);
  ASSERT_TRUE(presOf);
  EXPECT_EQ(presOf.kind, uint32_t{OA12_DIAGRAM_CHILD_PRESOF});
  // Each word is read alone: the first stops at INT32_MAX, "x" becomes 0 and keeps its place, so
  // -7 stays third.
  EXPECT_EQ(Values(presOf->cnt), (std::vector<int32_t>{INT32_MAX, 0, -7}));
  EXPECT_EQ(Values(presOf->ptType), std::vector<int32_t>{2});
  // A presOf's content is not read.
  Child<Oa12DiagramIteration> second(l.root().children, 1);
  EXPECT_EQ(Values(second->axis), std::vector<int32_t>{12});
}

// An if keeps its condition by ids; its val reads as its function and, for
// "var", its variable say.
TEST(DiagramLayout, ConditionValues) {
  // flags is 1 where a val attribute is present, which tells a val that reads as 0 from none at
  // all. The function decides how val is read: as a number for cnt, pos and maxDepth, as 0 for
  // posEven, and for "var" by arg, so "rev" is 1 under dir and "r" is 3 under hierBranch. One row
  // puts val before func, so the result must not depend on attribute order. Unknown words give 0
  // in arg, func and op.
  const struct {
    std::string attributes;
    uint32_t arg, func, op, flags, val;
  } cases[] = {
      {"func=\"var\" arg=\"dir\" val=\"rev\"", 6, 8, 0, 1, 1},
      {"func=\"var\" arg=\"dir\" val=\"norm\"", 6, 8, 0, 1, 0},
      {"func=\"posEven\" val=\"1\"", 0, 5, 0, 1, 0},
      {"func=\"cnt\" op=\"gte\" val=\"3\"", 0, 1, 4, 1, 3},
      {"func=\"maxDepth\" op=\"lt\" val=\"-2\"", 0, 3, 5, 1, static_cast<uint32_t>(-2)},
      {"val=\"5\" func=\"pos\" op=\"neq\"", 0, 4, 2, 1, 5},
      {"func=\"var\" arg=\"chMax\" val=\"4\"", 4, 8, 0, 1, 4},
      {"func=\"var\" arg=\"hierBranch\" val=\"r\"", 7, 8, 0, 1, 3},
      {"func=\"var\" arg=\"hierBranch\" val=\"up\"", 7, 8, 0, 1, 4},
      {"func=\"var\" arg=\"orgChart\" val=\"true\"", 8, 8, 0, 1, 1},
      {"func=\"var\" arg=\"orgChart\" val=\"0\"", 8, 8, 0, 1, 0},
      {"func=\"var\" arg=\"animOne\" val=\"branch\"", 2, 8, 0, 1, 0},
      {"func=\"var\" arg=\"none\" op=\"equ\"", 0, 8, 1, 0, 0},
      {"func=\"sum\" arg=\"width\" op=\"about\" val=\"1\"", 0, 0, 0, 1, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.attributes);
    Layout l("<dgm:layoutNode><dgm:choose name=\"c\"><dgm:if name=\"i\" " + c.attributes +
             "><dgm:alg type=\"tx\"/></dgm:if><dgm:else name=\"e\"/></dgm:choose></dgm:layoutNode>");
    ASSERT_EQ(l.status, 0);
    Child<Oa12DiagramChoose> choose(l.root().children, 0);
    ASSERT_TRUE(choose);
    EXPECT_EQ(choose.kind, uint32_t{OA12_DIAGRAM_CHILD_CHOOSE});
    EXPECT_EQ(wideText(choose->name), u"c");
    // The alg goes into the if's own list, so the choose holds just its two branches, in document
    // order.
    ASSERT_EQ(choose->children.count, 2u);
    Child<Oa12DiagramIf> condition(choose->children, 0);
    ASSERT_TRUE(condition);
    EXPECT_EQ(condition.kind, uint32_t{OA12_DIAGRAM_CHILD_IF});
    EXPECT_EQ(wideText(condition->name), u"i");
    EXPECT_EQ(condition->arg, c.arg);
    EXPECT_EQ(condition->func, c.func);
    EXPECT_EQ(condition->op, c.op);
    EXPECT_EQ(condition->flags, c.flags);
    EXPECT_EQ(condition->val, c.val);
    EXPECT_EQ(condition->children.count, 1u);
    // The else is read here through the same record type as the choose, so its kind is what tells
    // the two apart.
    Child<Oa12DiagramChoose> otherwise(choose->children, 1);
    EXPECT_EQ(otherwise.kind, uint32_t{OA12_DIAGRAM_CHILD_ELSE});
    EXPECT_EQ(wideText(otherwise->name), u"e");
  }
}

// Malformed nesting ends every reader with status 9 and keeps what was read;
// a choose inside a branch is a layout child, and a tree nests at most
// OA12_DIAGRAM_LAYOUT_DEPTH deep whatever its elements.
TEST(DiagramLayout, Nesting) {
  const std::string node = "<dgm:layoutNode>", nodeEnd = "</dgm:layoutNode>";
  const std::string branch = "<dgm:choose><dgm:if func=\"cnt\" val=\"1\">", branchEnd = "</dgm:if></dgm:choose>";
  // The outermost node is level 1 and each branch adds two, its choose and its if. With a limit of
  // 10, (10 - 1) / 2 = 4 branches reach 1 + 8 = 9 levels and 10 / 2 = 5 reach 11. The two branch
  // rows differ only for an even limit; an odd one would give both the same depth.
  const int limit = OA12_DIAGRAM_LAYOUT_DEPTH;
  const struct {
    const char *what;
    std::string body;
    int16_t status;
  } cases[] = {
      {"choose in choose", node + "<dgm:choose><dgm:choose/></dgm:choose>" + nodeEnd, 9},
      {"choose in a branch", node + branch + "<dgm:choose><dgm:else/></dgm:choose>" + branchEnd + nodeEnd, 0},
      {"if in if", node + "<dgm:choose><dgm:if><dgm:if/></dgm:if></dgm:choose>" + nodeEnd, 9},
      {"else in else", node + "<dgm:choose><dgm:else><dgm:else/></dgm:else></dgm:choose>" + nodeEnd, 9},
      {"if outside a choose", node + "<dgm:if><dgm:alg/></dgm:if><dgm:else/><dgm:alg/>" + nodeEnd, 0},
      {"nodes at the limit", Nest(node, nodeEnd, limit), 0},
      {"nodes past the limit", Nest(node, nodeEnd, limit + 1), 9},
      {"forEach past the limit", node + Nest("<dgm:forEach>", "</dgm:forEach>", limit) + nodeEnd, 9},
      {"branches at the limit", node + Nest(branch, branchEnd, (limit - 1) / 2) + nodeEnd, 0},
      {"branches past the limit", node + Nest(branch, branchEnd, limit / 2) + nodeEnd, 9},
      {"far past the limit", Nest(node, nodeEnd, 20000), 9},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    Layout l(c.body);
    EXPECT_EQ(l.status, c.status);
    // The flag stands for a tree read to its end: status 9 leaves it clear even though entries are
    // in place.
    EXPECT_EQ((l.doc->record.flags & OA12_DIAGRAM_LAYOUT_TREE) != 0, c.status == 0);
    // Failing rows have their entry too, since the root keeps its child when the error lies below
    // it. For the if outside a choose the one entry is an alg: the stray if and else add none.
    EXPECT_EQ(l.root().children.count, 1u);
  }
}

// The tree is freed whatever became of its reading: memory may run out at
// any allocation of the read, and a second teardown finds nothing.
TEST(DiagramLayout, TeardownWhenMemoryRunsOut) {
  DiagramParts parts;
  parts.drawing.clear();
  parts.layout = LayoutPart(
      "",
      "<dgm:layoutNode><dgm:varLst><dgm:chMax val=\"1\"/></dgm:varLst><dgm:alg type=\"lin\"><dgm:param "
      "type=\"linDir\" val=\"fromL\"/></dgm:alg><dgm:shape type=\"rect\"><dgm:adjLst><dgm:adj idx=\"1\" "
      "val=\"0.5\"/></dgm:adjLst></dgm:shape><dgm:presOf axis=\"self\"/><dgm:constrLst><dgm:constr type=\"w\"/>"
      "</dgm:constrLst><dgm:ruleLst><dgm:rule type=\"h\"/></dgm:ruleLst><dgm:forEach axis=\"ch\" cnt=\"1 2\">"
      "<dgm:layoutNode/></dgm:forEach><dgm:choose><dgm:if func=\"cnt\" val=\"1\" axis=\"ch\"><dgm:alg/></dgm:if>"
      "<dgm:else><dgm:alg/></dgm:else></dgm:choose></dgm:layoutNode>");
  bool completed = false;
  uint32_t n = 1;
  // Taken before the first document exists, so each round can be measured against it once its own
  // document is gone.
  const uint64_t live = SYSNativeTestLiveBlocks();
  // Each round parses afresh with n one higher, and the loop ends at the first read that gets
  // through. The cap ends it when none does, and completed then stays false.
  for (; n < 4000 && !completed; ++n) {
    {
      // The inner block ends the document's life before the live blocks are counted; a document
      // still alive would add its own blocks to the count.
      DiagramDoc d(parts);
      const int16_t status = d.parse(n, true);
      // Status 0 alone does not end the loop: the tree must be flagged and hold seven children,
      // namely alg, shape, presOf, constrLst, ruleLst, forEach and choose. The varLst sets fields
      // of the node and makes no entry.
      completed = status == 0 && (d.record.flags & OA12_DIAGRAM_LAYOUT_TREE) != 0 &&
                  d.record.rootLayoutNode.children.count == 7;
      // Called by hand after every outcome, complete or not. The count and handle must be zero
      // afterwards, or a later teardown of the same record would reach for blocks already freed.
      Oa12DestroyDiagram(&d.record);
      EXPECT_EQ(d.record.rootLayoutNode.children.count, 0u);
      EXPECT_EQ(d.record.rootLayoutNode.children.handle, 0u);
    }
    EXPECT_EQ(SYSNativeTestLiveBlocks(), live) << n;
  }
  // n is raised once more after the round that completed, so the check for more than 40 below asks
  // for at least 39 rounds that did not.
  EXPECT_TRUE(completed);
  // The tree's own blocks were among those that failed.
  EXPECT_GT(n, 40u);
}

}  // namespace
