#include "host_files.h"

#include <fstream>
#include <iterator>

bool hostReadFile(const std::string &path, std::string &bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool hostReadStream(HIOFILE stream, std::string *bytes) {
  char chunk[16384];
  for (uint32_t got = 0;;) {
    if (stream->read(stream, chunk, sizeof chunk, &got) != 0) return false;
    if (got == 0) return true;
    bytes->append(chunk, got);
  }
}
