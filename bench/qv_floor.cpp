// The floor program: one package's floor work (floor.h) as a process of its
// own, linked with pugixml and minizip only, for the benchmark that runs
// qvdump once per package. `qv_floor --version` does nothing but start up.
#include <cstdio>
#include <cstring>
#include <string>

#include "floor.h"

int main(int argc, char **argv) {
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("qv_floor\n");
    return 0;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: qv_floor PACKAGE | --version\n");
    return 2;
  }
  const std::string path = argv[1];
  const size_t dot = path.rfind('.');
  const size_t bytes = floorWork(path, dot == std::string::npos ? "" : path.substr(dot + 1));
  std::printf("%zu XML bytes\n", bytes);
  return 0;
}
