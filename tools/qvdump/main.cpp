// qvdump: prints what the library reports for an Office Open XML package.
#include <cstdio>
#include <cstring>
#include <string>

#include "dump_props.h"
#include "dump_shapes.h"
#include "fut.h"
#include "host_files.h"
#include "host_recorder.h"
#include "o12.h"
#include "qvdump_package.h"

namespace {

void usage(FILE *out) {
  std::fprintf(out,
               "usage: qvdump [--trace] [--json] [--password PASSWORD] FILE\n"
               "       qvdump --version\n");
}

// An encrypted package (a compound file) is decrypted into `bytes`; the
// prompt is answered once with the given password and then cancelled, so a
// wrong password ends the run. False, with the reason told, when it cannot be
// decrypted.
bool decryptIfEncrypted(const char *path, const char *password, std::string &bytes) {
  const IOMEMORYSPEC spec = {bytes.data(), bytes.size(), path};
  HIOFILE source = nullptr;
  if (IOOpen(&source, IO_OPEN_MEMORY, &spec, 0) != 0) {
    std::fprintf(stderr, "qvdump: %s: out of memory\n", path);
    return false;
  }
  if (UTCFBIsCompoundFile(source) == 0) {
    source->close(source);
    return true;
  }
  // What cannot be read as a compound file, or holds no encrypted package,
  // goes on to the package reader, which says what it is.
  HIOFILE cfb = nullptr;
  const int32_t opened = UTCFBOpen(&cfb, source);
  source->close(source);
  if (opened != 0) return true;
  UTPasswordAnswer answer = {password, 0};
  UTSetFileAccessProvider(UTAnswerPasswordOnce, &answer);
  HIOFILE package = nullptr, range = nullptr, decrypted = nullptr;
  const int16_t status = O12InitDecryption(cfb, nullptr, 0, nullptr, nullptr, &package, &range, &decrypted);
  UTSetFileAccessProvider(nullptr, nullptr);
  bool ok = status == 0 || status == IO_ERR_NOTFOUND;
  if (status == 0) {
    bytes.clear();
    char chunk[65536];
    uint32_t got = 0;
    while ((ok = decrypted->read(decrypted, chunk, sizeof chunk, &got) == 0) && got != 0) bytes.append(chunk, got);
    if (!ok) std::fprintf(stderr, "qvdump: %s: cannot read the decrypted package\n", path);
  } else if (status == O12_STATUS_CANCELLED && password == nullptr) {
    std::fprintf(stderr, "qvdump: %s: encrypted package; give its password with --password\n", path);
  } else if (status == O12_STATUS_CANCELLED) {
    std::fprintf(stderr, "qvdump: %s: wrong password\n", path);
  } else {
    std::fprintf(stderr, "qvdump: %s: cannot decrypt (status %d)\n", path, status);
  }
  O12DeInitDecryption(&package, &range, &decrypted);
  cfb->close(cfb);
  return ok;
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
  const char *password = nullptr, *path = nullptr;
  bool json = false, trace = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--password") == 0 && i + 1 < argc) {
      password = argv[++i];
    } else if (std::strcmp(argv[i], "--json") == 0) {
      json = true;
    } else if (std::strcmp(argv[i], "--trace") == 0) {
      trace = true;
    } else if (argv[i][0] != '-' && path == nullptr) {
      path = argv[i];
    } else {
      path = nullptr;
      break;
    }
  }
  if (path == nullptr) {
    usage(stderr);
    return 2;
  }
  std::string bytes;
  if (!hostReadFile(path, bytes)) {
    std::fprintf(stderr, "qvdump: %s: cannot read the file\n", path);
    return 1;
  }
  if (!decryptIfEncrypted(path, password, bytes)) return 1;
  QvPackage package;
  std::string why;
  if (!qvOpenPackage(bytes, &package, &why)) {
    std::fprintf(stderr, "qvdump: %s: cannot open the package: %s\n", path, why.c_str());
    return 1;
  }
  HostRecorder host;
  dumpDocProps(package.root, host.table(), host.word1(), host.word2(), json, stdout);
  dumpShapes(package.root, host, json, stdout);
  if (trace) std::fputs(host.dump().c_str(), stdout);
  qvClosePackage(&package);
  return 0;
}
