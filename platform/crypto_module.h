// What the crypto module (libqv_ut_crypto.so) offers the runtime: the digests
// and ciphers of ut_crypto.h on nettle, which only encrypted packages need.
// libqv_ut loads it on first use (module_loader.h), so that reading plain
// packages never maps nettle.
#ifndef QV_PLATFORM_CRYPTO_MODULE_H
#define QV_PLATFORM_CRYPTO_MODULE_H

#include <cstdint>

#include "ut_crypto.h"

#define QV_CRYPTO_MODULE_FILE "libqv_ut_crypto.so"
// The one symbol the module exports: a function that hands out its table.
#define QV_CRYPTO_MODULE_ENTRY "qvCryptoModule"

extern "C" {

// One function per function of ut_crypto.h, with its arguments and statuses.
struct QvCryptoModule {
  uint32_t size;  // sizeof(QvCryptoModule) of the module's build: the table is refused when it differs
  uint16_t (*md5)(const void *data, uint32_t length, uint8_t out[16]);
  uint16_t (*sha1)(const void *data, uint32_t length, uint8_t out[20]);
  uint16_t (*sha2)(uint32_t size, const void *data, uint32_t length, uint8_t *out);
  uint16_t (*sha3)(uint32_t size, const void *data, uint32_t length, uint8_t *out);
  uint16_t (*aesDecrypt)(uint32_t cipherId, const O12CipherKey *key, const void *in, uint32_t inLength, void *out,
                         uint32_t outLength);
  uint16_t (*rc4)(const void *key, uint32_t keyLength, const void *in, void *out, uint32_t length);
  uint16_t (*base64Decode)(const char *text, uint32_t textLength, void *out, uint32_t outCapacity,
                           uint32_t *decodedLength);
};

}  // extern "C"

#endif
