// Resolving scheme slots: through the installed colour map, the current theme
// override when it replaces the colour scheme, or the current theme.
#include "oa12_color.h"
#include "oa12_context.h"
#include "oa12_theme.h"

namespace {

constexpr int16_t kNoTheme = 9;
constexpr int16_t kBadSlot = 15;

}  // namespace

extern "C" int16_t Oa12GetThemeColor(uint32_t value, uint32_t *rgbOut, Oa12Context *context) {
  // A null out pointer is the one failure that writes nothing; the later ones leave
  // OA12_COLOR_INVALID in it.
  if (rgbOut == nullptr) return kBadSlot;
  *rgbOut = OA12_COLOR_INVALID;
  if (context == nullptr) return kBadSlot;
  const uint32_t slot = value & ~OA12_COLOR_SCHEME;
  const Oa12Theme *theme = oa12SchemeTheme(context, OA12_THEME_COLORS);
  // With no theme to read, a negative current index gives kNoTheme and any other state kBadSlot.
  if (theme == nullptr) return context->currentTheme < 0 ? kNoTheme : kBadSlot;
  if (slot >= OA12_SLOT_COUNT) return kBadSlot;
  *rgbOut = Oa12CalculateColor(&theme->schemeColors[slot]);
  return 0;
}

extern "C" int16_t Oa12GetMapColor(uint32_t value, uint32_t *rgbOut, Oa12Context *context) {
  if (context == nullptr || context->colorMap == nullptr) return Oa12GetThemeColor(value, rgbOut, context);
  if (rgbOut == nullptr) return kBadSlot;
  *rgbOut = OA12_COLOR_INVALID;
  const uint32_t slot = value & ~OA12_COLOR_SCHEME;
  if (slot >= OA12_SLOT_COUNT) return kBadSlot;
  *rgbOut = Oa12CalculateColor(&context->colorMap->colors[slot]);
  return 0;
}

uint32_t Oa12ResolveColor(const Oa12Color &colour, Oa12Context *context) {
  Oa12Color resolved = colour;
  // The value goes in by copy, so the same field can take the result. The status can be dropped
  // because a failed lookup leaves OA12_COLOR_INVALID there, and the copy's alpha and flags reach
  // the calculation unchanged.
  if (resolved.colorValue & OA12_COLOR_SCHEME) Oa12GetMapColor(resolved.colorValue, &resolved.colorValue, context);
  return Oa12CalculateColor(&resolved);
}
