// qvdump's document-property listing: one line per property value.
#ifndef QV_QVDUMP_DUMP_PROPS_H
#define QV_QVDUMP_DUMP_PROPS_H

#include <cstdio>

#include "host.h"
#include "pkg.h"

// Reports the package's document properties to `table` and prints each value
// to `out`: as text, or with `json` as {"type":"property","name":...,
// "value":...,"kind":...}. Returns the library's status.
int dumpDocProps(PKGPart *root, const HostFunctionTable *table, HostWord word1, HostWord word2, bool json, FILE *out);

#endif
