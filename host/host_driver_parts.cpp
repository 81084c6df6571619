// Part names by where their data lies in the package. The library locates a
// picture by a byte range of the package stream only; the host, which knows
// the package, names the part from the archive's entry list.
#include <cstdint>

#include "host_driver.h"

std::map<int64_t, std::string> HostPartsByDataStart(PKGPart *root) {
  std::map<int64_t, std::string> parts;
  HIOFILE archive = PKGGetZipHIOFILE(root);
  if (archive == nullptr || archive->getInfo == nullptr || archive->openSub == nullptr) return parts;
  for (uint32_t index = 0;; ++index) {
    IOSPECZIPNODEtag spec{};
    spec.archive = archive;
    spec.index = -1;
    IOZIPENTRYNAME name{index, spec.name, sizeof spec.name};
    int32_t status = archive->getInfo(archive, IO_INFO_ZIP_ENTRY_NAME, &name);
    if (status == IO_ERR_NOTFOUND) break;
    if (status != 0) continue;
    // The range comes from the entry stream: the same range the library reports.
    HIOFILE entry = nullptr;
    if (archive->openSub(&entry, IO_SUB_ZIP_ENTRY, &spec, 0) != 0 || entry == nullptr) continue;
    IOBYTERANGE range{};
    if (entry->getInfo(entry, IO_INFO_BYTE_RANGE, &range) == 0) parts.emplace(range.start, "/" + std::string(spec.name));
    entry->close(entry);
  }
  return parts;
}
