#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "support_zip.h"

namespace {

// Runs qvdump on a file holding the bytes; the exit status and what it printed on both streams.
int qvdump(const std::string &bytes, std::string *output) {
  char path[] = "/tmp/qvdump-pkg-XXXXXX";
  int fd = mkstemp(path);
  if (fd < 0) return -1;
  close(fd);
  std::ofstream(path, std::ios::binary) << bytes;
  FILE *p = popen((std::string(QVDUMP_PATH) + " " + path + " 2>&1").c_str(), "r");
  output->clear();
  char buf[512];
  while (p && fgets(buf, sizeof buf, p)) *output += buf;
  int status = p ? pclose(p) : -1;
  unlink(path);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(PkgQvdump, SaysWhyAPackageCannotBeOpened) {
  const std::string good = qvtest::minimalPackage();
  std::string compound("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  compound.resize(2048, '\0');
  std::string encrypted = compound;
  const char16_t name[] = u"EncryptedPackage";
  for (size_t i = 0; name[i]; ++i) encrypted[1024 + 2 * i] = static_cast<char>(name[i]);
  std::string rels = qvtest::relsXml({{"rId1", "officeDocument", "word/document.xml"}});
  struct Case {
    std::string bytes;
    const char *reason;
  } cases[] = {
      {"plain text", "not a zip package"},
      {good.substr(0, good.size() / 2), "damaged (its directory cannot be read)"},
      {qvtest::ZipBuilder().add("word/document.xml", "<d/>").finish(), "no package relationships"},
      {qvtest::ZipBuilder().add("_rels/.rels", rels.substr(0, 100)).finish(),
       "relationships (_rels/.rels) are damaged"},
      {encrypted, "encrypted"},
      {compound, "compound file"},
  };
  for (const Case &c : cases) {
    std::string out;
    EXPECT_EQ(qvdump(c.bytes, &out), 1) << c.reason;
    EXPECT_NE(out.find("cannot open the package: "), std::string::npos) << out;
    EXPECT_NE(out.find(c.reason), std::string::npos) << out;
  }
  std::string out;
  EXPECT_EQ(qvdump(good, &out), 0) << out;
}
