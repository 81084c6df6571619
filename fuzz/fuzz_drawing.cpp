// Any bytes as a package driven through the reference host's package drivers
// the way qvdump reads it: a presentation's slides, else a workbook's sheet
// drawings, else a document's stories, each shape parsed and output to the
// recording host.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "host_driver.h"
#include "host_recorder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzzWithPackage(data, size, [](PKGPart *root) {
    HostRecorder host;
    host.setCallLimit(64);
    Oa12Context context{};
    if (Oa12InitFunc(&context, 1, host.table(), host.word1(), host.word2()) != 0) return;
    HostDriverObserver observer;
    int16_t status = HostDrivePresentation(root, &context, &observer);
    if (status == PKG_E_NOT_FOUND) status = HostDriveWorkbook(root, &context, &observer);
    if (status == PKG_E_NOT_FOUND) HostDriveDocument(root, &context, &observer);
    Oa12DeInit(&context);
  });
  return 0;
}
