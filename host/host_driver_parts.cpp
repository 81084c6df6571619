// Part names by where their data lies in the package. The library locates a
// picture by a byte range of the package stream only; the host, which knows
// the package, names the part from the zip directory.
#include <minizip/unzip.h>

#include <cstdint>

#include "host_driver.h"

namespace {

// minizip reads the directory through these callbacks; the position is kept
// here, so that the source stream's 32-bit tell never limits it.
struct DirectorySource {
  HIOFILE stream;
  uint64_t pos;
  bool failed;
};

voidpf sourceOpen(voidpf opaque, const void *, int) {
  return opaque;
}

uLong sourceRead(voidpf, voidpf state, void *buf, uLong size) {
  auto *s = static_cast<DirectorySource *>(state);
  uint32_t got = 0;
  if (size > UINT32_MAX || s->pos > static_cast<uint64_t>(INT64_MAX) ||
      s->stream->seek(s->stream, IO_SEEK_SET, static_cast<int64_t>(s->pos)) != 0 ||
      s->stream->read(s->stream, buf, static_cast<uint32_t>(size), &got) != 0) {
    s->failed = true;
    return 0;
  }
  s->pos += got;
  return got;
}

uLong sourceWrite(voidpf, voidpf, const void *, uLong) {
  return 0;
}

ZPOS64_T sourceTell(voidpf, voidpf state) {
  return static_cast<DirectorySource *>(state)->pos;
}

long sourceSeek(voidpf, voidpf state, ZPOS64_T offset, int origin) {
  auto *s = static_cast<DirectorySource *>(state);
  uint64_t base = 0;
  if (origin == ZLIB_FILEFUNC_SEEK_CUR) base = s->pos;
  if (origin == ZLIB_FILEFUNC_SEEK_END && s->stream->getInfo(s->stream, IO_INFO_SIZE, &base) != 0) return -1;
  s->pos = base + offset;
  return 0;
}

int sourceClose(voidpf, voidpf) {
  return 0;
}

int sourceError(voidpf, voidpf state) {
  return static_cast<DirectorySource *>(state)->failed ? 1 : 0;
}

}  // namespace

std::map<int64_t, std::string> HostPartsByDataStart(HIOFILE source, PKGPart *root) {
  std::map<int64_t, std::string> parts;
  HIOFILE archive = PKGGetZipHIOFILE(root);
  if (source == nullptr || source->seek == nullptr || source->getInfo == nullptr || archive == nullptr ||
      archive->openSub == nullptr)
    return parts;
  DirectorySource state{source, 0, false};
  zlib_filefunc64_def io{sourceOpen, sourceRead, sourceWrite, sourceTell, sourceSeek, sourceClose, sourceError, &state};
  unzFile directory = unzOpen2_64("", &io);
  if (directory == nullptr) return parts;
  // The names come from the directory, the ranges from the runtime's entry
  // streams: the same ranges that the library reports.
  for (int at = unzGoToFirstFile(directory); at == UNZ_OK; at = unzGoToNextFile(directory)) {
    IOSPECZIPNODEtag spec{};
    spec.archive = archive;
    spec.index = -1;
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(directory, &info, spec.name, sizeof spec.name, nullptr, 0, nullptr, 0) != UNZ_OK ||
        info.size_filename >= sizeof spec.name)
      continue;
    HIOFILE entry = nullptr;
    if (archive->openSub(&entry, IO_SUB_ZIP_ENTRY, &spec, 0) != 0 || entry == nullptr) continue;
    IOBYTERANGE range{};
    if (entry->getInfo(entry, IO_INFO_BYTE_RANGE, &range) == 0)
      parts.emplace(range.start, "/" + std::string(spec.name));
    entry->close(entry);
  }
  unzClose(directory);
  return parts;
}
