// Text helpers of the XML reader: UTF-8 decoding that never reads past the
// terminating NUL and turns every malformed sequence into U+FFFD, and the
// binary search over tag maps sorted by name in byte order.
#ifndef QV_XML_TEXT_H
#define QV_XML_TEXT_H

#include <cstddef>
#include <cstdint>

#include "ut_xml.h"

namespace qvxml {

// Decodes the code point at `s` (NUL-terminated); returns the bytes it takes (at least 1).
inline size_t DecodeUtf8(const char *text, uint32_t *cp) {
  const unsigned char *s = reinterpret_cast<const unsigned char *>(text);
  const uint32_t c = s[0];
  if (c < 0x80) {
    *cp = c;
    return 1;
  }
  size_t n;
  uint32_t v, min;
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2, v = c & 0x1F, min = 0x80;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3, v = c & 0x0F, min = 0x800;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4, v = c & 0x07, min = 0x10000;
  } else {
    *cp = 0xFFFD;
    return 1;
  }
  for (size_t i = 1; i < n; ++i) {
    if ((s[i] & 0xC0) != 0x80) {  // also stops at the NUL
      *cp = 0xFFFD;
      return 1;
    }
    v = (v << 6) | (s[i] & 0x3F);
  }
  if (v < min || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) {
    *cp = 0xFFFD;
    return 1;
  }
  *cp = v;
  return n;
}

// Converts `bytes` bytes of UTF-8 into `out`, which has room for `bytes`
// units (UTF-16 never needs more); returns the units written.
inline size_t Utf8ToUtf16(const char *text, size_t bytes, uint16_t *out) {
  size_t at = 0, units = 0;
  while (at < bytes) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    if (c < 0x80) {
      out[units++] = c;
      ++at;
      continue;
    }
    uint32_t cp;
    size_t step = DecodeUtf8(text + at, &cp);
    if (at + step > bytes) step = 1, cp = 0xFFFD;  // a sequence cut by the end of the span
    if (cp >= 0x10000) {
      out[units++] = static_cast<uint16_t>(0xD800 + ((cp - 0x10000) >> 10));
      out[units++] = static_cast<uint16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      out[units++] = static_cast<uint16_t>(cp);
    }
    at += step;
  }
  return units;
}

// The entry of a sorted map for which `compare(name)` is 0, or null.
template <typename Compare>
const XmlTagMapEntry *FindEntry(const XmlTagMapEntry *table, uint32_t count, Compare compare) {
  uint32_t lo = 0, hi = count;
  while (lo < hi) {
    const uint32_t mid = lo + (hi - lo) / 2;
    const int c = compare(table[mid].name);
    if (c == 0) return &table[mid];
    if (c < 0) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  return nullptr;
}

}  // namespace qvxml

#endif
