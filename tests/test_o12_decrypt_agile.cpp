// The agile descriptor: what is read, what is checked and in which order,
// and the hashes by id.
#include <gtest/gtest.h>

#include <cstring>

#include "o12.h"
#include "support_encrypted.h"

namespace {

// Opens agile_sha1.pptx. DescriptorChecks works on agile_sha512.pptx, which has another password,
// but it gets by without one.
const std::u16string kSecret = u"secret";

// An agile file taken apart so that a test can change one piece and have with() put it together
// again. Changes to header or package take effect through with(), while file keeps the original
// bytes.
struct Fixture {
  std::string file;
  std::string header;  // version and reserved word
  std::string xml;
  std::string package;
  explicit Fixture(const char *name) : file(encryptedFixture(name)) {
    const std::string info = compoundStream(file, "EncryptionInfo");
    // The first 8 bytes are the version and the reserved word, 4 bytes each. The rest of the
    // stream is the XML text.
    header = info.substr(0, 8);
    xml = info.substr(8);
    package = compoundStream(file, "EncryptedPackage");
  }
  std::string with(const std::string &descriptor) const {
    return buildCompoundFile({{"EncryptionInfo", header + descriptor}, {"EncryptedPackage", package}});
  }
};

// The descriptor with `from` replaced by `to` once, after the first `after`.
std::string edit(std::string xml, const std::string &after, const std::string &from, const std::string &to) {
  // An empty after is found at 0, so the search then covers the whole text.
  const size_t start = xml.find(after);
  const size_t at = start == std::string::npos ? std::string::npos : xml.find(from, start);
  // Fails the test when the text to replace is absent. Without this the case would run on the
  // unchanged descriptor and could pass without having tested its change.
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) xml.replace(at, from.size(), to);
  return xml;
}

// Starting points for edit(). Both elements carry attributes of the same names, such as blockSize
// and keyBits, so the element has to be found first for the right one to be changed.
const char kKeyData[] = "<keyData ";
const char kPassword[] = "<p:encryptedKey ";
const char kPasswordEncryptorUri[] =
    "<keyEncryptor uri=\"http://schemas.microsoft.com/office/2006/keyEncryptor/password\">";

// Status of opening with no password given and a prompt that cancels: 3328
// means the descriptor passed every check.
int16_t checkStatus(const Fixture &f, const std::string &xml) {
  // Has no answers and so cancels when asked. As the descriptor is checked before the prompt, a
  // faulty one returns its own status instead, and no password has to be tried.
  ScriptedPrompt prompt;
  Decryption d;
  decrypt(f.with(xml), nullptr, 0, d);
  return d.status;
}

TEST(O12DecryptAgile, DescriptorChecks) {
  const Fixture f("agile_sha512.pptx");
  const std::string &x = f.xml;
  // Runs from the password encryptor to the end of the list, so it relies on that encryptor being
  // the last one in the fixture.
  const std::string passwordEncryptor =
      x.substr(x.find(kPasswordEncryptorUri), x.find("</keyEncryptors>") - x.find(kPasswordEncryptorUri));
  const std::string certificate =
      "<keyEncryptor uri=\"http://schemas.microsoft.com/office/2006/keyEncryptor/certificate\">"
      "<c:encryptedKey encryptedKeyValue=\"AAAA\"/></keyEncryptor>";
  // A status of 9 stands for a malformed or contradictory descriptor, 11 for a hash, cipher or key
  // length that is not supported, and cancelled for one that passed.
  struct Case {
    const char *what;
    std::string xml;
    int16_t status;
  };
  // Two rows fix the order of the checks by breaking two things at once. blockSize 32 alone gives
  // 9 and keyBits 64 alone gives 11; together they give 9, so the block size is looked at first. A
  // keyBits of 64 with a wrong password hash size gives 11, so the key length comes before that.
  // The spinCount limit is inclusive: 10,000,000 passes and one more does not. keyBits 250 fails
  // because 250 / 8 leaves a remainder.
  const Case cases[] = {
      {"as written", x, O12_STATUS_CANCELLED},
      {"only a certificate encryptor", edit(x, "<keyEncryptors>", passwordEncryptor, certificate), 9},
      {"certificate after password", edit(x, "<keyEncryptors>", "</keyEncryptors>", certificate + "</keyEncryptors>"),
       O12_STATUS_CANCELLED},
      {"no dataIntegrity",
       edit(x, "", x.substr(x.find("<dataIntegrity"), x.find("<keyEncryptors>") - x.find("<dataIntegrity")), ""),
       O12_STATUS_CANCELLED},
      {"spinCount 10,000,000", edit(x, kPassword, "spinCount=\"100000\"", "spinCount=\"10000000\""),
       O12_STATUS_CANCELLED},
      {"spinCount 10,000,001", edit(x, kPassword, "spinCount=\"100000\"", "spinCount=\"10000001\""), 9},
      {"no spinCount", edit(x, kPassword, "spinCount=\"100000\"", ""), O12_STATUS_CANCELLED},
      {"SHA1 with hashSize 64", edit(x, kKeyData, "hashAlgorithm=\"SHA512\"", "hashAlgorithm=\"SHA1\""), 9},
      {"SHA384 with hashSize 48",
       edit(edit(x, kKeyData, "hashAlgorithm=\"SHA512\"", "hashAlgorithm=\"SHA384\""), kKeyData, "hashSize=\"64\"",
            "hashSize=\"48\""),
       O12_STATUS_CANCELLED},
      {"SHA256 with 192 key bits",
       edit(edit(edit(x, kKeyData, "hashAlgorithm=\"SHA512\"", "hashAlgorithm=\"SHA256\""), kKeyData, "hashSize=\"64\"",
                 "hashSize=\"32\""),
            kKeyData, "keyBits=\"256\"", "keyBits=\"192\""),
       O12_STATUS_CANCELLED},
      {"RIPEMD-160", edit(x, kPassword, "hashAlgorithm=\"SHA512\"", "hashAlgorithm=\"RIPEMD-160\""), 11},
      {"unknown hash name", edit(x, kKeyData, "hashAlgorithm=\"SHA512\"", "hashAlgorithm=\"SHA-512\""), 11},
      {"blockSize 32", edit(x, kKeyData, "blockSize=\"16\"", "blockSize=\"32\""), 9},
      {"odd blockSize", edit(x, kPassword, "blockSize=\"16\"", "blockSize=\"15\""), 9},
      {"password blockSize 32", edit(x, kPassword, "blockSize=\"16\"", "blockSize=\"32\""), 9},
      {"DES", edit(x, kKeyData, "cipherAlgorithm=\"AES\"", "cipherAlgorithm=\"DES\""), 11},
      {"keyBits 64", edit(x, kKeyData, "keyBits=\"256\"", "keyBits=\"64\""), 11},
      {"password keyBits 64", edit(x, kPassword, "keyBits=\"256\"", "keyBits=\"64\""), 11},
      {"keyBits not whole bytes", edit(x, kPassword, "keyBits=\"256\"", "keyBits=\"250\""), 9},
      {"block size before key length",
       edit(edit(x, kKeyData, "blockSize=\"16\"", "blockSize=\"32\""), kKeyData, "keyBits=\"256\"", "keyBits=\"64\""),
       9},
      {"key length before password hash size",
       edit(edit(x, kKeyData, "keyBits=\"256\"", "keyBits=\"64\""), kPassword, "hashSize=\"64\"", "hashSize=\"20\""),
       11},
      {"salt one byte short of saltSize", edit(x, kKeyData, "saltSize=\"16\"", "saltSize=\"17\""), 9},
      {"salt one byte over saltSize", edit(x, kPassword, "saltSize=\"16\"", "saltSize=\"15\""), 9},
      {"salt not Base64", edit(x, kKeyData, "saltValue=\"", "saltValue=\"*"), 9},
      {"saltSize 0", edit(x, kKeyData, "saltSize=\"16\"", "saltSize=\"0\""), 9},
      {"no chaining", edit(x, kKeyData, "cipherChaining=\"ChainingModeCBC\"", ""), 9},
      {"unknown chaining", edit(x, kPassword, "ChainingModeCBC", "ChainingModeECB"), 9},
      {"no key value", edit(x, kPassword, "encryptedKeyValue=", "other="), 9},
      {"prefixed attribute of another namespace", edit(x, kPassword, "saltValue=", "c:saltValue="), 9},
      {"second keyData", edit(x, "", "<dataIntegrity", std::string(kKeyData) + "/><dataIntegrity"), 9},
      {"second encryption", edit(x, "", "<keyData ", "<encryption><keyData "), 9},
      {"nested keyEncryptors", edit(x, "", "<keyEncryptors>", "<keyEncryptors><keyEncryptors>"), 9},
      {"second password encryptor", edit(x, "", "</keyEncryptors>", passwordEncryptor + "</keyEncryptors>"), 9},
      {"second encryptedKey", edit(x, kPassword, "/></keyEncryptor>", "/><p:encryptedKey/></keyEncryptor>"), 9},
      {"nested keyEncryptor", edit(x, kPassword, "/></keyEncryptor>", "/><keyEncryptor/></keyEncryptor>"), 9},
      {"keyEncryptor without uri is looked into",
       edit(x, "", "<keyEncryptors>", "<keyEncryptors><keyEncryptor><p:encryptedKey saltSize=\"1\"/></keyEncryptor>"),
       O12_STATUS_CANCELLED},
      {"unknown elements skipped", edit(x, "", "<keyEncryptors>", "<other><keyData/></other><keyEncryptors>"),
       O12_STATUS_CANCELLED},
      {"ends before encryption closes", x.substr(0, x.find("</encryption>")), 9},
      {"cut inside a tag", x.substr(0, x.size() / 2), 9},
      {"mis-nested end tag", edit(x, "", "</keyEncryptors>", "</keyData></keyEncryptors>"), 9},
      {"no descriptor", "", 9},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // EXPECT lets the remaining rows run after a mismatch, and the trace above names the row.
    EXPECT_EQ(checkStatus(f, c.xml), c.status);
  }
}

TEST(O12DecryptAgile, ReservedWordMustBe0x40) {
  Fixture f("agile_sha1.pptx");
  // Byte 4 is the low byte of the little-endian reserved word, so 0x40 becomes 0x41. checkStatus
  // picks the change up because with() writes the header member.
  f.header[4] = 0x41;
  EXPECT_EQ(checkStatus(f, f.xml), 9);
}

TEST(O12DecryptAgile, IntegrityIsNotVerified) {
  // A tampered HMAC or package still decrypts: the descriptor's integrity
  // values are skipped, as the format's readers of this kind do.
  Fixture f("agile_sha1.pptx");
  const std::string plain = encryptedFixture("plain.pptx");
  {
    Decryption d;
    // Four extra Base64 characters keep the text well formed, so the value is wrong without being
    // unreadable.
    decrypt(f.with(edit(f.xml, "<dataIntegrity", "encryptedHmacValue=\"", "encryptedHmacValue=\"AAAA")), kSecret, d);
    EXPECT_EQ(d.status, 0);
    EXPECT_TRUE(d.plain == plain);
  }
  {
    Fixture tampered("agile_sha1.pptx");
    // Flips one bit well past the 8-byte size word. The length therefore stays right and the
    // content alone differs, which the last two checks tell apart.
    tampered.package[5000] ^= 1;
    Decryption d;
    decrypt(tampered.with(tampered.xml), kSecret, d);
    EXPECT_EQ(d.status, 0);
    EXPECT_EQ(d.plain.size(), plain.size());
    EXPECT_FALSE(d.plain == plain);
  }
}

TEST(O12DecryptAgile, CertificateFirstThenPasswordDecrypts) {
  // agile_sha1.pptx lists a certificate encryptor before the password one.
  Fixture f("agile_sha1.pptx");
  // Guards the premise of the test. find() returns npos, the largest size_t, if the certificate is
  // absent, so that case fails here as well.
  ASSERT_LT(f.xml.find("keyEncryptor/certificate\">"), f.xml.find(kPasswordEncryptorUri));
  Decryption d;
  decrypt(f.file, kSecret, d);
  EXPECT_EQ(d.status, 0);
}

TEST(O12DecryptAgile, HashByAlgorithm) {
  struct Case {
    uint32_t id;
    size_t size;
    uint8_t first;  // first byte of the digest of "abc"
  };
  // MD5 to SHA-512 with their digest lengths in bytes. One known byte is enough to tell the
  // algorithms apart.
  const Case cases[] = {{O12_HASH_MD5, 16, 0x90},
                        {O12_HASH_SHA1, 20, 0xa9},
                        {O12_HASH_SHA256, 32, 0xba},
                        {O12_HASH_SHA384, 48, 0xcb},
                        {O12_HASH_SHA512, 64, 0xdd}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.id);
    // Longer than the largest digest of 64 bytes, so buffer[c.size] is inside the array for each
    // row and shows whether the hash wrote too far.
    uint8_t buffer[80];
    std::memset(buffer, 0xEE, sizeof buffer);
    std::memcpy(buffer, "abc", 3);
    // Input and output are the same memory, so the digest may be written only once the input has
    // been used up.
    O12HashByAlgorithm(c.id, buffer, 3, buffer);  // over its own input
    EXPECT_EQ(buffer[0], c.first);
    EXPECT_EQ(buffer[c.size], 0xEE) << "nothing past the digest";
  }
  // Ids that select no hash must leave the output alone. out has just 4 bytes, so a digest written
  // here would run over its end.
  for (uint32_t id : {0u, 1u, 2u, 8u, 10u}) {
    uint8_t out[4] = {1, 2, 3, 4};
    O12HashByAlgorithm(id, "abc", 3, out);
    EXPECT_EQ(out[0], 1);
  }
  uint8_t out[64] = {7};
  // A length of 0 writes nothing, not even the digest of empty input, and a null input is treated
  // the same way. The 7 in out[0] shows both.
  O12HashByAlgorithm(O12_HASH_SHA1, "abc", 0, out);
  O12HashByAlgorithm(O12_HASH_SHA1, nullptr, 3, out);
  EXPECT_EQ(out[0], 7);
  // Passes if it returns at all, since there is no output to look at.
  O12HashByAlgorithm(O12_HASH_SHA1, "abc", 3, nullptr);
}

}  // namespace
