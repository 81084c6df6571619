// Where the suites find their fixtures and the shared corpus.
#ifndef QV_SUPPORT_PATHS_H
#define QV_SUPPORT_PATHS_H

#include <string>
#include <vector>

std::string testDataPath(const std::string &name);
// Suites that use the corpus skip when it is absent.
std::string corpusPath(const std::string &name);
// qvdump's output lines for a package of these bytes, written to a temporary
// file for the qvdump process, with or without --json.
std::vector<std::string> qvdumpLines(const std::string &package, bool json);

#endif
