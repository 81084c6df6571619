// EncryptionInfo from the fuzzer: the agile descriptor with its checks, and
// the standard and RC4 headers, read up to the password prompt, which
// cancels (so no key derivation runs and every input is fast).
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "o12.h"

namespace {

uint16_t cancel(void *, uint32_t, void *, uint16_t *, uint32_t, void *) {
  return UT_ACCESS_CANCELLED;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  UTSetFileAccessProvider(cancel, nullptr);
  // The agile reader straight on the stream (8-byte header, then XML).
  const IOMEMORYSPEC spec = {data, size, "EncryptionInfo"};
  HIOFILE info = nullptr;
  if (IOOpen(&info, IO_OPEN_MEMORY, &spec, 0) == 0) {
    O12AgileKeyInfo keys[2];
    O12CipherKey key;
    O12VerifyAgilePassword(info, nullptr, 0, nullptr, nullptr, keys, &key);
    O12DestroyAgileKeyInfo(&keys[0]);
    O12DestroyAgileKeyInfo(&keys[1]);
    info->close(info);
  }
  // The whole opening, through a compound file around the input.
  const char *names[] = {"EncryptionInfo", "EncryptedPackage"};
  const uint8_t package[24] = {16};
  const void *streams[] = {data, package};
  const uint64_t sizes[] = {size, sizeof package};
  HIOFILE file = nullptr, cfb = nullptr;
  const IOMEMORYSPEC empty = {nullptr, 0, "cfb"};
  if (IOOpen(&file, IO_OPEN_MEMORY, &empty, 0) == 0) {
    if (UTCFBWrite(file, 2, names, streams, sizes) == 0 && UTCFBOpen(&cfb, file) == 0) {
      HIOFILE a = nullptr, b = nullptr, c = nullptr;
      O12InitDecryption(cfb, nullptr, 0, nullptr, nullptr, &a, &b, &c);
      O12DeInitDecryption(&a, &b, &c);
      cfb->close(cfb);
    }
    file->close(file);
  }
  UTSetFileAccessProvider(nullptr, nullptr);
  return 0;
}
