// The guide factory: making guides from formulas, resolving argument names,
// the box-derived built-ins and the debugging dumps.
#include <cmath>
#include <cstring>

#include "oa12guides/gd_internal.h"

namespace gd {
namespace {

using MakeOperator = std::unique_ptr<gdShapeGuide> (*)(gdShapeGuideFactory *, const std::string &, const std::string &);

// Gives the operator classes one common function type, so kOperators can hold them as plain
// pointers. T must have a constructor taking the factory, the name and the kind.
template <class T>
std::unique_ptr<gdShapeGuide> makeOperator(gdShapeGuideFactory *factory, const std::string &name,
                                           const std::string &kind) {
  return std::make_unique<T>(factory, name, kind);
}

struct OperatorEntry {
  const char *keyword;
  const char *kind;
  MakeOperator make;
};

// The keyword must equal the formula's first token exactly, case included. The second column
// becomes the guide's kind, which the trace lines print.
constexpr OperatorEntry kOperators[] = {
    {"*/", "Multiply Divide", makeOperator<fmlaMultiplyDivide>},
    {"+-", "Add Subtract", makeOperator<fmlaAddSubtract>},
    {"+/", "Add Divide", makeOperator<fmlaAddDivide>},
    {"?:", "If Else", makeOperator<fmlaIfElse>},
    {"abs", "Absolute Value", makeOperator<fmlaAbs>},
    {"at2", "ArcTan", makeOperator<fmlaArcTan>},
    {"cat2", "Cosine ArcTan", makeOperator<fmlaCosineArcTan>},
    {"cos", "Cosine", makeOperator<fmlaCosine>},
    {"max", "Maximum", makeOperator<fmlaMaximum>},
    {"min", "Minimum", makeOperator<fmlaMinimum>},
    {"mod", "Modulo", makeOperator<fmlaModulo>},
    {"pin", "Pin", makeOperator<fmlaPin>},
    {"sat2", "Sine ArcTan", makeOperator<fmlaSineArcTan>},
    {"sin", "Sine", makeOperator<fmlaSine>},
    {"sqrt", "Square Root", makeOperator<fmlaSquareRoot>},
    {"tan", "Tangent", makeOperator<fmlaTangent>},
};

// makeShapeGuide fills w and h with absolute distances, so they stay non-negative even when the
// edges are swapped. For a box 300 wide and 200 high, ss() is 200 and ls() is 300.
struct Box {
  double w, h, l, r, t, b;
  double ss() const { return w < h ? w : h; }
  double ls() const { return w < h ? h : w; }
};

struct BuiltinEntry {
  const char *name;
  // When true, makeShapeGuide refuses the entry until Init has set the four edge literals.
  bool boxDerived;
  double (*value)(const Box &box);
};

// Constant angles ignore the box and exist before Init; the others need it.
#define QV_BOX(name, expr)                                    \
  {                                                           \
    name, true, [](const Box &box) -> double { return expr; } \
  }
#define QV_ANGLE(name, value)                                \
  {                                                          \
    name, false, [](const Box &) -> double { return value; } \
  }
// The centres use the edges, the fractions only the size: with l = 100 and r = 300, "hc" is 200
// but "wd2" is 100. Angles are in 60000ths of a degree, so 5400000 is 90 degrees.
constexpr BuiltinEntry kBuiltins[] = {
    QV_BOX("w", box.w),
    QV_BOX("h", box.h),
    QV_BOX("hc", (box.l + box.r) * 0.5),
    QV_BOX("vc", (box.t + box.b) * 0.5),
    QV_BOX("ss", box.ss()),
    QV_BOX("ls", box.ls()),
    QV_BOX("wd2", box.w * 0.5),
    QV_BOX("wd3", box.w / 3),
    QV_BOX("wd4", box.w * 0.25),
    QV_BOX("wd5", box.w / 5),
    QV_BOX("wd6", box.w / 6),
    QV_BOX("wd8", box.w * 0.125),
    QV_BOX("wd10", box.w / 10),
    QV_BOX("wd12", box.w / 12),
    QV_BOX("wd32", box.w * 0.03125),
    QV_BOX("hd2", box.h * 0.5),
    QV_BOX("hd3", box.h / 3),
    QV_BOX("hd4", box.h * 0.25),
    QV_BOX("hd5", box.h / 5),
    QV_BOX("hd6", box.h / 6),
    QV_BOX("hd8", box.h * 0.125),
    QV_BOX("ssd2", box.ss() * 0.5),
    QV_BOX("ssd4", box.ss() * 0.25),
    QV_BOX("ssd6", box.ss() / 6),
    QV_BOX("ssd8", box.ss() * 0.125),
    QV_ANGLE("cd8", 2700000),
    QV_ANGLE("cd4", 5400000),
    QV_ANGLE("3cd8", 8100000),
    QV_ANGLE("cd2", 10800000),
    QV_ANGLE("5cd8", 13500000),
    QV_ANGLE("3cd4", 16200000),
    QV_ANGLE("7cd8", 18900000),
};
#undef QV_BOX
#undef QV_ANGLE

// The order is shared with the values array in Init and with the kInit indices into initLiterals,
// so all three must change together.
constexpr const char *kInitNames[gdShapeGuideFactory::kInitCount] = {
    "t", "b", "l", "r", "adj", "adj1", "adj2", "adj3", "adj4", "adj5", "adj6", "adj7", "adj8"};

void writeStars(std::ostream &os) {
  for (int i = 0; i < 5; ++i) os << "********************\n";
}

}  // namespace

gdShapeGuideFactory::gdShapeGuideFactory() = default;

gdShapeGuideFactory::~gdShapeGuideFactory() = default;

void gdShapeGuideFactory::Init(const gdShapeGuideInitTAG &tag) {
  // tag.adj1 stands twice because both "adj" and "adj1" name the first adjustment.
  const double values[kInitCount] = {tag.t,    tag.b,    tag.l,    tag.r,    tag.adj1, tag.adj1, tag.adj2,
                                     tag.adj3, tag.adj4, tag.adj5, tag.adj6, tag.adj7, tag.adj8};
  // Made in full before any is listed, so that running out of memory half-way
  // leaves the factory as it was.
  std::unique_ptr<gdShapeGuide> made[kInitCount];
  for (int i = 0; i < kInitCount; ++i) made[i] = std::make_unique<fmlaLiteral>(this, kInitNames[i], values[i]);
  // Grows the index once for all the names, so that no adopt call in the next loop has to rebuild
  // it.
  roomForNames(kInitCount);
  // initLiterals only points at guides that the list owns. After a second Init the names lead to
  // the new literals, while guides bound earlier keep the old ones.
  for (int i = 0; i < kInitCount; ++i) initLiterals[i] = adopt(std::move(made[i]));
}

namespace {

// Growing, listing and looking up must all start probing from the same hash, hence one function
// for the three.
size_t hashOf(const std::string &name) {
  return std::hash<std::string>()(name);
}

}  // namespace

// Keeps the index at most half full, counting the names about to come, so every probe meets an
// empty slot and ends. The size stays a power of two because the probes use size - 1 as a mask.
// With 32 names in 64 slots, one more needs 66 and doubles the table to 128.
void gdShapeGuideFactory::roomForNames(size_t more) {
  if (2 * (named_ + more) <= newest_.size()) return;
  size_t size = newest_.empty() ? 64 : newest_.size();
  while (2 * (named_ + more) > size) size *= 2;
  std::vector<gdShapeGuide *> grown(size, nullptr);
  for (gdShapeGuide *guide : newest_) {
    if (guide == nullptr) continue;
    // The old table holds each name once, so an empty slot is all that is needed and no names are
    // compared.
    size_t at = hashOf(guide->name) & (size - 1);
    while (grown[at] != nullptr) at = (at + 1) & (size - 1);
    grown[at] = guide;
  }
  // Swapped in last: if the allocation above throws, the old index is still whole.
  newest_.swap(grown);
}

// Takes ownership and returns a plain pointer for binding. A guide with a name already in use
// takes over its index slot, but the older one stays in the list, so pointers bound to it remain
// valid.
gdShapeGuide *gdShapeGuideFactory::adopt(std::unique_ptr<gdShapeGuide> guide) {
  // Room first and listed next, so that a failure of either leaves the list
  // and the names as they were.
  roomForNames(1);
  guides.push_front(std::move(guide));
  gdShapeGuide *listed = guides.front().get();
  const size_t mask = newest_.size() - 1;
  size_t at = hashOf(listed->name) & mask;
  while (newest_[at] != nullptr && newest_[at]->name != listed->name) at = (at + 1) & mask;
  // Only a new name fills a further slot; replacing a guide leaves the load unchanged.
  if (newest_[at] == nullptr) ++named_;
  newest_[at] = listed;
  return listed;
}

// An empty slot on the probe path proves the name absent, which holds because entries are replaced
// but never removed.
gdShapeGuide *gdShapeGuideFactory::newestNamed(const std::string &name) const {
  if (newest_.empty()) return nullptr;
  const size_t mask = newest_.size() - 1;
  for (size_t at = hashOf(name) & mask; newest_[at] != nullptr; at = (at + 1) & mask)
    if (newest_[at]->name == name) return newest_[at];
  return nullptr;
}

// Tries the first token as an operator, "val", a box edge and a built-in, in that order. Returns
// null when none fits, and then lists nothing.
gdShapeGuide *gdShapeGuideFactory::makeShapeGuide(const char *name, const char *formula) {
  if (!name || !formula) return nullptr;
  const std::string text = formula;
  const std::string first = detail::tokenAt(detail::splitTokens(text), 0);

  for (const OperatorEntry &op : kOperators) {
    if (first != op.keyword) continue;
    // Bound before it is listed: a formula naming its own guide reaches the
    // older guide of that name, so no guide can depend on itself.
    std::unique_ptr<gdShapeGuide> guide = op.make(this, name, op.kind);
    guide->formula(text);
    return adopt(std::move(guide));
  }

  if (first == "val") {
    auto literal = std::make_unique<fmlaLiteral>(this, name);
    literal->formula(text);
    return adopt(std::move(literal));
  }

  // An edge name returns the existing literal and ignores the requested name; before Init that
  // pointer is null. The adjustment names are not tried here and are found through newestNamed.
  for (int i = kInitT; i <= kInitR; ++i)
    if (first == kInitNames[i]) return initLiterals[i];

  for (const BuiltinEntry &builtin : kBuiltins) {
    if (first != builtin.name) continue;
    Box box = {};
    if (builtin.boxDerived) {
      if (!initLiterals[kInitT] || !initLiterals[kInitB] || !initLiterals[kInitL] || !initLiterals[kInitR])
        return nullptr;
      // The edges are read now, and the result is stored as a fixed literal rather than as a link
      // to them.
      box.t = initLiterals[kInitT]->evaluate(false, 0);
      box.b = initLiterals[kInitB]->evaluate(false, 0);
      box.l = initLiterals[kInitL]->evaluate(false, 0);
      box.r = initLiterals[kInitR]->evaluate(false, 0);
      box.w = std::fabs(box.r - box.l);
      box.h = std::fabs(box.b - box.t);
    }
    // Listed under the built-in's own name, so the next fetch of "wd2" finds this guide by name
    // instead of making another.
    return adopt(std::make_unique<fmlaLiteral>(this, builtin.name, builtin.value(box)));
  }
  return nullptr;
}

gdShapeGuide *gdShapeGuideFactory::fetchShapeGuide(const std::string &token) {
  long number = 0;
  // Numbers come first, and an empty token counts as 0, so an argument left out of a formula
  // becomes a zero literal. "3cd4" is not wholly a number and goes on to the name lookup.
  if (detail::wholeLong(token, number)) return adopt(std::make_unique<fmlaLiteral>(this, static_cast<double>(number)));
  // Looked up before the built-ins, so a listed guide called "w" hides the built-in width.
  if (gdShapeGuide *guide = newestNamed(token)) return guide;
  // The token serves as both name and formula; an unknown one gives null and leaves the caller's
  // argument unbound.
  return makeShapeGuide(token.c_str(), token.c_str());
}

void gdShapeGuideFactory::dumpShapes() const {
  writeStars(detail::standardOutput());
  detail::standardOutput() << "Shapes List\n";
  // Runs from newest to oldest, since adopt adds at the front.
  for (const std::unique_ptr<gdShapeGuide> &guide : guides) detail::standardOutput() << *guide << '\n';
  writeStars(detail::standardOutput());
}

void gdShapeGuideFactory::dumpShapesXML() const {
  detail::standardOutput() << "<gdList>\n";
  for (const std::unique_ptr<gdShapeGuide> &guide : guides) guide->xml(detail::standardOutput());
  detail::standardOutput() << "</gdList>\n";
}

}  // namespace gd
