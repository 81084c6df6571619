// Paragraph and character output through the recording host: attributes of
// runs and paragraphs, colours, fonts, text slices, fields, tab stops,
// spacing, bullets and numbers, and run hyperlinks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "oa12_color.h"
#include "oa12_shape.h"
#include "oa12_text.h"
#include "support_recorder.h"
#include "support_text.h"

namespace {

using Lines = std::vector<std::string>;

// Wraps the markup in a body with exactly one paragraph, so index 0 is the only valid paragraph.
// Put a:pPr first in `inner`, then runs, as the tests do. Tests that need a:bodyPr or several
// paragraphs spell out the whole a:txBody instead.
std::string Para(const std::string &inner) {
  return "<a:txBody><a:p>" + inner + "</a:p></a:txBody>";
}

// Output of paragraph `index` after the recorder is cleared.
Lines Output(TextBodyDoc &d, uint32_t index = 0) {
  // Only the recorded calls are dropped here. Settings made on the host beforehand, such as a
  // failing character buffer or the next reference, still apply, and context state such as
  // listResetMask and nextObjectId carries over from one output to the next. After the return,
  // callsOf() still sees the calls of this paragraph alone.
  d.host().clear();
  Oa12OutputParagraph(&d.para(index), d.context(), &d.context()->hostTable);
  // EXPECT rather than ASSERT, because the ASSERT macros return without a value and so cannot be
  // used in a function that returns Lines.
  EXPECT_TRUE(NoHostViolations(d.host()));
  return TextCalls(d.host());
}

// The lines between two markers (exclusive), or empty.
Lines Between(const Lines &lines, const std::string &from, const std::string &to) {
  Lines out;
  bool inside = false;
  for (const std::string &l : lines) {
    // The test for `to` comes before the push and the test for `from` after it, which keeps both
    // markers out of the result. Only the first section is returned, even when the markers occur
    // again later.
    if (inside && l == to) return out;
    if (inside) out.push_back(l);
    if (l == from) inside = true;
  }
  // Reached when `to` never came. If `from` was seen, everything after it is returned, so a
  // missing end marker shows up as extra lines; if `from` was not seen, the result is empty.
  return inside ? out : Lines{};
}

bool Has(const Lines &lines, const std::string &line) {
  for (const std::string &l : lines) {
    if (l == line) return true;
  }
  return false;
}

// What follows the paragraph attributes (through the right-to-left word).
Lines AfterParaProps(const Lines &lines) {
  for (size_t i = 0; i < lines.size(); ++i) {
    // rfind with position 0 is a starts-with test. The value behind 172 differs between paragraphs
    // (1 for rtl, as the margin test shows), so only the beginning of the line is compared, and
    // the matching line itself is left out.
    if (lines[i].rfind("attr 172 ", 0) == 0) return Lines(lines.begin() + static_cast<long>(i) + 1, lines.end());
  }
  return {};
}

// ---- runs ----

TEST(OutputRuns, EachCharacterAttributeAndItsEnd) {
  TextBodyDoc d(
      Para("<a:r><a:rPr b=\"1\" i=\"1\" u=\"sng\" strike=\"sngStrike\" cap=\"all\" spc=\"-500\" baseline=\"30000\" "
           "sz=\"2000\"/><a:t>x</a:t></a:r>"
           "<a:r><a:rPr b=\"0\" u=\"none\" strike=\"noStrike\" spc=\"100\" baseline=\"-25000\" "
           "sz=\"1000\"/><a:t>y</a:t></a:r>"
           "<a:r><a:rPr baseline=\"0\"><a:noFill/></a:rPr><a:t>z</a:t></a:r>"));
  ASSERT_EQ(d.parse(0), 0);
  const Lines lines = AfterParaProps(Output(d));
  // Sizes come in hundredths of a point and go out in twips: sz 2000 gives 400. Spacing -500 is 5
  // points, sent as the positive amount 100 with kind 2, while 100 gives 20 with kind 1. Baseline
  // 30000 is 30 % of 400, so 120 raised (94 0); -25000 is 25 % of 200, so 50 lowered (94 1). Run y
  // ends only what it had switched on. Its italic is not stated and so is never sent.
  const Lines expected = {
      // x: switched on, sent, switched off
      "attr 8 2 1 0", "attr 8 3 1 0", "attr 8 4 1 0", "attr 8 12 1 0", "attr 8 9 1 0", "ref 62 2 100", "attr 8 11 1 0",
      "attr 94 0 120 0", "colour 0x000000", "attr 9 400 0 0", "chars x", "attr 8 2 0 0", "attr 8 3 0 0", "attr 8 4 0 0",
      "attr 8 12 0 0", "attr 8 9 0 0", "ref 62 1 0", "attr 94 0 0 0", "attr 8 11 0 0",
      // y: given as off
      "attr 8 2 0 0", "attr 8 4 0 0", "attr 8 12 0 0", "attr 8 40 0 0", "ref 62 1 20", "attr 8 10 1 0",
      "attr 94 1 50 0", "colour 0x000000", "attr 9 200 0 0", "chars y", "ref 62 1 0", "attr 94 1 0 0", "attr 8 10 0 0",
      // z: no fill, baseline given as 0
      "attr 8 7 1 0", "attr 8 11 0 0", "attr 8 10 0 0", "colour 0x000000", "chars z", "attr 8 7 0 0"};
  // The whole list is compared, because the order matters as much as the content: a run's
  // attributes come before its text, and their ends come before the next run starts.
  EXPECT_EQ(lines, expected);
}

TEST(OutputRuns, FontsAndScaledSizes) {
  TextBodyDoc d(Para("<a:r><a:t>x</a:t></a:r><a:r><a:t>y</a:t></a:r>"));
  ASSERT_EQ(d.parse(0), 0);
  Oa12CharProps &p = d.run(0, 0).charProps;
  // The second entry is sent as the plain font and again as script 2, the third as script 1, the
  // fourth as script 4 and the fifth as script 5. The sixth, 15, does not appear for this run
  // because its language does not ask for it.
  p.fonts = {0, 11, 12, 13, 14, 15, {}};
  p.fontSize = 480;
  Oa12CharProps &q = d.run(0, 1).charProps;
  q.fonts = {0, 0, 0, 0, 0, 15, {}};
  q.language = 2;  // ja-JP takes the Japanese font for east Asian text
  // The font scale is read from the context's current shape, not from the paragraph: 480 twips at
  // 62500 thousandths of a percent make 300.
  Oa12Shape shape{};
  shape.textBody.textFlags = OA12_TEXT_FONTSCALE;
  shape.textBody.fontScale = 62500;
  Oa12SetCurrentShape(&shape, d.context());
  const Lines lines = Output(d);
  // The document was declared before the shape and outlives it, so the context must not go on
  // pointing at a shape that is about to go out of scope.
  Oa12SetCurrentShape(nullptr, d.context());
  EXPECT_EQ(Between(lines, "colour 0x000000", "chars x"),
            (Lines{"font 11", "script 11 2", "script 12 1", "script 13 4", "script 14 5", "attr 9 300 0 0"}));
  // Entries of 0 send nothing, and a run without its own size sends no attr 9. Only the colour and
  // the one font remain, and 15 goes out as script 1, the place that 12 took in the first run.
  EXPECT_EQ(Between(lines, "chars x", "chars y"), (Lines{"colour 0x000000", "script 15 1"}));
}

TEST(OutputRuns, TextSlicesTabsAndLineBreaks) {
  TextBodyDoc d(Para("<a:r><a:t>a\tb\r\nc\rd</a:t></a:r><a:r><a:t></a:t></a:r><a:br/>"));
  ASSERT_EQ(d.parse(0), 0);
  // The XML reader normalises line ends; put the units in as other callers may hold them.
  Oa12RunText &text = d.run(0, 0).runText;
  // The parsed text is released before its handle and pointer are overwritten; otherwise the old
  // block would be lost. The new block comes from the matching FUT allocator, so it can be
  // released in the same way.
  FUTFreeImp(&text.textHandle, reinterpret_cast<void **>(&text.text));
  const uint16_t units[] = {'a', 9, 'b', 13, 10, 'c', 13, 'd'};
  void *block = nullptr;
  ASSERT_EQ(FUTAllocImp(&text.textHandle, &block, sizeof units), 0);
  // The allocation is counted in bytes (16) but textLength in 16-bit units (8). No zero follows
  // the last unit, so the length alone marks the end of the text.
  std::copy(units, units + 8, static_cast<uint16_t *>(block));
  text.text = static_cast<uint16_t *>(block);
  text.textLength = 8;
  Lines lines = Output(d);
  Lines content;
  // Colour and attribute lines stand between the pieces of text; leaving them out makes the order
  // of text and special characters comparable.
  for (const std::string &l : lines) {
    if (l.rfind("chars", 0) == 0 || l.rfind("special", 0) == 0) content.push_back(l);
  }
  // The tab becomes special 1, and CR LF together become a single special 5. A CR without LF stays
  // inside its slice as an ordinary unit. The run with empty text sends one space, and the last
  // special 5 belongs to a:br.
  EXPECT_EQ(content,
            (Lines{"chars a", "special 1", "chars b", "special 5", "chars c\\u000Dd", "chars  ", "special 5"}));
}

TEST(OutputRuns, LongTextGoesInSlicesOf2048) {
  TextBodyDoc d(Para("<a:r><a:t>" + std::string(5000, 'q') + "</a:t></a:r>"));
  ASSERT_EQ(d.parse(0), 0);
  d.host().clear();
  // Called directly rather than through Output(), because this test needs the raw arguments: the
  // second argument of HostPutChars is the length of the slice, which gives 2048 + 2048 + 904 =
  // 5000.
  Oa12OutputParagraph(&d.para(0), d.context(), &d.context()->hostTable);
  std::vector<uint32_t> slices;
  for (const HostCall &call : d.host().callsOf(HOST_SLOT(HostPutChars))) slices.push_back(call.arg(1));
  EXPECT_EQ(slices, (std::vector<uint32_t>{2048, 2048, 904}));
}

// The date and time types are sent as special characters and ignore the cached text. The slide
// number is written into a buffer obtained from the host, and a type such as footer falls back to
// the text cached in the field.
TEST(OutputRuns, Fields) {
  const struct {
    const char *type;
    Lines content;
  } cases[] = {{"datetime", {"special 9"}},
               {"datetime9", {"special 9", "special 6", "special 10"}},
               {"datetime11", {"special 10"}},
               {"slidenum", {"HostGetCharBuffer", "chars 12"}},
               {"footer", {"chars cached"}}};
  for (const auto &c : cases) {
    TextBodyDoc d(Para(std::string("<a:fld type=\"") + c.type + "\"><a:t>cached</a:t></a:fld>"));
    ASSERT_EQ(d.parse(0), 0);
    // The number must be in the context before output, because it replaces the cached text: "chars
    // 12" is sent, not "chars cached".
    Oa12SetSlideNumber(12, d.context());
    const Lines lines = AfterParaProps(Output(d));
    EXPECT_EQ(Lines(lines.begin() + 1, lines.end()), c.content) << c.type;  // after the colour
  }
  TextBodyDoc noBuffer(Para("<a:fld type=\"slidenum\"/>"));
  ASSERT_EQ(noBuffer.parse(0), 0);
  // This setting survives the clear() inside Output(). With no buffer to write into, the last call
  // must be HostSlot24 with 30, and no characters may follow it.
  noBuffer.host().setCharBufferFails(true);
  const Lines lines = Output(noBuffer);
  EXPECT_EQ(lines.back(), "HostSlot24");
  EXPECT_EQ(noBuffer.host().callsOf(HOST_SLOT(HostSlot24)).at(0).arg(0), 30u);
}

// ---- colours ----

class OutputColours : public ::testing::Test {
 protected:
  void Install(TextBodyDoc &d) {
    // Colour values hold red in the lowest byte, so 0xFF0000 is blue. Three different values are
    // used so that a wrong slot shows up as a wrong colour. The map is a member of the fixture and
    // therefore outlives the documents local to each test, whose contexts are given its address.
    map_.colors[OA12_SLOT_TX1].colorValue = 0x332211;
    map_.colors[OA12_SLOT_HLINK].colorValue = 0xFF0000;
    map_.colors[OA12_SLOT_ACCENT1].colorValue = 0x00AA00;
    Oa12SetColorMap(&map_, d.context());
  }
  Oa12ColorMap map_{};
};

// Text without a stated colour takes tx1 through the colour map.
TEST_F(OutputColours, DefaultTextColourIsTx1) {
  TextBodyDoc d(Para("<a:r><a:t>x</a:t></a:r>"));
  Install(d);
  ASSERT_EQ(d.parse(1), 0);
  EXPECT_TRUE(Has(Output(d), "colour 0x332211"));

  TextBodyDoc noTheme(Para("<a:r><a:t>x</a:t></a:r>"));
  ASSERT_EQ(noTheme.parse(1), 0);
  EXPECT_TRUE(Has(Output(noTheme), "colour 0x000000"));  // nothing answers tx1: black
}

TEST_F(OutputColours, FillKindsAndHyperlinkColour) {
  TextBodyDoc d(Para("<a:r><a:t>s</a:t></a:r><a:r><a:t>p</a:t></a:r><a:r><a:t>g</a:t></a:r><a:r><a:t>h</a:t></a:r>"));
  Install(d);
  ASSERT_EQ(d.parse(0), 0);
  Oa12CharProps &solid = d.run(0, 0).charProps;
  solid.textFill.fillKind = OA12_FILL_SOLID;
  // The scheme bit marks the value as a slot number instead of a colour. Output looks the slot up
  // in the installed map, so accent1 arrives as 0x00AA00.
  solid.textFill.fillColor.colorValue = OA12_COLOR_SCHEME | OA12_SLOT_ACCENT1;
  // A pattern whose block holds a foreground colour.
  Oa12CharProps &pattern = d.run(0, 1).charProps;
  pattern.textFill.fillKind = OA12_FILL_PATTERN;
  pattern.textFill.fillDetail = SYSNativeAlloc(sizeof(Oa12PattFill));
  auto *patt = static_cast<Oa12PattFill *>(SYSNativeLock(pattern.textFill.fillDetail));
  *patt = Oa12PattFill{};
  // The pattern itself cannot be shown in text; its foreground colour 0x0000CC is what output
  // sends as the colour of the run.
  patt->pattPreset = 3;
  patt->fgColor.colorValue = 0x0000CC;
  SYSNativeUnlock(pattern.textFill.fillDetail);
  Oa12CharProps &gradient = d.run(0, 2).charProps;  // a gradient without stops gives no colour
  gradient.textFill.fillKind = OA12_FILL_GRADIENT;
  gradient.textFill.fillDetail = SYSNativeAlloc(sizeof(Oa12GradFill));
  *static_cast<Oa12GradFill *>(SYSNativeLock(gradient.textFill.fillDetail)) = Oa12GradFill{};
  SYSNativeUnlock(gradient.textFill.fillDetail);
  // Only the flag is set and no target is given. That is enough for the hlink colour and the
  // underline, but no record is opened around the run: the last line is the end of the underline,
  // not HostEndRecord.
  d.run(0, 3).charProps.charFlags |= OA12_CHAR_HYPERLINK;
  const Lines lines = Output(d);
  Lines colours;
  for (const std::string &l : lines) {
    if (l.rfind("colour", 0) == 0) colours.push_back(l);
  }
  // One colour line per run, in run order. The gradient run gives black here, not the 0x332211 of
  // tx1.
  EXPECT_EQ(colours, (Lines{"colour 0x00AA00", "colour 0x0000CC", "colour 0x000000", "colour 0xFF0000"}));
  // The linked run is underlined although it states no underline, and switched off again.
  EXPECT_EQ(Between(lines, "chars g", "chars h"), (Lines{"attr 8 4 1 0", "colour 0xFF0000"}));
  EXPECT_EQ(lines.back(), "attr 8 4 0 0");
}

// ---- paragraph attributes ----

TEST(OutputParaProps, MarginsIndentsAndTabs) {
  TextBodyDoc d(
      "<a:txBody><a:p><a:pPr marL=\"457200\" indent=\"-914400\" marR=\"6350\" algn=\"just\" rtl=\"1\"><a:tabLst>"
      "<a:tab pos=\"228600\" algn=\"ctr\"/><a:tab pos=\"914400\" algn=\"dec\"/><a:tab pos=\"1828800\" algn=\"r\"/>"
      "</a:tabLst></a:pPr><a:r><a:t>x</a:t></a:r></a:p>"
      "<a:p><a:pPr marL=\"457200\"><a:tabLst><a:tab pos=\"228600\"/></a:tabLst></a:pPr><a:r><a:t>x</a:t></a:r></a:p>"
      "<a:p><a:pPr marL=\"457200\"/><a:r><a:t>x</a:t></a:r></a:p></a:txBody>");
  ASSERT_EQ(d.parse(), 0);
  // These flags are added to the kind of each stop stated in the XML: left 1 becomes 257, right 2
  // becomes 258, centre 3 becomes 259 and decimal 4 becomes 260. The stop that output adds for the
  // margin stays a bare 1, which tells the two sorts apart in the expected lines.
  Oa12SetTabFlags(0x100, d.context());
  const Lines first = Output(d, 0);
  // Lengths are EMU divided by 635: marL 457200 gives 720 and marR 6350 gives 10. The negative
  // indent is sent as the positive amount 1440 under attr 88, even though it exceeds the margin,
  // while attr 97 2 stays 0. Stops come in ascending order with the margin sorted in at 720,
  // between 360 and 1440. Only the decimal stop carries a character, 46, the full stop.
  const Lines expected = {"attr 12 4 0 0", "attr 97 0 0 720", "attr 97 1 0 10",  "attr 97 2 0 0",  "attr 88 1440 0 0",
                          "attr 98 2 0 0", "attr 99 1 0 0",   "attr 14 4 240 0", "attr 172 1 0 0", "attr 21 0 0 0",
                          "tab 259 0 360", "tab 1 0 720",     "tab 260 46 1440", "tab 258 0 2880", "attr 23 0 0 0"};
  // Only as many lines as are listed are compared; the output of the run follows them.
  EXPECT_EQ(Lines(first.begin(), first.begin() + static_cast<long>(expected.size())), expected);
  // A margin that no stop exceeds is not sent; a margin without stops is the only stop.
  EXPECT_EQ(Between(Output(d, 1), "attr 21 0 0 0", "attr 23 0 0 0"), (Lines{"tab 257 0 360"}));
  EXPECT_EQ(Between(Output(d, 2), "attr 21 0 0 0", "attr 23 0 0 0"), (Lines{"tab 1 0 720"}));
}

// A percentage has the reduction subtracted, 100 - 20 = 80 % of 240, giving 192 with kind 4. A
// length is scaled, 1200 hundredths of a point being 240 twips, of which 80 % is 192 with kind 3.
// The 10 % case tells the two rules apart: subtracting gives 0, scaling would not.
TEST(OutputParaProps, SpacingWithLineSpaceReduction) {
  const struct {
    const char *spacing;
    int32_t reduction;  // lnSpcReduction in thousandths of a percent, -1 none
    Lines expected;
  } cases[] = {
      {"<a:lnSpc><a:spcPct val=\"100000\"/></a:lnSpc>", 20000, {"attr 98 2 0 0", "attr 99 2 0 0", "attr 14 4 192 0"}},
      {"<a:lnSpc><a:spcPts val=\"1200\"/></a:lnSpc>", 20000, {"attr 98 2 0 0", "attr 99 2 0 0", "attr 14 3 192 0"}},
      {"<a:lnSpc><a:spcPts val=\"1200\"/></a:lnSpc>", -1, {"attr 98 2 0 0", "attr 99 2 0 0", "attr 14 3 240 0"}},
      // A share below the reduction is zero, not left out.
      {"<a:lnSpc><a:spcPct val=\"10000\"/></a:lnSpc>", 20000, {"attr 98 2 0 0", "attr 99 2 0 0", "attr 14 4 0 0"}},
      // The largest reduction cannot turn a length negative or overflow it.
      {"<a:lnSpc><a:spcPts val=\"158400\"/></a:lnSpc>", 13200000, {"attr 98 2 0 0", "attr 99 2 0 0", "attr 14 3 0 0"}},
  };
  for (const auto &c : cases) {
    // With -1 no a:bodyPr is written at all, so the parsed flags do not announce a reduction and
    // the length stays 240.
    std::string autofit = c.reduction < 0 ? ""
                                          : "<a:bodyPr><a:normAutofit lnSpcReduction=\"" + std::to_string(c.reduction) +
                                                "\"/></a:bodyPr>";
    TextBodyDoc d("<a:txBody>" + autofit + "<a:p><a:pPr>" + c.spacing +
                  "</a:pPr><a:r><a:t>x</a:t></a:r></a:p></a:txBody>");
    ASSERT_EQ(d.parse(), 0);
    Oa12Shape shape{};
    // Output takes the reduction from the current shape, so what the parser left in the
    // free-standing text body is copied over, both the flags and the value.
    shape.textBody.textFlags = d.text.textFlags;
    shape.textBody.lineSpaceReduction = d.text.lineSpaceReduction;
    Oa12SetCurrentShape(&shape, d.context());
    const Lines lines = Output(d);
    Oa12SetCurrentShape(nullptr, d.context());
    // The first five lines are the alignment, three attr 97 lines and attr 88. The next three are
    // the space before, the space after and the line spacing.
    EXPECT_EQ(Lines(lines.begin() + 5, lines.begin() + 8), c.expected) << c.spacing;
  }
  // Hostile lengths stay within a word.
  TextBodyDoc d(Para("<a:r><a:t>x</a:t></a:r>"));
  ASSERT_EQ(d.parse(0), 0);
  d.para(0).paraLevel.paraProps.spaceBefore = 0x7FFFFFFF;
  Oa12Shape shape{};
  shape.textBody.textFlags = OA12_TEXT_LNSPCRED;
  // A negative reduction would enlarge the length instead of shrinking it. With both values at the
  // edge of 32 bits, the result must stop at 2147483647 and not wrap round to a negative number.
  shape.textBody.lineSpaceReduction = -0x7FFFFFFF;
  Oa12SetCurrentShape(&shape, d.context());
  EXPECT_TRUE(Has(Output(d), "attr 98 1 2147483647 0"));
  Oa12SetCurrentShape(nullptr, d.context());
}

TEST(OutputParaProps, HostileBaselineIsClamped) {
  TextBodyDoc d(Para("<a:r><a:rPr baseline=\"-2147483648\" sz=\"400000\"/><a:t>x</a:t></a:r>"));
  ASSERT_EQ(d.parse(0), 0);
  // sz 400000 is 80000 twips. The expected value is 21474836 thousandths of that, 21474836 * 80 =
  // 1717986880, so the digits of the baseline below a thousandth are cut off before the
  // multiplication. The sign only chooses kind 1.
  EXPECT_TRUE(Has(Output(d), "attr 94 1 1717986880 0"));
  // Set directly in the record to reach values beyond what the XML above gives. INT32_MIN has no
  // positive counterpart in 32 bits and the product is far too large, so the result is held at
  // INT32_MAX.
  d.run(0, 0).charProps.baseline = INT32_MIN;
  d.run(0, 0).charProps.fontSize = INT32_MAX;
  EXPECT_TRUE(Has(Output(d), "attr 94 1 2147483647 0"));
}

TEST(OutputParaProps, EndOfParagraphFontAndSize) {
  TextBodyDoc d(Para("<a:r><a:t>x</a:t></a:r><a:endParaRPr sz=\"1800\"/>"));
  ASSERT_EQ(d.parse(0), 0);
  // Given directly, since the XML names no typefaces. Unlike a run, the end of the paragraph does
  // not repeat the plain font as script 2.
  d.para(0).endCharProps.fonts = {0, 4, 5, 6, 7, 0, {}};
  const Lines lines = Output(d);
  // The end properties come after everything the run sends, with the size first: sz 1800 is 360
  // twips.
  EXPECT_EQ(Lines(lines.end() - 5, lines.end()),
            (Lines{"attr 9 360 0 0", "font 4", "script 5 1", "script 6 4", "script 7 5"}));
}

// ---- bullets and numbers ----

TEST(OutputBullets, EveryNumberingScheme) {
  // prefix, suffix and format by scheme code
  const struct {
    uint32_t scheme;
    const char *prefix, *suffix;
    uint32_t format;
  } known[] = {{1, "(", ")", 0x20002},  {2, "", ")", 0x20002},  {3, "", ".", 0x20002},  {4, "(", ")", 0x10002},
               {5, "", ")", 0x10002},   {6, "", ".", 0x10002},  {9, "", ".", 10},       {11, "(", ")", 1},
               {12, "", ")", 1},        {13, "", ".", 1},       {14, "", "", 1},        {18, "", ".", 21},
               {19, "", "", 21},        {20, "", ".", 21},      {21, "", "", 21},       {22, "", ".", 13},
               {30, "(", ")", 0x20003}, {31, "", ")", 0x20003}, {32, "", ".", 0x20003}, {33, "(", ")", 0x10003},
               {34, "", ")", 0x10003},  {35, "", ".", 0x10003}};
  for (uint32_t scheme = 1; scheme <= 41; ++scheme) {
    std::string prefix, suffix;
    // Schemes missing from the table, 7 and 41 for example, are still output: with format 10 and
    // no text around the number.
    uint32_t format = 10;
    for (const auto &k : known) {
      if (k.scheme == scheme) {
        prefix = k.prefix;
        suffix = k.suffix;
        format = k.format;
      }
    }
    TextBodyDoc d(Para("<a:pPr lvl=\"1\"/><a:r><a:t>x</a:t></a:r>"));
    ASSERT_EQ(d.parse(0), 0);
    Oa12BulletProps &b = d.para(0).paraLevel.paraProps.bullet;
    b.bulletKind = 1;
    b.autoNumScheme = scheme;
    // The low 16 bits are read as a signed number, so 0xFFFE must arrive as -2 and not as 65534.
    b.startAt = 0xFFFE;  // sign-extended into the record
    // Read before output, because output uses this id for the bullet object and then moves the
    // counter on by one.
    const uint32_t id = d.context()->nextObjectId;
    const Lines lines = Output(d);
    Lines inside = Between(lines, "HostBeginRecord", "HostEndRecord");
    Lines expected = {"colour 0x000000"};  // no run colour to follow: black
    if (!prefix.empty()) expected.push_back("chars " + prefix);
    // attr 31 comes after the prefix and before the suffix, so scheme 1 gives "chars (", attr 31,
    // "chars )". Its level is 2 for lvl 1, and the same 2 appears in the record call, in the bit
    // of listResetMask and in attr 93.
    expected.push_back("attr 31 10 2 0");
    if (!suffix.empty()) expected.push_back("chars " + suffix);
    EXPECT_EQ(inside, expected) << scheme;
    const HostCall record = d.host().callsOf(HOST_SLOT(HostSlot83)).at(0);
    const Oa12ListNumberRecord r = record.as<Oa12ListNumberRecord>();
    EXPECT_EQ(record.arg(1), 2u);
    EXPECT_EQ(r.startAt, -2) << scheme;
    EXPECT_EQ(r.autoNumber, 1u);
    EXPECT_EQ(r.numberFormat, format) << scheme;
    EXPECT_EQ(r.bulletObject, id);
    EXPECT_EQ(d.context()->nextObjectId, id + 1);
    EXPECT_EQ(d.context()->listResetMask, 1u << 2);
    // The last value is 1 for a paragraph that has a bullet record; paragraphs without one send 0
    // there.
    EXPECT_TRUE(Has(lines, "attr 93 10 2 1"));
  }
}

TEST(OutputBullets, CharacterBulletTakesTheFirstTextRun) {
  TextBodyDoc d(
      Para("<a:pPr><a:buSzPct val=\"75000\"/><a:buChar char=\"o\"/></a:pPr><a:r><a:t/></a:r>"
           "<a:r><a:rPr sz=\"2400\"><a:latin typeface=\"X\"/></a:rPr><a:t>x</a:t></a:r>"));
  ASSERT_EQ(d.parse(0), 0);
  // Run 0 has an empty a:t and is passed over. Size, colour and font of the bullet must therefore
  // come from run 1, whose sz 2400 is 480 twips.
  Oa12Run &run = d.run(0, 1);
  run.charProps.fonts.latinFont = 21;
  run.charProps.charFlags |= OA12_CHAR_FILL;
  run.charProps.textFill.fillKind = OA12_FILL_SOLID;
  run.charProps.textFill.fillFlags = OA12_FILLF_COLOR;
  run.charProps.textFill.fillColor.colorValue = 0x0000FF;
  Oa12Shape shape{};
  shape.textBody.textFlags = OA12_TEXT_FONTSCALE;
  shape.textBody.fontScale = 50000;
  Oa12SetCurrentShape(&shape, d.context());
  const Lines first = Output(d);
  // Output resolves the bullet's size, colour and font from the run. If it stored them in the
  // paragraph, this second output would apply 75 % or the font scale again or treat the run's
  // values as the bullet's own.
  const Lines second = Output(d);
  Oa12SetCurrentShape(nullptr, d.context());
  // 75 % of 480 twips is 360, then half for the body's font scale.
  EXPECT_EQ(Between(first, "HostBeginRecord", "HostEndRecord"),
            (Lines{"attr 9 180 0 0", "colour 0x0000FF", "font 21", "chars o", "attr 31 10 0 0"}));
  // Output leaves the record as it was: a second output sends the same.
  EXPECT_EQ(Between(second, "HostBeginRecord", "HostEndRecord"), Between(first, "HostBeginRecord", "HostEndRecord"));
  const Oa12BulletProps &b = d.para(0).paraLevel.paraProps.bullet;
  // The top bit marks the size as a share, and the remaining bits hold it in thousandths of a
  // percent. It must still be the share, not the resolved 360 or 180.
  EXPECT_EQ(static_cast<uint32_t>(b.bulletSize), 0x80000000u | 75000u);
  EXPECT_EQ(b.bulletFont, 0u);
  EXPECT_EQ(b.bulletFlags & OA12_BULLET_COLOR, 0u);
  // Output() clears the recorder, so this is the record of the second output. A character bullet
  // leaves the two numbering fields at 0.
  const Oa12ListNumberRecord r = d.host().callsOf(HOST_SLOT(HostSlot83)).at(0).as<Oa12ListNumberRecord>();
  EXPECT_EQ(r.autoNumber, 0u);
  EXPECT_EQ(r.numberFormat, 0u);
}

// A share that no run size resolves is not sent as a size.
TEST(OutputBullets, UnresolvedShareSendsNoSize) {
  // The run states no size, so there is nothing to take 75 % of. With a:buClrTx the colour line is
  // missing as well, and only the character and attr 31 remain.
  TextBodyDoc d(
      Para("<a:pPr><a:buSzPct val=\"75000\"/><a:buClrTx/><a:buChar char=\"o\"/></a:pPr>"
           "<a:r><a:t>x</a:t></a:r>"));
  ASSERT_EQ(d.parse(0), 0);
  EXPECT_EQ(Between(Output(d), "HostBeginRecord", "HostEndRecord"), (Lines{"chars o", "attr 31 10 0 0"}));
}

// A picture bullet is sent as the character U+2022. A paragraph that holds only a line break gets
// no record although it has a:buChar, and a:buNone gets none either; both still send attr 93 with
// a last value of 0. Levels 3 and 1 go out as 4 and 2, whereas the paragraph without lvl uses 0.
TEST(OutputBullets, PictureNoneAndNoText) {
  TextBodyDoc d(
      "<a:txBody><a:p><a:pPr><a:buBlip><a:blip/></a:buBlip></a:pPr><a:r><a:t>x</a:t></a:r></a:p>"
      "<a:p><a:pPr lvl=\"3\"><a:buChar char=\"o\"/></a:pPr><a:br/></a:p>"
      "<a:p><a:pPr lvl=\"1\"><a:buNone/></a:pPr><a:r><a:t>x</a:t></a:r></a:p></a:txBody>");
  ASSERT_EQ(d.parse(0), 0);
  const Lines picture = Output(d, 0);
  EXPECT_EQ(Between(picture, "HostBeginRecord", "HostEndRecord"),
            (Lines{"colour 0x000000", "chars \\u2022", "attr 31 10 0 0"}));
  // Checked before the other paragraphs are output, because the mask lives in the context and is
  // not reset by Output(). Bit 0 belongs to the paragraph without lvl.
  EXPECT_EQ(d.context()->listResetMask, 1u);
  const Lines noText = Output(d, 1);
  EXPECT_FALSE(Has(noText, "HostBeginRecord"));
  EXPECT_TRUE(Has(noText, "attr 93 10 4 0"));
  const Lines none = Output(d, 2);
  EXPECT_FALSE(Has(none, "HostBeginRecord"));
  EXPECT_TRUE(Has(none, "attr 93 10 2 0"));
}

// ---- hyperlinks ----

TEST(OutputLinks, RunHyperlinkBracketsTheRun) {
  TextBodyDoc d(Para("<a:r><a:t>go</a:t></a:r>"));
  ASSERT_EQ(d.parse(0), 0);
  Oa12Hyperlink &link = d.run(0, 0).charProps.hyperlink;
  const std::u16string target = u"http://x/";
  link.linkKind = OA12_LINK_EXTERNAL;
  // The length counts UTF-16 units while the allocation takes bytes, hence the factor 2. No
  // terminating zero is stored, and the block stays locked because output reads through
  // link.target.
  link.targetLength = static_cast<uint32_t>(target.size());
  link.targetHandle = SYSNativeAlloc(target.size() * 2);
  link.target = static_cast<uint16_t *>(SYSNativeLock(link.targetHandle));
  std::copy(target.begin(), target.end(), link.target);
  d.run(0, 0).charProps.charFlags |= OA12_CHAR_HYPERLINK;
  // The reference that the host hands out next. A recognisable value lets the test follow it from
  // the added string to the start of the record, where it appears as argument 1 and again in word
  // 4.
  d.host().setNextReference(0x7777);
  const Lines lines = AfterParaProps(Output(d));
  // The target string is registered and its reference set before the record begins, since the
  // record has to name that reference. The text of the run comes after these five calls, and
  // HostEndRecord closes it as the very last call.
  EXPECT_EQ(Lines(lines.begin(), lines.begin() + 5),
            (Lines{"HostAddString", "HostSetReference", "ref 193 128 1", "ref 194 0 0", "HostBeginRecord"}));
  EXPECT_EQ(lines.back(), "HostEndRecord");
  const HostCall start = d.host().callsOf(HOST_SLOT(HostBeginRecord)).at(0);
  EXPECT_EQ(start.arg(0), 0x8003000Cu);
  EXPECT_EQ(start.arg(1), 0x7777u);
  EXPECT_EQ(start.word(4), 0x7777u);
  EXPECT_EQ(d.host().callsOf(HOST_SLOT(HostEndRecord)).at(0).arg(1), 0xFFFFFFFFu);
}

}  // namespace
