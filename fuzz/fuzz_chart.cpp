// Any bytes as a chart part: read on a reader slot of the context as a chart
// graphic frame's part, pre-read, then output through Oa12OutputShape with
// every HostBreak(10) answered 1, so that the output stops and resumes after
// every element, then destroyed. Bytes after a first NUL are the chart's
// user-shapes part, on a second slot.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "host_recorder.h"
#include "oa12_chart_internal.h"
#include "oa12_shape.h"
#include "runtime.h"

namespace {

// A shape whose output never reports done must not keep the fuzzer here.
constexpr int kMaxOutputCalls = 1 << 16;

// The bytes as reader slot `index` of the context (the slots before it
// exist already).
bool openSlot(const uint8_t *data, size_t size, uint32_t index, Oa12Context *c) {
  const IOMEMORYSPEC spec = {data, size, index == 0 ? "chart1.xml" : "drawing1.xml"};
  HIOFILE stream = nullptr;
  if (IOOpen(&stream, IO_OPEN_MEMORY, &spec, 0) != 0) return false;
  void *slots = c->readerSlots;
  bool ready = FUTAllocImp(&c->readerSlotsHandle, &slots, (index + 1) * sizeof(Oa12ReaderSlot)) == 0;
  c->readerSlots = static_cast<Oa12ReaderSlot *>(slots);
  if (ready) {
    std::memset(&c->readerSlots[index], 0, sizeof(Oa12ReaderSlot));
    c->readerSlotCount = static_cast<int32_t>(index + 1);
    c->readerSlotCursor = static_cast<int32_t>(index + 1);
    Oa12ReaderSlot &slot = c->readerSlots[index];
    ready = UTXMLInit(&slot.reader, stream) == 0;
    if (ready) ready = Oa12AddTagMaps(&slot.reader) == 0 && UTXMLGetStateInfo(&slot.reader, &slot.startState) == 0;
    if (!ready) slot.openStatus = 1;
  }
  stream->close(stream);
  return ready;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  HostRecorder host;
  host.setCallLimit(64);
  host.setBreakAnswer(HOST_BREAK_MAY_STOP, 1);
  Oa12Context context{};
  if (Oa12InitFunc(&context, 1, host.table(), host.word1(), host.word2()) != 0) return 0;
  const uint8_t *nul = size ? static_cast<const uint8_t *>(std::memchr(data, 0, size)) : nullptr;
  const size_t chartSize = nul ? static_cast<size_t>(nul - data) : size;
  const bool drawing = nul && openSlot(data, chartSize, 0, &context) &&
                       openSlot(nul + 1, size - chartSize - 1, 1, &context);
  if (drawing || (!nul && openSlot(data, size, 0, &context))) {
    Oa12Shape shape{};
    shape.shapeKind = OA12_KIND_CHART;
    shape.xfrm.extCx = 635 * 8000;
    shape.xfrm.extCy = 635 * 6000;
    if (Oa12ChartCreate(&shape) == 0) {
      auto *record = static_cast<Oa12ChartRecord *>(SYSNativeLock(shape.kindBlock));
      if (record != nullptr) {
        record->chartPartSlot = 0;
        Oa12ChartOutputContext output;
        Oa12ChartInitOutputContext(&output, &shape, record, &context, &context.hostTable);
        const int16_t status = oa12ChartPreRead(&output);
        if (drawing) record->userShapesSlot = 1;
        Oa12ChartReleaseOutputContext(&output);
        SYSNativeUnlock(shape.kindBlock);
        if (status == 0) {
          uint16_t done = 0;
          for (int call = 0; call < kMaxOutputCalls && done == 0; ++call) Oa12OutputShape(&done, &shape, &context);
        }
      }
    }
    Oa12DestroyShape(&shape);
  }
  // The slots hold no package part: their readers are ended here.
  for (int32_t i = 0; context.readerSlots != nullptr && i < context.readerSlotCount; ++i)
    UTXMLDeInit(&context.readerSlots[i].reader);
  Oa12DeInit(&context);
  return 0;
}
