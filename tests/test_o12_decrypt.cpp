// Opening encrypted packages: the schemes by version, the password loop, the
// standard and RC4 headers, and the package data.
#include <gtest/gtest.h>

#include <cstring>

#include "o12.h"
#include "pkg.h"
#include "support_encrypted.h"

namespace {

// Six UTF-16 units long. ShortReadInMidStreamIsMalformed passes that length as a literal 6, so the
// two have to change together.
const std::u16string kSecret = u"secret";

std::string plainPackage() {
  return encryptedFixture("plain.pptx");
}

// One fixture with the password that opens it. The table below drives both the right-password and
// the wrong-password test, so a new row is covered by both.
struct Scheme {
  const char *file;
  std::u16string password;
  bool standard;  // hands back all three streams
};

const Scheme kSchemes[] = {
    {"standard_aes128.pptx", kSecret, true},
    {"standard_aes256.pptx", kSecret, true},
    {"rc4.pptx", kSecret, false},
    {"agile_sha1.pptx", kSecret, false},
    {"agile_sha512.pptx", u"Pässwörd 1", false},
    {"agile_cfb_sha256.pptx", kSecret, false},
    {"agile_md5_aes256.pptx", kSecret, false},
    {"agile_big_salt.pptx", kSecret, false},
};

TEST(O12Decrypt, EverySchemeGivesThePlainPackage) {
  const std::string plain = plainPackage();
  for (const Scheme &s : kSchemes) {
    SCOPED_TRACE(s.file);
    // Holds no answers, so it would cancel if asked. Zero calls therefore show that the given
    // password alone opened the package.
    ScriptedPrompt prompt;
    Decryption d;
    decrypt(encryptedFixture(s.file), s.password, d);
    // A fatal check, because the lines below use d.decrypted, which stays null when opening fails.
    ASSERT_EQ(d.status, 0);
    EXPECT_EQ(prompt.calls(), 0);
    EXPECT_TRUE(d.plain == plain) << "decrypted " << d.plain.size() << " bytes";
    // The standard scheme hands back the package and range streams along with the decrypted one.
    // For the other schemes both must stay null.
    EXPECT_EQ(d.package != nullptr, s.standard);
    EXPECT_EQ(d.range != nullptr, s.standard);
    ASSERT_NE(d.decrypted, nullptr);
    // The package reader reads straight from the decrypted stream.
    PKGPart *root = nullptr;
    EXPECT_EQ(PKGInit(d.decrypted, &root), 0);
    // The part tree was opened on d.decrypted, so it is taken down before that stream is closed.
    PKGDeinit(root);
    // Takes the handles by address and sets them to null. For the schemes that are not standard,
    // two of the three are null already, which has to be accepted.
    EXPECT_EQ(O12DeInitDecryption(&d.package, &d.range, &d.decrypted), 0);
    EXPECT_EQ(d.package, nullptr);
    EXPECT_EQ(d.range, nullptr);
    EXPECT_EQ(d.decrypted, nullptr);
  }
}

TEST(O12Decrypt, StandardViewReadsAnywhere) {
  const std::string plain = plainPackage();
  Decryption d;
  decrypt(encryptedFixture("standard_aes128.pptx"), kSecret, d);
  ASSERT_EQ(d.status, 0);
  // Positions inside blocks and reads across block and chunk boundaries.
  const std::pair<uint32_t, uint32_t> reads[] = {{0, 1}, {15, 2}, {17, 5000}, {4090, 20}, {10800, 100}, {3, 0}};
  // With 16-byte AES blocks, {15, 2} takes the last byte of block 0 and the first of block 1.
  // {4090, 20} crosses offset 4096 and ends at 4110. Each case seeks first, so none depends on
  // where the previous read stopped.
  for (const auto &r : reads) {
    SCOPED_TRACE(r.first);
    ASSERT_EQ(d.decrypted->seek(d.decrypted, IO_SEEK_SET, r.first), 0);
    std::string got(r.second, '\0');
    uint32_t n = 0;
    // For the {3, 0} case got is empty, but &got[0] still points at its terminating null, so the
    // read is handed a valid pointer and must report 0 bytes.
    ASSERT_EQ(d.decrypted->read(d.decrypted, &got[0], r.second, &n), 0);
    // A read past the end is cut to what is left: 100 bytes asked for 40 bytes before the end must
    // give 40. The subtraction is unsigned, so each start in the table has to lie inside the
    // package.
    const size_t expect = std::min<size_t>(r.second, plain.size() - r.first);
    ASSERT_EQ(n, expect);
    EXPECT_EQ(got.substr(0, n), plain.substr(r.first, n));
  }
}

TEST(O12Decrypt, WrongPasswordsPromptAgainUntilRightOrCancelled) {
  for (const Scheme &s : kSchemes) {
    SCOPED_TRACE(s.file);
    if (std::strcmp(s.file, "agile_sha512.pptx") == 0) continue;  // slow and no different
    const std::string file = encryptedFixture(s.file);
    {
      // The given "also wrong" fails first and costs no call. The prompt then supplies "wrong",
      // the empty string and the right password, which makes 3 calls. An empty answer thus counts
      // as one more wrong try and not as a cancel.
      ScriptedPrompt prompt({u"wrong", u"", s.password});
      Decryption d;
      decrypt(file, u"also wrong", d);
      EXPECT_EQ(d.status, 0);
      EXPECT_EQ(prompt.calls(), 3);
    }
    {
      // With no password given, call 1 answers "wrong" and call 2 finds no answer left and
      // cancels. Hence 2 calls, and no stream may be handed back.
      ScriptedPrompt prompt({u"wrong"});
      Decryption d;
      decrypt(file, nullptr, 0, d);
      EXPECT_EQ(d.status, O12_STATUS_CANCELLED);
      EXPECT_EQ(prompt.calls(), 2);
      EXPECT_EQ(d.package, nullptr);
      EXPECT_EQ(d.range, nullptr);
      EXPECT_EQ(d.decrypted, nullptr);
    }
  }
}

TEST(O12Decrypt, PromptOutcomes) {
  const std::string file = encryptedFixture("rc4.pptx");
  {
    // A given password of length 0 is not used: the prompt comes at once.
    ScriptedPrompt prompt({kSecret});
    Decryption d;
    // The pointer leads to the right password, so it is the length 0 alone that makes the call
    // ask.
    decrypt(file, kSecret.c_str(), 0, d);
    EXPECT_EQ(d.status, 0);
    EXPECT_EQ(prompt.calls(), 1);
  }
  {
    // The 7 set up here is not what the caller gets: a failing prompt is reported as 11, apart
    // from the status for a cancel.
    ScriptedPrompt prompt({}, 7);  // a prompt that fails
    Decryption d;
    decrypt(file, nullptr, 0, d);
    EXPECT_EQ(d.status, 11);
  }
  {
    Decryption d;  // no prompt installed: the runtime cancels
    decrypt(file, nullptr, 0, d);
    EXPECT_EQ(d.status, O12_STATUS_CANCELLED);
  }
}

// Filled in by recordAccess and compared after the call, since the callback itself has no access
// to the test's local variables.
struct AccessSeen {
  uint32_t mode = 0, size = 0;
  void *info = nullptr, *data = nullptr;
};

// Gets the AccessSeen back through its first parameter, as registered with
// UTSetFileAccessProvider. Each call overwrites the record. Returning cancelled ends the password
// loop at once, so what the test sees comes from the first call.
uint16_t recordAccess(void *seen, uint32_t mode, void *info, uint16_t *, uint32_t size, void *data) {
  *static_cast<AccessSeen *>(seen) = AccessSeen{mode, size, info, data};
  return UT_ACCESS_CANCELLED;
}

TEST(O12Decrypt, PromptGetsTheCallersAccessWords) {
  AccessSeen seen;
  UTSetFileAccessProvider(recordAccess, &seen);
  HIOFILE source = memoryStream(encryptedFixture("rc4.pptx")), cfb = nullptr;
  ASSERT_EQ(UTCFBOpen(&cfb, source), 0);
  // The caller's handle can go as soon as the compound file is open. The test goes on using cfb
  // and closes just that at the end.
  source->close(source);
  // Their values play no part. The test compares addresses, to show that both pointers reach the
  // provider unchanged.
  int info = 0, data = 0;
  HIOFILE a = nullptr, b = nullptr, c = nullptr;
  // The null password sends the call straight to the provider. EXPECT and not ASSERT, because the
  // clean-up in the next lines has to run even if the status is wrong.
  EXPECT_EQ(O12InitDecryption(cfb, nullptr, 0, &info, &data, &a, &b, &c), O12_STATUS_CANCELLED);
  // The provider is registered globally and holds a pointer to the local seen, so it has to be
  // taken out before this function returns.
  UTSetFileAccessProvider(nullptr, nullptr);
  cfb->close(cfb);
  EXPECT_EQ(seen.mode, 1u);
  EXPECT_EQ(seen.size, 512u);
  EXPECT_EQ(seen.info, &info);
  EXPECT_EQ(seen.data, &data);
}

TEST(O12Decrypt, GivenPasswordIsCutTo256Units) {
  // Six times the 14 units of "long password " on each of four lines, 336 units in all.
  const std::u16string full =
      u"long password long password long password long password long password long password "
      u"long password long password long password long password long password long password "
      u"long password long password long password long password long password long password "
      u"long password long password long password long password long password long password ";
  // substr(0, 300) would quietly return fewer units from a shorter string, and the test would no
  // longer go past the cut.
  ASSERT_GE(full.size(), 300u);
  const std::string file = encryptedFixture("rc4_long_password.pptx");
  {
    ScriptedPrompt prompt;
    Decryption d;
    decrypt(file, full.substr(0, 300), d);
    EXPECT_EQ(d.status, 0);
    EXPECT_EQ(prompt.calls(), 0);
  }
  {
    // One unit short of the cut. Unit 256 still counts, so this is a wrong password, and the
    // prompt without answers cancels. Together with the 300 units above, this holds the limit from
    // both sides.
    ScriptedPrompt prompt;
    Decryption d;
    decrypt(file, full.substr(0, 255), d);
    EXPECT_EQ(d.status, O12_STATUS_CANCELLED);
  }
}

// EncryptionInfo of a standard fixture with one change, in a compound file
// with the fixture's EncryptedPackage.
std::string withInfo(const std::string &fixture, const std::string &info) {
  // The package stream is copied unchanged, so a different result can come only from the info
  // passed in.
  return buildCompoundFile(
      {{"EncryptionInfo", info}, {"EncryptedPackage", compoundStream(fixture, "EncryptedPackage")}});
}

// Overwrites four bytes in place, low byte first whatever the host's byte order, and needs at + 4
// to lie within bytes. Writing 0x00020003 at 0 gives 03 00 02 00, which is major version 3 and
// minor version 2.
void putLe32(std::string &bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

TEST(O12Decrypt, StandardHeaderChecks) {
  const std::string fixture = encryptedFixture("standard_aes128.pptx");
  const std::string info = compoundStream(fixture, "EncryptionInfo");
  ASSERT_GT(info.size(), 100u);
  // Reads the low two bytes of the little-endian size word, enough for a header below 64 KiB. The
  // casts keep a byte of 0x80 or more from being sign-extended where char is signed.
  const uint32_t headerSize = static_cast<uint8_t>(info[8]) | static_cast<uint8_t>(info[9]) << 8;
  // Three 32-bit words come before the header: version, flags and header size. The verifier starts
  // right after the header.
  const size_t verifier = 12 + headerSize;
  struct Case {
    const char *what;
    size_t at;  // SIZE_MAX: no change
    uint32_t value;
    int16_t status;
  };
  // Unsupported versions and flags give 11, other bad values 9. A header size of 0xFFFFFFF4 plus
  // the 12 bytes before it wraps to 0 in 32 bits, so the sum can't be used unchecked. The flag
  // rows vary 0x24, which is fCryptoAPI 0x04 and fAES 0x20: 0x2C adds 0x08 and 0x34 adds 0x10. The
  // hash size sits at verifier + 36, after a 4-byte salt size, 16 bytes of salt and 16 of
  // verifier.
  const Case cases[] = {
      {"version 3.2", 0, 0x00020003, 0},
      {"version 3.3", 0, 0x00030003, 11},
      {"version 4.3", 0, 0x00030004, 11},
      {"version 2.2", 0, 0x00020002, 11},
      {"header size overflow", 8, 0xFFFFFFF4, 9},
      {"fDocProps set", 12, 0x2C, 11},
      {"fExternal set", 12, 0x34, 11},
      {"fCryptoAPI clear", 12, 0x20, 11},
      {"fAES clear", 12, 0x04, 11},
      {"other flag bits ignored", 12, 0x25, 0},
      {"algorithm 0 is AES-128", 20, 0, 0},
      {"AES-192 with 128 bits", 20, 0x660F, 9},
      {"unknown algorithm", 20, 0x6801, 9},
      {"hash 0 is SHA-1", 24, 0, 0},
      {"unknown hash", 24, 0x8003, 9},
      {"key size", 28, 256, 9},
      {"salt size", verifier, 15, 9},
      {"verifier hash size", verifier + 36, 16, 9},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::string changed = info;
    putLe32(changed, c.at, c.value);
    ScriptedPrompt prompt;
    Decryption d;
    decrypt(withInfo(fixture, changed), kSecret, d);
    EXPECT_EQ(d.status, c.status);
    // The header is judged before anyone is asked for a password, so even the rejected cases leave
    // the prompt alone.
    EXPECT_EQ(prompt.calls(), 0);
  }
}

TEST(O12Decrypt, LargerHeaderMovesOnlyTheVerifier) {
  const std::string fixture = encryptedFixture("standard_aes128.pptx");
  std::string info = compoundStream(fixture, "EncryptionInfo");
  const uint32_t headerSize = static_cast<uint8_t>(info[8]) | static_cast<uint8_t>(info[9]) << 8;
  // Goes in at the old end of the header, so the verifier moves from 12 + headerSize to 24 +
  // headerSize. The size word must grow by the same 12, or the filler would be read as the
  // verifier.
  info.insert(12 + headerSize, 12, '\x7f');
  putLe32(info, 8, headerSize + 12);
  Decryption d;
  decrypt(withInfo(fixture, info), kSecret, d);
  EXPECT_EQ(d.status, 0);
  EXPECT_TRUE(d.plain == plainPackage());
}

TEST(O12Decrypt, TruncatedEncryptionInfoIsMalformed) {
  for (const char *file : {"standard_aes128.pptx", "rc4.pptx", "agile_sha1.pptx"}) {
    const std::string fixture = encryptedFixture(file);
    const std::string info = compoundStream(fixture, "EncryptionInfo");
    // The cuts fall in the version, in the second word and further on, down to the loss of a
    // single last byte. The size_t{} forms give the list one element type, which its deduction
    // needs.
    for (size_t keep : {size_t{0}, size_t{2}, size_t{6}, size_t{20}, size_t{40}, info.size() / 2, info.size() - 1}) {
      SCOPED_TRACE(std::string(file) + " cut to " + std::to_string(keep));
      ScriptedPrompt prompt;
      Decryption d;
      decrypt(withInfo(fixture, info.substr(0, keep)), kSecret, d);
      EXPECT_EQ(d.status, 9);
      EXPECT_EQ(prompt.calls(), 0);
      EXPECT_EQ(d.decrypted, nullptr);
    }
  }
}

TEST(O12Decrypt, MissingStreams) {
  const std::string fixture = encryptedFixture("rc4.pptx");
  const std::string info = compoundStream(fixture, "EncryptionInfo");
  {
    Decryption d;
    decrypt(buildCompoundFile({{"Other", "x"}}), kSecret, d);
    EXPECT_EQ(d.status, IO_ERR_NOTFOUND);
  }
  {
    ScriptedPrompt prompt;
    Decryption d;
    // The info is intact and the password right, so the status can only stem from the absent
    // package stream.
    decrypt(buildCompoundFile({{"EncryptionInfo", info}}), kSecret, d);
    EXPECT_EQ(d.status, IO_ERR_NOTFOUND);
  }
}

// EncryptedPackage of a fixture with its size word and data changed.
std::string withPackage(const std::string &fixture, uint64_t size, size_t keepData) {
  const std::string package = compoundStream(fixture, "EncryptedPackage");
  std::string changed(8, '\0');
  for (int i = 0; i < 8; ++i) changed[i] = static_cast<char>(size >> (8 * i));
  // keepData counts the encrypted bytes after the 8-byte size word. substr clips, so SIZE_MAX
  // keeps them all. The size word is set independently, so it can promise more or less than the
  // data holds.
  changed += package.substr(8, keepData);
  return buildCompoundFile(
      {{"EncryptionInfo", compoundStream(fixture, "EncryptionInfo")}, {"EncryptedPackage", changed}});
}

TEST(O12Decrypt, PackageData) {
  const std::string plain = plainPackage();
  const uint64_t size = plain.size();
  for (const char *file : {"standard_aes128.pptx", "rc4.pptx", "agile_sha1.pptx"}) {
    SCOPED_TRACE(file);
    const std::string fixture = encryptedFixture(file);
    const bool standard = file[0] == 's';
    struct Case {
      const char *what;
      uint64_t size;
      size_t keep;
      int16_t status;
      size_t plainSize;
    };
    // The first case leaves the low 32 bits at the true size, so a reader that dropped the high
    // word would open it as usual. It must fail with 13. A smaller size is no error: 1000 gives
    // the first 1000 bytes, and 0 gives an empty package.
    const Case cases[] = {
        {"4 GiB or more", size | (uint64_t{1} << 32), SIZE_MAX, 13, 0}, {"data ends early", size, size - 600, 9, 0},
        {"data ends in the last block", size, size - 1, 9, 0},          {"nothing but the size", size, 0, 9, 0},
        {"a shorter size cuts the package", 1000, SIZE_MAX, 0, 1000},   {"size 0", 0, SIZE_MAX, 0, 0},
    };
    for (const Case &c : cases) {
      SCOPED_TRACE(c.what);
      if (standard && c.keep == size - 1) continue;  // the view reads whole padded blocks
      Decryption d;
      decrypt(withPackage(fixture, c.size, c.keep), kSecret, d);
      EXPECT_EQ(d.status, c.status);
      if (c.status == 0) {
        EXPECT_TRUE(d.plain == plain.substr(0, c.plainSize)) << d.plain.size();
      } else {
        EXPECT_EQ(d.decrypted, nullptr);
      }
    }
  }
}

// A stream that delivers at most `cap` bytes per read though more follow,
// and a compound file whose EncryptedPackage is such a stream.
struct CappedStream : IOFILE {
  // Owned: cappedClose closes it together with the wrapper.
  HIOFILE inner;
  uint32_t cap;
};

int32_t cappedRead(HIOFILE s, void *buffer, uint32_t count, uint32_t *got) {
  auto *c = static_cast<CappedStream *>(s);
  // Reports success with a short count: asked for 4096 bytes at a cap of 300, it delivers at most
  // 300.
  return c->inner->read(c->inner, buffer, std::min(count, c->cap), got);
}
int32_t cappedClose(HIOFILE s) {
  auto *c = static_cast<CappedStream *>(s);
  // The status is kept in a local because c is gone after the delete.
  const int32_t status = c->inner->close(c->inner);
  delete c;
  return status;
}
int32_t cappedSeek(HIOFILE s, uint32_t whence, int64_t offset) {
  auto *c = static_cast<CappedStream *>(s);
  return c->inner->seek(c->inner, whence, offset);
}
int32_t cappedTell(HIOFILE s, uint32_t *position) {
  auto *c = static_cast<CappedStream *>(s);
  return c->inner->tell(c->inner, position);
}
int32_t cappedInfo(HIOFILE s, uint32_t item, void *out) {
  auto *c = static_cast<CappedStream *>(s);
  return c->inner->getInfo(c->inner, item, out);
}

struct CappedFile : IOFILE {
  // Not owned. The test closes it itself, after the wrapper on its stack has done its work.
  HIOFILE cfb;
  uint32_t cap;
};

int32_t cappedOpenSub(HIOFILE *handle, uint32_t kind, const void *spec, uint32_t flags) {
  if (kind != IO_SUB_CFB_STREAM) return IOOpenSub(handle, kind, spec, flags);
  HIOFILE self = nullptr;
  // The spec is the parent handle's bytes followed by a null-terminated name. memcpy avoids
  // assuming that the untyped pointer is aligned for a handle.
  std::memcpy(&self, spec, sizeof self);
  auto *file = static_cast<CappedFile *>(self);
  const char *name = static_cast<const char *>(spec) + sizeof(HIOFILE);
  std::string inner(sizeof(HIOFILE), '\0');
  // Puts the real compound file's handle where this wrapper's was. Otherwise cfb->openSub would be
  // told that its parent is a CappedFile.
  std::memcpy(&inner[0], &file->cfb, sizeof(HIOFILE));
  inner.append(name, std::strlen(name) + 1);
  HIOFILE stream = nullptr;
  const int32_t status = file->cfb->openSub(&stream, kind, inner.data(), flags);
  // Other streams, EncryptionInfo among them, go back uncapped, so the short reads are met in the
  // package data and not earlier. *handle is written only on success.
  if (status != 0 || std::strcmp(name, "EncryptedPackage") != 0) {
    if (status == 0) *handle = stream;
    return status;
  }
  *handle =
      new CappedStream{{cappedClose, cappedRead, stream->write, cappedSeek, cappedTell, cappedInfo, IOOpenSub, nullptr},
                       stream,
                       file->cap};
  return 0;
}

TEST(O12Decrypt, ShortReadInMidStreamIsMalformed) {
  for (const char *name : {"rc4.pptx", "agile_sha1.pptx"}) {
    SCOPED_TRACE(name);
    HIOFILE source = memoryStream(encryptedFixture(name)), cfb = nullptr;
    ASSERT_EQ(UTCFBOpen(&cfb, source), 0);
    source->close(source);
    // Only openSub is filled in, so the call has to reach the file through that slot alone.
    CappedFile file{{nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, cappedOpenSub, nullptr}, cfb, 300};
    HIOFILE package = nullptr, range = nullptr, decrypted = nullptr;
    const int16_t status = O12InitDecryption(&file, reinterpret_cast<const uint16_t *>(kSecret.c_str()), 6, nullptr,
                                             nullptr, &package, &range, &decrypted);
    // A short count in mid-stream is taken as the end of the data and gives the same 9 as a cut
    // package.
    EXPECT_EQ(status, 9);
    EXPECT_EQ(decrypted, nullptr);
    cfb->close(cfb);
  }
}

TEST(O12Decrypt, EveryFailedAllocationIsCleanedUp) {
  for (const char *file : {"standard_aes128.pptx", "rc4.pptx", "agile_sha1.pptx"}) {
    SCOPED_TRACE(file);
    const std::string bytes = encryptedFixture(file);
    bool succeeded = false;
    uint32_t n = 1;
    // Makes the nth allocation fail, with n rising until a run needs fewer than n and succeeds.
    // The limit of 200 keeps the loop finite if that never happens.
    for (; n < 200 && !succeeded; ++n) {
      SCOPED_TRACE(n);
      const uint64_t live = SYSNativeTestLiveBlocks();
      Decryption d;
      SYSNativeTestFailNth(SYS_NATIVE_FAIL_ANY, n);
      decrypt(bytes, kSecret, d);
      // Switched off before the checks, so that a failure still pending can't hit a later
      // allocation.
      SYSNativeTestFailNth(SYS_NATIVE_FAIL_ANY, 0);
      succeeded = d.status == 0;
      if (!succeeded) {
        // The descriptor reader reports its own failures as malformed.
        EXPECT_TRUE(d.status == 13 || (d.status == 9 && file[0] == 'a')) << d.status;
        EXPECT_EQ(d.decrypted, nullptr);
        // Counted while d still exists, so the failed call must have freed its blocks itself and
        // not left them to d.
        EXPECT_EQ(SYSNativeTestLiveBlocks(), live);
      }
    }
    EXPECT_TRUE(succeeded);
    // n has been raised once more after the successful run, so more than 4 means success at the
    // 4th try or later, with at least three failures behind it.
    EXPECT_GT(n, 4u) << "the allocations were not reached";
  }
}

TEST(O12Decrypt, OptionKeepsTheTemporaryStreamInMemory) {
  UTOptionSet *set = UTCreateOptionSet();
  const uint32_t value = 0x200;
  ASSERT_EQ(UTSetOption(set, UT_OPTION_TEMP_STREAMS, &value, sizeof value), 0);
  UTOptionSet *before = UTSetGlobalOptionSet(set);
  Decryption d;
  decrypt(encryptedFixture("rc4.pptx"), kSecret, d);
  EXPECT_EQ(d.status, 0);
  EXPECT_TRUE(d.plain == plainPackage());
  // The old set goes back before this one is destroyed, or the global setting would be left
  // pointing at a destroyed set.
  UTSetGlobalOptionSet(before);
  UTDestroyOptionSet(set);
}

TEST(O12Decrypt, DeInitWithoutHandles) {
  HIOFILE a = nullptr, b = nullptr, c = nullptr;
  // Two kinds of nothing are accepted: addresses of null handles here, and null addresses in the
  // next call.
  EXPECT_EQ(O12DeInitDecryption(&a, &b, &c), 0);
  EXPECT_EQ(O12DeInitDecryption(nullptr, nullptr, nullptr), 0);
}

}  // namespace
