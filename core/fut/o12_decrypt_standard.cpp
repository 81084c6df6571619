// Standard encryption (AES with a key from 50,000 SHA-1 rounds, decrypted on
// demand by the decrypting view) and RC4 encryption (keys from MD5, one per
// 512-byte block, decrypted at once into a temporary stream).
#include <cstring>

#include "o12_decrypt.h"

namespace {

// Checks passwords against the encryption parameters in a document and gives access to the plain
// package. Both open functions read the parameters into a local state, then hand it with a check
// function to the password loop. A matching password leaves its key material in that state, so the
// EncryptedPackage stream is opened only after the loop succeeds. The AES path returns a chain of
// three open handles, while the RC4 path returns one finished stream and closes its source.
constexpr uint32_t kSha1Size = 20;
constexpr uint32_t kMd5Size = 16;
constexpr uint32_t kSaltSize = 16;
constexpr uint32_t kVerifierSize = 16;
constexpr uint32_t kStandardVerifierHashSize = 32;  // 20 digest bytes in whole AES blocks
constexpr uint32_t kStandardRounds = 50000;
constexpr uint32_t kStandardKeyBuffer = 40;
constexpr uint32_t kHmacPadSize = 64;
constexpr uint32_t kRc4BlockSize = 512;
constexpr uint32_t kRc4UnitSize = 5 + kSaltSize;
constexpr uint32_t kRc4UnitRepeats = 16;

// Header flags: fCryptoAPI and fAES set, fDocProps and fExternal clear.
constexpr uint32_t kFlagMask = 0x3C;
// These are bits 2 and 5 of a mask covering bits 2 to 5, so a header value of 0x2C is refused
// because bit 3 is set too.
constexpr uint32_t kFlagsAes = 0x24;

struct StandardInfo {
  uint32_t cipherId;
  uint32_t keyLength;
  uint8_t salt[kSaltSize];
  uint8_t verifier[kVerifierSize];
  uint8_t verifierHash[kStandardVerifierHashSize];
  O12Block keyBuffer;  // X1 then X2; the key is its first keyLength bytes
  O12CipherKey key;
};

// The header and verifier as they are laid out; the stream is past the
// version. Every field has to be there.
int16_t readStandardInfo(HIOFILE info, StandardInfo &out) {
  uint8_t head[28];  // flags, header size, then the five header fields
  int16_t status = o12ReadExact(info, head, sizeof head);
  if (status != 0) return status;
  const uint32_t headerSize = o12Le32(head + 4);
  if (headerSize > UINT32_MAX - 12) return kO12Malformed;
  const uint32_t headerFlags = o12Le32(head + 8);
  const uint32_t algorithm = o12Le32(head + 16);
  const uint32_t hash = o12Le32(head + 20);
  const uint32_t keyBits = o12Le32(head + 24);
  if ((headerFlags & kFlagMask) != kFlagsAes) return kO12Unsupported;
  // An algorithm of 0 counts as AES-128. The key size field must agree with the choice made here:
  // 0x660F gives 24 bytes, so only 192 bits pass the test below.
  switch (algorithm) {
    case 0:
    case 0x660E:
      out.cipherId = UT_CIPHER_AES128;
      out.keyLength = 16;
      break;
    case 0x660F:
      out.cipherId = UT_CIPHER_AES192;
      out.keyLength = 24;
      break;
    case 0x6610:
      out.cipherId = UT_CIPHER_AES256;
      out.keyLength = 32;
      break;
    default:
      return kO12Malformed;
  }
  if (hash != 0 && hash != 0x8004) return kO12Malformed;
  if (keyBits != out.keyLength * 8) return kO12Malformed;
  // The verifier follows a header of variable length, so its place comes from the declared size.
  // The 12 bytes are the version, the flags and the size word, all counted from the start of the
  // stream; a header of 140 bytes puts the salt size at 152.
  const int32_t seek = info->seek(info, IO_SEEK_SET, int64_t{12} + headerSize);
  if (seek != 0) return static_cast<int16_t>(seek);
  uint8_t sizeWord[4];
  if ((status = o12ReadExact(info, sizeWord, 4)) != 0) return status;
  if (o12Le32(sizeWord) != kSaltSize) return kO12Malformed;
  if ((status = o12ReadExact(info, out.salt, kSaltSize)) != 0) return status;
  if ((status = o12ReadExact(info, out.verifier, kVerifierSize)) != 0) return status;
  if ((status = o12ReadExact(info, sizeWord, 4)) != 0) return status;
  if (o12Le32(sizeWord) != kSha1Size) return kO12Malformed;
  return o12ReadExact(info, out.verifierHash, kStandardVerifierHashSize);
}

// Derives the key for one candidate password and tests it by decrypting the stored verifier and
// comparing its SHA-1 with the stored hash. A wrong password is reported through `right` with
// status 0; a nonzero status means the test could not be made. The stored fields stay encrypted,
// so another candidate can be tried on the same state, but keyBuffer must have been allocated
// beforehand.
int16_t checkStandard(void *state, const uint16_t *password, uint32_t length, bool *right) {
  auto &s = *static_cast<StandardInfo *>(state);
  O12Block work;
  const uint32_t saltedSize = kSaltSize + 2 * length;
  // The buffer is used again for the 64-byte pads, so a short password still needs that much: 5
  // characters make only 26 salted bytes.
  if (!work.allocate(saltedSize > kHmacPadSize ? saltedSize : kHmacPadSize)) return kO12NoMemory;
  uint8_t *w = work.data();
  std::memcpy(w, s.salt, kSaltSize);
  o12PasswordBytes(password, length, w + kSaltSize);
  UTSHA1(w, saltedSize, w + 4);  // H sits after room for the round number
  // Each round hashes 24 bytes, the round number and the previous digest, and puts the result back
  // in the digest's place.
  for (uint32_t i = 0; i < kStandardRounds; ++i) {
    o12PutLe32(w, i);
    UTSHA1(w, 4 + kSha1Size, w + 4);
  }
  // The last step has the order reversed, digest first and then the block number 0, so the digest
  // moves to the front.
  std::memmove(w, w + 4, kSha1Size);
  o12PutLe32(w + kSha1Size, 0);
  uint8_t h[kSha1Size];
  UTSHA1(w, kSha1Size + 4, h);
  uint8_t *key = s.keyBuffer.data();
  const uint8_t pads[2] = {0x36, 0x5C};
  // The two halves give 40 bytes, of which a 24-byte key takes all 20 of the first digest and 4 of
  // the second.
  for (int half = 0; half < 2; ++half) {
    std::memset(w, pads[half], kHmacPadSize);
    for (uint32_t i = 0; i < kSha1Size; ++i) w[i] ^= h[i];
    UTSHA1(w, kHmacPadSize, key + half * kSha1Size);
  }
  std::memset(h, 0, sizeof h);
  s.key = O12CipherKey{UT_CIPHER_KEY_SIZE, UT_CHAIN_NONE, key, s.keyLength, 0, nullptr, 0, 0};
  uint8_t verifier[kVerifierSize], verifierHash[kStandardVerifierHashSize], digest[kSha1Size];
  // No chaining is used, so the verifier and its hash can be decrypted by separate calls.
  if (UTAESDecrypt(s.cipherId, &s.key, s.verifier, kVerifierSize, verifier, kVerifierSize) != 0 ||
      UTAESDecrypt(s.cipherId, &s.key, s.verifierHash, kStandardVerifierHashSize, verifierHash,
                   kStandardVerifierHashSize) != 0)
    return kO12Unsupported;
  // Only 20 of the 32 decrypted hash bytes are digest; the other 12 are padding and are not
  // compared.
  UTSHA1(verifier, kVerifierSize, digest);
  *right = std::memcmp(digest, verifierHash, kSha1Size) == 0;
  return 0;
}

struct Rc4Info {
  uint8_t salt[kSaltSize];
  uint8_t check[kVerifierSize + kMd5Size];  // encrypted verifier, then its encrypted hash
  O12Block h1;                              // the base of the block keys, once verified
};

// Key of block `index`: MD5 of the first five bytes of H1 and the index.
void rc4BlockKey(const uint8_t *h1, uint32_t index, uint8_t key[kMd5Size]) {
  uint8_t input[9];
  std::memcpy(input, h1, 5);
  o12PutLe32(input + 5, index);
  UTMD5(input, sizeof input, key);
}

// Hashes the password, then hashes 16 repeats of 5 digest bytes and the salt, 16 × 21 = 336 bytes,
// to get H1. The same buffer serves both steps, hence the larger of the two sizes.
int16_t checkRc4(void *state, const uint16_t *password, uint32_t length, bool *right) {
  auto &s = *static_cast<Rc4Info *>(state);
  O12Block work;
  const uint32_t units = kRc4UnitSize * kRc4UnitRepeats;
  if (!work.allocate(2 * length > units ? 2 * length : units)) return kO12NoMemory;
  uint8_t *w = work.data();
  uint8_t h0[kMd5Size], h1[kMd5Size], key[kMd5Size], plain[sizeof s.check];
  o12PasswordBytes(password, length, w);
  UTMD5(w, 2 * length, h0);
  for (uint32_t i = 0; i < kRc4UnitRepeats; ++i) {
    std::memcpy(w + i * kRc4UnitSize, h0, 5);
    std::memcpy(w + i * kRc4UnitSize + 5, s.salt, kSaltSize);
  }
  UTMD5(w, units, h1);
  rc4BlockKey(h1, 0, key);
  // The verifier and its hash share one RC4 key stream, so they are decrypted in a single call; a
  // second call would start the key stream again.
  UTRC4(key, kMd5Size, s.check, plain, sizeof plain);
  uint8_t digest[kMd5Size];
  UTMD5(plain, kVerifierSize, digest);
  *right = std::memcmp(digest, plain + kVerifierSize, kMd5Size) == 0;
  // H1 is kept only for the matching password, as decryptRc4Block derives its keys from it.
  if (*right) {
    if (!s.h1.allocate(kMd5Size)) return kO12NoMemory;
    std::memcpy(s.h1.data(), h1, kMd5Size);
  }
  std::memset(h1, 0, sizeof h1);
  std::memset(key, 0, sizeof key);
  return 0;
}

// The key depends on the index alone, so each block starts a fresh key stream: byte 1300 lies in
// block 2, which begins at 1024.
int16_t decryptRc4Block(void *state, uint32_t index, uint8_t *in, uint8_t *out, uint32_t count) {
  uint8_t key[kMd5Size];
  rc4BlockKey(static_cast<Rc4Info *>(state)->h1.data(), index, key);
  UTRC4(key, kMd5Size, in, out, count);
  std::memset(key, 0, sizeof key);
  return 0;
}

}  // namespace

// On success the caller owns all three handles and has to keep them open while reading, since the
// view reads through the range and the range through the package. On failure the three outputs are
// not written.
int16_t o12OpenStandard(HIOFILE info, HIOFILE compoundFile, const uint16_t *password, uint32_t passwordLength,
                        void *accessInfo, void *accessData, HIOFILE *package, HIOFILE *range, HIOFILE *decrypted) {
  StandardInfo s{};
  int16_t status = readStandardInfo(info, s);
  if (status != 0) return status;
  if (!s.keyBuffer.allocate(kStandardKeyBuffer)) return kO12NoMemory;
  status = o12PasswordLoop(password, passwordLength, accessInfo, accessData, checkStandard, &s);
  if (status != 0) return status;

  HIOFILE encrypted = nullptr, bytes = nullptr, view = nullptr;
  status = o12OpenNamedStream(compoundFile, "EncryptedPackage", &encrypted);
  uint32_t size = 0, total = 0;
  if (status == 0) status = o12ReadPackageSize(encrypted, &size);
  // The end position gives the stream's length. With 39 bytes, 31 follow the size field but only
  // 16 form whole blocks, so a declared size of 20 is rejected.
  if (status == 0) {
    int32_t io = encrypted->seek(encrypted, IO_SEEK_END, 0);
    if (io == 0) io = encrypted->tell(encrypted, &total);
    status = static_cast<int16_t>(io);
  }
  // The view decrypts whole blocks: the data has to cover the stream size.
  if (status == 0 && (total < 8 || (uint64_t{total} - 8) / 16 * 16 < uint64_t{size})) status = kO12Malformed;
  if (status == 0) {
    const IORANGESPEC rangeSpec = {encrypted, 8, total};
    status = static_cast<int16_t>(encrypted->openSub(&bytes, IO_SUB_RANGE, &rangeSpec, 1));
  }
  if (status == 0) {
    const IODECRYPTSPEC viewSpec = {bytes, 0, s.cipherId, size, 0, 0, 0, &s.key};
    status = static_cast<int16_t>(bytes->openSub(&view, IO_SUB_DECRYPT, &viewSpec, 1));
  }
  // Closes from the view back to the stream it rests on; handles that were not reached are still
  // null.
  if (status != 0) {
    o12Close(&view);
    o12Close(&bytes);
    o12Close(&encrypted);
    return status;
  }
  *package = encrypted;
  *range = bytes;
  *decrypted = view;
  return 0;
}

// Expects `info` to stand at the salt, with the encrypted verifier and hash directly behind it.
int16_t o12OpenRc4(HIOFILE info, HIOFILE compoundFile, const uint16_t *password, uint32_t passwordLength,
                   void *accessInfo, void *accessData, HIOFILE *decrypted) {
  Rc4Info s{};
  int16_t status = o12ReadExact(info, s.salt, kSaltSize);
  if (status == 0) status = o12ReadExact(info, s.check, sizeof s.check);
  if (status == 0) status = o12PasswordLoop(password, passwordLength, accessInfo, accessData, checkRc4, &s);
  if (status != 0) return status;
  HIOFILE encrypted = nullptr;
  status = o12OpenNamedStream(compoundFile, "EncryptedPackage", &encrypted);
  if (status != 0) return status;
  status = o12DecryptToTemporary(encrypted, kRc4BlockSize, decryptRc4Block, &s, decrypted);
  o12Close(&encrypted);
  return status;
}
