// Any bytes as an XMP packet, reported to the recording host.
#include <cstddef>
#include <cstdint>

#include "host_recorder.h"
#include "ut_io.h"
#include "xmps.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  IOMEMORYSPEC spec = {data, size, "fuzz.xmp"};
  HIOFILE stream = nullptr;
  if (IOOpen(&stream, IO_OPEN_MEMORY, &spec, 0) != 0) return 0;
  HostRecorder host;
  host.setCallLimit(64);
  XMPSPutDocPropsImp(stream, host.table(), host.word1(), host.word2());
  stream->close(stream);
  return 0;
}
