/*
 * Exercises the stream layer through its handles: IOOpen or IOCreate yields a stream, and reads,
 * writes, seeks and queries then go through function pointers that take the handle again. Memory,
 * temporary and file streams are covered, along with the table in which the kinds of stream are
 * registered. Every stream has one position that both reads and writes advance, so the tests seek
 * back before they check what was written. File tests work in the temporary directory and delete
 * their file after closing it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "io/io_kind.h"
#include "support_paths.h"
#include "ut_io.h"

namespace {

// Drains the stream from its current position. A 12-byte stream read in chunks of 5 arrives as 5,
// 5 and 2; when the length is a multiple of the chunk, a final read of 0 bytes ends the loop. The
// chunk must not be 0, as no count could then fall below it.
std::string readAll(HIOFILE s, uint32_t chunk) {
  std::string out;
  std::vector<char> buf(chunk);
  for (;;) {
    uint32_t got = 0;
    EXPECT_EQ(s->read(s, buf.data(), chunk, &got), 0);
    out.append(buf.data(), got);
    if (got < chunk) return out;  // only the end gives a short read
  }
}

// Callers pass literals, so the temporary string is gone once the opening statement ends. The
// later reads rely on the stream not needing the caller's buffer any more.
HIOFILE memoryStream(const std::string &bytes, const char *name = "mem") {
  IOMEMORYSPEC spec{bytes.data(), bytes.size(), name};
  HIOFILE s = nullptr;
  EXPECT_EQ(IOOpen(&s, IO_OPEN_MEMORY, &spec, 0), 0);
  return s;
}

TEST(Streams, MemoryReadSeekTellAndInfo) {
  HIOFILE s = memoryStream("hello, world", "part.xml");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(readAll(s, 5), "hello, world");
  uint32_t pos = 0;
  EXPECT_EQ(s->tell(s, &pos), 0);
  EXPECT_EQ(pos, 12u);
  uint32_t got = 7;
  char c;
  EXPECT_EQ(s->read(s, &c, 1, &got), 0);  // at the end: success, nothing read
  EXPECT_EQ(got, 0u);
  // The offset counts from the end: 12 - 5 = 7, the start of "world".
  EXPECT_EQ(s->seek(s, IO_SEEK_END, -5), 0);
  EXPECT_EQ(readAll(s, 64), "world");
  EXPECT_EQ(s->seek(s, IO_SEEK_SET, 7), 0);
  // From 7 back by 2 is 5, the position of the comma.
  EXPECT_EQ(s->seek(s, IO_SEEK_CUR, -2), 0);
  EXPECT_EQ(readAll(s, 3), ", world");
  // The last read ended at 12, so this would land at -88. Positions before the start are refused.
  EXPECT_EQ(s->seek(s, IO_SEEK_CUR, -100), IO_ERR_RANGE);
  EXPECT_EQ(s->seek(s, 9, 0), IO_ERR_BADARG);
  // getInfo is given no buffer size, so the caller has to bring the full 256 bytes for a name.
  char name[256];
  EXPECT_EQ(s->getInfo(s, IO_INFO_NAME, name), 0);
  EXPECT_STREQ(name, "part.xml");
  uint64_t size = 0;
  EXPECT_EQ(s->getInfo(s, IO_INFO_SIZE, &size), 0);
  EXPECT_EQ(size, 12u);
  IOBYTERANGE range{};
  EXPECT_EQ(s->getInfo(s, IO_INFO_BYTE_RANGE, &range), IO_ERR_UNSUPPORTED);
  EXPECT_EQ(s->close(s), 0);
}

TEST(Streams, WritesPastTheEndLeaveZeros) {
  HIOFILE s = nullptr;
  ASSERT_EQ(IOCreate(&s, IO_CREATE_TEMP, "IOC", IO_TEMP_READ | IO_TEMP_WRITE | IO_TEMP_SPILL), 0);
  uint32_t done = 0;
  EXPECT_EQ(s->write(s, "ab", 2, &done), 0);
  // Seeking past the end at 2 is allowed. The write at 5 then extends the stream to 7 bytes, and
  // offsets 2 to 4 read as zeros.
  EXPECT_EQ(s->seek(s, IO_SEEK_SET, 5), 0);
  EXPECT_EQ(s->write(s, "cd", 2, &done), 0);
  EXPECT_EQ(done, 2u);
  EXPECT_EQ(s->seek(s, IO_SEEK_SET, 0), 0);
  // The length 7 is passed because the literal contains NULs and would otherwise end after "ab".
  EXPECT_EQ(readAll(s, 4), std::string("ab\0\0\0cd", 7));
  s->close(s);
}

TEST(Streams, TemporaryStreamSpillsAndKeepsItsContent) {
  // The stream must behave alike with and without the spill flag, so the same steps run for both.
  for (uint32_t flags : {IO_TEMP_READ | IO_TEMP_WRITE | IO_TEMP_SPILL, IO_TEMP_READ | IO_TEMP_WRITE}) {
    SCOPED_TRACE(flags);
    HIOFILE s = nullptr;
    ASSERT_EQ(IOCreate(&s, IO_CREATE_TEMP, "o12", flags), 0);
    // The pieces are 8 bytes long up to number 9 and 9 bytes from then on, 440 in all. The limit
    // of 100 is passed at piece 12 (98 + 9 = 107), so most of the content arrives after it.
    const uint64_t limit = 100;
    ASSERT_EQ(IOSetInfo(s, IO_SETINFO_SPILL_SIZE, sizeof limit, &limit), 0);
    std::string expected;
    for (int i = 0; i < 50; ++i) {
      const std::string piece = "piece " + std::to_string(i) + ";";
      uint32_t done = 0;
      ASSERT_EQ(s->write(s, piece.data(), static_cast<uint32_t>(piece.size()), &done), 0);
      ASSERT_EQ(done, piece.size());
      expected += piece;
    }
    uint64_t size = 0;
    EXPECT_EQ(s->getInfo(s, IO_INFO_SIZE, &size), 0);
    EXPECT_EQ(size, expected.size());
    EXPECT_EQ(s->seek(s, IO_SEEK_SET, 3), 0);
    uint32_t done = 0;
    EXPECT_EQ(s->write(s, "XY", 2, &done), 0);  // overwrite in the middle
    expected.replace(3, 2, "XY");
    EXPECT_EQ(s->seek(s, IO_SEEK_SET, 0), 0);
    EXPECT_EQ(readAll(s, 7), expected);
    char name[256];
    EXPECT_EQ(s->getInfo(s, IO_INFO_NAME, name), 0);
    EXPECT_STREQ(name, "o12");
    EXPECT_EQ(s->close(s), 0);
  }
}

TEST(Streams, FileStreamsReadAndWrite) {
  const std::string path = ::testing::TempDir() + "qv_io_file_test.bin";
  HIOFILE w = nullptr;
  // Read access is requested next to write access so that the same handle can read its content
  // back.
  ASSERT_EQ(IOOpen(&w, IO_OPEN_FILE, path.c_str(), IO_FILE_READ | IO_FILE_WRITE | IO_FILE_CREATE), 0);
  uint32_t done = 0;
  EXPECT_EQ(w->write(w, "file bytes", 10, &done), 0);
  EXPECT_EQ(w->seek(w, IO_SEEK_SET, 0), 0);
  EXPECT_EQ(readAll(w, 3), "file bytes");
  EXPECT_EQ(w->close(w), 0);

  HIOFILE r = nullptr;
  ASSERT_EQ(IOOpen(&r, IO_OPEN_FILE, path.c_str(), IO_FILE_READ), 0);
  EXPECT_EQ(r->write(r, "x", 1, &done), IO_ERR_UNSUPPORTED);
  EXPECT_EQ(readAll(r, 4), "file bytes");
  char name[256];
  EXPECT_EQ(r->getInfo(r, IO_INFO_NAME, name), 0);
  EXPECT_EQ(std::string(name), path);
  r->close(r);
  std::remove(path.c_str());

  HIOFILE none = nullptr;
  // Without IO_FILE_CREATE a missing file is an error, and the handle stays null.
  EXPECT_EQ(IOOpen(&none, IO_OPEN_FILE, (path + ".missing").c_str(), IO_FILE_READ), IO_ERR_NOTFOUND);
  EXPECT_EQ(none, nullptr);
}

// A stream opened for reading keeps the block it last read: reads of any
// size at any place, within a block, across blocks and past the end, deliver
// the file's bytes.
TEST(Streams, ReadOnlyFileStreamsReadAnywhere) {
  const std::string path = ::testing::TempDir() + "qv_io_block_test.bin";
  // The length is no multiple of 65536, the boundary many of the reads below straddle, so the last
  // stretch is a partial one.
  std::string bytes(200003, '\0');
  // The product alone would repeat every 256 bytes. The shifted term changes the pattern every 512
  // bytes, so neighbouring stretches of 65536 bytes differ and a read served from the wrong one
  // shows up.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 131) ^ (i >> 9));
  HIOFILE w = nullptr;
  ASSERT_EQ(IOOpen(&w, IO_OPEN_FILE, path.c_str(), IO_FILE_READ | IO_FILE_WRITE | IO_FILE_CREATE), 0);
  uint32_t done = 0;
  ASSERT_EQ(w->write(w, bytes.data(), static_cast<uint32_t>(bytes.size()), &done), 0);
  w->close(w);

  HIOFILE r = nullptr;
  ASSERT_EQ(IOOpen(&r, IO_OPEN_FILE, path.c_str(), IO_FILE_READ), 0);
  uint64_t size = 0;
  EXPECT_EQ(r->getInfo(r, IO_INFO_SIZE, &size), 0);
  EXPECT_EQ(size, bytes.size());
  struct Read {
    uint64_t at;
    uint32_t count;
  };
  // The order matters because the stream keeps its last block: the reads jump back and forth
  // between stretches. {65530, 12} crosses 65536, {200003, 10} starts exactly at the end, and {10,
  // 300000} asks for more than there is.
  const Read reads[] = {{199990, 46}, {4, 2},       {65530, 12}, {0, 65536}, {70000, 100000}, {131071, 2},
                        {5, 65540},   {200003, 10}, {0, 1},      {65535, 1}, {65536, 65536},  {10, 300000}};
  std::vector<char> got(300000);
  for (const Read &read : reads) {
    SCOPED_TRACE(read.at);
    ASSERT_EQ(r->seek(r, IO_SEEK_SET, static_cast<int64_t>(read.at)), 0);
    uint32_t n = 0;
    ASSERT_EQ(r->read(r, got.data(), read.count, &n), 0);
    // At 199990 a request for 46 bytes yields 13, and at 200003 it yields 0. Testing for the end
    // first keeps the unsigned subtraction from wrapping.
    const size_t expected = read.at >= bytes.size() ? 0 : std::min<size_t>(read.count, bytes.size() - read.at);
    ASSERT_EQ(n, expected);
    EXPECT_EQ(std::string(got.data(), n), bytes.substr(std::min<size_t>(read.at, bytes.size()), n));
    uint32_t position = 0;
    EXPECT_EQ(r->tell(r, &position), 0);
    // The position moves by the bytes delivered, not by the bytes requested.
    EXPECT_EQ(position, read.at + n);
  }
  r->close(r);
  std::remove(path.c_str());
}

TEST(Streams, UnknownKindsAndBadArguments) {
  HIOFILE s = nullptr;
  // The spec is null as well, yet the result is "not found": an unknown kind is reported ahead of
  // a missing spec.
  EXPECT_EQ(IOOpen(&s, 9999, nullptr, 0), IO_ERR_NOTFOUND);
  EXPECT_EQ(IOCreate(&s, 9999, "x", 0), IO_ERR_NOTFOUND);
  EXPECT_EQ(IOOpen(nullptr, IO_OPEN_MEMORY, nullptr, 0), IO_ERR_BADARG);
  EXPECT_EQ(IOOpen(&s, IO_OPEN_MEMORY, nullptr, 0), IO_ERR_BADARG);
  EXPECT_EQ(s, nullptr);
  HIOFILE m = memoryStream("x");
  EXPECT_EQ(m->openSub(&s, 9999, nullptr, 0), IO_ERR_NOTFOUND);
  EXPECT_EQ(IOSetInfo(m, 12345, 0, "x"), IO_ERR_UNSUPPORTED);
  m->close(m);
}

TEST(Streams, EveryKindIsRegisteredOnce) {
  // Kinds come from separate files; two openers for one kind would make the
  // choice depend on link order.
  const IOKindTable kinds = ioKinds();
  ASSERT_GE(kinds.end - kinds.begin, 3);
  for (const IOKindEntry *a = kinds.begin; a < kinds.end; ++a) {
    EXPECT_NE(a->open, nullptr);
    // Starting behind `a` compares each pair once. A clash needs both fields equal, so one kind
    // number may appear under several entry points.
    for (const IOKindEntry *b = a + 1; b < kinds.end; ++b)
      EXPECT_FALSE(a->entryPoint == b->entryPoint && a->kind == b->kind)
          << "entry point " << a->entryPoint << " kind " << a->kind;
  }
  EXPECT_NE(ioFindKind(IO_ENTRY_CREATE, IO_CREATE_TEMP), nullptr);
  EXPECT_NE(ioFindKind(IO_ENTRY_OPEN, IO_OPEN_FILE), nullptr);
  EXPECT_NE(ioFindKind(IO_ENTRY_OPEN, IO_OPEN_MEMORY), nullptr);
}

TEST(Streams, NamesTooLongForInfoAreRefused) {
  const std::string longName(300, 'n');
  // The 300-character name does not stop the stream from opening; it is refused only when asked
  // for, as it cannot fit the 256-byte buffer.
  HIOFILE s = memoryStream("x", longName.c_str());
  char name[256];
  EXPECT_EQ(s->getInfo(s, IO_INFO_NAME, name), IO_ERR_RANGE);
  s->close(s);
}

}  // namespace
