// The tag maps of the property parts and the table that turns an element into
// a host property.
#ifndef QV_MSOX_TABLES_H
#define QV_MSOX_TABLES_H

#include <cstdint>

#include "runtime.h"

// Element id of a custom property, whose value element sets its type.
constexpr uint32_t kMsoxCustomProperty = 0x30002;

struct MsoxPropertyRow {
  uint32_t elementId;
  uint32_t hostId;   // 0 for named rows
  uint16_t type;     // MSOX_TYPE_*
  const char *name;  // the name of a named row; null otherwise (and for custom properties)
};

// The row of an element, or null for elements that report nothing.
const MsoxPropertyRow *msoxFindProperty(uint32_t elementId);

// The value type a start tag inside a custom property sets, or 0 for elements
// that leave it unchanged.
uint16_t msoxVariantType(uint32_t elementId);

// One namespace of a property part: its URI and the map registered for it.
struct MsoxNamespace {
  const char *uri;
  uint32_t key;
  uint32_t group;
  const XmlTagMapEntry *map;
  uint32_t count;
};

// The namespaces of a part kind (MSOX_PART_*), in registration order.
const MsoxNamespace *msoxPartNamespaces(uint16_t partKind, uint32_t *count);

// The relationship types of a part kind, in the order they are tried, ending with a null.
const char *const *msoxPartRelTypes(uint16_t partKind);

#endif
