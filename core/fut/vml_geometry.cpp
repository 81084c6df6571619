// VML geometry: the arithmetic of coordinate spaces, the normalised box of a
// top-level shape, transform ratios and the text rectangle of a text box.
// Values come from documents: everything is computed in 64 bits and
// saturated where it meets a 32-bit field.
#include <algorithm>
#include <utility>

#include "fut_numbers.h"
#include "vml_internal.h"

namespace {

constexpr int64_t kFullTurn = 3600;
constexpr int64_t kMinExtent = 50;
constexpr int32_t kInsetX = 144;  // a tenth of an inch
constexpr int32_t kInsetY = 72;   // a twentieth of an inch
constexpr int32_t kControlIndent = 125;
constexpr uint32_t kDefaultAnchor = 0x10;  // top
constexpr int64_t kRatioLimit = 32767;

// Halves of extents as the box arithmetic takes them: of the unsigned value,
// rounded down.
int64_t unsignedHalf(int32_t extent) {
  return static_cast<int64_t>(static_cast<uint32_t>(extent) / 2);
}

// A sideways rotation of a top-level box: within 45 degrees of 90 or 270,
// the bounds themselves excluded.
bool turnsBoxSideways(int64_t angle) {
  return (angle >= 451 && angle <= 1349) || (angle >= 2251 && angle <= 3149);
}

// The same for a text rectangle, whose upper bounds are included.
bool turnsTextSideways(int64_t angle) {
  return (angle >= 451 && angle <= 1350) || (angle >= 2251 && angle <= 3150);
}

VMLFrameSpace boxRect(const VMLFrameBox &box) {
  return VMLFrameSpace{box.x, box.y, box.width, box.height};
}

struct TextFrameRecord {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
  uint32_t anchor;
  uint32_t zero;
  int32_t rotation;
  int32_t centreX;
  int32_t centreY;
  uint32_t zero2;
};
static_assert(sizeof(TextFrameRecord) == 40, "text frame record");

}  // namespace

int32_t VMLMulDiv(int32_t a, int32_t b, int32_t c) {
  if (b == 0 || c == 0) return 0;
  return futClampToInt32(static_cast<int64_t>(a) * b / c);
}

int16_t VMLMapPoints(const VMLFrameSpace *from, const VMLFrameSpace *to, VMLPoint *points, uint32_t count) {
  if (!from || !to || !points || from->width == 0 || from->height == 0) return 0;
  // Each term divided on its own, as the writers' own mapping rounds.
  const auto map = [](int32_t v, int32_t fromOrigin, int32_t fromExtent, int32_t toOrigin, int32_t toExtent) {
    const int64_t origin = static_cast<int64_t>(fromOrigin) * toExtent / fromExtent;
    const int64_t scaled = static_cast<int64_t>(v) * toExtent / fromExtent;
    return futClampToInt32(toOrigin - origin + scaled);
  };
  for (uint32_t i = 0; i < count; ++i) {
    points[i].x = map(points[i].x, from->x, from->width, to->x, to->width);
    points[i].y = map(points[i].y, from->y, from->height, to->y, to->height);
  }
  return 0;
}

int16_t VMLGetPointsBounds(VMLRect *out, const VMLPoint *points, uint32_t count) {
  if (!out || !points || count == 0) return kVmlBadArgument;
  VMLRect r{points[0].x, points[0].y, points[0].x, points[0].y};
  for (uint32_t i = 1; i < count; ++i) {
    r.left = std::min(r.left, points[i].x);
    r.right = std::max(r.right, points[i].x);
    r.top = std::min(r.top, points[i].y);
    r.bottom = std::max(r.bottom, points[i].y);
  }
  *out = r;
  return 0;
}

int16_t VMLNormalizeRotation(VMLStyle *style) {
  if (!style || !(style->flags & kVmlStyleRotation) || style->rotation == 0) return 0;
  int64_t r = style->rotation;
  if (style->flags & kVmlStyleFlipX) r = -r;
  if (style->flags & kVmlStyleFlipY) r = -r;
  // Into 1 to 3600 from above, 0 to 3599 from below: a full turn stays one.
  r = r > 0 ? (r - 1) % kFullTurn + 1 : r % kFullTurn;
  if (r < 0) r += kFullTurn;
  style->rotation = static_cast<int32_t>(r);
  if (!turnsBoxSideways(r)) return 0;
  const int64_t halfWidth = unsignedHalf(style->width), halfHeight = unsignedHalf(style->height);
  style->x = futClampToInt32(style->x + halfWidth - halfHeight);
  style->y = futClampToInt32(style->y + halfHeight - halfWidth);
  std::swap(style->width, style->height);
  return 0;
}

int16_t VMLEnforceMinSize(VMLShapeStyle *box) {
  if (!box) return 0;
  const auto raise = [](int32_t *origin, int32_t *extent) {
    if (static_cast<uint32_t>(*extent) >= kMinExtent) return;
    *origin = futClampToInt32(*origin - (kMinExtent - *extent) / 2);
    *extent = static_cast<int32_t>(kMinExtent);
  };
  raise(&box->x, &box->width);
  raise(&box->y, &box->height);
  return 0;
}

uint32_t VMLPackRatio(int32_t source, int32_t destination) {
  int64_t s = source, d = destination;
  while (s > kRatioLimit || d > kRatioLimit) s /= 2, d /= 2;
  if (s == 0) s = 1;
  if (d == 0) d = 1;
  return (static_cast<uint32_t>(s) & 0xFFFFu) | (static_cast<uint32_t>(d) & 0xFFFFu) << 16;
}

int16_t VMLOutputTextRect(const VMLStyle *style, VMLState *s) {
  const VMLGroupFrame *frames = s->groupStack;
  const uint16_t count = frames ? s->processInfo->groupCount : 0;
  // 144 by 72 twips at the outermost box, in the current element's units.
  VMLPoint inset[2] = {{0, 0}, {kInsetX, kInsetY}};
  if (count) {
    inset[0] = {frames[0].box.x, frames[0].box.y};
    inset[1] = {futClampToInt32(int64_t(frames[0].box.x) + kInsetX),
                futClampToInt32(int64_t(frames[0].box.y) + kInsetY)};
  }
  for (uint16_t i = 0; i < count; ++i) {
    const VMLFrameSpace box = boxRect(frames[i].box);
    VMLMapPoints(&box, &frames[i].space, inset, 2);
  }
  const int64_t insetX = int64_t(inset[1].x) - inset[0].x, insetY = int64_t(inset[1].y) - inset[0].y;
  const int32_t *rect = s->shapeState.coordRect;
  const int64_t L = rect[0], T = rect[1], R = rect[2], B = rect[3];
  // An inset applies only where the rectangle is more than twice as wide.
  const auto inner = [](int64_t from, int64_t to, int64_t by, int64_t *a, int64_t *b) {
    const bool room = to - from > 0 && by >= 0 && to - from > 2 * by;
    *a = room ? from + by : from;
    *b = room ? to - by : to;
  };
  int64_t left, right, top, bottom;
  inner(L, R, insetX, &left, &right);
  inner(T, B, insetY, &top, &bottom);
  if (s->shapeState.shapeStateFlags & kVmlStateControl) left += kControlIndent, right += kControlIndent;
  int64_t angle = 0;
  uint32_t anchor = kDefaultAnchor;
  if (style && (style->flags & kVmlStyleLayoutFlow)) {
    if (style->layoutFlow == kVmlFlowBottomToTop) angle += 900;
    if (style->layoutFlow == kVmlFlowVertical || style->layoutFlow == kVmlFlowVerticalIdeographic) angle += 2700;
  }
  if (style && (style->flags & kVmlStyleTextAnchor)) {
    anchor = style->textAnchor;
  } else if (s->shapeState.shapeStateFlags & kVmlStateTextAnchor) {
    anchor = s->shapeState.textAnchor;
  }
  for (uint16_t i = 0; i < count; ++i) {
    angle += frames[i].box.rotation;
    if (frames[i].box.flips & kVmlFlipX) std::swap(left, right);
    if (frames[i].box.flips & kVmlFlipY) std::swap(top, bottom);
  }
  TextFrameRecord record{};
  if (angle != 0) {
    const int64_t cx = (L + R) / 2, cy = (T + B) / 2;
    angle %= kFullTurn;
    if (angle < 0) angle += kFullTurn;
    if (turnsTextSideways(angle)) {
      // Rebuilt about the centre with the extents exchanged, the insets
      // applied as they are.
      left = cx - (B - T) / 2 + insetY;
      right = cx + (B - T) / 2 - insetY;
      top = cy - (R - L) / 2 + insetX;
      bottom = cy + (R - L) / 2 - insetX;
    }
    record.rotation = static_cast<int32_t>(kFullTurn - angle);
    record.centreX = futClampToInt32(cx);
    record.centreY = futClampToInt32(cy);
  }
  record.left = futClampToInt32(left);
  record.top = futClampToInt32(top);
  record.right = futClampToInt32(right);
  record.bottom = futClampToInt32(bottom);
  record.anchor = anchor;
  s->hostTable.HostPutDrawingRecord(kVmlTextFrameRecord, sizeof record, &record, s->hostWord1, s->hostWord2);
  return 0;
}
