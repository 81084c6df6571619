/*
 * Builds zip archives in memory and takes archives apart for comparison. The builder queues
 * entries, and finishing it drives minizip through callbacks that work on a growing string. The
 * resulting bytes can be opened as a memory stream and a package, or scanned for entry offsets by
 * a parser that uses no zip library. A separate helper extracts matching entries from a zip file
 * on disk.
 */
#include "support_zip.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <zlib.h>

#include <cstring>
#include <stdexcept>

#include "pkg.h"

namespace qvtest {
namespace {

// minizip writes through these callbacks into a string that stands for the file.
struct MemFile {
  std::string bytes;
  size_t pos = 0;
};

// The opaque pointer set in finish() is already the file, so it is handed back as the stream that
// the other callbacks receive.
voidpf memOpen(voidpf opaque, const void *, int) {
  return opaque;
}
uLong memRead(voidpf, voidpf stream, void *buf, uLong size) {
  auto *f = static_cast<MemFile *>(stream);
  // A position at or past the end yields 0 bytes, which keeps the subtraction from wrapping.
  size_t n = f->pos < f->bytes.size() ? std::min<size_t>(size, f->bytes.size() - f->pos) : 0;
  std::memcpy(buf, f->bytes.data() + f->pos, n);
  f->pos += n;
  return static_cast<uLong>(n);
}
uLong memWrite(voidpf, voidpf stream, const void *buf, uLong size) {
  auto *f = static_cast<MemFile *>(stream);
  // Grows only when the write passes the end. When minizip seeks back to fill in a local header,
  // the bytes behind it stay as they are.
  if (f->pos + size > f->bytes.size()) f->bytes.resize(f->pos + size);
  std::memcpy(&f->bytes[f->pos], buf, size);
  f->pos += size;
  return size;
}
ZPOS64_T memTell(voidpf, voidpf stream) {
  return static_cast<MemFile *>(stream)->pos;
}
long memSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  auto *f = static_cast<MemFile *>(stream);
  ZPOS64_T base = origin == ZLIB_FILEFUNC_SEEK_SET ? 0 : origin == ZLIB_FILEFUNC_SEEK_CUR ? f->pos : f->bytes.size();
  f->pos = static_cast<size_t>(base + offset);
  return 0;
}
int memClose(voidpf, voidpf) {
  return 0;
}
int memError(voidpf, voidpf) {
  return 0;
}

}  // namespace

std::string relType(const std::string &tail) {
  // A full URI passes unchanged, while a tail such as "image" gets the prefix below.
  if (tail.find("://") != std::string::npos) return tail;
  return "http://schemas.openxmlformats.org/officeDocument/2006/relationships/" + tail;
}

std::string relsXml(const std::vector<Rel> &rels) {
  std::string x =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  for (const Rel &r : rels) {
    x += "<Relationship";
    // An empty id or type leaves its attribute out altogether. Values are inserted as they are, so
    // the caller supplies text that is already valid inside an XML attribute.
    if (!r.id.empty()) x += " Id=\"" + r.id + "\"";
    if (!r.type.empty()) x += " Type=\"" + relType(r.type) + "\"";
    x += " Target=\"" + r.target + "\"";
    if (r.external) x += " TargetMode=\"External\"";
    x += "/>";
  }
  return x + "</Relationships>";
}

ZipBuilder &ZipBuilder::add(const std::string &name, const std::string &data, Method method, bool zip64) {
  entries_.push_back({name, data, method, zip64});
  return *this;
}

ZipBuilder &ZipBuilder::pieced(const std::string &name, const std::string &data, unsigned pieces, Method method) {
  if (pieces == 0) throw std::invalid_argument("pieced entry needs at least one piece");
  // Rounded up so that the pieces cover all the data: 10 bytes in 4 pieces give a step of 3 and
  // pieces of 3, 3, 3 and 1 bytes.
  size_t step = (data.size() + pieces - 1) / pieces;
  for (unsigned i = 0; i < pieces; ++i) {
    // Rounding up can use the data early. For 5 bytes in 4 pieces the step is 2 and the last
    // offset would be 6; clamped to 5 it gives an empty piece, where substr would throw.
    size_t from = std::min(data.size(), i * step);
    std::string piece = data.substr(from, step);
    std::string pname = name + "/[" + std::to_string(i) + "]" + (i + 1 == pieces ? ".last.piece" : ".piece");
    add(pname, piece, method);
  }
  return *this;
}

std::string ZipBuilder::finish() {
  MemFile file;
  zlib_filefunc64_def io{};
  io.zopen64_file = memOpen;
  io.zread_file = memRead;
  io.zwrite_file = memWrite;
  io.ztell64_file = memTell;
  io.zseek64_file = memSeek;
  io.zclose_file = memClose;
  io.zerror_file = memError;
  io.opaque = &file;
  zipFile z = zipOpen2_64("mem", APPEND_STATUS_CREATE, nullptr, &io);
  if (!z) throw std::runtime_error("zipOpen2_64 failed");
  for (const Entry &e : entries_) {
    zip_fileinfo info{};
    int method = e.method == kStored ? 0 : Z_DEFLATED;
    int level = e.method == kStored ? 0 : Z_DEFAULT_COMPRESSION;
    // Negative window bits make raw deflate data without a zlib header, the form a zip entry
    // holds. The three calls must run in this order, and the first that fails ends the chain.
    if (zipOpenNewFileInZip4_64(z, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method, level, 0, -MAX_WBITS,
                                DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, 0, 0, e.zip64 ? 1 : 0) != ZIP_OK ||
        zipWriteInFileInZip(z, e.data.data(), static_cast<unsigned>(e.data.size())) != ZIP_OK ||
        zipCloseFileInZip(z) != ZIP_OK)
      throw std::runtime_error("cannot write zip entry " + e.name);
  }
  if (zipClose(z, nullptr) != ZIP_OK) throw std::runtime_error("zipClose failed");
  // Reached only after a successful close, so a builder whose finish() threw still holds its
  // entries.
  entries_.clear();
  return file.bytes;
}

HIOFILE memoryStream(const std::string &bytes, const char *name) {
  IOMEMORYSPEC spec{bytes.data(), bytes.size(), name};
  HIOFILE s = nullptr;
  return IOOpen(&s, IO_OPEN_MEMORY, &spec, 0) == 0 ? s : nullptr;
}

bool readAll(HIOFILE stream, std::string *out) {
  out->clear();
  char buf[4096];
  for (;;) {
    uint32_t got = 0;
    if (stream->read(stream, buf, sizeof buf, &got) != 0) return false;
    out->append(buf, got);
    // A read that does not fill the buffer counts as the end, so the stream must deliver full
    // reads while it has data. Content of exactly 4096 bytes takes a second read, which returns 0.
    if (got < sizeof buf) return true;
  }
}

bool inflateRaw(const std::string &data, std::string *out) {
  z_stream z{};
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return false;
  z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  out->clear();
  int r = Z_OK;
  char buf[4096];
  // Cut-off input ends the loop too: inflate can make no progress and returns Z_BUF_ERROR. The
  // result is then false, though the output keeps what was inflated so far.
  while (r == Z_OK) {
    z.next_out = reinterpret_cast<Bytef *>(buf);
    z.avail_out = sizeof buf;
    r = inflate(&z, Z_NO_FLUSH);
    out->append(buf, sizeof buf - z.avail_out);
  }
  inflateEnd(&z);
  return r == Z_STREAM_END;
}

OpenedPackage::OpenedPackage(const std::string &bytes) : source(memoryStream(bytes)) {
  // The status is stored instead of thrown, so a test can examine a package that does not open.
  status = PKGInit(source, &root);
}

OpenedPackage::~OpenedPackage() {
  // The package is torn down before the stream it was opened on is closed.
  PKGDeinit(root);
  if (source) source->close(source);
}

std::string minimalPackage(const std::string &mainPart, const std::string &content) {
  ZipBuilder b;
  b.rels("_rels/.rels", {{"rId1", "officeDocument", mainPart}});
  b.add(mainPart, content);
  return b.finish();
}

const char kPresentationNamespaces[] =
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"";

// The slide list names rId2, which the presentation's relationships resolve relative to ppt/,
// hence the target without that prefix.
void addOneSlidePresentation(ZipBuilder &zip, const std::string &shapes) {
  const std::string ns = kPresentationNamespaces;
  zip.rels("_rels/.rels", {{"rId1", "officeDocument", "ppt/presentation.xml"}});
  zip.add("ppt/presentation.xml",
          "<p:presentation " + ns + "><p:sldIdLst><p:sldId id=\"256\" r:id=\"rId2\"/></p:sldIdLst></p:presentation>");
  zip.rels("ppt/_rels/presentation.xml.rels", {{"rId2", "slide", "slides/slide1.xml"}});
  zip.add("ppt/slides/slide1.xml", "<p:sld " + ns +
                                       "><p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/>"
                                       "</p:nvGrpSpPr><p:grpSpPr/>" +
                                       shapes + "</p:spTree></p:cSld></p:sld>");
}

std::map<std::string, ZipEntrySpan> zipEntrySpans(const std::string &archive) {
  std::map<std::string, ZipEntrySpan> spans;
  // Reads past the end give 0, so a signature check on a truncated archive fails without touching
  // memory outside the string.
  const auto u16 = [&](uint64_t at) -> uint32_t {
    return at + 2 <= archive.size()
               ? uint32_t{static_cast<uint8_t>(archive[at])} | uint32_t{static_cast<uint8_t>(archive[at + 1])} << 8
               : 0;
  };
  const auto u32 = [&](uint64_t at) { return u16(at) | u16(at + 2) << 16; };
  // The end record is the last one, behind at most a 64 KiB comment.
  constexpr uint64_t kEndRecord = 22, kMaxComment = 0xFFFF;
  if (archive.size() < kEndRecord) return spans;
  // Starts at the last offset where an end record fits and walks backwards, since a comment may
  // follow the record.
  uint64_t end = archive.size() - kEndRecord;
  while (u32(end) != 0x06054b50u) {
    if (end == 0 || archive.size() - end >= kEndRecord + kMaxComment) return spans;
    --end;
  }
  uint64_t at = u32(end + 16);
  // The entry count from the end record is only an upper limit; the walk also stops at the first
  // record without the central directory signature.
  for (uint32_t i = 0, n = u16(end + 10); i < n && u32(at) == 0x02014b50u; ++i) {
    const uint32_t nameUnits = u16(at + 28), extra = u16(at + 30), comment = u16(at + 32);
    const uint64_t local = u32(at + 42);
    if (at + 46 + nameUnits > archive.size()) break;
    // The data offset uses the name and extra lengths of the local header, as its extra field can
    // differ from the central one. A local header at 0 with an 11-byte name and no extra field
    // puts the data at 30 + 11 = 41. A repeated name keeps the last span.
    if (u32(local) == 0x04034b50u)
      spans[archive.substr(at + 46, nameUnits)] = {local + 30 + u16(local + 26) + u16(local + 28), u32(at + 20),
                                                   static_cast<uint16_t>(u16(at + 10))};
    at += 46 + nameUnits + extra + comment;
  }
  return spans;
}

std::vector<ZipPart> zipParts(const std::string &path, const std::string &infix, const std::string &suffix) {
  std::vector<ZipPart> parts;
  unzFile zip = unzOpen64(path.c_str());
  if (zip == nullptr) return parts;
  for (int at = unzGoToFirstFile(zip); at == UNZ_OK; at = unzGoToNextFile(zip)) {
    char name[512];
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) continue;
    const std::string entry = name;
    // The size test comes before the comparison so that the suffix offset cannot wrap. The entry
    // is opened last, once its name has matched, so skipped names need no closing.
    if (entry.find(infix) == std::string::npos || entry.size() < suffix.size() ||
        entry.compare(entry.size() - suffix.size(), suffix.size(), suffix) != 0 || unzOpenCurrentFile(zip) != UNZ_OK)
      continue;
    std::string text(static_cast<size_t>(info.uncompressed_size), '\0');
    const int read = text.empty() ? 0 : unzReadCurrentFile(zip, &text[0], static_cast<unsigned>(text.size()));
    unzCloseCurrentFile(zip);
    // An entry that yields fewer bytes than its recorded size, or a read error, is left out
    // without notice.
    if (read == static_cast<int>(text.size())) parts.push_back({"/" + entry, text});
  }
  unzClose(zip);
  return parts;
}

}  // namespace qvtest
