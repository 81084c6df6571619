// What the modules of package decryption share: exact reads, native blocks,
// the password loop, the temporary stream and the loop that decrypts a package
// into it. Private to the library.
#ifndef QV_O12_DECRYPT_H
#define QV_O12_DECRYPT_H

#include <cstdint>

#include "o12.h"

// Statuses of decryption besides the stream layer's.
constexpr int16_t kO12Malformed = 9;
constexpr int16_t kO12Unsupported = 11;
constexpr int16_t kO12StreamFailed = 12;
constexpr int16_t kO12NoMemory = 13;
constexpr int16_t kO12Cancelled = 3328;

// A native block held locked for the life of the object.
class O12Block {
 public:
  O12Block() = default;
  O12Block(const O12Block &) = delete;
  O12Block &operator=(const O12Block &) = delete;
  ~O12Block() { release(); }
  // False when it cannot be had; the block is then empty.
  bool allocate(uint32_t size);
  // Clears the content (key material) and frees the block.
  void release();
  uint8_t *data() const { return static_cast<uint8_t *>(address_); }
  uint32_t size() const { return size_; }

 private:
  SYSHANDLE handle_ = 0;
  void *address_ = nullptr;
  uint32_t size_ = 0;
};

// Reads exactly `count` bytes: 0; the stream's status when it fails; 9 when
// it delivers fewer (the data ended early).
int16_t o12ReadExact(HIOFILE stream, void *buffer, uint32_t count);
// Little-endian words out of a buffer that was read whole.
uint32_t o12Le32(const uint8_t *bytes);
void o12PutLe32(uint8_t *bytes, uint32_t value);

// One password attempt: writes whether the password is right, or returns a
// status that ends the loop.
typedef int16_t (*O12PasswordCheck)(void *state, const uint16_t *password, uint32_t length, bool *right);

// Offers the given password first (when there is one), then prompts until a
// password is right: 0, 3328 when the prompt is cancelled, 11 when it fails,
// or the status of the check.
int16_t o12PasswordLoop(const uint16_t *password, uint32_t passwordLength, void *accessInfo, void *accessData,
                        O12PasswordCheck check, void *state);

// The password as UTF-16LE bytes, as the digests take it.
void o12PasswordBytes(const uint16_t *password, uint32_t length, uint8_t *out);

// Reads the 8-byte stream size at the start of EncryptedPackage into `size`:
// 0, 13 for a package of 4 GiB or more, or the read's status.
int16_t o12ReadPackageSize(HIOFILE package, uint32_t *size);

// Decrypts one block of `count` bytes of ciphertext in `in` into `out`, for
// the package's block `index`: 0, or a status.
typedef int16_t (*O12BlockDecrypt)(void *state, uint32_t index, uint8_t *in, uint8_t *out, uint32_t count);

// Decrypts EncryptedPackage (already open) block by block into a new
// temporary stream, which is `*plain` on success: blocks of `blockSize`
// bytes, each read whole (the last may hold more than the package needs and
// is cut). 9 when the data ends before the stream size, 12 when the temporary
// stream fails, 13 when a buffer cannot be had.
int16_t o12DecryptToTemporary(HIOFILE package, uint32_t blockSize, O12BlockDecrypt decrypt, void *state,
                              HIOFILE *plain);

// Standard encryption (versions 3.2 and 4.2); the stream is past the version.
// On success the package views are open in the out-parameters.
int16_t o12OpenStandard(HIOFILE info, HIOFILE compoundFile, const uint16_t *password, uint32_t passwordLength,
                        void *accessInfo, void *accessData, HIOFILE *package, HIOFILE *range, HIOFILE *decrypted);
// RC4 encryption (version 1.1); the stream is past the version. On success
// `*decrypted` is the temporary stream with the plain package.
int16_t o12OpenRc4(HIOFILE info, HIOFILE compoundFile, const uint16_t *password, uint32_t passwordLength,
                   void *accessInfo, void *accessData, HIOFILE *decrypted);
// Agile encryption (version 4.4); the stream is past the version.
int16_t o12OpenAgile(HIOFILE info, HIOFILE compoundFile, const uint16_t *password, uint32_t passwordLength,
                     void *accessInfo, void *accessData, HIOFILE *decrypted);

// Opens the named stream of the compound file: 0 or the stream layer's status.
int16_t o12OpenNamedStream(HIOFILE compoundFile, const char *name, HIOFILE *stream);
// Closes a stream that is set and clears the handle; the close's status.
int32_t o12Close(HIOFILE *stream);

// The agile password hash: D = H(salt, password), then `spinCount` rounds of
// D = H(round as u32 LE, D). `work` holds 4 + hashSize bytes and receives D
// at offset 4; `scratch` holds saltSize + 2 x length bytes and at least
// hashSize.
void o12AgileHashPassword(uint32_t hashId, uint32_t hashSize, const uint8_t *salt, uint32_t saltSize,
                          const uint16_t *password, uint32_t length, uint32_t spinCount, uint8_t *work,
                          uint8_t *scratch);

#endif
