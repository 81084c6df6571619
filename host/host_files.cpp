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
  // First one read of the size the stream gives: an entry read whole at once
  // is inflated in one step, where reads in chunks inflate it in many.
  uint64_t size = 0;
  if (stream->getInfo && stream->getInfo(stream, IO_INFO_SIZE, &size) == 0 && size > 0 && size < (1u << 30)) {
    const size_t at = bytes->size();
    bytes->resize(at + static_cast<size_t>(size));
    uint32_t got = 0;
    const bool read = stream->read(stream, &(*bytes)[at], static_cast<uint32_t>(size), &got) == 0;
    bytes->resize(at + (read && got <= size ? got : 0));
    if (!read) return false;
  }
  char chunk[16384];
  for (uint32_t got = 0;;) {
    if (stream->read(stream, chunk, sizeof chunk, &got) != 0) return false;
    if (got == 0) return true;
    bytes->append(chunk, got);
  }
}
