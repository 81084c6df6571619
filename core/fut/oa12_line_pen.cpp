// The host's view of a line: the pen, the line-end records and the border
// record of a table cell.
#include <cstddef>

#include "oa12_color.h"
#include "oa12_fill_internal.h"
#include "oa12_line.h"

namespace {

struct DashStyle {
  uint32_t pen;
  uint32_t border;
};

constexpr uint32_t kBorderNone = 1;

// By dash kind; a line that never stated its dash (kind 0, as a line that
// takes a theme style without a:prstDash) is drawn solid.
constexpr DashStyle kDashStyles[] = {
    {0, 0},    // none given: solid
    {1, 128},  // dash
    {3, 256},  // dashDot
    {2, 32},   // dot
    {1, 128},  // lgDash
    {3, 256},  // lgDashDot
    {4, 512},  // lgDashDotDot
    {0, 0},    // solid
    {1, 128},  // sysDash
    {3, 256},  // sysDashDot
    {4, 512},  // sysDashDotDot
    {2, 32},   // sysDot
};

const DashStyle *DashStyleOf(uint32_t dashKind) {
  return dashKind < sizeof kDashStyles / sizeof kDashStyles[0] ? &kDashStyles[dashKind] : nullptr;
}

bool FullyTransparent(const Oa12Color &colour) {
  return (colour.colorFlags & OA12_CLR_ALPHA) != 0 && colour.alpha == 0;
}

// The first stop that shows, or the first stop when none does.
const Oa12GradStop &VisibleStop(const Oa12GradFill &gradient) {
  for (uint32_t i = 0; i < gradient.stopCount; ++i) {
    if (!FullyTransparent(gradient.stops[i].color)) return gradient.stops[i];
  }
  return gradient.stops[0];
}

// The colour that a line is drawn in; false when its fill draws nothing.
bool LineColor(const Oa12Line &line, Oa12Context *context, uint32_t *colour) {
  *colour = 0;
  const Oa12Fill &fill = line.lineFill;
  switch (fill.fillKind) {
    case OA12_FILL_SOLID:
      *colour = Oa12ResolveColor(fill.fillColor, context);
      return true;
    case OA12_FILL_PATTERN: {
      Oa12DetailLock<const Oa12PattFill> pattern(fill, OA12_FILL_PATTERN);
      if (pattern && pattern->pattPreset != 0) *colour = Oa12ResolveColor(pattern->fgColor, context);
      return true;
    }
    case OA12_FILL_GRADIENT: {
      Oa12DetailLock<const Oa12GradFill> gradient(fill, OA12_FILL_GRADIENT);
      if (gradient && gradient->stopCount != 0 && gradient->stops != nullptr) {
        *colour = Oa12ResolveColor(VisibleStop(*gradient.get()).color, context);
      }
      return true;
    }
    default:
      return false;
  }
}

// A line end's length or width factor from the line width.
uint64_t EndFactor(uint32_t width, uint32_t size) {
  const uint64_t base = static_cast<uint64_t>(width) * 5;
  return size == 1 ? base : (size == 3 ? base >> 2 : base >> 1);
}

uint32_t EndKind(uint32_t endType) {
  switch (endType) {
    case 6:  // triangle
      return 1;
    case 1:  // arrow
      return 2;
    case 5:  // stealth
      return 3;
    case 2:  // diamond
      return 4;
    case 4:  // oval
      return 5;
    default:
      return 0;
  }
}

void SendLineEnd(uint32_t property, const Oa12Line &line, HostFunctionTable *table, const Oa12Context &context) {
  const Oa12LineEnd &end = property == OA12_PROP_HEAD_END ? line.headEnd : line.tailEnd;
  uint64_t length = EndFactor(line.lineWidth, end.endLength);
  uint64_t width = EndFactor(line.lineWidth, end.endWidth);
  while (length > 0xFFFF) length >>= 1, width >>= 1;
  while (width > 0xFFFF) length >>= 1, width >>= 1;
  if (length == 0) length = 1;
  if (width == 0) width = 1;
  const uint32_t kind = EndKind(end.endType);
  const Oa12LineEndRecord record{
      0, kind, 0x50002, static_cast<uint32_t>(width << 16 | length), kind != 0 && kind != 2 ? 0x206u : 0x202u, 0};
  table->HostPutProperty(property, sizeof record, &record, OA12_HOST_WORDS(&context));
}

// The line-end export receives the context's copy of the host table without
// the context: the host words are beside the table.
const Oa12Context &ContextOfTable(const HostFunctionTable *table) {
  return *reinterpret_cast<const Oa12Context *>(reinterpret_cast<const char *>(table) -
                                                offsetof(Oa12Context, hostTable));
}
static_assert(offsetof(Oa12Context, hostWord1) == offsetof(Oa12Context, hostTable) + sizeof(HostFunctionTable),
              "the host words follow the host table");

}  // namespace

extern "C" {

Oa12Pen Oa12GetLinePen(const Oa12Line *line, Oa12Context *context) {
  Oa12Pen pen{OA12_PEN_NONE, 1, 1, 0};
  if (line == nullptr) return pen;
  const DashStyle *dash = DashStyleOf(line->dashKind);
  uint32_t style = dash != nullptr ? dash->pen : OA12_PEN_NONE;
  if (line->lineJoin == 1) style |= OA12_PEN_JOIN_BEVEL;
  if (line->lineJoin == 2) style |= OA12_PEN_JOIN_MITER;
  if (line->lineCap == 1) style |= OA12_PEN_CAP_FLAT;
  if (line->lineCap == 3) style |= OA12_PEN_CAP_SQUARE;
  const uint32_t width = (line->lineFlags & OA12_LINEF_WIDTH) ? line->lineWidth : 1;
  uint32_t colour = 0;
  if (!LineColor(*line, context, &colour) || FullyTransparent(line->lineFill.fillColor)) style = OA12_PEN_NONE;
  return Oa12Pen{style, width, width, colour};
}

void Oa12OutputLine(const Oa12Line *line, Oa12Context *context, HostFunctionTable *table) {
  if (line == nullptr || context == nullptr || table == nullptr) return;
  const Oa12Pen pen = Oa12GetLinePen(line, context);
  table->HostPutProperty(OA12_PROP_PEN, sizeof pen, &pen, OA12_HOST_WORDS(context));
  SendLineEnd(OA12_PROP_HEAD_END, *line, table, *context);
  SendLineEnd(OA12_PROP_TAIL_END, *line, table, *context);
}

void Oa12OutputLineEnd(uint32_t property, const Oa12Line *line, HostFunctionTable *table) {
  if (line == nullptr || table == nullptr) return;
  SendLineEnd(property, *line, table, ContextOfTable(table));
}

void Oa12MakeCellBorder(Oa12CellBorder *border, const Oa12Line *line, Oa12Context *context) {
  if (border == nullptr || line == nullptr) return;
  border->borderStyle = kBorderNone;
  const uint32_t kind = line->lineFill.fillKind;
  if (kind == OA12_FILL_UNSET || kind == OA12_FILL_NONE) return;
  border->borderWidth = line->lineWidth;
  LineColor(*line, context, &border->borderColor);
  if (const DashStyle *dash = DashStyleOf(line->dashKind)) border->borderStyle = dash->border;
}

}  // extern "C"
