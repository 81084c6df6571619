// Digests, AES, RC4 and Base64 of the runtime against published test vectors.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime.h"

namespace {

// Reads two digits per byte, so a single digit left at the end is dropped: "abc" gives one byte,
// 0xab. Text that is not hexadecimal makes std::stoul throw, which fails the test.
std::vector<uint8_t> hex(const std::string &text) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 1 < text.size(); i += 2)
    out.push_back(static_cast<uint8_t>(std::stoul(text.substr(i, 2), nullptr, 16)));
  return out;
}

// Writes the high half of each byte first and in lower case, because the results are compared as
// text with lower-case vectors: 0x0a becomes "0a".
std::string toHex(const uint8_t *data, size_t length) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < length; ++i) {
    out += digits[data[i] >> 4];
    out += digits[data[i] & 15];
  }
  return out;
}

TEST(UtDigest, KnownVectorsAndOutputOverInput) {
  // `fn` gives the digests one common signature. The lambdas below capture nothing, so they
  // convert to plain function pointers; `size` is the digest length in bytes and bounds the
  // comparison.
  struct Case {
    const char *name;
    size_t size;
    uint16_t (*fn)(const void *, uint32_t, uint8_t *);
    const char *abc;
  };
  // UTSHA2 and UTSHA3 take the digest length as their first argument. Going by the expected
  // values, UTSHA3 computes SHA-384 and SHA-512, which belong to the SHA-2 family, and not the
  // Keccak-based SHA-3.
  const Case cases[] = {
      {"md5", 16, [](const void *d, uint32_t n, uint8_t *o) { return UTMD5(d, n, o); },
       "900150983cd24fb0d6963f7d28e17f72"},
      {"sha1", 20, [](const void *d, uint32_t n, uint8_t *o) { return UTSHA1(d, n, o); },
       "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"sha256", 32, [](const void *d, uint32_t n, uint8_t *o) { return UTSHA2(32, d, n, o); },
       "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"sha384", 48, [](const void *d, uint32_t n, uint8_t *o) { return UTSHA3(48, d, n, o); },
       "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7"},
      {"sha512", 64, [](const void *d, uint32_t n, uint8_t *o) { return UTSHA3(64, d, n, o); },
       "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d44"
       "23643ce80e2a9ac94fa54ca49f"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    uint8_t out[64] = {};
    ASSERT_EQ(c.fn("abc", 3, out), 0);
    EXPECT_EQ(toHex(out, c.size), c.abc);
    // The agile derivation hashes a buffer into itself.
    uint8_t inPlace[64] = {'a', 'b', 'c'};
    // Input and output are the same buffer, so the function must have consumed the message before
    // it stores the digest.
    ASSERT_EQ(c.fn(inPlace, 3, inPlace), 0);
    EXPECT_EQ(toHex(inPlace, c.size), c.abc);
    // A null output is refused with 15, the value the calls in these tests return for bad
    // arguments.
    EXPECT_EQ(c.fn("abc", 3, nullptr), 15);
  }
  uint8_t out[64];
  // The lengths are tied to the function: 48 is served only by UTSHA3 and 32 only by UTSHA2, so
  // each refuses the other's.
  EXPECT_EQ(UTSHA2(48, "abc", 3, out), 15);
  EXPECT_EQ(UTSHA3(32, "abc", 3, out), 15);
}

// The record only borrows the key and vector bytes, so both vectors must outlive it. Callers may
// pass {} for `iv` because an empty vector is stored as null and leaves no pointer behind; a
// temporary key would dangle.
O12CipherKey keyRecord(uint32_t chaining, const std::vector<uint8_t> &key, const std::vector<uint8_t> &iv) {
  O12CipherKey k{};
  k.recordSize = UT_CIPHER_KEY_SIZE;
  k.chaining = chaining;
  k.key = key.data();
  k.keyLength = static_cast<uint32_t>(key.size());
  // data() of an empty vector may or may not be null, so the missing vector is made null
  // explicitly.
  k.iv = iv.empty() ? nullptr : iv.data();
  k.ivLength = static_cast<uint32_t>(iv.size());
  return k;
}

TEST(UtAes, BlockCiphersWithoutChaining) {
  const std::vector<uint8_t> plain = hex("00112233445566778899aabbccddeeff");
  struct Case {
    uint32_t id;
    const char *key;
    const char *cipher;
  };
  const Case cases[] = {
      {UT_CIPHER_AES128, "000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a"},
      {UT_CIPHER_AES192, "000102030405060708090a0b0c0d0e0f1011121314151617", "dda97ca4864cdfe06eaf70a0ec0d7191"},
      {UT_CIPHER_AES256, "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
       "8ea2b7ca516745bfeafc49904b496089"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.id);
    const std::vector<uint8_t> key = hex(c.key);
    const O12CipherKey k = keyRecord(UT_CHAIN_NONE, key, {});
    std::vector<uint8_t> twice = hex(c.cipher);
    // The cipher block is doubled so that the second half tests independence: with chaining, the
    // second block would decrypt to something other than the first.
    twice.insert(twice.end(), twice.begin(), twice.end());
    std::vector<uint8_t> out(32);
    ASSERT_EQ(UTAESDecrypt(c.id, &k, twice.data(), 32, out.data(), 32), 0);
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 16), plain);
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + 16, out.end()), plain) << "no chaining between blocks";
  }
}

TEST(UtAes, CbcStartsFromTheRecordsVectorEveryCall) {
  const std::vector<uint8_t> key = hex("2b7e151628aed2a6abf7158809cf4f3c");
  const std::vector<uint8_t> iv = hex("000102030405060708090a0b0c0d0e0f");
  const std::vector<uint8_t> plain = hex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51");
  const O12CipherKey k = keyRecord(UT_CHAIN_CBC, key, iv);
  const O12CipherKey before = k;
  std::vector<uint8_t> data = hex("7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2");
  // The second round matches only if the first call left the vector in the record unchanged
  // instead of storing its running chaining value there.
  for (int round = 0; round < 2; ++round) {
    std::vector<uint8_t> out(32);
    ASSERT_EQ(UTAESDecrypt(UT_CIPHER_AES128, &k, data.data(), 32, out.data(), 32), 0);
    EXPECT_EQ(out, plain);
  }
  // CBC combines each block with the cipher block before it. Decrypting in place therefore has to
  // keep that block aside before the plain text overwrites it.
  ASSERT_EQ(UTAESDecrypt(UT_CIPHER_AES128, &k, data.data(), 32, data.data(), 32), 0);
  EXPECT_EQ(data, plain) << "in place";
  EXPECT_EQ(std::memcmp(&before, &k, sizeof k), 0);
  EXPECT_EQ(iv, hex("000102030405060708090a0b0c0d0e0f"));
}

TEST(UtAes, CfbUsesAnEightBitWindow) {
  const std::vector<uint8_t> key = hex("2b7e151628aed2a6abf7158809cf4f3c");
  const std::vector<uint8_t> iv = hex("000102030405060708090a0b0c0d0e0f");
  const O12CipherKey k = keyRecord(UT_CHAIN_CFB, key, iv);
  const std::vector<uint8_t> cipher = hex("3b79424c9c0dd436bace9e0ed4586a4f32b9");
  std::vector<uint8_t> out(cipher.size());
  // With 8-bit feedback each step yields one byte, so 18 bytes, a block and two more, need no
  // padding.
  ASSERT_EQ(UTAESDecrypt(UT_CIPHER_AES128, &k, cipher.data(), 18, out.data(), 18), 0) << "any length";
  EXPECT_EQ(out, hex("6bc1bee22e409f96e93d7e117393172aae2d"));
}

TEST(UtAes, RefusesBadArguments) {
  const std::vector<uint8_t> key16(16, 1), key24(24, 1), iv(16, 0), shortIv(8, 0);
  uint8_t in[32] = {}, out[32];
  // This record fits AES-128 with a 16-byte input and output. The refusals that use it as it is
  // come from the cipher id or from a length that does not fit.
  const O12CipherKey ecb = keyRecord(UT_CHAIN_NONE, key16, {});
  EXPECT_EQ(UTAESDecrypt(UT_CIPHER_AES192, &ecb, in, 16, out, 16), 15) << "key length against cipher id";
  EXPECT_EQ(UTAESDecrypt(25, &ecb, in, 16, out, 16), 15);
  EXPECT_EQ(UTAESDecrypt(UT_CIPHER_AES128, &ecb, in, 15, out, 16), 15) << "partial block";
  EXPECT_EQ(UTAESDecrypt(UT_CIPHER_AES128, &ecb, in, 32, out, 16), 15) << "output too short";
  EXPECT_EQ(UTAESDecrypt(UT_CIPHER_AES128, nullptr, in, 16, out, 16), 15);
  O12CipherKey sized = ecb;
  // The record states its own size, and any value other than UT_CIPHER_KEY_SIZE is turned down
  // before the rest could matter to the caller.
  sized.recordSize = 36;
  EXPECT_EQ(UTAESDecrypt(UT_CIPHER_AES128, &sized, in, 16, out, 16), 15);
  O12CipherKey chain2 = keyRecord(2, key16, iv);
  EXPECT_EQ(UTAESDecrypt(UT_CIPHER_AES128, &chain2, in, 16, out, 16), 15);
  // The CBC vector must cover a whole 16-byte block, so 8 bytes are refused.
  const O12CipherKey cbcShortIv = keyRecord(UT_CHAIN_CBC, key16, shortIv);
  EXPECT_EQ(UTAESDecrypt(UT_CIPHER_AES128, &cbcShortIv, in, 16, out, 16), 15);
  // A 24-byte key is right for AES-192, which leaves the absent vector as the reason for the
  // refusal.
  const O12CipherKey cbcNoIv = keyRecord(UT_CHAIN_CBC, key24, {});
  EXPECT_EQ(UTAESDecrypt(UT_CIPHER_AES192, &cbcNoIv, in, 16, out, 16), 15);
}

TEST(UtRc4, KnownVectorFreshStreamEachCall) {
  const char plain[] = "Plaintext";
  uint8_t out[9];
  // RC4 state advances with every byte produced. Both rounds give the same output only because
  // each call sets the state up again from the key.
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(UTRC4("Key", 3, plain, out, 9), 0);
    EXPECT_EQ(toHex(out, 9), "bbf316e8d940af0ad3");
  }
  // RC4 XORs the data with its key stream, so a second pass under the same key restores the text,
  // here with input and output in one buffer.
  ASSERT_EQ(UTRC4("Key", 3, out, out, 9), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(out), 9), "Plaintext");
  // The RC4 key schedule cycles through the key bytes, so it needs at least one; an empty key is
  // refused just like a null one.
  EXPECT_EQ(UTRC4("Key", 0, plain, out, 9), 15);
  EXPECT_EQ(UTRC4(nullptr, 3, plain, out, 9), 15);
}

TEST(UtBase64, DecodesInPlaceAndRefusesBadText) {
  // The line break is skipped: "SGVs" gives "Hel" and "bG8=" gives "lo", 5 bytes in total.
  // Decoding in place can work because four characters give at most three bytes, so writing never
  // overtakes reading.
  char text[] = "SGVs\nbG8=";
  uint32_t length = 99;
  ASSERT_EQ(UTBase64Decode(text, sizeof text, text, sizeof text, &length), 0);
  EXPECT_EQ(length, 5u);
  EXPECT_EQ(std::string(text, 5), "Hello");

  // The terminating NUL adds nothing; a length without it reads the same.
  uint8_t out[8];
  ASSERT_EQ(UTBase64Decode("QUJD", 4, out, sizeof out, &length), 0);
  EXPECT_EQ(length, 3u);
  // A length of 1 covers just the NUL, which decodes to nothing and still counts as success.
  ASSERT_EQ(UTBase64Decode("", 1, out, sizeof out, &length), 0);
  EXPECT_EQ(length, 0u);

  // Bad text gives 9, unlike the 15 for bad arguments, and resets the length to 0 so that no
  // earlier count survives.
  EXPECT_EQ(UTBase64Decode("QU*D", 5, out, sizeof out, &length), 9);
  EXPECT_EQ(length, 0u);
  // Three characters and the NUL do not complete a group of four, and there is no '=' to fill it.
  EXPECT_EQ(UTBase64Decode("QUJ", 4, out, sizeof out, &length), 9) << "truncated group";
  uint8_t small[2] = {7, 7};
  // "QUJD" decodes to 3 bytes and the buffer takes 2. The call is refused, and the first byte
  // still holds its 7.
  EXPECT_EQ(UTBase64Decode("QUJD", 5, small, sizeof small, &length), 15);
  EXPECT_EQ(small[0], 7);
  EXPECT_EQ(UTBase64Decode("QUJD", 5, out, sizeof out, nullptr), 15);
}

}  // namespace
