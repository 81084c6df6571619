// Any bytes as a package whose document properties are reported to the
// recording host.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "host_recorder.h"
#include "msox.h"

namespace {

int32_t ignore(uint16_t, const MSOXPropInfo *, void *) {
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzzWithPackage(data, size, [](PKGPart *root) {
    HostRecorder host;
    host.setCallLimit(64);
    MSOXPutDocPropsImp(root, ignore, nullptr, host.table(), host.word1(), host.word2());
  });
  return 0;
}
