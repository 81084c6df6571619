#include "qvdump_package.h"

#include <cstring>

#include "ut_zip.h"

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

// Whether the entry reads to its end: a damaged one fails its checksum or does not inflate.
bool readsIntact(HIOFILE entry) {
  char chunk[4096];
  uint32_t got = 0;
  while (entry->read(entry, chunk, sizeof chunk, &got) == 0)
    if (got < sizeof chunk) return true;
  return false;
}

// Why a zip archive gave no package relationships, told from the archive itself: it cannot be
// opened, holds no entry, holds no _rels/.rels, or holds one that cannot be read back.
std::string zipReason(HIOFILE source, int16_t status) {
  HIOFILE archive = source;
  if (source->openSub(&archive, IO_SUB_ZIP_ARCHIVE, nullptr, 0) != 0)
    return "the zip archive is damaged (its directory cannot be read)";
  std::string why = "the package relationships cannot be read (status " + std::to_string(status) + ")";
  char first[8];
  IOZIPENTRYNAME listed{0, first, sizeof first};
  IOSPECZIPNODEtag spec{};
  spec.archive = archive;
  std::strcpy(spec.name, "_rels/.rels");
  spec.index = -1;
  HIOFILE rels = nullptr;
  int32_t opened = 0;
  if (archive->getInfo(archive, IO_INFO_ZIP_ENTRY_NAME, &listed) == IO_ERR_NOTFOUND) {
    why = "the zip archive is empty";
  } else if ((opened = archive->openSub(&rels, IO_SUB_ZIP_ENTRY, &spec, 0)) == IO_ERR_NOTFOUND) {
    why = "the zip archive has no package relationships (_rels/.rels)";
  } else if (opened == 0) {
    if (!readsIntact(rels))
      why =
          "the package relationships (_rels/.rels) are damaged (their zip entry fails its checksum or does not "
          "inflate)";
    rels->close(rels);
  }
  archive->close(archive);
  return why;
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
  } else if (st == PKG_E_MALFORMED) {
    *why = "the package relationships (_rels/.rels) are damaged";
  } else {
    *why = zipReason(package->source, st);
  }
  qvClosePackage(package);
  return false;
}

void qvClosePackage(QvPackage *package) {
  PKGDeinit(package->root);
  if (package->source) package->source->close(package->source);
  *package = QvPackage();
}
