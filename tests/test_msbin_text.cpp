// Text of legacy binary presentation records through the recording host:
// characters and their specials, paragraph and character runs with every
// field, tab stops, fonts, colours by index, spacings in both units, and the
// damaged streams that must neither hang, overflow nor drop what was read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "msbin.h"
#include "support_msbin.h"
#include "support_recorder.h"
#include "support_text.h"

namespace {

using namespace msbin;
using Lines = std::vector<std::string>;

// Builds legacy text records byte by byte, sends them through MSBINOutputTextDataImp and compares
// the host calls, as lines of text, with the expected ones. TextStream and OneRunEach make the
// input, Output runs it, and PlainRun with the constants supplies the lines that a run sends even
// when it states nothing; Cat joins such pieces in sending order. Paragraph attributes go out
// first, then those of the character run, then the characters. The table at the end also covers
// MSBINCreateLegacyDocTextInfoImp and checks status, leaked blocks and fontCount for damaged
// streams.
Lines Cat(std::initializer_list<Lines> parts) {
  Lines out;
  for (const Lines &p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Scheme colour i is 0xC0000i, so that the index shows in the colour sent.
LegacyDocTextInfo Info(uint32_t fontCount = 3) {
  LegacyDocTextInfo info{};
  // The count is the bound for font indexes in a run: with 3 fonts, index 5 is sent as 2.
  info.fontCount = fontCount;
  for (uint32_t i = 0; i < 8; ++i) info.schemeColor[i] = 0xC00000 | i;
  return info;
}

// The id appears in decimal in these lines, so index 2 gives "font 268435458".
std::string Font(uint32_t index) {
  return "font " + std::to_string(0x10000000u | index);
}
std::string Script(uint32_t index, uint32_t kind) {
  return "script " + std::to_string(0x10000000u | index) + " " + std::to_string(kind);
}

// What a paragraph run without fields sends.
const Lines kPlainPara = {"attr 12 1 0 0", "attr 98 2 0 0", "attr 99 2 0 0", "attr 13 0 0 0"};
// Without a position both directions are reset. A run that states one sends only the pair for its
// own side.
const Lines kNoPosition = {"attr 94 0 0 0", "attr 94 1 0 0", "attr 8 11 0 0", "attr 8 10 0 0"};
// The three styles are sent as 0 even when a run states none, so the style of the run before does
// not carry on.
const Lines kNoStyle = {"attr 8 2 0 0", "attr 8 3 0 0", "attr 8 4 0 0"};

// What a character run without fields but the ones given sends.
Lines PlainRun(const std::string &colour = "0xC00001", uint32_t font = 0, uint32_t size = 0,
               const Lines &position = kNoPosition) {
  // Sizes are given in points and sent in twips, so 18 becomes 360. The order in this list is the
  // order of the host calls: colour, scripts, font, size, style, position.
  return Cat({{"colour " + colour, Script(font, 2), Font(font), "attr 9 " + std::to_string(size * 20) + " 0 0"},
              kNoStyle,
              position});
}

// A text stream as a comment's text data holds it: header, characters and
// the style atom inside the text record.
std::string TextStream(const std::u16string &text, const std::string &paraRuns, const std::string &charRuns) {
  // Nothing separates the two kinds of runs in the style atom. The character runs start where the
  // counts of the paragraph runs have covered the text, so those counts must add up or the bytes
  // after them are misread.
  return Atom(kTextWrapper,
              Atom(kTextHeader, U32(0)) + Atom(kTextChars, Units(text)) + Atom(kStyleTextProp, paraRuns + charRuns));
}

// One paragraph run and one character run over the whole text.
std::string OneRunEach(const std::u16string &text, uint32_t paraMasks, const std::string &paraFields,
                       uint16_t charMasks = 0, const std::string &charFields = "") {
  // Runs also cover the paragraph end that closes the text though no character stands for it: "ab"
  // needs a count of 3.
  const auto count = static_cast<uint32_t>(text.size() + 1);
  return TextStream(text, ParagraphRun(count, paraMasks, paraFields), CharacterRun(count, 0, charMasks, charFields));
}

class LegacyText : public RecordingHostTest {
 protected:
  // Each call gets a fresh stream and an emptied host, so one test can call this repeatedly. Only
  // the calls that TextCalls picks out are returned.
  Lines Output(const std::string &bytes, int16_t status = 0) {
    Stream stream(bytes);
    host.clear();
    EXPECT_EQ(MSBINOutputTextDataImp(stream.handle(), &info, host.table(), host.word1(), host.word2()), status);
    return TextCalls(host);
  }
  // A test may replace this before a call; the default has three fonts and eight scheme colours.
  LegacyDocTextInfo info = Info();
};

TEST_F(LegacyText, RunsBeginAtTheirCharacters) {
  // Both paragraphs lie in the same runs of 5 characters, so the attributes go out once and the
  // break does not repeat them.
  const Lines expected = Cat({kPlainPara, PlainRun(), {"chars ab", "break 1", "chars c"}});
  EXPECT_EQ(Output(OneRunEach(u"ab\rc", 0, "")), expected);

  // Runs inside the text: the characters before a run go out before its
  // attributes; a run of no characters is followed at once by the next.
  const std::string runs =
      TextStream(u"abcd", ParagraphRun(5, 0),
                 CharacterRun(2, 0, 0) + CharacterRun(0, 0, 0x2, U16(10)) + CharacterRun(3, 0, 0x2, U16(12)));
  EXPECT_EQ(Output(runs), Cat({kPlainPara,
                               PlainRun(),
                               {"chars ab"},
                               PlainRun("0xC00001", 0, 10),
                               PlainRun("0xC00001", 0, 12),
                               {"chars cd"}}));
}

TEST_F(LegacyText, SpecialCharactersAndEightBitText) {
  // No runs at all: characters only. NUL is dropped without ending a chunk.
  const std::string bytes = Atom(kTextWrapper, Atom(kTextBytes, std::string("a\tb\vc\nd\0e*f \xE9", 13)));
  EXPECT_EQ(Output(bytes),
            (Lines{"chars a", "special 1", "chars b", "special 5", "chars c", "break 1", "chars de*f \\u00E9"}));
}

TEST_F(LegacyText, LongTextGoesOutInChunks) {
  // A bare character atom will do: neither wrapper, header nor style atom is needed for the text
  // to be sent.
  Stream stream(Atom(kTextChars, Units(std::u16string(5000, u'x'))));
  ASSERT_EQ(MSBINOutputTextDataImp(stream.handle(), &info, host.table(), host.word1(), host.word2()), 0);
  std::vector<uint32_t> counts;
  for (const HostCall &c : host.callsOf(HOST_SLOT(HostPutChars))) counts.push_back(c.arg(1));
  // 5000 = 2048 + 2048 + 904, so a chunk holds at most 2048 characters and the rest is sent as a
  // shorter one.
  EXPECT_EQ(counts, (std::vector<uint32_t>{2048, 2048, 904}));
}

TEST_F(LegacyText, ParagraphRunWithEveryField) {
  // Every mask bit through the text direction, each field in its place; only
  // alignment, the spacings and the tab stops reach the host. The second run
  // shows that the first one was read to its end.
  const std::string fields = U16(0x000F) + U16('*') + U16(1) + U16(80) + U32(0xFE0000FF)  // bullet fields
                             + U16(2) + U16(static_cast<uint16_t>(-100)) + U16(50)        // right; -100 mu; 50 %
                             + U16(static_cast<uint16_t>(-30))                            // space after -30 mu
                             + U16(100) + U16(0) + U16(200) + U16(576)                    // margins, tab size
                             + U16(2) + U16(100) + U16(0) + U16(200) + U16(3)             // two tab stops
                             + U16(1) + U16(3) + U16(0);                                  // font align, wrap, direction
  // The counts 3 + 3 make the 6 that the character run covers. The second run's alignment can only
  // come out right if the 22 fields of the first were stepped over exactly.
  const std::string bytes =
      TextStream(u"ab\rcd", ParagraphRun(3, 0x3FFFFF, fields) + ParagraphRun(3, 0x800, U16(1)), CharacterRun(6, 0, 0));
  // Line spacing -100 is 100 * 1440 / 576 = 250 twips, space before 50 % is 50 * 240 / 100 = 120,
  // and space after -30 is 75. Line spacing stands first among the three in the record but is sent
  // after the other two. Alignment 2 stays 2, while the second run's 1 is sent as 3.
  const Lines expected = Cat({{"attr 12 2 0 0", "attr 98 2 120 0", "attr 99 1 75 0", "attr 14 3 250 0", "attr 13 0 0 0",
                               "attr 21 0 0 0", "tab 1 0 250", "tab 4 46 500", "attr 23 0 0 0"},
                              PlainRun(),
                              {"chars ab", "break 1"},
                              {"attr 12 3 0 0", "attr 98 2 0 0", "attr 99 2 0 0", "attr 13 0 0 0"},
                              {"chars cd"}});
  EXPECT_EQ(Output(bytes), expected);
}

TEST_F(LegacyText, CharacterRunWithEveryField) {
  // All style bits, every font, size, an RGB colour, a raised position and the
  // four fields after it; the second run shows that the first was read whole.
  const std::string fields = U16(0x0007)                               // bold, italic, underline
                             + U16(1) + U16(2) + U16(0xFFFF) + U16(1)  // font, East Asian, no ANSI, symbol
                             + U16(18) + U32(0xFE3366CC) + U16(30)     // size, colour, position
                             + U32(7) + U16(2) + U16(2) + U32(0);      // run id, two fonts, extension
  // The counts 1 + 2 cover "ab" and its paragraph end. The second run states only a colour, index
  // 0 of the scheme, which would come out wrong if the first run were read short or long.
  const std::string bytes =
      TextStream(u"ab", ParagraphRun(3, 0), CharacterRun(1, 0xFFFF, 0x7FF, fields) + CharacterRun(2, 0, 0x4, U32(0)));
  // The raised position is a percentage of the size: 30 % of 360 twips is 108. The East Asian font
  // 2 fills scripts 1, 4 and 2, the symbol font 1 fills script 5, and 0xFFFF adds no ANSI font.
  const Lines expected = Cat({kPlainPara,
                              {"colour 0x3366CC", Script(2, 1), Script(2, 4), Script(2, 2), "attr 136 0 0 0",
                               Script(1, 5), Font(1), "attr 9 360 0 0", "attr 8 2 1 0", "attr 8 3 1 0", "attr 8 4 1 0",
                               "attr 94 0 108 0", "attr 8 11 1 0", "chars a"},
                              PlainRun("0xC00000"),
                              {"chars b"}});
  EXPECT_EQ(Output(bytes), expected);
}

TEST_F(LegacyText, TabStopsOfEachKind) {
  // Positions are master units, so 100 is sent as 250 twips and -10 as -25. The kinds 0, 1, 2 and
  // 3 become 1, 3, 2 and 4, the last with 46, the code of the decimal point; the unknown kind 9 is
  // treated like 0.
  const std::string tabs = U16(5) + U16(100) + U16(0) + U16(200) + U16(1) + U16(300) + U16(2) + U16(400) + U16(3) +
                           U16(static_cast<uint16_t>(-10)) + U16(9);
  const Lines lines = Output(OneRunEach(u"a", 0x100000, tabs));
  const Lines expected = {"attr 13 0 0 0", "attr 21 0 0 0", "tab 1 0 250",   "tab 3 0 500",    "tab 2 0 750",
                          "tab 4 46 1000", "tab 1 0 -25",   "attr 23 0 0 0", "colour 0xC00001"};
  // Makes the range taken below valid. It skips the alignment and the two spacings and ends with
  // the colour, so a stray line after the tab stops would show.
  ASSERT_GE(lines.size(), 12u);
  EXPECT_EQ(Lines(lines.begin() + 3, lines.begin() + 12), expected);
}

TEST_F(LegacyText, FontsOfARun) {
  struct Case {
    const char *what;
    // The fields must follow the order of the mask bits: 0x1 font, 0x20 East Asian, 0x40 ANSI,
    // 0x80 symbol. So 0x61 reads three indexes, and the ANSI one then takes the scripts from an
    // East Asian 0.
    uint16_t masks;
    std::string fields;
    Lines fonts;
  } cases[] = {
      {"no font given", 0, "", {Script(0, 2), Font(0)}},
      {"a font", 0x1, U16(2), {Script(2, 2), Font(2)}},
      {"no font written as 0xFFFF", 0x1, U16(0xFFFF), {Script(0, 2), Font(0)}},
      {"beyond the collection", 0x1, U16(5), {Script(2, 2), Font(2)}},
      {"East Asian 0 beside font 0 is none", 0x21, U16(0) + U16(0), {Script(0, 2), Font(0)}},
      {"East Asian 0 beside font 1",
       0x21,
       U16(1) + U16(0),
       {Script(0, 1), Script(0, 4), Script(0, 2), "attr 136 0 0 0", Font(1)}},
      {"ANSI in place of East Asian",
       0x61,
       U16(0) + U16(0) + U16(1),
       {Script(1, 1), Script(1, 4), Script(1, 2), "attr 136 0 0 0", Font(0)}},
      {"symbol", 0x81, U16(1) + U16(2), {Script(1, 2), Script(2, 5), Font(1)}},
      {"no symbol written as 0xFFFF", 0x80, U16(0xFFFF), {Script(0, 2), Font(0)}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const Lines lines = Output(OneRunEach(u"a", 0, "", c.masks, c.fields));
    // Strictly greater, because the element just past the fonts is read as well.
    ASSERT_GT(lines.size(), kPlainPara.size() + 1 + c.fonts.size());
    const auto from = lines.begin() + static_cast<long>(kPlainPara.size()) + 1;  // after the colour
    EXPECT_EQ(Lines(from, from + static_cast<long>(c.fonts.size())), c.fonts);
    // The size has to follow at once, which shows that no further font or script call was made.
    EXPECT_EQ(from[static_cast<long>(c.fonts.size())], "attr 9 0 0 0");
  }
}

TEST_F(LegacyText, ColoursByIndex) {
  struct Case {
    const char *what;
    // Tells a colour that is absent from one whose value is 0: the first takes scheme colour 1,
    // the second scheme index 0.
    bool given;
    // The top byte is the index. 0x07123456 takes scheme colour 7 and ignores the rest, 0x08000006
    // names the slot in its low bits, and 0xFE or 0xFF sends the lower 24 bits as they are.
    uint32_t colour;
    const char *sent;
  } cases[] = {
      {"none: text colour of the scheme", false, 0, "colour 0xC00001"},
      {"scheme index 0", true, 0x00123456, "colour 0xC00000"},
      {"scheme index 7", true, 0x07123456, "colour 0xC00007"},
      {"index 8 names a scheme slot", true, 0x08000006, "colour 0xC00006"},
      {"index 8, slot 77 is the text colour", true, 0x0800004D, "colour 0xC00001"},
      {"own RGB", true, 0xFE336699, "colour 0x336699"},
      {"undefined index keeps its value", true, 0xFF010203, "colour 0x010203"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const Lines lines = Output(OneRunEach(u"a", 0, "", c.given ? 0x4 : 0, c.given ? U32(c.colour) : ""));
    ASSERT_GT(lines.size(), kPlainPara.size());
    EXPECT_EQ(lines[kPlainPara.size()], c.sent);
  }
}

TEST_F(LegacyText, SpacingInBothUnits) {
  // Negative values are master units (576 an inch) sent in twips; the others
  // percentages sent in 240ths of a line.
  struct Case {
    const char *what;
    uint32_t masks;
    // Fields come in mask order, line spacing (0x1000) before space before (0x2000) before space
    // after (0x4000), unlike the order in which they are sent.
    std::string fields;
    // The second number is the unit: 1 twips and 2 lines for the spaces, 3 twips and 4 lines for
    // line spacing. -1 is 2.5 twips and goes out as 2. In the last row 30000 % would be 72000 and
    // -32768 units 81920, so both stop at 65535.
    Lines sent;  // space before, space after, line spacing
  } cases[] = {
      {"space before -30", 0x2000, U16(static_cast<uint16_t>(-30)), {"attr 98 1 75 0", "attr 99 2 0 0"}},
      {"space before 50 %", 0x2000, U16(50), {"attr 98 2 120 0", "attr 99 2 0 0"}},
      {"space after -1", 0x4000, U16(static_cast<uint16_t>(-1)), {"attr 98 2 0 0", "attr 99 1 2 0"}},
      {"space after 100 %", 0x4000, U16(100), {"attr 98 2 0 0", "attr 99 2 240 0"}},
      {"line spacing 100 %", 0x1000, U16(100), {"attr 98 2 0 0", "attr 99 2 0 0", "attr 14 4 240 0"}},
      {"line spacing -100",
       0x1000,
       U16(static_cast<uint16_t>(-100)),
       {"attr 98 2 0 0", "attr 99 2 0 0", "attr 14 3 250 0"}},
      {"line spacing 0 sends none", 0x1000, U16(0), {"attr 98 2 0 0", "attr 99 2 0 0"}},
      {"bullet, colour and space before alone",
       0x2021,
       U16(1) + U32(0) + U16(static_cast<uint16_t>(-30)),
       {"attr 98 1 75 0", "attr 99 2 0 0"}},
      {"beyond 16 bits saturates",
       0x3000,
       U16(30000) + U16(static_cast<uint16_t>(-32768)),
       {"attr 98 1 65535 0", "attr 99 2 0 0", "attr 14 4 65535 0"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const Lines lines = Output(OneRunEach(u"a", c.masks, c.fields));
    ASSERT_GT(lines.size(), c.sent.size() + 2);
    EXPECT_EQ(lines[0], "attr 12 1 0 0");
    EXPECT_EQ(Lines(lines.begin() + 1, lines.begin() + 1 + static_cast<long>(c.sent.size())), c.sent);
    // The next attribute has to come right after the spacings, which proves that a line spacing of
    // 0 sent no call.
    EXPECT_EQ(lines[1 + c.sent.size()], "attr 13 0 0 0");
  }
}

TEST_F(LegacyText, PositionInTwipsOfTheSize) {
  struct Case {
    const char *what;
    // Percent of the run's size, here 18 pt or 360 twips: -25 gives 90 lowered and 30 gives 108
    // raised. A stated 0 counts as raised by nothing and does not send the four resets of an
    // absent position.
    int16_t position;
    Lines sent;
  } cases[] = {
      {"lowered", -25, {"attr 94 1 90 0", "attr 8 10 1 0"}},
      {"raised", 30, {"attr 94 0 108 0", "attr 8 11 1 0"}},
      {"given as 0", 0, {"attr 94 0 0 0", "attr 8 11 1 0"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Mask 0xA states size (0x2) and position (0x8), and the size field comes first. Without a
    // size the percentage would have nothing to work on and give 0.
    const Lines lines = Output(OneRunEach(u"a", 0, "", 0xA, U16(18) + U16(static_cast<uint16_t>(c.position))));
    const Lines expected =
        Cat({kPlainPara, {"colour 0xC00001", Script(0, 2), Font(0), "attr 9 360 0 0"}, kNoStyle, c.sent, {"chars a"}});
    EXPECT_EQ(lines, expected);
  }
}

TEST_F(LegacyText, MissingRecordOrTable) {
  Stream stream(OneRunEach(u"a", 0, ""));
  // The stream is readable in this call and the next, so 15 stands for the missing record or
  // table; a missing stream gives 9.
  EXPECT_EQ(MSBINOutputTextDataImp(stream.handle(), nullptr, host.table(), host.word1(), host.word2()), 15);
  EXPECT_EQ(MSBINOutputTextDataImp(stream.handle(), &info, nullptr, host.word1(), host.word2()), 15);
  EXPECT_EQ(MSBINOutputTextDataImp(nullptr, &info, host.table(), host.word1(), host.word2()), 9);
  EXPECT_TRUE(host.calls().empty());
}

// ---- what damaged streams and out-of-range values used to do ----

using Call = int16_t (*)(HIOFILE, LegacyDocTextInfo *, HostFunctionTable *, HostWord, HostWord);

TEST_F(LegacyText, MendedFaults) {
  const std::string text = OneRunEach(u"ab", 0, "");
  const Lines textLines = Cat({kPlainPara, PlainRun(), {"chars ab"}});
  // Three runs that cover no characters. Their counts never reach the end of the text, so only the
  // end of the bytes can stop the reader; each run still sends its paragraph attributes once.
  const std::string zeroCountRuns = ParagraphRun(0, 0) + ParagraphRun(0, 0) + ParagraphRun(0, 0);
  struct Case {
    const char *fault;
    // Both entry points take the same arguments, so one table can drive the text output and the
    // font table.
    Call call;
    std::string bytes;
    // Goes into the record before the call. With 0 there is no valid index to clamp to, so the run
    // sends neither script nor font lines.
    uint32_t fontCount;
    int16_t status;
    // Lines are compared even for a failing status: a damaged header after good text gives 9, but
    // the text before it has still been sent.
    Lines sent;
    // With 10000 claimed, an atom length of 5000 looks possible although only 3 bytes exist. The
    // reader then has to stop when a read delivers nothing more.
    uint64_t claimed = 0;       // the stream claims this length
    bool seekFails = false;     // the stream cannot be positioned
    bool allocFails = false;    // the text finds no memory
    uint32_t fontsDefined = 0;  // by the create call
  } cases[] = {
      {"tab stops were not skipped, so the fields after them were misread", MSBINOutputTextDataImp,
       TextStream(u"a\rb", ParagraphRun(2, 0x100000, U16(1) + U16(10) + U16(0)) + ParagraphRun(2, 0x800, U16(2)),
                  CharacterRun(4, 0, 0)),
       3, 0,
       Cat({{"attr 12 1 0 0", "attr 98 2 0 0", "attr 99 2 0 0", "attr 13 0 0 0", "attr 21 0 0 0", "tab 1 0 25",
             "attr 23 0 0 0"},
            PlainRun(),
            {"chars a", "break 1", "attr 12 2 0 0", "attr 98 2 0 0", "attr 99 2 0 0", "attr 13 0 0 0", "chars b"}})},
      {"character fields after the position were not skipped", MSBINOutputTextDataImp,
       TextStream(u"ab", ParagraphRun(3, 0),
                  CharacterRun(1, 0, 0x718, U16(0) + U32(1) + U16(3) + U16(3) + U32(2)) +
                      CharacterRun(2, 0, 0x4, U32(0xFE00AA00))),
       3, 0,
       Cat({kPlainPara,
            PlainRun("0xC00001", 0, 0, {"attr 94 0 0 0", "attr 8 11 1 0"}),
            {"chars a"},
            PlainRun("0x00AA00"),
            {"chars b"}})},
      {"colour index 8 with a slot above 7 read past the scheme colours", MSBINOutputTextDataImp,
       OneRunEach(u"a", 0, "", 0x4, U32(0x080000C8)), 3, 0, Cat({kPlainPara, PlainRun("0x0000C8"), {"chars a"}})},
      {"a font index from 0x8000 escaped the clamp", MSBINOutputTextDataImp, OneRunEach(u"a", 0, "", 0x1, U16(0x9000)),
       3, 0, Cat({kPlainPara, PlainRun("0xC00001", 2), {"chars a"}})},
      {"no fonts made every font -1", MSBINOutputTextDataImp, OneRunEach(u"a", 0, "", 0x1, U16(1)), 0, 0,
       Cat({kPlainPara, {"colour 0xC00001", "attr 9 0 0 0"}, kNoStyle, kNoPosition, {"chars a"}})},
      {"paragraph runs of no characters in a cut stream looped for ever", MSBINOutputTextDataImp,
       Atom(kTextChars, Units(u"abcd")) + Atom(kStyleTextProp, zeroCountRuns, 1000), 3, 0,
       Cat({kPlainPara, kPlainPara, kPlainPara, {"chars abcd"}})},
      {"8-bit text past the end of the stream looped for ever",
       MSBINOutputTextDataImp,
       Atom(kTextBytes, "abc", 1000),
       3,
       0,
       {"chars abc"}},
      {"8-bit text from a stream that stops delivering looped for ever",
       MSBINOutputTextDataImp,
       Atom(kTextBytes, "abc", 5000),
       3,
       0,
       {"chars abc"},
       10000},
      {"a length of 0x7FFFFFFF wrapped the allocation size",
       MSBINOutputTextDataImp,
       Atom(kTextChars, Units(u"hi"), 0x7FFFFFFF),
       3,
       0,
       {"chars hi"}},
      {"trailing zeros dropped all the text", MSBINOutputTextDataImp, text + std::string(16, '\0'), 3, 0, textLines},
      {"a damaged header dropped the text before it and returned 0", MSBINOutputTextDataImp,
       text + U16(0) + U16(kTextChars) + U32(0xFFFFFFF0) + Units(u"xyz"), 3, 9, textLines},
      {"a stream that cannot be positioned returned 0", MSBINOutputTextDataImp, text, 3, 9, {}, 0, true},
      {"a text without memory returned 0", MSBINOutputTextDataImp, text, 3, 13, {}, 0, false, true},
      {"negative spacings went out in master units", MSBINOutputTextDataImp,
       OneRunEach(u"a", 0x7000, U16(static_cast<uint16_t>(-576)) + U16(static_cast<uint16_t>(-30)) + U16(0)), 3, 0,
       Cat({{"attr 12 1 0 0", "attr 98 1 75 0", "attr 99 2 0 0", "attr 14 3 1440 0", "attr 13 0 0 0"},
            PlainRun(),
            {"chars a"}})},
      {"a damaged header inside the font collection left the font table open",
       MSBINCreateLegacyDocTextInfoImp,
       Container(kEnvironment, Container(kFontCollection, FontEntity(u"Arial") + U16(0) + U16(kFontEntity) +
                                                              U32(0x80000000) + FontEntity(u"Symbol"))),
       0,
       0,
       {"HostBeginFontTable", "HostDefineFont", "HostEndFontTable"},
       0,
       false,
       false,
       1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.fault);
    Stream stream(c.bytes);
    stream.claimed = c.claimed;
    stream.seekFails = c.seekFails;
    info = Info(c.fontCount);
    host.clear();
    // Counted after the stream is built and before the call, so that a difference afterwards
    // belongs to the call alone.
    const uint64_t live = SYSNativeTestLiveBlocks();
    // Armed as late as possible, so that the first allocation to fail is one made by the call.
    if (c.allocFails) SYSNativeTestFailNth(SYS_NATIVE_FAIL_ALLOC, 1);
    EXPECT_EQ(c.call(stream.handle(), &info, host.table(), host.word1(), host.word2()), c.status);
    // Disarmed before the checks, or a pending failure could hit later allocations or the next
    // row.
    SYSNativeTestFailNth(0, 0);
    // Holds for the failing rows too: whatever the call allocated must be released on each of its
    // ways out.
    EXPECT_EQ(SYSNativeTestLiveBlocks(), live);
    EXPECT_EQ(TextCalls(host), c.sent);
    // Creating the font table writes the number of fonts defined, whereas the text output must
    // leave the count it was given.
    EXPECT_EQ(info.fontCount, c.call == MSBINCreateLegacyDocTextInfoImp ? c.fontsDefined : c.fontCount);
  }
}

}  // namespace
