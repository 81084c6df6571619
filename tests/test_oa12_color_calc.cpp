// Colour arithmetic: the worked examples of the colour model and the guards
// against out-of-range transforms.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "oa12_color.h"

namespace {

// Checks the colour arithmetic by filling colour records by hand, running them through
// Oa12CalculateColor or one of the two HSL converters, and comparing exact channel bytes. Colours
// are written as RRGGBB and pass through Rgb, which swaps the outer bytes because the code under
// test keeps red in the low byte: 0x4F81BD becomes 0xBD814F. The flags in a record decide which
// transforms run, so a test can reuse one record by changing its flags while old factors stay in
// place.
uint32_t Rgb(uint32_t rrggbb) { return (rrggbb >> 16) | (rrggbb & 0xFF00) | (rrggbb & 0xFF) << 16; }

// Tint and shade count in 1/100000 but the luminance factors in 1/1000, so a lumMod of 75000 in a
// case name is stored as 750.
struct Transform {
  uint32_t flags;
  int32_t tint, shade, lumMod, lumOff;
};

struct Case {
  const char *what;
  uint32_t rrggbb;
  Transform t;
  uint32_t expected;
};

Oa12Color Make(uint32_t rrggbb, const Transform &t) {
  Oa12Color c{};
  c.colorValue = Rgb(rrggbb);
  c.colorFlags = t.flags;
  c.tint = t.tint;
  c.shade = t.shade;
  c.lumMod = t.lumMod;
  c.lumOff = t.lumOff;
  return c;
}

constexpr uint32_t kLumMod = OA12_CLR_LUMMOD | OA12_CLR_HSL;
constexpr uint32_t kLumOff = OA12_CLR_LUMOFF | OA12_CLR_HSL;

TEST(ColorCalc, WorkedExamples) {
  // Raw shading scales the stored bytes and truncates: at 50000, 0x4F = 79 gives 39 = 0x27.
  // Without the raw flag the result is lighter, 0x37, and even a neutral 100000 ends at 0xFE. The
  // trip through HSL can also cost a step per channel, as lumMod 100000 shows.
  const Case cases[] = {
      {"black tint 0", 0x000000, {OA12_CLR_TINT, 0, 0, 0, 0}, 0xFEFEFE},
      {"white shade 100000", 0xFFFFFF, {OA12_CLR_SHADE, 0, 100000, 0, 0}, 0xFEFEFE},
      {"white shade 100000 raw", 0xFFFFFF, {OA12_CLR_SHADE | OA12_CLR_RAW_CHANNELS, 0, 100000, 0, 0}, 0xFFFFFF},
      {"4F81BD tint 40000", 0x4F81BD, {OA12_CLR_TINT, 40000, 0, 0, 0}, 0xD0D8E7},
      {"4F81BD shade 50000", 0x4F81BD, {OA12_CLR_SHADE, 0, 50000, 0, 0}, 0x375D8A},
      {"4F81BD shade 50000 raw", 0x4F81BD, {OA12_CLR_SHADE | OA12_CLR_RAW_CHANNELS, 0, 50000, 0, 0}, 0x27405E},
      {"4F81BD lumMod 75000", 0x4F81BD, {kLumMod, 0, 0, 750, 0}, 0x365F91},
      {"4F81BD lumMod 50000 lumOff 50000", 0x4F81BD, {kLumMod | kLumOff, 0, 0, 500, 500}, 0xA6BFDE},
      {"4F81BD lumMod 100000", 0x4F81BD, {kLumMod, 0, 0, 1000, 0}, 0x4E80BC},
      {"blue tint 50000", 0x0000FF, {OA12_CLR_TINT, 50000, 0, 0, 0}, 0xBBBBFE},
      {"white shade 50000", 0xFFFFFF, {OA12_CLR_SHADE, 0, 50000, 0, 0}, 0xBBBBBB},
      {"white shade 50000 raw", 0xFFFFFF, {OA12_CLR_SHADE | OA12_CLR_RAW_CHANNELS, 0, 50000, 0, 0}, 0x7F7F7F},
      {"no transform", 0x123456, {0, 0, 0, 0, 0}, 0x123456},
      {"HSL bit without any factor keeps the round trip", 0xFF0000, {OA12_CLR_HSL, 0, 0, 0, 0}, 0xFF0000},
  };
  for (const Case &c : cases) {
    const Oa12Color colour = Make(c.rrggbb, c.t);
    const Oa12Color before = colour;
    EXPECT_EQ(Oa12CalculateColor(&colour), Rgb(c.expected)) << c.what;
    EXPECT_EQ(0, memcmp(&before, &colour, sizeof colour)) << c.what << ": record changed";
  }
}

TEST(ColorCalc, HueOffsetStopsAtRedInsteadOfWrapping) {
  Oa12Color c{};
  c.colorValue = Rgb(0x0000FF);  // hue 2400
  c.colorFlags = OA12_CLR_HUEOFF | OA12_CLR_HSL;
  // 2400 + 2000 stops at 3600, which is red again; wrapping would leave 800. The negative offset
  // below stops at 0, where wrapping would leave 1000.
  c.hueOff = 2000;
  EXPECT_EQ(Oa12CalculateColor(&c), Rgb(0xFF0000));
  c.hueOff = -5000;
  EXPECT_EQ(Oa12CalculateColor(&c), Rgb(0xFF0000));
}

// Factors from a document are unbounded: factor x value must saturate, not wrap in 32 bits.
TEST(ColorCalc, LargeFactorsSaturateInsteadOfOverflowing) {
  const int32_t huge = INT_MAX / 100;  // what val / 100 can reach
  const uint32_t muted = Rgb(0x804040);
  uint32_t h = 0, s = 0, l = 0;
  Oa12ConvertRGBtoHSL(muted, &h, &s, &l);
  // Saturation must start below its ceiling of 1000, or the satMod check below could not tell a
  // saturated result from an unchanged one.
  ASSERT_LT(s, 1000u);

  Oa12Color c{};
  c.colorValue = muted;
  c.colorFlags = OA12_CLR_LUMMOD | OA12_CLR_HSL;
  // The luminance is about 376, and 376 x 21474836 is over 8 billion, past 32 bits; held at 1000
  // it is white.
  c.lumMod = huge;
  EXPECT_EQ(Oa12CalculateColor(&c), Rgb(0xFFFFFF)) << "lumMod";

  // Assigning the flags drops LUMMOD, so the huge lumMod still in the record no longer counts.
  c.colorFlags = OA12_CLR_SATMOD | OA12_CLR_HSL;
  c.satMod = huge;
  EXPECT_EQ(Oa12CalculateColor(&c), Oa12ConvertHSLtoRGB(h, 1000, l)) << "satMod";

  // The muted red has hue 0, which no factor can move, so hueMod needs another colour.
  c.colorValue = Rgb(0x00FF00);  // hue 1200
  c.colorFlags = OA12_CLR_HUEMOD | OA12_CLR_HSL;
  c.hueMod = huge;
  EXPECT_EQ(Oa12CalculateColor(&c), Rgb(0xFF0000)) << "hueMod";
}

// Callers of the export may hand any tint or shade; they are clamped to 0..100000.
TEST(ColorCalc, OutOfRangeTintAndShadeAreClamped) {
  Oa12Color over{};
  over.colorValue = Rgb(0x4F81BD);
  over.colorFlags = OA12_CLR_TINT;
  over.tint = 250000;
  Oa12Color full = over;
  full.tint = 100000;
  EXPECT_EQ(Oa12CalculateColor(&over), Oa12CalculateColor(&full));

  Oa12Color neg = over;
  neg.colorFlags = OA12_CLR_SHADE;
  neg.shade = INT_MIN;
  EXPECT_EQ(Oa12CalculateColor(&neg), 0u);
  neg.colorFlags |= OA12_CLR_RAW_CHANNELS;
  EXPECT_EQ(Oa12CalculateColor(&neg), 0u);
}

TEST(ColorCalc, RgbToHsl) {
  // Results are truncated: 0x80 / 0xFF is 0.50196, hence luminance 501.
  struct {
    uint32_t rrggbb, h, s, l;
  } const cases[] = {
      {0x808080, 0, 0, 501}, {0xFF0000, 0, 1000, 500}, {0xFF8000, 301, 1000, 500},
      {0xFFFFFF, 0, 0, 1000}, {0x0000FF, 2400, 1000, 500}, {0x000000, 0, 0, 0},
  };
  for (const auto &c : cases) {
    // Several expected values are 0, so starting at 99 exposes an output that was not written.
    uint32_t h = 99, s = 99, l = 99;
    Oa12ConvertRGBtoHSL(Rgb(c.rrggbb), &h, &s, &l);
    EXPECT_EQ(h, c.h) << std::hex << c.rrggbb;
    EXPECT_EQ(s, c.s) << std::hex << c.rrggbb;
    EXPECT_EQ(l, c.l) << std::hex << c.rrggbb;
  }
  uint32_t h = 7, s = 7;
  // With a null luminance pointer nothing is written at all; white would otherwise set both values
  // to 0.
  Oa12ConvertRGBtoHSL(0xFFFFFF, &h, &s, nullptr);
  EXPECT_EQ(h, 7u);
  EXPECT_EQ(s, 7u);
}

TEST(ColorCalc, HslToRgb) {
  struct {
    uint32_t h, s, l, rrggbb;
  } const cases[] = {
      {0, 0, 1000, 0xFFFFFF}, {0, 1000, 500, 0xFF0000},    {3600, 1000, 500, 0xFF0000},
      {1200, 1000, 500, 0x00FF00}, {2400, 1000, 500, 0x0000FF}, {0, 0, 0, 0x000000},
  };
  for (const auto &c : cases) EXPECT_EQ(Oa12ConvertHSLtoRGB(c.h, c.s, c.l), Rgb(c.rrggbb)) << c.h;
  // Out-of-range input is not rejected, and must not be undefined either.
  (void)Oa12ConvertHSLtoRGB(0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu);
}

}  // namespace
