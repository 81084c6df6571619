#include <cstring>

#include "fut_store.h"
#include "oa12_chart_ids.h"
#include "oa12_chart_internal.h"
#include "oa12_steps.h"

namespace {

constexpr uint16_t kNoMemory = 30;
constexpr uint16_t kLockFailed = 13;
constexpr int16_t kRecordLockFailed = 257;
constexpr int16_t kNothingStored = 25;
constexpr int16_t kParseLockFailed = -102;
// A level that holds another chart's record already.
constexpr int16_t kLevelTaken = 15;

// One saved array of the record: its block, its locked address, its size in
// use and its room, in items of `item` bytes.
struct ChartArray {
  SYSHANDLE *handle;
  void **address;
  uint16_t Oa12Context::*var;
  uint32_t item;
  uint32_t count;
  void (*setCounts)(Oa12ChartRecord &, uint32_t count, uint32_t capacity);
};

// The four arrays in the order they are stored and brought back.
void chartArrays(Oa12ChartRecord &r, ChartArray out[4]) {
  out[0] = {&r.groupsHandle,
            reinterpret_cast<void **>(&r.groups),
            &Oa12Context::chartGroupsVar,
            uint32_t(sizeof(Oa12ChartGroupRecord)),
            r.groupCount,
            [](Oa12ChartRecord &a, uint32_t n, uint32_t room) {
              a.groupCount = static_cast<uint16_t>(n);
              a.groupCapacity = static_cast<uint16_t>(room);
              if (a.currentGroup > a.groupCount) a.currentGroup = a.groupCount;
              if (a.groupsStarted > a.groupCount) a.groupsStarted = a.groupCount;
            }};
  out[1] = {&r.textBuffer.handle,
            reinterpret_cast<void **>(&r.textBuffer.units),
            &Oa12Context::chartTextVar,
            uint32_t(sizeof(uint16_t)),
            r.textBuffer.used,
            [](Oa12ChartRecord &a, uint32_t n, uint32_t room) {
              a.textBuffer.used = n;
              a.textBuffer.capacity = room;
              if (a.preReadTextUsed > n) a.preReadTextUsed = n;
            }};
  out[2] = {&r.seriesNamePoints.handle,
            reinterpret_cast<void **>(&r.seriesNamePoints.points),
            &Oa12Context::chartStringsVar,
            uint32_t(sizeof(Oa12ChartStringPoint)),
            r.seriesNamePoints.count,
            [](Oa12ChartRecord &a, uint32_t n, uint32_t room) {
              a.seriesNamePoints.count = n;
              a.seriesNamePoints.capacity = room;
              if (a.seriesNamePoints.sortedCount > n) a.seriesNamePoints.sortedCount = 0;
            }};
  out[3] = {&r.categoriesHandle,
            reinterpret_cast<void **>(&r.categories),
            &Oa12Context::chartCategoriesVar,
            uint32_t(sizeof(Oa12ChartCategoryCell)),
            r.categoryCount,
            [](Oa12ChartRecord &a, uint32_t n, uint32_t room) {
              a.categoryCount = static_cast<uint16_t>(n);
              a.categoryCapacity = static_cast<uint16_t>(room);
            }};
}

void freeArrays(Oa12ChartRecord &r) {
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

extern "C" int16_t Oa12ChartParseTag(XmlTagRecord *tag, UTXMLReader *reader, Oa12Shape *s, Oa12Context *c) {
  if (!s || !s->kindBlock || s->shapeKind != OA12_KIND_CHART) return 0;
  Oa12ChartRecord *r = oa12ChartLock(s);
  if (!r) return kParseLockFailed;
  if (!tag || !c) {
    SYSNativeUnlock(s->kindBlock);
    return 0;
  }
  // The tag stack is the host's: whatever the chart readers leave on it is
  // dropped, so that the host's walk pops its own elements next.
  O12TagStack *stack = &c->tagStack;
  const int32_t depth = O12TagStackDepth(stack);
  int16_t status = 0;
  if (tag->namespaceGroup == kOa12GroupChart && tag->elementId == kChartTagChart && !Oa12IsEndTag(*tag)) {
    Oa12ChartOutputContext output;
    Oa12ChartInitOutputContext(&output, s, r, c, &c->hostTable);
    status = Oa12ChartParseElement(tag, reader, &output);
    Oa12ChartReleaseOutputContext(&output);
    O12TagStackTruncate(stack, depth);
  } else if (!Oa12IsEndTag(*tag)) {
    // Nothing but the chart reference is read in a graphic frame; the element
    // the caller pushed is skipped and popped.
    status = O12SkipTag(reader, stack);
    if (status != 0) O12TagStackTruncate(stack, depth - 1);
  }
  SYSNativeUnlock(s->kindBlock);
  return status;
}

extern "C" int16_t Oa12ChartSaveData(Oa12Shape *s, uint16_t level, Oa12Context *c) {
  if (!s || !s->kindBlock) return 0;
  Oa12ChartRecord *r = oa12ChartLock(s);
  if (!r) return kRecordLockFailed;
  // The record goes first: at a level that holds another chart's record
  // already nothing is stored and nothing leaves this one.
  const uint16_t groupRoom = r->groupCapacity, categoryRoom = r->categoryCapacity;
  const uint32_t textRoom = r->textBuffer.capacity, pointRoom = r->seriesNamePoints.capacity;
  r->groupCapacity = r->groupCount;
  r->categoryCapacity = r->categoryCount;
  r->textBuffer.capacity = r->textBuffer.used;
  r->seriesNamePoints.capacity = r->seriesNamePoints.count;
  r->savedFrom = s->kindBlock;
  SYSNativeUnlock(s->kindBlock);
  bool saved = false;
  const int16_t status = futSaveDynamicVar(&c->store, c->chartRecordVar, level, s->kindBlock, sizeof *r, &saved);
  r = oa12ChartLock(s);
  if (!r) return kRecordLockFailed;
  if (status != 0 || !saved) {
    r->groupCapacity = groupRoom;
    r->categoryCapacity = categoryRoom;
    r->textBuffer.capacity = textRoom;
    r->seriesNamePoints.capacity = pointRoom;
    SYSNativeUnlock(s->kindBlock);
    return status != 0 ? status : kLevelTaken;
  }
  ChartArray arrays[4];
  chartArrays(*r, arrays);
  for (ChartArray &a : arrays) {
    if (!*a.handle) continue;
    bool taken = false;
    futSaveDynamicVar(&c->store, c->*a.var, level, *a.handle, a.count * a.item, &taken);
    // The array leaves the record only once the store holds a copy of it.
    if (taken) FUTFreeImp(a.handle, a.address);
  }
  SYSNativeUnlock(s->kindBlock);
  return 0;
}

extern "C" int16_t Oa12ChartRestoreData(Oa12Shape *s, uint16_t level, Oa12Context *c) {
  if (!s) return 0;
  // Restored into a block of its own: the record in place is replaced only
  // when its own snapshot comes back.
  SYSHANDLE block = 0;
  uint32_t size = 0;
  int16_t status = futRestoreDynamicVar(&c->store, c->chartRecordVar, level, &block, &size);
  if (status != 0) return status;
  if (!block) return kNothingStored;
  auto *r = static_cast<Oa12ChartRecord *>(SYSNativeLock(block));
  if (!r || size < sizeof *r) {
    if (r) SYSNativeUnlock(block);
    SYSNativeFree(block);
    return r ? kNothingStored : kRecordLockFailed;
  }
  if (s->kindBlock && s->shapeKind == OA12_KIND_CHART && r->savedFrom != s->kindBlock) {
    // Another chart's record: this shape keeps its own.
    SYSNativeUnlock(block);
    SYSNativeFree(block);
    return kNothingStored;
  }
  // The block in place goes by the kind it was made for.
  if (s->kindBlock) oa12DestroyKindBlock(s);
  s->kindBlock = block;
  r->savedFrom = block;
  ChartArray arrays[4];
  chartArrays(*r, arrays);
  for (ChartArray &a : arrays) {
    // The handles stored with the record named blocks of the record as it was
    // then; only the arrays stored at this level belong to it now.
    *a.handle = 0;
    *a.address = nullptr;
    uint32_t bytes = 0;
    status = futRestoreDynamicVar(&c->store, c->*a.var, level, a.handle, &bytes);
    if (*a.handle) *a.address = SYSNativeLock(*a.handle);
    if (!*a.address) {
      FUTFreeImp(a.handle, a.address);
      bytes = 0;
    }
    const uint32_t room = bytes / a.item;
    a.setCounts(*r, a.count < room ? a.count : room, room);
  }
  SYSNativeUnlock(block);
  s->shapeKind = OA12_KIND_CHART;
  return status;
}

extern "C" void Oa12ChartDestroy(Oa12Shape *s) {
  Oa12ChartRecord *r = oa12ChartLock(s);
  if (!r) return;
  freeArrays(*r);
  SYSNativeUnlock(s->kindBlock);
}
