// qvdump: prints what the library reports for an Office Open XML package.
#include <cstdio>
#include <cstring>
#include <string>

#include "dump_props.h"
#include "dump_shapes.h"
#include "fut.h"
#include "host_recorder.h"
#include "qvdump_package.h"

namespace {

void usage(FILE *out) {
  std::fprintf(out,
               "usage: qvdump [--trace] [--json] [--password PASSWORD] FILE\n"
               "       qvdump --version\n");
}

}  // namespace

// Exit status is 0 on success, 1 when the package cannot be opened, 2 for a bad command line.
int main(int argc, char **argv) {
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("%s\n", version);
    return 0;
  }
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    usage(stdout);
    return 0;
  }
  const char *password = nullptr, *path = nullptr;
  bool json = false, trace = false;
  for (int i = 1; i < argc; ++i) {
    // The next argument is taken as it stands, even if it starts with a dash; a trailing
    // --password with no value falls to the last branch.
    if (std::strcmp(argv[i], "--password") == 0 && i + 1 < argc) {
      password = argv[++i];
    } else if (std::strcmp(argv[i], "--json") == 0) {
      json = true;
    } else if (std::strcmp(argv[i], "--trace") == 0) {
      trace = true;
    } else if (argv[i][0] != '-' && path == nullptr) {
      path = argv[i];
    } else {
      // Dropping a path already accepted lets the one check after the loop catch every bad
      // argument: "a.docx b.docx" ends in usage.
      path = nullptr;
      break;
    }
  }
  if (path == nullptr) {
    usage(stderr);
    return 2;
  }
  QvPackage package;
  std::string why;
  // On failure qvOpenPackage has already closed what it opened.
  if (!qvOpenPackage(path, password, &package, &why)) {
    std::fprintf(stderr, "qvdump: %s: %s\n", path, why.c_str());
    return 1;
  }
  HostRecorder host;
  dumpDocProps(package.root, host.table(), host.word1(), host.word2(), json, stdout);
  dumpShapes(package.root, host, json, trace, stdout);
  // Printed last, since both dumps above use this recorder.
  if (trace) std::fputs(host.dump().c_str(), stdout);
  qvClosePackage(&package);
  return 0;
}
