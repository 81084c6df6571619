// The preset shape data behind the text rectangles, generated from the preset
// shape definitions by tools/gen_presets/gen_presets.py.
#ifndef QV_OA12_PRESET_TABLES_H
#define QV_OA12_PRESET_TABLES_H

#include <stdint.h>

struct Oa12PresetGuide {
  const char *name;
  const char *formula;
};

// One preset, indexed by preset id - 1. A preset without edge names lays its
// text out in the whole box and has neither guides nor defaults.
struct Oa12PresetShape {
  const char *name;
  int32_t defaults[8];  // adj1 to adj8
  uint16_t firstGuide;  // index into kOa12PresetGuides
  uint16_t guideCount;
  const char *edges[4];  // guides giving the left, top, right and bottom edges
};

constexpr int kOa12PresetCount = 187;
constexpr int kOa12PresetGuideCount = 3000;

extern const Oa12PresetGuide kOa12PresetGuides[kOa12PresetGuideCount];
extern const Oa12PresetShape kOa12PresetShapes[kOa12PresetCount];

#endif
