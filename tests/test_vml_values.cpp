// VML values: decimals, numbers with units, twips, coordinate pairs,
// keywords, colours and booleans.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "support_recorder.h"
#include "support_vml.h"
#include "support_wide.h"
#include "ut_mem.h"

namespace {

// Attribute values as the reader hands them: the length counts the NUL.
uint32_t Length(const std::u16string &s) {
  // An empty attribute therefore has length 1, not 0, so the empty-text cases below still hand the
  // parser one unit to look at.
  return static_cast<uint32_t>(s.size() + 1);
}

// Parses `text` as a decimal and returns it. Both fields start at 77, so a parser that reports 0
// without writing one of them fails the comparisons that follow. `read` may be left null.
VMLDecimal Decimal(const std::u16string &text, uint32_t *read = nullptr) {
  VMLDecimal d{77, 77};
  EXPECT_EQ(VMLParseDecimal(W(text), Length(text), &d, read), 0);
  return d;
}

// Twips of a length; `unchanged` when the conversion leaves the destination.
constexpr int32_t kUnchanged = -7777;
// Runs the two steps a length goes through: VMLParseNumber fills a value with its kind, then
// VMLConvertToTwips turns that into twips. Both are expected to return 0 even for text that has no
// length in twips, such as "50%"; the one sign of that case is `out` still holding -7777, which no
// row of the table has as a real result.
int32_t Twips(const std::u16string &text) {
  VMLValue v{};
  EXPECT_EQ(VMLParseNumber(&v, W(text), Length(text), nullptr), 0);
  int32_t out = kUnchanged;
  EXPECT_EQ(VMLConvertToTwips(&v, &out), 0);
  return out;
}

TEST(VmlValues, UnitsConvertToTwips) {
  const struct {
    const char16_t *text;
    int32_t twips;
  } cases[] = {
      {u"  12.5pt", 250},
      {u"12 pt", 240},
      {u"12PT", 240},
      {u"12Pt", 240},
      {u"0.75pt", 15},
      {u"1in", 1440},
      {u"+1.5in", 2160},
      {u"-1.5in", -2160},
      {u"2.54cm", 1440},
      {u"1cm", 566},
      {u"25.4mm", 1440},
      {u"1mm", 56},
      {u"3pc", 720},
      {u"10px", 10},
      {u"10pixels", 10},
      {u"10", 10},
      {u"-10", -10},
      {u"10.9", 10},
      {u"-10.9", -10},
      {u" 7 ;", 7},
      {u"50%", kUnchanged},
      {u"2em", kUnchanged},
      {u"1ex", kUnchanged},
      {u"45deg", kUnchanged},
      {u"pt", 0},
      {u"x", kUnchanged},
      {u"", kUnchanged},
      {u"12furlongs", 12},
      // Beyond the 32-bit range the result saturates; between, the 64-bit
      // intermediate keeps it exact.
      {u"99999999999in", INT32_MAX},
      {u"-99999999999in", INT32_MIN},
      {u"99999999999", INT32_MAX},
      {u"20000cm", 11338582},
      {u"-20000mm", -1133858},
  };
  for (const auto &c : cases) EXPECT_EQ(Twips(c.text), c.twips) << narrow(c.text);
  int32_t out = 0;
  // A null argument on either side is refused with 15, unlike an unconvertible unit, which returns
  // 0.
  EXPECT_EQ(VMLConvertToTwips(nullptr, &out), 15);
  VMLValue v{};
  EXPECT_EQ(VMLConvertToTwips(&v, nullptr), 15);
}

// An explicit sign changes the kind, even a plus: "3" is kind 3 but "+3 " is kind 4. The count
// takes in blanks around the number and its unit, so " 2 em x" reads 5 characters: blank, 2,
// blank, e, m. An integer kind drops the fraction, as 45.5deg holds 45.
TEST(VmlValues, NumbersReportTheirKindAndCharacters) {
  const struct {
    const char16_t *text;
    uint32_t kind;
    int32_t integer;  // for integer kinds
    uint32_t read;
  } cases[] = {
      {u"3", 3, 3, 1},
      {u"-3", 4, -3, 2},
      {u"+3 ", 4, 3, 3},
      {u"45.5", 5, 0, 4},
      {u"45.5deg", 15, 45, 7},
      {u"100grad", 16, 100, 7},
      {u"1.5rad", 17, 0, 6},
      {u"5898240fd", 23, 5898240, 9},
      {u"50%;", 14, 50, 3},
      {u"12pt", 12, 0, 4},
      {u" 2 em x", 7, 0, 5},
      {u"x", 1, 0, 1},
      {u"7abcdefghijklmnopq", 3, 7, 16},  // at most 15 unit letters are read
  };
  for (const auto &c : cases) {
    VMLValue v{};
    uint32_t read = 0;
    VMLParseNumber(&v, W(c.text), Length(c.text), &read);
    EXPECT_EQ(v.kind, c.kind) << narrow(c.text);
    EXPECT_EQ(read, c.read) << narrow(c.text);
    // Kinds that hold a decimal are not compared here; the integer column of their rows is only
    // filler.
    if (!VMLValueHoldsDecimal(c.kind)) {
      EXPECT_EQ(v.number.integer, c.integer) << narrow(c.text);
    }
  }
  // The length bounds the number: digits beyond it are not read.
  VMLValue v{};
  uint32_t read = 0;
  // The length 2 ends the text after "12", so the unit is out of reach as well and the kind is
  // that of a bare unsigned number.
  VMLParseNumber(&v, W(u"1234pt"), 2, &read);
  EXPECT_EQ(v.kind, 3u);
  EXPECT_EQ(v.number.integer, 12);
  EXPECT_EQ(read, 2u);
}

// Digits past the tenth only raise the exponent, and trailing zeros of the mantissa move there
// too: 123456789012.5 keeps 1234567890 with exponent 2, which becomes 123456789 with exponent 3. A
// zero mantissa keeps the exponent of its fraction digits, so "0.000" ends at -3. The character
// count still covers the dropped digits.
TEST(VmlValues, DecimalsKeepTenSignificantDigits) {
  const struct {
    const char16_t *text;
    int32_t mantissa;
    int16_t exponent;
    uint32_t read;
  } cases[] = {
      {u"123456789012.5", 123456789, 3, 14},
      {u"0.000", 0, -3, 5},
      {u"-0", 0, 0, 2},
      {u"1.50", 15, -1, 4},
      {u"-0.0025x", -25, -4, 7},
      {u"007", 7, 0, 3},
      {u"-2147483647", -2147483647, 0, 11},
      // Ten digits that leave the mantissa's range keep nine.
      {u"9999999999", 999999999, 1, 10},
      {u"2147483648.5", 214748364, 1, 12},
  };
  for (const auto &c : cases) {
    uint32_t read = 0;
    const VMLDecimal d = Decimal(c.text, &read);
    EXPECT_EQ(d.mantissa, c.mantissa) << narrow(c.text);
    EXPECT_EQ(d.exponent, c.exponent) << narrow(c.text);
    EXPECT_EQ(read, c.read) << narrow(c.text);
  }
  // The exponent saturates, and the count of characters read does not wrap.
  const std::u16string huge = u"1" + std::u16string(70000, u'0');
  // The text is 70001 digits long. A 16-bit count would come back as 4465, and the true exponent
  // of 70000 does not fit in int16_t, so it stops at 32767.
  uint32_t read = 0;
  const VMLDecimal d = Decimal(huge, &read);
  EXPECT_EQ(d.mantissa, 1);
  EXPECT_EQ(d.exponent, INT16_MAX);
  EXPECT_EQ(read, 70001u);
  EXPECT_EQ(VMLDecimalToLong(&d), INT32_MAX);
}

TEST(VmlValues, DecimalProductsAndIntegerParts) {
  const VMLDecimal onePointFive{15, -1}, inches{254, -2};
  // 1440 times 1.5 is 2160, stored as 216 with exponent 1 because products shed their trailing
  // zeros.
  VMLDecimal p = VMLMulDecimal(1440, &onePointFive);
  EXPECT_EQ(p.mantissa, 216);
  EXPECT_EQ(p.exponent, 1);
  p = VMLMulDecimal(144000, &inches);
  EXPECT_EQ(p.mantissa, 36576);
  EXPECT_EQ(p.exponent, 1);
  p = VMLMulDecimal(-3, &onePointFive);
  EXPECT_EQ(p.mantissa, -45);
  EXPECT_EQ(p.exponent, -1);
  p = VMLMulDecimal(0, &onePointFive);
  EXPECT_EQ(p.mantissa, 0);
  EXPECT_EQ(p.exponent, 0);
  // A product beyond the mantissa's range drops its low digits, truncating.
  const VMLDecimal big{INT32_MAX, 0};
  // The exact product is -4611686016279904256. Its first ten digits, 4611686016, exceed INT32_MAX,
  // so nine are kept and the ten dropped ones become the exponent.
  p = VMLMulDecimal(INT32_MIN, &big);
  EXPECT_EQ(p.mantissa, -461168601);
  EXPECT_EQ(p.exponent, 10);
  const VMLDecimal top{1, INT16_MAX};
  // The product 10 would normalise to 1 with the exponent raised by one; it is already at its top
  // and must stay there instead of wrapping to a negative value.
  EXPECT_EQ(VMLMulDecimal(10, &top).exponent, INT16_MAX);

  const struct {
    VMLDecimal d;
    int32_t value;
  } integers[] = {{{123, -2}, 1},       {{-199, -2}, -1},      {{5, 2}, 500},
                  {{5, 20}, INT32_MAX}, {{-5, 20}, INT32_MIN}, {{1, INT16_MIN}, 0}};
  // The integer part is cut toward zero, so -1.99 gives -1, and values outside the 32-bit range
  // stop at its ends. An exponent of -32768 must simply give 0.
  for (const auto &c : integers) EXPECT_EQ(VMLDecimalToLong(&c.d), c.value) << c.d.mantissa << "e" << c.d.exponent;
}

// Red sits in the low byte of the result, so "#ff8000" becomes 0x0080FF. Three digits are doubled
// first: f0a is read as ff00aa. Two digits are taken as the number 0x000012, which puts 0x12 in
// blue. Names match in either case and may be followed by a blank and more text, but not preceded
// by a blank.
TEST(VmlValues, Colours) {
  const struct {
    const char16_t *text;
    int16_t status;
    uint32_t colour;  // 0x00BBGGRR; 0x123456 when left unchanged
  } cases[] = {
      {u"#f0a", 0, 0xAA00FF},
      {u"#F0A", 0, 0xAA00FF},
      {u"#ff8000", 0, 0x0080FF},
      {u"#000000", 0, 0},
      {u"#12", 0, 0x120000},
      {u"red", 0, 0x0000FF},
      {u"Red", 0, 0x0000FF},
      {u"RED", 0, 0x0000FF},
      {u"red [2]", 0, 0x0000FF},
      {u"navy", 0, 0x800000},
      {u"yellow", 0, 0x00FFFF},
      {u"silver", 0, 0xC0C0C0},
      {u"orange", -1, 0x123456},
      {u"fill darken(128)", -1, 0x123456},
      {u"fill lighten(153)", -1, 0x123456},
      {u"", -1, 0x123456},
      {u" red", -1, 0x123456},
      {u"redredredredredred", -1, 0x123456},
  };
  for (const auto &c : cases) {
    // A fresh copy for each row gives the parser a buffer of its own, which is compared with the
    // literal afterwards.
    std::u16string text = c.text;
    uint32_t colour = 0x123456;
    EXPECT_EQ(VMLParseColor(W(text), &colour), c.status) << narrow(c.text);
    EXPECT_EQ(colour, c.colour) << narrow(c.text);
    EXPECT_EQ(text, c.text) << "the text itself is never folded";
  }
  uint32_t colour = 0x123456;
  // A lone "#" has no digits: the call must fail and leave the colour as it was. Which non-zero
  // status it returns is left open.
  EXPECT_NE(VMLParseColor(W(u"#"), &colour), 0);
  EXPECT_EQ(colour, 0x123456u);
  EXPECT_EQ(VMLParseColor(nullptr, &colour), 15);
  EXPECT_EQ(VMLParseColor(W(u"red"), nullptr), 15);
}

// In these rows a text starting with f or F is false, and so is "0". The rest is true, including
// the empty text, "10" and unknown words such as "on", so an attribute that is present without a
// usable value counts as set.
TEST(VmlValues, Booleans) {
  const struct {
    const char16_t *text;
    bool value;
  } cases[] = {{u"t", true}, {u"true", true}, {u"f", false},     {u"false", false}, {u"1", true}, {u"0", false},
               {u"", true},  {u"f0", false},  {u"False", false}, {u"10", true},     {u"on", true}};
  for (const auto &c : cases) {
    const std::u16string text = c.text;
    EXPECT_EQ(VMLParseTrueFalse(W(text), Length(text)), c.value) << narrow(text);
  }
  EXPECT_TRUE(VMLParseTrueFalse(nullptr, 0));
}

TEST(VmlValues, WhitespaceAndKeywords) {
  // Counting stops at the first other character, so the blank after x is not included. In the next
  // two calls the length is the limit, even though more blanks follow.
  EXPECT_EQ(VMLCountWhitespace(W(u" \t\r\nx "), 7), 4u);
  EXPECT_EQ(VMLCountWhitespace(W(u"    "), 2), 2u);
  EXPECT_EQ(VMLCountWhitespace(W(u"  "), 0), 0u);
  EXPECT_EQ(VMLCountWhitespace(nullptr, 5), 0u);

  const struct {
    const char16_t *text;
    int16_t status;
    uint32_t value;
    uint32_t read;
  } cases[] = {
      {u"  margin;x", 0, 5, 8}, {u"inner-margin-area", 0, 3, 17}, {u"page ", 0, 7, 4}, {u"Margin", 25, 99, 0},
      {u"", 25, 99, 0},         {u"marginal", 25, 99, 0},
  };
  for (const auto &c : cases) {
    const std::u16string text = c.text;
    uint32_t value = 99, read = 0;
    // The whole word has to match, in its exact case: "marginal" and "Margin" both fail with 25
    // and leave `value` at 99. On a match the count includes leading blanks but no trailing ones,
    // so "  margin;x" reads 2 + 6 = 8 and "page " reads 4.
    EXPECT_EQ(VMLLookupKeyword(&value, W(text), Length(text), kVmlHorizontalRelative, 8, &read), c.status)
        << narrow(text);
    EXPECT_EQ(value, c.value) << narrow(text);
    EXPECT_EQ(read, c.read) << narrow(text);
  }
  // A word of 500 letters must end as an ordinary miss. The call also shows that the count pointer
  // may be null.
  const std::u16string longRun(500, u'm');
  uint32_t value = 99;
  EXPECT_EQ(VMLLookupKeyword(&value, W(longRun), Length(longRun), kVmlHorizontalRelative, 8, nullptr), 25);
}

class VmlCoordinates : public RecordingHostTest {};

TEST_F(VmlCoordinates, PairsBecomePointsInTwips) {
  VmlSession vml(host);
  VMLState *s = vml.state();
  // A slot that held another point before: a pair whose x has no twips unit
  // must not leave that x behind.
  ASSERT_EQ(VMLReservePoint(s), 0);
  // VMLReservePoint makes room but does not count a point, so the first pair parsed below still
  // lands in this slot and has to overwrite both coordinates.
  s->pointList[0] = VMLPoint{77, 77};
  const struct {
    const char16_t *text;
    int16_t status;
    int32_t x, y;
    uint32_t read;
  } cases[] = {
      {u"50%,10", 0, 0, 10, 6}, {u"10pt, 20pt", 0, 200, 400, 10},
      {u" 5 ", 0, 5, 0, 3},     {u"1in,-2in x", 0, 1440, -2880, 8},
      {u"", 25, 0, 0, 0},       {u"pt,3", 25, 0, 0, 0},
  };
  uint16_t points = 0;
  // Each accepted pair appends one point; a missing or unconvertible coordinate becomes 0. A
  // refused text returns 25, reads 0 characters and adds nothing, which is why `points` is raised
  // only after the status check.
  for (const auto &c : cases) {
    const std::u16string text = c.text;
    uint32_t read = 99;
    EXPECT_EQ(VMLParseCoordPair(W(text), Length(text), &read, s), c.status) << narrow(text);
    EXPECT_EQ(read, c.read) << narrow(text);
    if (c.status != 0) continue;
    ASSERT_EQ(s->pointCount, ++points);
    EXPECT_EQ(s->pointList[points - 1].x, c.x) << narrow(text);
    EXPECT_EQ(s->pointList[points - 1].y, c.y) << narrow(text);
  }
  EXPECT_EQ(s->pointCount, 4);
}

TEST_F(VmlCoordinates, TheListGrowsByEightAndKeepsItsPointsWhenItCannot) {
  VmlSession vml(host);
  VMLState *s = vml.state();
  // Twenty points need three steps of eight, hence the capacity of 24. The length 4 is "1,2" plus
  // its NUL.
  for (int i = 0; i < 20; ++i) ASSERT_EQ(VMLParseCoordPair(W(u"1,2"), 4, nullptr, s), 0);
  EXPECT_EQ(s->pointCount, 20);
  EXPECT_EQ(s->pointCapacity, 24);
  // Fills the four free slots, so that the next pair cannot be stored without a reallocation.
  for (int i = 0; i < 4; ++i) ASSERT_EQ(VMLParseCoordPair(W(u"3,4"), 4, nullptr, s), 0);
  // Arms the next reallocation to fail. This has to come after the filling loop, right before the
  // call that needs to grow.
  SYSNativeTestFailNth(SYS_NATIVE_FAIL_REALLOC, 1);
  EXPECT_EQ(VMLParseCoordPair(W(u"5,6"), 4, nullptr, s), -3);
  EXPECT_EQ(s->pointCount, 24);
  EXPECT_EQ(s->pointCapacity, 24);
  EXPECT_EQ(s->pointList[23].x, 3);
}

TEST(VmlGrowth16, SixteenBitArraysStopAtTheirLimit) {
  SYSHANDLE handle = 0;
  void *items = nullptr;
  uint16_t capacity = 0;
  // The last three arguments are the items in use, the growth step and the item size in bytes.
  EXPECT_EQ(VMLReserve16(&handle, &items, &capacity, 0, 4, 2), 0);
  EXPECT_EQ(capacity, 4);
  EXPECT_EQ(VMLReserve16(&handle, &items, &capacity, 3, 4, 2), 0);  // room left
  EXPECT_EQ(capacity, 4);
  capacity = 0xFFFC;  // as if grown that far
  // The block has to be as large as the capacity claims, 0xFFFC items of two bytes, because the
  // next call grows it.
  ASSERT_EQ(FUTAllocImp(&handle, &items, 0xFFFC * 2), 0);
  EXPECT_EQ(VMLReserve16(&handle, &items, &capacity, 0xFFFC, 8, 2), 0);
  EXPECT_EQ(capacity, 0xFFFF);  // not 0x10004, which a 16-bit capacity would wrap
  // With all 0xFFFF items in use there is no step left, so the call fails and leaves the capacity
  // alone.
  EXPECT_EQ(VMLReserve16(&handle, &items, &capacity, 0xFFFF, 8, 2), -3);
  EXPECT_EQ(capacity, 0xFFFF);
  FUTFreeImp(&handle, &items);
}

}  // namespace
