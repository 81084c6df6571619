/*
 * Converts UTF-16 text to UTF-8 and wraps UTF-8 text as a JSON string literal. Both functions keep
 * no state and return a new string, so the result of the first can be passed straight to the
 * second.
 */
#include "host_driver_text.h"

#include <cstdio>

std::string hostUtf8(const uint16_t *units, size_t count) {
  if (units == nullptr || count == 0) return {};
  // Written in place: no unit takes more than three bytes (a pair's four are two units').
  std::string s(count * 3, '\0');
  char *out = &s[0];
  for (size_t i = 0; i < count; ++i) {
    uint32_t c = units[i];
    if (c < 0x80) {
      *out++ = static_cast<char>(c);
      continue;
    }
    // A high surrogate joins the next unit only when that is a low one, and ++i consumes it. D83D
    // DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written as four bytes.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;
    }
    if (c < 0x800) {
      *out++ = static_cast<char>(0xC0 | (c >> 6));
      *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      *out++ = static_cast<char>(0xE0 | (c >> 12));
      *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      *out++ = static_cast<char>(0xF0 | (c >> 18));
      *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *out++ = static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  s.resize(static_cast<size_t>(out - s.data()));
  return s;
}

std::string hostJsonQuoted(const std::string &text) {
  std::string s;
  s.reserve(text.size() + 2);
  s += '"';
  // Taken as unsigned: where char is signed, bytes from 0x80 up would be negative, pass the test
  // for control characters and break up multi-byte sequences.
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      s += '\\';
      s += static_cast<char>(c);
    } else if (c < 0x20) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x", c);
      s += esc;
    } else {
      s += static_cast<char>(c);
    }
  }
  s += '"';
  return s;
}
