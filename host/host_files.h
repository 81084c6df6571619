// Whole-file reads for the host side (qvdump, tests, benchmarks).
#ifndef QV_HOST_FILES_H
#define QV_HOST_FILES_H

#include <string>

bool hostReadFile(const std::string &path, std::string &bytes);

#endif
