// Opening the package qvdump is given, with a reason a reader understands when it cannot be opened.
#ifndef QV_QVDUMP_PACKAGE_H
#define QV_QVDUMP_PACKAGE_H

#include <string>

#include "pkg.h"

struct QvPackage {
  HIOFILE source = nullptr;
  PKGPart *root = nullptr;
};

// Opens the package held in `bytes` (which must outlive it); false with `why` filled when it cannot.
bool qvOpenPackage(const std::string &bytes, QvPackage *package, std::string *why);
void qvClosePackage(QvPackage *package);

#endif
