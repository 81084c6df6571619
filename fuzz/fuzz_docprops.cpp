// Any bytes as a package whose document properties are reported to the
// recording host.
#include <cstddef>
#include <cstdint>

#include "host_recorder.h"
#include "msox.h"
#include "pkg.h"
#include "ut_io.h"

namespace {

int32_t ignore(uint16_t, const MSOXPropInfo *, void *) {
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  IOMEMORYSPEC spec = {data, size, "fuzz.zip"};
  HIOFILE stream = nullptr;
  if (IOOpen(&stream, IO_OPEN_MEMORY, &spec, 0) != 0) return 0;
  PKGPart *root = nullptr;
  if (PKGInit(stream, &root) == 0) {
    HostRecorder host;
    MSOXPutDocPropsImp(root, ignore, nullptr, host.table(), host.word1(), host.word2());
    PKGDeinit(root);
  }
  stream->close(stream);
  return 0;
}
