// Encrypted packages written by other programs, and qvdump's --password.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "host_files.h"
#include "o12.h"
#include "pkg.h"
#include "support_encrypted.h"
#include "support_paths.h"

namespace {

// A zip archive: a local header first and an end record near the end.
bool looksLikeZip(const std::string &bytes) {
  // A string shorter than four bytes compares unequal, so empty output is turned down here.
  if (bytes.compare(0, 4, "PK\3\4") != 0) return false;
  // The end record has 22 fixed bytes and a comment of up to 65,535, together 65,557. In a file of
  // 100,000 bytes the search starts at 34,443. Shorter files are searched from 0, as the unsigned
  // subtraction would wrap.
  const size_t from = bytes.size() > 65557 ? bytes.size() - 65557 : 0;
  return bytes.find("PK\5\6", from) != std::string::npos;
}

TEST(O12DecryptCorpus, PackagesOfOtherProgramsOpenWithTheirPasswords) {
  struct Case {
    const char *file;
    std::u16string password;
  };
  const Case cases[] = {{"protect.xlsx", u"VelvetSweatshop"},
                        {"protected_agile.docx", u"VelvetSweatshop"},
                        {"protected_sha512.xlsx", u"this is a test"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file);
    std::string file;
    // GTEST_SKIP returns from the test, so the first absent file also ends the loop for those
    // after it.
    if (!hostReadFile(corpusPath(c.file), file)) GTEST_SKIP() << "corpus absent";
    {
      ScriptedPrompt prompt;
      Decryption d;
      decrypt(file, c.password, d);
      ASSERT_EQ(d.status, 0);
      EXPECT_TRUE(looksLikeZip(d.plain)) << d.plain.size() << " bytes";
      PKGPart *root = nullptr;
      EXPECT_EQ(PKGInit(d.decrypted, &root), 0);
      // Releases the part tree while d still holds the stream it was read from.
      PKGDeinit(root);
    }
    {
      // The given password fails, the first call answers "wrong" and the second has nothing left
      // and cancels, which makes 2.
      ScriptedPrompt prompt({u"wrong"});
      Decryption d;
      decrypt(file, u"not it", d);
      EXPECT_EQ(d.status, O12_STATUS_CANCELLED);
      EXPECT_EQ(prompt.calls(), 2);
    }
  }
}

struct Outcome {
  int exitCode;
  std::string out;
};

// Runs the tool through the shell, so callers quote paths and passwords themselves. environment is
// put straight in front of the command and has to end in a space. Error output is merged into out,
// where the tests look for messages.
Outcome qvdump(const std::string &args, const std::string &environment = "") {
  const std::string command = environment + std::string(QVDUMP_PATH) + " " + args + " 2>&1";
  Outcome r{-1, ""};
  FILE *pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return r;
  char chunk[4096];
  size_t n = 0;
  while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) r.out.append(chunk, n);
  // Called after the output has been read to its end, so the tool can't be stuck on a full pipe.
  // It waits for the process and returns a wait status, not the exit code.
  const int status = pclose(pipe);
  // A tool ended by a signal gives -1, so a crash can't pass for the expected exit code 1.
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

TEST(O12DecryptCorpus, QvdumpPassword) {
  const std::string file = testDataPath("encrypted/agile_sha1.pptx");
  const Outcome none = qvdump("'" + file + "'");
  EXPECT_EQ(none.exitCode, 1);
  EXPECT_NE(none.out.find("give its password with --password"), std::string::npos) << none.out;
  const Outcome wrong = qvdump("--password wrong '" + file + "'");
  EXPECT_EQ(wrong.exitCode, 1);
  EXPECT_NE(wrong.out.find("wrong password"), std::string::npos) << wrong.out;
  const Outcome right = qvdump("--password secret '" + file + "'");
  EXPECT_EQ(right.exitCode, 0) << right.out;
  // Decrypted, it reads as the package it was made from.
  EXPECT_EQ(right.out, qvdump("'" + testDataPath("encrypted/plain.pptx") + "'").out);
}

// The runtime finds its modules next to itself only: a copy of the runtime
// in a folder without them cannot read compound files, or cannot decrypt
// with the compound-file module alone, and says so.
TEST(O12DecryptCorpus, QvdumpWithoutTheRuntimeModulesSaysSo) {
  namespace fs = std::filesystem;
  // mkdtemp writes the final name over the X characters, so this has to be a writable array and
  // not a pointer to a literal.
  char pattern[] = "/tmp/qvmoduleXXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path folder = pattern;
  // Copied under the sonames, the names by which the dynamic loader looks the libraries up in
  // LD_LIBRARY_PATH.
  fs::copy_file(QV_UT_PATH, folder / QV_UT_SONAME);
  fs::copy_file(QV_FUT_PATH, folder / QV_FUT_SONAME);
  const std::string file = "--password secret '" + testDataPath("encrypted/agile_sha1.pptx") + "'";
  const std::string environment = "LD_LIBRARY_PATH='" + folder.string() + "' ";
  const Outcome none = qvdump(file, environment);
  // Added only after the first run, so that one finds neither module and the next finds the
  // compound-file module but no crypto module.
  fs::copy_file(fs::path(QV_UT_PATH).parent_path() / "libqv_ut_cfb.so", folder / "libqv_ut_cfb.so");
  const Outcome cfbOnly = qvdump(file, environment);
  // Both results are held in memory by now, so the folder goes before the checks and is not left
  // behind when one fails.
  fs::remove_all(folder);
  EXPECT_EQ(none.exitCode, 1) << none.out;
  EXPECT_NE(none.out.find("compound-file module (libqv_ut_cfb.so) cannot be loaded"), std::string::npos) << none.out;
  EXPECT_EQ(cfbOnly.exitCode, 1) << cfbOnly.out;
  EXPECT_NE(cfbOnly.out.find("crypto module (libqv_ut_crypto.so) cannot be loaded"), std::string::npos) << cfbOnly.out;
  // With the modules in their place the same package opens.
  EXPECT_EQ(qvdump(file).exitCode, 0);
}

TEST(O12DecryptCorpus, QvdumpOpensThemAsPlainPackages) {
  // The last password contains spaces and carries its own single quotes, because it becomes part
  // of a shell command.
  const std::pair<const char *, const char *> cases[] = {{"protect.xlsx", "VelvetSweatshop"},
                                                         {"protected_agile.docx", "VelvetSweatshop"},
                                                         {"protected_sha512.xlsx", "'this is a test'"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.first);
    std::string file;
    if (!hostReadFile(corpusPath(c.first), file)) GTEST_SKIP() << "corpus absent";
    const Outcome run = qvdump(std::string("--password ") + c.second + " '" + corpusPath(c.first) + "'");
    EXPECT_EQ(run.exitCode, 0) << run.out;
  }
}

}  // namespace
