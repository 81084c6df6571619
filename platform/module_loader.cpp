#include "module_loader.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <string>

namespace {

// The folder libqv_ut.so was loaded from, with its trailing '/'; empty when it cannot be told.
std::string ownFolder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void *>(&qvLoadModule), &info) == 0 || info.dli_fname == nullptr) return "";
  std::string path = info.dli_fname;
  if (path.empty() || path[0] != '/') {
    // Found through a relative search folder: the loader's name is relative to where the program started.
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved) == nullptr) return "";
    path = resolved;
  }
  return path.substr(0, path.rfind('/') + 1);
}

}  // namespace

const void *qvLoadModule(const char *file, const char *entry) {
  const std::string folder = ownFolder();
  if (folder.empty()) return nullptr;
  // Never closed: a module may have brought libraries (glib's type system)
  // that cannot be unloaded.
  void *handle = dlopen((folder + file).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return nullptr;
  using Entry = const void *(*)();
  const auto function = reinterpret_cast<Entry>(dlsym(handle, entry));
  return function != nullptr ? function() : nullptr;
}
