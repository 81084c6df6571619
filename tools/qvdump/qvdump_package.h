// Opening the package qvdump is given, with a reason a reader understands when it cannot be opened.
#ifndef QV_QVDUMP_PACKAGE_H
#define QV_QVDUMP_PACKAGE_H

#include <string>

#include "pkg.h"

struct QvPackage {
  HIOFILE file = nullptr;  // the file as given
  // An encrypted package: the compound file and the streams that decrypt it.
  HIOFILE compoundFile = nullptr;
  HIOFILE encrypted = nullptr, range = nullptr, decrypted = nullptr;
  PKGPart *root = nullptr;
};

// Opens the package file at `path` through the runtime's file stream, so that
// only the parts that are read are ever read; an encrypted package is
// decrypted with `password` (null: none given) as it is read. False with
// `why` filled when it cannot be opened.
bool qvOpenPackage(const char *path, const char *password, QvPackage *package, std::string *why);
void qvClosePackage(QvPackage *package);

#endif
