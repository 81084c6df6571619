/*
 * Manages the lifetime of shapes and groups kept in growable arrays, and moves a shape's state to
 * and from the context. Destruction frees the contents of each element first and the array storage
 * last. What a shape's kind block holds depends on shapeKind, so the two must change together.
 * Save writes kind, flags and transform into the context's shape frame and restore reads them
 * back; charts alone carry further data, which the chart code saves and restores.
 */
#include "oa12_shape.h"

#include <cstring>

#include "oa12_chart.h"
#include "oa12_parse.h"
#include "oa12_steps.h"

namespace {

constexpr int16_t kGrowthFailed = 30;
constexpr int16_t kNotAChart = 50;
constexpr int16_t kNothingRestored = 25;

void destroyPaths(Oa12Array &list) {
  auto *paths = static_cast<Oa12Path *>(list.items);
  for (uint32_t i = 0; paths && i < list.count; ++i) {
    FUTArrayFree(&paths[i].commands);
    Oa12DestroyPointList(&paths[i].points);
    paths[i].valid = 0;
  }
  FUTArrayFree(&list);
}

}  // namespace

// shapeKind picks the destroyer, so this must run before the kind is changed or the shape is
// zeroed.
void oa12DestroyKindBlock(Oa12Shape *shape) {
  Oa12Shape &s = *shape;
  if (s.shapeKind == OA12_KIND_CHART) {
    Oa12ChartDestroy(&s);
  } else if (s.shapeKind == OA12_KIND_TABLE || s.shapeKind == OA12_KIND_DIAGRAM) {
    // A block that cannot be locked is freed without what it holds.
    if (void *block = SYSNativeLock(s.kindBlock)) {
      if (s.shapeKind == OA12_KIND_TABLE)
        oa12DestroyTableContent(block);
      else
        Oa12DestroyDiagram(static_cast<Oa12DiagramRecord *>(block));
      SYSNativeUnlock(s.kindBlock);
    }
  }
  SYSNativeFree(s.kindBlock);
  // Oa12DestroyShape tests this handle, so clearing it keeps a later destroy from freeing the
  // block again.
  s.kindBlock = 0;
}

namespace {

// The kind, flags and the ten transform words travel through the context's
// frame, as stored (EMU unless the shape holds its group's child coordinates).
void *frameTransform(Oa12Context &c) {
  return &c.shapeFrame.frameXfrmFlags;
}
static_assert(sizeof(Oa12Xfrm) == 10 * sizeof(uint32_t), "ten transform words");
// The copies in save and restore go by position from frameXfrmFlags: nine words to the start of
// the last field, plus that field, make ten. Keep the fields of both structures in the same order.
static_assert(offsetof(Oa12ShapeFrame, frameChildHeight) - offsetof(Oa12ShapeFrame, frameXfrmFlags) ==
                  9 * sizeof(uint32_t),
              "the frame holds the ten transform words");

}  // namespace

extern "C" void Oa12DestroyShape(Oa12Shape *s) {
  Oa12DestroyFill(&s->fill);
  Oa12DestroyFill(&s->line.lineFill);
  Oa12DestroyHyperlink(&s->hyperlink);
  Oa12DestroyFill(&s->pictureFill);
  Oa12DestroyAVList(&s->adjustList);
  destroyPaths(s->pathList);
  Oa12DestroyTextData(&s->textBody);
  Oa12DestroyVideo(&s->video);
  SYSNativeFree(s->descrHandle);
  SYSNativeFree(s->nameHandle);
  if (s->kindBlock) oa12DestroyKindBlock(s);
  // Zeroing comes last because the calls above still need the handles and shapeKind.
  std::memset(s, 0, sizeof *s);
}

extern "C" void Oa12DestroyShapeList(Oa12Array *list) {
  auto *shapes = static_cast<Oa12Shape *>(FUTArrayElements(list));
  for (uint32_t i = 0; shapes && i < list->count; ++i) Oa12DestroyShape(&shapes[i]);
  FUTArrayFree(list);
}

// The copy is bitwise, so the entry shares the handles of the caller's shape. After success the
// list frees them through Oa12DestroyShapeList, and the caller must not destroy its copy too. On
// failure nothing was copied and the caller still holds them.
extern "C" int16_t Oa12AddShape(Oa12Array *list, Oa12Shape *shape) {
  void *entry = nullptr;
  if (FUTArrayAppend(list, sizeof(Oa12Shape), &entry) != 0) return kGrowthFailed;
  std::memcpy(entry, shape, sizeof(Oa12Shape));
  return 0;
}

extern "C" int16_t Oa12AddGroup(Oa12Array *list) {
  return FUTArrayAppend(list, sizeof(Oa12Group), nullptr) == 0 ? 0 : kGrowthFailed;
}

extern "C" void Oa12DestroyGroupList(Oa12Array *list) {
  auto *groups = static_cast<Oa12Group *>(FUTArrayElements(list));
  for (uint32_t i = 0; groups && i < list->count; ++i) {
    SYSNativeFree(groups[i].buffers[0]);
    SYSNativeFree(groups[i].buffers[1]);
    Oa12DestroyFill(&groups[i].fill);
  }
  FUTArrayFree(list);
}

// The frame is filled for every kind; the status 50 only says that no chart data was saved.
extern "C" int16_t Oa12SaveShape(Oa12Shape *s, uint16_t level, Oa12Context *c) {
  c->shapeFrame.frameKind = s->shapeKind;
  c->shapeFrame.frameFlags = s->shapeFlags;
  std::memcpy(frameTransform(*c), &s->xfrm, sizeof s->xfrm);
  return s->shapeKind == OA12_KIND_CHART ? Oa12ChartSaveData(s, level, c) : kNotAChart;
}

extern "C" int16_t Oa12RestoreShape(Oa12Shape *s, uint16_t level, Oa12Context *c) {
  s->shapeFlags = c->shapeFrame.frameFlags;
  std::memcpy(&s->xfrm, frameTransform(*c), sizeof s->xfrm);
  if (c->shapeFrame.frameKind != OA12_KIND_CHART) {
    s->shapeKind = c->shapeFrame.frameKind;
    // Kind, flags and transform are already back at this point; 25 reports that no chart record
    // was restored.
    return kNothingRestored;
  }
  // The chart restore frees a block of another kind by the kind it still
  // carries; when no record comes back, a block of another kind keeps its kind.
  const int16_t status = Oa12ChartRestoreData(s, level, c);
  // With no block, the shape becomes a chart even if the restore failed, since no destroyer
  // depends on the old kind.
  if (s->kindBlock == 0 || status == 0) s->shapeKind = OA12_KIND_CHART;
  return status;
}
