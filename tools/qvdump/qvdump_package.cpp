#include "qvdump_package.h"

#include <cstring>

#include "host_files.h"
#include "o12.h"
#include "ut_zip.h"

namespace {

constexpr char kZipSignature[] = "PK";

// The first bytes of the stream, which is left at its start; false when it cannot be read.
bool readHead(HIOFILE stream, char *head, size_t size, uint32_t *got) {
  *got = 0;
  std::memset(head, 0, size);
  return stream->seek(stream, IO_SEEK_SET, 0) == 0 &&
         stream->read(stream, head, static_cast<uint32_t>(size), got) == 0 && stream->seek(stream, IO_SEEK_SET, 0) == 0;
}

// Compound files hold encrypted packages (and legacy binary documents); the directory names the
// stream of an encrypted one in UTF-16. Read whole only to say why it cannot be opened.
std::string compoundFileReason(HIOFILE stream) {
  const char16_t name[] = u"EncryptedPackage";
  std::string utf16le;
  for (char16_t c : name)
    if (c) utf16le += {static_cast<char>(c), '\0'};
  std::string bytes;
  stream->seek(stream, IO_SEEK_SET, 0);
  hostReadStream(stream, &bytes);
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

// An encrypted package (a compound file) gets its decrypting view; the prompt
// is answered once with the given password and then cancelled, so a wrong
// password ends the run. What cannot be read as a compound file, or holds no
// encrypted package, goes on to the package reader, which says what it is.
bool decrypt(const char *password, QvPackage *package, std::string *why) {
  const int32_t opened = UTCFBOpen(&package->compoundFile, package->file);
  if (opened == IO_ERR_NO_MODULE) {
    *why = "cannot read compound files: the runtime's compound-file module (libqv_ut_cfb.so) cannot be loaded";
    return false;
  }
  if (opened != 0) return true;
  UTPasswordAnswer answer = {password, 0};
  UTSetFileAccessProvider(UTAnswerPasswordOnce, &answer);
  const int16_t status = O12InitDecryption(package->compoundFile, nullptr, 0, nullptr, nullptr, &package->encrypted,
                                           &package->range, &package->decrypted);
  UTSetFileAccessProvider(nullptr, nullptr);
  if (status == 0 || status == IO_ERR_NOTFOUND) return true;
  if (status == O12_STATUS_CANCELLED && password == nullptr) {
    *why = "encrypted package; give its password with --password";
  } else if (status == O12_STATUS_CANCELLED) {
    *why = "wrong password";
  } else if (status == IO_ERR_NO_MODULE) {
    *why = "cannot decrypt: the runtime's crypto module (libqv_ut_crypto.so) cannot be loaded";
  } else {
    *why = "cannot decrypt (status " + std::to_string(status) + ")";
  }
  return false;
}

bool openZip(HIOFILE source, QvPackage *package, std::string *why) {
  char head[8];
  uint32_t got = 0;
  if (!readHead(source, head, sizeof head, &got)) {
    *why = package->decrypted != nullptr ? "cannot read the decrypted package" : "cannot read the file";
    return false;
  }
  if (got == sizeof head && std::memcmp(head, UT_CFB_SIGNATURE, sizeof head) == 0) {
    *why = "cannot open the package: " + compoundFileReason(source);
    return false;
  }
  const int16_t st = PKGInit(source, &package->root);
  if (st == 0) return true;
  std::string reason;
  if (got < 2 || std::memcmp(head, kZipSignature, 2) != 0) {
    reason = "it is not a zip package";
  } else if (st == PKG_E_MALFORMED) {
    reason = "the package relationships (_rels/.rels) are damaged";
  } else {
    reason = zipReason(source, st);
  }
  *why = "cannot open the package: " + reason;
  return false;
}

}  // namespace

bool qvOpenPackage(const char *path, const char *password, QvPackage *package, std::string *why) {
  *package = QvPackage();
  if (IOOpen(&package->file, IO_OPEN_FILE, path, IO_FILE_READ) != 0) {
    *why = "cannot read the file";
    return false;
  }
  const bool opened = (UTCFBIsCompoundFile(package->file) == 0 || decrypt(password, package, why)) &&
                      openZip(package->decrypted != nullptr ? package->decrypted : package->file, package, why);
  if (!opened) qvClosePackage(package);
  return opened;
}

void qvClosePackage(QvPackage *package) {
  PKGDeinit(package->root);
  O12DeInitDecryption(&package->encrypted, &package->range, &package->decrypted);
  if (package->compoundFile) package->compoundFile->close(package->compoundFile);
  if (package->file) package->file->close(package->file);
  *package = QvPackage();
}
