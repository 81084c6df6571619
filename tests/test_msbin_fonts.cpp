// Fonts of a document-level legacy record stream through the recording host,
// and the clearing of the host's record.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "msbin.h"
#include "support_msbin.h"
#include "support_recorder.h"
#include "support_wide.h"

namespace {

using namespace msbin;
using Lines = std::vector<std::string>;

// Feeds hand-built record streams to MSBINCreateLegacyDocTextInfoImp and checks the font calls
// that reach the recording host, together with the fontCount left in the record. Create turns the
// calls into short lines that the tests compare as whole lists, so a missing, extra or misplaced
// call shows. A collection is framed by begin and end, and its fonts are numbered from 0x10000000
// in stream order. The last tests cover missing arguments, a stream that cannot seek, and the
// zeroing done by MSBINDestroyLegacyDocTextInfo.
class LegacyFonts : public RecordingHostTest {
 protected:
  // One line per call: "begin", "define ID NAME", "end".
  Lines Create(const std::string &bytes, int16_t status = 0) {
    Stream stream(bytes);
    // The loop below reads the host's whole record, so calls from an earlier Create have to go
    // first.
    host.clear();
    EXPECT_EQ(MSBINCreateLegacyDocTextInfoImp(stream.handle(), &info, host.table(), host.word1(), host.word2()),
              status);
    Lines lines;
    for (const HostCall &c : host.calls()) {
      if (c.is(HOST_SLOT(HostBeginFontTable))) {
        lines.push_back("begin");
      } else if (c.is(HOST_SLOT(HostEndFontTable))) {
        lines.push_back("end");
      } else if (c.is(HOST_SLOT(HostDefineFont))) {
        char id[16];
        std::snprintf(id, sizeof id, "%08X", c.arg(0));
        EXPECT_EQ(c.arg(1), 1u);
        // The length passed must agree with the characters recorded, which matters for names that
        // were cut.
        EXPECT_EQ(c.arg(3), c.text().size());
        EXPECT_EQ(c.arg(4), HOST_CHARSET_UTF16);
        lines.push_back("define " + std::string(id) + " " + narrow(c.text()));
      } else {
        // A call to another slot is kept under its own name, so it breaks the comparison instead
        // of going unnoticed.
        lines.push_back(hostSlotName(c.slot));
      }
    }
    return lines;
  }
  // Create fills this but does not reset it, so a test that calls Create repeatedly has to clear
  // it between calls.
  LegacyDocTextInfo info{};
};

TEST_F(LegacyFonts, DefinesTheEntitiesOfTheEnvironmentsCollection) {
  const std::u16string longName = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn";  // 40 characters
  // The environment inside the wrapper record, an atom before the collection.
  const std::string bytes =
      Atom(kTextHeader, U32(0)) +
      Atom(kFontWrapper,
           Container(kEnvironment, Atom(0x0FC8, std::string(6, 'x')) +
                                       Container(kFontCollection, FontEntity(u"Arial") + FontEntity(u"Wingdings") +
                                                                      FontEntity(longName)))) +
      Atom(kTextChars, Units(u"not a font"));
  // Names are cut to 31 characters: of the 40 given, the 26 capitals and "a" to "e" remain.
  EXPECT_EQ(Create(bytes), (Lines{"begin", "define 10000000 Arial", "define 10000001 Wingdings",
                                  "define 10000002 " + narrow(longName.substr(0, 31)), "end"}));
  EXPECT_EQ(info.fontCount, 3u);
}

TEST_F(LegacyFonts, OnlyCollectionsOfAnEnvironmentCount) {
  struct Case {
    const char *what;
    // In the damaged row the header claims 0xFFFFFFFF bytes, more than the stream holds. The walk
    // stops there with status 0, and the second environment with B and C is not reached.
    std::string bytes;
    Lines sent;
    // The count is that of the last collection, not a sum: after A and B, then C alone, it is 1.
    uint32_t fontCount;
  } cases[] = {
      {"a collection outside an environment", Container(kFontCollection, FontEntity(u"Arial")), {}, 0},
      {"an entity outside a collection", Container(kEnvironment, FontEntity(u"Arial")), {}, 0},
      {"an empty collection", Container(kEnvironment, Container(kFontCollection, "")), {"begin", "end"}, 0},
      {"two collections, each numbered from 0",
       Container(kEnvironment, Container(kFontCollection, FontEntity(u"A") + FontEntity(u"B")) +
                                   Container(kFontCollection, FontEntity(u"C"))),
       {"begin", "define 10000000 A", "define 10000001 B", "end", "begin", "define 10000000 C", "end"},
       1},
      {"a name cut by its atom",
       Container(kEnvironment, Container(kFontCollection, Atom(kFontEntity, Units(u"Ab")))),
       {"begin", "define 10000000 Ab", "end"},
       1},
      {"a damaged header ends the walk, fonts kept",
       Container(kEnvironment, Container(kFontCollection, FontEntity(u"A"))) + U16(0) + U16(1) + U32(0xFFFFFFFF) +
           Container(kEnvironment, Container(kFontCollection, FontEntity(u"B") + FontEntity(u"C"))),
       {"begin", "define 10000000 A", "end"},
       1},
      {"trailing zeros",
       Container(kEnvironment, Container(kFontCollection, FontEntity(u"A"))) + std::string(32, '\0'),
       {"begin", "define 10000000 A", "end"},
       1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Without this reset, the count of the row before could pass for a result of this one.
    info = LegacyDocTextInfo{};
    EXPECT_EQ(Create(c.bytes), c.sent);
    EXPECT_EQ(info.fontCount, c.fontCount);
  }
}

TEST_F(LegacyFonts, BadArgumentsAndStreams) {
  Stream stream(Container(kEnvironment, Container(kFontCollection, FontEntity(u"A"))));
  // The stream is good here, so 15 can only come from the missing record, and in the next call
  // from the missing table.
  EXPECT_EQ(MSBINCreateLegacyDocTextInfoImp(stream.handle(), nullptr, host.table(), host.word1(), host.word2()), 15);
  EXPECT_EQ(MSBINCreateLegacyDocTextInfoImp(stream.handle(), &info, nullptr, host.word1(), host.word2()), 15);
  EXPECT_EQ(MSBINCreateLegacyDocTextInfoImp(nullptr, &info, host.table(), host.word1(), host.word2()), 9);
  // Set after the argument checks, so that the seek failure is the only cause of the last 9.
  stream.seekFails = true;
  EXPECT_EQ(MSBINCreateLegacyDocTextInfoImp(stream.handle(), &info, host.table(), host.word1(), host.word2()), 9);
  EXPECT_TRUE(host.calls().empty());
  EXPECT_EQ(info.fontCount, 0u);
}

TEST_F(LegacyFonts, DestroyClearsTheRecord) {
  LegacyDocTextInfo filled{};
  filled.fontCount = 4;
  // Non-zero values are needed here, or the comparison with a zeroed record would prove nothing.
  for (uint32_t &c : filled.schemeColor) c = 0xFFFFFF;
  MSBINDestroyLegacyDocTextInfo(&filled);
  const LegacyDocTextInfo zero{};
  EXPECT_EQ(std::memcmp(&filled, &zero, sizeof zero), 0);
  // Null must be accepted; returning from the call is the whole check.
  MSBINDestroyLegacyDocTextInfo(nullptr);
}

}  // namespace
