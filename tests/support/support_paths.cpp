#include "support_paths.h"

std::string testDataPath(const std::string &name) { return std::string(QV_TEST_DATA) + "/" + name; }
std::string corpusPath(const std::string &name) { return std::string(QV_CORPUS) + "/" + name; }
