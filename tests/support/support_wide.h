// UTF-16 text in tests: the runtime's wide text is uint16_t, literals are
// char16_t; these convert without copies.
#ifndef QV_SUPPORT_WIDE_H
#define QV_SUPPORT_WIDE_H

#include <cstdint>
#include <string>

inline const uint16_t *W(const char16_t *s) {
  return reinterpret_cast<const uint16_t *>(s);
}
inline const uint16_t *W(const std::u16string &s) {
  return W(s.c_str());
}
inline std::u16string U16(const uint16_t *s, size_t n) {
  return std::u16string(reinterpret_cast<const char16_t *>(s), n);
}
// ASCII rendering of UTF-16 text for failure messages.
inline std::string narrow(const std::u16string &s) {
  return std::string(s.begin(), s.end());
}

#endif
