// qvdump over every package of the shared corpus, as a process with a time
// limit: the good packages (the encrypted ones with their published test
// passwords) read to exit 0, the damaged ones end with a reason and status 1,
// and none crashes, hangs or draws a sanitizer report.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int kTimeLimitSeconds = 120;

// Damaged by fuzzing or truncation: their zip directory cannot be read.
const std::set<std::string> kDamaged = {
    "clusterfuzz-testcase-minimized-POIXSLFFuzzer-5471515212382208.pptx",
    "clusterfuzz-testcase-minimized-XLSX2CSVFuzzer-5636439151607808.xlsx",
    "truncated62886.docx",
};

const std::map<std::string, std::string> kPasswords = {
    {"protect.xlsx", "VelvetSweatshop"},
    {"protected_agile.docx", "VelvetSweatshop"},
    {"protected_sha512.xlsx", "this is a test"},
};

std::string quoted(const std::string &text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// The exit status (124 when the time limit ended it, -1 when a signal did) and both output streams.
int qvdump(const fs::path &package, const std::string &password, std::string *output) {
  std::string command = "timeout -s KILL " + std::to_string(kTimeLimitSeconds) + " " + quoted(QVDUMP_PATH);
  if (!password.empty()) command += " --password " + quoted(password);
  command += " " + quoted(package.string()) + " 2>&1";
  FILE *pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  output->clear();
  char buf[4096];
  size_t got = 0;
  while ((got = fread(buf, 1, sizeof buf, pipe)) > 0) output->append(buf, got);
  const int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(CorpusQvdump, EveryPackageReadsOrSaysWhyNot) {
  if (!fs::is_directory(QV_CORPUS)) GTEST_SKIP() << "no corpus at " << QV_CORPUS;
  std::set<std::string> seenDamaged;
  for (const auto &file : fs::directory_iterator(QV_CORPUS)) {
    const std::string name = file.path().filename().string();
    const std::string ext = file.path().extension().string();
    if (ext != ".pptx" && ext != ".xlsx" && ext != ".docx") continue;
    SCOPED_TRACE(name);
    const auto password = kPasswords.find(name);
    std::string out;
    const int status = qvdump(file.path(), password == kPasswords.end() ? "" : password->second, &out);
    EXPECT_EQ(out.find("Sanitizer"), std::string::npos) << out;
    EXPECT_EQ(out.find("runtime error"), std::string::npos) << out;
    if (kDamaged.count(name)) {
      seenDamaged.insert(name);
      EXPECT_EQ(status, 1) << out;
      EXPECT_NE(out.find("cannot open the package: "), std::string::npos) << out;
    } else {
      EXPECT_EQ(status, 0) << out;
    }
  }
  EXPECT_EQ(seenDamaged, kDamaged);
}
