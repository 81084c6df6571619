// The archive and entry stream kinds over the zip reader.
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "io/io_kind.h"
#include "io/zip_reader.h"
#include "ut_zip.h"

namespace {

using qv::zip::Archive;
using qv::zip::EntryInfo;
using qv::zip::EntryReader;

// Random access to the source stream through its seek and read slots.
class StreamSource : public qv::zip::ZipSource {
 public:
  explicit StreamSource(HIOFILE s) : s_(s) {}
  bool readAt(uint64_t pos, void *buf, size_t n, size_t *got) override {
    *got = 0;
    if (pos > static_cast<uint64_t>(INT64_MAX) || s_->seek(s_, IO_SEEK_SET, static_cast<int64_t>(pos)) != 0)
      return false;
    auto *dst = static_cast<unsigned char *>(buf);
    while (*got < n) {
      uint32_t ask = static_cast<uint32_t>(std::min<size_t>(n - *got, 1u << 30)), done = 0;
      if (s_->read(s_, dst + *got, ask, &done) != 0) return false;
      *got += done;
      if (done < ask) break;
    }
    return true;
  }
  bool size(uint64_t *out) override {
    if (s_->getInfo && s_->getInfo(s_, IO_INFO_SIZE, out) == 0) return true;
    uint32_t pos = 0;
    if (s_->seek(s_, IO_SEEK_END, 0) != 0 || s_->tell(s_, &pos) != 0) return false;
    *out = pos;
    return true;
  }

 private:
  HIOFILE s_;
};

// What an archive stream and its entry streams share; the last of them to close frees it.
struct ZipPackage {
  explicit ZipPackage(HIOFILE s) : source(s) {}
  StreamSource source;
  std::unique_ptr<Archive> archive;
  // The reader of an entry stream that is done, for the next entry read: parts are read one
  // after another, and each would otherwise make its buffers and inflate state afresh.
  std::unique_ptr<EntryReader> spare;
};

int32_t writeName(const std::string &name, uint32_t item, void *out) {
  if (out == nullptr) return IO_ERR_BADARG;
  char *buffer;
  uint32_t capacity;
  if (item == IO_INFO_NAME) {
    buffer = static_cast<char *>(out);
    capacity = 256;
  } else {
    auto *info = static_cast<IOINFONAME *>(out);
    buffer = info->buffer;
    capacity = info->capacity;
    if (buffer == nullptr) return IO_ERR_BADARG;
  }
  if (name.size() >= capacity) return IO_ERR_RANGE;
  std::memcpy(buffer, name.c_str(), name.size() + 1);
  return 0;
}

// Where an entry's stored bytes lie in the package stream, the entry being
// one that a stream opens.
int32_t byteRange(Archive *archive, const EntryInfo *info, IOBYTERANGE *out) {
  if (out == nullptr) return IO_ERR_BADARG;
  uint64_t start = 0;
  if (!archive->dataStart(info, &start) || start > static_cast<uint64_t>(INT64_MAX) ||
      info->compressedSize > static_cast<uint64_t>(INT64_MAX) - start)
    return IO_ERR_RANGE;
  IOBYTERANGE range{};
  range.start = static_cast<int64_t>(start);
  range.end = static_cast<int64_t>(start + info->compressedSize) - 1;
  range.rangeWord = info->method == 0 ? IO_RANGE_STORED : info->method;
  std::memcpy(out, &range, sizeof range);
  return 0;
}

// ---- archive stream ----

struct ArchiveStream : IOStreamBase {
  std::shared_ptr<ZipPackage> package;
  uint16_t mode = 0;
};

int32_t archiveSize(const IOStreamBase *s, uint64_t *size) {
  return static_cast<const ArchiveStream *>(s)->package->source.size(size) ? 0 : IO_ERR_RANGE;
}

int32_t archiveClose(HIOFILE s) {
  delete static_cast<ArchiveStream *>(s);
  return 0;
}

int32_t archiveRead(HIOFILE, void *, uint32_t, uint32_t *countRead) {
  if (countRead != nullptr) *countRead = 0;
  return IO_ERR_UNSUPPORTED;
}

int32_t archiveGetInfo(HIOFILE s, uint32_t item, void *out) {
  if (item == IO_INFO_NAME || item == IO_INFO_NAME_BOUNDED) return writeName("", item, out);
  if (item == IO_INFO_ZIP_ENTRY_NAME) {
    auto *request = static_cast<IOZIPENTRYNAME *>(out);
    if (request == nullptr || request->buffer == nullptr) return IO_ERR_BADARG;
    const Archive &archive = *static_cast<ArchiveStream *>(s)->package->archive;
    if (request->index >= archive.entryCount()) return IO_ERR_NOTFOUND;
    IOINFONAME name{request->buffer, request->capacity};
    return writeName(archive.entryAt(request->index).name, IO_INFO_NAME_BOUNDED, &name);
  }
  if (item == IO_INFO_ZIP_ENTRY_RANGE) {
    auto *request = static_cast<IOZIPENTRYRANGE *>(out);
    if (request == nullptr) return IO_ERR_BADARG;
    Archive *archive = static_cast<ArchiveStream *>(s)->package->archive.get();
    if (request->index >= archive->entryCount()) return IO_ERR_NOTFOUND;
    const EntryInfo *info = &archive->entryAt(request->index);
    // Refused as the entry's stream would be refused.
    uint64_t start = 0;
    if (!EntryReader::usable(archive, info, &start)) return IO_ERR_UNSUPPORTED;
    return byteRange(archive, info, &request->range);
  }
  return ioBaseGetInfo(s, item, out);
}

int32_t archiveSetInfo(HIOFILE s, uint32_t item, uint32_t size, const void *value) {
  if (item != IO_SETINFO_ZIP_MODE || size != sizeof(uint16_t) || value == nullptr) return IO_ERR_UNSUPPORTED;
  std::memcpy(&static_cast<ArchiveStream *>(s)->mode, value, sizeof(uint16_t));
  return 0;
}

ArchiveStream *newArchiveStream(std::shared_ptr<ZipPackage> package) {
  auto *s = new ArchiveStream();
  ioInitBase(s, archiveSize, "");
  s->close = archiveClose;
  s->read = archiveRead;
  s->getInfo = archiveGetInfo;
  s->setInfo = archiveSetInfo;
  s->package = std::move(package);
  return s;
}

int32_t openArchive(HIOFILE *handle, uint32_t, const void *, uint32_t) {
  HIOFILE source = *handle;
  if (source == nullptr) return IO_ERR_BADARG;
  try {
    // An archive opened as an archive is itself: a second handle on the
    // same directory, which either handle may outlive.
    if (source->close == archiveClose) {
      *handle = newArchiveStream(static_cast<ArchiveStream *>(source)->package);
      return 0;
    }
    if (source->read == nullptr || source->seek == nullptr) return IO_ERR_BADARG;
    auto package = std::make_shared<ZipPackage>(source);
    package->archive = Archive::open(&package->source);
    if (!package->archive) return IO_ERR_FORMAT;
    *handle = newArchiveStream(std::move(package));
    return 0;
  } catch (const std::bad_alloc &) {
    return IO_ERR_NOMEM;
  } catch (...) {
    return IO_ERR_FORMAT;
  }
}

bool isArchive(HIOFILE s) {
  return s != nullptr && s->close == archiveClose;
}

// ---- entry stream: one entry, or the pieces of an interleaved one read end to end ----

struct EntryStream : IOStreamBase {
  std::shared_ptr<ZipPackage> package;
  std::string entryName;
  std::vector<const EntryInfo *> pieces;
  // Only the piece being read holds a reader, made when it is first read, so that many pieces
  // cost no more memory than one and an entry opened only to be asked about costs none.
  std::unique_ptr<EntryReader> reader;
  uint64_t total = 0;
  size_t current = 0;     // piece being read
  uint64_t produced = 0;  // bytes delivered from the start; position differs after a seek
};

int32_t entrySize(const IOStreamBase *s, uint64_t *size) {
  *size = static_cast<const EntryStream *>(s)->total;
  return 0;
}

// Keeps a reader that is done for the package's next entry.
void spare(EntryStream *e) {
  if (e->reader != nullptr && e->package->spare == nullptr) e->package->spare = std::move(e->reader);
  e->reader.reset();
}

int32_t entryClose(HIOFILE s) {
  auto *e = static_cast<EntryStream *>(s);
  spare(e);
  delete e;
  return 0;
}

// Makes piece i the one being read, from its start.
bool startPiece(EntryStream *e, size_t i) {
  e->current = i;
  if (i == 0 && e->reader && e->reader->entry() == e->pieces[0]) return e->reader->rewind();
  spare(e);
  return true;
}

int32_t rewindEntry(EntryStream *e) {
  e->produced = 0;
  return startPiece(e, 0) ? 0 : IO_ERR_NOMEM;
}

// Reads the next bytes in piece order, without regard to the stream position.
int32_t readOn(EntryStream *e, unsigned char *dst, uint64_t n, uint64_t *got) {
  *got = 0;
  while (*got < n && e->current < e->pieces.size()) {
    if (!e->reader)
      e->reader = EntryReader::open(e->package->archive.get(), e->pieces[e->current], std::move(e->package->spare));
    if (!e->reader) return IO_ERR_FORMAT;
    EntryReader &r = *e->reader;
    if (r.position() == r.size()) {
      if (e->current + 1 == e->pieces.size()) break;
      if (!startPiece(e, e->current + 1)) return IO_ERR_FORMAT;
      continue;
    }
    size_t part = 0;
    size_t ask = static_cast<size_t>(std::min<uint64_t>(n - *got, 1u << 30));
    if (r.read(dst, ask, &part) != 0) return IO_ERR_FORMAT;
    if (dst) dst += part;
    *got += part;
    e->produced += part;
    if (part == 0) return IO_ERR_FORMAT;
  }
  return 0;
}

int32_t entryRead(HIOFILE s, void *buffer, uint32_t count, uint32_t *countRead) {
  if (countRead == nullptr || (buffer == nullptr && count != 0)) return IO_ERR_BADARG;
  *countRead = 0;
  auto *e = static_cast<EntryStream *>(s);
  if (e->position >= e->total) return 0;
  // A seek moved the position: go back to the start when it went backwards, then skip forward.
  if (e->position != e->produced) {
    if (e->position < e->produced) {
      int32_t st = rewindEntry(e);
      if (st != 0) return st;
    }
    unsigned char scratch[4096];
    while (e->produced < e->position) {
      uint64_t got = 0;
      int32_t st = readOn(e, scratch, std::min<uint64_t>(sizeof scratch, e->position - e->produced), &got);
      if (st != 0) return st;
    }
  }
  uint64_t got = 0;
  int32_t st = readOn(e, static_cast<unsigned char *>(buffer), std::min<uint64_t>(count, e->total - e->position), &got);
  e->position += got;
  *countRead = static_cast<uint32_t>(got);
  // Read to its end and checked: the reader goes to the next entry (parts stay open long after).
  if (st == 0 && e->produced == e->total) spare(e);
  return st;
}

int32_t entryGetInfo(HIOFILE s, uint32_t item, void *out) {
  auto *e = static_cast<EntryStream *>(s);
  if (item == IO_INFO_NAME || item == IO_INFO_NAME_BOUNDED) return writeName(e->entryName, item, out);
  if (item == IO_INFO_BYTE_RANGE) {
    if (out == nullptr) return IO_ERR_BADARG;
    if (e->pieces.size() != 1) return IO_ERR_UNSUPPORTED;
    return byteRange(e->package->archive.get(), e->pieces[0], static_cast<IOBYTERANGE *>(out));
  }
  return ioBaseGetInfo(s, item, out);
}

int32_t makeEntryStream(HIOFILE *handle, const std::shared_ptr<ZipPackage> &package, const std::string &name,
                        const std::vector<const EntryInfo *> &entries) {
  std::unique_ptr<EntryStream> s(new EntryStream());
  ioInitBase(s.get(), entrySize, nullptr);
  s->close = entryClose;
  s->read = entryRead;
  s->getInfo = entryGetInfo;
  s->package = package;
  s->entryName = name;
  for (const EntryInfo *info : entries) {
    if (!EntryReader::supported(info)) return IO_ERR_UNSUPPORTED;
    if (info->size > UINT64_MAX - s->total) return IO_ERR_RANGE;  // pieces that claim more than a stream can hold
    s->total += info->size;
  }
  s->pieces = entries;
  uint64_t start = 0;
  if (!EntryReader::usable(package->archive.get(), entries[0], &start)) return IO_ERR_UNSUPPORTED;
  *handle = s.release();
  return 0;
}

const IOSPECZIPNODEtag *checkSpec(const void *spec, std::string *name) {
  auto *z = static_cast<const IOSPECZIPNODEtag *>(spec);
  if (z == nullptr || !isArchive(z->archive)) return nullptr;
  size_t n = strnlen(z->name, sizeof z->name);
  if (n == sizeof z->name) return nullptr;
  name->assign(z->name, n);
  return z;
}

// Kind 40 opens one entry; kind 47 the pieces of an interleaved one, end to end.
int32_t openNamed(HIOFILE *handle, uint32_t kind, const void *spec, uint32_t) {
  try {
    std::string name;
    const IOSPECZIPNODEtag *z = checkSpec(spec, &name);
    if (z == nullptr) return IO_ERR_BADARG;
    const auto &package = static_cast<ArchiveStream *>(z->archive)->package;
    const Archive &archive = *package->archive;
    if (kind == IO_OPEN_ZIP_PIECES) {
      std::vector<const EntryInfo *> pieces = qv::zip::findPieces(archive, name);
      if (pieces.empty()) return IO_ERR_NOTFOUND;
      // Named as the archive spells it, like a single entry.
      const std::string &first = pieces[0]->name;
      size_t suffix = qv::zip::pieceName("", 0, pieces.size() == 1).size();
      return makeEntryStream(handle, package, first.substr(0, first.size() - suffix), pieces);
    }
    if (const EntryInfo *info = archive.find(name)) return makeEntryStream(handle, package, info->name, {info});
    bool pieces = archive.find(qv::zip::pieceName(name, 0, false)) || archive.find(qv::zip::pieceName(name, 0, true));
    return pieces ? IO_ERR_PIECES : IO_ERR_NOTFOUND;
  } catch (const std::bad_alloc &) {
    return IO_ERR_NOMEM;
  }
}

}  // namespace

IO_REGISTER_KIND(IO_ENTRY_OPEN_SUB, IO_SUB_ZIP_ARCHIVE, openArchive);
IO_REGISTER_KIND(IO_ENTRY_OPEN_SUB, IO_SUB_ZIP_ENTRY, openNamed);
IO_REGISTER_KIND(IO_ENTRY_OPEN, IO_OPEN_ZIP_PIECES, openNamed);
