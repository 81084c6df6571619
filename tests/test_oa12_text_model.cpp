// Text body records: defaults, inheritance between levels, list growth and
// teardown.
#include <gtest/gtest.h>

#include "oa12_context.h"
#include "oa12_text.h"
#include "support_recorder.h"
#include "support_text.h"
#include "ut_mem.h"

namespace {

// Checks the records behind a text body: the defaults a character or paragraph record gets, what
// it takes over from an outer level, and how lists grow, fail to grow and are freed. Bits in
// charFlags and paraFlags say which values are stated, while the values sit in fields beside them.
// Theme and built-in defaults fill fields but leave the bits clear, so inheritance, which runs
// after the defaults, can still replace them. Tests that hang local objects on the fixture's
// context detach them before they return.
class TextModel : public RecordingContextTest {};

TEST_F(TextModel, DefaultsWithoutShapeOrThemeSetSizeAndTextColour) {
  Oa12CharProps p{};
  // 42 is a seed: with no theme to supply a font, the default step must leave this field as it
  // found it instead of clearing it.
  p.fonts.latinFont = 42;
  Oa12SetDefaultCharProps(&p, &context);
  // 360 is 18 points in twentieths of a point.
  EXPECT_EQ(p.fontSize, 360);
  EXPECT_EQ(p.fonts.latinFont, 42u);
  // A default is not a stated value, so it sets no bit; a set bit would stop inheritance from
  // replacing it.
  EXPECT_EQ(p.charFlags, 0u);
  // tx1 as a solid fill without its presence bit: the output resolves it, a stated fill replaces it.
  EXPECT_EQ(p.textFill.fillKind, static_cast<uint32_t>(OA12_FILL_SOLID));
  EXPECT_EQ(p.textFill.fillColor.colorValue, 0x8000000Fu);

  Oa12ParaProps para{};
  Oa12SetDefaultParaProps(&para);
  EXPECT_EQ(para.alignment, 1u);
  EXPECT_EQ(para.defaultTab, 1440);
  // The high bit marks a percentage and 240 stands for 100 %, so this is single line spacing.
  EXPECT_EQ(static_cast<uint32_t>(para.lineSpacing), 0x800000F0u);
  EXPECT_EQ(para.paraFlags, 0u);
  Oa12DestroyCharProps(&p);
}

TEST_F(TextModel, ShapeFontReferenceGivesFontsAndAFixedColour) {
  Oa12Shape shape{};
  shape.shapeFlags = OA12_SHAPE_FONTREF;
  shape.fontRef.latinFont = 7;
  shape.fontRef.symFont = 9;
  shape.fontRef.fontRefFlags = OA12_FONTREF_COLOR;
  shape.fontRef.fontColor.colorValue = 0x123456;
  Oa12SetCurrentShape(&shape, &context);
  Oa12CharProps p{};
  Oa12SetDefaultCharProps(&p, &context);
  // The two fonts that are not zero each gain a bit, and the reference's colour counts as a stated
  // fill, unlike the plain default above.
  EXPECT_EQ(p.charFlags, OA12_CHAR_LATIN | OA12_CHAR_SYM | OA12_CHAR_FILL);
  EXPECT_EQ(p.textFill.fillKind, static_cast<uint32_t>(OA12_FILL_SOLID));
  EXPECT_EQ(p.textFill.fillColor.colorValue, 0x123456u);

  Oa12CharProps from{};
  from.charFlags = OA12_CHAR_FILL;
  from.textFill.fillKind = OA12_FILL_SOLID;
  from.textFill.fillColor.colorValue = 0xFF;
  // The font reference has already set the fill bit, so the source's 0xFF must not get through.
  Oa12InheritCharProps(&p, &from);
  EXPECT_EQ(p.textFill.fillColor.colorValue, 0x123456u);
  // The shape is a local object, so the context must let go of it before the test ends.
  Oa12SetCurrentShape(nullptr, &context);
  Oa12DestroyCharProps(&p);
}

TEST_F(TextModel, CharacterInheritanceFillsOnlyGaps) {
  Oa12CharProps to{};
  to.charFlags = OA12_CHAR_BOLD;  // bold given as off
  Oa12SetDefaultCharProps(&to, &context);
  Oa12CharProps from{};
  // The underline bit is set while charStyle below lacks the underline style: the source states
  // "not underlined", and that statement is inherited too.
  from.charFlags = OA12_CHAR_BOLD | OA12_CHAR_ITALIC | OA12_CHAR_UNDERLINE | OA12_CHAR_SIZE | OA12_CHAR_FILL |
                   OA12_CHAR_LATIN | OA12_CHAR_EFFECTS | OA12_CHAR_HYPERLINK;
  from.charStyle = OA12_STYLE_BOLD | OA12_STYLE_ITALIC | OA12_STYLE_NOFILL;
  from.fontSize = 480;
  from.textFill.fillKind = OA12_FILL_SOLID;
  from.textFill.fillColor.colorValue = 0xAA;
  from.fonts.latinFont = 5;
  from.fonts.fontRefFlags = OA12_FONTREF_COLOR;
  from.fonts.fontColor.colorValue = 0xBB;
  from.language = 2;
  Oa12InheritCharProps(&to, &from);
  EXPECT_EQ(to.charStyle, OA12_STYLE_ITALIC);  // bold stays off, underline copied as off, no-fill not inherited
  // These are the source's bits without OA12_CHAR_HYPERLINK: a link stays with the record that
  // states it.
  EXPECT_EQ(to.charFlags, OA12_CHAR_BOLD | OA12_CHAR_ITALIC | OA12_CHAR_UNDERLINE | OA12_CHAR_SIZE | OA12_CHAR_FILL |
                              OA12_CHAR_LATIN | OA12_CHAR_EFFECTS);
  // The default step had stored 360 without a size bit, so the inherited 480 replaces it.
  EXPECT_EQ(to.fontSize, 480);
  EXPECT_EQ(to.textFill.fillColor.colorValue, 0xAAu);  // the inherited fill replaces the default
  EXPECT_EQ(to.fonts.latinFont, 5u);
  EXPECT_EQ(to.fonts.fontColor.colorValue, 0xBBu);
  EXPECT_EQ(to.language, 0u);
  Oa12DestroyCharProps(&to);
}

TEST_F(TextModel, ParagraphAndBulletInheritance) {
  Oa12ParaProps from{};
  from.paraFlags = OA12_PARA_ALIGN | OA12_PARA_MARL | OA12_PARA_TABS | OA12_PARA_BULLET | OA12_PARA_RTL;
  from.alignment = 3;
  from.leftMargin = 720;
  Oa12TabStop stops[2] = {{100, 1}, {200, 5}};
  from.tabStops.count = 2;
  // The source's stops live in a local array, so only the copy in the destination is freed at the
  // end.
  from.tabStops.items = stops;
  from.bullet.bulletFlags = OA12_BULLET_KIND | OA12_BULLET_SIZE | OA12_BULLET_SIZE_TX | OA12_BULLET_FONT;
  from.bullet.bulletKind = 1;
  from.bullet.autoNumScheme = 13;
  from.bullet.startAt = 4;
  from.bullet.bulletSize = 999;
  from.bullet.bulletFont = 3;

  Oa12ParaProps to{};
  to.paraFlags = OA12_PARA_ALIGN;
  to.alignment = 2;
  // This size has no bit beside it; it is a marker that shows later whether the number 999 was
  // copied.
  to.bullet.bulletSize = 55;
  Oa12InheritParaProps(&to, &from);
  EXPECT_EQ(to.alignment, 2u);
  EXPECT_EQ(to.leftMargin, 720);
  EXPECT_EQ(to.paraFlags, OA12_PARA_ALIGN | OA12_PARA_MARL | OA12_PARA_TABS);  // no bullet, no rtl
  ASSERT_EQ(to.tabStops.count, 2u);
  // The destination needs its own block: a shared pointer would be freed twice or outlive its
  // owner.
  EXPECT_NE(to.tabStops.items, from.tabStops.items);
  EXPECT_EQ(static_cast<Oa12TabStop *>(to.tabStops.items)[1].tabPosition, 200);

  // Bullets are inherited by a separate call, which also sets the paragraph's bullet bit that the
  // call above left clear.
  Oa12InheritBulletProps(&to, &from);
  EXPECT_EQ(to.bullet.bulletKind, 1u);
  EXPECT_EQ(to.bullet.autoNumScheme, 13u);
  EXPECT_EQ(to.bullet.startAt, 4);
  EXPECT_EQ(to.bullet.bulletSize, 55);  // the size follows the text: only the bit is taken
  EXPECT_EQ(to.bullet.bulletFont, 3u);
  EXPECT_EQ(to.bullet.bulletFlags, OA12_BULLET_KIND | OA12_BULLET_SIZE | OA12_BULLET_SIZE_TX | OA12_BULLET_FONT);
  EXPECT_NE(to.paraFlags & OA12_PARA_BULLET, 0u);
  FUTArrayFree(&to.tabStops);
}

TEST_F(TextModel, TabStopsAreNotInheritedWithoutMemory) {
  Oa12ParaProps from{};
  from.paraFlags = OA12_PARA_TABS;
  Oa12TabStop stop{100, 1};
  from.tabStops.count = 1;
  from.tabStops.items = &stop;
  Oa12ParaProps to{};
  // The failure is armed just before the call, so the first allocation it hits is the copy of the
  // tab stops; the call after it disarms the failure.
  SYSNativeTestFailNth(SYS_NATIVE_FAIL_ALLOC, 1);
  Oa12InheritParaProps(&to, &from);
  SYSNativeTestFailNth(SYS_NATIVE_FAIL_ANY, 0);
  EXPECT_EQ(to.tabStops.count, 0u);
  EXPECT_EQ(to.tabStops.handle, 0u);
  // The bit must stay clear along with the empty list, or a reader would trust stops that do not
  // exist.
  EXPECT_EQ(to.paraFlags & OA12_PARA_TABS, 0u);
}

TEST_F(TextModel, InheritStyleMarksEvenAnEmptySource) {
  Oa12ListLevel to{}, from{};
  Oa12InheritStyle(&to, &from);
  // The mark records that inheritance ran, not that a value arrived.
  EXPECT_EQ(to.levelHasProps, 1);
  EXPECT_EQ(to.paraProps.paraFlags, 0u);
}

TEST_F(TextModel, FailedGrowthKeepsTheParagraphs) {
  Oa12Array paras{};
  ASSERT_EQ(Oa12AddPara(&paras), 0);
  ASSERT_EQ(Oa12AddPara(&paras), 0);
  // A marker in the second paragraph shows that its contents survive the failed growth.
  static_cast<Oa12Para *>(paras.items)[1].hasText = 1;
  SYSNativeTestFailNth(SYS_NATIVE_FAIL_REALLOC, 1);
  // Status 30 reports the lack of memory; the old block and its count stay valid.
  EXPECT_EQ(Oa12AddPara(&paras), 30);
  SYSNativeTestFailNth(SYS_NATIVE_FAIL_ANY, 0);
  ASSERT_EQ(paras.count, 2u);
  ASSERT_NE(paras.items, nullptr);
  EXPECT_EQ(static_cast<Oa12Para *>(paras.items)[1].hasText, 1);
  Oa12Array runs{};
  // An empty list gets its first block from a plain allocation, not a reallocation, so a different
  // kind of failure is armed.
  SYSNativeTestFailNth(SYS_NATIVE_FAIL_ALLOC, 1);
  EXPECT_EQ(Oa12AddRun(&runs), 30);
  SYSNativeTestFailNth(SYS_NATIVE_FAIL_ANY, 0);
  EXPECT_EQ(runs.count, 0u);
  FUTArrayFree(&paras);
}

TEST(TextModelTeardown, DestroyFreesEverythingAndTwiceIsHarmless) {
  // The count is taken before the document exists and compared after the inner scope has destroyed
  // it, so its own blocks do not disturb the result.
  const uint64_t live = SYSNativeTestLiveBlocks();
  {
    TextBodyDoc d(
        "<a:txBody><a:lstStyle><a:lvl1pPr><a:tabLst><a:tab pos=\"1\"/></a:tabLst></a:lvl1pPr></a:lstStyle>"
        "<a:p><a:pPr><a:tabLst><a:tab pos=\"1\"/></a:tabLst></a:pPr><a:r><a:t>text</a:t></a:r>"
        "<a:fld type=\"slidenum\"><a:t>1</a:t></a:fld></a:p></a:txBody>");
    ASSERT_EQ(d.parse(), 0);
    Oa12DestroyTextData(&d.text);
    EXPECT_EQ(d.text.paragraphs.count, 0u);
    EXPECT_EQ(d.text.textFlags, 0u);
    // The first call left empty lists and cleared flags, so this one finds nothing to free.
    Oa12DestroyTextData(&d.text);
  }
  EXPECT_EQ(SYSNativeTestLiveBlocks(), live);
}

}  // namespace

namespace {

// Minor fonts come from the override when it replaces the fonts, else from the theme.
TEST_F(TextModel, DefaultsTakeTheMinorFontsOfTheThemeThatAnswers) {
  Oa12Theme themes[1] = {};
  Oa12Theme overrides[2] = {};
  themes[0].minorFont.latinFont = 33;
  // This override replaces colours only, so its font 44 must be passed over in favour of the
  // theme's 33.
  overrides[0].themeFlags = OA12_THEME_COLORS;
  overrides[0].minorFont.latinFont = 44;
  overrides[1].themeFlags = OA12_THEME_FONTS;
  overrides[1].minorFont.latinFont = 55;
  context.themes = themes;
  context.themeCount = 1;
  context.themeOverrides = overrides;
  context.themeOverrideCount = 2;
  context.currentTheme = 0;
  const struct {
    int32_t override;
    uint32_t latin;
  } cases[] = {{-1, 33}, {0, 33}, {1, 55}};
  for (const auto &c : cases) {
    context.currentThemeOverride = c.override;
    Oa12CharProps p{};
    Oa12SetDefaultCharProps(&p, &context);
    EXPECT_EQ(p.fonts.latinFont, c.latin) << c.override;
    EXPECT_EQ(p.charFlags, 0u) << c.override;
  }
  // The theme arrays are local, so the context is set back to having none before they go.
  context.themes = nullptr;
  context.themeCount = 0;
  context.themeOverrides = nullptr;
  context.themeOverrideCount = 0;
  context.currentTheme = -1;
  context.currentThemeOverride = -1;
}

TEST(TextTypefaces, RunAndBulletFontsAreDefinedOnce) {
  TextBodyDoc d(
      "<a:txBody><a:p><a:pPr><a:buFont typeface=\"Wingdings\"/><a:buChar char=\"o\"/></a:pPr>"
      "<a:r><a:rPr><a:latin typeface=\"Arial\"/><a:ea typeface=\"\"/><a:sym typeface=\"Wingdings\"/></a:rPr>"
      "<a:t>x</a:t></a:r><a:r><a:rPr><a:latin typeface=\"Arial\"/></a:rPr><a:t>y</a:t></a:r></a:p></a:txBody>");
  ASSERT_EQ(d.parse(0), 0);
  const Oa12CharProps &first = d.run(0, 0).charProps;
  EXPECT_NE(first.fonts.latinFont, 0u);
  EXPECT_EQ(first.fonts.latinFont, d.run(0, 1).charProps.fonts.latinFont);
  EXPECT_EQ(first.charFlags, OA12_CHAR_LATIN | OA12_CHAR_SYM);  // an empty typeface names no font
  const Oa12BulletProps &b = d.para(0).paraLevel.paraProps.bullet;
  EXPECT_EQ(b.bulletFont, first.fonts.symFont);
  EXPECT_NE(b.bulletFlags & OA12_BULLET_FONT, 0u);
  // Four typeface uses name two distinct fonts, Arial and Wingdings, so the host is asked twice;
  // the bullet and the run's symbol font share one handle.
  EXPECT_EQ(d.host().callsOf(HOST_SLOT(HostDefineFont)).size(), 2u);
}

}  // namespace
