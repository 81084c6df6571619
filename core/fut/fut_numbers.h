// Library-internal number helpers: hexadecimal digits in UTF-16 text and the
// conversions that saturate at the 32-bit range instead of wrapping.
#ifndef QV_FUT_NUMBERS_H
#define QV_FUT_NUMBERS_H

#include <cstdint>

// The value of one hexadecimal digit (either case); -1 for anything else.
inline int32_t futHexDigit(uint16_t u) {
  if (u >= '0' && u <= '9') return u - '0';
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  if (u >= 'a' && u <= 'f') return u - 'a' + 10;
  return -1;
}

// A wide value kept within the 32-bit range.
inline int32_t futClampToInt32(int64_t v) {
  return v < INT32_MIN ? INT32_MIN : (v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v));
}

// Truncates toward zero, saturating at the 32-bit range; NaN is 0.
inline int32_t futTruncateToInt32(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}

#endif
