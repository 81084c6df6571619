// Text rectangles of the preset shapes: every preset, and the largest guide list.
#include <benchmark/benchmark.h>

#include <cstring>

#include "oa12_geometry.h"
#include "oa12guides/oa12_preset_tables.h"

namespace {

// Times Oa12DetermineTextRectangle over the preset table, through one helper that builds a fresh
// rectangle for each call, so no result feeds the next. Two benchmarks sweep all ids, unturned and
// with a rotation of 90, and count presets as items; the third repeats a single named preset.
void textRect(int id, int rotation) {
  GDIRECTtag rect = {0, 0, 6000, 3000};
  Oa12DetermineTextRectangle(id, rotation, 0, 0, nullptr, &rect);
  benchmark::DoNotOptimize(rect);
}

void BM_AllPresets(benchmark::State &state) {
  for (auto _ : state)
    for (int id = 1; id <= kOa12PresetCount; ++id) textRect(id, 0);
  state.SetItemsProcessed(state.iterations() * kOa12PresetCount);
}
BENCHMARK(BM_AllPresets);

void BM_AllPresetsTurned(benchmark::State &state) {
  for (auto _ : state)
    for (int id = 1; id <= kOa12PresetCount; ++id) textRect(id, 90);
  state.SetItemsProcessed(state.iterations() * kOa12PresetCount);
}
BENCHMARK(BM_AllPresetsTurned);

void BM_Preset(benchmark::State &state, const char *name) {
  int id = 0;
  // Ids count from 1 while the table counts from 0, so entry 0 has id 1.
  for (int i = 0; i < kOa12PresetCount; ++i)
    if (std::strcmp(kOa12PresetShapes[i].name, name) == 0) id = i + 1;
  for (auto _ : state) textRect(id, 0);
}
BENCHMARK_CAPTURE(BM_Preset, gear9, "gear9");
BENCHMARK_CAPTURE(BM_Preset, roundRect, "roundRect");
BENCHMARK_CAPTURE(BM_Preset, rect, "rect");

}  // namespace

BENCHMARK_MAIN();
