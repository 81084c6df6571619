// Library-internal reading of hexadecimal digits in UTF-16 text.
#ifndef QV_FUT_HEX_H
#define QV_FUT_HEX_H

#include <cstdint>

// The value of one hexadecimal digit (either case); -1 for anything else.
inline int32_t futHexDigit(uint16_t u) {
  if (u >= '0' && u <= '9') return u - '0';
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  if (u >= 'a' && u <= 'f') return u - 'a' + 10;
  return -1;
}

#endif
