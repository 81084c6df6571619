// qvdump's listing of VML shapes: one line (or one JSON line) per cached
// shape, with what the host received for it when the driver read it, and a
// line per paragraph of its text.
#ifndef QV_QVDUMP_DUMP_VML_H
#define QV_QVDUMP_DUMP_VML_H

#include <cstdio>
#include <vector>

#include "host_driver_vml.h"
#include "host_recorder.h"

// `calls` from `from` on are those the host received while the shape was read.
void dumpVmlShape(const HostVmlShape &shape, const std::vector<HostCall> &calls, size_t from, bool json, FILE *out);

#endif
