// Every theme and theme-override part of the corpus packages, read with one
// context per package: the parts read, and each typeface they name reaches
// the host once, under an id of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "host_recorder.h"
#include "oa12_context.h"
#include "oa12_tagmaps.h"
#include "oa12_theme.h"
#include "support_xml.h"
#include "support_zip.h"

namespace {

// The theme parts of a zip package (none for anything else).
std::vector<qvtest::ZipPart> ThemeParts(const std::string &path) {
  return qvtest::zipParts(path, "theme/theme", ".xml");
}

TEST(ThemeCorpus, EveryTypefaceIsDefinedOnceWithAnIdOfItsOwn) {
  if (!std::filesystem::is_directory(QV_CORPUS)) GTEST_SKIP() << "no corpus";
  int themes = 0;
  for (const auto &file : std::filesystem::directory_iterator(QV_CORPUS)) {
    const std::vector<qvtest::ZipPart> parts = ThemeParts(file.path().string());
    if (parts.empty()) continue;
    SCOPED_TRACE(file.path().filename().string());
    // The file name only relaxes the checks on status and flags. The font checks after the loop
    // hold for these packages too, whatever their parts contain.
    const bool fuzzed = file.path().filename().string().rfind("clusterfuzz", 0) == 0;
    HostRecorder host;
    Oa12Context context{};
    ASSERT_EQ(Oa12InitFunc(&context, 1, host.table(), host.word1(), host.word2()), 0);
    for (const qvtest::ZipPart &part : parts) {
      SCOPED_TRACE(part.name);
      XmlText xml(part.text);
      ASSERT_EQ(Oa12AddTagMaps(xml.reader()), 0);
      // Each byte of the name becomes one unit, which is right for ASCII names. The string must
      // outlive the parse call that borrows its text.
      const std::u16string name(part.name.begin(), part.name.end());
      const bool isOverride = part.name.find("themeOverride") != std::string::npos;
      const int16_t status =
          isOverride ? Oa12ParseThemeOverride(xml.reader(), reinterpret_cast<const uint16_t *>(name.c_str()), &context)
                     : Oa12ParseTheme(xml.reader(), reinterpret_cast<const uint16_t *>(name.c_str()), &context);
      if (!fuzzed) {
        EXPECT_EQ(status, 0);
        if (!isOverride) {
          // A new record is added at the end, so the last one belongs to the part just read.
          EXPECT_EQ(context.themes[context.themeCount - 1].themeFlags,
                    OA12_THEME_COLORS | OA12_THEME_FONTS | OA12_THEME_FORMATS);
          ++themes;
        }
      }
      // A part that breaks off can leave elements open. The next part shares this context and must
      // start with an empty stack.
      O12TagStackReset(&context.tagStack);
    }
    std::set<std::u16string> names;
    std::set<uint32_t> ids;
    for (const HostCall &call : host.callsOf(HOST_SLOT(HostDefineFont))) {
      // An insert that reports false means that the value was there before, so names and ids are
      // each checked for repeats.
      EXPECT_TRUE(names.insert(call.text()).second) << "defined twice";
      EXPECT_TRUE(ids.insert(call.arg(0)).second) << "id given twice";
      EXPECT_EQ(Oa12FindFontByName(&context, reinterpret_cast<const uint16_t *>(call.text().c_str()),
                                   static_cast<uint32_t>(call.text().size())),
                call.arg(0));
    }
    // Together with the lookups above, equal counts show that the table holds no font that the
    // host was not told about.
    EXPECT_EQ(names.size(), static_cast<size_t>(context.fontCount));
    Oa12DeInit(&context);
  }
  // Without this the test would pass if no package had a theme part that was really checked.
  EXPECT_GT(themes, 0);
}

}  // namespace
