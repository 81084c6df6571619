// Whole-file reads for the host side (qvdump, tests, benchmarks).
#ifndef QV_HOST_FILES_H
#define QV_HOST_FILES_H

#include <string>

#include "ut_io.h"

bool hostReadFile(const std::string &path, std::string &bytes);
// Appends the rest of the stream to `bytes`; false when a read fails (what
// was read before it stays appended).
bool hostReadStream(HIOFILE stream, std::string *bytes);

#endif
