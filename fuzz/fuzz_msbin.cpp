// Any bytes as a legacy binary record stream: its fonts defined, then its
// text output with those fonts, to the recording host.
#include <cstddef>
#include <cstdint>

#include "host_recorder.h"
#include "msbin.h"
#include "ut_io.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  IOMEMORYSPEC spec = {data, size, "fuzz.bin"};
  HIOFILE stream = nullptr;
  if (IOOpen(&stream, IO_OPEN_MEMORY, &spec, 0) != 0) return 0;
  HostRecorder host;
  host.setCallLimit(64);
  LegacyDocTextInfo info{};
  MSBINCreateLegacyDocTextInfoImp(stream, &info, host.table(), host.word1(), host.word2());
  for (uint32_t i = 0; i < 8; ++i) info.schemeColor[i] = 0x10101u * (i + 1);
  MSBINOutputTextDataImp(stream, &info, host.table(), host.word1(), host.word2());
  MSBINDestroyLegacyDocTextInfo(&info);
  stream->close(stream);
  return 0;
}
