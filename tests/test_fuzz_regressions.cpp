// Replays every input kept under tests/data/fuzz/<target>/ through the entry
// of that fuzz target (built here without libFuzzer): each once crashed, hung
// or leaked, and must now run clean, under the sanitizers too.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "host_files.h"

#define QV_FUZZ_ENTRY(name) extern "C" int name##_entry(const uint8_t *data, size_t size);
QV_FUZZ_ENTRY(fuzz_docprops)
QV_FUZZ_ENTRY(fuzz_drawing)
QV_FUZZ_ENTRY(fuzz_encryption)
QV_FUZZ_ENTRY(fuzz_package)
QV_FUZZ_ENTRY(fuzz_xml)
QV_FUZZ_ENTRY(fuzz_xmp)
#undef QV_FUZZ_ENTRY

namespace {

namespace fs = std::filesystem;
using Entry = int (*)(const uint8_t *, size_t);

const std::map<std::string, Entry> &entries() {
  static const std::map<std::string, Entry> all = {
      {"fuzz_docprops", fuzz_docprops_entry}, {"fuzz_drawing", fuzz_drawing_entry},
      {"fuzz_encryption", fuzz_encryption_entry}, {"fuzz_package", fuzz_package_entry},
      {"fuzz_xml", fuzz_xml_entry}, {"fuzz_xmp", fuzz_xmp_entry},
  };
  return all;
}

}  // namespace

// A target added to fuzz/ needs its entry here, or its kept inputs would go unreplayed.
TEST(FuzzRegressions, EveryTargetHasAnEntry) {
  std::set<std::string> targets;
  for (const auto &file : fs::directory_iterator(fs::path(QV_SOURCE_DIR) / "fuzz")) {
    const std::string name = file.path().stem().string();
    if (file.path().extension() == ".cpp" && name.rfind("fuzz_", 0) == 0) targets.insert(name);
  }
  for (const std::string &target : targets) EXPECT_TRUE(entries().count(target)) << target;
}

TEST(FuzzRegressions, KeptInputsRunClean) {
  const fs::path root = fs::path(QV_TEST_DATA) / "fuzz";
  if (!fs::is_directory(root)) GTEST_SKIP() << "no kept inputs";
  for (const auto &folder : fs::directory_iterator(root)) {
    const auto entry = entries().find(folder.path().filename().string());
    ASSERT_NE(entry, entries().end()) << "no fuzz target for " << folder.path();
    for (const auto &file : fs::directory_iterator(folder.path())) {
      SCOPED_TRACE(file.path().string());
      std::string bytes;
      ASSERT_TRUE(hostReadFile(file.path().string(), bytes));
      EXPECT_EQ(entry->second(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size()), 0);
    }
  }
}
