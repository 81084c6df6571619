// Chart style defaults: what a chart's style number and its theme give the
// fills, lines and colours that the document leaves open, and the helpers
// that turn fills and lines into the values of chart records. Every rule
// looks at what the record holds first and completes only the rest.
#include <cstring>

#include "oa12_chart_internal.h"
#include "oa12_color.h"
#include "oa12_theme.h"

namespace {

// Completes the fills and lines of chart shapes from the theme's format lists and the chart's
// style number, then turns the results into record values. The usual path notes whether the shape
// already has a colour, inherits a theme entry and then picks a colour by ranges of the style
// number. The note has to come first, because the inherited entry may bring a colour of its own.
// Series colours pass through a variant number and are then spread by tint or shade over the
// series count.
constexpr uint32_t kHighLowRecord = 1169;
constexpr uint32_t kAreaBackground = 0x2FFFFFF;
constexpr uint32_t kThemeLineWidth = 15;
constexpr uint32_t kSolidDash = 7;
// Tints out of 100000 for the dark scheme colour, picked by series index modulo 6: in the first
// table series 0 gets 68500, and series 7 gets 35000 like series 1.
constexpr int32_t kTintSpreadA[6] = {68500, 35000, 58000, 72500, 50500, 20000};
constexpr int32_t kTintSpreadB[6] = {5000, 55000, 78000, 15000, 70000, 30000};

uint32_t scheme(uint32_t slot) {
  return OA12_COLOR_SCHEME | slot;
}
// Counts from zero, so 0 is the first accent. Callers keep n within 0 to 5 by a modulo or a range
// test.
uint32_t accent(uint32_t n) {
  return scheme(OA12_SLOT_ACCENT1 + n);
}

// Without a chart record the style is 0, which falls into the lowest range of the tests below and
// gives colour variant 2.
uint32_t styleOf(const Oa12ChartOutputContext *o) {
  return o->chartRecord ? o->chartRecord->styleNumber : 0;
}

bool hasColor(const Oa12Fill &fill) {
  return (fill.fillFlags & OA12_FILLF_COLOR) != 0;
}

// Gives a fill's or line's colour record a value and tint or shade.
void setColor(Oa12Fill &fill, uint32_t value, uint32_t flags = 0, int32_t amount = 0) {
  Oa12Color &c = fill.fillColor;
  c.colorValue = value;
  if (flags & OA12_CLR_TINT) c.tint = amount;
  if (flags & OA12_CLR_SHADE) c.shade = amount;
  c.colorFlags |= flags;
  fill.fillFlags |= OA12_FILLF_COLOR;
}

bool giveFill(Oa12Shape *shape) {
  return (shape->shapeFlags & OA12_SHAPE_FILL) == 0;
}

// Keeps the fill's detail locked for as long as the object lives, so its pointers must not outlive
// it. At most one of the two pointers is set. Any kind other than a pattern is read as a gradient,
// so build it only from a pattern or gradient fill.
struct PatternOrGradient {
  const Oa12PattFill *pattern = nullptr;
  const Oa12GradFill *gradient = nullptr;
  SYSHANDLE handle = 0;
  explicit PatternOrGradient(const Oa12Fill &fill) : handle(fill.fillDetail) {
    if (!handle) return;
    void *detail = SYSNativeLock(handle);
    if (!detail) {
      // A cleared handle keeps the destructor from unlocking what was never locked.
      handle = 0;
    } else if (fill.fillKind == OA12_FILL_PATTERN) {
      pattern = static_cast<const Oa12PattFill *>(detail);
    } else {
      gradient = static_cast<const Oa12GradFill *>(detail);
    }
  }
  ~PatternOrGradient() {
    if (handle) SYSNativeUnlock(handle);
  }
};

}  // namespace

// The index counts from 1: 1 takes the first theme fill, 2 the second and 3 the last, whatever the
// list's length. With a single entry, 3 still finds it while 2 changes nothing. Index 0 asks for
// no theme fill.
void Oa12ChartGetStyleFill(uint16_t index, Oa12Fill *fill, Oa12ChartOutputContext *o) {
  const Oa12Theme *theme = oa12SchemeTheme(o->context, OA12_THEME_FORMATS);
  if (!theme) {
    // Without a theme only the kind is completed; the colour is left to the caller.
    if (index != 0 && fill->fillKind == OA12_FILL_UNSET) fill->fillKind = OA12_FILL_SOLID;
    return;
  }
  const Oa12Array &list = theme->fillStyles;
  const auto *fills = static_cast<const Oa12Fill *>(list.items);
  if (!fills || list.count == 0) return;
  uint32_t at = 0;
  if (index == 1) {
    at = 0;
  } else if (index == 2 && list.count >= 2) {
    at = 1;
  } else if (index == 3) {
    at = list.count - 1;
  } else {
    return;
  }
  Oa12InheritFill(fill, &fills[at]);
}

// Unlike the fill lookup, index 3 needs a third entry here: a list of two lines leaves the line
// unchanged. Index 0 changes nothing, with or without a theme.
void Oa12ChartGetStyleLine(uint16_t index, Oa12Line *line, Oa12ChartOutputContext *o) {
  const Oa12Theme *theme = oa12SchemeTheme(o->context, OA12_THEME_FORMATS);
  if (!theme) {
    // Only what the document left open: its own dash, width and fill stay.
    if (index == 0) return;
    if (!(line->lineFlags & OA12_LINEF_DASH)) line->dashKind = kSolidDash;
    if (!(line->lineFlags & OA12_LINEF_WIDTH)) line->lineWidth = kThemeLineWidth;
    if (line->lineFill.fillKind == OA12_FILL_UNSET) line->lineFill.fillKind = OA12_FILL_SOLID;
    return;
  }
  const Oa12Array &list = theme->lineStyles;
  const auto *lines = static_cast<const Oa12Line *>(list.items);
  if (!lines || index < 1 || index > 3 || list.count < index) return;
  Oa12InheritLine(line, &lines[index - 1]);
}

// Writes the same pen into each entry of the record, so all its edges look alike.
int32_t Oa12ChartMakeLineRecord(Oa12ChartLineRecord *record, Oa12Line *line, Oa12ChartOutputContext *o) {
  const Oa12Pen pen = Oa12GetLinePen(line, o->context);
  static constexpr uint32_t kDashes[7] = {0, 128, 32, 256, 512, 1, 0};
  const uint32_t dash = pen.penStyle & 0xF;
  for (Oa12ChartLineRecord::Entry &e : record->entries) {
    e = {};
    e.width = pen.penWidthX;
    e.color = pen.penColor;
    // Only the low four bits of the pen style select the dash: 3 gives 256, and values of 7 or
    // more, which lie outside the table, give 1.
    e.dash = dash < 7 ? kDashes[dash] : 1;
  }
  return 0;
}

// Returns 1 only when it has written the colour. On 0 the caller's value is untouched, so a
// default can be stored there beforehand.
extern "C" uint64_t Oa12ChartGetBkColor(uint32_t *colour, Oa12Fill *fill, Oa12Context *context) {
  if (!colour || !fill || !context) return 0;
  Oa12Color picked{};
  switch (fill->fillKind) {
    case OA12_FILL_SOLID:
      if (!hasColor(*fill)) return 0;
      picked = fill->fillColor;
      break;
    case OA12_FILL_PATTERN: {
      const PatternOrGradient detail(*fill);
      if (!detail.pattern || detail.pattern->pattPreset == 0) return 0;
      // The colour is copied out before the lock ends with this block.
      picked = detail.pattern->bgColor;
      break;
    }
    case OA12_FILL_GRADIENT: {
      const PatternOrGradient detail(*fill);
      const Oa12GradFill *g = detail.gradient;
      if (!g || !g->stops || g->stopCount == 0) return 0;
      // Circle and rectangle gradients take the stop with the lowest position, other gradients the
      // highest one up to 100000. For stops at 0, 40000 and 100000 that is the first or the last.
      // Among equal positions the earlier stop stays.
      const bool path = g->gradKind == OA12_GRAD_CIRCLE || g->gradKind == OA12_GRAD_RECT;
      uint32_t best = 0;
      for (uint32_t i = 1; i < g->stopCount; ++i) {
        const uint32_t at = g->stops[i].position, held = g->stops[best].position;
        if (path) {
          if (held == 0) break;
          if (at < held) best = i;
        } else {
          if (held == 100000) break;
          if (at <= 100000 && (at > held || held > 100000)) best = i;
        }
      }
      picked = g->stops[best].color;
      // A placeholder stop takes the value of the fill's own colour but keeps the stop's
      // modifiers, such as its tint.
      if (picked.colorValue == scheme(OA12_SLOT_PHCLR)) picked.colorValue = fill->fillColor.colorValue;
      break;
    }
    default:
      return 0;
  }
  *colour = Oa12ResolveColor(picked, context);
  return 1;
}

// Styles repeat in rows of eight: the first gives variant 1, the second 2 and the others 5 to 10,
// so style 35 has m = 2 and gives 5. Style 41 starts a row but gets 4. Variant 3 does not come
// from here; the outline of style 34 asks for it directly.
uint16_t Oa12ChartColorVariant(const Oa12ChartOutputContext *o) {
  const uint32_t style = styleOf(o);
  if (style == 0 || style > 48) return 2;
  if (style == 41) return 4;
  const uint32_t m = (style - 1) % 8;
  return static_cast<uint16_t>(m == 0 ? 1 : m == 1 ? 2 : m + 3);
}

// Picks a base colour by variant, then spreads it by lightness over the n series. Step is the
// number of series that share one lightness: 6 where the base colours cycle, 1 where all series
// share one accent.
void Oa12ChartGetSeriesColor(uint32_t i, uint32_t n, uint16_t variant, Oa12Color *c, Oa12ChartOutputContext *o) {
  uint32_t step = 1;
  switch (variant) {
    case 1:
      c->colorFlags |= OA12_CLR_TINT;
      c->colorValue = scheme(OA12_SLOT_DK1);
      c->tint = kTintSpreadA[i % 6];
      step = 6;
      break;
    case 2:
      c->colorValue = accent(i % 6);
      step = 6;
      break;
    case 3:
      c->colorFlags |= OA12_CLR_SHADE;
      c->shade = 50000;
      c->colorValue = accent(i % 6);
      step = 6;
      break;
    case 4:
      c->colorFlags |= OA12_CLR_TINT;
      c->colorValue = scheme(OA12_SLOT_DK1);
      c->tint = kTintSpreadB[i % 6];
      step = 6;
      break;
    default:
      if (variant >= 5 && variant <= 10) c->colorValue = accent(variant - 5u);
      break;
  }
  // An index outside the count keeps the plain base colour, and this also keeps n - 1 from
  // wrapping at n = 0.
  if (n <= i) return;
  const uint32_t r = i / step, k = (n - 1) / step + 2;
  // Here d runs from dark to light around 0. With variant 5 and three series, k is 4 and d is -50,
  // 0 and 50, which gives shade 80000, tint 100000 and tint 60000.
  const int64_t d = int64_t(200) * (r + 1) / k - 100;
  // The base tint or shade is resolved into the value before the record is cleared; otherwise it
  // would be lost when the new modifier takes its place.
  const uint32_t value = Oa12ResolveColor(*c, o->context);
  std::memset(c, 0, sizeof *c);
  c->colorValue = value;
  if (d >= 0) {
    c->colorFlags = OA12_CLR_TINT;
    c->tint = static_cast<int32_t>(100000 - 800 * d);
  } else {
    c->colorFlags = OA12_CLR_SHADE;
    c->shade = static_cast<int32_t>(100000 + 400 * d);
  }
}

namespace {

void seriesFill(uint32_t index, uint32_t count, Oa12Shape *shape, Oa12ChartOutputContext *o, uint16_t themeFill) {
  // Tested before the theme fill is inherited, so that a theme colour does not pass for the
  // document's own and suppress the series colour.
  const bool coloured = hasColor(shape->fill);
  if (giveFill(shape)) Oa12ChartGetStyleFill(themeFill, &shape->fill, o);
  if (!coloured) {
    Oa12ChartGetSeriesColor(index, count, Oa12ChartColorVariant(o), &shape->fill.fillColor, o);
    shape->fill.fillFlags |= OA12_FILLF_COLOR;
  }
  Oa12ChartDefaultSeriesOutline(index, count, shape, o);
}

}  // namespace

void Oa12ChartDefaultSeriesFill(uint32_t index, uint32_t count, Oa12Shape *shape, Oa12ChartOutputContext *o) {
  const uint32_t style = styleOf(o);
  // Styles 17 to 32 and 41 to 48 take the last theme fill, the others the first.
  seriesFill(index, count, shape, o, (style >= 17 && style <= 32) || (style >= 41 && style <= 48) ? 3 : 1);
}

void Oa12ChartDefaultSeriesFillAlt(uint32_t index, uint32_t count, Oa12Shape *shape, Oa12ChartOutputContext *o) {
  const uint32_t style = styleOf(o);
  seriesFill(index, count, shape, o, style == 18 || style == 26 || style == 42 ? 3 : 1);
}

void Oa12ChartDefaultSeriesOutline(uint32_t index, uint32_t count, Oa12Shape *shape, Oa12ChartOutputContext *o) {
  const uint32_t style = styleOf(o);
  Oa12Color chosen{};
  if (style >= 9 && style <= 16) {
    chosen.colorValue = scheme(OA12_SLOT_LT1);
  } else if (style == 33) {
    chosen.colorValue = scheme(OA12_SLOT_DK1);
  } else if (style == 34) {
    Oa12ChartGetSeriesColor(index, count, 3, &chosen, o);
  } else if (style >= 35 && style <= 40) {
    chosen.colorValue = accent(style - 35);
  }
  // Only these styles draw a themed outline. For the others index 0 leaves the line as it is, and
  // the empty colour is stored without its flag.
  const bool themed = (style >= 9 && style <= 16) || (style >= 33 && style <= 40);
  const bool coloured = hasColor(shape->line.lineFill);
  Oa12ChartGetStyleLine(themed ? 1 : 0, &shape->line, o);
  if (!coloured) {
    shape->line.lineFill.fillColor = chosen;
    if (themed) shape->line.lineFill.fillFlags |= OA12_FILLF_COLOR;
  }
}

void Oa12ChartDefaultSeriesLine(Oa12Shape *shape, Oa12ChartOutputContext *o) {
  const uint32_t style = styleOf(o);
  Oa12Line &line = shape->line;
  // The width is noted before inheriting as well, since the width by style below is meant to
  // replace the theme's width but not the document's.
  const bool coloured = hasColor(line.lineFill), wide = (line.lineFlags & OA12_LINEF_WIDTH) != 0;
  Oa12ChartGetStyleLine(1, &line, o);
  if (!coloured) {
    const Oa12ChartRecord *r = o->chartRecord;
    Oa12ChartGetSeriesColor(r->currentSeriesIdx, r->seriesTotal, Oa12ChartColorVariant(o), &line.lineFill.fillColor, o);
    line.lineFill.fillFlags |= OA12_FILLF_COLOR;
  }
  if (!wide) line.lineWidth = style <= 8 ? 45 : style >= 25 && style <= 32 ? 105 : 75;
}

void Oa12ChartDefaultPlotAreaFill(Oa12Shape *shape, Oa12ChartOutputContext *o) {
  // The same bit makes the end of the chart space write walls and floor, which have fills of their
  // own.
  if (o->chartRecord->lastOptionWord & 0x1) return;
  const uint32_t style = styleOf(o);
  Oa12Fill &fill = shape->fill;
  if (giveFill(shape) && fill.fillKind == OA12_FILL_UNSET)
    fill.fillKind = (o->context->options & OA12_OPT_CHART_NOFILL_DEFAULTS) ? OA12_FILL_NONE : OA12_FILL_SOLID;
  if (hasColor(fill)) return;
  if (style <= 32) {
    setColor(fill, scheme(OA12_SLOT_BG1));
  } else if (style <= 34) {
    setColor(fill, scheme(OA12_SLOT_DK1), OA12_CLR_TINT, 10000);
  } else if (style <= 40) {
    setColor(fill, accent(style - 35), OA12_CLR_TINT, 10000);
  } else {
    setColor(fill, scheme(OA12_SLOT_DK1), OA12_CLR_TINT, 75000);
  }
}

void Oa12ChartDefaultAreaFormat(Oa12Shape *shape, Oa12ChartOutputContext *o) {
  const uint32_t style = styleOf(o);
  const bool noFill = (o->context->options & OA12_OPT_CHART_NOFILL_DEFAULTS) != 0;
  Oa12Fill &fill = shape->fill;
  const bool coloured = hasColor(fill);
  if (giveFill(shape)) Oa12ChartGetStyleFill(1, &fill, o);
  if ((fill.fillKind == OA12_FILL_SOLID || fill.fillKind == OA12_FILL_PATTERN) && !coloured) {
    if (style <= 32) {
      setColor(fill, scheme(OA12_SLOT_BG1));
      // The kind is set after the fill is destroyed, so NONE is what remains.
      if (noFill) {
        Oa12DestroyFill(&fill);
        fill.fillKind = OA12_FILL_NONE;
      }
    } else if (style <= 40) {
      setColor(fill, scheme(OA12_SLOT_LT1));
    } else {
      setColor(fill, scheme(OA12_SLOT_DK1));
    }
  }
  Oa12Line &line = shape->line;
  const bool bordered = hasColor(line.lineFill);
  // From style 41 on the border gets neither a theme line nor a colour and stays as the document
  // gave it.
  if (style < 41) Oa12ChartGetStyleLine(1, &line, o);
  if (bordered) return;
  if (style <= 32) {
    setColor(line.lineFill, scheme(OA12_SLOT_TX1), OA12_CLR_TINT, 45000);
    if (noFill) {
      Oa12DestroyFill(&line.lineFill);
      line.lineFill.fillKind = OA12_FILL_NONE;
    }
  } else if (style <= 40) {
    setColor(line.lineFill, scheme(OA12_SLOT_DK1), OA12_CLR_TINT, 45000);
  }
}

// Writes into the line it is given, so the caller's line holds the completed values afterwards.
void Oa12ChartDefaultLine(Oa12Line *line, Oa12ChartOutputContext *o) {
  const uint32_t style = styleOf(o);
  const bool coloured = hasColor(line->lineFill);
  Oa12ChartGetStyleLine(1, line, o);
  if (coloured) return;
  if (style <= 32) {
    setColor(line->lineFill, scheme(OA12_SLOT_TX1));
  } else if (style <= 34) {
    setColor(line->lineFill, scheme(OA12_SLOT_DK1));
  } else if (style <= 40) {
    setColor(line->lineFill, scheme(OA12_SLOT_DK1), OA12_CLR_SHADE, 75000);
  } else {
    setColor(line->lineFill, scheme(OA12_SLOT_LT1));
  }
}

void Oa12ChartDefaultGridLine(Oa12Shape *shape, Oa12ChartOutputContext *o) {
  const bool coloured = hasColor(shape->line.lineFill);
  Oa12ChartGetStyleLine(1, &shape->line, o);
  if (coloured) return;
  setColor(shape->line.lineFill, scheme(styleOf(o) <= 32 ? OA12_SLOT_TX1 : OA12_SLOT_DK1), OA12_CLR_TINT, 45000);
}

// Writes the record once: the output flag makes later calls return at once. A null line stands for
// one with nothing set, which then gets the defaults.
void Oa12ChartOutputHiLowLines(Oa12Line *line, Oa12ChartOutputContext *o) {
  Oa12ChartRecord &r = *o->chartRecord;
  if (r.outputFlags & OA12_CHART_OUT_HIGH_LOW) return;
  Oa12Line empty{};
  Oa12Line *used = line ? line : &empty;
  Oa12ChartDefaultLine(used, o);
  struct {
    Oa12Pen pen;
    uint32_t zero;
    uint32_t roles[4];  // high, low, open, close
    uint32_t last;
  } record{};
  // The structure is written byte for byte, so its size is part of the record's format.
  static_assert(sizeof record == 40, "high-low lines record");
  record.pen = Oa12GetLinePen(used, o->context);
  if (const Oa12ChartGroupRecord *g = oa12ChartCurrentGroup(&r)) {
    // Roles 260 high, 261 low, 262 close, 263 open into the record's order.
    static constexpr uint32_t kSlot[4] = {0, 1, 3, 2};
    // Stores series positions by role. For a group at positions 4 to 7 the roles are open, high,
    // low and close, so the record holds 5, 6, 4, 7. A role that no series takes stays 0.
    for (uint32_t p = g->firstSeriesPosition; p < g->endSeriesPosition; ++p)
      record.roles[kSlot[Oa12ChartStockSeriesRole(p, o) - 260]] = p;
  }
  // Frees only the local line; a line passed in stays with the caller.
  Oa12DestroyFill(&empty.lineFill);
  oa12ChartRecord(o, kHighLowRecord, sizeof record, &record);
  r.outputFlags |= OA12_CHART_OUT_HIGH_LOW;
}

// The role follows from the place in the group and the group's size alone. In groups of four or
// more, each series from the fourth on counts as close.
uint32_t Oa12ChartStockSeriesRole(uint32_t position, Oa12ChartOutputContext *o) {
  constexpr uint32_t kHigh = 260, kLow = 261, kClose = 262, kOpen = 263;
  const Oa12ChartGroupRecord *g = oa12ChartCurrentGroup(o->chartRecord);
  if (!g) return kClose;
  const uint32_t k = position - g->firstSeriesPosition;
  const uint32_t n = g->endSeriesPosition - g->firstSeriesPosition;
  switch (n) {
    case 1:
      return kClose;
    case 2:
      return k == 0 ? kOpen : kClose;
    case 3:
      return k == 0 ? kHigh : k == 1 ? kLow : kClose;
    default:
      return k == 0 ? kOpen : k == 1 ? kHigh : k == 2 ? kLow : kClose;
  }
}

// Works on a copy and changes only the main brush colour. The shade is out of 100000: the floor of
// a 3-D chart passes 65000.
Oa12ChartBrushWords oa12ChartShadedBrush(Oa12ChartBrushWords brush, int32_t shade) {
  Oa12Color colour{};
  colour.colorFlags = OA12_CLR_SHADE;
  colour.colorValue = brush.brushColor;
  colour.shade = shade;
  brush.brushColor = Oa12CalculateColor(&colour);
  return brush;
}

Oa12ChartAreaRecord oa12ChartAreaRecord(const int32_t rect[4], Oa12Shape *shape, bool background, uint32_t last,
                                        Oa12ChartOutputContext *o) {
  Oa12ChartAreaRecord area{};
  if (rect) std::memcpy(area.rect, rect, sizeof area.rect);
  Oa12ChartMakeLineRecord(&area.line, &shape->line, o);
  area.brush = oa12ChartBrushWords(Oa12SetupFillBrush(&shape->fill, o->context, o->hostTable));
  // Stored first because the lookup below leaves the field alone when the fill yields no colour.
  area.backgroundColor = kAreaBackground;
  if (background) Oa12ChartGetBkColor(&area.backgroundColor, &shape->fill, o->context);
  area.last = last;
  return area;
}
