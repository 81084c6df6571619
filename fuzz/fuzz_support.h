// The fuzz input opened as a package for the package-level targets.
#ifndef QV_FUZZ_SUPPORT_H
#define QV_FUZZ_SUPPORT_H

#include <cstddef>
#include <cstdint>

#include "pkg.h"
#include "ut_io.h"

// Calls use(root) when the bytes open as a package, and closes it after.
template <class Use>
void fuzzWithPackage(const uint8_t *data, size_t size, Use use) {
  IOMEMORYSPEC spec = {data, size, "fuzz.zip"};
  HIOFILE stream = nullptr;
  if (IOOpen(&stream, IO_OPEN_MEMORY, &spec, 0) != 0) return;
  PKGPart *root = nullptr;
  if (PKGInit(stream, &root) == 0) {
    use(root);
    PKGDeinit(root);
  }
  stream->close(stream);
}

#endif
