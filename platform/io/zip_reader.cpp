#include "io/zip_reader.h"

#include <minizip/unzip.h>

#include <algorithm>
#include <cstring>

namespace qv {
namespace zip {
namespace {

// minizip reads the directory through these callbacks; the position is ours, so that archives
// past 4 GiB work whatever the source stream can tell. It asks for a few bytes at a time (one
// field of a header), so small reads are served from a window read ahead from the source.
struct IoState {
  ZipSource *source = nullptr;
  uint64_t pos = 0;
  bool error = false;
  uint64_t windowStart = 0;
  size_t windowSize = 0;
  unsigned char window[4096] = {};
};

voidpf ioOpen(voidpf opaque, const void *, int) {
  return opaque;
}
uLong ioRead(voidpf, voidpf stream, void *buf, uLong size) {
  auto *s = static_cast<IoState *>(stream);
  size_t got = 0;
  const bool inWindow = s->pos >= s->windowStart && s->pos - s->windowStart < s->windowSize;
  if (size < sizeof s->window && !inWindow) {
    size_t filled = 0;
    if (!s->source->readAt(s->pos, s->window, sizeof s->window, &filled)) {
      s->error = true;
      return 0;
    }
    s->windowStart = s->pos;
    s->windowSize = filled;
  }
  if (s->pos >= s->windowStart && s->pos - s->windowStart < s->windowSize) {
    const size_t at = static_cast<size_t>(s->pos - s->windowStart);
    got = std::min<size_t>(size, s->windowSize - at);
    std::memcpy(buf, s->window + at, got);
    // What the window lacks of the request is read straight from the source.
    size_t more = 0;
    if (got < size && !s->source->readAt(s->pos + got, static_cast<unsigned char *>(buf) + got, size - got, &more)) {
      s->error = true;
      return 0;
    }
    got += more;
  } else if (!s->source->readAt(s->pos, buf, size, &got)) {
    s->error = true;
    return 0;
  }
  s->pos += got;
  return static_cast<uLong>(got);
}
uLong ioWrite(voidpf, voidpf, const void *, uLong) {
  return 0;
}
ZPOS64_T ioTell(voidpf, voidpf stream) {
  return static_cast<IoState *>(stream)->pos;
}
long ioSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  auto *s = static_cast<IoState *>(stream);
  uint64_t base = 0;
  if (origin == ZLIB_FILEFUNC_SEEK_CUR) {
    base = s->pos;
  } else if (origin == ZLIB_FILEFUNC_SEEK_END) {
    if (!s->source->size(&base)) return -1;
  }
  s->pos = base + offset;
  return 0;
}
int ioClose(voidpf, voidpf) {
  return 0;
}
int ioError(voidpf, voidpf stream) {
  return static_cast<IoState *>(stream)->error ? 1 : 0;
}

// Some writers separate the folders of entry names with backslashes ("xl\\workbook.xml"); a part name
// has none, so a backslash is a slash wherever the archive names or finds an entry.
std::string slashed(const std::string &s) {
  std::string r = s;
  for (char &c : r)
    if (c == '\\') c = '/';
  return r;
}

std::string foldAscii(const std::string &s) {
  std::string r = slashed(s);
  for (char &c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

uint32_t littleEndian(const unsigned char *p, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// An archive of no entries is its end-of-directory record alone (and the record's comment), at
// offset 0, which minizip takes for "no directory found".
bool holdsNoEntries(ZipSource *source) {
  unsigned char end[22];
  size_t got = 0;
  uint64_t size = 0;
  if (!source->size(&size) || !source->readAt(0, end, sizeof end, &got) || got != sizeof end) return false;
  // Signature, then disk numbers, entry counts, directory size and offset, all zero.
  if (littleEndian(end, 4) != 0x06054b50) return false;
  for (size_t i = 4; i < 20; ++i)
    if (end[i] != 0) return false;
  return size == sizeof end + littleEndian(end + 20, 2);
}

constexpr uint16_t kFlagEncrypted = 0x1;
constexpr uint16_t kMethodStored = 0;
constexpr uint16_t kMethodDeflated = 8;

}  // namespace

struct ArchiveIo {
  IoState state;
  zlib_filefunc64_def def;
};

Archive::~Archive() {
  if (unz_) unzClose(static_cast<unzFile>(unz_));
  delete static_cast<ArchiveIo *>(io_);
}

std::unique_ptr<Archive> Archive::open(ZipSource *source) {
  if (!source) return nullptr;
  std::unique_ptr<Archive> a(new Archive());
  a->source_ = source;
  auto *io = new ArchiveIo{};
  io->state.source = source;
  a->io_ = io;
  io->def.zopen64_file = ioOpen;
  io->def.zread_file = ioRead;
  io->def.zwrite_file = ioWrite;
  io->def.ztell64_file = ioTell;
  io->def.zseek64_file = ioSeek;
  io->def.zclose_file = ioClose;
  io->def.zerror_file = ioError;
  io->def.opaque = &io->state;
  unzFile u = unzOpen2_64("package", &io->def);
  if (!u) return holdsNoEntries(source) ? std::move(a) : nullptr;
  a->unz_ = u;
  unz_global_info64 global;
  if (unzGetGlobalInfo64(u, &global) != UNZ_OK) return nullptr;
  // A directory of no entries has no first one to go to.
  if (global.number_entry == 0) return a;
  int err = unzGoToFirstFile(u);
  while (err == UNZ_OK) {
    // One directory read gives the header and a name of usual length; a longer one is read again.
    unz_file_info64 fi;
    char shortName[256];
    if (unzGetCurrentFileInfo64(u, &fi, shortName, sizeof shortName, nullptr, 0, nullptr, 0) != UNZ_OK) return nullptr;
    std::string name(shortName, std::min<size_t>(fi.size_filename, sizeof shortName));
    if (fi.size_filename > sizeof shortName) {
      name.assign(fi.size_filename, '\0');
      if (unzGetCurrentFileInfo64(u, &fi, &name[0], fi.size_filename, nullptr, 0, nullptr, 0) != UNZ_OK) return nullptr;
    }
    unz64_file_pos pos;
    if (unzGetFilePos64(u, &pos) != UNZ_OK) return nullptr;
    EntryInfo e;
    e.name = slashed(name);
    e.dirPos = pos.pos_in_zip_directory;
    e.dirIndex = pos.num_of_file;
    e.compressedSize = fi.compressed_size;
    e.size = fi.uncompressed_size;
    e.crc = static_cast<uint32_t>(fi.crc);
    e.method = static_cast<uint16_t>(fi.compression_method);
    e.flags = static_cast<uint16_t>(fi.flag);
    // The first of two names that differ only in case (or slashes) wins, as the lookup must pick one.
    a->byName_.emplace(foldAscii(name), a->entries_.size());
    a->entries_.push_back(std::move(e));
    err = unzGoToNextFile(u);
  }
  if (err != UNZ_END_OF_LIST_OF_FILE && !(err == UNZ_OK)) return nullptr;
  return a;
}

const EntryInfo *Archive::find(const std::string &name) const {
  auto it = byName_.find(foldAscii(name));
  return it == byName_.end() ? nullptr : &entries_[it->second];
}

bool Archive::dataStart(const EntryInfo *entry, uint64_t *out) {
  if (!entry->dataStartKnown) {
    unzFile u = static_cast<unzFile>(unz_);
    unz64_file_pos pos{entry->dirPos, entry->dirIndex};
    // Raw open: only the local header is read, nothing is inflated.
    if (unzGoToFilePos64(u, &pos) != UNZ_OK) return false;
    int method = 0, level = 0;
    if (unzOpenCurrentFile2(u, &method, &level, 1) != UNZ_OK) return false;
    entry->dataStart = unzGetCurrentFileZStreamPos64(u);
    unzCloseCurrentFile(u);
    entry->dataStartKnown = true;
  }
  *out = entry->dataStart;
  return true;
}

EntryReader::~EntryReader() {
  if (zinit_) inflateEnd(&z_);
}

bool EntryReader::supported(const EntryInfo *entry) {
  if (!entry || (entry->flags & kFlagEncrypted)) return false;
  if (entry->method == kMethodStored) return entry->compressedSize == entry->size;
  return entry->method == kMethodDeflated;
}

std::unique_ptr<EntryReader> EntryReader::open(Archive *archive, const EntryInfo *entry) {
  if (!archive || !supported(entry)) return nullptr;
  // Default-initialised: the 16 KiB input buffer is always filled before it is read.
  std::unique_ptr<EntryReader> r(new EntryReader);
  r->archive_ = archive;
  r->entry_ = entry;
  if (!archive->dataStart(entry, &r->start_)) return nullptr;
  uint64_t total = 0;
  if (!archive->source()->size(&total) || r->start_ > total || entry->compressedSize > total - r->start_)
    return nullptr;
  if (entry->method == kMethodDeflated) {
    if (inflateInit2(&r->z_, -MAX_WBITS) != Z_OK) return nullptr;
    r->zinit_ = true;
  }
  return r;
}

bool EntryReader::rewind() {
  in_ = out_ = 0;
  crc_ = 0;
  failed_ = false;
  z_.avail_in = 0;
  return !zinit_ || inflateReset(&z_) == Z_OK;
}

int EntryReader::read(void *buf, size_t n, size_t *got) {
  *got = 0;
  if (failed_) return -1;
  auto *dst = static_cast<unsigned char *>(buf);
  uint64_t want = std::min<uint64_t>(n, entry_->size - out_);
  size_t done = 0;
  while (done < want) {
    if (entry_->method == kMethodStored) {
      size_t part = 0;
      if (!archive_->source()->readAt(start_ + out_, dst + done, static_cast<size_t>(want - done), &part) ||
          part == 0) {
        failed_ = true;
        break;
      }
      crc_ = static_cast<uint32_t>(crc32(crc_, dst + done, static_cast<uInt>(part)));
      done += part;
      out_ += part;
      in_ += part;
      continue;
    }
    if (z_.avail_in == 0 && in_ < entry_->compressedSize) {
      size_t part = 0;
      size_t ask = static_cast<size_t>(std::min<uint64_t>(sizeof buf_, entry_->compressedSize - in_));
      if (!archive_->source()->readAt(start_ + in_, buf_, ask, &part) || part == 0) {
        failed_ = true;
        break;
      }
      in_ += part;
      z_.next_in = buf_;
      z_.avail_in = static_cast<uInt>(part);
    }
    size_t room = static_cast<size_t>(std::min<uint64_t>(want - done, 1u << 30));
    z_.next_out = dst + done;
    z_.avail_out = static_cast<uInt>(room);
    int zr = inflate(&z_, Z_NO_FLUSH);
    size_t made = room - z_.avail_out;
    crc_ = static_cast<uint32_t>(crc32(crc_, dst + done, static_cast<uInt>(made)));
    done += made;
    out_ += made;
    // A stream that ends early, is corrupt, or can make no progress with all its input is damaged.
    if ((zr == Z_STREAM_END && done < want) || (zr != Z_OK && zr != Z_STREAM_END) ||
        (made == 0 && z_.avail_in == 0 && in_ >= entry_->compressedSize)) {
      failed_ = true;
      break;
    }
  }
  *got = done;
  if (failed_) return -1;
#ifndef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
  // (A fuzzing build reads entries whatever their checksum, or no mutation of a part would reach its reader.)
  if (out_ == entry_->size && crc_ != entry_->crc) {
    failed_ = true;
    return -1;
  }
#endif
  return 0;
}

std::string pieceName(const std::string &name, uint64_t i, bool last) {
  return name + "/[" + std::to_string(i) + "]" + (last ? ".last.piece" : ".piece");
}

std::vector<const EntryInfo *> findPieces(const Archive &archive, const std::string &name) {
  std::vector<const EntryInfo *> pieces;
  for (uint64_t i = 0; i < archive.entryCount(); ++i) {
    if (const EntryInfo *e = archive.find(pieceName(name, i, false))) {
      pieces.push_back(e);
    } else if (const EntryInfo *last = archive.find(pieceName(name, i, true))) {
      pieces.push_back(last);
      return pieces;
    } else {
      break;
    }
  }
  return {};
}

}  // namespace zip
}  // namespace qv
