/* O12 helpers: the XML tag stack and element skipping, number and wide-string
 * conversions, and the decryption of encrypted packages. */
#ifndef QV_O12_H
#define QV_O12_H

#include <stdint.h>

#include "runtime.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Tag stack and element skipping ---- */

/* ---- Number and wide-string conversions ---- */

/* ---- Decryption of encrypted packages ---- */

/* The password prompt was cancelled. */
#define O12_STATUS_CANCELLED 3328

/* Hash ids of the agile descriptor's keyword table. */
#define O12_HASH_MD5 3u
#define O12_HASH_SHA1 4u
#define O12_HASH_SHA256 5u
#define O12_HASH_SHA384 6u
#define O12_HASH_SHA512 7u

/* One key description of an agile descriptor: the key data (keyData) or the
 * password key (the encryptedKey of the password key encryptor). Zero-filled
 * before reading. Lengths and buffers first hold the attribute text as 8-bit
 * characters (its terminating NUL counted), then, decoded in place, its bytes.
 * Each buffer is a native memory pair. */
typedef struct O12AgileKeyInfo {
  uint32_t saltSize;
  uint32_t blockSize;
  uint32_t keyBits;         /* bits as read; after the checks, the key length in bytes */
  uint32_t hashSize;
  uint32_t cipherAlgorithm; /* keyword id; after the checks, the UTAESDecrypt cipher id */
  uint32_t cipherChaining;  /* keyword id: 1 CBC, 3 CFB */
  uint32_t hashAlgorithm;   /* keyword id: O12_HASH_* */
  uint32_t spinCount;
  uint32_t saltValueLength;
  uint32_t encryptedVerifierHashInputLength;
  uint32_t encryptedVerifierHashValueLength;
  uint32_t encryptedKeyValueLength;
  SYSHANDLE saltValueHandle;
  uint8_t *saltValue;
  SYSHANDLE encryptedVerifierHashInputHandle;
  uint8_t *encryptedVerifierHashInput;
  SYSHANDLE encryptedVerifierHashValueHandle;
  uint8_t *encryptedVerifierHashValue;
  SYSHANDLE encryptedKeyValueHandle;
  uint8_t *encryptedKeyValue;
  /* Key data only: the intermediate key once a password is verified. */
  SYSHANDLE intermediateKeyHandle;
  uint8_t *intermediateKey;
} O12AgileKeyInfo;

/* Opens the EncryptionInfo and EncryptedPackage streams of the compound file
 * (which stays the caller's), gets the password (the given one first, when
 * `password` is set and `passwordLength` is not 0, at most 256 units used;
 * then UTGetFileAccess with `accessInfo` and `accessData`, until one is right)
 * and opens the plain package, which `*decrypted` receives. Standard
 * encryption also hands back the EncryptedPackage stream and its byte range
 * (`*encryptedPackage`, `*range`); RC4 and agile encryption leave them null.
 * All three are null on entry and on failure. 0; 3328 when the prompt is
 * cancelled; 9 malformed; 11 unsupported or the prompt failed; 12 the
 * temporary stream failed; 13 out of memory or a package of 4 GiB or more;
 * negative: the stream layer's status. */
int16_t O12InitDecryption(HIOFILE compoundFile, const uint16_t *password, uint32_t passwordLength, void *accessInfo,
                          void *accessData, HIOFILE *encryptedPackage, HIOFILE *range, HIOFILE *decrypted);
/* Closes the decrypted stream, the range and the encrypted package, each when
 * set, and clears the handles; the status of the encrypted package's close, or
 * 0 when it was not set. */
int16_t O12DeInitDecryption(HIOFILE *encryptedPackage, HIOFILE *range, HIOFILE *decrypted);

/* Reads and checks the agile descriptor of `encryptionInfo` (from offset 8),
 * runs the password loop and leaves the intermediate key in `key` (its bytes
 * belong to keyInfo[0], freed by O12DestroyAgileKeyInfo). keyInfo[0] is the
 * key data, keyInfo[1] the password key; both are zero-filled first. */
int16_t O12VerifyAgilePassword(HIOFILE encryptionInfo, const uint16_t *password, uint32_t passwordLength,
                               void *accessInfo, void *accessData, O12AgileKeyInfo keyInfo[2], O12CipherKey *key);
/* Reads the descriptor XML of `descriptor` into the two records: 0, 13 when an
 * allocation failed, 9 for anything else. */
int16_t O12ParseAgileEncryptionInfo(O12AgileKeyInfo *keyData, O12AgileKeyInfo *passwordKey, HIOFILE descriptor);
/* Digest of `length` bytes by hash id (O12_HASH_*) into `out`, which may be
 * `data`; any other id, a null pointer or a length of 0 does nothing. */
void O12HashByAlgorithm(uint32_t hashId, const void *data, uint32_t length, uint8_t *out);
/* Frees the buffers of the record that are set (clearing key material). */
void O12DestroyAgileKeyInfo(O12AgileKeyInfo *info);

#ifdef __cplusplus
}
#endif

#endif
