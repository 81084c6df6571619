// The crypto module: digests, AES decryption, RC4 and Base64 on nettle,
// behind the table of crypto_module.h. Every call sets up its own nettle
// context on the stack, so nothing is shared between callers.
#include <nettle/aes.h>
#include <nettle/arcfour.h>
#include <nettle/base64.h>
#include <nettle/cbc.h>
#include <nettle/cfb.h>
#include <nettle/md5.h>
#include <nettle/sha1.h>
#include <nettle/sha2.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "crypto_module.h"

namespace {

// The whole input goes into the context before the digest is written, which
// is what lets every digest write over its own input.
template <typename Ctx, void (*Init)(Ctx *), void (*Update)(Ctx *, size_t, const uint8_t *),
          void (*Digest)(Ctx *, size_t, uint8_t *)>
uint16_t digest(const void *data, uint32_t length, uint8_t *out, size_t size) {
  if ((data == nullptr && length != 0) || out == nullptr) return 15;
  Ctx ctx;
  Init(&ctx);
  Update(&ctx, length, static_cast<const uint8_t *>(data));
  Digest(&ctx, size, out);
  return 0;
}

// One AES key schedule of either direction; CFB decrypts with the encryption
// schedule. The wrappers give nettle's mode functions the signature they call.
struct AesKey {
  union {
    aes128_ctx k128;
    aes192_ctx k192;
    aes256_ctx k256;
  };
  nettle_cipher_func *fn = nullptr;
};

template <typename Ctx, void (*Fn)(const Ctx *, size_t, uint8_t *, const uint8_t *)>
void cipherCall(const void *ctx, size_t length, uint8_t *dst, const uint8_t *src) {
  Fn(static_cast<const Ctx *>(ctx), length, dst, src);
}

template <typename Ctx, void (*SetEnc)(Ctx *, const uint8_t *),
          void (*Enc)(const Ctx *, size_t, uint8_t *, const uint8_t *), void (*SetDec)(Ctx *, const uint8_t *),
          void (*Dec)(const Ctx *, size_t, uint8_t *, const uint8_t *)>
void schedule(Ctx &ctx, const uint8_t *key, bool forEncryption, nettle_cipher_func *&fn) {
  if (forEncryption) {
    SetEnc(&ctx, key);
    fn = cipherCall<Ctx, Enc>;
  } else {
    SetDec(&ctx, key);
    fn = cipherCall<Ctx, Dec>;
  }
}

bool setupAes(uint32_t cipherId, const uint8_t *key, uint32_t length, bool forEncryption, AesKey &out) {
  switch (cipherId) {
    case UT_CIPHER_AES128:
      if (length != AES128_KEY_SIZE) return false;
      schedule<aes128_ctx, aes128_set_encrypt_key, aes128_encrypt, aes128_set_decrypt_key, aes128_decrypt>(
          out.k128, key, forEncryption, out.fn);
      return true;
    case UT_CIPHER_AES192:
      if (length != AES192_KEY_SIZE) return false;
      schedule<aes192_ctx, aes192_set_encrypt_key, aes192_encrypt, aes192_set_decrypt_key, aes192_decrypt>(
          out.k192, key, forEncryption, out.fn);
      return true;
    case UT_CIPHER_AES256:
      if (length != AES256_KEY_SIZE) return false;
      schedule<aes256_ctx, aes256_set_encrypt_key, aes256_encrypt, aes256_set_decrypt_key, aes256_decrypt>(
          out.k256, key, forEncryption, out.fn);
      return true;
    default:
      return false;
  }
}

uint16_t md5(const void *data, uint32_t length, uint8_t out[16]) {
  return digest<md5_ctx, md5_init, md5_update, md5_digest>(data, length, out, MD5_DIGEST_SIZE);
}

uint16_t sha1(const void *data, uint32_t length, uint8_t out[20]) {
  return digest<sha1_ctx, sha1_init, sha1_update, sha1_digest>(data, length, out, SHA1_DIGEST_SIZE);
}

uint16_t sha2(uint32_t size, const void *data, uint32_t length, uint8_t *out) {
  if (size != SHA256_DIGEST_SIZE) return 15;
  return digest<sha256_ctx, sha256_init, sha256_update, sha256_digest>(data, length, out, size);
}

uint16_t sha3(uint32_t size, const void *data, uint32_t length, uint8_t *out) {
  if (size == SHA384_DIGEST_SIZE)
    return digest<sha512_ctx, sha384_init, sha512_update, sha384_digest>(data, length, out, size);
  if (size == SHA512_DIGEST_SIZE)
    return digest<sha512_ctx, sha512_init, sha512_update, sha512_digest>(data, length, out, size);
  return 15;
}

uint16_t aesDecrypt(uint32_t cipherId, const O12CipherKey *key, const void *in, uint32_t inLength, void *out,
                    uint32_t outLength) {
  if (key == nullptr || key->recordSize != UT_CIPHER_KEY_SIZE || key->key == nullptr) return 15;
  if ((in == nullptr || out == nullptr) && inLength != 0) return 15;
  if (outLength < inLength) return 15;
  const uint32_t chaining = key->chaining;
  if (chaining != UT_CHAIN_NONE && chaining != UT_CHAIN_CBC && chaining != UT_CHAIN_CFB) return 15;
  if (chaining != UT_CHAIN_CFB && inLength % AES_BLOCK_SIZE != 0) return 15;
  if (chaining != UT_CHAIN_NONE && (key->iv == nullptr || key->ivLength < AES_BLOCK_SIZE)) return 15;
  AesKey aes;
  if (!setupAes(cipherId, key->key, key->keyLength, chaining == UT_CHAIN_CFB, aes)) return 15;
  if (inLength == 0) return 0;
  const auto *src = static_cast<const uint8_t *>(in);
  auto *dst = static_cast<uint8_t *>(out);
  // Chaining advances the vector, so it runs on a copy: one record serves
  // several decryptions that each start from the same vector.
  uint8_t iv[AES_BLOCK_SIZE];
  if (chaining != UT_CHAIN_NONE) std::memcpy(iv, key->iv, AES_BLOCK_SIZE);
  switch (chaining) {
    case UT_CHAIN_NONE:
      aes.fn(&aes.k128, inLength, dst, src);
      break;
    case UT_CHAIN_CBC:
      cbc_decrypt(&aes.k128, aes.fn, AES_BLOCK_SIZE, iv, inLength, dst, src);
      break;
    default:
      cfb8_decrypt(&aes.k128, aes.fn, AES_BLOCK_SIZE, iv, inLength, dst, src);
      break;
  }
  return 0;
}

uint16_t rc4(const void *key, uint32_t keyLength, const void *in, void *out, uint32_t length) {
  if (key == nullptr || keyLength < ARCFOUR_MIN_KEY_SIZE || keyLength > ARCFOUR_MAX_KEY_SIZE) return 15;
  if ((in == nullptr || out == nullptr) && length != 0) return 15;
  arcfour_ctx ctx;
  arcfour_set_key(&ctx, keyLength, static_cast<const uint8_t *>(key));
  if (length != 0) arcfour_crypt(&ctx, length, static_cast<uint8_t *>(out), static_cast<const uint8_t *>(in));
  return 0;
}

uint16_t base64Decode(const char *text, uint32_t textLength, void *out, uint32_t outCapacity, uint32_t *decodedLength) {
  if (decodedLength == nullptr) return 15;
  *decodedLength = 0;
  if (text == nullptr || out == nullptr) return 15;
  const size_t length = strnlen(text, textLength);
  // Decoded into a buffer of its own and copied only once complete, so the
  // caller's output is untouched on failure, in place or not.
  std::vector<uint8_t> decoded(BASE64_DECODE_LENGTH(length) + 1);
  base64_decode_ctx ctx;
  base64_decode_init(&ctx);
  size_t produced = decoded.size();
  if (!base64_decode_update(&ctx, &produced, decoded.data(), length, text) || !base64_decode_final(&ctx)) return 9;
  if (produced > outCapacity) return 15;
  std::memcpy(out, decoded.data(), produced);
  *decodedLength = static_cast<uint32_t>(produced);
  return 0;
}

const QvCryptoModule kModule = {sizeof(QvCryptoModule), md5, sha1, sha2, sha3, aesDecrypt, rc4, base64Decode};

}  // namespace

extern "C" __attribute__((visibility("default"))) const void *qvCryptoModule(void) {
  return &kModule;
}
