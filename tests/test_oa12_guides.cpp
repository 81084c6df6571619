// The shape-guide formula engine.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "oa12_geometry.h"
#include "oa12guides/gd_internal.h"

namespace {

using gd::gdShapeGuide;
using gd::gdShapeGuideFactory;

// Collects what the engine writes to its standard output or error.
class Capture {
 public:
  // text_ must be declared before saved_: members are built in declaration order, and the
  // initializer of saved_ already needs the buffer of text_, while rdbuf hands back the old buffer
  // to keep.
  explicit Capture(std::ostream &stream) : stream_(stream), saved_(stream.rdbuf(text_.rdbuf())) {}
  // Puts the old buffer back before text_ is destroyed, or the stream would go on writing into a
  // dead buffer. Captures of one stream must therefore end in the reverse order of their making.
  ~Capture() { stream_.rdbuf(saved_); }
  std::string text() const { return text_.str(); }

 private:
  std::ostream &stream_;
  std::ostringstream text_;
  std::streambuf *saved_;
};

// A factory over the box (0, 0, 1000, 500) with adj1 25000.
struct Box : gdShapeGuideFactory {
  // The twelve values are t, b, l, r and then adj1 to adj8. They become thirteen guides, because
  // adj is listed too and takes the value of adj1.
  Box() { Init({0, 500, 0, 1000, 25000, 0, 0, 0, 0, 0, 0, 0}); }
  // Builds a guide named g and evaluates it without tracing. Each call leaves its guide in the
  // list, so the list grows from case to case. A formula that makes no guide yields NaN, which
  // equals nothing, so the caller's comparison fails too and no null pointer is used.
  double eval(const char *formula) {
    gdShapeGuide *g = makeShapeGuide("g", formula);
    EXPECT_NE(g, nullptr) << formula;
    return g ? g->evaluate(false, 0) : std::nan("");
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto &g : guides) out.push_back(g->name);
    return out;
  }
};

TEST(GuideFactory, InitListsTheBoxAndAdjustLiteralsNewestFirst) {
  Box f;
  EXPECT_EQ(f.names(), (std::vector<std::string>{"adj8", "adj7", "adj6", "adj5", "adj4", "adj3", "adj2", "adj1", "adj",
                                                 "r", "l", "b", "t"}));
  EXPECT_EQ(f.fetchShapeGuide("adj")->evaluate(false, 0), 25000);
  EXPECT_EQ(f.fetchShapeGuide("adj1")->evaluate(false, 0), 25000);
  EXPECT_EQ(f.initLiterals[gdShapeGuideFactory::kInitR]->evaluate(false, 0), 1000);
  EXPECT_EQ(f.guides.back()->formulaText, "val 0");
  EXPECT_EQ(f.guides.front()->kind, "Literal");

  // 1000 * 25000 / 100000 = 250. The list grows from 13 to 16: arguments are bound first, so w and
  // the literal 100000 go in, and then g in front of them. adj1 is listed already and adds
  // nothing.
  gdShapeGuide *g = f.makeShapeGuide("g", "*/ w adj1 100000");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->kind, "Multiply Divide");
  EXPECT_EQ(g->evaluate(false, 0), 250);
  std::vector<std::string> names = f.names();
  ASSERT_EQ(names.size(), 16u);
  EXPECT_EQ(names[0], "g");
  EXPECT_EQ(names[1], "Literal");
  EXPECT_EQ(names[2], "w");
  EXPECT_EQ(names[3], "adj8");
  EXPECT_EQ(f.fetchShapeGuide("w")->evaluate(false, 0), 1000);
  EXPECT_EQ((*std::next(f.guides.begin()))->formulaText, "val 100000");
}

TEST(GuideFactory, BuiltinsAreMadeOnceUnderTheirOwnName) {
  Box f;
  gdShapeGuide *wd2 = f.makeShapeGuide("g", "wd2");
  ASSERT_NE(wd2, nullptr);
  EXPECT_EQ(wd2->name, "wd2");
  EXPECT_EQ(wd2->evaluate(false, 0), 500);
  size_t size = f.guides.size();
  EXPECT_EQ(f.fetchShapeGuide("wd2"), wd2);
  // Init has already made t, so the formula returns that very guide, the asked name g is dropped
  // and the list does not grow.
  EXPECT_EQ(f.makeShapeGuide("g", "t"), f.initLiterals[gdShapeGuideFactory::kInitT]);
  EXPECT_EQ(f.guides.size(), size);

  // Worked out for a box 1000 wide and 500 high: ss and ls are the shorter and the longer side,
  // wd32 is 1000 / 32 = 31.25 and ssd6 is 500 / 6. Angles count 60000 to the degree, so cd8 is 45
  // * 60000 = 2700000 and 7cd8 is seven times that.
  const std::pair<const char *, double> builtins[] = {
      {"h", 500},      {"hc", 500},   {"vc", 250},         {"ss", 500},      {"ls", 1000},      {"wd3", 1000.0 / 3},
      {"wd32", 31.25}, {"hd8", 62.5}, {"ssd6", 500.0 / 6}, {"cd8", 2700000}, {"7cd8", 18900000}};
  for (const auto &b : builtins) EXPECT_DOUBLE_EQ(f.fetchShapeGuide(b.first)->evaluate(false, 0), b.second) << b.first;
  // Builtin names are matched exactly: a divisor outside the known set or another letter case
  // makes no guide.
  EXPECT_EQ(f.makeShapeGuide("g", "wd7"), nullptr);
  EXPECT_EQ(f.makeShapeGuide("g", "W"), nullptr);

  // Box-derived names need Init; the constant angles do not.
  gdShapeGuideFactory empty;
  EXPECT_EQ(empty.makeShapeGuide("g", "w"), nullptr);
  EXPECT_EQ(empty.makeShapeGuide("g", "t"), nullptr);
  ASSERT_NE(empty.makeShapeGuide("g", "cd4"), nullptr);
  EXPECT_EQ(empty.guides.front()->evaluate(false, 0), 5400000);
  // The failed requests for w and t left nothing in the list; cd4 is its one entry.
  EXPECT_EQ(empty.guides.size(), 1u);
}

TEST(GuideFactory, MissingEmptyAndExtraTokensBindZero) {
  Box f;
  const std::pair<const char *, double> cases[] = {
      {"+- 5 3", 8},         // z missing
      {"+- 5  3", 2},        // y empty: 5 + 0 - 3
      {"+- 5 3 1 99", 7},    // tokens after z ignored
      {"*/ 6 2", INFINITY},  // 12 / 0
      {"abs", 0},
  };
  for (const auto &c : cases) EXPECT_EQ(f.eval(c.first), c.second) << c.first;
  // The cast gives access to the bound arguments. An empty token is bound to a literal of its own,
  // whereas a name that does not resolve leaves the argument null and makes the evaluation fail.
  auto *g = dynamic_cast<gd::fmla3 *>(f.makeShapeGuide("g", "+- 5  3"));
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->y->name, "Literal");
  EXPECT_EQ(g->formulaText, "+- 5  3");
  EXPECT_EQ(f.makeShapeGuide("g", " +- 5 3"), nullptr);  // the first token is empty
}

TEST(GuideFactory, FetchResolvesNumbersNamesAndOperators) {
  Box f;
  gdShapeGuide *negative = f.fetchShapeGuide("-42");
  EXPECT_EQ(negative->name, "Literal");
  EXPECT_EQ(negative->evaluate(false, 0), -42);
  EXPECT_NE(f.fetchShapeGuide("-42"), negative);  // every number is its own literal
  EXPECT_EQ(f.fetchShapeGuide("")->evaluate(false, 0), 0);
  EXPECT_EQ(f.fetchShapeGuide("99999999999")->evaluate(false, 0), 99999999999.0);  // not cut to 32 bits
  size_t size = f.guides.size();
  // As an argument a token must be a number from end to end, while a val formula accepts the
  // leading digits of 12ab. A rejected token adds no guide.
  EXPECT_EQ(f.fetchShapeGuide("12ab"), nullptr);
  EXPECT_EQ(f.fetchShapeGuide("-"), nullptr);
  EXPECT_EQ(f.guides.size(), size);
  // An operator keyword as an argument is an operator over zeros.
  gdShapeGuide *op = f.fetchShapeGuide("cos");
  ASSERT_NE(op, nullptr);
  EXPECT_EQ(op->name, "cos");
  EXPECT_EQ(op->evaluate(false, 0), 0);
}

// Arguments are bound when a formula is made, not looked up at evaluation. So b1 keeps the a worth
// 1 and b2 the one worth 2. The last a is listed only after its own arguments are bound, so it
// finds the a worth 2 instead of itself and gives 2 + 10 - 0 = 12.
TEST(GuideFactory, LaterDefinitionsHideEarlierOnesOnlyForLaterFormulas) {
  Box f;
  f.makeShapeGuide("a", "val 1");
  gdShapeGuide *first = f.makeShapeGuide("b1", "+- a 0 0");
  f.makeShapeGuide("a", "val 2");
  gdShapeGuide *second = f.makeShapeGuide("b2", "+- a 0 0");
  gdShapeGuide *self = f.makeShapeGuide("a", "+- a 10 0");  // reaches the older a
  EXPECT_EQ(first->evaluate(false, 0), 1);
  EXPECT_EQ(second->evaluate(false, 0), 2);
  EXPECT_EQ(self->evaluate(false, 0), 12);
  EXPECT_EQ(f.fetchShapeGuide("a"), self);
}

// Each guide adds 1 to the one before it, so g0 is 1 and g299 is 300. The late g7 changes only
// what that name finds: g8 is bound to the old g7 and stays 9.
TEST(GuideFactory, EveryNameAnswersAfterTheNamesOutgrowTheirRoom) {
  Box f;
  for (int i = 0; i < 300; ++i) {
    const std::string name = "g" + std::to_string(i);
    // The temporary string behind c_str() lives until the whole call has returned. Keeping the
    // pointer in a variable first would leave it dangling.
    f.makeShapeGuide(name.c_str(), i == 0 ? "val 1" : ("+- g" + std::to_string(i - 1) + " 1 0").c_str());
  }
  f.makeShapeGuide("g7", "val -5");  // the newest g7 from here on
  for (int i = 0; i < 300; ++i) {
    gdShapeGuide *guide = f.fetchShapeGuide("g" + std::to_string(i));
    ASSERT_NE(guide, nullptr) << i;
    EXPECT_EQ(guide->evaluate(false, 0), i == 7 ? -5 : i + 1) << i;
  }
}

TEST(GuideFactory, ValLiterals) {
  Box f;
  // val reads leading digits and keeps the low 32 bits as a signed number: 4294967297 is 2^32 + 1
  // and gives 1, 2147483648 is 2^31 and gives the lowest negative value. The twenty nines give -1,
  // the low bits of the largest signed 64-bit number. Text that is neither a number nor a known
  // name gives 0, and so does the empty token before a second space.
  const std::pair<const char *, double> cases[] = {
      {"val 12ab", 12},
      {"val 4294967297", 1},
      {"val 2147483648", -2147483648.0},
      {"val -7", -7},
      {"val 99999999999999999999", -1},
      {"val wd4", 250},
      {"val", 0},
      {"val nothing", 0},
      {"val *//", 0},
      {"val  5", 0},
      {"val 5 6", 5},
  };
  for (const auto &c : cases) EXPECT_EQ(f.eval(c.first), c.second) << c.first;
  // A val formula stores its argument alone as text; without an argument the word val remains.
  // Literals built from a number, as below, keep the val prefix.
  EXPECT_EQ(f.makeShapeGuide("hf", "val 105146")->formulaText, "105146");
  EXPECT_EQ(f.makeShapeGuide("g", "val")->formulaText, "val");
  EXPECT_EQ(f.makeShapeGuide("g", "val wd4")->kind, "Literal");
  // Literals made from a value keep it as a default-formatted "val" formula.
  const std::pair<double, const char *> literals[] = {
      {16200000, "val 1.62e+07"}, {999999, "val 999999"}, {1e6, "val 1e+06"}, {-5, "val -5"},
      {-0.0, "val -0"},           {0.5, "val 0.5"},       {-999999, "val -999999"}};
  // Default stream formatting has six significant digits, so 999999 stays whole and 1000000 turns
  // into 1e+06. The sign of negative zero survives.
  for (const auto &l : literals) EXPECT_EQ(gd::fmlaLiteral(nullptr, l.first).formulaText, l.second) << l.first;
  // Whole numbers of every size, ties of their sixth digit among them, read as "%g" writes them.
  std::vector<double> wholes = {9999995, 9999994, 9999996, 99999950, 1234565000, 1234575000, 1000000, 999999950,
                                9007199254740991.0, 1e15, 123456500, 123457500, 2147483647, -2147483648.0};
  // For p = 1000 this adds 999, 1000, 1001 and 1500, which covers both sides of the point where
  // the number of digits changes.
  for (double p = 1; p < 9e15; p *= 10)
    for (double d : {-1.0, 0.0, 1.0, 5.0 * p / 10}) wholes.push_back(p + d);
  // Fixed seed of a shift-and-xor generator: the values are scattered but the same on each run, so
  // a mismatch can be repeated. The seed must not be 0, which the generator would never leave.
  uint64_t x = 88172645463325252ull;
  for (int i = 0; i < 20000; ++i) {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    // The modulus runs from 2 to 2^53, so small and large magnitudes both occur and each integer
    // is exact in a double. Odd i gives the negative, and an odd i that draws 0 tests negative
    // zero.
    const double v = static_cast<double>(x % (uint64_t{1} << (i % 53 + 1)));
    wholes.push_back(i % 2 ? -v : v);
  }
  // 9999994 and 9999996 lie on either side of a tie: the first prints as 9.99999e+06, the second
  // carries over to 1e+07. ASSERT ends the test at the first mismatch instead of reporting
  // thousands.
  for (double v : wholes) {
    char expected[40];
    std::snprintf(expected, sizeof expected, "val %g", v);
    ASSERT_EQ(gd::fmlaLiteral(nullptr, v).formulaText, expected) << std::to_string(v);
  }
  // With no factory there is nowhere to look up the name x, so the value falls back to 0.
  EXPECT_EQ(gd::fmlaLiteral(nullptr, "x").formulaText, "val 0");
  EXPECT_EQ(gd::fmlaLiteral(nullptr, 5).name, "Literal");
}

TEST(GuideOperators, Results) {
  Box f;
  // Some of the sums: mod is sqrt(9 + 16 + 0) = 5, cat2 is 10 * cos(atan2(4, 3)) = 6 and sat2 the
  // same with the sine, 8. sqrt works on the magnitude, and ?: picks y only for a value above 0,
  // so 0 and -1 both give z.
  const std::pair<const char *, double> exact[] = {
      {"*/ 6 4 3", 8},
      {"+- 6 4 3", 7},
      {"+/ 6 4 5", 2},
      {"?: 1 2 3", 2},
      {"?: 0 2 3", 3},
      {"?: -1 2 3", 3},
      {"abs -7", 7},
      {"max 1 2", 2},
      {"max 3 2", 3},
      {"min 1 2", 1},
      {"min 3 2", 2},
      {"mod 3 4 0", 5},
      {"pin 0 60000 50000", 50000},
      {"pin 0 -5 50000", 0},
      {"pin 0 7 50000", 7},
      {"sqrt -16", 4},
      {"cat2 10 3 4", 6},
      {"sat2 10 3 4", 8},
  };
  for (const auto &c : exact) EXPECT_NEAR(f.eval(c.first), c.second, 1e-9) << c.first;
  EXPECT_EQ(f.eval("*/ 1 1 0"), INFINITY);
  // These results are off by what a pi cut to 3.14159265 gives. It is short by about 3.59e-9, so
  // 45 degrees reads back as 2700000.003, and the cosine of 90 degrees is about 1.8e-9, times 100
  // the expected 1.8e-7. A more exact pi in the engine would break these checks.
  EXPECT_NEAR(f.eval("at2 1 1"), 2700000.003, 1e-3);
  EXPECT_GT(f.eval("at2 1 1"), 2700000.0);
  double cosine = f.eval("cos 100 5400000");
  EXPECT_NE(cosine, 0);
  EXPECT_NEAR(cosine, 1.8e-7, 1e-8);
  EXPECT_NEAR(f.eval("tan 1 2700000"), 0.999999998, 1e-9);
  EXPECT_LT(f.eval("tan 1 2700000"), 1);
  EXPECT_NEAR(f.eval("sin 100 5400000"), 100, 1e-9);
  // 0 * 1 / 0 is NaN. It does not compare greater than 0, so the choice falls to z.
  f.makeShapeGuide("nan", "*/ 0 1 0");
  EXPECT_EQ(f.eval("?: nan 1 2"), 2);
  // Equal arguments give y: tell them apart by the sign of zero.
  f.makeShapeGuide("negz", "*/ -1 0 1");
  EXPECT_TRUE(std::signbit(f.eval("max 0 negz")));
  EXPECT_TRUE(std::signbit(f.eval("min 0 negz")));
  EXPECT_DOUBLE_EQ(gd::r2d(gd::d2r(5400000)), 5400000);
}

TEST(GuideOperators, TraceWritesEntryArgumentAndResultLines) {
  Box f;
  gdShapeGuide *inner = f.makeShapeGuide("in", "abs -2");
  (void)inner;
  gdShapeGuide *g = f.makeShapeGuide("g", "+- 5 in 1");
  Capture out(gd::detail::standardOutput());
  EXPECT_EQ(g->evaluate(true, 0), 6);
  // Each level adds a tab. A literal argument shows only its value, while the guide in gets entry
  // and result lines of its own, one level deeper. 5 + 2 - 1 = 6.
  EXPECT_EQ(out.text(),
            "==> g : Add Subtract : +- 5 in 1 : \n"
            "\t 5\n"
            "\t==> in : Absolute Value : abs -2 : \n"
            "\t\t -2\n"
            "\t\t = 2\n"
            "\t 1\n"
            "\t = 6\n");
}

TEST(GuideOperators, NullArgumentsAreReportedAndGiveZero) {
  Box f;
  struct Case {
    const char *formula;
    const char *diagnostics;
  };
  // The text is matched byte for byte, down to whether a colon follows the number. Where the
  // address of a bound argument comes next, as for cos, the expected text stops short of it.
  const Case cases[] = {
      {"abs 12ab", "core/fut/oa12guides:474Unable to evaluate g\ncore/fut/oa12guides:476: x = 0\n"},
      {"+- 1 2 nothing", "core/fut/oa12guides:522Unable to evaluate g\n"},  // argument lines checked below
      {"cat2 nothing 1 1", "core/fut/oa12guides:726: Unable to evaluate g\ncore/fut/oa12guides:728: x = 0\n"},
      {"cos 1 nothing", "core/fut/oa12guides:777: Unable to evaluate g\ncore/fut/oa12guides:779: x = "},
  };
  for (const Case &c : cases) {
    gdShapeGuide *g = f.makeShapeGuide("g", c.formula);
    ASSERT_NE(g, nullptr);
    Capture err(gd::detail::standardError());
    Capture out(gd::detail::standardOutput());
    EXPECT_EQ(g->evaluate(true, 0), 0) << c.formula;
    // rfind with start 0 can match only at the very beginning, so this is a starts-with test.
    EXPECT_EQ(err.text().rfind(c.diagnostics, 0), 0u) << err.text();
    // The entry line is written, the result line is not.
    EXPECT_EQ(out.text(), std::string("==> g : ") + g->kind + " : " + c.formula + " : \n");
  }
  auto *sub = dynamic_cast<gd::fmla3 *>(f.makeShapeGuide("g", "+- 1 2 nothing"));
  Capture err(gd::detail::standardError());
  sub->evaluate(false, 0);
  std::ostringstream x, y;
  // Addresses change from run to run, so the expected text is built from the live pointers,
  // printed through a stream as void pointers. The unresolved z is null and shows as 0.
  x << static_cast<const void *>(sub->x);
  y << static_cast<const void *>(sub->y);
  EXPECT_EQ(err.text(), "core/fut/oa12guides:522Unable to evaluate g\ncore/fut/oa12guides:524: x = " + x.str() +
                            "\ncore/fut/oa12guides:525: y = " + y.str() + "\ncore/fut/oa12guides:526: z = 0\n");

  // Without a factory nothing is bound.
  gd::fmlaPin orphan(nullptr, "p", "Pin");
  // The arguments stay null although the formula is well formed, so evaluation takes the same
  // error path as for an unresolved name and returns 0.
  orphan.formula("pin 1 2 3");
  EXPECT_EQ(orphan.x, nullptr);
  Capture quiet(gd::detail::standardError());
  EXPECT_EQ(orphan.evaluate(false, 0), 0);
  EXPECT_EQ(quiet.text().rfind("core/fut/oa12guides:1062: Unable to evaluate p\n", 0), 0u);
}

TEST(GuideFactory, SerializeAndDumps) {
  gdShapeGuideFactory f;
  f.makeShapeGuide("k", "val 3");
  gdShapeGuide *g = f.makeShapeGuide("g", "max k 4");
  std::ostringstream s;
  {
    // The trace goes past s to standard output and is captured separately. The inner block gives
    // the stream back before the captures further down begin.
    Capture out(gd::detail::standardOutput());
    g->serialize(s, 1);
    EXPECT_EQ(out.text(), "\t\t 3\n\t\t 4\n");  // the arguments are evaluated with tracing
  }
  // The indent is put before the first line only; the formula line starts at the margin.
  EXPECT_EQ(s.str(),
            "\tShape Guide name:    g\nShape Guide formula: max k 4\n"
            "\t\tg X: k : 3\n"
            "\t\tg Y: Literal : 4\n");
  std::ostringstream literal;
  literal << *f.fetchShapeGuide("k");
  EXPECT_EQ(literal.str(), "Shape Guide name:    k\nShape Guide formula: 3\n\tfmlaLiteral: value 3");

  // Built directly and not through makeShapeGuide, so it does not appear in the dumps of f below.
  // Having no formula, it shows BUILTIN and its name, and xml adds nothing to the text.
  gdShapeGuide root(&f, "plain", "Root");
  std::ostringstream rootText;
  root.serialize(rootText, 0);
  root.xml(rootText);
  EXPECT_EQ(rootText.str(), "Shape Guide name:    plain\nShape Guide formula: BUILTIN: plain\n");

  Capture out(gd::detail::standardOutput());
  f.dumpShapesXML();
  EXPECT_EQ(out.text(),
            "<gdList>\n<gd name=\"g\" fmla=\"max k 4\" />\n<gd name=\"Literal\" fmla=\"val 4\" />\n"
            "<gd name=\"k\" fmla=\"3\" />\n</gdList>\n");
  // A second capture on top of out: it takes the stream over and, being destroyed first, hands it
  // back to out.
  Capture dump(gd::detail::standardOutput());
  f.dumpShapes();
  const std::string stars =
      "********************\n********************\n********************\n"
      "********************\n********************\n";
  std::string text = dump.text();
  EXPECT_EQ(text.rfind(stars + "Shapes List\nShape Guide name:    g\n", 0), 0u) << text;
  // Comparing the last characters shows that the closing frame is the end of the output.
  EXPECT_EQ(text.substr(text.size() - stars.size()), stars);
  EXPECT_NE(text.find("\tfmlaLiteral: value 4\n"), std::string::npos);
}

TEST(GuideFactory, NullFormulaMakesNothing) {
  Box f;
  size_t size = f.guides.size();
  EXPECT_EQ(f.makeShapeGuide(nullptr, "val 1"), nullptr);
  EXPECT_EQ(f.makeShapeGuide("g", nullptr), nullptr);
  // Neither a null name nor a null formula may leave a guide or an argument behind.
  EXPECT_EQ(f.guides.size(), size);
}

}  // namespace
