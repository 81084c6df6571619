// Any bytes as a chart part: read on a reader slot of the context as a chart
// graphic frame's part, pre-read, then output through Oa12OutputShape with
// every HostBreak(10) answered 1, so that the output stops and resumes after
// every element, then destroyed.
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

// The bytes as the context's first reader slot, as the chart part of a frame.
bool openSlot(const uint8_t *data, size_t size, Oa12Context *c) {
  const IOMEMORYSPEC spec = {data, size, "chart1.xml"};
  HIOFILE stream = nullptr;
  if (IOOpen(&stream, IO_OPEN_MEMORY, &spec, 0) != 0) return false;
  void *slots = nullptr;
  bool ready = FUTAllocImp(&c->readerSlotsHandle, &slots, sizeof(Oa12ReaderSlot)) == 0;
  c->readerSlots = static_cast<Oa12ReaderSlot *>(slots);
  if (ready) {
    std::memset(c->readerSlots, 0, sizeof(Oa12ReaderSlot));
    c->readerSlotCount = 1;
    c->readerSlotCursor = 1;
    Oa12ReaderSlot &slot = c->readerSlots[0];
    ready = UTXMLInit(&slot.reader, stream) == 0;
    if (ready) ready = Oa12AddTagMaps(&slot.reader) == 0 && UTXMLGetStateInfo(&slot.reader, &slot.startState) == 0;
  }
  stream->close(stream);
  return ready;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  HostRecorder host;
  host.setBreakAnswer(HOST_BREAK_MAY_STOP, 1);
  Oa12Context context{};
  if (Oa12InitFunc(&context, 1, host.table(), host.word1(), host.word2()) != 0) return 0;
  if (openSlot(data, size, &context)) {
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
  // The slot holds no package part: its reader is ended here.
  if (context.readerSlots != nullptr && context.readerSlotCount > 0) UTXMLDeInit(&context.readerSlots[0].reader);
  Oa12DeInit(&context);
  return 0;
}
