// Fill brushes: the brush of a fill and the gradient and pattern objects it
// defines to the host.
#include <cmath>

#include "oa12_color.h"
#include "oa12_fill_internal.h"

namespace {

// Turns a fill into a brush, a small value of style, colour, host object and transparency, and
// writes it to the host as one property. The fill kind picks a helper; gradients, patterns and
// pictures are first sent to the host as objects that the brush then refers to. The brush starts
// out as "no fill", so a helper that returns early leaves nothing painted. Transparency is worked
// out last, in the same way for every kind.
constexpr uint32_t kStyleSolid = 0;
constexpr uint32_t kStyleNone = 1;
constexpr uint32_t kStylePattern = 3;
constexpr uint32_t kStyleGradient = 6;

constexpr uint32_t kGradientObject = 178;
constexpr uint32_t kGradientStop = 179;
constexpr uint32_t kGradientEnd = 180;
constexpr uint32_t kPropForeground = 262;
constexpr uint32_t kPropBackground = 264;
constexpr uint32_t kPropBrush = 275;

constexpr double kFullPercent = 100000.0;

enum : uint32_t { kGradientLinear = 0, kGradientCircle = 1, kGradientRect = 2 };

int32_t FocusPercent(int32_t thousandths) {
  // Adding 500 rounds to the nearest whole percent for values from 0 up: 49600 gives 50, 33333
  // gives 33. The sum is 64-bit so that it cannot overflow.
  return static_cast<int32_t>((static_cast<int64_t>(thousandths) + 500) / 1000);
}

void SetupGradient(const Oa12Fill &fill, Oa12Context *context, HostFunctionTable *table, Oa12Brush *brush) {
  Oa12DetailLock<const Oa12GradFill> gradient(fill, OA12_FILL_GRADIENT);
  // Without stops nothing is sent and the brush keeps the style it came with.
  if (!gradient || gradient->stopCount < 1 || gradient->stops == nullptr) return;
  Oa12GradientHeader header{};
  header.gradientType = gradient->gradKind == OA12_GRAD_CIRCLE ? kGradientCircle
                        : gradient->gradKind == OA12_GRAD_RECT ? kGradientRect
                                                               : kGradientLinear;
  if (header.gradientType != kGradientLinear) {
    header.focusX = FocusPercent(gradient->fillToRect[0]);
    header.focusY = FocusPercent(gradient->fillToRect[1]);
  }
  // The angle comes in 60000ths of a degree and is turned by half a circle: 5400000 is 90 degrees
  // and is sent as 270. Fractions of a degree are dropped.
  header.angle = gradient->linAngle / 60000 + 180;
  table->HostSlot106(kGradientObject, &header, &brush->brushObject, OA12_HOST_WORDS(context));
  // Path gradients run from the outside in: their stops go last to first.
  const bool linear = header.gradientType == kGradientLinear;
  for (uint32_t i = 0; i < gradient->stopCount; ++i) {
    const Oa12GradStop &stop = gradient->stops[linear ? i : gradient->stopCount - 1 - i];
    // Reversing the order needs the positions mirrored too: a path stop at 30000 is sent at 70,
    // and one at 100000, being last, goes first at 0.
    const uint32_t position = linear ? stop.position / 1000 : 100 - stop.position / 1000;
    Oa12Color colour = stop.color;
    // Only the base colour of the copy is replaced; the stop's own modifiers still apply to it
    // when it is resolved.
    if (colour.colorValue == (OA12_COLOR_SCHEME | OA12_SLOT_PHCLR)) colour.colorValue = fill.fillColor.colorValue;
    table->HostPutReference(kGradientStop, position, Oa12ResolveColor(colour, context), 0, OA12_HOST_WORDS(context));
  }
  table->HostPutReference(kGradientEnd, 0, 0, 0, OA12_HOST_WORDS(context));
  brush->brushStyle = kStyleGradient;
}

void SetupPattern(const Oa12Fill &fill, Oa12Context *context, HostFunctionTable *table, Oa12Brush *brush) {
  Oa12DetailLock<const Oa12PattFill> pattern(fill, OA12_FILL_PATTERN);
  if (!pattern) return;
  const uint8_t *rows = oa12PatternRows(pattern->pattPreset);
  // A preset without a bitmap is painted solid in the foreground colour.
  if (rows == nullptr) {
    brush->brushStyle = kStyleSolid;
    brush->brushColor = Oa12ResolveColor(pattern->fgColor, context);
    return;
  }
  SYSHANDLE handle = 0;
  void *address = nullptr;
  // When no memory can be had the brush stays at "no fill".
  if (FUTAllocImp(&handle, &address, sizeof(Oa12PatternBitmap)) != 0) return;
  auto *bitmap = static_cast<Oa12PatternBitmap *>(address);
  *bitmap = Oa12PatternBitmap{1, 8, 8, 2, 1, 1, {}, 0};
  for (int row = 0; row < 8; ++row) bitmap->rows[row] = rows[row];
  table->HostSlot105(1, sizeof(Oa12PatternBitmap), 1, bitmap, &brush->brushObject, OA12_HOST_WORDS(context));
  brush->brushColor = Oa12ResolveColor(pattern->fgColor, context);
  const uint32_t background = Oa12ResolveColor(pattern->bgColor, context);
  brush->brushStyle = kStylePattern;
  table->HostPutProperty(kPropForeground, sizeof brush->brushColor, &brush->brushColor, OA12_HOST_WORDS(context));
  table->HostPutProperty(kPropBackground, sizeof background, &background, OA12_HOST_WORDS(context));
  FUTFreeImp(&handle, &address);
}

// Gives the transparency for an opacity share in 1000ths of a percent: 100000 gives 0, 0 gives
// 255, and 40000 gives 255 - 102 = 153.
uint32_t Opacity255(double share) {
  return static_cast<uint32_t>(255 - static_cast<int64_t>(std::trunc(share * 255.0 / kFullPercent)));
}

}  // namespace

extern "C" {

Oa12Brush Oa12SetupFillBrush(const Oa12Fill *fill, Oa12Context *context, HostFunctionTable *table) {
  Oa12Brush brush{kStyleNone, 0, 0, 0};
  if (fill == nullptr || context == nullptr || table == nullptr) return brush;
  int32_t alphaFactor = 0;
  bool hasAlphaFactor = false;
  switch (fill->fillKind) {
    case OA12_FILL_SOLID:
      brush.brushStyle = kStyleSolid;
      brush.brushColor = Oa12ResolveColor(fill->fillColor, context);
      break;
    case OA12_FILL_GRADIENT:
      SetupGradient(*fill, context, table, &brush);
      break;
    case OA12_FILL_PATTERN:
      SetupPattern(*fill, context, table, &brush);
      break;
    case OA12_FILL_BLIP:
      oa12SetupPictureBrush(*fill, context, table, &brush, &alphaFactor, &hasAlphaFactor);
      break;
    default:
      break;
  }
  const bool hasAlpha = (fill->fillColor.colorFlags & OA12_CLR_ALPHA) != 0;
  if (hasAlpha) brush.transparency = Opacity255(fill->fillColor.alpha);
  // A picture's alpha factor multiplies the fill's own alpha, or full opacity if it has none, and
  // replaces the value set above: 50000 of 50000 is 25000, so 255 - 63 = 192.
  if (hasAlphaFactor) {
    const double alpha = hasAlpha ? fill->fillColor.alpha : kFullPercent;
    brush.transparency = Opacity255(std::trunc(alphaFactor * alpha / kFullPercent));
  }
  return brush;
}

void Oa12OutputFill(const Oa12Fill *fill, Oa12Context *context, HostFunctionTable *table) {
  if (context == nullptr || table == nullptr) return;
  // The brush is built before the property is written because building it sends the objects it
  // names. A null fill still writes a property, with the "no fill" style.
  const Oa12Brush brush = Oa12SetupFillBrush(fill, context, table);
  table->HostPutProperty(kPropBrush, sizeof brush, &brush, OA12_HOST_WORDS(context));
}

}  // extern "C"
