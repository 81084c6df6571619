// Attribute value comparisons and keyword lookups shared by every reader.
#include "oa12_attr.h"

#include <cstring>

#include "fut.h"
#include "o12.h"
#include "oa12_parse_loop.h"

// Reads attribute values as counted UTF-16 text and compares, converts or copies them. Oa12GetAttr
// fetches the text from the reader, and the attribute helpers pass it on to the converters.
// Comparison goes by code unit and is case-sensitive, with a text that is a prefix of the other
// ordered first.
int Oa12CompareText(const Oa12Text &text, const char *ascii) {
  for (uint32_t i = 0;; ++i) {
    const uint32_t b = static_cast<unsigned char>(ascii[i]);
    if (i == text.length) return b == 0 ? 0 : -1;
    const uint32_t a = text.units[i];
    if (b == 0) return 1;
    if (a != b) return a < b ? -1 : 1;
  }
}

bool Oa12TextEquals(const Oa12Text &text, const char *ascii) { return Oa12CompareText(text, ascii) == 0; }

bool Oa12TextStartsWith(const Oa12Text &text, const char *ascii) {
  for (uint32_t i = 0; ascii[i] != 0; ++i) {
    if (i >= text.length || text.units[i] != static_cast<unsigned char>(ascii[i])) return false;
  }
  return true;
}

// The table has to be sorted by name for the search to work; an unknown word gives null.
const Oa12Keyword *Oa12FindKeyword(const Oa12Keyword *table, size_t count, const Oa12Text &text) {
  const int64_t at = Oa12FindSorted(count, [table](size_t i) { return table[i].name; }, text);
  return at < 0 ? nullptr : &table[at];
}

// Only these four exact spellings count, so "TRUE" and an empty value are Invalid, not False.
Oa12Bool Oa12ParseBoolean(const Oa12Text &text) {
  if (Oa12TextEquals(text, "1") || Oa12TextEquals(text, "true")) return Oa12Bool::True;
  if (Oa12TextEquals(text, "0") || Oa12TextEquals(text, "false")) return Oa12Bool::False;
  return Oa12Bool::Invalid;
}

bool Oa12GetAttr(UTXMLReader *reader, uint32_t group, const char *name, Oa12Text *value) {
  const uint16_t *units = nullptr;
  uint32_t length = 0;
  if (UTXMLGetAttribute(reader, group, name, &units, &length) != UTXML_OK || units == nullptr) return false;
  // The reader counts the terminating zero; callers compare characters.
  value->units = units;
  // A reported length of 4 means three characters; a length of 0 stays 0 instead of wrapping
  // round.
  value->length = length > 0 ? length - 1 : 0;
  return true;
}

// A missing attribute gives false, just like one that is present but not true.
bool Oa12AttrIsTrue(UTXMLReader *reader, uint32_t group, const char *name) {
  Oa12Text value;
  return Oa12GetAttr(reader, group, name, &value) && Oa12IsTrue(value);
}

int32_t Oa12TextNumber(const Oa12Text &text) { return O12wstrtol(text.units, text.length); }

// The result tells only whether the attribute exists, not whether its text was a number.
bool Oa12AttrNumber(UTXMLReader *reader, const char *name, int32_t *value) {
  Oa12Text text;
  if (!Oa12GetAttr(reader, kOa12GroupMain, name, &text)) return false;
  *value = Oa12TextNumber(text);
  return true;
}

// Accepts surrounding white space and one leading plus sign; a minus sign or trailing letters, as
// in "12px", make it fail and leave `value` unchanged.
bool Oa12TextUnsigned(const Oa12Text &text, uint32_t *value) {
  const auto space = [](uint16_t u) { return u == ' ' || u == '\t' || u == '\n' || u == '\r'; };
  uint32_t i = 0;
  while (i < text.length && space(text.units[i])) ++i;
  if (i < text.length && text.units[i] == '+') ++i;
  uint64_t v = 0;
  const uint32_t first = i;
  for (; i < text.length && text.units[i] >= '0' && text.units[i] <= '9'; ++i) {
    v = v * 10 + (text.units[i] - '0');
    // Holding the sum at 2^32 keeps long digit strings from wrapping the 64-bit value, so
    // "99999999999" ends as UINT32_MAX.
    if (v > UINT32_MAX) v = UINT32_MAX + uint64_t(1);
  }
  // Rejects blank text and a lone plus sign, which would otherwise pass as 0.
  if (i == first) return false;
  while (i < text.length && space(text.units[i])) ++i;
  if (i != text.length) return false;
  *value = v > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(v);
  return true;
}

bool Oa12AttrUnsigned(UTXMLReader *reader, uint32_t group, const char *name, uint32_t *value) {
  Oa12Text text;
  return Oa12GetAttr(reader, group, name, &text) && Oa12TextUnsigned(text, value);
}

// The caller owns the new block. It stays locked if `locked` is given, and is unlocked before
// return otherwise.
int16_t Oa12CopyText(const Oa12Text &text, bool terminate, SYSHANDLE *handle, uint16_t **locked) {
  const uint64_t units = static_cast<uint64_t>(text.length) + (terminate ? 1 : 0);
  // The byte count must fit 32 bits: 2147483647 units fit without a terminator but not with one.
  if (units * sizeof(uint16_t) > UINT32_MAX) return -102;
  void *address = nullptr;
  *handle = 0;
  if (FUTAllocImp(handle, &address, static_cast<uint32_t>(units * sizeof(uint16_t))) != 0) {
    FUTFreeImp(handle, &address);
    return -102;
  }
  auto *dest = static_cast<uint16_t *>(address);
  if (text.length > 0) std::memcpy(dest, text.units, text.length * sizeof(uint16_t));
  if (terminate) dest[text.length] = 0;
  if (locked != nullptr) {
    *locked = dest;
  } else {
    SYSNativeUnlock(*handle);
  }
  return 0;
}
