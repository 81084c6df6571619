/*
 * Obtains file access details from the host through one process-wide callback.
 * UTSetFileAccessProvider stores the function and its data as a pair under a mutex;
 * UTGetFileAccess zeroes the caller's buffer, copies the pair out under that mutex and calls the
 * function. UTAnswerPasswordOnce fits that callback's shape and answers with a UTF-8 password
 * converted to UTF-16.
 */
#include <cstring>
#include <mutex>

#include "ut_user.h"

namespace {

// Installed by the host (qvdump, tests); read on each prompt.
struct ProviderSlot {
  std::mutex lock;
  UTFileAccessProvider fn = nullptr;
  void *data = nullptr;
};

ProviderSlot &providerSlot() {
  static ProviderSlot slot;
  return slot;
}

// UTF-8 to UTF-16 into `room` units, terminated; a malformed byte counts as
// U+FFFD. A character that does not fit whole is left out.
void utf8ToUtf16(const char *text, uint16_t *out, uint32_t room) {
  if (room == 0) return;
  const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
  uint32_t n = 0;
  while (*p != 0) {
    uint32_t c = *p++;
    int extra = c >= 0xF0 && c < 0xF8 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (c >= 0x80 && extra == 0) c = 0xFFFD;
    // Keeps the lead byte's payload bits: for E2 82 AC the mask is 0x0F, leaving 2, and the loop
    // builds 0x20AC.
    if (extra != 0) c &= 0x3Fu >> extra;
    for (; extra > 0; --extra) {
      // The terminating zero fails this test too, so a cut-off sequence never reads past the end.
      // The byte that fails is not consumed and is decoded afresh.
      if ((*p & 0xC0) != 0x80) {
        c = 0xFFFD;
        break;
      }
      c = (c << 6) | (*p++ & 0x3F);
    }
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    const uint32_t units = c > 0xFFFF ? 2 : 1;
    // The >= keeps a unit for the terminator: with room 3 and n 1, a surrogate pair is left out.
    if (n + units >= room) break;
    if (units == 2) {
      out[n++] = static_cast<uint16_t>(0xD800 + ((c - 0x10000) >> 10));
      out[n++] = static_cast<uint16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out[n++] = static_cast<uint16_t>(c);
    }
  }
  out[n] = 0;
}

}  // namespace

extern "C" {

void UTSetFileAccessProvider(UTFileAccessProvider provider, void *providerData) {
  ProviderSlot &slot = providerSlot();
  std::lock_guard<std::mutex> guard(slot.lock);
  slot.fn = provider;
  slot.data = provider == nullptr ? nullptr : providerData;
}

uint16_t UTGetFileAccess(uint32_t mode, void *accessInfo, void *buffer, uint32_t size, void *accessData) {
  if (buffer == nullptr || size < sizeof(uint16_t)) return 15;
  std::memset(buffer, 0, size);
  UTFileAccessProvider fn;
  void *data;
  {
    ProviderSlot &slot = providerSlot();
    // Held for the copy alone, so a provider may itself call UTSetFileAccessProvider without
    // deadlock.
    std::lock_guard<std::mutex> guard(slot.lock);
    fn = slot.fn;
    data = slot.data;
  }
  if (fn == nullptr) return UT_ACCESS_CANCELLED;
  return fn(data, mode, accessInfo, static_cast<uint16_t *>(buffer), size, accessData);
}

uint16_t UTAnswerPasswordOnce(void *answer, uint32_t, void *, uint16_t *buffer, uint32_t size, void *) {
  UTPasswordAnswer *a = static_cast<UTPasswordAnswer *>(answer);
  if (a == nullptr || a->password == nullptr || a->answered != 0 || buffer == nullptr) return UT_ACCESS_CANCELLED;
  a->answered = 1;
  utf8ToUtf16(a->password, buffer, size / sizeof(uint16_t));
  return UT_ACCESS_ENTERED;
}

}  // extern "C"
