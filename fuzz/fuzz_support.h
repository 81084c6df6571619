// The fuzz input opened as a package for the package-level targets.
#ifndef QV_FUZZ_SUPPORT_H
#define QV_FUZZ_SUPPORT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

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

// A zip archive of stored entries with their checksums, so that a target
// whose input is one part can open it as a package in every build.
inline std::string fuzzStoredZip(const std::vector<std::pair<std::string, std::string>> &entries) {
  const auto crc32 = [](const std::string &data) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : data) {
      crc ^= c;
      for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
  };
  const auto u16 = [](std::string &out, uint32_t v) { out += {char(v & 0xFF), char(v >> 8 & 0xFF)}; };
  const auto u32 = [&](std::string &out, uint32_t v) { u16(out, v & 0xFFFF), u16(out, v >> 16); };
  std::string zip, directory;
  for (const auto &[name, data] : entries) {
    const uint32_t offset = static_cast<uint32_t>(zip.size()), crc = crc32(data);
    const uint32_t size = static_cast<uint32_t>(data.size()), length = static_cast<uint32_t>(name.size());
    u32(zip, 0x04034B50), u16(zip, 10), u16(zip, 0), u16(zip, 0), u16(zip, 0), u16(zip, 0);
    u32(zip, crc), u32(zip, size), u32(zip, size), u16(zip, length), u16(zip, 0);
    zip += name + data;
    u32(directory, 0x02014B50), u16(directory, 10), u16(directory, 10), u16(directory, 0), u16(directory, 0);
    u16(directory, 0), u16(directory, 0), u32(directory, crc), u32(directory, size), u32(directory, size);
    u16(directory, length), u16(directory, 0), u16(directory, 0), u16(directory, 0), u16(directory, 0);
    u32(directory, 0), u32(directory, offset);
    directory += name;
  }
  const uint32_t at = static_cast<uint32_t>(zip.size()), count = static_cast<uint32_t>(entries.size());
  zip += directory;
  u32(zip, 0x06054B50), u16(zip, 0), u16(zip, 0), u16(zip, count), u16(zip, count);
  u32(zip, static_cast<uint32_t>(directory.size())), u32(zip, at), u16(zip, 0);
  return zip;
}

#endif
