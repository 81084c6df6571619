// Digests and ciphers: the functions of ut_crypto.h over the crypto module,
// which is loaded on first use (see crypto_module.h and module_loader.h).
#include <cstddef>

#include "crypto_module.h"
#include "module_loader.h"

// Passes digest, cipher and Base64 calls on to a table of functions that lives in a separately
// loaded module. Each entry point fetches the table through module() and either returns the table
// function's status unchanged or, without a table, UT_CRYPTO_E_NO_MODULE. The cached table pointer
// is the only state, so calls may come in any order. The assertions pin the key record's layout,
// because its address is handed across the module boundary as it is.
static_assert(sizeof(O12CipherKey) == UT_CIPHER_KEY_SIZE, "key record is 40 bytes");
static_assert(offsetof(O12CipherKey, chaining) == 4, "chaining id at 4");
static_assert(offsetof(O12CipherKey, key) == 8, "key pointer at 8");
static_assert(offsetof(O12CipherKey, keyLength) == 16, "key length at 16");
static_assert(offsetof(O12CipherKey, iv) == 24, "vector pointer at 24");
static_assert(offsetof(O12CipherKey, ivLength) == 32, "vector length at 32");

namespace {

const QvCryptoModule *module() {
  // The static is initialised once, by the first caller, even when several threads arrive
  // together. A null result is kept too, so a failed load is not tried again in this process.
  static const QvCryptoModule *const loaded =
      qvLoadModuleTable<QvCryptoModule>(QV_CRYPTO_MODULE_FILE, QV_CRYPTO_MODULE_ENTRY);
  return loaded;
}

}  // namespace

// Without the module `out` is left unwritten, so the status must be checked before the digest is
// used.
extern "C" uint16_t UTMD5(const void *data, uint32_t length, uint8_t out[16]) {
  const QvCryptoModule *m = module();
  return m != nullptr ? m->md5(data, length, out) : UT_CRYPTO_E_NO_MODULE;
}

extern "C" uint16_t UTSHA1(const void *data, uint32_t length, uint8_t out[20]) {
  const QvCryptoModule *m = module();
  return m != nullptr ? m->sha1(data, length, out) : UT_CRYPTO_E_NO_MODULE;
}

extern "C" uint16_t UTSHA2(uint32_t size, const void *data, uint32_t length, uint8_t *out) {
  const QvCryptoModule *m = module();
  return m != nullptr ? m->sha2(size, data, length, out) : UT_CRYPTO_E_NO_MODULE;
}

extern "C" uint16_t UTSHA3(uint32_t size, const void *data, uint32_t length, uint8_t *out) {
  const QvCryptoModule *m = module();
  return m != nullptr ? m->sha3(size, data, length, out) : UT_CRYPTO_E_NO_MODULE;
}

extern "C" uint16_t UTAESDecrypt(uint32_t cipherId, const O12CipherKey *key, const void *in, uint32_t inLength,
                                 void *out, uint32_t outLength) {
  const QvCryptoModule *m = module();
  return m != nullptr ? m->aesDecrypt(cipherId, key, in, inLength, out, outLength) : UT_CRYPTO_E_NO_MODULE;
}

extern "C" uint16_t UTRC4(const void *key, uint32_t keyLength, const void *in, void *out, uint32_t length) {
  const QvCryptoModule *m = module();
  return m != nullptr ? m->rc4(key, keyLength, in, out, length) : UT_CRYPTO_E_NO_MODULE;
}

extern "C" uint16_t UTBase64Decode(const char *text, uint32_t textLength, void *out, uint32_t outCapacity,
                                   uint32_t *decodedLength) {
  const QvCryptoModule *m = module();
  // The length is cleared here because no module function runs to set it; `decodedLength` may be
  // null on this path.
  if (m == nullptr && decodedLength != nullptr) *decodedLength = 0;
  return m != nullptr ? m->base64Decode(text, textLength, out, outCapacity, decodedLength) : UT_CRYPTO_E_NO_MODULE;
}
