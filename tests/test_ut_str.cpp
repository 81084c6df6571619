/*
 * Checks the wide-string helpers on 16-bit units: length, comparison, copying between wide and
 * narrow text, and decimal parsing. The table-driven tests send one case through several related
 * helpers, so the wide and narrow variants have to agree on one expected result. Target buffers
 * are filled with a marker first, which exposes a write past the given size. Null and empty input
 * is checked beside ordinary text.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support_wide.h"
#include "ut_str.h"

namespace {

// Reduces a comparison result to -1, 0 or 1, because the cases fix only its sign: -37 gives 0 - 1
// = -1.
int sign(int32_t v) {
  return (v > 0) - (v < 0);
}

TEST(WideStrings, LengthsStopAtTheTerminatorOrTheLimit) {
  EXPECT_EQ(_UTwstrlen(W(u"abc")), 3u);
  EXPECT_EQ(_UTwstrlen(W(u"")), 0u);
  EXPECT_EQ(_UTwstrlen(nullptr), 0u);
  EXPECT_EQ(UTwstrnlen(W(u"abcdef"), 4), 4u);
  EXPECT_EQ(UTwstrnlen(W(u"ab"), 256), 2u);
  const char16_t full[3] = {u'p', u'w', u'd'};  // no terminator within the limit
  EXPECT_EQ(UTwstrnlen(W(full), 3), 3u);
}

TEST(WideStrings, Comparisons) {
  struct Case {
    std::u16string wide;
    const char *narrow;
    int order;
  } cases[] = {
      {u"Id", "Id", 0}, {u"rId1", "rId2", -1}, {u"rId10", "rId1", 1},  {u"", "", 0},           {u"a", "", 1},
      {u"", "a", -1},   {u"A", "a", -1},       {u"\u00e9", "\xe9", 0}, {u"\u0100", "\xff", 1},  // a unit beyond 8 bits
                                                                                                // sorts after every
                                                                                                // byte
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.narrow);
    EXPECT_EQ(sign(UTwsstrcmp(W(c.wide), c.narrow)), c.order);
    std::u16string widened(c.narrow, c.narrow + std::strlen(c.narrow));
    // Where char is signed, the byte 0xE9 has been widened to 0xFFE9; the cast brings it back to
    // 0x00E9.
    for (char16_t &u : widened) u = static_cast<unsigned char>(u);
    EXPECT_EQ(sign(_UTwstrcmp(W(c.wide), W(widened))), c.order);
    EXPECT_EQ(sign(_UTwstrcmp(W(widened), W(c.wide))), -c.order);
  }
  EXPECT_EQ(UTwsstrncmp(W(u"ppaction://x"), "ppaction:", 9), 0);
  // The wide text ends after five units, within the limit of 9, so its terminator meets 'i' and
  // the two differ.
  EXPECT_NE(UTwsstrncmp(W(u"ppact"), "ppaction:", 9), 0);
  EXPECT_EQ(_UTwstrncmp(W(u"abX"), W(u"abY"), 2), 0);
  EXPECT_EQ(UTwsstrncmp(W(u"x"), "y", 0), 0);
  // Null sorts before the empty string, and two nulls are equal.
  EXPECT_LT(_UTwstrcmp(nullptr, W(u"")), 0);
  EXPECT_EQ(_UTwstrcmp(nullptr, nullptr), 0);
}

TEST(WideStrings, NarrowCopiesOneBytePerUnit) {
  char out[32];
  UTswstrcpy(out, W(u"word/document.xml"));
  EXPECT_STREQ(out, "word/document.xml");
  // A unit above 8 bits must not alias a path byte: U+012F would become '/'.
  UTswstrcpy(out, W(u"a\u012Fb\u00e9"));
  EXPECT_STREQ(out, "a?b\xe9");
}

TEST(WideStrings, BoundedCopiesAlwaysTerminate) {
  struct Case {
    std::u16string source;
    uint32_t size;
    const char *copied;
  } cases[] = {
      {u"abcdef", 4, "abc"},
      {u"abc", 4, "abc"},
      {u"abc", 1, ""},
      {u"", 4, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(narrow(c.source) + " " + std::to_string(c.size));
    char n[8];
    std::memset(n, 'Z', sizeof n);
    // The result is the full source length, not the number copied: "abcdef" with size 4 stores
    // "abc" and returns 6, so a caller can detect the cut.
    EXPECT_EQ(UTswstrlcpy(n, W(c.source), c.size), c.source.size());
    EXPECT_STREQ(n, c.copied);
    // The first byte past the given size must still hold its marker.
    EXPECT_EQ(n[c.size], 'Z');

    uint16_t w[8];
    std::fill(std::begin(w), std::end(w), 0x5A5A);
    EXPECT_EQ(_UTwstrlcpy(w, W(c.source), c.size), c.source.size());
    EXPECT_EQ(U16(w, _UTwstrlen(w)), std::u16string(c.copied, c.copied + std::strlen(c.copied)));
    EXPECT_EQ(w[c.size], 0x5A5A);

    std::fill(std::begin(w), std::end(w), 0x5A5A);
    EXPECT_EQ(UTwsstrlcpy(w, narrow(c.source).c_str(), c.size), c.source.size());
    EXPECT_EQ(U16(w, _UTwstrlen(w)), std::u16string(c.copied, c.copied + std::strlen(c.copied)));
    EXPECT_EQ(w[c.size], 0x5A5A);
  }
  char untouched = 'Z';
  // Size 0 leaves no room even for a terminator, so nothing is written, yet the length is
  // returned.
  EXPECT_EQ(UTswstrlcpy(&untouched, W(u"abc"), 0), 3u);
  EXPECT_EQ(untouched, 'Z');
}

TEST(WideStrings, CountedNarrowCopyPadsWithZeros) {
  char out[6];
  std::memset(out, 'Z', sizeof out);
  UTswstrncpy(out, W(u"ab"), 5);
  // Exactly five bytes are written, two characters and three zeros; the sixth keeps its marker.
  EXPECT_EQ(std::memcmp(out, "ab\0\0\0Z", 6), 0);
  UTswstrncpy(out, W(u"abcdefgh"), 3);
  // A source longer than the count gets no terminator: the zeros after "abc" are left from the
  // call before.
  EXPECT_EQ(std::memcmp(out, "abc\0\0Z", 6), 0);
}

TEST(WideStrings, DecimalValues) {
  struct Case {
    std::u16string text;
    int32_t value;
  } cases[] = {
      {u"12", 12},        {u"-7", -7}, {u"+8", 8}, {u"  10pt", 10},
      {u"pt", 0},         {u"", 0},    {u"-", 0},  {u"2147483648", INT32_MIN},
      {u"4294967297", 1},  // wraps instead of overflowing
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(narrow(c.text));
    // 2147483648 is one above INT32_MAX and comes out as INT32_MIN; 4294967297 is 2^32 + 1 and
    // leaves 1.
    EXPECT_EQ(UTwtoi(W(c.text)), c.value);
  }
  EXPECT_EQ(UTwtoi(nullptr), 0);
}

}  // namespace
