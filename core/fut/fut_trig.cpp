// Integer trigonometry. The tables are the library's own constants, used
// exactly as they stand: VML geometry computed from them must come out the
// same on every platform, so no value is derived from the C library.
#include <cmath>
#include <cstdint>

#include "fut.h"

namespace {

// cos(k degrees) x 10000, rounded down, for k = 0 to 90.
constexpr uint16_t kCos[91] = {
    10000, 9998, 9993, 9986, 9975, 9961, 9945, 9925, 9902, 9876, 9848, 9816, 9781, 9743, 9702, 9659, 9612, 9563, 9510,
    9455,  9396, 9335, 9271, 9205, 9135, 9063, 8987, 8910, 8829, 8746, 8660, 8571, 8480, 8386, 8290, 8191, 8090, 7986,
    7880,  7771, 7660, 7547, 7431, 7313, 7193, 7071, 6946, 6819, 6691, 6560, 6427, 6293, 6156, 6018, 5877, 5735, 5591,
    5446,  5299, 5150, 5000, 4848, 4694, 4539, 4383, 4226, 4067, 3907, 3746, 3583, 3420, 3255, 3090, 2923, 2756, 2588,
    2419,  2249, 2079, 1908, 1736, 1564, 1391, 1218, 1045, 871,  697,  523,  348,  174,  0};

// Close to tan(k degrees) x 1000 for k = 0 to 89; deliberately not recomputed.
constexpr uint16_t kTan[90] = {
    0,    17,   35,   52,   70,   87,   105,  123,  141,  158,  176,  194,  212,  231,   249,   268,   287,   306,
    325,  344,  364,  384,  404,  424,  445,  466,  488,  509,  532,  554,  577,  601,   625,   649,   674,   700,
    726,  753,  781,  810,  839,  869,  900,  932,  966,  1000, 1035, 1072, 1110, 1150,  1192,  1235,  1280,  1327,
    1376, 1428, 1482, 1540, 1600, 1664, 1732, 1804, 1881, 1962, 2050, 2144, 2246, 2356,  2475,  2605,  2747,  2904,
    3078, 3271, 3487, 3732, 4011, 4331, 4705, 5144, 5671, 6314, 7115, 8144, 9514, 11430, 14300, 19081, 28635, 57286};

// Close to 100 x sqrt(500 i) for i = 0 to 20.
constexpr uint32_t kSqrt[21] = {0,    2236, 3162, 3873, 4472, 5000, 5477, 5916, 6324, 6708, 7071,
                                7416, 7746, 8062, 8367, 8660, 8944, 9220, 9487, 9747, 10000};

static_assert(kCos[60] == 5000 && kCos[90] == 0, "cosine table");
static_assert(kTan[45] == 1000 && kTan[89] == 57286, "tangent table");

// Whole degrees of an angle in tenths, brought into 0 to 359.
int32_t wholeDegrees(int32_t tenths) {
  int32_t r = (tenths / 10) % 360;
  return r < 0 ? r + 360 : r;
}

double FUTPow10(int32_t n) {
  double p = 1.0;
  for (int32_t i = n < 0 ? -n : n; i > 0; --i) p *= 10.0;
  return n < 0 ? 1.0 / p : p;
}

// An inverse function's result in each quadrant: base + sign x k, where k
// counts the leading cosine-table entries not below num x 10000 / den.
struct QuadrantForm {
  int16_t base, sign;
};
// Quadrants: 1 num >= 0 and den > 0; 2 num < 0 and den > 0; 3 num < 0 and
// den < 0; 4 num >= 0 and den < 0.
constexpr QuadrantForm kAsinForms[4] = {{90, -1}, {90, 1}, {270, -1}, {270, 1}};
constexpr QuadrantForm kAcosForms[4] = {{0, 1}, {180, -1}, {180, 1}, {0, -1}};

int16_t inverse(int32_t num, int32_t den, const QuadrantForm (&forms)[4]) {
  if (den == 0) den = 1;
  const int64_t ratio = static_cast<int64_t>(num) * 10000 / den;
  int32_t k = 0;
  while (k < 91 && kCos[k] >= ratio) ++k;
  const int quadrant = num >= 0 ? (den > 0 ? 0 : 3) : (den > 0 ? 1 : 2);
  return static_cast<int16_t>(forms[quadrant].base + forms[quadrant].sign * k);
}

}  // namespace

extern "C" {

int16_t FUTcos(int32_t tenths) {
  const int32_t r = wholeDegrees(tenths);
  if (r <= 90) return static_cast<int16_t>(kCos[r]);
  if (r <= 180) return static_cast<int16_t>(-kCos[180 - r]);
  if (r <= 270) return static_cast<int16_t>(-kCos[r - 180]);
  return static_cast<int16_t>(kCos[360 - r]);
}

int16_t FUTsin(int32_t tenths) {
  const int32_t r = wholeDegrees(tenths);
  if (r <= 90) return static_cast<int16_t>(kCos[90 - r]);
  if (r <= 180) return static_cast<int16_t>(kCos[r - 90]);
  if (r <= 270) return static_cast<int16_t>(-kCos[270 - r]);
  return static_cast<int16_t>(-kCos[r - 270]);
}

int16_t FUTatan2(int32_t y, int32_t x) {
  // Magnitudes in 64 bits: the most negative 32-bit value has no 32-bit one.
  int64_t ay = y, ax = x;
  int32_t q = 0;
  if (ay < 0) {
    ay = -ay;
    q += 1;
  }
  if (ax < 0) {
    ax = -ax;
    q += 2;
  }
  if (ay <= ax) {
    while (ax > 1000) ax /= 10, ay /= 10;
  } else {
    while (ay > 1000) ax /= 10, ay /= 10;
  }
  int32_t a = 90;
  if (ax != 0) {
    const int64_t r = ay * 1000 / ax;  // both are at most 1000 now
    a = 0;
    while (a < 90 && r >= kTan[a]) ++a;
  }
  switch (q) {
    case 0:
      return static_cast<int16_t>(a);
    case 1:
      return static_cast<int16_t>(360 - a);
    case 2:
      return static_cast<int16_t>(180 - a);
    default:
      return static_cast<int16_t>(180 + a);
  }
}

int16_t FUTasin(int32_t num, int32_t den) {
  return inverse(num, den, kAsinForms);
}

int16_t FUTacos(int32_t num, int32_t den) {
  return inverse(num, den, kAcosForms);
}

double FUTsqrt(double x) {
  // Below 1 (negative values and NaN included) the table gives 0; an infinite
  // value would never scale down.
  if (!(x >= 1.0)) return 0.0;
  if (std::isinf(x)) return x;
  int32_t n = 0;
  while (x > 4294967295.0) {
    x /= 100.0;
    ++n;
  }
  const uint32_t i = static_cast<uint32_t>(x);
  int32_t d = 0;
  for (uint32_t rest = i; rest != 0; rest /= 10) ++d;
  uint32_t m = static_cast<uint32_t>(i * FUTPow10(4 - d));
  if (m > 9999) m = 9999;  // keeps j + 1 inside the table whatever the rounding
  const uint32_t j = m / 500;
  const uint32_t v = kSqrt[j] + ((m - 500 * j) * (kSqrt[j + 1] - kSqrt[j])) / 500;
  const double y = (d % 2 == 1) ? FUTPow10((d - 1) / 2 - 8) * 31623.0 * v : v * FUTPow10(d / 2 - 4);
  return FUTPow10(n) * y;
}

}  // extern "C"
