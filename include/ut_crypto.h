/* Digests and ciphers of the runtime: MD5, SHA-1, SHA-256/384/512, AES
 * decryption, RC4 and Base64 decoding. None of them keeps state between
 * calls; every digest may write its output over its input.
 *
 * They work through the runtime's crypto module, libqv_ut_crypto.so, loaded
 * the first time one is called from the folder that libqv_ut.so itself was
 * loaded from; each answers UT_CRYPTO_E_NO_MODULE when it cannot be loaded. */
#ifndef QV_UT_CRYPTO_H
#define QV_UT_CRYPTO_H

#include <stddef.h>
#include <stdint.h>

#include "ut_io.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Status of every function below when the crypto module cannot be loaded. */
#define UT_CRYPTO_E_NO_MODULE 16u

/* Cipher ids of UTAESDecrypt. */
#define UT_CIPHER_AES128 26u
#define UT_CIPHER_AES192 27u
#define UT_CIPHER_AES256 28u

/* Chaining ids of an O12CipherKey. */
#define UT_CHAIN_NONE 0u /* each 16-byte block on its own */
#define UT_CHAIN_CBC 1u
#define UT_CHAIN_CFB 3u /* cipher feedback with an 8-bit window */

/* The key record that UTAESDecrypt and the decrypting view take (40 bytes). */
typedef struct O12CipherKey {
  uint32_t recordSize; /* always 40 */
  uint32_t chaining;   /* UT_CHAIN_* */
  const uint8_t *key;
  uint32_t keyLength; /* bytes: 16, 24 or 32, matching the cipher id */
  uint32_t zero1;
  const uint8_t *iv; /* null without chaining */
  uint32_t ivLength; /* at least 16 with chaining; the first 16 bytes are used */
  uint32_t zero2;
} O12CipherKey;

#define UT_CIPHER_KEY_SIZE 40u

/* Spec of open-sub kind IO_SUB_DECRYPT (40 bytes): a read-only view that
 * presents the first `plainSize` bytes of the AES decryption of `source`,
 * block by block without chaining (the key record's chaining must be 0). The
 * view copies the key while it opens; `source` stays the caller's and must
 * outlive the view. IO_ERR_FORMAT when `source` holds fewer whole blocks than
 * `plainSize` needs. */
typedef struct IODECRYPTSPEC {
  HIOFILE source;
  uint32_t zero1;
  uint32_t cipherId; /* UT_CIPHER_AES* */
  uint32_t plainSize;
  uint32_t zero2;
  uint32_t zero3;
  uint32_t alignment;
  const O12CipherKey *key;
} IODECRYPTSPEC;

/* Digests of `length` bytes; return 0, or 15 for a null pointer. */
uint16_t UTMD5(const void *data, uint32_t length, uint8_t out[16]);
uint16_t UTSHA1(const void *data, uint32_t length, uint8_t out[20]);
/* size 32: SHA-256. */
uint16_t UTSHA2(uint32_t size, const void *data, uint32_t length, uint8_t *out);
/* size 48: SHA-384; size 64: SHA-512. */
uint16_t UTSHA3(uint32_t size, const void *data, uint32_t length, uint8_t *out);

/* Decrypts `inLength` bytes of `in` into `out` (which may be `in`) with AES
 * of the cipher id, the key and chaining of `key`, starting each call from the
 * key record's initialisation vector. Neither the key record nor what it
 * points to is changed. Without chaining and with CBC the length must be a
 * multiple of 16. Returns 0, or 15 for a bad cipher id, key record, length or
 * an output shorter than the input. */
uint16_t UTAESDecrypt(uint32_t cipherId, const O12CipherKey *key, const void *in, uint32_t inLength, void *out,
                      uint32_t outLength);

/* One RC4 stream started afresh with the key (1 to 256 bytes) over `length`
 * bytes; `out` may be `in`. Returns 0, or 15 for a bad argument. */
uint16_t UTRC4(const void *key, uint32_t keyLength, const void *in, void *out, uint32_t length);

/* Decodes Base64 text of `textLength` characters, a terminating NUL counted
 * (decoding stops at a NUL), into `out`, which may be `text`. White space is
 * ignored. Sets `*decodedLength` and returns 0; 9 for text that is not
 * Base64; 15 for a null pointer or an output too small (nothing is written
 * then and `*decodedLength` is 0). */
uint16_t UTBase64Decode(const char *text, uint32_t textLength, void *out, uint32_t outCapacity,
                        uint32_t *decodedLength);

#ifdef __cplusplus
}
#endif

#endif
