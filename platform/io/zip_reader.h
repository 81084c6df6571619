// The zip directory and entry decoding behind the archive and entry streams. Knows nothing of
// HIOFILE: it reads the package bytes through a ZipSource so that the stream glue stays thin.
// The directory is read as minizip reads it (the same end-record search, the
// same checks of a record and of a local header), without its cost: one
// read of each record, not two field by field.
#ifndef QV_PLATFORM_ZIP_READER_H
#define QV_PLATFORM_ZIP_READER_H

#include <libdeflate.h>
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qv {
namespace zip {

// Random access to the package bytes.
class ZipSource {
 public:
  virtual ~ZipSource() = default;
  // Reads up to n bytes at pos; false on a read error. *got < n only at the end.
  virtual bool readAt(uint64_t pos, void *buf, size_t n, size_t *got) = 0;
  virtual bool size(uint64_t *out) = 0;
};

struct EntryInfo {
  // As stored (UTF-8 or the archive's own bytes), backslashes as slashes: as
  // long as the directory says, which the local header must agree with.
  std::string name;
  uint64_t localHeader = 0;  // the offset of its local header, as the directory gives it
  uint64_t compressedSize = 0, size = 0;
  uint32_t crc = 0;
  uint16_t method = 0, flags = 0;
  // Offset of the first data byte in the package; found on first use (local header read).
  mutable uint64_t dataStart = 0;
  mutable bool dataStartKnown = false;
};

class Archive {
 public:
  // Reads the central directory; null when the bytes are no zip archive or its directory is damaged.
  static std::unique_ptr<Archive> open(ZipSource *source);

  // ASCII case-insensitive, as OPC part names compare; nothing is ever looked up on a file system.
  const EntryInfo *find(const std::string &name) const;
  // Locates the entry's data in the package (reads its local header once).
  bool dataStart(const EntryInfo *e, uint64_t *out);
  ZipSource *source() const { return source_; }
  size_t entryCount() const { return entries_.size(); }
  // Entries in directory order.
  const EntryInfo &entryAt(size_t i) const { return entries_[i]; }

 private:
  Archive() = default;
  ZipSource *source_ = nullptr;
  uint64_t shift_ = 0;  // bytes before the archive in the package stream
  // Adds entry i to the index unless an entry of the same folded name is there.
  void index(size_t i);

  std::vector<EntryInfo> entries_;
  // Entries by name folded to lower case (ASCII), open addressing: entry index + 1, 0 empty; each
  // slot with the folded name's hash. Looked up without folding a copy of the name.
  std::vector<std::pair<uint32_t, size_t>> byName_;
};

// Reads one entry's uncompressed bytes, stored or deflated, checking size and CRC at the end.
class EntryReader {
 public:
  ~EntryReader();
  // Whether open() can take the entry: not encrypted, stored or deflated.
  static bool supported(const EntryInfo *entry);
  // Whether open() will take the entry: supported, its local header agreeing
  // with the directory and its data inside the package, which starts at *start.
  static bool usable(Archive *archive, const EntryInfo *entry, uint64_t *start);
  // Null for an entry that is not usable. A reader that is done with another
  // entry may be handed in as `spare`: its buffers and inflate state are
  // taken over rather than made afresh.
  static std::unique_ptr<EntryReader> open(Archive *archive, const EntryInfo *entry,
                                           std::unique_ptr<EntryReader> spare = nullptr);
  // 0, or nonzero for damaged data; *got < n only at the end of the entry.
  int read(void *buf, size_t n, size_t *got);
  bool rewind();
  uint64_t position() const { return out_; }
  uint64_t size() const { return entry_->size; }
  const EntryInfo *entry() const { return entry_; }

 private:
  EntryReader() = default;
  // A read of the whole deflated entry from its start, in one step into the
  // caller's buffer; false when it could not be done so (the stream then
  // reads it as it would have), and leaves nothing changed.
  bool readWhole(unsigned char *dst);
  Archive *archive_ = nullptr;
  const EntryInfo *entry_ = nullptr;
  uint64_t start_ = 0, in_ = 0, out_ = 0;
  uint32_t crc_ = 0;
  bool zinit_ = false, failed_ = false;
  z_stream z_{};
  unsigned char buf_[16384];
  // For whole reads: the decompressor and the entry's compressed bytes.
  libdeflate_decompressor *whole_ = nullptr;
  std::unique_ptr<unsigned char[]> packed_;
  size_t packedRoom_ = 0;
};

// Name of piece i of an interleaved entry: name/[i].piece or name/[i].last.piece.
std::string pieceName(const std::string &name, uint64_t i, bool last);
// The pieces of an interleaved entry in order; empty when the set is incomplete.
std::vector<const EntryInfo *> findPieces(const Archive &archive, const std::string &name);

}  // namespace zip
}  // namespace qv

#endif
