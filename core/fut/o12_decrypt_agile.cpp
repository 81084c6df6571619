// Agile encryption: the XML descriptor after the 8-byte header of
// EncryptionInfo, its checks, the password key derivation and verification,
// and the package decrypted segment by segment. Only the password key
// encryptor is read; the data-integrity HMAC is skipped, not verified.
#include <cstring>
#include <initializer_list>
#include <iterator>

#include "fut.h"
#include "o12_decrypt.h"

namespace {

constexpr uint32_t kKeyEncryption = 0x1E0000;
constexpr uint32_t kGroupEncryption = 0x180000;
constexpr uint32_t kKeyPassword = 0x1F0000;
constexpr uint32_t kGroupPassword = 0x190000;
constexpr const char *kNsEncryption = "http://schemas.microsoft.com/office/2006/encryption";
constexpr const char *kNsPassword = "http://schemas.microsoft.com/office/2006/keyEncryptor/password";

// Ids are unique only within their namespace: dataIntegrity and encryptedKey are both 1. A tag
// therefore has to be compared by group and id together, as is() does.
enum : uint32_t { kDataIntegrity = 1, kEncryption = 2, kKeyData = 3, kKeyEncryptor = 4, kKeyEncryptors = 5 };
constexpr uint32_t kEncryptedKey = 1;

const XmlTagMapEntry kEncryptionTags[] = {
    {kDataIntegrity, 0, "dataIntegrity"}, {kEncryption, 0, "encryption"},       {kKeyData, 0, "keyData"},
    {kKeyEncryptor, 0, "keyEncryptor"},   {kKeyEncryptors, 0, "keyEncryptors"},
};
const XmlTagMapEntry kPasswordTags[] = {{kEncryptedKey, 0, "encryptedKey"}};

// Must equal the id of the AES row in kCipherNames, since checkRecords compares the looked-up id
// with it.
constexpr uint32_t kCipherAes = 3;
const XmlTagMapEntry kCipherNames[] = {{1, 0, "3DES"}, {2, 0, "3DES_112"}, {3, 0, "AES"}, {4, 0, "DES"},
                                       {5, 0, "DESX"}, {6, 0, "RC2"},      {7, 0, "RC4"}};
const XmlTagMapEntry kChainingNames[] = {{UT_CHAIN_CBC, 0, "ChainingModeCBC"}, {UT_CHAIN_CFB, 0, "ChainingModeCFB"}};
// The ids are the values that digestSize and O12HashByAlgorithm switch on. A name listed here
// without a case there gets digest size 0 and is refused as unsupported.
const XmlTagMapEntry kHashNames[] = {{1, 0, "MD2"},        {2, 0, "MD4"},       {3, 0, "MD5"},    {8, 0, "RIPEMD-128"},
                                     {9, 0, "RIPEMD-160"}, {4, 0, "SHA1"},      {5, 0, "SHA256"}, {6, 0, "SHA384"},
                                     {7, 0, "SHA512"},     {10, 0, "WHIRLPOOL"}};

constexpr uint32_t kSegmentSize = 4096;
constexpr uint32_t kBlockKeySize = 8;
constexpr uint8_t kPadByte = 0x36;
// The three block keys are mixed into the same password hash by deriveKey, which gives a separate
// key for the verifier input, the verifier value and the package key.
constexpr uint8_t kBlockVerifierInput[kBlockKeySize] = {0xfe, 0xa7, 0xd2, 0x76, 0x3b, 0x4b, 0x9e, 0x79};
constexpr uint8_t kBlockVerifierValue[kBlockKeySize] = {0xd7, 0xaa, 0x0f, 0x6d, 0x30, 0x61, 0x34, 0x4e};
constexpr uint8_t kBlockKeyValue[kBlockKeySize] = {0x14, 0x6e, 0x0b, 0xe7, 0xab, 0xac, 0xd0, 0xd6};

// These limits bound numbers that come from the document before they are used as buffer sizes or
// as a loop count. They keep the 32-bit size sums from wrapping and the password hash from running
// for an unbounded time.
constexpr uint32_t kMaxSaltSize = 65536;
constexpr uint32_t kMaxBlockSize = 4096;
constexpr uint32_t kMaxHashSize = 65536;
constexpr uint32_t kMaxSpinCount = 10000000;
constexpr uint32_t kAesBlock = 16;

// The size in bytes; 0 marks an algorithm that cannot be used here.
uint32_t digestSize(uint32_t hashId) {
  switch (hashId) {
    case O12_HASH_MD5:
      return 16;
    case O12_HASH_SHA1:
      return 20;
    case O12_HASH_SHA256:
      return 32;
    case O12_HASH_SHA384:
      return 48;
    case O12_HASH_SHA512:
      return 64;
    default:
      return 0;
  }
}

// Takes the key length in bytes, so it can be called only after checkRecords has divided keyBits
// by 8. The result 0 means there is no AES variant of that length.
uint32_t cipherIdForKey(uint32_t keyLength) {
  switch (keyLength) {
    case 16:
      return UT_CIPHER_AES128;
    case 24:
      return UT_CIPHER_AES192;
    case 32:
      return UT_CIPHER_AES256;
    default:
      return 0;
  }
}

// One reading of the descriptor: the reader and its own tag stack.
struct Descriptor {
  UTXMLReader reader;
  O12TagStack stack;
  XmlTagRecord tag;
};

bool isEnd(const XmlTagRecord &tag) {
  return (tag.flags & UTXML_FLAG_END) != 0;
}
bool is(const XmlTagRecord &tag, uint32_t group, uint32_t id) {
  return tag.namespaceGroup == group && tag.elementId == id;
}

// The next tag, pushed or popped: 0, 9 for a reader failure or a mis-nested
// end tag, 13 when the stack cannot grow.
int16_t nextTag(Descriptor &d) {
  // Text between tags is passed over; the loop returns at the first tag or failure.
  for (;;) {
    const int16_t status = UTXMLReadNextTag(&d.reader, &d.tag, nullptr);
    if (status == UTXML_TEXT) continue;
    if (status != UTXML_TAG && status != -1) return kO12Malformed;  // -1: 0xFFFF is a tag too
    if (isEnd(d.tag)) return O12TagStackPop(&d.tag, &d.stack) == 0 ? 0 : kO12Malformed;
    return O12TagStackPush(&d.tag, &d.stack) == 0 ? 0 : kO12NoMemory;
  }
}

// Status -102 is reported as lack of memory and every other failure as a malformed descriptor.
int16_t skip(Descriptor &d) {
  const int16_t status = O12SkipTag(&d.reader, &d.stack);
  if (status == 0) return 0;
  return status == -102 ? kO12NoMemory : kO12Malformed;
}

// An attribute value kept as 8-bit text, NUL included, in a native pair.
int16_t keepText(const uint16_t *value, uint32_t length, uint32_t &outLength, SYSHANDLE &handle, uint8_t *&address) {
  void *block = address;
  // On failure the address and length are reset together, so O12DestroyAgileKeyInfo finds nothing
  // to wipe for this value.
  if (FUTAllocImp(&handle, &block, length) != 0) {
    FUTFreeImp(&handle, &block);
    address = nullptr;
    outLength = 0;
    return kO12NoMemory;
  }
  address = static_cast<uint8_t *>(block);
  UTswstrncpy(reinterpret_cast<char *>(address), value, length);
  outLength = length;
  return 0;
}

// The attributes of keyData or of the password key's encryptedKey.
int16_t readKeyAttributes(Descriptor &d, uint32_t group, O12AgileKeyInfo &info, bool passwordKey) {
  for (;;) {
    uint32_t attrGroup = 0, nameLength = 0, valueLength = 0;
    const uint16_t *name = nullptr, *value = nullptr;
    const int16_t status = UTXMLGetNextAttribute(&d.reader, &attrGroup, &name, &value, &nameLength, &valueLength);
    if (status == UTXML_NO_MORE_ATTRIBUTES) return 0;
    if (status != UTXML_OK) return kO12Malformed;
    if (valueLength == 0 || attrGroup != group || name == nullptr || value == nullptr) continue;
    struct Number {
      const char *name;
      uint32_t *field;
    };
    // The signed result is stored as unsigned, so "-1" becomes 4294967295 and fails the range
    // checks instead of passing as a small number.
    const Number numbers[] = {{"saltSize", &info.saltSize},
                              {"blockSize", &info.blockSize},
                              {"keyBits", &info.keyBits},
                              {"hashSize", &info.hashSize},
                              {"spinCount", &info.spinCount}};
    bool done = false;
    for (const Number &n : numbers) {
      if (UTwsstrcmp(name, n.name) != 0) continue;
      *n.field = static_cast<uint32_t>(O12wstrtol(value, valueLength));
      done = true;
    }
    if (done) continue;
    struct Keyword {
      const char *name;
      const XmlTagMapEntry *table;
      uint32_t count;
      uint32_t *field;
    };
    const Keyword keywords[] = {
        {"cipherAlgorithm", kCipherNames, static_cast<uint32_t>(std::size(kCipherNames)), &info.cipherAlgorithm},
        {"cipherChaining", kChainingNames, static_cast<uint32_t>(std::size(kChainingNames)), &info.cipherChaining},
        {"hashAlgorithm", kHashNames, static_cast<uint32_t>(std::size(kHashNames)), &info.hashAlgorithm}};
    for (const Keyword &k : keywords) {
      if (UTwsstrcmp(name, k.name) != 0) continue;
      // A name that is not in the table stores 0, and the refusal is left to checkRecords.
      uint32_t id = 0;
      *k.field = UTXMLFindStringInMap(value, k.table, k.count, &id) == UTXML_OK ? id : 0;
      done = true;
    }
    if (done) continue;
    struct Text {
      const char *name;
      uint32_t *length;
      SYSHANDLE *handle;
      uint8_t **address;
      bool passwordOnly;
    };
    const Text texts[] = {
        {"saltValue", &info.saltValueLength, &info.saltValueHandle, &info.saltValue, false},
        {"encryptedVerifierHashInput", &info.encryptedVerifierHashInputLength, &info.encryptedVerifierHashInputHandle,
         &info.encryptedVerifierHashInput, true},
        {"encryptedVerifierHashValue", &info.encryptedVerifierHashValueLength, &info.encryptedVerifierHashValueHandle,
         &info.encryptedVerifierHashValue, true},
        {"encryptedKeyValue", &info.encryptedKeyValueLength, &info.encryptedKeyValueHandle, &info.encryptedKeyValue,
         true},
    };
    for (const Text &t : texts) {
      // The encrypted values are taken from encryptedKey alone; on keyData attributes of those
      // names are passed over.
      if ((t.passwordOnly && !passwordKey) || UTwsstrcmp(name, t.name) != 0) continue;
      const int16_t kept = keepText(value, valueLength, *t.length, *t.handle, *t.address);
      if (kept != 0) return kept;
    }
  }
}

// Tells three cases apart: the password uri, another uri, and no uri at all. The caller skips the
// second but reads on into the third.
bool hasPasswordUri(Descriptor &d, bool *present) {
  const uint16_t *value = nullptr;
  uint32_t length = 0;
  *present = UTXMLGetAttribute(&d.reader, kGroupEncryption, "uri", &value, &length) == UTXML_OK;
  return *present && value != nullptr && UTwsstrcmp(value, kNsPassword) == 0;
}

// Reads tags until the end tag of the encryption-namespace element `id`
// (whose start tag was pushed already, or for the document, will come);
// every start tag goes to `onStart`, whose nonzero status ends the reading.
template <typename OnStart>
int16_t readUntilEnd(Descriptor &d, uint32_t id, OnStart onStart) {
  for (;;) {
    int16_t status = nextTag(d);
    if (status != 0) return status;
    if (isEnd(d.tag)) {
      if (is(d.tag, kGroupEncryption, id)) return 0;
      continue;
    }
    if ((status = onStart()) != 0) return status;
  }
}

// Inside the password keyEncryptor.
int16_t readPasswordEncryptor(Descriptor &d, O12AgileKeyInfo &passwordKey) {
  bool seenKey = false;
  return readUntilEnd(d, kKeyEncryptor, [&]() -> int16_t {
    // A nested element of the same name is refused, since its end tag would otherwise be taken for
    // the end of the outer one.
    if (is(d.tag, kGroupEncryption, kKeyEncryptor)) return kO12Malformed;
    if (is(d.tag, kGroupPassword, kEncryptedKey)) {
      if (seenKey) return kO12Malformed;
      seenKey = true;
      // The attributes have to be read before skip moves the reader past the element.
      const int16_t status = readKeyAttributes(d, kGroupPassword, passwordKey, true);
      if (status != 0) return status;
    }
    return skip(d);
  });
}

// Inside keyEncryptors.
int16_t readKeyEncryptors(Descriptor &d, O12AgileKeyInfo &passwordKey) {
  bool seenPassword = false;
  return readUntilEnd(d, kKeyEncryptors, [&]() -> int16_t {
    if (is(d.tag, kGroupEncryption, kKeyEncryptors)) return kO12Malformed;
    if (is(d.tag, kGroupEncryption, kKeyEncryptor)) {
      bool present = false;
      if (hasPasswordUri(d, &present)) {
        // A second password encryptor would overwrite the values of the first, so the descriptor
        // is refused.
        if (seenPassword) return kO12Malformed;
        seenPassword = true;
        return readPasswordEncryptor(d, passwordKey);
      }
      // Without a uri the encryptor is not skipped: its children come
      // through here and are skipped one by one.
      if (!present) return 0;
    }
    // An encryptor with a different uri is skipped with its whole content, as are unknown
    // elements.
    return skip(d);
  });
}

int16_t readDescriptor(Descriptor &d, O12AgileKeyInfo &keyData, O12AgileKeyInfo &passwordKey) {
  bool seenEncryption = false, seenKeyData = false;
  return readUntilEnd(d, kEncryption, [&]() -> int16_t {
    if (is(d.tag, kGroupEncryption, kEncryption)) {
      if (seenEncryption) return kO12Malformed;
      seenEncryption = true;
      return 0;
    }
    if (is(d.tag, kGroupEncryption, kKeyData)) {
      if (seenKeyData) return kO12Malformed;
      seenKeyData = true;
      // No skip follows, so the end tag of keyData comes back through readUntilEnd, which ignores
      // it.
      return readKeyAttributes(d, kGroupEncryption, keyData, false);  // its end tag is popped when it comes
    }
    if (is(d.tag, kGroupEncryption, kKeyEncryptors)) return readKeyEncryptors(d, passwordKey);
    return skip(d);
  });
}

// The checks of the values read, in the order whose first failure decides.
int16_t checkRecords(O12AgileKeyInfo &data, O12AgileKeyInfo &pw) {
  // Missing attributes show up as a zero id or a null address. They are tested first because the
  // later steps use these pointers without a check.
  if (data.cipherChaining == 0 || data.saltValue == nullptr) return kO12Malformed;
  if (pw.cipherChaining == 0 || pw.saltValue == nullptr || pw.encryptedVerifierHashInput == nullptr ||
      pw.encryptedVerifierHashValue == nullptr || pw.encryptedKeyValue == nullptr)
    return kO12Malformed;
  for (O12AgileKeyInfo *r : {&data, &pw}) {
    if (r->saltSize < 1 || r->saltSize > kMaxSaltSize) return kO12Malformed;
    if (r->blockSize < 2 || r->blockSize > kMaxBlockSize || r->blockSize % 2 != 0) return kO12Malformed;
    if (r->keyBits < 8 || r->keyBits % 8 != 0) return kO12Malformed;
    // From here on keyBits holds bytes, not bits: 256 becomes 32. Every later use, including the
    // wipe of the intermediate key, relies on that, so these checks must run exactly once per
    // record.
    r->keyBits /= 8;
    if (r->hashSize < 1 || r->hashSize > kMaxHashSize) return kO12Malformed;
    if (r->spinCount > kMaxSpinCount) return kO12Malformed;
  }
  for (const O12AgileKeyInfo *r : {&data, &pw})
    if (r->cipherAlgorithm != kCipherAes || digestSize(r->hashAlgorithm) == 0) return kO12Unsupported;
  // The declared size must equal the real digest size, because buffers are allocated by hashSize
  // and the hash functions fill them by algorithm. For SHA512 that is 64.
  if (data.hashSize != digestSize(data.hashAlgorithm)) return kO12Malformed;
  if (data.blockSize != kAesBlock) return kO12Malformed;
  if (cipherIdForKey(data.keyBits) == 0) return kO12Unsupported;
  if (pw.hashSize != digestSize(pw.hashAlgorithm)) return kO12Malformed;
  // The field changes its meaning here, from the id in kCipherNames to the cipher id that
  // UTAESDecrypt takes. The comparison with kCipherAes has to come before this.
  data.cipherAlgorithm = cipherIdForKey(data.keyBits);
  if (pw.blockSize != kAesBlock) return kO12Malformed;
  if (cipherIdForKey(pw.keyBits) == 0) return kO12Unsupported;
  pw.cipherAlgorithm = cipherIdForKey(pw.keyBits);
  return 0;
}

// Decodes a kept Base64 text in place; its length becomes the byte count.
void decodeInPlace(uint8_t *text, uint32_t &length) {
  uint32_t decoded = 0;
  UTBase64Decode(reinterpret_cast<const char *>(text), length, text, length, &decoded);
  length = decoded;
}

int16_t decodeValues(O12AgileKeyInfo &data, O12AgileKeyInfo &pw) {
  decodeInPlace(data.saltValue, data.saltValueLength);
  decodeInPlace(pw.saltValue, pw.saltValueLength);
  decodeInPlace(pw.encryptedVerifierHashInput, pw.encryptedVerifierHashInputLength);
  decodeInPlace(pw.encryptedVerifierHashValue, pw.encryptedVerifierHashValueLength);
  decodeInPlace(pw.encryptedKeyValue, pw.encryptedKeyValueLength);
  // The salts must have exactly the declared size because later code copies saltSize bytes from
  // them.
  if (data.saltValueLength != data.saltSize || pw.saltValueLength != pw.saltSize) return kO12Malformed;
  // The encrypted values may be longer than what is used of them, since they are padded to whole
  // cipher blocks: a 20-byte SHA1 digest takes 32 bytes. Shorter ones would make the compare or
  // the key copy read past the data.
  if (pw.encryptedVerifierHashInputLength < pw.saltSize || pw.encryptedVerifierHashValueLength < pw.hashSize ||
      pw.encryptedKeyValueLength < data.keyBits)
    return kO12Malformed;
  for (uint32_t length :
       {pw.encryptedVerifierHashInputLength, pw.encryptedVerifierHashValueLength, pw.encryptedKeyValueLength})
    if (length % pw.blockSize != 0) return kO12Malformed;
  return 0;
}

// Everything one password attempt needs; the buffers outlive the attempts.
struct Attempt {
  O12AgileKeyInfo *data;
  O12AgileKeyInfo *pw;
  O12Block digest;         // the password key's hashSize
  O12Block derivedKey;     // its key length
  O12Block iv;             // its block size
  O12Block verifierInput;  // max(hashSize, blockSize, input length)
  O12Block verifierValue;  // the value's length
};

// F = H(D, block key), cut or padded with 0x36 to the key length.
void deriveKey(const Attempt &a, uint8_t *scratch, const uint8_t *d, const uint8_t *blockKey) {
  const O12AgileKeyInfo &pw = *a.pw;
  std::memcpy(scratch, d, pw.hashSize);
  std::memcpy(scratch + pw.hashSize, blockKey, kBlockKeySize);
  O12HashByAlgorithm(pw.hashAlgorithm, scratch, pw.hashSize + kBlockKeySize, scratch);
  uint8_t *key = a.derivedKey.data();
  const uint32_t take = pw.hashSize < pw.keyBits ? pw.hashSize : pw.keyBits;
  std::memcpy(key, scratch, take);
  std::memset(key + take, kPadByte, pw.keyBits - take);
}

// Hashes the password, then decrypts the verifier input and the verifier value under two derived
// keys. The password is right when the hash of the first equals the second. Only then is the
// package key unwrapped into the key data record.
int16_t checkPassword(void *state, const uint16_t *password, uint32_t length, bool *right) {
  Attempt &a = *static_cast<Attempt *>(state);
  const O12AgileKeyInfo &pw = *a.pw;
  const uint32_t hs = pw.hashSize;
  // The spin area (round number then D), and a scratch area for the salted
  // password and for D followed by a block key.
  const uint64_t salted = uint64_t{pw.saltSize} + 2 * uint64_t{length};
  // The larger of the two uses decides. With a 16-byte salt, a password of 10 units and SHA512,
  // the salted password takes 36 bytes and D with its block key 72, so the block has 4 + 64 + 72 =
  // 140 bytes.
  const uint64_t scratchSize = salted > hs + kBlockKeySize ? salted : hs + kBlockKeySize;
  // Being local, the block is wiped and freed on every return, which removes the password bytes
  // and D after each attempt.
  O12Block work;
  if (!work.allocate(static_cast<uint32_t>(4 + hs + scratchSize))) return kO12NoMemory;
  uint8_t *spin = work.data();
  uint8_t *scratch = spin + 4 + hs;
  o12AgileHashPassword(pw.hashAlgorithm, hs, pw.saltValue, pw.saltSize, password, length, pw.spinCount, spin, scratch);
  const uint8_t *d = spin + 4;

  // The vector is the salt, cut or padded to the block size, and it serves all three decryptions
  // of the attempt.
  const uint32_t fromSalt = pw.saltSize < pw.blockSize ? pw.saltSize : pw.blockSize;
  std::memcpy(a.iv.data(), pw.saltValue, fromSalt);
  std::memset(a.iv.data() + fromSalt, kPadByte, pw.blockSize - fromSalt);
  // The key refers to the derivedKey buffer instead of holding a copy, so each deriveKey call
  // below changes the key in use without rebuilding this record.
  const O12CipherKey key{
      UT_CIPHER_KEY_SIZE, pw.cipherChaining, a.derivedKey.data(), pw.keyBits, 0, a.iv.data(), pw.blockSize, 0};

  deriveKey(a, scratch, d, kBlockVerifierInput);
  if (UTAESDecrypt(pw.cipherAlgorithm, &key, pw.encryptedVerifierHashInput, pw.encryptedVerifierHashInputLength,
                   a.verifierInput.data(), pw.encryptedVerifierHashInputLength) != 0)
    return kO12Unsupported;
  // Only the first saltSize bytes are hashed; what follows them in the decrypted value is padding.
  O12HashByAlgorithm(pw.hashAlgorithm, a.verifierInput.data(), pw.saltSize, a.digest.data());

  deriveKey(a, scratch, d, kBlockVerifierValue);
  if (UTAESDecrypt(pw.cipherAlgorithm, &key, pw.encryptedVerifierHashValue, pw.encryptedVerifierHashValueLength,
                   a.verifierValue.data(), pw.encryptedVerifierHashValueLength) != 0)
    return kO12Unsupported;
  *right = std::memcmp(a.verifierValue.data(), a.digest.data(), hs) == 0;
  // Status 0 with right false makes the password loop ask again. The encrypted key value must
  // still be intact at this point for the next attempt.
  if (!*right) return 0;

  // The key value is decrypted in place (it is not needed again) and its
  // first bytes kept as the intermediate key.
  deriveKey(a, scratch, d, kBlockKeyValue);
  if (UTAESDecrypt(pw.cipherAlgorithm, &key, pw.encryptedKeyValue, pw.encryptedKeyValueLength, pw.encryptedKeyValue,
                   pw.encryptedKeyValueLength) != 0)
    return kO12Unsupported;
  // The unwrapped value can be longer than the key, so just the key length of the package is kept.
  // decodeValues has checked that this many bytes are there.
  std::memcpy(a.data->intermediateKey, pw.encryptedKeyValue, a.data->keyBits);
  // Removes the second copy of the package key.
  std::memset(pw.encryptedKeyValue, 0, pw.encryptedKeyValueLength);
  return 0;
}

// Each segment's vector: H(key data salt, segment index), cut or padded.
struct Segments {
  const O12AgileKeyInfo *data;
  O12CipherKey key;
  O12Block iv;
  O12Block ivInput;  // salt, index, and room for the digest
};

int16_t decryptSegment(void *state, uint32_t index, uint8_t *in, uint8_t *out, uint32_t count) {
  Segments &s = *static_cast<Segments *>(state);
  const O12AgileKeyInfo &data = *s.data;
  uint8_t *input = s.ivInput.data();
  // The salt is copied in anew for each segment because the digest is written over the start of
  // the same buffer.
  std::memcpy(input, data.saltValue, data.saltSize);
  o12PutLe32(input + data.saltSize, index);
  // The vector depends on the salt and the index alone, so a segment can be decrypted without the
  // one before it. The index must therefore count segments from 0 in stream order.
  O12HashByAlgorithm(data.hashAlgorithm, input, data.saltSize + 4, input);
  const uint32_t take = data.blockSize < data.hashSize ? data.blockSize : data.hashSize;
  // The pad bytes are laid down first and then overwritten by the digest. With the sizes
  // checkRecords accepts, 16 digest bytes cover the whole vector.
  std::memset(s.iv.data(), kPadByte, data.blockSize);
  std::memcpy(s.iv.data(), input, take);
  return UTAESDecrypt(data.cipherAlgorithm, &s.key, in, count, out, count) == 0 ? 0 : kO12Unsupported;
}

// The XML starts after the 4-byte version and the 4-byte word that o12OpenAgile checks. Finding
// the total moves the position of info to its end, so the header has to be read before this call.
int16_t openDescriptorRange(HIOFILE info, HIOFILE *range) {
  uint32_t total = 0;
  int32_t status = info->seek(info, IO_SEEK_END, 0);
  if (status == 0) status = info->tell(info, &total);
  if (status != 0) return static_cast<int16_t>(status);
  if (total < 8) return kO12Malformed;
  const IORANGESPEC spec = {info, 8, total};
  status = info->openSub(range, IO_SUB_RANGE, &spec, 1);
  return static_cast<int16_t>(status);
}

}  // namespace

void o12AgileHashPassword(uint32_t hashId, uint32_t hashSize, const uint8_t *salt, uint32_t saltSize,
                          const uint16_t *password, uint32_t length, uint32_t spinCount, uint8_t *work,
                          uint8_t *scratch) {
  // The salted password is hashed in scratch and D is then copied behind the counter, so each
  // round can hash counter and D as one run of bytes.
  std::memcpy(scratch, salt, saltSize);
  o12PasswordBytes(password, length, scratch + saltSize);
  O12HashByAlgorithm(hashId, scratch, saltSize + 2 * length, scratch);
  std::memcpy(work + 4, scratch, hashSize);
  // The rounds count from 0 and write the digest over the old D: with SHA512 each one hashes 68
  // bytes and replaces the last 64. A spin count of 0 leaves the salted hash as it is.
  for (uint32_t i = 0; i < spinCount; ++i) {
    o12PutLe32(work, i);
    O12HashByAlgorithm(hashId, work, 4 + hashSize, work + 4);
  }
}

extern "C" void O12HashByAlgorithm(uint32_t hashId, const void *data, uint32_t length, uint8_t *out) {
  // Callers in this file pass the same buffer as input and output, so a digest must have taken in
  // its data before it writes. An empty input leaves the output untouched.
  if (data == nullptr || out == nullptr || length == 0) return;
  switch (hashId) {
    case O12_HASH_MD5:
      UTMD5(data, length, out);
      break;
    case O12_HASH_SHA1:
      UTSHA1(data, length, out);
      break;
    case O12_HASH_SHA256:
      UTSHA2(32, data, length, out);
      break;
    case O12_HASH_SHA384:
      // SHA384 and SHA512 go through the same function and are told apart by the digest size.
      UTSHA3(48, data, length, out);
      break;
    case O12_HASH_SHA512:
      UTSHA3(64, data, length, out);
      break;
    default:
      break;
  }
}

extern "C" void O12DestroyAgileKeyInfo(O12AgileKeyInfo *info) {
  if (info == nullptr) return;
  struct Buffer {
    SYSHANDLE *handle;
    uint8_t **address;
    uint32_t length;
  };
  // The lengths are those of the current content. The last row uses keyBits as a byte count, which
  // holds because the intermediate key is allocated only after checkRecords has converted that
  // field.
  const Buffer buffers[] = {
      {&info->saltValueHandle, &info->saltValue, info->saltValueLength},
      {&info->encryptedVerifierHashInputHandle, &info->encryptedVerifierHashInput,
       info->encryptedVerifierHashInputLength},
      {&info->encryptedVerifierHashValueHandle, &info->encryptedVerifierHashValue,
       info->encryptedVerifierHashValueLength},
      {&info->encryptedKeyValueHandle, &info->encryptedKeyValue, info->encryptedKeyValueLength},
      {&info->intermediateKeyHandle, &info->intermediateKey, info->keyBits},
  };
  for (const Buffer &b : buffers) {
    // The content is wiped before it is freed. The address is cleared afterwards, so destroying a
    // record twice wipes nothing the second time.
    if (*b.address != nullptr) std::memset(*b.address, 0, b.length);
    void *address = *b.address;
    FUTFreeImp(b.handle, &address);
    *b.address = nullptr;
  }
}

// The records must be zeroed by the caller, since attributes that are absent are left untouched.
// After a failure they may already own texts, which O12DestroyAgileKeyInfo has to free.
extern "C" int16_t O12ParseAgileEncryptionInfo(O12AgileKeyInfo *keyData, O12AgileKeyInfo *passwordKey,
                                               HIOFILE descriptor) {
  if (keyData == nullptr || passwordKey == nullptr || descriptor == nullptr) return kO12Malformed;
  Descriptor d{};
  // An index of -1 marks the empty stack; 0 would be its first entry.
  d.stack.topIndex = -1;
  int16_t status = UTXMLInit(&d.reader, descriptor);
  if (status != 0) return status == UTXML_E_NO_MEMORY ? kO12NoMemory : kO12Malformed;
  // Both maps must be registered before the first tag is read, as the readers recognize elements
  // by the group and id that the maps assign.
  if (UTXMLAddTagMap(&d.reader, kNsEncryption, kKeyEncryption, kGroupEncryption, kEncryptionTags,
                     static_cast<uint32_t>(std::size(kEncryptionTags))) != 0 ||
      UTXMLAddTagMap(&d.reader, kNsPassword, kKeyPassword, kGroupPassword, kPasswordTags,
                     static_cast<uint32_t>(std::size(kPasswordTags))) != 0)
    status = kO12NoMemory;
  else
    status = readDescriptor(d, *keyData, *passwordKey);
  UTXMLDeInit(&d.reader);
  O12DestroyTagStack(&d.stack);
  return status;
}

// Fills keyInfo[0] with the package's key data and keyInfo[1] with the password key. The resulting
// key points to the intermediate key owned by keyInfo[0], so that record must outlive it, and its
// vector is left null for the caller to set. The caller also destroys both records, on failure
// too.
extern "C" int16_t O12VerifyAgilePassword(HIOFILE encryptionInfo, const uint16_t *password, uint32_t passwordLength,
                                          void *accessInfo, void *accessData, O12AgileKeyInfo keyInfo[2],
                                          O12CipherKey *key) {
  if (encryptionInfo == nullptr || keyInfo == nullptr || key == nullptr) return kO12Malformed;
  // Clearing comes before the steps that can fail, so the records can be destroyed after each of
  // them. Buffers they held on entry would be lost, so they must not own any.
  std::memset(keyInfo, 0, 2 * sizeof(O12AgileKeyInfo));
  O12AgileKeyInfo &data = keyInfo[0];
  O12AgileKeyInfo &pw = keyInfo[1];
  HIOFILE range = nullptr;
  int16_t status = openDescriptorRange(encryptionInfo, &range);
  if (status != 0) return status;
  status = O12ParseAgileEncryptionInfo(&data, &pw, range);
  o12Close(&range);
  if (status != 0) return kO12Malformed;
  // The checks must come before the decoding, which compares lengths with the validated sizes and
  // takes remainders by the block size.
  if ((status = checkRecords(data, pw)) != 0) return status;
  if ((status = decodeValues(data, pw)) != 0) return status;

  Attempt a{&data, &pw, {}, {}, {}, {}, {}};
  // The buffer has to hold the whole decrypted verifier input, not just its first saltSize bytes:
  // an input of 80 bytes with SHA512 gives 80, not 64.
  uint32_t inputRoom = pw.hashSize > pw.blockSize ? pw.hashSize : pw.blockSize;
  if (pw.encryptedVerifierHashInputLength > inputRoom) inputRoom = pw.encryptedVerifierHashInputLength;
  void *intermediate = nullptr;
  // The intermediate key is allocated in the record and not in the attempt, because it is needed
  // after the attempt's blocks are gone. The blocks free themselves if a later allocation fails;
  // this one is freed by hand.
  if (!a.digest.allocate(pw.hashSize) || !a.derivedKey.allocate(pw.keyBits) ||
      FUTAllocImp(&data.intermediateKeyHandle, &intermediate, data.keyBits) != 0 || !a.iv.allocate(pw.blockSize) ||
      !a.verifierInput.allocate(inputRoom) || !a.verifierValue.allocate(pw.encryptedVerifierHashValueLength)) {
    FUTFreeImp(&data.intermediateKeyHandle, &intermediate);
    return kO12NoMemory;
  }
  data.intermediateKey = static_cast<uint8_t *>(intermediate);
  status = o12PasswordLoop(password, passwordLength, accessInfo, accessData, checkPassword, &a);
  if (status != 0) return status;
  *key = O12CipherKey{UT_CIPHER_KEY_SIZE, data.cipherChaining, data.intermediateKey, data.keyBits, 0, nullptr, 0, 0};
  return 0;
}

int16_t o12OpenAgile(HIOFILE info, HIOFILE compoundFile, const uint16_t *password, uint32_t passwordLength,
                     void *accessInfo, void *accessData, HIOFILE *decrypted) {
  uint8_t reserved[4];
  int16_t status = o12ReadExact(info, reserved, sizeof reserved);
  // The word after the version must be 0x40; reading it also completes the 8-byte header.
  if (status == 0 && o12Le32(reserved) != 0x40) status = kO12Malformed;
  O12AgileKeyInfo keys[2] = {};
  Segments s{};
  if (status == 0) {
    status = O12VerifyAgilePassword(info, password, passwordLength, accessInfo, accessData, keys, &s.key);
  }
  HIOFILE encrypted = nullptr;
  // The package is opened only once the password has been accepted, so a cancelled prompt ends
  // before it is touched.
  if (status == 0) status = o12OpenNamedStream(compoundFile, "EncryptedPackage", &encrypted);
  if (status == 0) {
    const O12AgileKeyInfo &data = keys[0];
    s.data = &data;
    // The vector's input is formed in a buffer of its own that holds the
    // salt, the index and the digest, whatever the salt's size.
    const uint32_t inputSize = data.saltSize + 4 > data.hashSize ? data.saltSize + 4 : data.hashSize;
    // With a 16-byte salt and SHA512 the input takes 20 bytes but the digest written over it takes
    // 64, so 64 are allocated.
    if (!s.iv.allocate(data.blockSize) || !s.ivInput.allocate(inputSize)) status = kO12NoMemory;
    s.key.iv = s.iv.data();
    s.key.ivLength = data.blockSize;
  }
  if (status == 0) status = o12DecryptToTemporary(encrypted, kSegmentSize, decryptSegment, &s, decrypted);
  // Success and failure both pass through here. The keys are destroyed after the decryption
  // because the segment key still points into the first record until then.
  o12Close(&encrypted);
  O12DestroyAgileKeyInfo(&keys[0]);
  O12DestroyAgileKeyInfo(&keys[1]);
  return status;
}
