// qvdump: prints what the library reports for an Office Open XML package.
#include <cstdio>
#include <cstring>
#include <string>

#include "fut.h"
#include "host_files.h"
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
  if (argc != 2 || argv[1][0] == '-') {
    usage(stderr);
    return 2;
  }
  std::string bytes;
  if (!hostReadFile(argv[1], bytes)) {
    std::fprintf(stderr, "qvdump: %s: cannot read the file\n", argv[1]);
    return 1;
  }
  QvPackage package;
  std::string why;
  if (!qvOpenPackage(bytes, &package, &why)) {
    std::fprintf(stderr, "qvdump: %s: cannot open the package: %s\n", argv[1], why.c_str());
    return 1;
  }
  std::printf("%s\n%s: %zu bytes\n", version, argv[1], bytes.size());
  qvClosePackage(&package);
  return 0;
}
