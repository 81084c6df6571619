// Part names by where their data lies in the package. The library locates a
// picture by a byte range of the package stream only; the host, which knows
// the package, names the part from the archive's entry list.
#include <cstdint>
#include <utility>

#include "host_driver.h"

std::map<int64_t, std::string> HostPartsByDataStart(PKGPart *root) {
  std::map<int64_t, std::string> parts;
  HIOFILE archive = PKGGetZipHIOFILE(root);
  if (archive == nullptr || archive->getInfo == nullptr) return parts;
  char name[IO_ZIP_NAME_BYTES];
  for (uint32_t index = 0;; ++index) {
    IOZIPENTRYNAME listed{index, name, sizeof name};
    int32_t status = archive->getInfo(archive, IO_INFO_ZIP_ENTRY_NAME, &listed);
    if (status == IO_ERR_NOTFOUND) break;
    if (status != 0) continue;
    // The archive gives the range an entry stream gives, the one the library
    // reports, from the entry's local header without opening the entry.
    IOZIPENTRYRANGE range{};
    range.index = index;
    if (archive->getInfo(archive, IO_INFO_ZIP_ENTRY_RANGE, &range) != 0) continue;
    std::string part(1, '/');
    part += name;
    parts.emplace(range.range.start, std::move(part));
  }
  return parts;
}
