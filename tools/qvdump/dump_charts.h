// qvdump's chart listing: for a chart shape, the chart with its groups and
// axes from the chart record, and its series as the host received them (name,
// values and categories read back from the chart's data cells).
#ifndef QV_QVDUMP_DUMP_CHARTS_H
#define QV_QVDUMP_DUMP_CHARTS_H

#include <cstdio>
#include <string>
#include <vector>

#include "host_driver.h"
#include "host_recorder.h"

// Prints the chart of `shape`, whose output is among `calls` from index
// `from` on; nothing for a shape that holds no chart record.
void dumpChart(const HostShapeInfo &info, const Oa12Shape &shape, Oa12Context *context,
               const std::vector<HostCall> &calls, size_t from, bool json, const std::string &indent, FILE *out);

#endif
