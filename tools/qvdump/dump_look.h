// qvdump's reading of a shape's look: the line and fill properties the host
// received for it, told the same way wherever a shape is listed.
#ifndef QV_QVDUMP_DUMP_LOOK_H
#define QV_QVDUMP_DUMP_LOOK_H

#include <cstdint>
#include <cstdio>
#include <string>

#include "host_recorder.h"

// A colour the host receives (0x00BBGGRR) as "#RRGGBB".
std::string hostColourHex(uint32_t bgr);

// The `"pen"` and `"brush"` fields of a JSON shape line, each only when its
// property call was received (either may be null).
void printPenBrushJson(const HostCall *pen, const HostCall *brush, FILE *out);

#endif
