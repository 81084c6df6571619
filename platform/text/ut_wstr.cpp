/*
 * Measures, compares, copies and parses NUL-terminated 16-bit strings, also against and into 8-bit
 * ones. The comparisons share one template and the terminating copies another, so null handling
 * and limits are the same across each family. Widening maps each byte to the unit of equal value;
 * narrowing loses anything above 0xFF.
 */
#include <cstddef>

#include "ut_str.h"

namespace {

// Units beyond one byte have no 8-bit form; '?' keeps them from aliasing one.
char narrowUnit(uint16_t unit) {
  return unit > 0xFF ? '?' : static_cast<char>(unit);
}

uint32_t unitValue(char c) {
  // Without the unsigned step, a signed char 0xE9 would not equal the unit 0x00E9.
  return static_cast<unsigned char>(c);
}
uint32_t unitValue(uint16_t u) {
  return u;
}

template <typename A, typename B>
int32_t compareUnits(const A *a, const B *b, uint64_t count) {
  // Null sorts before every string, even an empty one, and equals only null. This holds for a
  // count of 0 too.
  if (a == nullptr || b == nullptr) return (a == nullptr ? 0 : 1) - (b == nullptr ? 0 : 1);
  for (uint64_t i = 0; i < count; ++i) {
    const uint32_t x = unitValue(a[i]);
    const uint32_t y = unitValue(b[i]);
    if (x != y) return x < y ? -1 : 1;
    // Both units are equal here, so one test finds the end of both strings.
    if (x == 0) return 0;
  }
  return 0;
}

// Returns the full source length, not the number copied, so a result of destSize or more means
// truncation. With destSize 4, "hello" stores "hel" and returns 5.
template <typename D, typename S, typename Convert>
uint32_t boundedCopy(D *dest, const S *source, uint32_t destSize, Convert convert) {
  uint32_t length = 0;
  if (source != nullptr)
    while (source[length] != 0) ++length;
  if (dest == nullptr || destSize == 0) return length;
  const uint32_t copied = length < destSize - 1 ? length : destSize - 1;
  for (uint32_t i = 0; i < copied; ++i) dest[i] = convert(source[i]);
  dest[copied] = 0;
  return length;
}

}  // namespace

extern "C" {

uint32_t _UTwstrlen(const uint16_t *text) {
  return UTwstrnlen(text, UINT32_MAX);
}

uint32_t UTwstrnlen(const uint16_t *text, uint32_t limit) {
  uint32_t n = 0;
  if (text == nullptr) return 0;
  while (n < limit && text[n] != 0) ++n;
  return n;
}

int32_t _UTwstrcmp(const uint16_t *a, const uint16_t *b) {
  return compareUnits(a, b, UINT64_MAX);
}
int32_t _UTwstrncmp(const uint16_t *a, const uint16_t *b, uint32_t count) {
  return compareUnits(a, b, count);
}
int32_t UTwsstrcmp(const uint16_t *wide, const char *narrow) {
  return compareUnits(wide, narrow, UINT64_MAX);
}
int32_t UTwsstrncmp(const uint16_t *wide, const char *narrow, uint32_t count) {
  return compareUnits(wide, narrow, count);
}

// The limit is no real bound: dest must have room for the whole text and its terminator.
void UTswstrcpy(char *dest, const uint16_t *source) {
  UTswstrlcpy(dest, source, UINT32_MAX);
}

uint32_t UTswstrlcpy(char *dest, const uint16_t *source, uint32_t destSize) {
  return boundedCopy(dest, source, destSize, narrowUnit);
}

// Fills exactly count bytes, padding with zeros. A source of count units or more leaves dest
// without a terminator.
void UTswstrncpy(char *dest, const uint16_t *source, uint32_t count) {
  if (dest == nullptr) return;
  uint32_t i = 0;
  if (source != nullptr)
    for (; i < count && source[i] != 0; ++i) dest[i] = narrowUnit(source[i]);
  for (; i < count; ++i) dest[i] = 0;
}

void UTwsstrcpy(uint16_t *dest, const char *source) {
  UTwsstrlcpy(dest, source, UINT32_MAX);
}

uint32_t UTwsstrlcpy(uint16_t *dest, const char *source, uint32_t destSize) {
  return boundedCopy(dest, source, destSize,
                     [](char c) { return static_cast<uint16_t>(static_cast<unsigned char>(c)); });
}

void _UTwstrcpy(uint16_t *dest, const uint16_t *source) {
  _UTwstrlcpy(dest, source, UINT32_MAX);
}

uint32_t _UTwstrlcpy(uint16_t *dest, const uint16_t *source, uint32_t destSize) {
  return boundedCopy(dest, source, destSize, [](uint16_t u) { return u; });
}

int32_t UTwtoi(const uint16_t *text) {
  if (text == nullptr) return 0;
  size_t i = 0;
  while (text[i] == ' ' || text[i] == '\t') ++i;
  const bool negative = text[i] == '-';
  if (text[i] == '-' || text[i] == '+') ++i;
  uint32_t value = 0;
  // Unsigned arithmetic wraps instead of overflowing: "4294967297" gives 1. The first non-digit
  // ends the number, so " -12x" gives -12 and text without digits gives 0.
  for (; text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10u + static_cast<uint32_t>(text[i] - '0');
  return static_cast<int32_t>(negative ? 0u - value : value);
}

}  // extern "C"
