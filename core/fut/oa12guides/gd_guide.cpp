// The guide classes: the root, literals and the argument-binding bases.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <streambuf>

#include "oa12guides/gd_internal.h"

namespace gd {

// The engine's angle unit is 60000ths of a degree; the eight-digit pi is kept so
// that results match those of the preset definitions' reference values.
static constexpr double kPi = 3.14159265;

// Divides by 60000 to get degrees and by 180 for the half turn: 5400000 is 90 degrees, about
// 1.5708 radians.
double d2r(double angle) {
  return angle * kPi / 60000 / 180;
}
// The inverse of d2r, so about 1.5708 radians gives roughly 5400000.
double r2d(double radians) {
  return radians * 180 / kPi * 60000;
}

namespace detail {

std::vector<std::string> splitTokens(const std::string &text) {
  std::vector<std::string> tokens;
  size_t start = 0;
  for (;;) {
    size_t blank = text.find(' ', start);
    if (blank == std::string::npos) {
      tokens.push_back(text.substr(start));
      return tokens;
    }
    tokens.push_back(text.substr(start, blank - start));
    start = blank + 1;
  }
}

// The result refers into the vector, so it must be copied before a temporary vector goes away, as
// makeShapeGuide does. The static string gives a missing token something lasting to refer to.
const std::string &tokenAt(const std::vector<std::string> &tokens, size_t i) {
  static const std::string kEmpty;
  return i < tokens.size() ? tokens[i] : kEmpty;
}

namespace {

// Sets up no character buffer of its own, so output reaches the FILE at once and keeps its order
// with other stdio writes to it. The FILE is borrowed and not closed here.
class StdioBuffer : public std::streambuf {
 public:
  explicit StdioBuffer(FILE *file) : file_(file) {}

 protected:
  int_type overflow(int_type c) override {
    // An end-of-file argument means there is no character to write, and not_eof reports that as
    // success.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    return std::fputc(traits_type::to_char_type(c), file_) == EOF ? traits_type::eof() : c;
  }
  std::streamsize xsputn(const char *s, std::streamsize n) override {
    // A short count tells the stream that the write failed.
    return static_cast<std::streamsize>(std::fwrite(s, 1, static_cast<size_t>(n), file_));
  }
  int sync() override { return std::fflush(file_) == 0 ? 0 : -1; }

 private:
  FILE *file_;
};

}  // namespace

std::ostream &standardOutput() {
  // Built before the stream that uses it, and therefore destroyed after it.
  static StdioBuffer buffer(stdout);
  static std::ostream stream(&buffer);
  return stream;
}

std::ostream &standardError() {
  static StdioBuffer buffer(stderr);
  static std::ostream stream(&buffer);
  return stream;
}

void writeTabs(std::ostream &os, int count) {
  for (int i = 0; i < count; ++i) os << '\t';
}

void traceEntry(const gdShapeGuide &guide, int depth) {
  writeTabs(standardOutput(), depth);
  standardOutput() << "==> " << guide.name << " : " << guide.kind << " : " << guide.formulaText << " : \n";
}

bool leadingLong(const std::string &token, long &value) {
  const char *begin = token.c_str();
  char *end = nullptr;
  // Without digits strtol leaves end at begin, which is how "abc" is told from "0". Values out of
  // range are clamped to the limits of long.
  value = std::strtol(begin, &end, 10);
  return end != begin;
}

bool wholeLong(const std::string &token, long &value) {
  // Lets fetchShapeGuide turn a missing argument into the number 0.
  if (token.empty()) {
    value = 0;
    return true;
  }
  const char *begin = token.c_str();
  char *end = nullptr;
  value = std::strtol(begin, &end, 10);
  // The first test rejects a token without digits, the second one with anything after them, so
  // "12" passes and "12x" does not.
  return end != begin && *end == '\0';
}

// Each slot is the address of a pointer in the guide, set to null when its token cannot be
// resolved. Tokens beyond count are ignored.
void bindArguments(gdShapeGuide &guide, const std::string &text, gdShapeGuide **const slots[], int count) {
  guide.formulaText = text;
  if (!guide.factory) return;
  std::vector<std::string> tokens = splitTokens(text);
  // The offset of 1 passes over the keyword. Fetching may itself create and list guides, so new
  // arguments are listed before the guide that uses them.
  for (int i = 0; i < count; ++i) *slots[i] = guide.factory->fetchShapeGuide(tokenAt(tokens, i + 1));
}

void serializeArguments(const gdShapeGuide &guide, std::ostream &os, int depth, gdShapeGuide *const args[], int count,
                        int required) {
  // Checked before anything is written, so an incomplete guide shows only its head.
  for (int i = 0; i < required; ++i)
    if (!args[i]) return;
  static const char *const kLabels[] = {" X: ", " Y: ", " Z: "};
  os << '\n';
  for (int i = 0; i < count; ++i) {
    if (!args[i]) continue;
    writeTabs(os, depth + 1);
    // The trace goes to standard output whatever os is, and runs before the rest of this
    // argument's line is written.
    double value = args[i]->evaluate(true, depth + 1);
    os << guide.name << kLabels[i] << args[i]->name << " : " << value << '\n';
  }
}

}  // namespace detail

gdShapeGuide::gdShapeGuide(gdShapeGuideFactory *factory, const std::string &name, const std::string &kind)
    : name(name), kind(kind), factory(factory) {}

gdShapeGuide::~gdShapeGuide() = default;

void gdShapeGuide::serializeHead(std::ostream &os, int depth) const {
  detail::writeTabs(os, depth);
  os << "Shape Guide name:    " << name << '\n' << "Shape Guide formula: " << formulaText;
}

void gdShapeGuide::serialize(std::ostream &os, int depth) const {
  serializeHead(os, depth);
}

void gdShapeGuide::xml(std::ostream &os) const {
  // Decided by the formula text, not the kind: a literal made from the number 5 carries "val 5"
  // and so is written as a gd element.
  if (formulaText.empty())
    os << "BUILTIN: " << name << '\n';
  else
    os << "<gd name=\"" << name << "\" fmla=\"" << formulaText << "\" />\n";
}

double gdShapeGuide::evaluate(bool trace, int depth) {
  if (trace) detail::traceEntry(*this, depth);
  return 0.0;
}

void gdShapeGuide::formula(const std::string &text) {
  formulaText = text;
}

// "%g" is what a default-formatted stream writes (six significant digits); a
// stream per literal would cost more than the rest of a text rectangle. Most
// literals are whole numbers, which are written here as "%g" writes them
// (the digits, or beyond six of them the six first rounded to nearest, ties
// to even, with an exponent), without the cost of a format.
static std::string literalText(double value) {
  constexpr double kExact = 9007199254740992.0;  // 2^53: every whole number below is exact
  // Fractions, values of 2^53 and above, infinities, NaN and negative zero are left to the real
  // format. The negated comparison also catches NaN.
  if (value != std::trunc(value) || !(std::fabs(value) < kExact) || (value == 0 && std::signbit(value))) {
    char text[32];
    std::snprintf(text, sizeof text, "val %g", value);
    return text;
  }
  auto n = static_cast<uint64_t>(std::fabs(value));
  int digits = 1;
  // 2700000 passes six powers of ten and counts 7 digits. The bound of 19 keeps p from
  // overflowing.
  for (uint64_t p = 10; p <= n && digits < 19; p *= 10) ++digits;
  std::string text = value < 0 ? "val -" : "val ";
  char buffer[24];
  size_t at = sizeof buffer;
  // The digits are filled in from the end of the buffer; the do loop makes 0 write one digit.
  if (digits <= 6) {
    do {
      buffer[--at] = static_cast<char>('0' + n % 10);
      n /= 10;
    } while (n != 0);
    return text.append(buffer + at, sizeof buffer - at);
  }
  // Splits off all but six digits: 2700000 has scale 10, kept 270000 and exponent 6, and ends as
  // "2.7e+06".
  uint64_t scale = 1;
  for (int i = 6; i < digits; ++i) scale *= 10;
  uint64_t kept = n / scale;
  const uint64_t rest = n % scale, half = scale / 2;
  // An exact half goes to the even neighbour: 1234565 keeps 123456, while 1234575 moves from
  // 123457 to 123458.
  if (rest > half || (rest == half && (kept & 1) != 0)) ++kept;
  int exponent = digits - 1;
  // Rounding can carry into a seventh digit: 9999996 becomes 1000000, which is put back to 100000
  // with exponent 7 and prints as "1e+07".
  if (kept == 1000000) {
    kept = 100000;
    ++exponent;
  }
  while (kept % 10 == 0) kept /= 10;
  do {
    buffer[--at] = static_cast<char>('0' + kept % 10);
    kept /= 10;
  } while (kept != 0);
  text += buffer[at];
  // The point is written only when digits follow, so 8000000 gives "8e+06".
  if (at + 1 < sizeof buffer) text.append(".").append(buffer + at + 1, sizeof buffer - at - 1);
  text += "e+";
  // "%g" writes at least two exponent digits.
  if (exponent < 10) text += '0';
  return text += std::to_string(exponent);
}

fmlaLiteral::fmlaLiteral(gdShapeGuideFactory *factory, const std::string &name, double value)
    : gdShapeGuide(factory, name, "Literal"), value(value) {
  formulaText = literalText(value);
}

// Unnamed numbers all get the name "Literal", which is also their kind.
fmlaLiteral::fmlaLiteral(gdShapeGuideFactory *factory, double value) : fmlaLiteral(factory, "Literal", value) {}

fmlaLiteral::fmlaLiteral(gdShapeGuideFactory *factory, const std::string &name) : fmlaLiteral(factory, name, 0.0) {}

void fmlaLiteral::serialize(std::ostream &os, int depth) const {
  serializeHead(os, depth);
  os << '\n';
  detail::writeTabs(os, depth + 1);
  os << "fmlaLiteral: value " << value;
}

double fmlaLiteral::evaluate(bool trace, int depth) {
  if (trace) {
    detail::writeTabs(detail::standardOutput(), depth);
    detail::standardOutput() << " " << value << '\n';
  }
  return value;
}

// Keeps only the low 32 bits as a signed value, without relying on an
// out-of-range conversion.
static int32_t low32(long value) {
  // Flipping the top bit and subtracting 2^31 maps the upper half of the range to negatives:
  // 0xFFFFFFFF becomes 0x7FFFFFFF and then -1.
  uint32_t bits = static_cast<uint32_t>(static_cast<unsigned long>(value));
  return static_cast<int32_t>(static_cast<int64_t>(bits ^ 0x80000000u) - INT64_C(0x80000000));
}

// Keeps only the operand as the formula text, so "val 5400000" is stored as "5400000". Without an
// operand the value is 0.
void fmlaLiteral::formula(const std::string &text) {
  std::vector<std::string> tokens = detail::splitTokens(text);
  if (tokens.size() < 2) {
    formulaText = text;
    value = 0.0;
    return;
  }
  const std::string &operand = tokens[1];
  formulaText = operand;
  long number = 0;
  if (detail::leadingLong(operand, number)) {
    value = low32(number);
    return;
  }
  gdShapeGuide *source = factory ? factory->fetchShapeGuide(operand) : nullptr;
  // The source is evaluated once and only its number kept, so later changes to it do not reach
  // this literal. An unknown name, or no factory, gives 0.
  value = source ? source->evaluate(false, 0) : 0.0;
}

void fmla1::serialize(std::ostream &os, int depth) const {
  serializeHead(os, depth);
  gdShapeGuide *const args[] = {x};
  detail::serializeArguments(*this, os, depth, args, 1, 1);
}

// Passes the address of the member so that bindArguments can set it; the two- and three-argument
// forms below work the same way.
void fmla1::formula(const std::string &text) {
  gdShapeGuide **const slots[] = {&x};
  detail::bindArguments(*this, text, slots, 1);
}

void fmla2::serialize(std::ostream &os, int depth) const {
  serializeHead(os, depth);
  gdShapeGuide *const args[] = {x, y};
  detail::serializeArguments(*this, os, depth, args, 2, 2);
}

void fmla2::formula(const std::string &text) {
  gdShapeGuide **const slots[] = {&x, &y};
  detail::bindArguments(*this, text, slots, 2);
}

void fmla3::serialize(std::ostream &os, int depth) const {
  serializeHead(os, depth);
  gdShapeGuide *const args[] = {x, y, z};
  // Only x and y are required; an unbound z just loses its line.
  detail::serializeArguments(*this, os, depth, args, 3, 2);
}

void fmla3::formula(const std::string &text) {
  gdShapeGuide **const slots[] = {&x, &y, &z};
  detail::bindArguments(*this, text, slots, 3);
}

std::ostream &operator<<(std::ostream &os, const gdShapeGuide &guide) {
  guide.serialize(os, 0);
  return os;
}

}  // namespace gd
