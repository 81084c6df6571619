// Reading colour elements and colour maps through the real reader, and
// resolving scheme colours through the map, the theme and its override.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "oa12_color.h"
#include "oa12_context.h"
#include "support_drawingml.h"
#include "oa12_parse_ids.h"

namespace {

// Runs small DrawingML fragments through the colour and colour map readers, then resolves scheme
// colours against hand-built themes. A test moves the reader to an element's start tag first,
// because the parse functions expect that tag to be consumed already and read on through the
// matching end tag. A scheme colour is kept as a marked slot number and only becomes RGB later,
// through an installed map or else the current theme override or theme. The lookups depend on
// state in the context, namely the theme arrays, their current indices and the map, so the order
// of assignments within a test matters.
uint32_t Rgb(uint32_t rrggbb) { return (rrggbb >> 16) | (rrggbb & 0xFF00) | (rrggbb & 0xFF) << 16; }

// Preloaded before parsing, so a value that the reader rejects can be told from one that it read
// as black.
constexpr uint32_t kUntouched = 0x00ABCDEF;

struct Parsed {
  int16_t status;
  Oa12Color colour;
  bool balanced;  // the stack is back where it was before the colour element
};

// Parses the first colour element of `xml` the way a fill reader does.
Parsed ParseFirst(const std::string &xml, uint32_t start = kUntouched) {
  DrawingMLDoc doc(xml);
  Parsed out{};
  out.colour.colorValue = start;
  XmlTagRecord tag{};
  if (!doc.enterAny({kOa12TagHslClr, kOa12TagPrstClr, kOa12TagSchemeClr, kOa12TagScrgbClr, kOa12TagSrgbClr,
                     kOa12TagSysClr},
                    &tag)) {
    // This only records the failure and lets the caller go on, with status 0 but balanced false.
    ADD_FAILURE() << "no colour element in " << xml;
    return out;
  }
  const int32_t depth = doc.depth();
  out.status = Oa12ParseColorType(doc.reader(), tag.elementId, &out.colour, doc.context());
  // The depth was taken with the colour element still open, so reading through its end tag must
  // leave exactly one level less.
  out.balanced = doc.depth() == depth - 1;
  return out;
}

TEST(ColorParse, ValuesOfEveryColourKind) {
  struct Case {
    const char *xml;
    uint32_t expected;  // 0x00BBGGRR, or kUntouched
  };
  // Hue is in 1/60000 degree: 7200000 is 120 degrees, green, and a full 21600000 is red like 0.
  // The scrgbClr channels act as whole percents, rounded: 499 gives 0, while 500 gives 1 percent,
  // and 255 x 0.01^(1/2.2) is 31 = 0x1F. Values outside 0 to 100000 are clamped. Names match by
  // exact case and full length, and sysClr takes its own colour for window, not lastClr.
  const Case cases[] = {
      {"<a:hslClr/>", Rgb(0xFFFFFF)},
      {"<a:hslClr hue=\"0\" sat=\"100000\" lum=\"50000\"/>", Rgb(0xFF0000)},
      {"<a:hslClr hue=\"21600000\" sat=\"100000\" lum=\"50000\"/>", Rgb(0xFF0000)},
      {"<a:hslClr hue=\"7200000\" sat=\"100000\" lum=\"50000\"/>", Rgb(0x00FF00)},
      {"<a:hslClr hue=\"14400000\" sat=\"100000\" lum=\"50000\"/>", Rgb(0x0000FF)},
      {"<a:scrgbClr r=\"50000\" g=\"0\" b=\"0\"/>", Rgb(0xBA0000)},
      {"<a:scrgbClr r=\"499\"/>", Rgb(0x000000)},
      {"<a:scrgbClr r=\"500\"/>", Rgb(0x1F0000)},
      {"<a:scrgbClr r=\"250000\" g=\"100000\" b=\"-7\"/>", Rgb(0xFFFF00)},
      {"<a:schemeClr val=\"accent1\"/>", 0x80000000u},
      {"<a:schemeClr val=\"phClr\"/>", 0x8000000Eu},
      {"<a:schemeClr val=\"Accent1\"/>", kUntouched},
      {"<a:sysClr val=\"window\" lastClr=\"000000\"/>", Rgb(0xFFFFFF)},
      {"<a:sysClr val=\"windowText\"/>", 0},
      {"<a:sysClr val=\"windowFrame\"/>", kUntouched},
      {"<a:sysClr val=\"w\"/>", kUntouched},
      {"<a:sysClr val=\"\"/>", kUntouched},
      {"<a:sysClr val=\"windowTextX\"/>", kUntouched},
      {"<a:prstClr val=\"aliceBlue\"/>", Rgb(0xF0F8FF)},
      {"<a:prstClr val=\"yellowGreen\"/>", Rgb(0x9ACD32)},
      {"<a:prstClr val=\"ltGoldenrodYellow\"/>", Rgb(0xFAFAD2)},
      {"<a:prstClr val=\"dkSeaGreen\"/>", Rgb(0x8FBC8F)},
      {"<a:prstClr val=\"AliceBlue\"/>", kUntouched},
      {"<a:srgbClr val=\"4F81BD\"/>", Rgb(0x4F81BD)},
      {"<a:srgbClr/>", kUntouched},
  };
  for (const Case &c : cases) {
    const Parsed p = ParseFirst(c.xml);
    // An unknown name or a missing val is no error: the status stays 0 and just the colour is left
    // alone.
    EXPECT_EQ(p.status, 0) << c.xml;
    EXPECT_TRUE(p.balanced) << c.xml;
    EXPECT_EQ(p.colour.colorValue, c.expected) << c.xml;
  }
}

// A value that is not six hex digits leaves the colour as it was; the element
// is still read through its end tag so that the enclosing reader goes on.
TEST(ColorParse, UnconvertibleSrgbValueKeepsTheStackBalanced) {
  DrawingMLDoc doc("<a:solidFill><a:srgbClr val=\"zz81BD\"><a:alpha val=\"5\"/></a:srgbClr></a:solidFill><a:ln/>");
  ASSERT_TRUE(doc.enter(kOa12TagSrgbClr));
  const int32_t depth = doc.depth();
  Oa12Color colour{};
  colour.colorValue = kUntouched;
  EXPECT_EQ(Oa12ParseColorType(doc.reader(), kOa12TagSrgbClr, &colour, doc.context()), 0);
  EXPECT_EQ(colour.colorValue, kUntouched);
  // The rejected value does not stop the children from being read, so the alpha inside is still
  // recorded.
  EXPECT_EQ(colour.colorFlags, OA12_CLR_ALPHA);
  EXPECT_EQ(doc.depth(), depth - 1);
  XmlTagRecord tag{};
  EXPECT_EQ(doc.next(&tag), 0);  // the end tag of solidFill pops cleanly
  EXPECT_EQ(tag.elementId, kOa12TagSolidFill);
}

TEST(ColorParse, TransformsAreClampedAndFlagged) {
  // Each transform is given a value that shows its own limit or rounding: tint and shade are held
  // to 0..100000, negative factors become 0, but offsets keep their sign.
  const Parsed p = ParseFirst(
      "<a:srgbClr val=\"4F81BD\">"
      "<a:tint val=\"120000\"/><a:shade val=\"-5\"/><a:alpha val=\"50000\"/>"
      "<a:hueMod val=\"-700\"/><a:hueOff val=\"600000\"/>"
      "<a:lumMod val=\"-5000\"/><a:lumOff val=\"-25000\"/>"
      "<a:satMod val=\"150000\"/><a:satOff val=\"2599\"/>"
      "</a:srgbClr>");
  ASSERT_EQ(p.status, 0);
  EXPECT_TRUE(p.balanced);
  const Oa12Color &c = p.colour;
  // Ten bits are set: one for each of the nine transforms, plus the HSL mark that the hue,
  // saturation and luminance ones bring along.
  EXPECT_EQ(c.colorFlags, 0x800001FFu);
  EXPECT_EQ(c.tint, 100000);
  EXPECT_EQ(c.shade, 0);
  EXPECT_EQ(c.alpha, 50000);
  EXPECT_EQ(c.hueMod, 0);
  // Hue offsets are divided by 6000 to tenths of a degree: 600000 / 6000 = 100.
  EXPECT_EQ(c.hueOff, 100);
  EXPECT_EQ(c.lumMod, 0);
  EXPECT_EQ(c.lumOff, -250);
  // A factor above 100 percent is kept here; the limit is applied when the colour is calculated.
  EXPECT_EQ(c.satMod, 1500);
  // 2599 / 100 is truncated to 25, not rounded to 26.
  EXPECT_EQ(c.satOff, 25);
}

TEST(ColorParse, TransformRules) {
  // Without val nothing is recorded; a repeat overwrites; the standard's other
  // transforms and foreign children are skipped with their content.
  const Parsed p = ParseFirst(
      "<a:schemeClr val=\"tx1\"><a:tint/><a:lumMod val=\"20000\"/><a:lumMod val=\"30000\"/>"
      "<a:gray/><a:alphaMod val=\"5\"><a:tint val=\"9\"/></a:alphaMod><a:extLst><a:ext uri=\"x\"/></a:extLst>"
      "</a:schemeClr>");
  ASSERT_EQ(p.status, 0);
  EXPECT_TRUE(p.balanced);
  EXPECT_EQ(p.colour.colorValue, 0x8000000Fu);
  // A TINT bit here would mean that the tint without val, or the one nested in alphaMod, had been
  // taken for a transform of this colour.
  EXPECT_EQ(p.colour.colorFlags, OA12_CLR_LUMMOD | OA12_CLR_HSL);
  // The last lumMod wins, 30000 / 100 = 300; the two are not multiplied.
  EXPECT_EQ(p.colour.lumMod, 300);
}

TEST(ColorParse, FlagsAreClearedButValuesKept) {
  DrawingMLDoc doc("<a:prstClr val=\"nope\"/>");
  ASSERT_TRUE(doc.enter(kOa12TagPrstClr));
  Oa12Color c{};
  // A record may be reused: the reader resets the flags, which makes the old tint of 5 inert
  // without erasing it.
  c.colorFlags = OA12_CLR_TINT | OA12_CLR_HSL;
  c.colorValue = 0x112233;
  c.tint = 5;
  EXPECT_EQ(Oa12ParseColorType(doc.reader(), kOa12TagPrstClr, &c, doc.context()), 0);
  EXPECT_EQ(c.colorFlags, 0u);
  EXPECT_EQ(c.colorValue, 0x112233u);
  EXPECT_EQ(c.tint, 5);
}

TEST(ColorParse, ColourInsideColourIsMalformed) {
  // Unlike foreign children, which are skipped, a colour element nested in a colour fails with
  // status 9.
  EXPECT_EQ(ParseFirst("<a:srgbClr val=\"000000\"><a:tint val=\"1\"/><a:schemeClr val=\"bg1\"/></a:srgbClr>").status,
            9);
}

TEST(ColorParse, TruncatedDocumentEndsTheParse) {
  DrawingMLDoc doc("<a:srgbClr val=\"000000\"><a:tint val=\"1\"/>");
  ASSERT_TRUE(doc.enter(kOa12TagSrgbClr));
  Oa12Color c{};
  // The end tag of srgbClr never comes, and this must surface as an error and not as a finished
  // colour.
  EXPECT_NE(Oa12ParseColorType(doc.reader(), kOa12TagSrgbClr, &c, doc.context()), 0);
}

// A context with themes that the test owns; the context never frees them.
class ThemeColors : public ::testing::Test {
 protected:
  void SetUp() override {
    themes_[0].themeFlags = OA12_THEME_COLORS;
    for (int slot = 0; slot < OA12_SLOT_COUNT; ++slot) {
      // Each source has its own pattern, so a wrong slot or array shows in the result: theme 0
      // leaves the low byte 0, theme 1 uses the low byte alone, and the overrides start with 0xEE
      // or 0xDD.
      themes_[0].schemeColors[slot].colorValue = 0x010100u * (slot + 1);
      themes_[1].schemeColors[slot].colorValue = 0x000001u * (slot + 1);
    }
    themes_[0].schemeColors[OA12_SLOT_ACCENT1].colorValue = Rgb(0x4F81BD);
    themes_[0].schemeColors[OA12_SLOT_ACCENT1].colorFlags = OA12_CLR_LUMMOD | OA12_CLR_HSL;
    themes_[0].schemeColors[OA12_SLOT_ACCENT1].lumMod = 750;
    overrides_[0].themeFlags = OA12_THEME_FONTS;
    overrides_[1].themeFlags = OA12_THEME_COLORS;
    for (int slot = 0; slot < OA12_SLOT_COUNT; ++slot) {
      overrides_[0].schemeColors[slot].colorValue = 0xEE0000u;
      overrides_[1].schemeColors[slot].colorValue = 0xDD0000u + slot;
    }
  }
  void Attach(Oa12Context *c) {
    c->themes = themes_;
    c->themeCount = 2;
    c->themeOverrides = overrides_;
    c->themeOverrideCount = 2;
  }
  // Pointers and counts are cleared together, so the context is not left with a count for an array
  // it no longer has.
  void Detach(Oa12Context *c) {
    c->themes = nullptr;
    c->themeCount = 0;
    c->themeOverrides = nullptr;
    c->themeOverrideCount = 0;
  }
  Oa12Theme themes_[2] = {};
  Oa12Theme overrides_[2] = {};
};

TEST_F(ThemeColors, ThemeAndOverrideLookups) {
  DrawingMLDoc doc("");
  Oa12Context *c = doc.context();
  uint32_t rgb = 0;
  // A failed lookup still writes its output, to OA12_COLOR_INVALID, so callers do not see a stale
  // colour.
  EXPECT_EQ(Oa12GetThemeColor(OA12_COLOR_SCHEME | OA12_SLOT_DK1, &rgb, c), 9);
  EXPECT_EQ(rgb, OA12_COLOR_INVALID);

  Attach(c);
  c->currentTheme = 0;
  EXPECT_EQ(Oa12GetThemeColor(OA12_COLOR_SCHEME | OA12_SLOT_DK1, &rgb, c), 0);
  EXPECT_EQ(rgb, 0x010100u * 9);
  // The theme's own transforms apply.
  EXPECT_EQ(Oa12GetThemeColor(OA12_COLOR_SCHEME | OA12_SLOT_ACCENT1, &rgb, c), 0);
  EXPECT_EQ(rgb, Rgb(0x365F91));
  // Without a colour map a scheme colour resolves through the theme, then its own transforms apply.
  Oa12Color accent{};
  accent.colorValue = OA12_COLOR_SCHEME | OA12_SLOT_ACCENT1;
  accent.colorFlags = OA12_CLR_SHADE | OA12_CLR_RAW_CHANNELS;
  accent.shade = 50000;
  // The theme's lumMod of 750 turns 4F81BD into 365F91 first; the raw shade then halves each byte:
  // 54 to 27, 95 to 47 and 145 to 72, which is 1B2F48.
  EXPECT_EQ(Oa12ResolveColor(accent, c), Rgb(0x1B2F48));
  // Status 15 stands for an index out of range, here a slot past the table, and status 9 for
  // having no theme to ask.
  EXPECT_EQ(Oa12GetThemeColor(OA12_COLOR_SCHEME | 17, &rgb, c), 15);
  EXPECT_EQ(rgb, OA12_COLOR_INVALID);

  c->currentThemeOverride = 0;  // replaces fonts only: the theme answers
  EXPECT_EQ(Oa12GetThemeColor(OA12_COLOR_SCHEME | OA12_SLOT_DK1, &rgb, c), 0);
  EXPECT_EQ(rgb, 0x010100u * 9);
  c->currentThemeOverride = 1;
  c->currentTheme = -1;  // the override answers without a theme
  EXPECT_EQ(Oa12GetThemeColor(OA12_COLOR_SCHEME | OA12_SLOT_DK1, &rgb, c), 0);
  EXPECT_EQ(rgb, 0xDD0000u + OA12_SLOT_DK1);
  EXPECT_EQ(Oa12GetThemeColor(OA12_COLOR_SCHEME | 40, &rgb, c), 15);
  // Indices past the arrays read nothing outside them.
  c->currentThemeOverride = 7;
  // Override 7 is past the two attached, so the lookup falls back to the theme, and currentTheme
  // is still -1.
  EXPECT_EQ(Oa12GetThemeColor(OA12_COLOR_SCHEME | OA12_SLOT_DK1, &rgb, c), 9);
  // 2 equals themeCount, the first index past the end, and so tests the upper bound exactly.
  c->currentTheme = 2;
  EXPECT_EQ(Oa12GetThemeColor(OA12_COLOR_SCHEME | OA12_SLOT_DK1, &rgb, c), 15);
  EXPECT_EQ(rgb, OA12_COLOR_INVALID);
  Detach(c);
}

TEST_F(ThemeColors, ColourMapResolvesThroughTheTheme) {
  DrawingMLDoc doc("<a:overrideClrMapping bg1=\"dk1\" tx1=\"lt1\" accent1=\"accent1\" hlink=\"Accent2\" "
                   "nonsense=\"dk2\" folHlink=\"folHlink\"/>");
  Oa12Context *c = doc.context();
  Attach(c);
  c->currentTheme = 0;
  ASSERT_TRUE(doc.enter(kOa12TagOverrideClrMapping));
  Oa12ColorMap map{};
  // These preset values show what the map reader leaves alone: phClr is not named in the element,
  // hlink names a slot in the wrong case, and for bg1 only the colour may change, not the flags.
  map.colors[OA12_SLOT_PHCLR].colorValue = 0x123456;
  map.colors[OA12_SLOT_HLINK].colorValue = 0x654321;
  map.colors[OA12_SLOT_BG1].colorFlags = OA12_CLR_ALPHA;
  EXPECT_EQ(Oa12ParseColorMap(doc.reader(), map.colors, c), 0);
  EXPECT_EQ(map.colors[OA12_SLOT_BG1].colorValue, 0x010100u * 9);
  EXPECT_EQ(map.colors[OA12_SLOT_BG1].colorFlags, OA12_CLR_ALPHA);
  EXPECT_EQ(map.colors[OA12_SLOT_TX1].colorValue, 0x010100u * 13);
  // The map stores finished RGB: the theme's own lumMod on accent1 is already applied when the map
  // is read.
  EXPECT_EQ(map.colors[OA12_SLOT_ACCENT1].colorValue, Rgb(0x365F91));
  EXPECT_EQ(map.colors[OA12_SLOT_FOLHLINK].colorValue, 0x010100u * 11);
  EXPECT_EQ(map.colors[OA12_SLOT_HLINK].colorValue, 0x654321u);
  EXPECT_EQ(map.colors[OA12_SLOT_PHCLR].colorValue, 0x123456u);
  // No attribute names these four slots, yet the reader fills them straight from the theme, each
  // with its own colour.
  for (int slot : {OA12_SLOT_LT1, OA12_SLOT_LT2, OA12_SLOT_DK1, OA12_SLOT_DK2}) {
    EXPECT_EQ(map.colors[slot].colorValue, 0x010100u * (slot + 1)) << slot;
  }

  // Installed, the map answers for every slot and the theme is not consulted.
  Oa12SetColorMap(&map, c);
  // With no current theme a theme lookup would fail with 9, so success below proves that the map
  // answered.
  c->currentTheme = -1;
  uint32_t rgb = 0;
  EXPECT_EQ(Oa12GetMapColor(OA12_COLOR_SCHEME | OA12_SLOT_BG1, &rgb, c), 0);
  EXPECT_EQ(rgb, 0x010100u * 9);
  EXPECT_EQ(Oa12GetMapColor(OA12_COLOR_SCHEME | 17, &rgb, c), 15);
  EXPECT_EQ(rgb, OA12_COLOR_INVALID);

  Oa12Color bg{};
  bg.colorValue = OA12_COLOR_SCHEME | OA12_SLOT_BG1;
  bg.colorFlags = OA12_CLR_TINT;
  bg.tint = 0;
  // Tint 0 takes the dark 0x090900 of the slot all the way to white, which ends at 0xFE per
  // channel when the raw flag is not set.
  EXPECT_EQ(Oa12ResolveColor(bg, c), Rgb(0xFEFEFE));
  Oa12SetColorMap(nullptr, c);
  Detach(c);
}

TEST(ColorMap, WithoutThemeEveryNamedEntryFails) {
  DrawingMLDoc doc("<a:overrideClrMapping bg1=\"lt1\" accent3=\"accent3\"/>");
  ASSERT_TRUE(doc.enter(kOa12TagOverrideClrMapping));
  Oa12ColorMap map{};
  map.colors[OA12_SLOT_PHCLR].colorValue = 0x42;
  // Failed theme lookups do not fail the map: the status is 0 and the affected entries carry the
  // invalid mark instead.
  EXPECT_EQ(Oa12ParseColorMap(doc.reader(), map.colors, doc.context()), 0);
  for (int slot : {OA12_SLOT_BG1, OA12_SLOT_ACCENT3, OA12_SLOT_LT1, OA12_SLOT_LT2, OA12_SLOT_DK1, OA12_SLOT_DK2}) {
    EXPECT_EQ(map.colors[slot].colorValue, OA12_COLOR_INVALID) << slot;
  }
  EXPECT_EQ(map.colors[OA12_SLOT_PHCLR].colorValue, 0x42u);
  // An attribute that is absent leaves its entry as it was, here the 0 from initialisation, unlike
  // the lt and dk slots above, which are looked up even when not named.
  EXPECT_EQ(map.colors[OA12_SLOT_ACCENT1].colorValue, 0u);
}

}  // namespace
