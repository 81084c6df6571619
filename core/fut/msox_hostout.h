// Host output shared by the document-property and XMP readers: property
// records, names handed over through the host's character buffer, and text
// values in pieces.
#ifndef QV_MSOX_HOSTOUT_H
#define QV_MSOX_HOSTOUT_H

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "host.h"

struct MsoxHost {
  HostFunctionTable table;
  HostWord word1;
  HostWord word2;
};

constexpr uint32_t kMsoxPropertyRecord = 0xA0010004u;
constexpr uint32_t kMsoxNameRecord = 0x201C0000u;

// A run of units; a text handed to the host may be gathered from several.
struct MsoxSpan {
  const uint16_t *units;
  size_t count;
};

// Hands units to the host through HostGetCharBuffer/HostPutCharBuffer. The
// host sizes its buffer from a 16-bit count, so long texts go in several
// exchanges, each asking for at most 0xFFFF units and filling no more than
// that. With dropLineFeeds, U+000A is left out of the committed units (the
// count asked for still includes it). A host that gives no buffer gets
// HostSlot24(30) and the rest of the text is dropped.
void msoxPutCharBuffer(const MsoxHost &host, std::initializer_list<MsoxSpan> text, bool dropLineFeeds);

// HostPutChars in pieces of at most 65,280 units.
void msoxPutChars(const MsoxHost &host, const uint16_t *units, size_t count);

#endif
