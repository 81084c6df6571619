// Pieces of the graphic-data reader shared with the alternate-content reader.
#ifndef QV_OA12_GRAPHIC_INTERNAL_H
#define QV_OA12_GRAPHIC_INTERNAL_H

#include <cstdint>

#include "oa12_context.h"
#include "oa12_parse_loop.h"

constexpr uint32_t kOa12GroupCompatibility = 0x110000;
constexpr uint32_t kOa12GroupMarkup = 0x170000;

// Element ids of the markup-compatibility map.
enum : uint32_t { kOa12TagAlternateContent = 1, kOa12TagChoice = 2, kOa12TagFallback = 3 };

inline bool Oa12IsMarkup(const XmlTagRecord &tag, uint32_t id) {
  return tag.namespaceGroup == kOa12GroupMarkup && tag.elementId == id;
}

// An element of the host's namespaces, just pushed: handed to the host's
// callback with opcode 1, whose reply is the status. Without a callback the
// element is passed over and its children are read on by the caller's loop;
// so are they when the callback returns 0 without reading the element.
int32_t oa12HandOverHostElement(UTXMLReader *reader, Oa12Shape *shape, Oa12Context *context);

// mc:AlternateContent, just pushed, through its end tag: the first mc:Choice
// whose Requires names only namespaces that the library reads, or else the
// mc:Fallback, has its host elements handed over; the rest is skipped.
int16_t oa12ReadAlternateContent(UTXMLReader *reader, Oa12Shape *shape, Oa12Context *context);

#endif
