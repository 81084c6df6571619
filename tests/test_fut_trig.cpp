/*
 * Pins the fixed-point trigonometry to exact results, including those that differ from true
 * mathematics, so a change in rounding or table values shows up. Angles go in as tenths of a
 * degree and come out as whole degrees; sines and cosines are scaled by 10000. Where a test runs a
 * table, the trace names the failing row.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "fut.h"

namespace {

// Tenths are cut toward zero to whole degrees (19 gives 1, -15 gives -1) and brought into one
// turn. Values are cut too: the cosine of 200 degrees is -0.93969 and comes out as -9396.
TEST(Trigonometry, CosineAndSineOfWholeDegrees) {
  struct Case {
    int32_t tenths;
    int16_t cos, sin;
  } cases[] = {
      {0, 10000, 0},        {900, 0, 10000},        {1800, -10000, 0},
      {2700, 0, -10000},    {3600, 10000, 0},       {9, 10000, 0},
      {-10, 9998, -174},    {15, 9998, 174},        {19, 9998, 174},
      {-15, 9998, -174},    {300, 8660, 5000},      {450, 7071, 7071},
      {600, 5000, 8660},    {890, 174, 9998},       {1000, -1736, 9848},
      {2000, -9396, -3420}, {3000, 5000, -8660},    {-3600, 10000, 0},
      {7210, 9998, 174},    {INT_MIN, 1045, -9945},  // -214748364 degrees: remainder -84, i.e. 276
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.tenths);
    EXPECT_EQ(FUTcos(c.tenths), c.cos);
    EXPECT_EQ(FUTsin(c.tenths), c.sin);
  }
}

// Some results are a degree off: 1,1 gives 46, and -5,-5 gives 180 + 46 = 226.
TEST(Trigonometry, Arctangent) {
  struct Case {
    int32_t y, x;
    int16_t degrees;
  } cases[] = {
      {0, 1, 1},     {1, 1, 46},      {1, 0, 90}, {0, 0, 90}, {-1, 0, 270},  {0, -1, 179},         {-5, -5, 226},
      {1000, 1, 90}, {-1, 1000, 359}, {1, 2, 27}, {3, 4, 37}, {5000, 5, 90}, {123456, 654321, 11},  // both scaled to
                                                                                                    // 123, 654
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.y << "," << c.x);
    EXPECT_EQ(FUTatan2(c.y, c.x), c.degrees);
  }
}

// Without a negative input the two results add up to 90, as in 29 + 61; with one they do not: -1/2
// gives 181 and 89.
TEST(Trigonometry, ArcsineAndArccosine) {
  struct Case {
    int32_t num, den;
    int16_t asin, acos;
  } cases[] = {
      {1, 2, 29, 61},   {1, 1, 89, 1},     {0, 1, -1, 91},     {5, 0, 90, 0},
      {-1, 2, 181, 89}, {1, -2, 361, -91}, {-1, -2, 209, 241}, {0, 0, -1, 91},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.num << "/" << c.den);
    EXPECT_EQ(FUTasin(c.num, c.den), c.asin);
    EXPECT_EQ(FUTacos(c.num, c.den), c.acos);
  }
}

TEST(Trigonometry, MostNegativeInputsAreDefined) {
  // No caller passes them, but they must not overflow: magnitudes are 64-bit.
  EXPECT_EQ(FUTatan2(INT_MIN, 1), 270);
  EXPECT_EQ(FUTatan2(1, INT_MIN), 179);
  EXPECT_EQ(FUTatan2(INT_MIN, INT_MIN), 226);
  EXPECT_EQ(FUTasin(INT_MIN, 1), 181);
  EXPECT_EQ(FUTacos(INT_MIN, -1), 180);
  EXPECT_EQ(FUTacos(1, INT_MIN), -91);
}

TEST(Trigonometry, SquareRootReproducesItsTable) {
  struct Case {
    double x, root;
  } cases[] = {
      {1, 0.99991926},   {2, 1.41418056}, {4, 1.99983852}, {100, 9.9991926}, {1e6, 999.91926}, {4294967295.0, 65490},
      {2.5, 1.41418056}, {10, 3.162},     {50, 7.071},     {0, 0},           {0.5, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.x);
    // The tolerance grows with the root and is 1e-9 for a root of 0.
    EXPECT_NEAR(FUTsqrt(c.x), c.root, 1e-9 * (1 + c.root));
  }
  EXPECT_DOUBLE_EQ(FUTsqrt(2.5), FUTsqrt(2));
  // Beyond 32 bits the value is scaled by 100 per step.
  EXPECT_NEAR(FUTsqrt(1e12), 999919.26, 1e-3);
  EXPECT_EQ(FUTsqrt(-4), 0.0);
  EXPECT_EQ(FUTsqrt(NAN), 0.0);
  EXPECT_TRUE(std::isinf(FUTsqrt(INFINITY)));  // returns instead of scaling forever
}

}  // namespace
