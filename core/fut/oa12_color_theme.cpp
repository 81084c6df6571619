// Resolving scheme slots: through the installed colour map, the current theme
// override when it replaces the colour scheme, or the current theme.
#include "oa12_color.h"
#include "oa12_context.h"

namespace {

constexpr int16_t kNoTheme = 9;
constexpr int16_t kBadSlot = 15;

// The override that answers for colours, or null. An index beyond the
// override array counts as no override.
const Oa12Theme *ColorOverride(const Oa12Context &context) {
  const int32_t index = context.currentThemeOverride;
  if (index < 0 || index >= context.themeOverrideCount || context.themeOverrides == nullptr) return nullptr;
  const Oa12Theme *theme = static_cast<const Oa12Theme *>(context.themeOverrides) + index;
  return (theme->themeFlags & OA12_THEME_COLORS) != 0 ? theme : nullptr;
}

}  // namespace

extern "C" int16_t Oa12GetThemeColor(uint32_t value, uint32_t *rgbOut, Oa12Context *context) {
  if (rgbOut == nullptr) return kBadSlot;
  *rgbOut = OA12_COLOR_INVALID;
  if (context == nullptr) return kBadSlot;
  const uint32_t slot = value & ~OA12_COLOR_SCHEME;
  const Oa12Theme *theme = ColorOverride(*context);
  if (theme == nullptr) {
    const int32_t index = context->currentTheme;
    if (index < 0) return kNoTheme;
    if (context->themes == nullptr || index >= context->themeCount) return kBadSlot;
    theme = static_cast<const Oa12Theme *>(context->themes) + index;
  }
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
  if (resolved.colorValue & OA12_COLOR_SCHEME) Oa12GetMapColor(resolved.colorValue, &resolved.colorValue, context);
  return Oa12CalculateColor(&resolved);
}
