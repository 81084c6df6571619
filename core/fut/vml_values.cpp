// VML values: white space, decimals kept exact enough for unit conversion,
// numbers with their units, lengths in twips, coordinate pairs, keywords,
// colours and booleans. Values from a document are computed in 64 bits and
// saturate where they meet the 32-bit (and 16-bit exponent) fields.
#include "fut_numbers.h"
#include "vml_internal.h"

namespace {

// scanNumber's unit buffer is one larger than this, for the NUL.
constexpr uint32_t kMaxUnitLetters = 15;
// INT32_MAX has ten digits, so an eleventh significant digit can never fit the mantissa.
constexpr uint32_t kMantissaDigits = 10;
constexpr uint32_t kKeywordUnits = 64;
constexpr uint32_t kPointGrowth = 8;

// The names are matched after upper-casing; "%" is a unit of its own.
const XmlTagMapEntry kUnits[18] = {
    {kVmlValuePercent, 0, "%"},  {kVmlValueCm, 0, "CM"},         {kVmlValueDegrees, 0, "DEG"},
    {kVmlValueEm, 0, "EM"},      {kVmlValueEx, 0, "EX"},         {kVmlValueFd, 0, "FD"},
    {kVmlValueGrads, 0, "GRAD"}, {kVmlValueHz, 0, "HZ"},         {kVmlValueInches, 0, "IN"},
    {kVmlValueKHz, 0, "KHZ"},    {kVmlValueMm, 0, "MM"},         {kVmlValueMs, 0, "MS"},
    {kVmlValuePicas, 0, "PC"},   {kVmlValuePixels, 0, "PIXELS"}, {kVmlValuePoints, 0, "PT"},
    {kVmlValuePixels, 0, "PX"},  {kVmlValueRadians, 0, "RAD"},   {kVmlValueSeconds, 0, "S"},
};

// Matched after lower-casing; 0x00BBGGRR.
const XmlTagMapEntry kColorNames[16] = {
    {0xFFFF00, 0, "aqua"},   {0x000000, 0, "black"}, {0xFF0000, 0, "blue"},   {0xFF00FF, 0, "fuchsia"},
    {0x808080, 0, "gray"},   {0x008000, 0, "green"}, {0x00FF00, 0, "lime"},   {0x000080, 0, "maroon"},
    {0x800000, 0, "navy"},   {0x008080, 0, "olive"}, {0x800080, 0, "purple"}, {0x0000FF, 0, "red"},
    {0xC0C0C0, 0, "silver"}, {0x808000, 0, "teal"},  {0xFFFFFF, 0, "white"},  {0x00FFFF, 0, "yellow"},
};

bool isDigit(uint16_t c) {
  return c >= '0' && c <= '9';
}

bool isUnitChar(uint16_t c) {
  return VMLIsLetter(c) || c == '%';
}

// Returns the position of the first unit that is not a digit, not a count; callers subtract their
// start from it.
uint32_t skipDigits(const uint16_t *text, uint32_t at, uint32_t length) {
  while (at < length && isDigit(text[at])) ++at;
  return at;
}

int16_t clampExponent(int64_t e) {
  return static_cast<int16_t>(e < INT16_MIN ? INT16_MIN : (e > INT16_MAX ? INT16_MAX : e));
}

// A normalised decimal of magnitude m x 10^exponent: trailing zeros move into
// the exponent, and digits beyond the 32-bit mantissa are dropped (truncated).
VMLDecimal makeDecimal(bool negative, uint64_t m, int64_t exponent) {
  // Zero has to leave here: 0 % 10 is 0, so the loop that strips trailing zeros would never end.
  if (m == 0) return {0, clampExponent(exponent)};
  // Each digit dropped raises the exponent to keep the magnitude: 21474836479 becomes 2147483647
  // with exponent 1.
  for (; m > static_cast<uint64_t>(INT32_MAX); ++exponent) m /= 10;
  // 1500 with exponent 0 becomes 15 with exponent 2.
  for (; m % 10 == 0; ++exponent) m /= 10;
  const auto mantissa = static_cast<int32_t>(m);
  return {negative ? -mantissa : mantissa, clampExponent(exponent)};
}

// The product as a whole number, with any fraction cut off towards zero.
int64_t scaled(int32_t factor, const VMLDecimal &d) {
  const VMLDecimal product = VMLMulDecimal(factor, &d);
  return VMLDecimalToInt64(&product);
}

// An optional sign and the digits after it, saturated at 32 bits.
int32_t integerOf(const uint16_t *text, uint32_t length) {
  uint32_t i = 0;
  const bool negative = length && text[0] == '-';
  if (length && (text[0] == '-' || text[0] == '+')) ++i;
  int64_t v = 0;
  // Once v passes INT32_MAX it stops growing, but the remaining digits are still stepped over. The
  // largest v is thus about ten times INT32_MAX, which 64 bits hold, and the clamp below sees that
  // it is out of range.
  for (; i < length && isDigit(text[i]); ++i)
    if (v <= INT32_MAX) v = v * 10 + (text[i] - '0');
  return futClampToInt32(negative ? -v : v);
}

// VMLParseNumber that also tells whether any digit was read.
bool scanNumber(VMLValue *out, const uint16_t *text, uint32_t length, uint32_t *charsRead) {
  // Null text is read as empty, so nothing below looks at it.
  if (!text) length = 0;
  uint32_t kind = kVmlValueNone;
  const uint32_t start = VMLCountWhitespace(text, length);
  uint32_t i = start;
  // A sign alone already sets the kind, but without digits no integer is stored. Callers that
  // convert the result therefore start from a zeroed VMLValue.
  if (i < length && (text[i] == '-' || text[i] == '+')) kind = kVmlValueSigned, ++i;
  const uint32_t integerDigits = skipDigits(text, i, length) - i;
  i += integerDigits;
  if (integerDigits && kind != kVmlValueSigned) kind = kVmlValueUnsigned;
  bool digits = integerDigits != 0;
  if (i < length && text[i] == '.') {
    // A point makes the number a decimal even when no digit stands beside it; digits then stays
    // false for a lone ".", while ".5" sets it.
    kind = kVmlValueDecimal;
    const uint32_t fraction = skipDigits(text, i + 1, length);
    digits = digits || fraction > i + 1;
    i = fraction;
  }
  // The number's own text ends before the white space, which may separate it from its unit as in
  // "12 pt".
  const uint32_t end = i;
  i += VMLCountWhitespace(text + i, length - i);
  uint16_t unit[kMaxUnitLetters + 1];
  const uint32_t run = VMLCopyWord(text + i, length - i, isUnitChar, 1, unit, sizeof unit / sizeof unit[0]);
  uint32_t code = 0;
  // A known unit replaces the kind found so far. An unknown one, as in "12foo", leaves the plain
  // number kind, yet its letters still count as read.
  if (run && run <= kMaxUnitLetters && UTXMLFindStringInMap(unit, kUnits, 18, &code) == 0) kind = code;
  i += run < kMaxUnitLetters ? run : kMaxUnitLetters;
  out->kind = kind;
  // The final kind decides which member of number is filled. "1.5in" is stored as a decimal, but
  // "1.5px" keeps only the integer 1, since pixels are not a decimal kind and integerOf stops at
  // the point.
  if (VMLValueHoldsDecimal(kind)) {
    VMLParseDecimal(text + start, end - start, &out->number.decimal, nullptr);
  } else if (integerDigits) {
    out->number.integer = integerOf(text + start, end - start);
  }
  if (charsRead) *charsRead = i;
  return digits;
}

}  // namespace

bool VMLIsLetter(uint16_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool VMLIsKeywordChar(uint16_t c) {
  return VMLIsLetter(c) || isDigit(c) || c == '-';
}

uint32_t VMLCountWhitespace(const uint16_t *text, uint32_t maxLength) {
  uint32_t n = 0;
  while (text && n < maxLength && (text[n] == 0x20 || text[n] == 0x09 || text[n] == 0x0A || text[n] == 0x0D)) ++n;
  return n;
}

// Returns the length of the run even when it does not fit, in which case the buffer holds an empty
// string. Callers must compare the result with their capacity before using the word. A positive
// fold upper-cases ASCII letters, a negative one lower-cases them, and 0 copies them as they are.
uint32_t VMLCopyWord(const uint16_t *text, uint32_t length, bool (*accept)(uint16_t), int fold, uint16_t *buffer,
                     uint32_t capacity) {
  uint32_t n = 0;
  while (text && n < length && text[n] && accept(text[n])) ++n;
  if (capacity == 0) return n;
  // A run equal to the capacity is refused too, because the NUL needs a place.
  if (n >= capacity) {
    buffer[0] = 0;
    return n;
  }
  for (uint32_t i = 0; i < n; ++i) {
    uint16_t c = text[i];
    if (fold > 0 && c >= 'a' && c <= 'z') c = static_cast<uint16_t>(c - 'a' + 'A');
    if (fold < 0 && c >= 'A' && c <= 'Z') c = static_cast<uint16_t>(c - 'A' + 'a');
    buffer[i] = c;
  }
  buffer[n] = 0;
  return n;
}

// Reads an optional sign, digits and a fraction; leading white space is not skipped, so the text
// must start at the number. "12.50" collects 1250 with exponent -2, and makeDecimal reduces it to
// 125 with exponent -1.
int16_t VMLParseDecimal(const uint16_t *text, uint32_t length, VMLDecimal *out, uint32_t *charsRead) {
  uint32_t i = 0;
  bool negative = false;
  if (text && i < length && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  while (text && i < length && text[i] == '0') ++i;
  uint64_t mantissa = 0;
  uint32_t held = 0;  // significant digits in the mantissa
  bool full = false;  // no further digit fits
  int64_t exponent = 0;
  // Adds a digit, or sets full when it would exceed the mantissa. Full stays set, so a later
  // smaller digit cannot slip in after a dropped one.
  const auto take = [&](uint16_t c) {
    const uint64_t next = mantissa * 10 + static_cast<uint64_t>(c - '0');
    if (held == kMantissaDigits || next > static_cast<uint64_t>(INT32_MAX)) {
      full = true;
      return false;
    }
    mantissa = next;
    ++held;
    return true;
  };
  // An integer digit that does not fit still counts as a power of ten: 2147483648 becomes
  // 214748364 with exponent 1.
  for (; text && i < length && isDigit(text[i]); ++i)
    if (full || !take(text[i])) ++exponent;
  if (text && i < length && text[i] == '.') {
    for (++i; i < length && isDigit(text[i]); ++i) {
      // Fraction digits past the mantissa change nothing in the value, but they are passed over so
      // that charsRead ends after them.
      if (full) continue;
      // Zeros before the first significant digit only move the exponent and use up none of the ten
      // places: "0.05" gives 5 with exponent -2.
      if (text[i] == '0' && held == 0) {
        --exponent;
      } else if (take(text[i])) {
        --exponent;
      }
    }
  }
  *out = makeDecimal(negative, mantissa, exponent);
  if (charsRead) *charsRead = i;
  return 0;
}

VMLDecimal VMLMulDecimal(int32_t factor, const VMLDecimal *d) {
  if (factor == 0 || d->mantissa == 0) return {0, 0};
  const bool negative = (factor < 0) != (d->mantissa < 0);
  // Widened before negating, because INT32_MIN has no positive counterpart in 32 bits.
  const int64_t f = factor, dm = d->mantissa;
  uint64_t x = static_cast<uint64_t>(f < 0 ? -f : f);
  const uint64_t m = static_cast<uint64_t>(dm < 0 ? -dm : dm);
  int64_t shift = 0;
  for (; x % 10 == 0; ++shift) x /= 10;
  // Both magnitudes are below 2^31: the product is exact in 64 bits.
  return makeDecimal(negative, x * m, static_cast<int64_t>(d->exponent) + shift);
}

// A positive exponent multiplies until the value would overflow, then saturates; a negative one
// divides, truncating towards zero. Both loops stop at 0, which keeps an exponent such as -32768
// cheap.
int64_t VMLDecimalToInt64(const VMLDecimal *d) {
  int64_t v = d->mantissa;
  for (int32_t e = d->exponent; e > 0 && v != 0; --e) {
    if (v > INT64_MAX / 10) return INT64_MAX;
    if (v < INT64_MIN / 10) return INT64_MIN;
    v *= 10;
  }
  for (int32_t e = d->exponent; e < 0 && v != 0; ++e) v /= 10;
  return v;
}

int32_t VMLDecimalToLong(const VMLDecimal *d) {
  return futClampToInt32(VMLDecimalToInt64(d));
}

// This list has to agree with VMLConvertToTwips: the kinds named here are read there from the
// decimal member, if at all, and the others from the integer one.
bool VMLValueHoldsDecimal(uint32_t kind) {
  switch (kind) {
    case kVmlValueDecimal:
    case kVmlValueEm:
    case kVmlValueEx:
    case kVmlValueInches:
    case kVmlValueCm:
    case kVmlValueMm:
    case kVmlValuePoints:
    case kVmlValuePicas:
    case kVmlValueRadians:
      return true;
    default:
      return false;
  }
}

int16_t VMLParseNumber(VMLValue *out, const uint16_t *text, uint32_t length, uint32_t *charsRead) {
  scanNumber(out, text, length, charsRead);
  return 0;
}

// A kind without a conversion, such as a percentage or em, returns 0 as well and leaves *out
// alone, so the caller's earlier value serves as the default.
int16_t VMLConvertToTwips(const VMLValue *value, int32_t *out) {
  if (!value || !out) return kVmlBadArgument;
  const VMLDecimal &d = value->number.decimal;
  int64_t twips;
  switch (value->kind) {
    case kVmlValueUnsigned:
    case kVmlValueSigned:
    case kVmlValuePixels:  // a pixel counts as one twip here
      twips = value->number.integer;
      break;
    case kVmlValueDecimal:
      twips = VMLDecimalToInt64(&d);
      break;
    case kVmlValueInches:
      // 1440 twips make an inch: 1.5in gives 2160.
      twips = scaled(1440, d);
      break;
    case kVmlValueCm:
      // An inch is 2.54 cm, so the factor is 1440 / 2.54, with both sides scaled by 100 to stay
      // whole. 2.54cm gives 365760 / 254 = 1440.
      twips = scaled(144000, d) / 254;
      break;
    case kVmlValueMm:
      twips = scaled(14400, d) / 254;
      break;
    case kVmlValuePoints:
      twips = scaled(20, d);
      break;
    case kVmlValuePicas:
      twips = scaled(240, d);
      break;
    default:
      return 0;
  }
  *out = futClampToInt32(twips);
  return 0;
}

// Makes room for one more point without counting it. The list may move, so take references into it
// only afterwards.
int32_t VMLReservePoint(VMLState *s) {
  return VMLReserve32(&s->pointListMemory, reinterpret_cast<void **>(&s->pointList), &s->pointCapacity, s->pointCount,
                      kPointGrowth, sizeof(VMLPoint));
}

int16_t VMLParseCoordPair(const uint16_t *text, uint32_t length, uint32_t *charsRead, VMLState *s) {
  if (charsRead) *charsRead = 0;
  if (!text) return kVmlNotFound;
  const int32_t grown = VMLReservePoint(s);
  if (grown != 0) return static_cast<int16_t>(grown);
  // Cleared first: a number without a twips unit leaves its coordinate 0.
  VMLPoint &point = s->pointList[s->pointCount];
  point = VMLPoint{0, 0};
  uint32_t i = VMLCountWhitespace(text, length);
  uint32_t used = 0;
  VMLValue x{};
  // Without an x the cleared slot stays uncounted, and the next call uses it again.
  if (!scanNumber(&x, text + i, length - i, &used)) return kVmlNotFound;
  VMLConvertToTwips(&x, &point.x);
  i += used;
  i += VMLCountWhitespace(text + i, length - i);
  // The comma is optional: "10 20" reads like "10,20".
  if (i < length && text[i] == ',') ++i;
  VMLValue y{};
  // A missing y is accepted: "10," gives the point (10, 0).
  if (scanNumber(&y, text + i, length - i, &used)) {
    VMLConvertToTwips(&y, &point.y);
    i += used;
  }
  ++s->pointCount;
  if (charsRead) *charsRead = i;
  return 0;
}

// On failure neither out nor charsRead is written, so callers keep their earlier value.
int16_t VMLLookupKeyword(uint32_t *out, const uint16_t *text, uint32_t length, const XmlTagMapEntry *table,
                         uint32_t count, uint32_t *charsRead) {
  const uint32_t start = VMLCountWhitespace(text, length);
  uint16_t word[kKeywordUnits];
  const uint32_t run = text ? VMLCopyWord(text + start, length - start, VMLIsKeywordChar, 0, word, kKeywordUnits) : 0;
  uint32_t value = 0;
  if (run == 0 || run >= kKeywordUnits || UTXMLFindStringInMap(word, table, count, &value) != 0) return kVmlNotFound;
  *out = value;
  if (charsRead) *charsRead = start + run;
  return 0;
}

// The text must be NUL-terminated, since no length is passed. On failure *colourOut is left as it
// was.
int16_t VMLParseColor(const uint16_t *text, uint32_t *colourOut) {
  if (!text || !colourOut) return kVmlBadArgument;
  if (text[0] == '#') {
    uint32_t value = 0, digits = 0;
    const int16_t status = UTXMLHexToDW(text + 1, &value, &digits, 15);
    if (status != 0) return status;
    // The text has red in the high byte and the result has it in the low one: "#FF8000" becomes
    // 0x0080FF.
    uint32_t r = (value >> 16) & 0xFF, g = (value >> 8) & 0xFF, b = value & 0xFF;
    // Three digits are doubled, since 0x11 repeats a nibble: "#F80" gives 0xFF, 0x88 and 0x00.
    if (digits == 3) r = ((value >> 8) & 0xF) * 0x11, g = ((value >> 4) & 0xF) * 0x11, b = (value & 0xF) * 0x11;
    *colourOut = r | g << 8 | b << 16;
    return 0;
  }
  // Folded in a copy: the text may be the reader's own.
  uint16_t name[16];
  // The run ends at the first unit that is not a letter, so anything after the name is ignored.
  const uint32_t run = VMLCopyWord(text, UINT32_MAX, VMLIsLetter, -1, name, 16);
  uint32_t value = 0;
  if (run == 0 || run >= 16 || UTXMLFindStringInMap(name, kColorNames, 16, &value) != 0) return -1;
  *colourOut = value;
  return 0;
}

bool VMLParseTrueFalse(const uint16_t *text, uint32_t length) {
  // The last unit of the reported length is left out of the count. An absent or empty value means
  // true.
  const uint32_t n = text && length ? UTwstrnlen(text, length - 1) : 0;
  if (n == 0) return true;
  // Only a leading f or F, or exactly "0", means false; any other text is true.
  return !(text[0] == 'f' || text[0] == 'F' || (n == 1 && text[0] == '0'));
}
