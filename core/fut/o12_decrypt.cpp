// Opening encrypted packages: the two streams of the compound file, the
// scheme by version, the password loop shared by the schemes, and the
// block-by-block decryption into a temporary stream.
#include "o12_decrypt.h"

#include <cstring>

#include "fut.h"

namespace {

// The version is read as one little-endian word, major number in the low half and minor in the
// high half: the bytes 03 00 02 00 give 0x00020003, version 3.2.
constexpr uint32_t kVersionAgile = 0x00040004;
constexpr uint32_t kVersionStandard32 = 0x00020003;
constexpr uint32_t kVersionStandard42 = 0x00020004;
constexpr uint32_t kVersionRc4 = 0x00010001;

constexpr uint32_t kPromptMode = 1;
constexpr uint32_t kPasswordUnits = 256;
constexpr uint32_t kTemporaryFlags = IO_TEMP_READ | IO_TEMP_WRITE | IO_TEMP_SPILL;
constexpr uint32_t kTemporaryInMemoryBit = 0x200;

// Flags of the temporary stream: the host's option set may keep it in memory.
uint32_t temporaryFlags() {
  // Without an option set, or when the option leaves value at 0, the stream may spill. The spill
  // flag is dropped only when the in-memory bit is set.
  const UTOptionSet *set = UTGetGlobalOptionSet();
  if (set == nullptr) return kTemporaryFlags;
  uint32_t value = 0;
  uint32_t size = sizeof value;
  UTGetOption(set, UT_OPTION_TEMP_STREAMS, &value, &size);
  return (value & kTemporaryInMemoryBit) != 0 ? IO_TEMP_READ | IO_TEMP_WRITE : kTemporaryFlags;
}

}  // namespace

// An earlier block is wiped and freed first, so an object can be allocated again. The size is
// recorded only after success, which keeps a failed block at size 0.
bool O12Block::allocate(uint32_t size) {
  release();
  if (FUTAllocImp(&handle_, &address_, size) != 0) {
    FUTFreeImp(&handle_, &address_);
    return false;
  }
  size_ = size;
  return true;
}

void O12Block::release() {
  // The wipe has to precede the free, and it depends on size_ still holding the allocated length.
  if (address_ != nullptr && size_ != 0) std::memset(address_, 0, size_);
  FUTFreeImp(&handle_, &address_);
  size_ = 0;
}

int16_t o12ReadExact(HIOFILE stream, void *buffer, uint32_t count) {
  uint32_t got = 0;
  const int32_t status = stream->read(stream, buffer, count, &got);
  if (status != 0) return static_cast<int16_t>(status);
  return got == count ? 0 : kO12Malformed;
}

// Each byte is widened to 32 bits unsigned before its shift, so a top byte of 0x80 or more cannot
// overflow a signed int. The result does not depend on the byte order of the machine.
uint32_t o12Le32(const uint8_t *bytes) {
  return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;
}

void o12PutLe32(uint8_t *bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

// The output needs 2 x length bytes and gets no terminator: the unit 0x0041 becomes the bytes 41
// 00.
void o12PasswordBytes(const uint16_t *password, uint32_t length, uint8_t *out) {
  for (uint32_t i = 0; i < length; ++i) {
    out[2 * i] = static_cast<uint8_t>(password[i]);
    out[2 * i + 1] = static_cast<uint8_t>(password[i] >> 8);
  }
}

int16_t o12PasswordLoop(const uint16_t *password, uint32_t passwordLength, void *accessInfo, void *accessData,
                        O12PasswordCheck check, void *state) {
  // A null or empty password counts as not given, and the loop then starts with the prompt.
  bool given = password != nullptr && passwordLength != 0;
  uint16_t buffer[kPasswordUnits];
  int16_t result = 0;
  for (;;) {
    // Clearing before each attempt keeps the tail of a longer earlier password from following a
    // shorter one.
    std::memset(buffer, 0, sizeof buffer);
    uint32_t length = 0;
    if (given) {
      // A given password is cut to 256 units. At that length the buffer has no terminator, so the
      // check has to go by the length it is passed.
      length = passwordLength < kPasswordUnits ? passwordLength : kPasswordUnits;
      std::memcpy(buffer, password, length * sizeof(uint16_t));
      given = false;
    } else {
      const uint16_t answer = UTGetFileAccess(kPromptMode, accessInfo, buffer, sizeof buffer, accessData);
      if (answer == UT_ACCESS_CANCELLED) {
        result = kO12Cancelled;
        break;
      }
      if (answer != UT_ACCESS_ENTERED) {
        result = kO12Unsupported;
        break;
      }
      length = UTwstrnlen(buffer, kPasswordUnits);
    }
    bool right = false;
    result = check(state, buffer, length, &right);
    // A wrong password is status 0 with right still false, and that is the one outcome that leads
    // to another prompt. A nonzero status from the check ends the loop at once.
    if (result != 0 || right) break;
  }
  std::memset(buffer, 0, sizeof buffer);  // no password left on the stack
  return result;
}

// Leaves the stream at offset 8, where the ciphertext starts. o12DecryptToTemporary reads on from
// there without seeking.
int16_t o12ReadPackageSize(HIOFILE package, uint32_t *size) {
  int32_t status = package->seek(package, IO_SEEK_SET, 0);
  if (status != 0) return static_cast<int16_t>(status);
  uint8_t bytes[8];
  const int16_t read = o12ReadExact(package, bytes, sizeof bytes);
  if (read != 0) return read;
  if (o12Le32(bytes + 4) != 0) return kO12NoMemory;  // 4 GiB or more
  *size = o12Le32(bytes);
  return 0;
}

int16_t o12DecryptToTemporary(HIOFILE package, uint32_t blockSize, O12BlockDecrypt decrypt, void *state,
                              HIOFILE *plain) {
  uint32_t size = 0;
  int16_t status = o12ReadPackageSize(package, &size);
  if (status != 0) return status;
  // Both blocks wipe and free themselves on every return below, so no plaintext is left in them.
  O12Block in, out;
  if (!in.allocate(blockSize) || !out.allocate(blockSize)) return kO12NoMemory;
  HIOFILE temp = nullptr;
  if (IOCreate(&temp, IO_CREATE_TEMP, "o12", temporaryFlags()) != 0 || temp == nullptr) return kO12StreamFailed;
  uint32_t done = 0;
  // With a size of 5000 and blocks of 4096, index 0 needs 4096 bytes and index 1 needs 904. A size
  // of 0 skips the loop and yields an empty stream.
  for (uint32_t index = 0; status == 0 && done < size; ++index) {
    const uint32_t left = size - done;
    const uint32_t need = left < blockSize ? left : blockSize;
    // A short read in mid-stream would shift every later block: the data has
    // to cover the stream size.
    uint32_t got = 0;
    // A full block is requested even when less is needed, because the ciphertext is padded past
    // the plain size and the cipher needs the padded end too.
    const int32_t read = package->read(package, in.data(), blockSize, &got);
    if (read != 0) {
      status = static_cast<int16_t>(read);
      break;
    }
    if (got < need) {
      status = kO12Malformed;
      break;
    }
    // The last block is decrypted whole: no stale bytes of the one before.
    if (got < blockSize) std::memset(in.data() + got, 0, blockSize - got);
    status = decrypt(state, index, in.data(), out.data(), blockSize);
    if (status != 0) break;
    uint32_t written = 0;
    // Only the needed bytes are written, which cuts the padding off the last block.
    if (temp->write(temp, out.data(), need, &written) != 0 || written != need) status = kO12StreamFailed;
    done += need;
  }
  // The caller gets the stream positioned at its start. On failure it is closed here and *plain
  // stays as it was.
  if (status == 0 && temp->seek(temp, IO_SEEK_SET, 0) != 0) status = kO12StreamFailed;
  if (status != 0) {
    temp->close(temp);
    return status;
  }
  *plain = temp;
  return 0;
}

int16_t o12OpenNamedStream(HIOFILE compoundFile, const char *name, HIOFILE *stream) {
  // The stream request: the compound file's handle, then the name with its NUL.
  uint8_t spec[sizeof(HIOFILE) + 32] = {};
  // The request has 32 bytes for the name with its NUL, so 31 characters is the longest name
  // accepted.
  const size_t length = std::strlen(name);
  if (length >= sizeof spec - sizeof compoundFile) return static_cast<int16_t>(IO_ERR_BADARG);
  std::memcpy(spec, &compoundFile, sizeof compoundFile);
  std::memcpy(spec + sizeof compoundFile, name, length + 1);
  HIOFILE opened = nullptr;
  const int32_t status = compoundFile->openSub(&opened, IO_SUB_CFB_STREAM, spec, 1);
  if (status != 0) return static_cast<int16_t>(status);
  if (opened == nullptr) return kO12StreamFailed;
  *stream = opened;
  return 0;
}

int32_t o12Close(HIOFILE *stream) {
  if (*stream == nullptr) return 0;
  // The handle is cleared even when the close reports an error, so a second call on the same
  // variable does nothing.
  const int32_t status = (*stream)->close(*stream);
  *stream = nullptr;
  return status;
}

extern "C" int16_t O12InitDecryption(HIOFILE compoundFile, const uint16_t *password, uint32_t passwordLength,
                                     void *accessInfo, void *accessData, HIOFILE *encryptedPackage, HIOFILE *range,
                                     HIOFILE *decrypted) {
  // The outputs are cleared before the arguments are checked, so after a failure at this point
  // O12DeInitDecryption finds null handles rather than stale ones.
  if (encryptedPackage != nullptr) *encryptedPackage = nullptr;
  if (range != nullptr) *range = nullptr;
  if (decrypted != nullptr) *decrypted = nullptr;
  if (compoundFile == nullptr || encryptedPackage == nullptr || range == nullptr || decrypted == nullptr)
    return static_cast<int16_t>(IO_ERR_BADARG);
  // Every digest and cipher below comes from the runtime's crypto module.
  uint8_t probe[16] = {};
  // Hashes zero bytes just to learn whether the module is there; other results of the call are
  // ignored.
  if (UTMD5(probe, 0, probe) == UT_CRYPTO_E_NO_MODULE) return static_cast<int16_t>(IO_ERR_NO_MODULE);
  HIOFILE info = nullptr;
  int16_t status = o12OpenNamedStream(compoundFile, "EncryptionInfo", &info);
  if (status != 0) return status;
  uint8_t version[4];
  const int32_t seek = info->seek(info, IO_SEEK_SET, 0);
  // Reading the version leaves the stream at offset 4, where each of the scheme openers expects
  // it.
  status = seek != 0 ? static_cast<int16_t>(seek) : o12ReadExact(info, version, sizeof version);
  if (status == 0) {
    switch (o12Le32(version)) {
      case kVersionAgile:
        status = o12OpenAgile(info, compoundFile, password, passwordLength, accessInfo, accessData, decrypted);
        break;
      case kVersionStandard32:
      case kVersionStandard42:
        // Only this scheme receives the package and range handles. The other two hand back their
        // result through decrypted alone.
        status = o12OpenStandard(info, compoundFile, password, passwordLength, accessInfo, accessData, encryptedPackage,
                                 range, decrypted);
        break;
      case kVersionRc4:
        status = o12OpenRc4(info, compoundFile, password, passwordLength, accessInfo, accessData, decrypted);
        break;
      default:
        status = kO12Unsupported;
        break;
    }
  }
  o12Close(&info);
  return status;
}

extern "C" int16_t O12DeInitDecryption(HIOFILE *encryptedPackage, HIOFILE *range, HIOFILE *decrypted) {
  // The handles are closed in the reverse of their parameter order, the package last, and only the
  // status of the package's close is returned.
  if (decrypted != nullptr) o12Close(decrypted);
  if (range != nullptr) o12Close(range);
  return encryptedPackage != nullptr ? static_cast<int16_t>(o12Close(encryptedPackage)) : 0;
}
