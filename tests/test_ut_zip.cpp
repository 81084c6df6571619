/*
 * Builds ZIP archives in memory, opens them through the stream interface and checks names,
 * contents, byte ranges and status codes. Most tests go from ZipBuilder bytes to an Archive, which
 * turns a memory stream into an archive stream, and then open entries by name or query the archive
 * by index. Entries split into pieces are opened with a separate kind through IOOpen. Some tests
 * patch header fields or data bytes first, to show that the reader reports a failure. Streams are
 * closed by StreamCloser, by Archive or by hand, and the source stream is closed last.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support_zip.h"
#include "ut_zip.h"

using qvtest::StreamCloser;
using qvtest::ZipBuilder;

namespace {

// Gives exactly n bytes of numbered elements, so that a read from a wrong position shows up as
// different text. The final resize may cut the last element in the middle, so the result need not
// be well-formed XML.
std::string text(size_t n) {
  std::string s;
  for (size_t i = 0; s.size() < n; ++i) s += "<a:t>run " + std::to_string(i) + "</a:t>";
  s.resize(n);
  return s;
}

// An archive stream over the bytes; the source stream must outlive it.
struct Archive {
  explicit Archive(const std::string &bytes) : source(qvtest::memoryStream(bytes)) {
    // openSub takes the handle in and out: it starts as the source and is replaced by the archive
    // stream. After a failure it is set to null, so the destructor does not close the source
    // twice.
    archive = source;
    status = source->openSub(&archive, IO_SUB_ZIP_ARCHIVE, nullptr, 0);
    if (status != 0) archive = nullptr;
  }
  // The archive goes first because it reads from the source.
  ~Archive() {
    if (archive) archive->close(archive);
    source->close(source);
  }
  // Returns the status of the open, with *entry set to null beforehand so a failed open does not
  // leave the caller's earlier handle in place. The spec is zeroed and at most size - 1 characters
  // are copied, which keeps the name terminated; a longer name would be cut. Pieced entries go
  // through IOOpen, other kinds through the archive's own openSub.
  int32_t open(const char *name, HIOFILE *entry, uint32_t kind = IO_SUB_ZIP_ENTRY) const {
    IOSPECZIPNODEtag spec;
    std::memset(&spec, 0, sizeof spec);
    spec.archive = archive;
    std::strncpy(spec.name, name, sizeof spec.name - 1);
    spec.index = -1;
    *entry = nullptr;
    return kind == IO_OPEN_ZIP_PIECES ? IOOpen(entry, kind, &spec, 0) : archive->openSub(entry, kind, &spec, 0);
  }
  // Failures come back as marker strings, so a failed EXPECT_EQ on the content also shows whether
  // the open or the read went wrong.
  std::string read(const char *name, uint32_t kind = IO_SUB_ZIP_ENTRY) const {
    HIOFILE e = nullptr;
    if (open(name, &e, kind) != 0) return "<open failed>";
    StreamCloser c{e};
    std::string s;
    return qvtest::readAll(e, &s) ? s : "<read failed>";
  }
  HIOFILE source, archive;
  int32_t status;
};

}  // namespace

TEST(ZipArchive, ReadsStoredDeflatedAndZip64EntriesByCaseInsensitiveName) {
  const std::string big = text(100000);
  ZipBuilder b;
  b.stored("word/stored.xml", "<stored/>")
      .add("word/Deflated.xml", big)
      .add("word/wide.xml", big, ZipBuilder::kDeflated, true);
  b.add("empty.bin", "");
  Archive a(b.finish());
  ASSERT_EQ(a.status, 0);
  EXPECT_EQ(a.read("word/stored.xml"), "<stored/>");
  EXPECT_EQ(a.read("WORD/deflated.XML"), big);
  EXPECT_EQ(a.read("word/wide.xml"), big);
  EXPECT_EQ(a.read("empty.bin"), "");
  HIOFILE e = nullptr;
  EXPECT_EQ(a.open("word/missing.xml", &e), IO_ERR_NOTFOUND);
  EXPECT_EQ(e, nullptr);
  // Only ASCII letters fold: a name that differs in a non-ASCII letter is another name.
  Archive u(ZipBuilder()
                .add("m\xC3\xA9"
                     "dia/\xC3\xA9.png",
                     "x")
                .finish());
  // The literal is split after \xA9 because a hex escape takes in every hex digit that follows,
  // and D is one.
  EXPECT_EQ(u.read("M\xC3\xA9"
                   "DIA/\xC3\xA9.PNG"),
            "x");
  // C3 89 is the capital form of the letter C3 A9 in UTF-8, so the two names differ only in the
  // case of a non-ASCII letter.
  EXPECT_EQ(u.open("m\xC3\x89"
                   "dia/\xC3\xA9.png",
                   &e),
            IO_ERR_NOTFOUND);
}

TEST(ZipArchive, RefusesWhatIsNoArchive) {
  for (const std::string &bytes : {std::string(), std::string("PK\x03\x04 truncated"), std::string(5000, 'x')}) {
    Archive a(bytes);
    EXPECT_NE(a.status, 0);
    EXPECT_EQ(a.archive, nullptr);
  }
  // A truncated archive loses its directory and opens no more, also when the
  // cut leaves the end record's signature: what lies past the end is no field.
  std::string whole = qvtest::minimalPackage();
  // An end record without a comment is 22 bytes long. Cutting 30 removes it whole together with 8
  // bytes before it, while cutting 17 leaves its first 5 bytes, the signature and one more.
  for (size_t cut : {30, 17}) {
    Archive a(whole.substr(0, whole.size() - cut));
    EXPECT_NE(a.status, 0) << cut;
  }
}

TEST(ZipArchive, NamesAreGivenWithACapacity) {
  // The name has 304 characters, too many for the 256-byte buffer below but few enough for the
  // 512-byte one.
  const std::string longName = std::string(300, 'n') + ".xml";
  Archive a(ZipBuilder().add("ppt/slides/slide1.xml", "<s/>").add(longName, "<l/>").finish());
  ASSERT_EQ(a.status, 0);
  char shortBuf[256];
  EXPECT_EQ(a.archive->getInfo(a.archive, IO_INFO_NAME, shortBuf), 0);
  EXPECT_STREQ(shortBuf, "");
  HIOFILE e = nullptr;
  ASSERT_EQ(a.open("PPT/slides/slide1.xml", &e), 0);
  {
    StreamCloser c{e};
    EXPECT_EQ(e->getInfo(e, IO_INFO_NAME, shortBuf), 0);
    EXPECT_STREQ(shortBuf, "ppt/slides/slide1.xml");  // the archive's own spelling
  }
  // This needs spec.name to hold all 304 characters, as the open helper would otherwise shorten
  // the name and the lookup would miss.
  ASSERT_EQ(a.open(longName.c_str(), &e), 0);
  StreamCloser c{e};
  // The fill makes any write by the refused call visible.
  std::memset(shortBuf, 'z', sizeof shortBuf);
  EXPECT_EQ(e->getInfo(e, IO_INFO_NAME, shortBuf), IO_ERR_RANGE);
  EXPECT_EQ(shortBuf[0], 'z');  // nothing written
  char buf[512];
  IOINFONAME info{buf, sizeof buf};
  EXPECT_EQ(e->getInfo(e, IO_INFO_NAME_BOUNDED, &info), 0);
  EXPECT_EQ(std::string(buf), longName);
  // The capacity counts the terminator: 304 characters need 305 bytes, so a capacity of 304 must
  // be refused.
  info.capacity = static_cast<uint32_t>(longName.size());  // no room for the NUL
  EXPECT_EQ(e->getInfo(e, IO_INFO_NAME_BOUNDED, &info), IO_ERR_RANGE);
}

TEST(ZipArchive, ListsItsEntriesInDirectoryOrder) {
  Archive a(ZipBuilder().add("[Content_Types].xml", "<t/>").stored("ppt/media/image1.png", "PNG").finish());
  ASSERT_EQ(a.status, 0);
  char buf[64];
  std::vector<std::string> names;
  IOZIPENTRYNAME request{0, buf, sizeof buf};
  // The loop stops at the first nonzero status and leaves request.index at 2. The same request is
  // then sent again to check that the stop was IO_ERR_NOTFOUND and not another error.
  for (; a.archive->getInfo(a.archive, IO_INFO_ZIP_ENTRY_NAME, &request) == 0; ++request.index) names.push_back(buf);
  EXPECT_EQ(names, (std::vector<std::string>{"[Content_Types].xml", "ppt/media/image1.png"}));
  EXPECT_EQ(a.archive->getInfo(a.archive, IO_INFO_ZIP_ENTRY_NAME, &request), IO_ERR_NOTFOUND);
  // Entry 1 is the 20-character image name, which cannot fit in 5 bytes. The index is valid, so
  // the error must be about the range.
  IOZIPENTRYNAME tooSmall{1, buf, 5};
  EXPECT_EQ(a.archive->getInfo(a.archive, IO_INFO_ZIP_ENTRY_NAME, &tooSmall), IO_ERR_RANGE);
  // An archive of no entries is an archive: it opens and lists none.
  Archive empty(ZipBuilder().finish());
  ASSERT_EQ(empty.status, 0);
  request.index = 0;
  EXPECT_EQ(empty.archive->getInfo(empty.archive, IO_INFO_ZIP_ENTRY_NAME, &request), IO_ERR_NOTFOUND);
  HIOFILE e = nullptr;
  EXPECT_EQ(empty.open("_rels/.rels", &e), IO_ERR_NOTFOUND);
}

TEST(ZipArchive, BackslashesInStoredNamesSeparateFolders) {
  const std::string bytes =
      ZipBuilder().stored("xl\\media\\image1.png", "PNGDATA").add("_rels\\.rels", "<r/>").finish();
  Archive a(bytes);
  ASSERT_EQ(a.status, 0);
  EXPECT_EQ(a.read("_rels/.rels"), "<r/>");
  // The requested name may use backslashes too, and case folding applies at the same time.
  EXPECT_EQ(a.read("_RELS\\.rels"), "<r/>");
  char buf[64];
  IOZIPENTRYNAME request{0, buf, sizeof buf};
  ASSERT_EQ(a.archive->getInfo(a.archive, IO_INFO_ZIP_ENTRY_NAME, &request), 0);
  EXPECT_STREQ(buf, "xl/media/image1.png");
  HIOFILE e = nullptr;
  ASSERT_EQ(a.open("xl/media/image1.png", &e), 0);
  StreamCloser c{e};
  EXPECT_EQ(e->getInfo(e, IO_INFO_NAME, buf), 0);
  EXPECT_STREQ(buf, "xl/media/image1.png");
  // The range is the stored entry's data, found from its own directory record.
  IOBYTERANGE r{};
  ASSERT_EQ(e->getInfo(e, IO_INFO_BYTE_RANGE, &r), 0);
  // The end of a range is inclusive, hence the + 1: the 7 bytes of PNGDATA starting at 40 would
  // end at 46.
  EXPECT_EQ(bytes.substr(r.start, r.end - r.start + 1), "PNGDATA");
}

TEST(ZipArchive, ByteRangesGiveTheEntryBytes) {
  const std::string big = text(20000);
  const std::string bytes =
      ZipBuilder().stored("media/a.png", "PNGDATA").add("media/b.xml", big).stored("z", "").finish();
  Archive a(bytes);
  ASSERT_EQ(a.status, 0);
  // Opens the entry, asks for its range and closes it again. A failed open gives -1, and the range
  // is cleared first so that no values from an earlier call remain.
  auto range = [&](const char *name, IOBYTERANGE *r) {
    HIOFILE e = nullptr;
    if (a.open(name, &e) != 0) return -1;
    StreamCloser c{e};
    *r = IOBYTERANGE{};
    return static_cast<int>(e->getInfo(e, IO_INFO_BYTE_RANGE, r));
  };
  IOBYTERANGE r;
  ASSERT_EQ(range("media/a.png", &r), 0);
  EXPECT_EQ(r.rangeWord, IO_RANGE_STORED);
  EXPECT_EQ(bytes.substr(r.start, r.end - r.start + 1), "PNGDATA");
  ASSERT_EQ(range("media/b.xml", &r), 0);
  EXPECT_EQ(r.rangeWord, IO_RANGE_DEFLATED);
  std::string inflated;
  // The range covers the bare deflate data without any header, so it must inflate by itself to the
  // original text.
  ASSERT_TRUE(qvtest::inflateRaw(bytes.substr(r.start, r.end - r.start + 1), &inflated));
  EXPECT_EQ(inflated, big);
  ASSERT_EQ(range("z", &r), 0);
  // With an inclusive end, an empty entry can only be expressed as an end one below the start.
  EXPECT_EQ(r.end, r.start - 1);
  // The archive lists the same ranges by entry without opening one.
  const char *names[] = {"media/a.png", "media/b.xml", "z"};
  for (uint32_t i = 0; i < 3; ++i) {
    IOZIPENTRYRANGE listed{};
    listed.index = i;
    ASSERT_EQ(a.archive->getInfo(a.archive, IO_INFO_ZIP_ENTRY_RANGE, &listed), 0) << i;
    ASSERT_EQ(range(names[i], &r), 0);
    // The whole structure is compared, not just start and end. Both sides begin zeroed, so fields
    // that neither call fills also agree.
    EXPECT_EQ(std::memcmp(&listed.range, &r, sizeof r), 0) << names[i];
  }
  IOZIPENTRYRANGE past{};
  past.index = 3;
  EXPECT_EQ(a.archive->getInfo(a.archive, IO_INFO_ZIP_ENTRY_RANGE, &past), IO_ERR_NOTFOUND);
}

TEST(ZipArchive, PiecedEntriesAssembleInOrder) {
  const std::string doc = text(9000);
  ZipBuilder b;
  b.pieced("word/document.xml", doc, 3).pieced("one.xml", "<one/>", 1, ZipBuilder::kStored);
  b.pieced("many.xml", doc, 3000);                                      // read one piece at a time
  b.add("broken.xml/[0].piece", "a").add("broken.xml/[1].piece", "b");  // no last piece
  Archive a(b.finish());
  ASSERT_EQ(a.status, 0);
  HIOFILE e = nullptr;
  // A plain open of a pieced entry reports IO_ERR_PIECES and not IO_ERR_NOTFOUND, which tells a
  // caller to try again with IO_OPEN_ZIP_PIECES.
  EXPECT_EQ(a.open("word/document.xml", &e), IO_ERR_PIECES);
  EXPECT_EQ(a.read("Word/Document.xml", IO_OPEN_ZIP_PIECES), doc);
  EXPECT_EQ(a.read("one.xml", IO_OPEN_ZIP_PIECES), "<one/>");
  EXPECT_EQ(a.read("many.xml", IO_OPEN_ZIP_PIECES), doc);
  EXPECT_EQ(a.open("broken.xml", &e, IO_OPEN_ZIP_PIECES), IO_ERR_NOTFOUND);
  EXPECT_EQ(a.open("nothing.xml", &e, IO_OPEN_ZIP_PIECES), IO_ERR_NOTFOUND);
  ASSERT_EQ(a.open("WORD/document.xml", &e, IO_OPEN_ZIP_PIECES), 0);
  StreamCloser c{e};
  IOBYTERANGE r{};
  EXPECT_NE(e->getInfo(e, IO_INFO_BYTE_RANGE, &r), 0);  // no single range
  char name[256];
  EXPECT_EQ(e->getInfo(e, IO_INFO_NAME, name), 0);
  EXPECT_STREQ(name, "word/document.xml");  // the archive's spelling
}

TEST(ZipArchive, EntriesSeekAndOutliveTheArchiveStream) {
  const std::string doc = text(50000);
  const std::string bytes = ZipBuilder().add("d.xml", doc).pieced("p.xml", doc, 4).finish();
  HIOFILE source = qvtest::memoryStream(bytes);
  // Declared before the entry closers in the loop, so the source is closed after them and stays
  // usable once the archive stream is gone.
  StreamCloser sc{source};
  HIOFILE archive = source;
  ASSERT_EQ(source->openSub(&archive, IO_SUB_ZIP_ARCHIVE, nullptr, 0), 0);
  // The pieced kind must come last, because its pass closes the archive that both passes open
  // from.
  for (uint32_t kind : {IO_SUB_ZIP_ENTRY, IO_OPEN_ZIP_PIECES}) {
    IOSPECZIPNODEtag spec{};
    spec.archive = archive;
    std::strcpy(spec.name, kind == IO_SUB_ZIP_ENTRY ? "d.xml" : "p.xml");
    spec.index = -1;
    HIOFILE e = nullptr;
    ASSERT_EQ(kind == IO_SUB_ZIP_ENTRY ? archive->openSub(&e, kind, &spec, 0) : IOOpen(&e, kind, &spec, 0), 0);
    StreamCloser ec{e};
    char buf[100];
    uint32_t got = 0;
    ASSERT_EQ(e->seek(e, IO_SEEK_SET, 30000), 0);
    ASSERT_EQ(e->read(e, buf, sizeof buf, &got), 0);
    EXPECT_EQ(std::string(buf, got), doc.substr(30000, 100));
    // Going back after a forward read is the harder direction, since deflate data cannot be
    // decoded from an arbitrary middle point.
    ASSERT_EQ(e->seek(e, IO_SEEK_SET, 10), 0);
    ASSERT_EQ(e->read(e, buf, sizeof buf, &got), 0);
    EXPECT_EQ(std::string(buf, got), doc.substr(10, 100));
    // Only 5 bytes are left for a request of 100. The short read still succeeds, and got carries
    // the real length.
    ASSERT_EQ(e->seek(e, IO_SEEK_END, -5), 0);
    ASSERT_EQ(e->read(e, buf, sizeof buf, &got), 0);
    EXPECT_EQ(std::string(buf, got), doc.substr(doc.size() - 5));
    if (kind == IO_OPEN_ZIP_PIECES) {
      // Entry streams keep what they need of the archive.
      archive->close(archive);
      archive = nullptr;
      ASSERT_EQ(e->seek(e, IO_SEEK_SET, 0), 0);
      std::string all;
      ASSERT_TRUE(qvtest::readAll(e, &all));
      EXPECT_EQ(all, doc);
    }
  }
}

TEST(ZipArchive, DamagedOrUnsupportedEntriesFailWithAStatus) {
  const std::string doc = text(30000);
  std::string bytes = ZipBuilder().add("d.xml", doc).stored("s.xml", "stored text").stored("e.xml", "secret").finish();
  // The undamaged archive is opened only to learn where the entries' data lies, so the bytes can
  // be changed at known places.
  Archive clean(bytes);
  IOBYTERANGE dr{}, sr{};
  HIOFILE e = nullptr;
  ASSERT_EQ(clean.open("d.xml", &e), 0);
  e->getInfo(e, IO_INFO_BYTE_RANGE, &dr);
  e->close(e);
  ASSERT_EQ(clean.open("s.xml", &e), 0);
  e->getInfo(e, IO_INFO_BYTE_RANGE, &sr);
  e->close(e);
  // Mark e.xml encrypted in its central-directory record (general purpose flag at offset 8).
  size_t cd = bytes.rfind(std::string("PK\x01\x02", 4));
  ASSERT_NE(cd, std::string::npos);
  bytes[cd + 8] |= 1;
  bytes[dr.start + 100] ^= 0x55;
  // The third byte of the stored text turns from o into n, which leaves the length right and only
  // the checksum wrong.
  bytes[sr.start + 2] ^= 0x01;  // the stored bytes no longer match the CRC
  Archive a(bytes);
  ASSERT_EQ(a.status, 0);
  EXPECT_EQ(a.open("e.xml", &e), IO_ERR_UNSUPPORTED);
  IOZIPENTRYRANGE listed{};
  listed.index = 2;  // e.xml: no range either
  EXPECT_EQ(a.archive->getInfo(a.archive, IO_INFO_ZIP_ENTRY_RANGE, &listed), IO_ERR_UNSUPPORTED);
  for (const char *name : {"d.xml", "s.xml"}) {
    // Opening still succeeds for both entries; the damage must surface while reading, as a failed
    // readAll.
    ASSERT_EQ(a.open(name, &e), 0) << name;
    StreamCloser c{e};
    std::string out;
    EXPECT_FALSE(qvtest::readAll(e, &out)) << name;
  }
}

// Rewrites the end of an archive the way zip64 writers do: the counts, size and offset of the
// directory live only in a zip64 end record, the classic one holds their 0xFFFF.. markers.
std::string withZip64End(const std::string &zip) {
  // Writes the low n bytes of v, least significant first: le(0x06054b50, 4) gives 50 4B 05 06,
  // which begins with the letters PK.
  auto le = [](uint64_t v, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    return out;
  };
  // The inverse of le: it starts at the highest byte and shifts down to the one at `at`. The cast
  // to unsigned char keeps bytes above 0x7F from being sign-extended.
  auto get = [&](size_t at, int n) {
    uint64_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(zip[at + i]);
    return v;
  };
  const size_t end = zip.size() - 22;  // no archive comment
  const uint64_t entries = get(end + 10, 2), size = get(end + 12, 4), offset = get(end + 16, 4);
  std::string out = zip.substr(0, end);
  // The zip64 record begins where the classic one stood, and the locator written after it must
  // hold this offset.
  const uint64_t record = out.size();
  // The 44 is the length of what follows the signature and the length field itself: 2 + 2 + 4 + 4
  // + 4 * 8.
  out += le(0x06064b50, 4) + le(44, 8) + le(45, 2) + le(45, 2) + le(0, 4) + le(0, 4) + le(entries, 8) + le(entries, 8) +
         le(size, 8) + le(offset, 8);
  // The locator has to sit directly before the classic end record, since readers look for it at
  // that fixed distance.
  out += le(0x07064b50, 4) + le(0, 4) + le(record, 8) + le(1, 4);
  out +=
      le(0x06054b50, 4) + le(0, 4) + le(0xFFFF, 2) + le(0xFFFF, 2) + le(0xFFFFFFFF, 4) + le(0xFFFFFFFF, 4) + le(0, 2);
  return out;
}

TEST(ZipArchive, ReadsAZip64Directory) {
  const std::string doc = text(5000);
  Archive a(withZip64End(ZipBuilder().stored("a.xml", "<a/>").add("word/document.xml", doc).finish()));
  ASSERT_EQ(a.status, 0);
  EXPECT_EQ(a.read("a.xml"), "<a/>");
  EXPECT_EQ(a.read("WORD/document.xml"), doc);
}

// An entry read in one call into a buffer of its size is decompressed in one
// step; whatever its headers or data say, that gives what reading it in
// small steps gives.
TEST(ZipArchive, AWholeReadGivesWhatAStepwiseReadGives) {
  const std::string doc = text(30000);
  const std::string clean = ZipBuilder().add("d.xml", doc).finish();
  auto put32 = [](std::string *bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) (*bytes)[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  auto get32 = [](const std::string &bytes, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
  };
  const size_t central = clean.rfind(std::string("PK\x01\x02", 4));
  ASSERT_NE(central, std::string::npos);
  // Changes a field in the local header (at `local`) and the directory record (at `dir`) alike.
  auto both = [&](std::string bytes, size_t local, size_t dir, int64_t delta) {
    put32(&bytes, local, static_cast<uint32_t>(get32(bytes, local) + delta));
    put32(&bytes, central + dir, static_cast<uint32_t>(get32(bytes, central + dir) + delta));
    return bytes;
  };
  std::string damaged = clean;
  // The local header takes 30 bytes and the name d.xml 5, so this is 200 bytes into the data.
  damaged[30 + 5 + 200] ^= 0x5A;  // inside the deflated data, past the local header and name
  const struct {
    const char *what;
    std::string bytes;
    bool reads;
  } cases[] = {
      {"as written", clean, true},
      {"one byte more declared", both(clean, 22, 24, 1), false},
      {"one byte less declared", both(clean, 22, 24, -1), false},
      {"another checksum", both(clean, 14, 16, 1), false},
      {"compressed data cut short", both(clean, 18, 20, -40), false},
      {"damaged data", damaged, false},
  };
  for (const auto &c : cases) {
    Archive a(c.bytes);
    ASSERT_EQ(a.status, 0) << c.what;
    std::string stepwise;
    HIOFILE e = nullptr;
    ASSERT_EQ(a.open("d.xml", &e), 0) << c.what;
    const bool stepped = qvtest::readAll(e, &stepwise);
    e->close(e);
    ASSERT_EQ(a.open("d.xml", &e), 0) << c.what;
    // Two spare bytes let one request of 30002 cover the entry even in the case that declares
    // 30001.
    std::vector<char> whole(doc.size() + 2);
    uint32_t got = 0;
    const bool wholeRead = e->read(e, whole.data(), static_cast<uint32_t>(whole.size()), &got) == 0;
    e->close(e);
    // Agreement between the two ways of reading is required in every build; the expected outcome
    // in c.reads is checked only when the fuzzing macro is not defined.
    EXPECT_EQ(wholeRead, stepped) << c.what;
#ifndef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    EXPECT_EQ(wholeRead, c.reads) << c.what;
#endif
    if (wholeRead && stepped) {
      // The contents are compared only after both reads succeed, as a failed read promises nothing
      // about its output.
      EXPECT_EQ(std::string(whole.data(), got), stepwise) << c.what;
    }
  }
}
