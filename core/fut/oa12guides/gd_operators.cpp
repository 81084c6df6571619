// The sixteen formula operators and their evaluation.
#include <cmath>

#include "oa12guides/gd_internal.h"

namespace gd {
namespace {

// Where an operator reports a guide it cannot evaluate: the location of its
// message and of each argument line (0: that argument gets no line). The
// locations are fixed so that logs stay comparable between builds.
struct Diagnostic {
  // Goes into the message text as a fixed number and has no other use.
  int line;
  const char *separator;
  int argumentLines[3];
};

constexpr const char *kModulePath = "core/fut/oa12guides";

// The separator is part of each entry because it is not the same throughout: it is empty here and
// for kAddSubtract, and ": " for the others.
constexpr Diagnostic kAbs = {474, "", {476, 0, 0}};
constexpr Diagnostic kAddSubtract = {522, "", {524, 525, 526}};
constexpr Diagnostic kAddDivide = {571, ": ", {573, 574, 575}};
constexpr Diagnostic kArcTan = {620, ": ", {622, 623, 0}};
constexpr Diagnostic kIfElse = {677, ": ", {679, 680, 681}};
constexpr Diagnostic kCosineArcTan = {726, ": ", {728, 729, 0}};
constexpr Diagnostic kCosine = {777, ": ", {779, 0, 0}};
// Takes two arguments but has a location only for x, so a failed maximum prints no line for y.
constexpr Diagnostic kMaximum = {835, ": ", {837, 0, 0}};
constexpr Diagnostic kMinimum = {893, ": ", {895, 896, 0}};
constexpr Diagnostic kModulo = {942, ": ", {944, 945, 946}};
constexpr Diagnostic kMultiplyDivide = {992, ": ", {994, 995, 996}};
constexpr Diagnostic kPin = {1062, ": ", {1064, 1065, 1066}};
constexpr Diagnostic kSine = {1111, ": ", {1113, 1114, 0}};
constexpr Diagnostic kSineArcTan = {1160, ": ", {1162, 1163, 1164}};
constexpr Diagnostic kSquareRoot = {1208, ": ", {1210, 0, 0}};
constexpr Diagnostic kTangent = {1255, ": ", {1257, 1258, 0}};

using Compute = double (*)(const double *v);

// N comes from the caller's array, so an operator passes just the arguments it uses, and its
// compute function may read only v[0] to v[N - 1]. The lambdas capture nothing, which lets them
// convert to the plain Compute pointer.
template <size_t N>
double evaluateOperator(const gdShapeGuide &guide, bool trace, int depth, gdShapeGuide *const (&args)[N],
                        const Diagnostic &diagnostic, Compute compute) {
  static const char *const kLabels[] = {": x = ", ": y = ", ": z = "};
  // Traced before the arguments are checked, so a guide that cannot be evaluated still shows in
  // the trace.
  if (trace) detail::traceEntry(guide, depth);
  // One unbound argument is enough to give up: nothing is evaluated, the message is written once,
  // and the result is 0.
  for (gdShapeGuide *arg : args) {
    if (arg) continue;
    detail::standardError() << kModulePath << ':' << diagnostic.line << diagnostic.separator << "Unable to evaluate "
                            << guide.name << '\n';
    // Lists the bound arguments as well as the missing ones, as pointers, so the null one shows
    // which is unbound. Stopping at N leaves unused table entries alone.
    for (size_t i = 0; i < N; ++i)
      if (diagnostic.argumentLines[i])
        detail::standardError() << kModulePath << ':' << diagnostic.argumentLines[i] << kLabels[i]
                                << static_cast<const void *>(args[i]) << '\n';
    return 0.0;
  }
  double values[N];
  // Nothing is cached: an argument shared by several guides is evaluated again for each. The
  // deeper level indents nested traces one tab further.
  for (size_t i = 0; i < N; ++i) values[i] = args[i]->evaluate(trace, depth + 1);
  double result = compute(values);
  if (trace) {
    detail::writeTabs(detail::standardOutput(), depth + 1);
    detail::standardOutput() << " = " << result << '\n';
  }
  return result;
}

}  // namespace

double fmlaAbs::evaluate(bool trace, int depth) {
  gdShapeGuide *const args[] = {x};
  return evaluateOperator(*this, trace, depth, args, kAbs, [](const double *v) { return std::fabs(v[0]); });
}

// The sign is dropped before the root, so -9 gives 3 rather than NaN.
double fmlaSquareRoot::evaluate(bool trace, int depth) {
  gdShapeGuide *const args[] = {x};
  return evaluateOperator(*this, trace, depth, args, kSquareRoot,
                          [](const double *v) { return std::sqrt(std::fabs(v[0])); });
}

// x is the horizontal part and y the vertical one, the reverse of atan2's own order. The result is
// in 60000ths of a degree, from about -10800000 to 10800000; x = 1 and y = 1 give about 2700000,
// or 45 degrees.
double fmlaArcTan::evaluate(bool trace, int depth) {
  gdShapeGuide *const args[] = {x, y};
  return evaluateOperator(*this, trace, depth, args, kArcTan,
                          [](const double *v) { return r2d(std::atan2(v[1], v[0])); });
}

// x is the length and y the angle: 100 at 3600000, which is 60 degrees, gives about 50.
double fmlaCosine::evaluate(bool trace, int depth) {
  gdShapeGuide *const args[] = {x, y};
  return evaluateOperator(*this, trace, depth, args, kCosine,
                          [](const double *v) { return v[0] * std::cos(d2r(v[1])); });
}

// The same roles as in the cosine: 100 at 1800000, which is 30 degrees, gives about 50.
double fmlaSine::evaluate(bool trace, int depth) {
  gdShapeGuide *const args[] = {x, y};
  return evaluateOperator(*this, trace, depth, args, kSine, [](const double *v) { return v[0] * std::sin(d2r(v[1])); });
}

// 100 at 2700000 gives about 100. At 5400000 the shortened pi falls just below the right angle, so
// the result is huge but finite.
double fmlaTangent::evaluate(bool trace, int depth) {
  gdShapeGuide *const args[] = {x, y};
  return evaluateOperator(*this, trace, depth, args, kTangent,
                          [](const double *v) { return v[0] * std::tan(d2r(v[1])); });
}

double fmlaMaximum::evaluate(bool trace, int depth) {
  gdShapeGuide *const args[] = {x, y};
  return evaluateOperator(*this, trace, depth, args, kMaximum,
                          [](const double *v) { return v[0] > v[1] ? v[0] : v[1]; });
}

double fmlaMinimum::evaluate(bool trace, int depth) {
  gdShapeGuide *const args[] = {x, y};
  return evaluateOperator(*this, trace, depth, args, kMinimum,
                          [](const double *v) { return v[0] < v[1] ? v[0] : v[1]; });
}

// Multiplies first and works in doubles, so nothing is cut to a whole number on the way: 100 * 1 /
// 8 is 12.5. A zero z gives an infinity, or NaN when the product is 0 too.
double fmlaMultiplyDivide::evaluate(bool trace, int depth) {
  gdShapeGuide *const args[] = {x, y, z};
  return evaluateOperator(*this, trace, depth, args, kMultiplyDivide,
                          [](const double *v) { return v[0] * v[1] / v[2]; });
}

// Adds y and takes away z: 10, 5 and 3 give 12. An omitted z is bound to a zero literal and
// changes nothing.
double fmlaAddSubtract::evaluate(bool trace, int depth) {
  gdShapeGuide *const args[] = {x, y, z};
  return evaluateOperator(*this, trace, depth, args, kAddSubtract, [](const double *v) { return v[0] + v[1] - v[2]; });
}

// The sum is divided as a whole: 10, 20 and 3 give 10. A zero z behaves as in fmlaMultiplyDivide.
double fmlaAddDivide::evaluate(bool trace, int depth) {
  gdShapeGuide *const args[] = {x, y, z};
  return evaluateOperator(*this, trace, depth, args, kAddDivide, [](const double *v) { return (v[0] + v[1]) / v[2]; });
}

// Only a value above 0 chooses y; 0 itself takes z. Both branches have been evaluated by then, so
// the one not chosen must be bound too and also appears in the trace.
double fmlaIfElse::evaluate(bool trace, int depth) {
  gdShapeGuide *const args[] = {x, y, z};
  return evaluateOperator(*this, trace, depth, args, kIfElse, [](const double *v) { return v[0] > 0 ? v[1] : v[2]; });
}

// Scales x by the cosine of the angle of the vector (y, z), which needs no change of unit: 10, 3
// and 4 give about 6. When y and z are both 0 the angle is 0 and x comes back.
double fmlaCosineArcTan::evaluate(bool trace, int depth) {
  gdShapeGuide *const args[] = {x, y, z};
  return evaluateOperator(*this, trace, depth, args, kCosineArcTan,
                          [](const double *v) { return v[0] * std::cos(std::atan2(v[2], v[1])); });
}

// The sine counterpart: 10, 3 and 4 give about 8, and y = z = 0 gives 0.
double fmlaSineArcTan::evaluate(bool trace, int depth) {
  gdShapeGuide *const args[] = {x, y, z};
  return evaluateOperator(*this, trace, depth, args, kSineArcTan,
                          [](const double *v) { return v[0] * std::sin(std::atan2(v[2], v[1])); });
}

// This is the length of the vector (x, y, z), not a remainder: 2, 3 and 6 give 7.
double fmlaModulo::evaluate(bool trace, int depth) {
  gdShapeGuide *const args[] = {x, y, z};
  return evaluateOperator(*this, trace, depth, args, kModulo,
                          [](const double *v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); });
}

// Holds y between x and z: 0, 150, 100 gives 100 and 0, -5, 100 gives 0. The lower bound is tested
// first, so with crossed bounds such as 50, 20, 10 the result is x, here 50.
double fmlaPin::evaluate(bool trace, int depth) {
  gdShapeGuide *const args[] = {x, y, z};
  return evaluateOperator(*this, trace, depth, args, kPin,
                          [](const double *v) { return v[1] < v[0] ? v[0] : (v[1] > v[2] ? v[2] : v[1]); });
}

}  // namespace gd
