// Colour arithmetic: tint and shade in linear light, then the HSL transforms.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "oa12_color.h"

namespace {

constexpr double kShareScale = 100000.0;

// Only the low 8 bits of a channel survive, as in the stored colour value.
uint32_t ChannelByte(double value) { return static_cast<uint32_t>(static_cast<int64_t>(value)) & 0xFFu; }

double DecodeSrgb(double c) { return c > 0.04045 ? std::pow((c + 0.055) / 1.055, 2.4) : c / 12.92; }

double EncodeSrgb(double c) {
  return c > 0.0031308 ? (std::pow(c, 0.4166666666666667) * 1.055 - 0.055) * 255.0 : c * 12.92 * 255.0;
}

// Percentages handed in by callers of the export are not trusted to be in range:
// outside 0..100000 the channel maths leaves 0..1 and the conversion back is undefined.
int32_t ClampShare(int32_t value) { return std::clamp(value, 0, 100000); }

uint32_t ApplyTintShade(const Oa12Color &colour, uint32_t v) {
  const bool raw = (colour.colorFlags & OA12_CLR_RAW_CHANNELS) != 0;
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    double c = ((v >> shift) & 0xFFu) / 255.0;
    if (!raw) c = DecodeSrgb(c);
    if (colour.colorFlags & OA12_CLR_TINT) c = (1.0 - c) * ClampShare(colour.tint) / -kShareScale + 1.0;
    if (colour.colorFlags & OA12_CLR_SHADE) c = c * ClampShare(colour.shade) / kShareScale;
    out |= ChannelByte(raw ? c * 255.0 : EncodeSrgb(c)) << shift;
  }
  return out;
}

// Factors are stored unbounded from the document; 64 bits keep factor x value exact.
int64_t Scale(int32_t factor, int64_t value) { return static_cast<int64_t>(factor) * value / 1000; }

}  // namespace

extern "C" uint32_t Oa12CalculateColor(const Oa12Color *colour) {
  if (colour == nullptr) return 0;
  uint32_t v = colour->colorValue;
  if (colour->colorFlags & (OA12_CLR_TINT | OA12_CLR_SHADE)) v = ApplyTintShade(*colour, v);
  if ((colour->colorFlags & OA12_CLR_HSL) == 0) return v;

  uint32_t h = 0, s = 0, l = 0;
  Oa12ConvertRGBtoHSL(v, &h, &s, &l);
  int64_t hue = h, sat = s, lum = l;
  const uint32_t f = colour->colorFlags;
  if (f & OA12_CLR_HUEMOD) hue = std::clamp<int64_t>(Scale(colour->hueMod, hue), INT64_MIN, 3600);
  if (f & OA12_CLR_HUEOFF) hue = std::clamp<int64_t>(hue + colour->hueOff, 0, 3600);
  if (f & OA12_CLR_LUMMOD) lum = std::clamp<int64_t>(Scale(colour->lumMod, lum), INT64_MIN, 1000);
  if (f & OA12_CLR_LUMOFF) lum = std::clamp<int64_t>(lum + colour->lumOff, 0, 1000);
  if (f & OA12_CLR_SATMOD) sat = std::clamp<int64_t>(Scale(colour->satMod, sat), INT64_MIN, 1000);
  if (f & OA12_CLR_SATOFF) sat = std::clamp<int64_t>(sat + colour->satOff, 0, 1000);
  return Oa12ConvertHSLtoRGB(static_cast<uint32_t>(hue), static_cast<uint32_t>(sat), static_cast<uint32_t>(lum));
}

extern "C" void Oa12ConvertRGBtoHSL(uint32_t rgb, uint32_t *hue, uint32_t *saturation, uint32_t *luminance) {
  if (hue == nullptr || saturation == nullptr || luminance == nullptr) return;
  const int32_t r = rgb & 0xFF, g = (rgb >> 8) & 0xFF, b = (rgb >> 16) & 0xFF;
  const int32_t mn = r < g ? (r < b ? r : b) : (g < b ? g : b);
  const int32_t mx = r > g ? (r > b ? r : b) : (g > b ? g : b);
  int32_t l = (mn + mx) * 100 / 51;
  if (l > 1000) l = 1000;
  int32_t h = 0, s = 0;
  if (mx != mn) {
    const int32_t d = mx - mn;
    s = l <= 499 ? d * 1000 / (mn + mx) : d * 1000 / (510 - mx - mn);
    if (r == mx) {
      h = (g - b) * 600 / d;
    } else if (g == mx) {
      h = (b - r) * 600 / d + 1200;
    } else {
      h = (r - g) * 600 / d + 2400;
    }
    if (h < 0) h += 3600;
    if (h >= 3601) h -= 3600;
  }
  *hue = static_cast<uint32_t>(h);
  *saturation = static_cast<uint32_t>(s);
  *luminance = static_cast<uint32_t>(l);
}

namespace {

uint32_t HueChannel(int64_t m1, int64_t m2, int64_t p) {
  int64_t level;
  if (p <= 599) {
    level = m1 + (m2 - m1) * p / 600;
  } else if (p <= 1799) {
    level = m2;
  } else if (p <= 2399) {
    level = m1 + (m2 - m1) * (2400 - p) / 600;
  } else {
    level = m1;
  }
  return static_cast<uint32_t>(level * 51 / 200) & 0xFFu;
}

}  // namespace

extern "C" uint32_t Oa12ConvertHSLtoRGB(uint32_t hue, uint32_t saturation, uint32_t luminance) {
  // Inputs are not range-checked, but values far beyond any scale are capped so
  // that the products below stay within 64 bits.
  constexpr uint32_t kCap = 1u << 20;
  const int64_t h = hue < kCap ? hue : kCap, s = saturation < kCap ? saturation : kCap,
                l = luminance < kCap ? luminance : kCap;
  if (s == 0) {
    const uint32_t c = static_cast<uint32_t>(l * 255 / 1000) & 0xFFu;
    return c | c << 8 | c << 16;
  }
  const int64_t m2 = l <= 499 ? (s + 1000) * l / 1000 : s + l - s * l / 1000;
  const int64_t m1 = 2 * l - m2;
  const int64_t pr = h + 1200 >= 3601 ? h - 2400 : h + 1200;
  const int64_t pb = h - 1200 < 0 ? h + 2400 : h - 1200;
  return HueChannel(m1, m2, pr) | HueChannel(m1, m2, h) << 8 | HueChannel(m1, m2, pb) << 16;
}
