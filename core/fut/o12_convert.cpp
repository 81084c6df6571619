// Number and wide-string conversions. Arithmetic is unsigned 32-bit wherever a
// value may wrap, so no input can overflow a signed integer.
#include <cstdint>

#include "fut_numbers.h"
#include "o12.h"

namespace {

constexpr uint16_t kZero = '0';

// Decimal digits of a magnitude: 1 to 10.
uint32_t digitCount(uint32_t magnitude) {
  uint32_t count = 1;
  while (magnitude >= 10) {
    magnitude /= 10;
    ++count;
  }
  return count;
}

// The `count` lowest-order digits of `magnitude`, most significant first.
void writeDigits(uint32_t magnitude, uint16_t *out, uint32_t count) {
  for (uint32_t i = count; i > 0; --i) {
    out[i - 1] = static_cast<uint16_t>(kZero + magnitude % 10);
    magnitude /= 10;
  }
}

bool isDigit(uint16_t u) {
  return u >= '0' && u <= '9';
}

// Little-endian read of `bytes` bytes, one read call per byte.
int16_t readLittleEndian(uint32_t *out, uint32_t bytes, HIOFILE stream) {
  *out = 0;
  int32_t status = 0;
  bool complete = true;
  for (uint32_t i = 0; i < bytes; ++i) {
    unsigned char byte = 0;
    uint32_t got = 0;
    status = stream->read(stream, &byte, 1, &got);
    if (got == 1)
      *out |= static_cast<uint32_t>(byte) << (8 * i);
    else
      complete = false;
  }
  // A stream that ended early reports success for the empty read; the value
  // is then incomplete and must not pass as read.
  if (status == 0 && !complete) status = IO_ERR_EOF;
  return static_cast<int16_t>(status);
}

}  // namespace

extern "C" {

void O12dtowstr(uint32_t value, uint16_t *buffer, int32_t room) {
  if (buffer == nullptr || room <= 0) return;
  const uint32_t digits = digitCount(value);
  const uint32_t k = static_cast<uint32_t>(room) < digits ? static_cast<uint32_t>(room) : digits;
  writeDigits(value, buffer, k);
}

uint32_t O12ltowstr(int32_t value, uint16_t *buffer, uint32_t size) {
  if (buffer == nullptr || size == 0) return 0;  // no room even for the terminator
  const bool negative = value < 0;
  const uint32_t magnitude = negative ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  const uint32_t wanted = digitCount(magnitude) + (negative ? 1 : 0);
  const uint32_t length = wanted < size - 1 ? wanted : size - 1;
  if (negative && length > 0) {
    buffer[0] = '-';
    writeDigits(magnitude, buffer + 1, length - 1);
  } else if (!negative) {
    writeDigits(magnitude, buffer, length);
  }
  buffer[length] = 0;
  return length;
}

uint32_t O12wstrnlen(const uint16_t *text, uint32_t limit) {
  uint32_t n = 0;
  if (text == nullptr) return 0;
  while (n < limit && text[n] != 0) ++n;
  return n;
}

uint32_t O12wstrtod(const uint16_t *text, uint32_t length) {
  uint32_t value = 0;
  if (text == nullptr) return 0;
  for (uint32_t i = 0; i < length; ++i) {
    const int32_t digit = futHexDigit(text[i]);
    if (digit < 0) break;
    value = (value << 4) | static_cast<uint32_t>(digit);
  }
  return value;
}

int32_t O12wstrtol(const uint16_t *text, uint32_t length) {
  if (text == nullptr || length == 0) return 0;
  const bool negative = text[0] == '-';
  uint32_t value = 0;
  for (uint32_t i = negative ? 1 : 0; i < length && isDigit(text[i]); ++i) value = value * 10u + (text[i] - kZero);
  return static_cast<int32_t>(negative ? 0u - value : value);
}

int16_t O12GetWord(uint16_t *out, HIOFILE stream) {
  if (out == nullptr || stream == nullptr) return -1;
  uint32_t value = 0;
  const int16_t status = readLittleEndian(&value, 2, stream);
  *out = static_cast<uint16_t>(value);
  return status;
}

int16_t O12GetDword(uint32_t *out, HIOFILE stream) {
  if (out == nullptr || stream == nullptr) return -1;
  return readLittleEndian(out, 4, stream);
}

}  // extern "C"
