/*
 * Passes UTF-16 text to the host in bounded pieces, either by filling a buffer that the host lends
 * or by pointing at the caller's units. Both ways work front to back and keep no state between
 * calls.
 */
#include "msox_hostout.h"

namespace {

constexpr size_t kMaxExchange = 0xFFFF;
constexpr size_t kMaxPiece = 65280;
constexpr uint32_t kNoBufferCode = 30;

}  // namespace

// An empty text still makes one exchange of zero units.
void msoxPutCharBuffer(const MsoxHost &host, std::initializer_list<MsoxSpan> text, bool dropLineFeeds) {
  size_t total = 0;
  for (const MsoxSpan &span : text) total += span.count;
  const MsoxSpan *span = text.begin();
  size_t offset = 0;  // within *span
  size_t done = 0;
  do {
    // 70,000 units go as 65,535 and then 4,465.
    size_t ask = total - done < kMaxExchange ? total - done : kMaxExchange;
    uint16_t *buffer = nullptr;
    host.table.HostGetCharBuffer(&buffer, static_cast<uint32_t>(ask), host.word1, host.word2);
    if (buffer == nullptr) {
      host.table.HostSlot24(kNoBufferCode, host.word1, host.word2);
      return;
    }
    size_t filled = 0;
    for (size_t i = 0; i < ask; ++i) {
      // Steps over used-up and empty spans; ask never exceeds the units left, so a further span
      // exists.
      while (offset == span->count) {
        ++span;
        offset = 0;
      }
      uint16_t unit = span->units[offset++];
      if (!(dropLineFeeds && unit == 0x000A)) buffer[filled++] = unit;
    }
    host.table.HostPutCharBuffer(static_cast<uint32_t>(filled), HOST_CHARSET_UTF16, host.word1, host.word2);
    done += ask;
  } while (done < total);
}

void msoxPutChars(const MsoxHost &host, const uint16_t *units, size_t count) {
  while (count > 0) {
    size_t piece = count < kMaxPiece ? count : kMaxPiece;
    host.table.HostPutChars(units, static_cast<uint32_t>(piece), HOST_CHARSET_UTF16, host.word1, host.word2);
    units += piece;
    count -= piece;
  }
}
