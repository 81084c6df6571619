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

/* The elements that a reader has open: each start tag is pushed, each end tag
 * popped against the top entry. Set up as a zero-filled record with topIndex
 * -1. The block grows ten entries at a time and stays locked until
 * O12DestroyTagStack. */
typedef struct O12TagStack {
  int32_t topIndex;        /* -1 when empty */
  uint32_t entryCapacity;  /* entries the block holds */
  SYSHANDLE entryHandle;   /* 0 until the first push */
  XmlTagRecord *entries;   /* the locked block */
} O12TagStack;

/* Pushes a copy of the tag record: 0, or -102 when the block cannot be
 * allocated, grown or locked (the stack is then as it was). */
int16_t O12TagStackPush(const XmlTagRecord *tag, O12TagStack *stack);
/* Pops the top entry when the end tag closes it (same registration key and
 * element id): 0; 15 on an empty stack; 9 when it does not match. */
int16_t O12TagStackPop(const XmlTagRecord *tag, O12TagStack *stack);
/* Empties the stack and keeps its block. */
void O12TagStackReset(O12TagStack *stack);
/* The depth a reader notes on entry (topIndex; -1 for an empty stack), so
 * that it can put the stack back with O12TagStackTruncate on every exit. */
int32_t O12TagStackDepth(const O12TagStack *stack);
/* Drops the entries above `depth` (a value from O12TagStackDepth); a stack
 * at or below that depth is left as it is. */
void O12TagStackTruncate(O12TagStack *stack, int32_t depth);
/* Frees the block; the record is left empty (topIndex -1, no block). */
void O12DestroyTagStack(O12TagStack *stack);
/* Reads and discards events until the element whose start tag is on top of
 * the stack has been closed: 0, or the first failing status of the reader,
 * a push or a pop. */
int16_t O12SkipTag(UTXMLReader *reader, O12TagStack *stack);
/* O12SkipTag that also hands back the reader's input position before and
 * after the skip (low 32 bits); either address may be null. */
int16_t O12SkipTagReturningExtents(UTXMLReader *reader, O12TagStack *stack, uint32_t *startPosition,
                                   uint32_t *endPosition);

/* ---- Number and wide-string conversions ----
 * Text is UTF-16; numbers wrap in 32-bit unsigned arithmetic where they do
 * not fit. The parsers read no further than `length` units. */

/* Writes the smaller of `room` and the digit count of the lowest-order
 * decimal digits of `value`, no terminator. */
void O12dtowstr(uint32_t value, uint16_t *buffer, int32_t room);
/* Writes `value` as signed decimal text cut to its lowest-order digits so that
 * it fits `size` units with the terminator; returns the units before the
 * terminator. A size of 0 writes nothing. */
uint32_t O12ltowstr(int32_t value, uint16_t *buffer, uint32_t size);
/* Units before the first 0, at most `limit`. */
uint32_t O12wstrnlen(const uint16_t *text, uint32_t limit);
/* Value of the leading hexadecimal digits (no sign, no prefix). */
uint32_t O12wstrtod(const uint16_t *text, uint32_t length);
/* Value of an optional '-' and the decimal digits after it. */
int32_t O12wstrtol(const uint16_t *text, uint32_t length);
/* Little-endian 16- and 32-bit reads, one byte at a time: -1 for a null
 * argument; else the status of the last read, or IO_ERR_EOF when the stream
 * ended before every byte arrived (the bytes that did arrive are kept, the
 * missing ones read 0). */
int16_t O12GetWord(uint16_t *out, HIOFILE stream);
int16_t O12GetDword(uint32_t *out, HIOFILE stream);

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
