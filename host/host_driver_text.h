// Text helpers for what the host side prints: UTF-16 to UTF-8 and JSON strings.
#ifndef QV_HOST_DRIVER_TEXT_H
#define QV_HOST_DRIVER_TEXT_H

#include <cstdint>
#include <string>

// UTF-8 of `count` UTF-16 units; an unpaired surrogate becomes U+FFFD.
std::string hostUtf8(const uint16_t *units, size_t count);
// A JSON string literal of UTF-8 text.
std::string hostJsonQuoted(const std::string &text);

#endif
