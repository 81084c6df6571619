#include "io/zip_reader.h"

#include <string.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace qv {
namespace zip {
namespace {

// The little-endian number in the bytes.
uint64_t littleEndian(const unsigned char *b, int bytes) {
  uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b[i];
  return v;
}

// Reads little-endian fields one after the other at a position of its own, so
// that archives past 4 GiB work whatever the source stream can tell. Fields
// are a few bytes each, here and there: they are served from a window read
// ahead from the source. A read that fails or meets the end leaves the reader
// failed, and every later field reads 0.
class FieldReader {
 public:
  explicit FieldReader(ZipSource *source) : source_(source) {}

  void seek(uint64_t pos) { pos_ = pos; }
  void skip(uint64_t bytes) { pos_ += bytes; }
  uint64_t position() const { return pos_; }
  bool failed() const { return failed_; }
  void clearFailure() { failed_ = false; }

  uint64_t field(int bytes) {
    unsigned char b[8] = {};
    if (!read(b, static_cast<size_t>(bytes))) return 0;
    return littleEndian(b, bytes);
  }

  bool read(void *out, size_t n) {
    if (!window(pos_, n)) {
      size_t got = 0;
      if (!source_->readAt(pos_, out, n, &got) || got != n) return failed_ = true, false;
    } else {
      std::memcpy(out, window_ + (pos_ - windowStart_), n);
    }
    pos_ += n;
    return true;
  }

 private:
  // Whether the window holds the n bytes at pos, after reading it there when it did not.
  bool window(uint64_t pos, size_t n) {
    if (n > sizeof window_) return false;
    if (pos >= windowStart_ && pos - windowStart_ + n <= windowSize_) return true;
    size_t got = 0;
    if (!source_->readAt(pos, window_, sizeof window_, &got)) return false;
    windowStart_ = pos;
    windowSize_ = got;
    return n <= got;
  }

  ZipSource *source_;
  uint64_t pos_ = 0;
  bool failed_ = false;
  uint64_t windowStart_ = 0;
  size_t windowSize_ = 0;
  unsigned char window_[4096];
};

// Some writers separate the folders of entry names with backslashes ("xl\\workbook.xml"); a part name
// has none, so a backslash is a slash wherever the archive names or finds an entry.
void slash(std::string *s) {
  for (char &c : *s)
    if (c == '\\') c = '/';
}

// A byte of a name as names compare: ASCII letters in lower case, a backslash as a slash.
unsigned char folded(char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c - 'A' + 'a');
  return c == '\\' ? '/' : static_cast<unsigned char>(c);
}

uint32_t foldedHash(const std::string &s) {
  uint32_t h = 2166136261u;
  for (const char c : s) h = (h ^ folded(c)) * 16777619u;
  return h;
}

bool foldedEqual(const std::string &a, const std::string &b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (folded(a[i]) != folded(b[i])) return false;
  return true;
}

constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kZip64EndSignature = 0x06064b50;
constexpr uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr uint32_t kDirectorySignature = 0x02014b50;
constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr uint64_t kDirectoryRecordSize = 46;
constexpr uint64_t kLocalHeaderSize = 30;
constexpr uint32_t kMax32 = 0xFFFFFFFFu;
// How far from the end the end records are looked for: the end record's comment is at most this long.
constexpr uint64_t kEndSearch = 0xFFFF;

constexpr uint16_t kFlagEncrypted = 0x1;
constexpr uint16_t kFlagDataDescriptor = 0x8;
constexpr uint16_t kMethodStored = 0;
constexpr uint16_t kMethodDeflated = 8;
constexpr uint16_t kMethodBzip2 = 12;

// The archive's last bytes, where the end records lie: the end record's
// comment is at most 64 KiB long, so they lie within that reach of the end.
// Read once for both searches.
struct Tail {
  uint64_t start = 0;  // where the bytes begin in the archive
  size_t size = 0;
  std::unique_ptr<unsigned char[]> bytes;  // (not cleared first: read whole or not used)
};

bool readTail(ZipSource *source, uint64_t size, Tail *tail) {
  const uint64_t reach = std::min(kEndSearch, size);
  tail->start = size - reach;
  tail->size = static_cast<size_t>(reach);
  tail->bytes.reset(new unsigned char[tail->size + 1]);
  size_t got = 0;
  return reach == 0 || (source->readAt(tail->start, tail->bytes.get(), tail->size, &got) && got == reach);
}

// The last place in the tail where the signature begins; 0 when there is none
// (an end record at offset 0 counts as none: an archive of no entries, which
// the caller tells apart).
uint64_t findBackwards(const Tail &tail, uint32_t signature) {
  const unsigned char sig[4] = {static_cast<unsigned char>(signature), static_cast<unsigned char>(signature >> 8),
                                static_cast<unsigned char>(signature >> 16),
                                static_cast<unsigned char>(signature >> 24)};
  const unsigned char *bytes = tail.bytes.get();
  if (tail.size < 4) return 0;
  for (size_t end = tail.size - 3; end > 0;) {
    const auto *p = static_cast<const unsigned char *>(memrchr(bytes, sig[0], end));
    if (p == nullptr) break;
    const size_t i = static_cast<size_t>(p - bytes);
    if (std::memcmp(p, sig, 4) == 0) return tail.start + i;
    end = i;
  }
  return 0;
}

// The zip64 end record that a zip64 locator names, or 0.
uint64_t findZip64End(ZipSource *source, const Tail &tail) {
  const uint64_t locator = findBackwards(tail, kZip64LocatorSignature);
  if (locator == 0) return 0;
  FieldReader r(source);
  r.seek(locator + 4);
  const uint64_t disk = r.field(4), record = r.field(8), disks = r.field(4);
  if (r.failed() || disk != 0 || disks != 1) return 0;
  r.seek(record);
  return r.field(4) == kZip64EndSignature && !r.failed() ? record : 0;
}

// An archive of no entries is its end-of-directory record alone (and the record's comment), at
// offset 0, which the search for the record takes for "no directory found".
bool holdsNoEntries(ZipSource *source) {
  FieldReader r(source);
  uint64_t size = 0;
  if (!source->size(&size)) return false;
  if (r.field(4) != kEndSignature) return false;
  // Disk numbers, entry counts, directory size and offset, all zero.
  for (int i = 0; i < 4; ++i)
    if (r.field(2) != 0) return false;
  if (r.field(4) != 0 || r.field(4) != 0) return false;
  const uint64_t comment = r.field(2);
  return !r.failed() && size == 22 + comment;
}

// Where the directory lies, from the end records.
struct Directory {
  uint64_t entries = 0;  // 0xFFFF in a classic end record: as many as read one after another
  uint64_t offset = 0;   // the directory's first record, where the archive's own offsets start
  uint64_t shift = 0;    // bytes before the archive (a self-extractor's stub)
  bool zip64 = false;
};

bool readDirectory(ZipSource *source, Directory *d) {
  uint64_t size = 0;
  if (!source->size(&size)) return false;
  // The two end records hold the same fields, the zip64 one wider, after a
  // record size and versions of its own. (The classic one ends with the
  // length of the archive's comment, which nothing needs: an archive cut
  // short there still opens.)
  Tail tail;
  if (!readTail(source, size, &tail)) return false;
  uint64_t end = findZip64End(source, tail);
  d->zip64 = end != 0;
  if (!d->zip64 && (end = findBackwards(tail, kEndSignature)) == 0) return false;
  const int number = d->zip64 ? 4 : 2, count = d->zip64 ? 8 : 2, place = d->zip64 ? 8 : 4;
  FieldReader r(source);
  r.seek(end + (d->zip64 ? 4 + 8 + 2 + 2 : 4));
  const uint64_t disk = r.field(number), diskOfDirectory = r.field(number), entriesHere = r.field(count);
  d->entries = r.field(count);
  const uint64_t bytes = r.field(place);
  d->offset = r.field(place);
  // One disk, whole; the directory ends where the end records begin.
  if (r.failed() || disk != 0 || diskOfDirectory != 0 || entriesHere != d->entries) return false;
  if (end < d->offset + bytes) return false;
  d->shift = end - (d->offset + bytes);
  return true;
}

// One directory record at the reader's position; the reader is left after
// its name and extra field. False when it is no record or cannot be read whole.
bool readRecord(FieldReader &r, EntryInfo *e, uint64_t *length) {
  // The fixed part at once, its fields taken from it.
  unsigned char h[kDirectoryRecordSize];
  if (!r.read(h, sizeof h) || littleEndian(h, 4) != kDirectorySignature) return false;
  // (versions at 4)
  e->flags = static_cast<uint16_t>(littleEndian(h + 8, 2));
  e->method = static_cast<uint16_t>(littleEndian(h + 10, 2));
  // (time and date at 12)
  e->crc = static_cast<uint32_t>(littleEndian(h + 16, 4));
  e->compressedSize = littleEndian(h + 20, 4);
  e->size = littleEndian(h + 24, 4);
  const uint64_t nameLength = littleEndian(h + 28, 2);
  const uint64_t extra = littleEndian(h + 30, 2), comment = littleEndian(h + 32, 2);
  // (disk, internal and external attributes at 34)
  e->localHeader = littleEndian(h + 42, 4);
  std::string name(nameLength, '\0');
  if (r.failed() || (nameLength != 0 && !r.read(&name[0], name.size()))) return false;
  e->name = std::move(name);
  // Zip64 sizes and offset take the place of the fields that hold 0xFFFFFFFF,
  // in that order; other extra blocks are passed over. An extra field that
  // runs past the end of the file ends there: the record stands, as it does
  // for the readers that take such archives.
  for (uint64_t seen = 0; seen < extra && !r.failed();) {
    const uint64_t id = r.field(2), bytes = r.field(2);
    if (id == 1) {
      if (e->size == kMax32) e->size = r.field(8);
      if (e->compressedSize == kMax32) e->compressedSize = r.field(8);
      if (e->localHeader == kMax32) e->localHeader = r.field(8);
    } else {
      r.skip(bytes);
    }
    seen += 4 + bytes;
  }
  r.clearFailure();
  *length = kDirectoryRecordSize + nameLength + extra + comment;
  return true;
}

}  // namespace

std::unique_ptr<Archive> Archive::open(ZipSource *source) {
  if (!source) return nullptr;
  std::unique_ptr<Archive> a(new Archive());
  a->source_ = source;
  Directory d;
  if (!readDirectory(source, &d)) return holdsNoEntries(source) ? std::move(a) : nullptr;
  a->shift_ = d.shift;
  FieldReader r(source);
  // A classic end record counts 0xFFFF for as many entries as there are: read
  // records until one fails, which makes the archive damaged all the same.
  const bool counted = d.zip64 || d.entries != 0xFFFF;
  uint64_t at = d.offset;
  // (Room for what most directories hold; a count that the directory cannot hold is not believed.)
  const size_t expected = static_cast<size_t>(counted ? std::min<uint64_t>(d.entries, 4096) : 64);
  a->entries_.reserve(expected);
  for (uint64_t i = 0; !counted || i < d.entries; ++i) {
    EntryInfo e;
    uint64_t length = 0;
    r.seek(at + d.shift);
    if (!readRecord(r, &e, &length)) return nullptr;
    at += length;
    slash(&e.name);
    a->entries_.push_back(std::move(e));
  }
  for (size_t i = 0; i < a->entries_.size(); ++i) a->index(i);
  return a;
}

void Archive::index(size_t i) {
  if (byName_.empty()) {
    size_t size = 16;
    while (size < 2 * entries_.size()) size *= 2;
    byName_.assign(size, {0, 0});
  }
  const size_t mask = byName_.size() - 1;
  const uint32_t hash = foldedHash(entries_[i].name);
  size_t at = hash & mask;
  for (; byName_[at].second != 0; at = (at + 1) & mask) {
    // The first of two names that differ only in case (or slashes) wins, as the lookup must pick one.
    if (byName_[at].first == hash && foldedEqual(entries_[byName_[at].second - 1].name, entries_[i].name)) return;
  }
  byName_[at] = {hash, i + 1};
}

const EntryInfo *Archive::find(const std::string &name) const {
  if (byName_.empty()) return nullptr;
  const size_t mask = byName_.size() - 1;
  const uint32_t hash = foldedHash(name);
  for (size_t at = hash & mask; byName_[at].second != 0; at = (at + 1) & mask) {
    const EntryInfo &e = entries_[byName_[at].second - 1];
    if (byName_[at].first == hash && foldedEqual(e.name, name)) return &e;
  }
  return nullptr;
}

bool Archive::dataStart(const EntryInfo *entry, uint64_t *out) {
  if (!entry->dataStartKnown) {
    // The local header must agree with the directory: its method, and unless
    // a data descriptor follows the data, its checksum and sizes (zip64 ones
    // aside), and the length of its name.
    // (The fixed part alone, in one read: a window of the source's would be
    // read for a header of thirty bytes.)
    unsigned char h[kLocalHeaderSize];
    size_t got = 0;
    const uint64_t at = entry->localHeader + shift_;
    if (at < entry->localHeader || !source_->readAt(at, h, sizeof h, &got) || got != sizeof h ||
        littleEndian(h, 4) != kLocalSignature)
      return false;
    // (version at 4)
    const uint64_t flags = littleEndian(h + 6, 2), method = littleEndian(h + 8, 2);
    // (time and date at 10)
    const uint64_t crc = littleEndian(h + 14, 4), compressed = littleEndian(h + 18, 4), size = littleEndian(h + 22, 4);
    const uint64_t nameLength = littleEndian(h + 26, 2), extra = littleEndian(h + 28, 2);
    const bool described = (flags & kFlagDataDescriptor) != 0;
    if (method != entry->method || (method != kMethodStored && method != kMethodDeflated && method != kMethodBzip2) ||
        (!described && crc != entry->crc) ||
        (!described && compressed != kMax32 && compressed != entry->compressedSize) ||
        (!described && size != kMax32 && size != entry->size) || nameLength != entry->name.size())
      return false;
    entry->dataStart = at + kLocalHeaderSize + nameLength + extra;
    entry->dataStartKnown = true;
  }
  *out = entry->dataStart;
  return true;
}

EntryReader::~EntryReader() {
  if (zinit_) inflateEnd(&z_);
  if (whole_) libdeflate_free_decompressor(whole_);
}

bool EntryReader::supported(const EntryInfo *entry) {
  if (!entry || (entry->flags & kFlagEncrypted)) return false;
  if (entry->method == kMethodStored) return entry->compressedSize == entry->size;
  return entry->method == kMethodDeflated;
}

bool EntryReader::usable(Archive *archive, const EntryInfo *entry, uint64_t *start) {
  uint64_t total = 0;
  return archive && supported(entry) && archive->dataStart(entry, start) && archive->source()->size(&total) &&
         *start <= total && entry->compressedSize <= total - *start;
}

std::unique_ptr<EntryReader> EntryReader::open(Archive *archive, const EntryInfo *entry,
                                               std::unique_ptr<EntryReader> spare) {
  uint64_t start = 0;
  if (!usable(archive, entry, &start)) return nullptr;
  // Default-initialised: the 16 KiB input buffer is always filled before it is read.
  std::unique_ptr<EntryReader> r = spare != nullptr ? std::move(spare) : std::unique_ptr<EntryReader>(new EntryReader);
  r->archive_ = archive;
  r->entry_ = entry;
  r->start_ = start;
  if (!r->rewind()) return nullptr;
  if (entry->method == kMethodDeflated && !r->zinit_) {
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
  if (out_ == 0 && want == entry_->size && want > 0 && readWhole(dst)) done = static_cast<size_t>(want);
  while (done < want) {
    if (entry_->method == kMethodStored) {
      size_t part = 0;
      if (!archive_->source()->readAt(start_ + out_, dst + done, static_cast<size_t>(want - done), &part) ||
          part == 0) {
        failed_ = true;
        break;
      }
      crc_ = libdeflate_crc32(crc_, dst + done, part);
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
    crc_ = libdeflate_crc32(crc_, dst + done, made);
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

// Most entries are read whole, an XML part into a buffer of its size: one
// call decompresses it there, at about twice the speed of inflating it in
// steps. Whatever that call cannot take as it comes (an entry larger than
// the compressed bytes worth holding at once, data that ends early, runs
// long or is damaged) is read in steps from the start, so that what the
// caller gets, the failures included, is what the stepwise read gives.
// Below a few hundred compressed bytes (relationship parts, mostly) zlib's
// smaller decoding tables make the stepwise read the faster of the two.
bool EntryReader::readWhole(unsigned char *dst) {
  constexpr uint64_t kLeastWorth = 384, kMostHeld = 64u << 20;
  if (entry_->method != kMethodDeflated || entry_->compressedSize < kLeastWorth ||
      entry_->compressedSize > kMostHeld)
    return false;
  if (!whole_ && !(whole_ = libdeflate_alloc_decompressor())) return false;
  const size_t packed = static_cast<size_t>(entry_->compressedSize);
  // Room that the read fills at once: not cleared first.
  if (packedRoom_ < packed) {
    packed_.reset(new (std::nothrow) unsigned char[packed]);
    packedRoom_ = packed_ ? packed : 0;
    if (!packed_) return false;
  }
  size_t got = 0;
  if (!archive_->source()->readAt(start_, packed_.get(), packed, &got) || got != packed) return false;
  size_t made = 0;
  if (libdeflate_deflate_decompress(whole_, packed_.get(), packed, dst, static_cast<size_t>(entry_->size), &made) !=
          LIBDEFLATE_SUCCESS ||
      made != entry_->size)
    return false;
  // The stepwise read's state at the entry's end.
  in_ = entry_->compressedSize;
  out_ = entry_->size;
  crc_ = libdeflate_crc32(0, dst, made);
  z_.avail_in = 0;
  // A reader is kept for the package's next entry: one large entry's bytes are not.
  if (packedRoom_ > (1u << 20)) {
    packed_.reset();
    packedRoom_ = 0;
  }
  return true;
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
