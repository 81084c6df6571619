/*
 * Joins fixture names to directories fixed at compile time, and runs qvdump on given bytes through
 * a temporary file that is removed afterwards.
 */
#include "support_paths.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

std::string testDataPath(const std::string &name) { return std::string(QV_TEST_DATA) + "/" + name; }
std::string corpusPath(const std::string &name) { return std::string(QV_CORPUS) + "/" + name; }

std::vector<std::string> qvdumpLines(const std::string &package, bool json) {
  char path[] = "/tmp/qvdump_package_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return {};
  const bool written = write(fd, package.data(), package.size()) == static_cast<ssize_t>(package.size());
  close(fd);
  std::vector<std::string> lines;
  // A short write skips the process and leaves the result empty, as a failed mkstemp does.
  if (FILE *p = written ? popen((std::string(QVDUMP_PATH) + (json ? " --json " : " ") + path).c_str(), "r") : nullptr) {
    char buffer[8192];
    while (fgets(buffer, sizeof buffer, p)) lines.emplace_back(buffer);
    pclose(p);
  }
  unlink(path);
  return lines;
}
