/*
 * Serves the default chart texts by id as zero-terminated 16-bit strings, cut to the caller's
 * buffer.
 */
#include <cstddef>

#include "ut_user.h"

namespace {

struct ResourceString {
  uint32_t id;
  const char *text;
};

// The host's default chart texts; ASCII, widened on the way out.
constexpr ResourceString kStrings[] = {
    {UT_STR_CHART_TITLE, "Chart Title"},
    {UT_STR_AXIS_TITLE, "Axis Title"},
    {UT_STR_SERIES, "Series"},
};

}  // namespace

extern "C" uint16_t UTGetWordString(uint32_t id, uint16_t *buffer, uint32_t capacity, uint32_t) {
  if (buffer == nullptr || capacity == 0) return 15;
  for (const ResourceString &s : kStrings) {
    if (s.id != id) continue;
    uint32_t i = 0;
    // Capacity counts units, terminator included: with 4, "Series" comes out as "Ser", and the
    // call still returns 0.
    for (; s.text[i] != '\0' && i + 1 < capacity; ++i) buffer[i] = static_cast<unsigned char>(s.text[i]);
    buffer[i] = 0;
    return 0;
  }
  return 15;
}
