// Where the suites find their fixtures and the shared corpus.
#ifndef QV_SUPPORT_PATHS_H
#define QV_SUPPORT_PATHS_H

#include <string>

std::string testDataPath(const std::string &name);
// Suites that use the corpus skip when it is absent.
std::string corpusPath(const std::string &name);

#endif
