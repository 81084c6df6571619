// The element path of the XMP reader: the names of the elements open inside
// the RDF descriptions, joined with ",". Each open element remembers how many
// units it added, so that its end tag takes exactly those off again.
#ifndef QV_XMPS_PATH_H
#define QV_XMPS_PATH_H

#include <cstdint>

#include "msox_hostout.h"
#include "runtime.h"

struct XmpsPath {
  SYSHANDLE handle;
  uint16_t *units;  // NUL-terminated
  uint32_t capacity;
  uint32_t length;
  SYSHANDLE addedHandle;
  uint32_t *added;  // units added by each open element
  uint32_t addedCapacity;
  uint32_t depth;
};

int32_t xmpsPathInit(XmpsPath &path);
void xmpsPathFree(XmpsPath &path);
// Opens an element; with a name (prefix, ":", local name) it adds a
// component, with an empty one it adds nothing.
int32_t xmpsPathOpen(XmpsPath &path, MsoxSpan prefix, MsoxSpan localName, bool addName);
// Closes the innermost open element.
void xmpsPathClose(XmpsPath &path);

#endif
