// Shared readers for attribute values: keyword tables, exact and prefix
// comparisons, numbers and xsd:boolean. Every DrawingML reader goes through
// these so that one attribute is always read the same way.
#ifndef QV_OA12_ATTR_H
#define QV_OA12_ATTR_H

#include <cstddef>
#include <cstdint>

#include "ut_mem.h"
#include "ut_xml.h"

// An attribute value: UTF-16 units and the number of characters, no terminator counted.
struct Oa12Text {
  const uint16_t *units = nullptr;
  uint32_t length = 0;
};

// One entry of a keyword table; tables are sorted by name in byte order.
struct Oa12Keyword {
  const char *name;
  uint32_t value;
};

// Byte-order comparison of a value with 8-bit text: <0, 0, >0.
int Oa12CompareText(const Oa12Text &text, const char *ascii);
bool Oa12TextEquals(const Oa12Text &text, const char *ascii);
bool Oa12TextStartsWith(const Oa12Text &text, const char *ascii);

// Position of `text` among `count` names sorted in byte order, nameAt(i)
// giving the i-th; -1 when it is not among them.
template <class NameAt>
int64_t Oa12FindSorted(size_t count, NameAt nameAt, const Oa12Text &text) {
  size_t lo = 0, hi = count;
  while (lo < hi) {
    const size_t mid = lo + (hi - lo) / 2;
    const int c = Oa12CompareText(text, nameAt(mid));
    if (c == 0) return static_cast<int64_t>(mid);
    if (c < 0) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  return -1;
}

// Exact lookup in a sorted keyword table; null when the value is not there.
const Oa12Keyword *Oa12FindKeyword(const Oa12Keyword *table, size_t count, const Oa12Text &text);
template <size_t N>
const Oa12Keyword *Oa12FindKeyword(const Oa12Keyword (&table)[N], const Oa12Text &text) {
  return Oa12FindKeyword(table, N, text);
}

// xsd:boolean: "1" and "true" are true, "0" and "false" false; anything else is not a boolean.
enum class Oa12Bool { False, True, Invalid };
Oa12Bool Oa12ParseBoolean(const Oa12Text &text);
inline bool Oa12IsTrue(const Oa12Text &text) { return Oa12ParseBoolean(text) == Oa12Bool::True; }

// The attribute `name` of the start tag just read, in `group`; false when absent.
bool Oa12GetAttr(UTXMLReader *reader, uint32_t group, const char *name, Oa12Text *value);
// Whether the attribute `name` in `group` is an xsd:boolean true ("1" or "true").
bool Oa12AttrIsTrue(UTXMLReader *reader, uint32_t group, const char *name);
// Decimal number of a value (optional '-', digits; 0 without digits).
int32_t Oa12TextNumber(const Oa12Text &text);
// An unprefixed attribute of the DrawingML tag just read, as a number; false
// (and *value untouched) when absent.
bool Oa12AttrNumber(UTXMLReader *reader, const char *name, int32_t *value);
// xsd:unsignedInt: white space around, an optional '+', decimal digits;
// values past 32 bits saturate. False (and *value untouched) when absent or
// without a digit.
bool Oa12TextUnsigned(const Oa12Text &text, uint32_t *value);
bool Oa12AttrUnsigned(UTXMLReader *reader, uint32_t group, const char *name, uint32_t *value);

// Copies a value into a new native block (with a terminating zero unit when
// asked). With `locked` the block stays locked there, otherwise it is unlocked.
// 0, or -102 with no block held when it cannot be allocated or locked.
int16_t Oa12CopyText(const Oa12Text &text, bool terminate, SYSHANDLE *handle, uint16_t **locked);

#endif
