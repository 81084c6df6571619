// A C++ host on the installed reference host: the recording host's table takes
// the document properties of a package, and every call it recorded is printed.
#include <cstdio>
#include <string>

#include "host_files.h"
#include "host_recorder.h"
#include "msox.h"
#include "pkg.h"

int main(int argc, char **argv) {
  std::string bytes;
  if (argc != 2 || !hostReadFile(argv[1], bytes)) {
    std::fprintf(stderr, "usage: install_recorder FILE\n");
    return 2;
  }
  const IOMEMORYSPEC spec = {bytes.data(), bytes.size(), argv[1]};
  HIOFILE source = nullptr;
  PKGPart *root = nullptr;
  if (IOOpen(&source, IO_OPEN_MEMORY, &spec, 0) != 0 || PKGInit(source, &root) != 0) {
    std::fprintf(stderr, "install_recorder: %s: not a package\n", argv[1]);
    if (source) source->close(source);
    return 1;
  }
  HostRecorder host;
  const int16_t status = MSOXPutDocPropsImp(root, nullptr, nullptr, host.table(), host.word1(), host.word2());
  std::printf("properties status %d, %zu calls, %zu violations\n%s", status, host.calls().size(),
              host.violations().size(), host.dump().c_str());
  PKGDeinit(root);
  source->close(source);
  return status != 0 || !host.violations().empty();
}
