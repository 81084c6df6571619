#include <cstring>

#include "fut_store.h"
#include "oa12_chart.h"
#include "oa12_context_access.h"
#include "oa12_steps.h"

namespace {

constexpr uint16_t kNoMemory = 30;
constexpr uint16_t kLockFailed = 13;
constexpr int16_t kNoChart = 15;
constexpr int16_t kRecordLockFailed = 257;
constexpr int16_t kNothingStored = 25;
constexpr int16_t kParseLockFailed = -102;

constexpr uint32_t kBreakMayStop = HOST_BREAK_MAY_STOP;
constexpr uint32_t kObjectRecordSize = 196;
constexpr uint32_t kPlacementSize = 188;

// The chart record of a shape, locked, or null when there is none.
Oa12ChartRecord *lockChart(const Oa12Shape *s) {
  if (!s || !s->kindBlock) return nullptr;
  return static_cast<Oa12ChartRecord *>(SYSNativeLock(s->kindBlock));
}

// The chart record of a shape that names its chart part, locked, or null
// (then nothing stays locked): without a part there is no chart object.
Oa12ChartRecord *lockPlacedChart(const Oa12Shape *s) {
  Oa12ChartRecord *r = lockChart(s);
  if (r && r->chartPartSlot < 0) {
    SYSNativeUnlock(s->kindBlock);
    return nullptr;
  }
  return r;
}

// One saved array of the record: its block, its locked address and its size.
struct ChartArray {
  SYSHANDLE *handle;
  void **address;
  uint16_t Oa12Context::*var;
  uint32_t bytes;
};

// The four arrays in the order they are stored and brought back.
void chartArrays(Oa12ChartRecord &r, ChartArray out[4]) {
  out[0] = {&r.groupsHandle, reinterpret_cast<void **>(&r.groups), &Oa12Context::chartGroupsVar,
            uint32_t(r.groupCount) * uint32_t(sizeof(Oa12ChartGroupRecord))};
  out[1] = {&r.textBuffer.handle, reinterpret_cast<void **>(&r.textBuffer.units), &Oa12Context::chartTextVar,
            r.textBuffer.used * uint32_t(sizeof(uint16_t))};
  out[2] = {&r.seriesNamePoints.handle, reinterpret_cast<void **>(&r.seriesNamePoints.points),
            &Oa12Context::chartStringsVar, r.seriesNamePoints.count * uint32_t(sizeof(Oa12ChartStringPoint))};
  out[3] = {&r.categoriesHandle, reinterpret_cast<void **>(&r.categories), &Oa12Context::chartCategoriesVar,
            uint32_t(r.categoryCount) * uint32_t(sizeof(Oa12ChartCategoryCell))};
}

// Frees the array blocks of a record; the text bodies of its groups are
// shared with the copies the store keeps and stay.
void freeArrayBlocks(Oa12ChartRecord &r) {
  ChartArray arrays[4];
  chartArrays(r, arrays);
  for (ChartArray &a : arrays) FUTFreeImp(a.handle, a.address);
}

}  // namespace

extern "C" uint16_t Oa12ChartCreate(Oa12Shape *s) {
  if (s->kindBlock) return 0;
  SYSHANDLE block = SYSNativeAlloc(sizeof(Oa12ChartRecord));
  if (!block) return kNoMemory;
  auto *r = static_cast<Oa12ChartRecord *>(SYSNativeLock(block));
  if (!r) {
    SYSNativeFree(block);
    return kLockFailed;
  }
  std::memset(r, 0, sizeof *r);
  r->chartPartSlot = -1;
  r->defaultTextStyleId = 0xFFFFFFFFu;
  r->userShapesSlot = -1;
  SYSNativeUnlock(block);
  s->kindBlock = block;
  return 0;
}

// Until the chart readers exist, an element is consumed with its content.
extern "C" int16_t Oa12ChartParseTag(XmlTagRecord *, UTXMLReader *reader, Oa12Shape *s, Oa12Context *c) {
  if (!s || !s->kindBlock || s->shapeKind != OA12_KIND_CHART) return 0;
  if (!lockChart(s)) return kParseLockFailed;
  const int16_t status = O12SkipTag(reader, &c->tagStack);
  SYSNativeUnlock(s->kindBlock);
  return status;
}

extern "C" uint16_t Oa12ChartStart(Oa12Shape *s, Oa12Context *c, HostFunctionTable *t) {
  Oa12ChartRecord *r = lockPlacedChart(s);
  if (!r) return kNoChart;
  r->currentGroup = 0;
  r->outputFlags = OA12_CHART_OUT_DEFINE_STYLE;
  // Each output records its own categories, with number formats of its own
  // objects, after the texts of the pre-read.
  r->categoryCount = 0;
  if (r->preReadTextUsed < r->textBuffer.used) r->textBuffer.used = r->preReadTextUsed;
  r->frame = s->xfrm;
  if (!s->twipsFlag) {
    r->frame.offX = oa12EmuToTwips(s->xfrm.offX);
    r->frame.offY = oa12EmuToTwips(s->xfrm.offY);
    r->frame.extCx = static_cast<uint32_t>(oa12EmuToTwips(s->xfrm.extCx));
    r->frame.extCy = static_cast<uint32_t>(oa12EmuToTwips(s->xfrm.extCy));
  }
  r->chartObjectId = c->nextObjectId++;
  t->HostBeginRecord(OA12_CHART_OBJECT, r->chartObjectId, nullptr, c->hostWord1, c->hostWord2);
  SYSNativeUnlock(s->kindBlock);
  return 0;
}

// Until the chart part is read, the content of a chart is its groups: after
// each one the host may stop the output, which resumes with the next group.
extern "C" int16_t Oa12ChartOutput(Oa12Shape *s, Oa12Context *c, HostFunctionTable *t) {
  Oa12ChartRecord *r = lockPlacedChart(s);
  if (!r) return kNoChart;
  while (r->currentGroup < r->groupCount) {
    r->currentGroup++;
    if (!(c->options & OA12_OPT_NO_SUSPEND) && t->HostBreak(kBreakMayStop, 0, c->hostWord1, c->hostWord2) == 1) {
      c->outputState = OA12_OUTPUT_SUSPENDED;
      break;
    }
  }
  SYSNativeUnlock(s->kindBlock);
  return 0;
}

extern "C" uint16_t Oa12ChartFinish(Oa12Shape *s, Oa12Context *c, HostFunctionTable *t) {
  uint32_t object[kObjectRecordSize / 4] = {};
  int32_t placement[kPlacementSize / 4] = {};
  object[kObjectRecordSize / 4 - 1] = 0xFFFFFFFFu;
  Oa12ChartRecord *r = lockPlacedChart(s);
  if (!r) return kNoChart;
  const Oa12Xfrm &at = s->twipsFlag ? s->xfrm : r->frame;
  placement[0] = 1;
  placement[1] = 2;
  placement[2] = at.offX;
  placement[3] = at.offY;
  placement[18] = 24;
  placement[19] = static_cast<int32_t>(at.extCx);
  placement[20] = static_cast<int32_t>(at.extCy);
  t->HostBreak(HOST_BREAK_OBJECT, 0, c->hostWord1, c->hostWord2);
  t->HostEndRecord(OA12_CHART_OBJECT, r->chartObjectId, c->hostWord1, c->hostWord2);
  const uint32_t id = c->nextObjectId++;
  t->HostBeginRecord(OA12_IMAGE_OBJECT, id, nullptr, c->hostWord1, c->hostWord2);
  t->HostPutObjectRecord(object, c->hostWord1, c->hostWord2);
  t->HostEndRecord(OA12_IMAGE_OBJECT, id, c->hostWord1, c->hostWord2);
  t->HostPlaceObject(0, id, placement, c->hostWord1, c->hostWord2);
  SYSNativeUnlock(s->kindBlock);
  return 0;
}

extern "C" int16_t Oa12ChartSaveData(Oa12Shape *s, uint16_t level, Oa12Context *c) {
  if (!s || !s->kindBlock) return 0;
  Oa12ChartRecord *r = lockChart(s);
  if (!r) return kRecordLockFailed;
  ChartArray arrays[4];
  chartArrays(*r, arrays);
  for (ChartArray &a : arrays) {
    if (!*a.handle) continue;
    bool saved = false;
    futSaveDynamicVar(&c->store, c->*a.var, level, *a.handle, a.bytes, &saved);
    // The array leaves the record only once the store holds a copy of it.
    if (!saved) continue;
    FUTFreeImp(a.handle, a.address);
  }
  // What comes back from the store holds exactly the saved part of each array.
  if (!r->groupsHandle) r->groupCapacity = r->groupCount;
  if (!r->textBuffer.handle) r->textBuffer.capacity = r->textBuffer.used;
  if (!r->seriesNamePoints.handle) r->seriesNamePoints.capacity = r->seriesNamePoints.count;
  if (!r->categoriesHandle) r->categoryCapacity = r->categoryCount;
  SYSNativeUnlock(s->kindBlock);
  return FUTSaveDynamicVar(&c->store, c->chartRecordVar, level, s->kindBlock, sizeof(Oa12ChartRecord));
}

extern "C" int16_t Oa12ChartRestoreData(Oa12Shape *s, uint16_t level, Oa12Context *c) {
  if (!s) return 0;
  // Restored into a block of its own: the record in place is replaced only
  // when one comes back.
  SYSHANDLE block = 0;
  int16_t status = FUTRestoreDynamicVar(&c->store, c->chartRecordVar, level, &block);
  if (status != 0) return status;
  if (!block) return kNothingStored;
  auto *r = static_cast<Oa12ChartRecord *>(SYSNativeLock(block));
  if (!r) {
    SYSNativeFree(block);
    return kRecordLockFailed;
  }
  if (Oa12ChartRecord *old = lockChart(s)) {
    freeArrayBlocks(*old);
    SYSNativeUnlock(s->kindBlock);
  }
  SYSNativeFree(s->kindBlock);
  s->kindBlock = block;
  ChartArray arrays[4];
  chartArrays(*r, arrays);
  for (ChartArray &a : arrays) {
    // The handles stored with the record named blocks of the record as it was
    // then; only the arrays stored at this level belong to it now.
    *a.handle = 0;
    *a.address = nullptr;
    status = FUTRestoreDynamicVar(&c->store, c->*a.var, level, a.handle);
    if (*a.handle) *a.address = SYSNativeLock(*a.handle);
  }
  SYSNativeUnlock(block);
  s->shapeKind = OA12_KIND_CHART;
  return status;
}

extern "C" void Oa12ChartDestroy(Oa12Shape *s) {
  Oa12ChartRecord *r = lockChart(s);
  if (!r) return;
  FUTFreeImp(&r->categoriesHandle, reinterpret_cast<void **>(&r->categories));
  for (uint16_t i = 0; r->groups && i < r->groupCount; ++i) Oa12DestroyTextData(&r->groups[i].textBody);
  FUTFreeImp(&r->groupsHandle, reinterpret_cast<void **>(&r->groups));
  FUTFreeImp(&r->seriesNamePoints.handle, reinterpret_cast<void **>(&r->seriesNamePoints.points));
  FUTFreeImp(&r->textBuffer.handle, reinterpret_cast<void **>(&r->textBuffer.units));
  SYSNativeUnlock(s->kindBlock);
}
