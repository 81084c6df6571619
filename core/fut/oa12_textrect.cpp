// The text rectangle of a preset shape: its text-rectangle guides evaluated over
// the box and the adjust values, mapped back onto the box and turned for text
// rotated by a quarter, half or three-quarter turn.
#include <cmath>
#include <cstdint>

#include "fut_numbers.h"
#include "oa12_geometry.h"
#include "oa12guides/oa12_preset_tables.h"

namespace {

// Edges in box coordinates: the origin is the box's top-left corner.
struct Edges {
  double l, t, r, b;
};

// Evaluates the preset's four edge guides. An edge that is not a finite number
// keeps the box edge it would replace.
void presetEdges(const Oa12PresetShape &preset, double w, double h, const SOADJUSTVALtag *adjust, Edges &edges) {
  double adj[8];
  for (int i = 0; i < 8; ++i) adj[i] = adjust && adjust[i].present ? adjust[i].value : preset.defaults[i];

  gd::gdShapeGuideFactory factory;
  factory.Init({0, h, 0, w, adj[0], adj[1], adj[2], adj[3], adj[4], adj[5], adj[6], adj[7]});
  for (int i = 0; i < preset.guideCount; ++i) {
    const Oa12PresetGuide &guide = kOa12PresetGuides[preset.firstGuide + i];
    factory.makeShapeGuide(guide.name, guide.formula);
  }
  double *const slots[4] = {&edges.l, &edges.t, &edges.r, &edges.b};
  for (int i = 0; i < 4; ++i) {
    gd::gdShapeGuide *guide = factory.fetchShapeGuide(preset.edges[i]);
    double value = guide ? guide->evaluate(false, 0) : *slots[i];
    if (std::isfinite(value)) *slots[i] = value;
  }
}

}  // namespace

extern "C" void Oa12DetermineTextRectangle(int presetId, int rotation, uint16_t mode, uint32_t, SOADJUSTVALtag *adjust,
                                           GDIRECTtag *rect) {
  if (!rect) return;
  // 64-bit arithmetic: the difference of two 32-bit edges does not fit in 32 bits.
  const int64_t L = rect->left, T = rect->top, R = rect->right, B = rect->bottom;
  const double w = static_cast<double>(R >= L ? R - L : L - R);
  const double h = static_cast<double>(B >= T ? B - T : T - B);

  Edges edges = {0, 0, w, h};
  const Oa12PresetShape *preset =
      mode != 1 && presetId >= 1 && presetId <= kOa12PresetCount ? &kOa12PresetShapes[presetId - 1] : nullptr;
  // A box without area has no room for text in its guides: many of them divide
  // by the width or height. It keeps the whole (empty) box.
  if (preset && preset->edges[0] && w != 0 && h != 0) {
    try {
      presetEdges(*preset, w, h, adjust, edges);
    } catch (...) {
      // Out of memory while building the guides: the whole box is the text area.
      edges = {0, 0, w, h};
    }
  }

  double left, top, right, bottom;
  const int64_t hw = (R - L) / 2, hh = (B - T) / 2;
  if (rotation == 180) {
    left = R - edges.r, top = B - edges.b, right = R - edges.l, bottom = B - edges.t;
  } else if (rotation == 90) {
    const double X = static_cast<double>(L + hw + hh), Y = static_cast<double>(T + hh - hw);
    left = X - edges.b, top = Y + edges.l, right = X - edges.t, bottom = Y + edges.r;
  } else if (rotation == 270) {
    const double X = static_cast<double>(L + hw - hh), Y = static_cast<double>(T + hh + hw);
    left = X + edges.t, top = Y - edges.r, right = X + edges.b, bottom = Y - edges.l;
  } else {
    left = L + edges.l, top = T + edges.t, right = L + edges.r, bottom = T + edges.b;
  }
  rect->left = futTruncateToInt32(left);
  rect->top = futTruncateToInt32(top);
  rect->right = futTruncateToInt32(right);
  rect->bottom = futTruncateToInt32(bottom);
}
