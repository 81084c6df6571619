// Any bytes as a package driven through the reference host's package driver:
// every slide of a presentation, each shape parsed and output to the
// recording host, the way qvdump reads it.
#include <cstddef>
#include <cstdint>

#include "host_driver.h"
#include "host_recorder.h"
#include "pkg.h"
#include "ut_io.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  IOMEMORYSPEC spec = {data, size, "fuzz.pptx"};
  HIOFILE stream = nullptr;
  if (IOOpen(&stream, IO_OPEN_MEMORY, &spec, 0) != 0) return 0;
  PKGPart *root = nullptr;
  if (PKGInit(stream, &root) == 0) {
    HostRecorder host;
    Oa12Context context{};
    if (Oa12InitFunc(&context, 1, host.table(), host.word1(), host.word2()) == 0) {
      HostDriverObserver observer;
      HostDrivePresentation(root, &context, &observer);
      Oa12DeInit(&context);
    }
    PKGDeinit(root);
  }
  stream->close(stream);
  return 0;
}
