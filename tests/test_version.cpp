/*
 * Checks that the exported version text begins with the library's name and that the qvdump tool
 * prints the same text.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "fut.h"

TEST(Version, TextIsExported) { EXPECT_EQ(std::string(version).rfind("libqv_fut ", 0), 0u); }

TEST(Version, QvdumpPrintsIt) {
  FILE *p = popen(QVDUMP_PATH " --version", "r");
  ASSERT_NE(p, nullptr);
  char line[128] = {};
  ASSERT_NE(fgets(line, sizeof line, p), nullptr);
  EXPECT_EQ(pclose(p), 0);
  EXPECT_EQ(std::string(line), std::string(version) + "\n");
}
