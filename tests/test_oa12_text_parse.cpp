// Text body readers through the real reader: body properties, list styles,
// paragraph properties, bullets and numbering schemes, spacing, tab stops,
// run properties, text content, fields and run hyperlinks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "oa12_parse_ids.h"
#include "oa12_shape.h"
#include "oa12_text.h"
#include "support_text.h"
#include "support_wide.h"
#include "support_zip.h"

namespace {

// Feeds small XML fragments to the text body readers and checks the records they fill. Body and
// Para wrap a fragment in its outer elements, parse runs the reader and returns a status, and
// para, run and runText look into the result. Status 0 means success and 9 means elements nested
// where they may not be. parse(0) starts without defaults, which lets a test see exactly what the
// XML stated; parse(1) fills them in first. Paragraph lengths arrive in EMU and are stored divided
// by 635, as twentieths of a point; font sizes arrive in hundredths of a point and are divided by
// 5.
std::string Body(const std::string &inner) {
  return "<a:txBody>" + inner + "</a:txBody>";
}
std::string Para(const std::string &inner) {
  return Body("<a:p>" + inner + "</a:p>");
}

// ---- body properties ----

TEST(ParseBodyPr, AttributesAndAutofit) {
  TextBodyDoc d(
      Body("<a:bodyPr anchor=\"just\" lIns=\"1000\" bIns=\"-5\" anchorCtr=\"true\" wrap=\"none\" vert=\"vert270\" "
           "rot=\"5400000\" numCol=\"3\" spcFirstLastPara=\"1\">"
           "<a:normAutofit fontScale=\"500\" lnSpcReduction=\"20000\"/><a:scene3d><a:camera/></a:scene3d></a:bodyPr>"));
  ASSERT_EQ(d.parse(), 0);
  const Oa12TextData &t = d.text;
  EXPECT_EQ(t.anchor, 4u);
  EXPECT_EQ(t.leftInset, 1000);
  EXPECT_EQ(t.rightInset, 91440);  // default
  EXPECT_EQ(t.topInset, 45720);
  // Insets keep their EMU value, and a negative one is stored as given.
  EXPECT_EQ(t.bottomInset, -5);
  EXPECT_EQ(t.textDirection, 5u);
  EXPECT_EQ(t.textXfrm.rot, 5400000);
  EXPECT_EQ(t.columnCount, 3u);
  // The stated 500 is raised to the smallest scale, 1000, which is 1 %.
  EXPECT_EQ(t.fontScale, 1000);
  // The reduction is stored on the scale where 240 is a full line: 20 % of 240 is 48.
  EXPECT_EQ(t.lineSpaceReduction, 48);
  // The right and top insets hold defaults but have no bit here, so a later step can tell them
  // from the stated left and bottom ones.
  const uint32_t expected = OA12_TEXT_ANCHOR | OA12_TEXT_ANCHOR_CTR | OA12_TEXT_LINS | OA12_TEXT_BINS |
                            OA12_TEXT_SPC_FIRST_LAST | OA12_TEXT_NOWRAP | OA12_TEXT_FONTSCALE | OA12_TEXT_LNSPCRED |
                            OA12_TEXT_DIRECTION | OA12_TEXT_NUMCOL | OA12_TEXT_EFFECTS | OA12_TEXT_ROTATION;
  EXPECT_EQ(t.textFlags, expected);
  // The rotation is kept both here and in the transform; 5400000 is 90 degrees in units of 1/60000
  // degree.
  EXPECT_EQ(t.bodyRotation, 5400000);
}

TEST(ParseBodyPr, UnknownValuesKeepWhatWasThere) {
  TextBodyDoc withDefaults(Body("<a:bodyPr anchor=\"dist\" numCol=\"1\" vert=\"sideways\"/>"));
  ASSERT_EQ(withDefaults.parse(1), 0);
  // The unknown word "dist" leaves the default anchor in place.
  EXPECT_EQ(withDefaults.text.anchor, 2u);
  // One column and an unknown direction leave no bit behind.
  EXPECT_EQ(withDefaults.text.textFlags, OA12_TEXT_ANCHOR);

  TextBodyDoc bare(Body("<a:bodyPr anchor=\"dist\"/>"));
  ASSERT_EQ(bare.parse(0), 0);
  // Without defaults there is nothing to keep, so the same unknown word leaves zero.
  EXPECT_EQ(bare.text.anchor, 0u);
  EXPECT_EQ(bare.text.leftInset, 0);
}

TEST(ParseBodyPr, HostileRotationsStayWithinATurn) {
  // The element appears twice so that the second rotation meets a body that already holds one.
  // Each value is the largest 32-bit integer, so adding them unreduced would overflow; the result
  // must still lie strictly between minus and plus one full turn.
  TextBodyDoc d(Body("<a:bodyPr rot=\"2147483647\"/><a:bodyPr rot=\"2147483647\"/>"));
  ASSERT_EQ(d.parse(), 0);
  EXPECT_GT(d.text.textXfrm.rot, -OA12_ROT_FULL);
  EXPECT_LT(d.text.textXfrm.rot, OA12_ROT_FULL);
}

// ---- list styles ----

TEST(ParseStyleList, LevelsDefaultsAndMarks) {
  TextBodyDoc d(
      Body("<a:lstStyle><a:defPPr algn=\"dist\" defTabSz=\"-400\"/>"
           "<a:lvl2pPr marL=\"-635\" marR=\"999999999\" indent=\"-999999999\" algn=\"r\" defTabSz=\"914400\">"
           "<a:buChar char=\"-\"/><a:defRPr sz=\"2400\" b=\"1\"/></a:lvl2pPr><a:lvl9pPr/></a:lstStyle>"));
  ASSERT_EQ(d.parse(), 0);
  const Oa12StyleList &l = d.text.listStyle;
  EXPECT_NE(d.text.textFlags & OA12_TEXT_LSTSTYLE, 0u);
  EXPECT_EQ(l.hasLevels, 1);
  EXPECT_EQ(l.levels[0].paraProps.alignment, 1u);
  // The largest 32-bit value, 2147483647, divided by 635 gives 3381864.
  EXPECT_EQ(l.levels[0].paraProps.defaultTab, 3381864);  // negative sizes go to the largest
  // The index is the number in the element name, so a:lvl2pPr fills entry 2; entry 0 belongs to
  // a:defPPr.
  const Oa12ListLevel &two = l.levels[2];
  EXPECT_EQ(two.levelNumber, 2u);
  EXPECT_EQ(two.levelHasProps, 1);
  // -635 converts to -1, and a left margin below zero is raised to 0.
  EXPECT_EQ(two.paraProps.leftMargin, 0);
  // Margins stop at 80640, far below the 1574803 that 999999999 / 635 would give; the indent has
  // the same limit on both sides of zero.
  EXPECT_EQ(two.paraProps.rightMargin, 80640);
  EXPECT_EQ(two.paraProps.firstIndent, -80640);
  EXPECT_EQ(two.paraProps.alignment, 2u);
  EXPECT_EQ(two.paraProps.defaultTab, 1440);
  EXPECT_EQ(two.paraProps.bullet.bulletKind, 3u);
  EXPECT_EQ(two.defCharProps.fontSize, 480);
  // An empty a:lvl9pPr states nothing and so leaves the level unmarked, unlike Oa12InheritStyle,
  // which marks its target even for an empty source.
  EXPECT_EQ(l.levels[9].levelHasProps, 0);
}

TEST(ParseStyleList, NestedLevelIsMalformed) {
  // A level may not open inside another one, whatever its number, so the parse stops with status
  // 9.
  TextBodyDoc d(Body("<a:lstStyle><a:lvl1pPr><a:lvl2pPr/></a:lvl1pPr></a:lstStyle>"));
  EXPECT_EQ(d.parse(), 9);
}

// ---- paragraph properties and bullets ----

TEST(ParsePPr, LevelRtlAndFirstBulletKindWins) {
  TextBodyDoc d(Body(
      "<a:p><a:pPr lvl=\"2\" rtl=\"true\" marL=\"457200\" algn=\"ctr\"><a:buChar char=\"\xE2\x80\xA2x\"/><a:buNone/>"
      "<a:buClrTx/><a:buClr><a:srgbClr val=\"FF0000\"/></a:buClr><a:buSzPct val=\"10\"/><a:buFontTx/></a:pPr></a:p>"
      "<a:p><a:pPr lvl=\"9\"><a:buNone/><a:buChar char=\"o\"/><a:buSzPts val=\"50\"/></a:pPr></a:p>"
      "<a:p><a:pPr><a:buBlip><a:blip/></a:buBlip><a:buSzPts val=\"900000\"/></a:pPr></a:p>"));
  ASSERT_EQ(d.parse(), 0);
  const Oa12ListLevel &first = d.para(0).paraLevel;
  // The attribute counts from 0 and the record from 1, so lvl="2" becomes 3; this leaves 0 free
  // for a paragraph without a valid level.
  EXPECT_EQ(first.levelNumber, 3u);
  EXPECT_NE(first.paraProps.paraFlags & OA12_PARA_RTL, 0u);
  EXPECT_EQ(first.paraProps.leftMargin, 720);
  EXPECT_EQ(first.paraProps.alignment, 3u);
  const Oa12BulletProps &b = first.paraProps.bullet;
  // a:buChar came first, so the a:buNone after it changes nothing.
  EXPECT_EQ(b.bulletKind, 3u);
  // The attribute holds two characters and only the first, the bullet sign, is kept.
  EXPECT_EQ(b.bulletChar, 0x2022);
  // The "follows the text" bits for colour and font stand beside the plain bits; the later a:buClr
  // does not remove the colour one.
  EXPECT_EQ(b.bulletFlags, OA12_BULLET_KIND | OA12_BULLET_COLOR | OA12_BULLET_COLOR_TX | OA12_BULLET_SIZE |
                               OA12_BULLET_FONT | OA12_BULLET_FONT_TX);
  // The high bit marks a percentage. The stated 10 is below the smallest size, so it becomes
  // 25000, which is 25 %.
  EXPECT_EQ(static_cast<uint32_t>(b.bulletSize), 0x80000000u | 25000u);

  const Oa12ListLevel &second = d.para(1).paraLevel;
  EXPECT_EQ(second.levelNumber, 0u);  // lvl outside 0..8
  // Here a:buNone came first and wins over a:buChar; the paragraph's bullet bit below still
  // records that a choice was made, so no outer bullet should fill the gap.
  EXPECT_EQ(second.paraProps.bullet.bulletKind, 0u);
  EXPECT_NE(second.paraProps.paraFlags & OA12_PARA_BULLET, 0u);
  // 50 / 5 is 10, which is raised to the smallest size, 20, or one point.
  EXPECT_EQ(second.paraProps.bullet.bulletSize, 20);

  const Oa12BulletProps &picture = d.para(2).paraLevel.paraProps.bullet;
  // A picture bullet is stored as an ordinary character bullet: the round bullet sign in the font
  // of the text.
  EXPECT_EQ(picture.bulletKind, 3u);
  EXPECT_EQ(picture.bulletChar, 0x2022);
  EXPECT_EQ(picture.bulletFlags & (OA12_BULLET_FONT | OA12_BULLET_FONT_TX), OA12_BULLET_FONT | OA12_BULLET_FONT_TX);
  // 900000 / 5 is 180000, which is cut to the largest size, 80000.
  EXPECT_EQ(picture.bulletSize, 80000);
}

TEST(ParsePPr, EveryNumberingSchemeAndStart) {
  // The order of this table is the test: each scheme's stored number is its position plus one, so
  // an entry moved or inserted here breaks the check below.
  const char *names[] = {
      "alphaLcParenBoth",      "alphaLcParenR",         "alphaLcPeriod",    "alphaUcParenBoth", "alphaUcParenR",
      "alphaUcPeriod",         "arabic1Minus",          "arabic2Minus",     "arabicDbPeriod",   "arabicDbPlain",
      "arabicParenBoth",       "arabicParenR",          "arabicPeriod",     "arabicPlain",      "circleNumDbPlain",
      "circleNumWdBlackPlain", "circleNumWdWhitePlain", "ea1ChsPeriod",     "ea1ChsPlain",      "ea1ChtPeriod",
      "ea1ChtPlain",           "ea1JpnChsDbPeriod",     "ea1JpnKorPeriod",  "ea1JpnKorPlain",   "hebrew2Minus",
      "hindiAlpha1Period",     "hindiAlphaPeriod",      "hindiNumParenR",   "hindiNumPeriod",   "romanLcParenBoth",
      "romanLcParenR",         "romanLcPeriod",         "romanUcParenBoth", "romanUcParenR",    "romanUcPeriod",
      "thaiAlphaParenBoth",    "thaiAlphaParenR",       "thaiAlphaPeriod",  "thaiNumParenBoth", "thaiNumParenR",
      "thaiNumPeriod"};
  std::string xml;
  for (const char *name : names)
    xml += std::string("<a:p><a:pPr><a:buAutoNum type=\"") + name + "\" startAt=\"7\"/></a:pPr></a:p>";
  TextBodyDoc d(Body(xml));
  ASSERT_EQ(d.parse(), 0);
  ASSERT_EQ(d.paraCount(), 41u);
  for (uint32_t i = 0; i < 41; ++i) {
    const Oa12BulletProps &b = d.para(i).paraLevel.paraProps.bullet;
    // Counting from 1 keeps 0 for "no known scheme"; arabicPeriod at index 12 is stored as 13.
    EXPECT_EQ(b.autoNumScheme, i + 1) << names[i];
    EXPECT_EQ(b.bulletKind, 1u) << names[i];
    EXPECT_EQ(b.startAt, 7) << names[i];
  }

  // Start numbers are held within 1 to 32767. An unknown or absent type gives no scheme and no
  // kind, yet the start number is still stored.
  const struct {
    const char *attrs;
    uint32_t scheme, kind;
    uint16_t start;
  } cases[] = {{"type=\"arabicPeriod\" startAt=\"0\"", 13, 1, 1},
               {"type=\"arabicPeriod\" startAt=\"99999\"", 13, 1, 32767},
               {"type=\"klingon\" startAt=\"5\"", 0, 0, 5},
               {"", 0, 0, 1}};
  for (const auto &c : cases) {
    TextBodyDoc one(Para(std::string("<a:pPr><a:buAutoNum ") + c.attrs + "/></a:pPr>"));
    ASSERT_EQ(one.parse(), 0);
    const Oa12ParaProps &p = one.para(0).paraLevel.paraProps;
    EXPECT_EQ(p.bullet.autoNumScheme, c.scheme) << c.attrs;
    EXPECT_EQ(p.bullet.bulletKind, c.kind) << c.attrs;
    EXPECT_EQ(p.bullet.startAt, c.start) << c.attrs;
    EXPECT_EQ((p.bullet.bulletFlags & OA12_BULLET_KIND) != 0, c.kind != 0) << c.attrs;
    // The paragraph is marked as having bullet properties even when the type was unknown and the
    // kind bit is missing.
    EXPECT_NE(p.paraFlags & OA12_PARA_BULLET, 0u) << c.attrs;
  }
}

TEST(ParsePPr, SpacingValues) {
  // Points are divided by 5 and percentages scaled so that 100000 becomes 240, with the high bit
  // set: 150000 gives 360, or 0x168. Both are kept within 0 to 31680 (0x7BC0), and an element
  // without val counts as 12 points or 100 %.
  const struct {
    const char *element;
    uint32_t expected;
  } cases[] = {
      {"<a:spcPts/>", 240},
      {"<a:spcPts val=\"1200\"/>", 240},
      {"<a:spcPts val=\"-1\"/>", 0},
      {"<a:spcPts val=\"999999\"/>", 31680},
      {"<a:spcPct/>", 0x800000F0},
      {"<a:spcPct val=\"150000\"/>", 0x80000168},
      {"<a:spcPct val=\"-5\"/>", 0x80000000},
      {"<a:spcPct val=\"99999999\"/>", 0x80007BC0},
      {"<a:spcPts val=\"100\"/><a:spcPct val=\"100000\"/>", 0x800000F0},  // the last one wins
  };
  for (const auto &c : cases) {
    // The same element goes through line spacing and space before, since both must convert it
    // alike.
    TextBodyDoc d(
        Para(std::string("<a:pPr><a:lnSpc>") + c.element + "</a:lnSpc><a:spcBef>" + c.element + "</a:spcBef></a:pPr>"));
    ASSERT_EQ(d.parse(0), 0) << c.element;
    const Oa12ParaProps &p = d.para(0).paraLevel.paraProps;
    EXPECT_EQ(static_cast<uint32_t>(p.lineSpacing), c.expected) << c.element;
    EXPECT_NE(p.paraFlags & OA12_PARA_LNSPC, 0u);
    // With text absent the reader leaves the outer spacing alone.
    EXPECT_EQ(static_cast<uint32_t>(p.spaceBefore), c.expected) << c.element;
  }
}

TEST(ParsePPr, TabStops) {
  TextBodyDoc d(Para(
      "<a:pPr><a:tabLst><a:tab pos=\"228600\"/><a:tab pos=\"914400\" algn=\"dec\"/><a:tab pos=\"-1270\" algn=\"x\"/>"
      "<a:tab algn=\"r\"/></a:tabLst><a:tabLst><a:tab pos=\"1\"/></a:tabLst></a:pPr>"));
  ASSERT_EQ(d.parse(), 0);
  const Oa12ParaProps &p = d.para(0).paraLevel.paraProps;
  // Four stops means the second a:tabLst neither adds to the first list nor replaces it; the
  // results would be five or one.
  ASSERT_EQ(p.tabStops.count, 4u);
  const auto *stops = static_cast<const Oa12TabStop *>(p.tabStops.items);
  // 228600 / 635 is 360, a quarter of an inch.
  EXPECT_EQ(stops[0].tabPosition, 360);
  EXPECT_EQ(stops[0].tabAlign, 0u);
  EXPECT_EQ(stops[1].tabAlign, 2u);
  EXPECT_EQ(stops[2].tabPosition, -1);
  // An unknown alignment word is stored as 4, which differs from the 0 of a stop that has no algn
  // at all.
  EXPECT_EQ(stops[2].tabAlign, 4u);
  EXPECT_EQ(stops[3].tabAlign, 5u);
  EXPECT_NE(p.paraFlags & OA12_PARA_TABS, 0u);
}

// ---- run properties ----

TEST(ParseRPr, Attributes) {
  // Each row gives the attributes and then the whole expected record, so a value that leaks into
  // another field fails the row. Negative sizes go to the largest size, not the smallest. Spacing
  // -999999 / 5 is cut to -80000, 304 / 5 loses its fraction and gives 60, and baseline -25099 /
  // 100 becomes -250.
  const struct {
    const char *attrs;
    uint32_t flags, style;
    int32_t size, baseline, spacing;
    uint32_t strike, caps, language;
  } cases[] = {
      {"sz=\"1000\"", OA12_CHAR_SIZE, 0, 200, 0, 0, 0, 0, 0},
      {"sz=\"50\"", OA12_CHAR_SIZE, 0, 20, 0, 0, 0, 0, 0},
      {"sz=\"99999999\"", OA12_CHAR_SIZE, 0, 80000, 0, 0, 0, 0, 0},
      {"sz=\"-500\"", OA12_CHAR_SIZE, 0, 80000, 0, 0, 0, 0, 0},
      {"b=\"1\" i=\"true\"", OA12_CHAR_BOLD | OA12_CHAR_ITALIC, OA12_STYLE_BOLD | OA12_STYLE_ITALIC, 0, 0, 0, 0, 0, 0},
      {"b=\"maybe\"", OA12_CHAR_BOLD, 0, 0, 0, 0, 0, 0, 0},
      {"baseline=\"-25099\"", OA12_CHAR_BASELINE, 0, 0, -250, 0, 0, 0, 0},
      {"spc=\"-999999\"", OA12_CHAR_SPACING, 0, 0, 0, -80000, 0, 0, 0},
      {"spc=\"304\"", OA12_CHAR_SPACING, 0, 0, 0, 60, 0, 0, 0},
      {"strike=\"dblStrike\" cap=\"small\"", OA12_CHAR_STRIKE | OA12_CHAR_CAPS, 0, 0, 0, 0, 40, 6, 0},
      {"strike=\"odd\" cap=\"odd\"", OA12_CHAR_STRIKE | OA12_CHAR_CAPS, 0, 0, 0, 0, 0, 0, 0},
      {"u=\"wavyDbl\"", OA12_CHAR_UNDERLINE, OA12_STYLE_UNDERLINE, 0, 0, 0, 0, 0, 0},
      {"u=\"none\"", OA12_CHAR_UNDERLINE, 0, 0, 0, 0, 0, 0, 0},
      {"u=\"squiggle\"", 0, 0, 0, 0, 0, 0, 0, 0},
      {"lang=\"ja-JP\" kern=\"1200\" dirty=\"0\"", 0, 0, 0, 0, 0, 0, 0, 2},
      {"lang=\"en-US\"", 0, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const auto &c : cases) {
    TextBodyDoc d(Para(std::string("<a:r><a:rPr ") + c.attrs + "/><a:t>x</a:t></a:r>"));
    ASSERT_EQ(d.parse(0), 0) << c.attrs;
    const Oa12CharProps &p = d.run(0, 0).charProps;
    // The bits show how unknown words differ: b="maybe", strike="odd" and cap="odd" count as
    // stated and off, whereas u="squiggle" leaves no trace, so an outer underline can still be
    // inherited. A language never sets a bit.
    EXPECT_EQ(p.charFlags, c.flags) << c.attrs;
    EXPECT_EQ(p.charStyle, c.style) << c.attrs;
    EXPECT_EQ(p.fontSize, c.size) << c.attrs;
    EXPECT_EQ(p.baseline, c.baseline) << c.attrs;
    EXPECT_EQ(p.charSpacing, c.spacing) << c.attrs;
    EXPECT_EQ(p.strike, c.strike) << c.attrs;
    EXPECT_EQ(p.caps, c.caps) << c.attrs;
    EXPECT_EQ(p.language, c.language) << c.attrs;
  }
}

TEST(ParseRPr, ChildrenMarkFillsAndEffects) {
  TextBodyDoc d(
      Para("<a:r><a:rPr><a:ln w=\"1\"/><a:noFill/><a:uFill><a:solidFill/></a:uFill></a:rPr><a:t>x</a:t></a:r>"
           "<a:r><a:rPr><a:gradFill><a:gsLst/></a:gradFill></a:rPr><a:t>y</a:t></a:r>"
           "<a:r><a:rPr><a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill></a:rPr><a:t>z</a:t></a:r>"));
  ASSERT_EQ(d.parse(0), 0);
  // No fill bit appears: a:noFill is recorded as a style, and the solid fill inside a:uFill
  // belongs to the underline, not to the text.
  EXPECT_EQ(d.run(0, 0).charProps.charFlags, OA12_CHAR_EFFECTS);
  EXPECT_EQ(d.run(0, 0).charProps.charStyle, OA12_STYLE_NOFILL);
  // A gradient is both a fill and an effect, while the plain solid fill of the third run is only a
  // fill.
  EXPECT_EQ(d.run(0, 1).charProps.charFlags, OA12_CHAR_FILL | OA12_CHAR_EFFECTS);
  EXPECT_EQ(d.run(0, 2).charProps.charFlags, OA12_CHAR_FILL);
  // Effects found on runs are passed up to the paragraph and to the body, so neither needs its
  // runs searched later.
  EXPECT_EQ(d.para(0).hasEffects, 1);
  EXPECT_NE(d.text.textFlags & OA12_TEXT_EFFECTS, 0u);
}

TEST(ParseRPr, NestedRunPropertiesAreMalformed) {
  // a:defRPr holds run properties as a:rPr does, so one inside the other counts as nesting of the
  // same thing.
  TextBodyDoc d(Para("<a:r><a:rPr><a:defRPr/></a:rPr></a:r>"));
  EXPECT_EQ(d.parse(), 9);
}

// ---- runs, text and fields ----

TEST(ParseRuns, TextBreaksAndEmptyRuns) {
  TextBodyDoc d(
      Para("<a:r><a:rPr u=\"sng\"/><a:t></a:t></a:r><a:br><a:rPr sz=\"1200\"/></a:br>"
           "<a:r><a:t>ab</a:t><a:t> c</a:t></a:r><a:endParaRPr sz=\"1400\"/>"));
  ASSERT_EQ(d.parse(0), 0);
  // The empty run and the break each keep their own entry, so run indexes follow the XML.
  ASSERT_EQ(d.para(0).runs.count, 3u);
  EXPECT_EQ(d.run(0, 0).charProps.charStyle & OA12_STYLE_UNDERLINE, 0u);  // an empty run loses its underline
  // Only the style is dropped; the bit stays, so an underline from an outer level does not come
  // back.
  EXPECT_NE(d.run(0, 0).charProps.charFlags & OA12_CHAR_UNDERLINE, 0u);
  EXPECT_EQ(d.run(0, 1).runKind, OA12_RUN_BREAK);
  EXPECT_EQ(d.run(0, 1).charProps.fontSize, 240);
  // Two a:t elements in one run are joined in order, with the leading space of the second kept.
  EXPECT_EQ(narrow(d.runText(0, 2)), "ab c");
  EXPECT_EQ(d.para(0).endCharProps.fontSize, 280);
  EXPECT_EQ(d.para(0).hasText, 1);
}

TEST(ParseRuns, LongTextArrivesWhole) {
  std::string text;
  // The letters repeat every 26 characters, so a piece that is lost, doubled or out of order shows
  // up in the comparison or the length.
  for (int i = 0; i < 1200; ++i) text += static_cast<char>('a' + i % 26);
  TextBodyDoc d(Para("<a:r><a:t>" + text + "</a:t></a:r>"));
  ASSERT_EQ(d.parse(), 0);
  EXPECT_EQ(narrow(d.runText(0, 0)), text);
}

TEST(ParseRuns, OnlyEmptyRunsLeaveTheBodyWithoutText) {
  TextBodyDoc d(Body("<a:p><a:pPr><a:spcBef><a:spcPts val=\"600\"/></a:spcBef></a:pPr><a:r><a:t/></a:r><a:br/></a:p>"));
  ASSERT_EQ(d.parse(), 0);
  EXPECT_EQ(d.text.textFlags & OA12_TEXT_HAS_TEXT, 0u);
  // The first paragraph keeps its 600 / 5 = 120, because the outer spacing is cleared only in a
  // body that has text.
  EXPECT_EQ(d.para(0).paraLevel.paraProps.spaceBefore, 120);
}

TEST(ParseRuns, OuterParagraphSpacingBecomesZero) {
  const std::string three =
      "<a:p><a:pPr><a:spcBef><a:spcPts val=\"600\"/></a:spcBef><a:spcAft><a:spcPts val=\"600\"/></a:spcAft></a:pPr>"
      "<a:r><a:t>x</a:t></a:r></a:p>";
  // Three equal paragraphs separate the cases: the first loses its space before, the last its
  // space after, and the middle one keeps both.
  TextBodyDoc d(Body(three + three + three));
  ASSERT_EQ(d.parse(), 0);
  // Zero is written as a percentage: only the high bit is set.
  EXPECT_EQ(static_cast<uint32_t>(d.para(0).paraLevel.paraProps.spaceBefore), 0x80000000u);
  EXPECT_EQ(d.para(0).paraLevel.paraProps.spaceAfter, 120);
  EXPECT_EQ(d.para(1).paraLevel.paraProps.spaceBefore, 120);
  EXPECT_EQ(static_cast<uint32_t>(d.para(2).paraLevel.paraProps.spaceAfter), 0x80000000u);

  // With spcFirstLastPara set, the outer spacing is honoured and stays at 120.
  TextBodyDoc kept(Body("<a:bodyPr spcFirstLastPara=\"1\"/>" + three));
  ASSERT_EQ(kept.parse(), 0);
  EXPECT_EQ(kept.para(0).paraLevel.paraProps.spaceBefore, 120);

  TextBodyDoc single(Body("<a:p><a:r><a:t>x</a:t></a:r></a:p>"));
  ASSERT_EQ(single.parse(0), 0);
  const Oa12ParaProps &p = single.para(0).paraLevel.paraProps;
  // Both bits are set although the XML states no spacing, so inheritance cannot put an outer value
  // back. A single paragraph is first and last at once and loses both sides.
  EXPECT_EQ(p.paraFlags & (OA12_PARA_SPCBEF | OA12_PARA_SPCAFT), OA12_PARA_SPCBEF | OA12_PARA_SPCAFT);
  EXPECT_EQ(static_cast<uint32_t>(p.spaceBefore), 0x80000000u);
  EXPECT_EQ(static_cast<uint32_t>(p.spaceAfter), 0x80000000u);
}

TEST(ParseRuns, FieldTypes) {
  // Code 0 means no known field. The numbered date types follow the plain one, so datetime with
  // number n is stored as n + 2: datetime13 gives 15.
  const struct {
    const char *type;
    uint32_t code;
  } cases[] = {{"slidenum", 1},    {"datetime", 2},    {"datetime1", 3},   {"datetime2", 4},
               {"datetime3", 5},   {"datetime4", 6},   {"datetime5", 7},   {"datetime6", 8},
               {"datetime7", 9},   {"datetime8", 10},  {"datetime9", 11},  {"datetime10", 12},
               {"datetime11", 13}, {"datetime12", 14}, {"datetime13", 15}, {"footer", 0}};
  for (const auto &c : cases) {
    TextBodyDoc d(Para(std::string("<a:fld id=\"{1}\" type=\"") + c.type +
                       "\"><a:rPr b=\"1\"/><a:pPr algn=\"r\"/><a:t>12</a:t></a:fld>"));
    ASSERT_EQ(d.parse(), 0) << c.type;
    // An unknown type such as "footer" gets code 0 but still keeps its text, as the next check
    // shows.
    EXPECT_EQ(d.run(0, 0).fieldType, c.code) << c.type;
    EXPECT_EQ(narrow(d.runText(0, 0)), "12") << c.type;
    EXPECT_EQ(d.run(0, 0).charProps.charFlags, OA12_CHAR_BOLD) << c.type;  // field runs take no defaults
    EXPECT_EQ(d.para(0).hasText, 1);
    EXPECT_EQ(d.para(0).paraLevel.paraProps.alignment, 1u) << c.type;  // the field's pPr is not the paragraph's
  }
}

// A field without a type keeps its text and run properties, and its pPr stays its own.
TEST(ParseRuns, FieldWithoutTypeIsText) {
  TextBodyDoc d(Para("<a:fld id=\"{1}\"><a:rPr i=\"1\"/><a:pPr algn=\"r\"/><a:t>Page</a:t></a:fld>"));
  ASSERT_EQ(d.parse(), 0);
  ASSERT_EQ(d.para(0).runs.count, 1u);
  EXPECT_EQ(d.run(0, 0).fieldType, 0u);
  EXPECT_EQ(narrow(d.runText(0, 0)), "Page");
  EXPECT_EQ(d.run(0, 0).charProps.charStyle, OA12_STYLE_ITALIC);
  // The field's own a:pPr must not set the paragraph's alignment bit, or it would override the
  // alignment from the list style.
  EXPECT_EQ(d.para(0).paraLevel.paraProps.paraFlags & OA12_PARA_ALIGN, 0u);
  EXPECT_EQ(d.para(0).hasText, 1);
}

TEST(ParseRuns, MisnestingIsStatus9AndKeepsWhatWasRead) {
  // Each entry opens an element inside one of its own kind, or, for a:lnSpc and a:spcBef, inside
  // another spacing element.
  const char *bodies[] = {"<a:p><a:p/></a:p>",
                          "<a:p><a:r><a:r/></a:r></a:p>",
                          "<a:p><a:fld type=\"slidenum\"><a:fld/></a:fld></a:p>",
                          "<a:p><a:pPr><a:pPr/></a:pPr></a:p>",
                          "<a:p><a:pPr><a:lnSpc><a:spcBef/></a:lnSpc></a:pPr></a:p>",
                          "<a:p><a:pPr><a:tabLst><a:tabLst/></a:tabLst></a:pPr></a:p>",
                          "<a:p><a:pPr><a:buClr><a:buClr/></a:buClr></a:pPr></a:p>",
                          "<a:bodyPr><a:bodyPr/></a:bodyPr>",
                          "<a:txBody/>"};
  for (const char *inner : bodies) {
    // A complete paragraph comes before the faulty one, so the test can see that an error leaves
    // earlier results readable.
    TextBodyDoc d(Body(std::string("<a:p><a:r><a:t>kept</a:t></a:r></a:p>") + inner));
    EXPECT_EQ(d.parse(), 9) << inner;
    EXPECT_EQ(narrow(d.runText(0, 0)), "kept") << inner;
  }
}

// ---- run hyperlinks ----

class RunLinks : public ::testing::Test {
 protected:
  void SetUp() override {
    package_ = std::make_unique<SlidePackage>(
        std::vector<qvtest::Rel>{{"rId1", qvtest::relType("hyperlink"), "http://example.com/", true}});
    // A fatal failure in SetUp keeps the test body from running, so the tests may use the slide
    // without checking it again.
    ASSERT_EQ(package_->package.status, 0);
    ASSERT_EQ(package_->slideStatus, 0);
  }
  // The package is a member so that it outlives the documents local to a test, whose context
  // refers to its slide.
  std::unique_ptr<SlidePackage> package_;
};

// An id that the part does not hold drops that run's link and keeps the body.
TEST_F(RunLinks, UnknownIdDropsOnlyTheLink) {
  TextBodyDoc d(
      Para("<a:r><a:rPr><a:hlinkClick r:id=\"rId9\"/></a:rPr><a:t>a</a:t></a:r>"
           "<a:r><a:rPr><a:hlinkClick r:id=\"rId1\"/></a:rPr><a:t>b</a:t></a:r>"));
  // Link ids are looked up in this part while the runs are read, so it has to be set before the
  // parse.
  Oa12SetPkgFile(package_->slide, d.context());
  ASSERT_EQ(d.parse(), 0);
  ASSERT_EQ(d.para(0).runs.count, 2u);
  EXPECT_EQ(d.run(0, 0).charProps.charFlags & OA12_CHAR_HYPERLINK, 0u);
  // The run itself stays and the parse succeeds; only the link is empty, and the next run's valid
  // link is unaffected.
  EXPECT_EQ(d.run(0, 0).charProps.hyperlink.linkKind, OA12_LINK_NONE);
  EXPECT_NE(d.run(0, 1).charProps.charFlags & OA12_CHAR_HYPERLINK, 0u);
  EXPECT_EQ(d.run(0, 1).charProps.hyperlink.linkKind, OA12_LINK_EXTERNAL);
  EXPECT_EQ(narrow(d.runText(0, 1)), "b");
}

// ---- a:txSp ----

TEST(ParseTxSp, BodyOnceAndFirstTransformWins) {
  DrawingMLDoc doc(
      "<a:txSp><a:txBody><a:p><a:r><a:t>one</a:t></a:r></a:p></a:txBody>"
      "<a:txBody><a:p><a:r><a:t>two</a:t></a:r></a:p></a:txBody><a:useSpRect/>"
      "<a:xfrm rot=\"60000\"/></a:txSp>");
  Oa12Shape shape{};
  // The offset is set before the parse to show where the text's transform is taken from.
  shape.xfrm.offX = 77;
  // The parser expects the reader to stand on the opening a:txSp tag, so this must come first.
  ASSERT_TRUE(doc.enter(kOa12TagTxSp));
  ASSERT_EQ(Oa12ParseTXSP(doc.reader(), &shape, doc.context()), 0);
  EXPECT_NE(shape.shapeFlags & OA12_SHAPE_TEXT, 0u);
  // The second a:txBody adds no paragraph to the one already read.
  EXPECT_EQ(shape.textBody.paragraphs.count, 1u);
  // a:useSpRect copies the shape's transform, including the 77; the a:xfrm after it comes too
  // late, so its rotation does not appear.
  EXPECT_EQ(shape.textBody.textXfrm.offX, 77);
  EXPECT_EQ(shape.textBody.textXfrm.rot, 0);
  EXPECT_NE(shape.textBody.textFlags & OA12_TEXT_OWN_XFRM, 0u);
  // The parser must consume everything up to its own end tag, or a caller would carry on in the
  // middle of the element.
  EXPECT_EQ(doc.depth(), 0);
  Oa12DestroyShape(&shape);
}

}  // namespace
