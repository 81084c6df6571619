// qvdump's shape listing: one block (or one JSON line) per shape of each part
// that the package driver walks, with what the host received for its line and fill.
#ifndef QV_QVDUMP_DUMP_SHAPES_H
#define QV_QVDUMP_DUMP_SHAPES_H

#include <cstdio>

#include "host_recorder.h"
#include "pkg.h"

// Drives the package's presentation through the library on `host` and prints
// its parts and shapes to `out`, pictures named by the parts their ranges
// cover. The calls the host received stay recorded with `keepCalls` (for a
// trace); else those of each shape go once it is listed. Returns the driver's
// status.
int dumpShapes(PKGPart *root, HostRecorder &host, bool json, bool keepCalls, FILE *out);

#endif
