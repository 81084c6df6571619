// qvdump: prints what the library reports for an Office Open XML package.
#include <cstdio>
#include <cstring>
#include <string>

#include "dump_props.h"
#include "fut.h"
#include "host_files.h"
#include "host_recorder.h"
#include "qvdump_package.h"

namespace {

void usage(FILE *out) {
  std::fprintf(out,
               "usage: qvdump [--trace] [--json] [--password PASSWORD] FILE\n"
               "       qvdump --version\n");
}

}  // namespace

int main(int argc, char **argv) {
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("%s\n", version);
    return 0;
  }
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    usage(stdout);
    return 0;
  }
  bool json = false, trace = false;
  const char *file = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--json") == 0) {
      json = true;
    } else if (std::strcmp(argv[i], "--trace") == 0) {
      trace = true;
    } else if (argv[i][0] != '-' && file == nullptr) {
      file = argv[i];
    } else {
      usage(stderr);
      return 2;
    }
  }
  if (file == nullptr) {
    usage(stderr);
    return 2;
  }
  std::string bytes;
  if (!hostReadFile(file, bytes)) {
    std::fprintf(stderr, "qvdump: %s: cannot read the file\n", file);
    return 1;
  }
  QvPackage package;
  std::string why;
  if (!qvOpenPackage(bytes, &package, &why)) {
    std::fprintf(stderr, "qvdump: %s: cannot open the package: %s\n", file, why.c_str());
    return 1;
  }
  if (!json) std::printf("%s\n%s: %zu bytes\n", version, file, bytes.size());
  HostRecorder host;
  dumpDocProps(package.root, host.table(), host.word1(), host.word2(), json, stdout);
  if (trace) std::fputs(host.dump().c_str(), stdout);
  qvClosePackage(&package);
  return 0;
}
