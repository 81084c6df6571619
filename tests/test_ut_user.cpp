/*
 * Checks the built-in strings, the option sets and the password prompt that a host can configure.
 * The global option set and the file-access provider are shared state, so the tests that install
 * one take it out again at their end; otherwise later checks would meet it. The prompt tests
 * install a provider, call UTGetFileAccess repeatedly and look at the status and the buffer after
 * the calls.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support_wide.h"
#include "ut_str.h"
#include "ut_user.h"

namespace {

TEST(ResourceStrings, ChartDefaultsAndBounds) {
  struct Case {
    uint32_t id;
    const char16_t *text;
  } cases[] = {{UT_STR_CHART_TITLE, u"Chart Title"}, {UT_STR_AXIS_TITLE, u"Axis Title"}, {UT_STR_SERIES, u"Series"}};
  for (const Case &c : cases) {
    uint16_t buffer[256];
    ASSERT_EQ(UTGetWordString(c.id, buffer, 256, 0), 0);
    EXPECT_EQ(_UTwstrcmp(buffer, W(c.text)), 0);
  }
  uint16_t small[4] = {9, 9, 9, 9};
  ASSERT_EQ(UTGetWordString(UT_STR_SERIES, small, 4, 0), 0);
  // Four units hold three characters and the terminator, so "Series" is cut to "Ser"; the explicit
  // count of 4 makes the terminator part of the comparison.
  EXPECT_EQ(U16(small, 4), std::u16string(u"Ser\0", 4));
  // An id without a string and a buffer size of 0 are both refused with 15.
  EXPECT_EQ(UTGetWordString(1, small, 4, 0), 15);
  EXPECT_EQ(UTGetWordString(UT_STR_SERIES, small, 0, 0), 15);
}

TEST(Options, GlobalSetIsTheHostsChoice) {
  // Holds only while no set is installed, so a set left behind by another test would show here.
  EXPECT_EQ(UTGetGlobalOptionSet(), nullptr);
  UTOptionSet *set = UTCreateOptionSet();
  const uint32_t keepInMemory = 0x200;
  ASSERT_EQ(UTSetOption(set, UT_OPTION_TEMP_STREAMS, &keepInMemory, sizeof keepInMemory), 0);
  EXPECT_EQ(UTSetGlobalOptionSet(set), nullptr);
  EXPECT_EQ(UTGetGlobalOptionSet(), set);

  // size goes in as the room in bytes and comes back as the size of the value.
  uint32_t value = 0, size = 4;
  EXPECT_EQ(UTGetOption(UTGetGlobalOptionSet(), UT_OPTION_TEMP_STREAMS, &value, &size), 0);
  EXPECT_EQ(value, 0x200u);
  EXPECT_EQ(size, 4u);

  value = 0;
  size = 4;
  EXPECT_EQ(UTGetOption(set, 1, &value, &size), 1);  // unknown option: nothing written
  EXPECT_EQ(value, 0u);
  uint16_t tooSmall = 0;
  size = 2;
  // Four bytes do not fit in two: the call gives 16, leaves the target alone and raises size to
  // the 4 bytes needed.
  EXPECT_EQ(UTGetOption(set, UT_OPTION_TEMP_STREAMS, &tooSmall, &size), 16);
  EXPECT_EQ(tooSmall, 0);
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(UTGetOption(nullptr, 1, &value, &size), 15);

  UTDestroyOptionSet(set);  // also uninstalls it
  EXPECT_EQ(UTGetGlobalOptionSet(), nullptr);
}

// State of the scripted provider: next walks through answers, and infos keeps the accessInfo
// pointer of each call.
struct Script {
  std::vector<std::u16string> answers;
  size_t next = 0;
  std::vector<void *> infos;
};

// Gives one answer per call and cancels when they run out. size is in bytes, 512 for 256 units,
// hence size / 2 for the copy.
uint16_t scripted(void *data, uint32_t mode, void *accessInfo, uint16_t *buffer, uint32_t size, void *) {
  Script *s = static_cast<Script *>(data);
  EXPECT_EQ(mode, 1u);
  EXPECT_EQ(size, 512u);
  EXPECT_EQ(buffer[0], 0);  // cleared before the provider runs
  // Recorded before the check for remaining answers, so two answers and a cancel leave three
  // entries.
  s->infos.push_back(accessInfo);
  if (s->next == s->answers.size()) return UT_ACCESS_CANCELLED;
  _UTwstrlcpy(buffer, W(s->answers[s->next++]), size / 2);
  return UT_ACCESS_ENTERED;
}

TEST(PasswordPrompt, ProviderAnswersThenCancels) {
  uint16_t buffer[256];
  int info = 0;
  EXPECT_EQ(UTGetFileAccess(1, &info, buffer, sizeof buffer, nullptr), UT_ACCESS_CANCELLED);  // no provider

  Script script;
  script.answers = {u"wrong", u"Secret"};
  UTSetFileAccessProvider(scripted, &script);
  EXPECT_EQ(UTGetFileAccess(1, &info, buffer, sizeof buffer, nullptr), UT_ACCESS_ENTERED);
  EXPECT_EQ(_UTwstrcmp(buffer, W(u"wrong")), 0);
  EXPECT_EQ(UTGetFileAccess(1, &info, buffer, sizeof buffer, nullptr), UT_ACCESS_ENTERED);
  EXPECT_EQ(UTwstrnlen(buffer, 256), 6u);
  EXPECT_EQ(UTGetFileAccess(1, &info, buffer, sizeof buffer, nullptr), UT_ACCESS_CANCELLED);
  // A cancelled prompt leaves an empty string, not the previous answer.
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(script.infos, std::vector<void *>(3, &info));
  // The provider works on the local script, so it has to be removed before script goes out of
  // scope.
  UTSetFileAccessProvider(nullptr, nullptr);
  EXPECT_EQ(UTGetFileAccess(1, &info, buffer, sizeof buffer, nullptr), UT_ACCESS_CANCELLED);
  EXPECT_EQ(UTGetFileAccess(1, &info, nullptr, 512, nullptr), 15);
}

}  // namespace

namespace {

TEST(PasswordPrompt, AnswerOnceProviderConvertsUtf8AndThenCancels) {
  struct Case {
    const char *password;
    std::u16string expected;
  } cases[] = {
      {"this is a test", u"this is a test"},
      {"p\xc3\xa4ss", u"p\u00e4ss"},
      {"\xf0\x9f\x94\x91k", u"\U0001F511k"},  // surrogate pair
      {"bad\xff", u"bad\uFFFD"},
      {"", u""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.password);
    // Each case needs a fresh answer, since the provider hands one out once and cancels the next
    // call.
    UTPasswordAnswer answer{c.password, 0};
    UTSetFileAccessProvider(UTAnswerPasswordOnce, &answer);
    uint16_t buffer[256];
    // An empty password still counts as entered; only the null one further down cancels at once.
    ASSERT_EQ(UTGetFileAccess(1, nullptr, buffer, sizeof buffer, nullptr), UT_ACCESS_ENTERED);
    EXPECT_EQ(U16(buffer, UTwstrnlen(buffer, 256)), c.expected);
    EXPECT_EQ(UTGetFileAccess(1, nullptr, buffer, sizeof buffer, nullptr), UT_ACCESS_CANCELLED);
  }
  UTPasswordAnswer none{nullptr, 0};
  UTSetFileAccessProvider(UTAnswerPasswordOnce, &none);
  uint16_t buffer[256];
  EXPECT_EQ(UTGetFileAccess(1, nullptr, buffer, sizeof buffer, nullptr), UT_ACCESS_CANCELLED);
  // A password longer than the buffer is cut, and the buffer stays terminated.
  const std::string longPassword(600, 'x');
  UTPasswordAnswer longAnswer{longPassword.c_str(), 0};
  UTSetFileAccessProvider(UTAnswerPasswordOnce, &longAnswer);
  EXPECT_EQ(UTGetFileAccess(1, nullptr, buffer, sizeof buffer, nullptr), UT_ACCESS_ENTERED);
  // 256 units hold 255 characters and the terminator, so the 600 characters are cut to 255.
  EXPECT_EQ(UTwstrnlen(buffer, 256), 255u);
  UTSetFileAccessProvider(nullptr, nullptr);
}

}  // namespace
