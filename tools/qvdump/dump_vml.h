// qvdump's listing of cached VML shapes: one line (or one JSON line) each.
#ifndef QV_QVDUMP_DUMP_VML_H
#define QV_QVDUMP_DUMP_VML_H

#include <cstdio>

#include "host_driver_vml.h"

void dumpVmlShape(const HostVmlShape &shape, bool json, FILE *out);

#endif
