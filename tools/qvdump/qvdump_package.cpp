#include "qvdump_package.h"

namespace {

bool startsWith(const std::string &bytes, const std::string &magic) {
  return bytes.compare(0, magic.size(), magic) == 0;
}

// Compound files hold encrypted packages (and legacy binary documents); the directory names the
// stream of an encrypted one in UTF-16.
std::string compoundFileReason(const std::string &bytes) {
  const char16_t name[] = u"EncryptedPackage";
  std::string utf16le;
  for (char16_t c : name)
    if (c) utf16le += {static_cast<char>(c), '\0'};
  if (bytes.find(utf16le) != std::string::npos) return "the package is encrypted (give its password with --password)";
  return "it is a compound file (a legacy binary document?), not a zip package";
}

}  // namespace

bool qvOpenPackage(const std::string &bytes, QvPackage *package, std::string *why) {
  *package = QvPackage();
  if (startsWith(bytes, std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))) {
    *why = compoundFileReason(bytes);
    return false;
  }
  IOMEMORYSPEC spec{bytes.data(), bytes.size(), nullptr};
  if (IOOpen(&package->source, IO_OPEN_MEMORY, &spec, 0) != 0) {
    *why = "out of memory";
    return false;
  }
  int16_t st = PKGInit(package->source, &package->root);
  if (st == 0) return true;
  if (!startsWith(bytes, "PK")) {
    *why = "it is not a zip package";
  } else if (st == PKG_E_OPEN) {
    HIOFILE archive = package->source;
    bool readable = package->source->openSub(&archive, IO_SUB_ZIP_ARCHIVE, nullptr, 0) == 0;
    if (readable) archive->close(archive);
    *why = readable ? "the zip archive has no package relationships (_rels/.rels)"
                    : "the zip archive is damaged (its directory cannot be read)";
  } else if (st == PKG_E_MALFORMED) {
    *why = "the package relationships (_rels/.rels) are damaged";
  } else {
    *why = "the package relationships cannot be read (status " + std::to_string(st) + ")";
  }
  qvClosePackage(package);
  return false;
}

void qvClosePackage(QvPackage *package) {
  PKGDeinit(package->root);
  if (package->source) package->source->close(package->source);
  *package = QvPackage();
}
