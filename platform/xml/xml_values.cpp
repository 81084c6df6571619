// Value readers of the XML reader over UTF-16 attribute and content text:
// integers, reals, hexadecimal numbers, RRGGBB colours, dates and keyword maps.
#include <cfloat>
#include <charconv>
#include <cstring>
#include <string>

#include "ut_xml.h"
#include "xml/xml_text.h"

namespace {

bool IsSpace(uint16_t c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
bool IsDigit(uint16_t c) {
  return c >= '0' && c <= '9';
}

// The -1 for a character that is no hex digit covers the terminating NUL too, so a loop that stops
// on a negative result stays within the text.
int HexValue(uint16_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads `count` decimal digits at text[*at] into *value.
bool Digits(const uint16_t *text, size_t *at, int count, int *value) {
  int v = 0;
  for (int i = 0; i < count; ++i) {
    // A NUL is no digit, so a short text fails here before *at passes the terminator; *at then
    // rests on the failing character and *value is left unset.
    const uint16_t c = text[*at];
    if (!IsDigit(c)) return false;
    v = v * 10 + (c - '0');
    ++*at;
  }
  *value = v;
  return true;
}

}  // namespace

extern "C" {

// Skips white space, takes one optional sign and reads up to the first character that is no digit,
// which is not judged: "12px" gives 12 with *charsRead 2. On failure *charsRead is 0 and *value
// keeps what it held.
int16_t UTXMLGetDecDWord(const uint16_t *text, int32_t *value, uint32_t *charsRead) {
  if (charsRead) *charsRead = 0;
  if (!text || !value) return UTXML_E_ARGUMENT;
  size_t at = 0;
  while (IsSpace(text[at])) ++at;
  bool negative = false;
  if (text[at] == '+' || text[at] == '-') negative = text[at++] == '-';
  if (!IsDigit(text[at])) return UTXML_E_VALUE;
  int64_t v = 0;
  for (; IsDigit(text[at]); ++at) {
    // Once v is past 0x80000000, further digits are consumed but not added: v stays below 2.2e10
    // and cannot overflow, while *charsRead still covers the whole number.
    if (v <= INT64_C(0x80000000)) v = v * 10 + (text[at] - '0');
  }
  if (negative) v = -v;
  if (v > INT32_MAX) v = INT32_MAX;
  if (v < INT32_MIN) v = INT32_MIN;
  *value = static_cast<int32_t>(v);
  if (charsRead) *charsRead = static_cast<uint32_t>(at);
  return UTXML_OK;
}

// Copies the number into a narrow string for std::from_chars, which takes no leading '+', and
// tracks its magnitude on the side for the case where that call reports a value out of range.
int16_t UTXMLGetDouble(const uint16_t *text, double *value, uint32_t *charsRead) {
  if (charsRead) *charsRead = 0;
  if (!text || !value) return UTXML_E_ARGUMENT;
  try {
    size_t at = 0;
    while (IsSpace(text[at])) ++at;
    std::string number;
    if (text[at] == '+' || text[at] == '-') {
      if (text[at] == '-') number += '-';
      ++at;
    }
    size_t digits = 0;
    int64_t scale = 0;  // the decimal exponent of the leading digit, for out-of-range values
    bool leading = true;
    // For 250 scale ends at 3, for 0.001 at -2: digits before the point count up from the first
    // non-zero one, and zeros just after the point count down until one is found.
    for (; IsDigit(text[at]); ++at, ++digits) {
      number += static_cast<char>(text[at]);
      if (leading && text[at] != '0') leading = false;
      if (!leading) ++scale;
    }
    if (text[at] == '.') {
      number += '.';
      for (++at; IsDigit(text[at]); ++at, ++digits) {
        number += static_cast<char>(text[at]);
        if (leading && text[at] == '0') --scale;
        if (leading && text[at] != '0') leading = false;
      }
    }
    if (digits == 0) return UTXML_E_VALUE;
    if (text[at] == 'e' || text[at] == 'E') {
      size_t e = at + 1;
      if (text[e] == '+' || text[e] == '-') ++e;
      // An 'e' without digits after it is not part of the number: "2em" reads as 2 with *charsRead
      // 1.
      if (IsDigit(text[e])) {
        number += 'e';
        for (size_t i = at + 1; i < e; ++i) number += static_cast<char>(text[i]);
        int64_t exponent = 0;
        for (; IsDigit(text[e]); ++e) {
          number += static_cast<char>(text[e]);
          if (exponent < 100000) exponent = exponent * 10 + (text[e] - '0');
        }
        scale += text[at + 1] == '-' ? -exponent : exponent;
        at = e;
      }
    }
    double v = 0;
    const auto r = std::from_chars(number.data(), number.data() + number.size(), v);
    // 1e400 has scale 401 and becomes DBL_MAX; 1e-400 has scale -399 and becomes 0.
    if (r.ec == std::errc::result_out_of_range) {
      // Finite in every case, so that callers converting to integers stay defined.
      v = leading ? 0.0 : scale > 0 ? DBL_MAX : 0.0;
      if (number[0] == '-') v = -v;
    } else if (r.ec != std::errc()) {
      return UTXML_E_VALUE;
    }
    *value = v;
    if (charsRead) *charsRead = static_cast<uint32_t>(at);
    return UTXML_OK;
  } catch (...) {
    return UTXML_E_NO_MEMORY;
  }
}

// Stops at the first character that is no hex digit or after maxDigits; *digits tells the caller
// where. Past eight digits only the low 32 bits are kept: "123456789" gives 0x23456789.
int16_t UTXMLHexToDW(const uint16_t *text, uint32_t *value, uint32_t *digits, uint32_t maxDigits) {
  if (digits) *digits = 0;
  if (!text || !value) return UTXML_E_ARGUMENT;
  // Fifteen digits take 60 bits, so v cannot overflow.
  if (maxDigits > 15) maxDigits = 15;
  uint64_t v = 0;
  uint32_t n = 0;
  for (; n < maxDigits && HexValue(text[n]) >= 0; ++n) v = (v << 4) | static_cast<uint64_t>(HexValue(text[n]));
  if (n == 0) return UTXML_E_VALUE;
  *value = static_cast<uint32_t>(v);
  if (digits) *digits = n;
  return UTXML_OK;
}

int16_t UTXMLGetRGBColor(const uint16_t *text, uint32_t *color) {
  if (!text || !color) return UTXML_E_ARGUMENT;
  uint32_t rgb = 0;
  for (int i = 0; i < 6; ++i) {
    const int h = HexValue(text[i]);
    if (h < 0) return UTXML_E_VALUE;
    rgb = (rgb << 4) | static_cast<uint32_t>(h);
  }
  // Exactly six digits are accepted. The result has red in its low byte and blue in its third:
  // "FF8000" is stored as 0x000080FF.
  if (text[6] != 0) return UTXML_E_VALUE;
  *color = ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
  return UTXML_OK;
}

// Month, day, time and zone may be left out. *dateTime is written even when the text is rejected:
// it starts as January 1 of year 0 and keeps the fields read before the failure.
int16_t UTXMLGetDateTime(const uint16_t *text, UTXMLDateTime *dateTime, uint32_t flags) {
  if (!text || !dateTime || flags != 0) return UTXML_E_ARGUMENT;
  UTXMLDateTime d{};
  d.month = 1;
  d.day = 1;
  *dateTime = d;
  size_t at = 0;
  while (IsSpace(text[at])) ++at;
  bool negativeYear = false;
  if (text[at] == '-') negativeYear = true, ++at;
  int year, month, day, hour, minute, second = 0;
  if (!Digits(text, &at, 4, &year)) return UTXML_E_VALUE;
  d.year = static_cast<int16_t>(negativeYear ? -year : year);
  bool ok = true;
  if (text[at] == '-') {
    ++at;
    ok = Digits(text, &at, 2, &month) && month >= 1 && month <= 12;
    if (ok) d.month = static_cast<uint16_t>(month);
    if (ok && text[at] == '-') {
      ++at;
      ok = Digits(text, &at, 2, &day) && day >= 1 && day <= 31;
      if (ok) d.day = static_cast<uint16_t>(day);
    }
  }
  if (ok && text[at] == 'T') {
    ++at;
    ok =
        Digits(text, &at, 2, &hour) && hour <= 24 && text[at++] == ':' && Digits(text, &at, 2, &minute) && minute <= 59;
    if (ok && text[at] == ':') {
      ++at;
      ok = Digits(text, &at, 2, &second) && second <= 60;
      if (ok && text[at] == '.') {
        for (++at; IsDigit(text[at]);) ++at;
      }
    }
    if (ok) {
      d.hour = static_cast<uint16_t>(hour);
      d.minute = static_cast<uint16_t>(minute);
      d.second = static_cast<uint16_t>(second);
    }
    if (ok && text[at] == 'Z') {
      ++at;
    } else if (ok && (text[at] == '+' || text[at] == '-')) {
      const bool ahead = text[at++] == '+';
      int zh, zm;
      ok = Digits(text, &at, 2, &zh) && zh <= 14 && text[at++] == ':' && Digits(text, &at, 2, &zm) && zm <= 59;
      // The sign is turned round so that adding minuteOffset to the local time gives UTC: "+05:30"
      // is stored as -330, which takes 12:00 to 06:30.
      if (ok) d.minuteOffset = static_cast<int16_t>((ahead ? -1 : 1) * (zh * 60 + zm));
    }
  }
  *dateTime = d;
  // This return must come before the text is read again: a failed text[at++] test above may have
  // stepped over the terminating NUL.
  if (!ok) return UTXML_E_VALUE;
  while (IsSpace(text[at])) ++at;
  return text[at] == 0 ? UTXML_OK : UTXML_E_VALUE;
}

// The table must be sorted by name in byte order, with null names last, because a null name sends
// the search to the lower half. A miss returns -1 and leaves *value alone.
int16_t UTXMLFindStringInMap(const uint16_t *text, const XmlTagMapEntry *table, uint32_t count, uint32_t *value) {
  if (!text || !value || (count && !table)) return -1;
  const XmlTagMapEntry *hit = qvxml::FindEntry(table, count, [text](const char *name) {
    if (!name) return -1;
    for (size_t i = 0;; ++i) {
      const uint16_t a = text[i];
      const uint16_t b = static_cast<unsigned char>(name[i]);
      if (a != b) return a < b ? -1 : 1;
      if (a == 0) return 0;
    }
  });
  if (!hit) return -1;
  *value = hit->elementId;
  return UTXML_OK;
}

}  // extern "C"
