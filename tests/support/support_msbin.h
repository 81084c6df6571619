// Legacy binary presentation records built in the suites: little-endian
// fields, atoms and containers, the runs of a style atom, and a stream over
// the bytes that can refuse to be positioned or claim more bytes than it holds.
#ifndef QV_SUPPORT_MSBIN_H
#define QV_SUPPORT_MSBIN_H

#include <cstdint>
#include <string>

#include "runtime.h"

namespace msbin {

constexpr uint16_t kEnvironment = 0x03F2;
constexpr uint16_t kFontCollection = 0x07D5;
constexpr uint16_t kFontEntity = 0x0FB7;
constexpr uint16_t kTextChars = 0x0FA0;
constexpr uint16_t kTextBytes = 0x0FA8;
constexpr uint16_t kStyleTextProp = 0x0FA1;
constexpr uint16_t kTextHeader = 0x0F9F;
constexpr uint16_t kTextWrapper = 0x1022;
constexpr uint16_t kFontWrapper = 0x1023;

std::string U16(uint16_t v);
std::string U32(uint32_t v);
// UTF-16 units, little-endian, no terminator.
std::string Units(const std::u16string &text);

// A record with the body as its length (or `length` when given).
std::string Atom(uint16_t type, const std::string &body, int64_t length = -1);
std::string Container(uint16_t type, const std::string &children);
// A font entity atom: the face name in a 64-byte field, then the 4 bytes of
// character set, clip, quality and pitch.
std::string FontEntity(const std::u16string &name);

// A paragraph run (count, indent level 0, masks, then the fields as given)
// and a character run (count, masks low and high word, then the fields).
std::string ParagraphRun(uint32_t count, uint32_t masks, const std::string &fields = "");
std::string CharacterRun(uint32_t count, uint16_t styleMasks, uint16_t masks, const std::string &fields = "");

// A read-only stream over a copy of the bytes.
struct Stream {
  IOFILE io{};
  std::string bytes;
  uint64_t at = 0;
  bool seekFails = false;  // every seek is refused
  uint64_t claimed = 0;    // a length beyond the bytes, reported by seek to the end and tell

  explicit Stream(std::string content);
  HIOFILE handle() { return &io; }
};

}  // namespace msbin

#endif
