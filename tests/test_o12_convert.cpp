/*
 * Checks the O12 helpers that parse and write numbers in 16-bit text, measure bounded strings and
 * read little-endian values from a stream. Most tests run a table of inputs with the expected
 * results. Output buffers are filled with 0xAAAA beforehand, so a write past the permitted end
 * shows up. The stream tests read from memory and close each stream themselves.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "o12.h"
#include "support_wide.h"
#include "ut_io.h"

namespace {

// Parsing stops at the first character that is no hexadecimal digit, so 0x1F gives the 0 before
// the x. Nine digits overflow and keep the low 32 bits.
TEST(NumberConversions, HexadecimalParse) {
  struct Case {
    std::u16string text;
    uint32_t length, value;
  } cases[] = {
      {u"ff", 2, 255}, {u"FF", 2, 255},   {u"1aB", 3, 427},
      {u"0x1F", 4, 0}, {u"", 0, 0},       {u"123456789", 9, 0x23456789},
      {u"fg", 2, 15},  {u"abc", 2, 0xab}, {u"ffffffff", 8, 0xffffffffu},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(narrow(c.text));
    EXPECT_EQ(O12wstrtod(W(c.text), c.length), c.value);
  }
}

// A minus sign is accepted, but a plus sign or leading space gives 0. A length beyond the text
// stops at its terminator.
TEST(NumberConversions, DecimalParseStopsAtTheLength) {
  struct Case {
    std::u16string text;
    uint32_t length;
    int32_t value;
  } cases[] = {
      {u"-", 1, 0},
      {u"-5", 1, 0},
      {u"-5", 2, -5},
      {u"12ab", 4, 12},
      {u"+3", 2, 0},
      {u"123", 2, 12},
      {u"123", 4, 123},
      {u"", 0, 0},
      {u"4294967296", 10, 0},  // wraps: 2^32 is 0
      {u"2147483648", 10, INT_MIN},
      {u"-2147483648", 11, INT_MIN},
      {u"4294967295", 10, -1},
      {u" 7", 2, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(narrow(c.text));
    EXPECT_EQ(O12wstrtol(W(c.text), c.length), c.value);
  }
}

// The size counts sign and terminator, and digits are lost from the front: -345 in 3 units leaves
// room for one digit and becomes -5.
TEST(NumberConversions, SignedWriterCutsToLowestDigits) {
  struct Case {
    int32_t value;
    uint32_t size;
    std::u16string text;
  } cases[] = {
      {-345, 3, u"-5"},
      {345, 3, u"45"},
      {0, 2, u"0"},
      {7, 1, u""},
      {-7, 1, u""},
      {-7, 2, u"-"},
      {INT_MIN, 12, u"-2147483648"},
      {INT_MIN, 11, u"-147483648"},
      {INT_MAX, 16, u"2147483647"},
      {1000000000, 11, u"1000000000"},
      {-1, 3, u"-1"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.value);
    uint16_t buffer[17];
    std::fill(std::begin(buffer), std::end(buffer), 0xAAAA);
    const uint32_t n = O12ltowstr(c.value, buffer, c.size);
    EXPECT_EQ(n, c.text.size());
    EXPECT_EQ(U16(buffer, n), c.text);
    EXPECT_EQ(buffer[n], 0);
    EXPECT_EQ(buffer[c.size], 0xAAAA);  // nothing beyond the size
  }
}

TEST(NumberConversions, SizeZeroWritesNothing) {
  uint16_t buffer[2] = {0xAAAA, 0xAAAA};
  EXPECT_EQ(O12ltowstr(-12, buffer, 0), 0u);
  EXPECT_EQ(O12ltowstr(12, buffer, 0), 0u);
  EXPECT_EQ(buffer[0], 0xAAAA);
}

// Room counts digits alone; zero or a negative value writes nothing.
TEST(NumberConversions, UnsignedWriterWritesNoTerminator) {
  struct Case {
    uint32_t value;
    int32_t room;
    std::u16string text;
  } cases[] = {
      {345, 2, u"45"},
      {345, 8, u"345"},
      {0, 1, u"0"},
      {0, 0, u""},
      {5, -3, u""},
      {4294967295u, 10, u"4294967295"},
      {4294967295u, 3, u"295"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.value);
    uint16_t buffer[12];
    std::fill(std::begin(buffer), std::end(buffer), 0xAAAA);
    O12dtowstr(c.value, buffer, c.room);
    EXPECT_EQ(U16(buffer, c.text.size()), c.text);
    EXPECT_EQ(buffer[c.text.size()], 0xAAAA);
  }
}

TEST(NumberConversions, BoundedLength) {
  EXPECT_EQ(O12wstrnlen(W(u"abc"), 0), 0u);
  EXPECT_EQ(O12wstrnlen(W(u""), 5), 0u);
  EXPECT_EQ(O12wstrnlen(W(u"abc"), 5), 3u);
  // No terminator here: the limit alone must end the scan.
  const char16_t unterminated[2] = {u'x', u'y'};
  EXPECT_EQ(O12wstrnlen(W(unterminated), 2), 2u);
}

HIOFILE memory(const std::string &bytes) {
  IOMEMORYSPEC spec{bytes.data(), bytes.size(), nullptr};
  HIOFILE s = nullptr;
  EXPECT_EQ(IOOpen(&s, IO_OPEN_MEMORY, &spec, 0), 0);
  return s;
}

TEST(ByteReaders, LittleEndianWordsAndShortStreams) {
  // The explicit length is needed because the bytes contain zeros, at which a plain literal would
  // end.
  HIOFILE s = memory(std::string("\x04\x00\x04\x00\x40\x00", 6));
  uint32_t dword = 0;
  EXPECT_EQ(O12GetDword(&dword, s), 0);
  EXPECT_EQ(dword, 0x00040004u);
  // Two bytes left: they land in the low half, and the missing ones do not
  // pass as read.
  EXPECT_EQ(O12GetDword(&dword, s), IO_ERR_EOF);
  EXPECT_EQ(dword, 0x40u);
  // Starts at 7 to show that a read at the end of the stream sets the value to 0.
  uint16_t word = 7;
  EXPECT_EQ(O12GetWord(&word, s), IO_ERR_EOF);
  EXPECT_EQ(word, 0);
  EXPECT_EQ(O12GetWord(nullptr, s), -1);
  EXPECT_EQ(O12GetDword(&dword, nullptr), -1);
  s->close(s);

  s = memory("\x34\x12");
  EXPECT_EQ(O12GetWord(&word, s), 0);
  EXPECT_EQ(word, 0x1234);
  s->close(s);
}

}  // namespace
