// Compound files, byte ranges and the decrypting view of the runtime.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "runtime.h"
#include "support_encrypted.h"

namespace {

// Builds the spec for a named stream inside a compound file: the raw bytes of the parent's handle,
// then the name with its NUL directly behind them. The string is therefore sized to one handle
// first and the name appended with length + 1. The status goes out through `status`; the result
// stays null unless openSub sets it.
HIOFILE openNamed(HIOFILE cfb, const char *name, int32_t *status) {
  std::string spec(sizeof(HIOFILE), '\0');
  std::memcpy(&spec[0], &cfb, sizeof cfb);
  spec.append(name, std::strlen(name) + 1);
  HIOFILE stream = nullptr;
  *status = cfb->openSub(&stream, IO_SUB_CFB_STREAM, spec.data(), 1);
  return stream;
}

TEST(UtCfb, WrittenStreamsReadBack) {
  const std::string big(70000, 'b');  // past the small-stream cutoff
  const std::string file = buildCompoundFile({{"Small", "tiny"}, {"Big", big}, {"Empty", ""}});
  HIOFILE source = memoryStream(file), cfb = nullptr;
  EXPECT_EQ(UTCFBIsCompoundFile(source), 1);
  ASSERT_EQ(UTCFBOpen(&cfb, source), 0);
  source->close(source);  // the content was taken whole

  int32_t status = 0;
  HIOFILE small = openNamed(cfb, "Small", &status);
  ASSERT_EQ(status, 0);
  HIOFILE bigStream = openNamed(cfb, "Big", &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(cfb->close(cfb), 0);  // the streams keep what they need

  EXPECT_EQ(readRest(small), "tiny");
  char name[256] = {};
  ASSERT_EQ(small->getInfo(small, IO_INFO_NAME, name), 0);
  EXPECT_STREQ(name, "Small");
  // Offset 69990 of 70000 leaves 10 bytes, so the 32-byte request below has to succeed with a
  // short count instead of failing.
  ASSERT_EQ(bigStream->seek(bigStream, IO_SEEK_SET, 69990), 0);
  char tail[32];
  uint32_t got = 0;
  ASSERT_EQ(bigStream->read(bigStream, tail, sizeof tail, &got), 0);
  EXPECT_EQ(got, 10u) << "a read that reaches the end delivers the rest";
  // The short read left the position at the end, so the stream is rewound before its whole content
  // is compared.
  ASSERT_EQ(bigStream->seek(bigStream, IO_SEEK_SET, 0), 0);
  EXPECT_TRUE(readRest(bigStream) == big);
  uint32_t written = 1;
  EXPECT_NE(small->write(small, "x", 1, &written), 0) << "read-only";
  small->close(small);
  bigStream->close(bigStream);
}

TEST(UtCfb, RefusesWhatIsNotThere) {
  HIOFILE plain = memoryStream("PK\3\4 not a compound file"), cfb = nullptr;
  EXPECT_EQ(UTCFBIsCompoundFile(plain), 0);
  EXPECT_EQ(UTCFBOpen(&cfb, plain), IO_ERR_FORMAT);
  EXPECT_EQ(cfb, nullptr);
  plain->close(plain);

  // The signature alone is not enough.
  HIOFILE forged = memoryStream(std::string(UT_CFB_SIGNATURE, 8) + std::string(600, '\0'));
  // Behind the 8 signature bytes come 600 zeros, so the rest of the header holds no usable values.
  EXPECT_EQ(UTCFBOpen(&cfb, forged), IO_ERR_FORMAT);
  forged->close(forged);

  HIOFILE source = memoryStream(buildCompoundFile({{"One", "1"}}));
  ASSERT_EQ(UTCFBOpen(&cfb, source), 0);
  int32_t status = 0;
  // An unknown name and an empty one give the same status, and in both cases no handle comes back.
  EXPECT_EQ(openNamed(cfb, "Two", &status), nullptr);
  EXPECT_EQ(status, IO_ERR_NOTFOUND);
  EXPECT_EQ(openNamed(cfb, "", &status), nullptr);
  EXPECT_EQ(status, IO_ERR_NOTFOUND);
  // A spec naming some other stream as its compound file.
  std::string spec(sizeof(HIOFILE), '\0');
  // The name "One" does exist, but the handle in front of it is not the stream openSub is called
  // on. That mismatch is a bad argument, not a missing stream.
  std::memcpy(&spec[0], &source, sizeof source);
  spec.append("One", 4);
  HIOFILE stream = nullptr;
  EXPECT_EQ(cfb->openSub(&stream, IO_SUB_CFB_STREAM, spec.data(), 1), IO_ERR_BADARG);
  cfb->close(cfb);
  source->close(source);
}

TEST(UtRange, WindowOnItsParent) {
  HIOFILE parent = memoryStream("0123456789abcdef");
  // The spec gives parent, start and end, with the end exclusive: 12 - 4 = 8 bytes, "456789ab".
  const IORANGESPEC spec = {parent, 4, 12};
  HIOFILE range = nullptr;
  ASSERT_EQ(parent->openSub(&range, IO_SUB_RANGE, &spec, 1), 0);
  EXPECT_EQ(readRest(range), "456789ab");
  uint64_t size = 0;
  ASSERT_EQ(range->getInfo(range, IO_INFO_SIZE, &size), 0);
  EXPECT_EQ(size, 8u);
  // Position 6 of the window is parent offset 10. Only "ab" is left before the window's end at 12,
  // so a 4-byte read delivers 2 bytes although the parent goes on.
  ASSERT_EQ(range->seek(range, IO_SEEK_SET, 6), 0);
  char two[4];
  uint32_t got = 0;
  ASSERT_EQ(range->read(range, two, sizeof two, &got), 0);
  EXPECT_EQ(std::string(two, got), "ab");
  range->close(range);

  // The start, 9, lies behind the end, 3.
  const IORANGESPEC backwards = {parent, 9, 3};
  EXPECT_EQ(parent->openSub(&range, IO_SUB_RANGE, &backwards, 1), IO_ERR_BADARG);
  parent->close(parent);
}

// AES-128 of 00112233445566778899aabbccddeeff under the key 000102...0f.
const char kCipherBlock[] = "\x69\xc4\xe0\xd8\x6a\x7b\x04\x30\xd8\xcd\xb7\x80\x70\xb4\xc5\x5a";
const char kPlainBlock[] = "\x00\x11\x22\x33\x44\x55\x66\x77\x88\x99\xaa\xbb\xcc\xdd\xee\xff";

// Holds the key, the cipher record and both streams of one decrypting view. The record points into
// `key`, and the destructor closes the source unconditionally, so open() has to run on every
// instance.
struct View {
  uint8_t key[16];
  O12CipherKey record;
  HIOFILE source = nullptr;
  HIOFILE view = nullptr;
  // Fills the key with 00..0f, the key that belongs to kCipherBlock, and returns openSub's status.
  // The record carries no initialisation vector, whatever chaining is asked for.
  int32_t open(const std::string &cipher, uint32_t plainSize, uint32_t chaining = UT_CHAIN_NONE) {
    for (int i = 0; i < 16; ++i) key[i] = static_cast<uint8_t>(i);
    record = O12CipherKey{UT_CIPHER_KEY_SIZE, chaining, key, 16, 0, nullptr, 0, 0};
    source = memoryStream(cipher);
    const IODECRYPTSPEC spec = {source, 0, UT_CIPHER_AES128, plainSize, 0, 0, 0, &record};
    return source->openSub(&view, IO_SUB_DECRYPT, &spec, 1);
  }
  ~View() {
    // A refused open leaves `view` null. An open view is closed before the source it was made
    // from.
    if (view != nullptr) view->close(view);
    source->close(source);
  }
};

TEST(UtDecryptView, DecryptsOnDemandAndTakesItsOwnKey) {
  std::string cipher, plain;
  // Without chaining, equal cipher blocks decrypt to equal plain blocks, so one known pair
  // repeated 600 times gives 9600 bytes. The plain size of 9000 ends inside a block, since 9000 /
  // 16 = 562.5.
  for (int i = 0; i < 600; ++i) {
    cipher.append(kCipherBlock, 16);
    plain.append(kPlainBlock, 16);
  }
  View v;
  ASSERT_EQ(v.open(cipher, 9000), 0);
  std::memset(v.key, 0, sizeof v.key);  // the caller's key record goes away
  EXPECT_TRUE(readRest(v.view) == plain.substr(0, 9000));
  // The offsets cover the start, a place inside the first block, both sides of 4096 and the last
  // byte. A 5000-byte read yields 5000 bytes at 0, 4900 at 4100 and 1 at 8999.
  for (uint32_t at : {0u, 7u, 4095u, 4100u, 8999u}) {
    SCOPED_TRACE(at);
    ASSERT_EQ(v.view->seek(v.view, IO_SEEK_SET, at), 0);
    char buffer[5000];
    uint32_t got = 0;
    ASSERT_EQ(v.view->read(v.view, buffer, sizeof buffer, &got), 0);
    ASSERT_EQ(got, std::min<uint32_t>(5000, 9000 - at));
    EXPECT_EQ(std::memcmp(buffer, plain.data() + at, got), 0);
  }
}

TEST(UtDecryptView, RefusesWhatItCannotPresent) {
  const std::string cipher(kCipherBlock, 16);
  {
    View v;
    EXPECT_EQ(v.open(cipher, 17), IO_ERR_FORMAT) << "fewer whole blocks than the plain size needs";
  }
  {
    View v;
    // The 47 cipher bytes hold two whole blocks, or 32 bytes. Plain byte 33 would need a third,
    // and the 15-byte tail is not one.
    EXPECT_EQ(v.open(cipher + cipher + cipher.substr(0, 15), 33), IO_ERR_FORMAT);
  }
  {
    View v;
    // One block fits a plain size of 16; what differs here is the CBC mode, for which the record
    // has no vector.
    EXPECT_EQ(v.open(cipher, 16, UT_CHAIN_CBC), IO_ERR_BADARG);
  }
  {
    View v;
    // A plain size of zero is valid even with cipher bytes present, and the view is then simply
    // empty.
    EXPECT_EQ(v.open(cipher, 0), 0);
    EXPECT_EQ(readRest(v.view), "");
  }
}

}  // namespace
