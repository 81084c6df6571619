// Theme and override parts through the real reader: colour, font and format
// schemes, the override rule, lookups by part name, the font table with its
// host definitions, and what a failed growth or a restored state leaves.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "oa12_context.h"
#include "oa12_parse_ids.h"
#include "oa12_theme.h"
#include "support_drawingml.h"
#include "ut_mem.h"

namespace {

// The parts get names of the length and form that a package uses, but no package is opened. The
// name is only handed to the reader and stored with the record.
const std::u16string kThemeName = u"/ppt/theme/theme1.xml";
const std::u16string kOverrideName = u"/ppt/theme/themeOverride1.xml";

// The parser takes UTF-16 text as uint16_t units, and the cast lends out the string's own storage.
// The pointer holds only as long as the string does. A literal such as Units(u"Calibri") makes a
// temporary that lives to the end of the full expression, which is long enough for a call but not
// for a stored pointer.
const uint16_t *Units(const std::u16string &text) {
  return reinterpret_cast<const uint16_t *>(text.c_str());
}

// An empty argument still gives a complete theme that opens and closes. The tests on part names
// and on growth use it where the content does not matter.
std::string Theme(const std::string &elements) {
  return "<a:theme name=\"T\"><a:themeElements>" + elements + "</a:themeElements></a:theme>";
}

std::string FontScheme(const std::string &major, const std::string &minor) {
  return "<a:fontScheme name=\"F\"><a:majorFont>" + major + "</a:majorFont><a:minorFont>" + minor +
         "</a:minorFont></a:fontScheme>";
}

// Both east Asian names and the minor complex script name are empty on purpose, so lookups that
// succeed with id 0 can be tested. Three names are left to define: Major Latin, Major CS and Minor
// Latin.
const std::string kFonts =
    FontScheme("<a:latin typeface=\"Major Latin\"/><a:ea typeface=\"\"/><a:cs typeface=\"Major CS\"/>",
               "<a:latin typeface=\"Minor Latin\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/>");

// A document of theme and override parts read one after the other with one
// context, each from just before its root element as a host reads a part.
class ThemeDoc {
 public:
  // The first record is the start of the wrapper around the parts. It is consumed here so that the
  // first read begins just before the first part. EXPECT is used because a fatal ASSERT returns
  // from its function, which a constructor does not allow.
  explicit ThemeDoc(const std::string &parts) : doc_(parts) {
    XmlTagRecord root{};
    EXPECT_EQ(doc_.next(&root), 0);
  }
  // Each call goes on in the stream where the last one stopped, so a test must call theme() and
  // override() in the order in which it wrote the parts.
  int16_t theme(const std::u16string &name = kThemeName) {
    return Oa12ParseTheme(doc_.reader(), Units(name), doc_.context());
  }
  int16_t override(const std::u16string &name = kOverrideName) {
    return Oa12ParseThemeOverride(doc_.reader(), Units(name), doc_.context());
  }
  Oa12Context *context() { return doc_.context(); }
  DrawingMLDoc &doc() { return doc_; }
  // This refers straight into the context's array, which grows by reallocation. Fetch the record
  // again after another theme part is read, and do not hold the reference over that read.
  const Oa12Theme &themeAt(int32_t i) { return context()->themes[i]; }
  const Oa12Theme &overrideAt(int32_t i) { return context()->themeOverrides[i]; }
  // Names defined to the host, in order, with their ids.
  std::vector<std::pair<std::u16string, uint32_t>> defined() {
    // The recorder keeps its calls for the life of the document, so the list covers the theme
    // parts and the typefaces read since then. Tests compare its size before and after a step to
    // show that the step defined nothing new.
    std::vector<std::pair<std::u16string, uint32_t>> out;
    for (const HostCall &call : doc_.host().callsOf(HOST_SLOT(HostDefineFont))) {
      EXPECT_EQ(call.arg(1), 1u);
      EXPECT_EQ(call.arg(4), HOST_CHARSET_UTF16);
      // The length goes to the host as a count of units without a terminator.
      EXPECT_EQ(call.arg(3), call.text().size());
      out.emplace_back(call.text(), call.arg(0));
    }
    return out;
  }
  // The font id of a typeface attribute, read as a text run would; `failing`
  // native operations fail from the first one of the read.
  uint32_t typeface(const std::string &name, int16_t expectStatus = 0, uint32_t failing = 0) {
    // The element comes from a document of its own, but the read is given this object's context.
    // The run therefore sees the theme, the font table and the id counter of the parts read
    // before.
    DrawingMLDoc run("<a:latin typeface=\"" + name + "\"/>");
    EXPECT_TRUE(run.enter(kOa12TagLatin));
    // The start value is neither 0 nor an id that a test expects, so a read that leaves the output
    // untouched cannot pass for one that answers 0.
    uint32_t id = 0xDEADu;
    // The failure is armed only once the run document is built and entered, so the first operation
    // counted belongs to the typeface read. It is disarmed right after, before the caller goes on.
    if (failing != 0) SYSNativeTestFailNth(failing, 1);
    EXPECT_EQ(Oa12ParseTypeface(run.reader(), &id, context()), expectStatus);
    SYSNativeTestFailNth(0, 0);
    return id;
  }

 private:
  DrawingMLDoc doc_;
};

// The scheme names only dk1, lt1 and accent3. The tx1 and bg1 slots must be filled from dk1 and
// lt1 when the scheme is read, and what has no source must stay zero.
TEST(Theme, ColourSchemeCompletesTextAndBackgroundSlots) {
  ThemeDoc t(
      Theme("<a:clrScheme name=\"C\"><a:dk1><a:srgbClr val=\"102030\"/></a:dk1>"
            "<a:lt1><a:srgbClr val=\"F0E0D0\"><a:alpha val=\"50000\"/></a:srgbClr></a:lt1>"
            "<a:accent3><a:sysClr val=\"windowText\" lastClr=\"000000\"/><a:srgbClr val=\"0000FF\"/>"
            "</a:accent3><a:extLst/></a:clrScheme>"));
  ASSERT_EQ(t.theme(), 0);
  ASSERT_EQ(t.context()->themeCount, 1);
  EXPECT_EQ(Oa12GetCurrentTheme(t.context()), 0);
  const Oa12Theme &theme = t.themeAt(0);
  EXPECT_EQ(theme.themeFlags, OA12_THEME_COLORS);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t *>(theme.partName)), kThemeName);
  const Oa12Color *s = theme.schemeColors;
  // The attribute is written red, green, blue, while the stored value has red in its low byte, so
  // 102030 becomes 0x302010.
  EXPECT_EQ(s[OA12_SLOT_DK1].colorValue, 0x302010u);
  // The alpha child of this colour does not show in colorValue: F0E0D0 gives 0xD0E0F0, just as it
  // would without it.
  EXPECT_EQ(s[OA12_SLOT_LT1].colorValue, 0xD0E0F0u);
  EXPECT_EQ(s[OA12_SLOT_ACCENT3].colorValue, 0xFF0000u) << "a later colour child replaces an earlier one";
  // The whole structure is compared and not just the colour value, so bg1 must also carry whatever
  // the alpha child of lt1 set.
  EXPECT_EQ(0, std::memcmp(&s[OA12_SLOT_TX1], &s[OA12_SLOT_DK1], sizeof(Oa12Color)));
  EXPECT_EQ(0, std::memcmp(&s[OA12_SLOT_BG1], &s[OA12_SLOT_LT1], sizeof(Oa12Color)));
  const Oa12Color zero{};
  for (int slot : {OA12_SLOT_DK2, OA12_SLOT_LT2, OA12_SLOT_TX2, OA12_SLOT_BG2, OA12_SLOT_PHCLR})
    EXPECT_EQ(0, std::memcmp(&s[slot], &zero, sizeof zero)) << "slot " << slot;
}

// Styles are found by their position in a list, so it matters which children count. Of noFill,
// solidFill, grpFill and gradFill only the solid and the gradient fill take a place, at 0 and 1,
// and the unknown element among the lines takes none.
TEST(Theme, StyleListsHoldOnlyTheKindsThatTakeAPlace) {
  ThemeDoc t(
      Theme("<a:fmtScheme name=\"M\"><a:fillStyleLst><a:noFill/><a:solidFill><a:schemeClr val=\"phClr\"/>"
            "</a:solidFill><a:grpFill/><a:gradFill><a:gsLst><a:gs pos=\"0\"><a:schemeClr val=\"phClr\"/>"
            "</a:gs></a:gsLst></a:gradFill></a:fillStyleLst>"
            "<a:lnStyleLst><a:ln w=\"9525\"/><a:ln w=\"25400\"/><a:foo/></a:lnStyleLst>"
            "<a:effectStyleLst><a:effectStyle><a:effectLst/></a:effectStyle></a:effectStyleLst>"
            "<a:bgFillStyleLst><a:solidFill><a:srgbClr val=\"112233\"/></a:solidFill>"
            "</a:bgFillStyleLst></a:fmtScheme>"));
  ASSERT_EQ(t.theme(), 0);
  const Oa12Theme &theme = t.themeAt(0);
  EXPECT_EQ(theme.themeFlags, OA12_THEME_FORMATS);
  ASSERT_EQ(theme.fillStyles.count, 2u);
  const auto *fills = static_cast<const Oa12Fill *>(theme.fillStyles.items);
  EXPECT_EQ(fills[0].fillKind, uint32_t{OA12_FILL_SOLID});
  // The placeholder colour is kept as a reference, the scheme mark joined with the slot number,
  // and is not resolved while the theme is read.
  EXPECT_EQ(fills[0].fillColor.colorValue, OA12_COLOR_SCHEME | OA12_SLOT_PHCLR);
  EXPECT_EQ(fills[1].fillKind, uint32_t{OA12_FILL_GRADIENT});
  ASSERT_EQ(theme.lineStyles.count, 2u);
  const auto *lines = static_cast<const Oa12Line *>(theme.lineStyles.items);
  // Only the order of the two widths is checked, so the test does not depend on the unit in which
  // lineWidth is stored.
  EXPECT_LT(lines[0].lineWidth, lines[1].lineWidth);
  ASSERT_EQ(theme.bgFillStyles.count, 1u);
  EXPECT_EQ(static_cast<const Oa12Fill *>(theme.bgFillStyles.items)[0].fillColor.colorValue, 0x332211u);
}

// Six names are expected from this input. Hans Font, the nested Inner and the entry without a
// script are never defined, the second Arial reuses the first, and empty or absent typefaces
// define nothing. First Jpan is defined although a later entry replaces it, because a name goes to
// the host as soon as it is read.
TEST(Theme, FontSchemeDefinesEachTypefaceOnceInOrderOfUse) {
  ThemeDoc t(Theme(FontScheme(
      "<a:latin typeface=\"Calibri Light\"/><a:ea typeface=\"\"/><a:cs typeface=\"Arial\"/>"
      "<a:font script=\"Jpan\" typeface=\"First Jpan\"/><a:font script=\"Hans\" typeface=\"Hans Font\"/>"
      "<a:font script=\"Jpan\" typeface=\"Second Jpan\"><a:font script=\"Jpan\" typeface=\"Inner\"/></a:font>"
      "<a:font typeface=\"No Script\"/><a:font script=\"Jpan\" typeface=\"\"/>",
      "<a:latin typeface=\"Calibri\"/><a:ea/><a:cs typeface=\"Arial\"/><a:font script=\"Jpan\" "
      "typeface=\"calibri\"/>")));
  ASSERT_EQ(t.theme(), 0);
  const Oa12Theme &theme = t.themeAt(0);
  EXPECT_EQ(theme.themeFlags, OA12_THEME_FONTS);
  const auto defined = t.defined();
  const std::vector<std::u16string> names = {u"Calibri Light", u"Arial",   u"First Jpan",
                                             u"Second Jpan",   u"Calibri", u"calibri"};
  ASSERT_EQ(defined.size(), names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(defined[i].first, names[i]);
    EXPECT_EQ(defined[i].second, OA12_FIRST_OBJECT_ID + i) << "ids come from the object counter, in order of use";
  }
  // The counter has moved by six, one for each definition. The repeated Arial took no id.
  EXPECT_EQ(t.context()->nextObjectId, OA12_FIRST_OBJECT_ID + names.size());
  EXPECT_EQ(theme.majorFont.latinFont, defined[0].second);
  // An empty typeface is stored as font id 0 and uses up no id. The last Jpan entry, also empty,
  // does not clear the font that Second Jpan set.
  EXPECT_EQ(theme.majorFont.eaFont, 0u);
  EXPECT_EQ(theme.majorFont.csFont, defined[1].second);
  EXPECT_EQ(theme.majorFont.jpanFont, defined[3].second) << "the later Jpan entry wins; Hans and nested ones do not";
  EXPECT_EQ(theme.minorFont.latinFont, defined[4].second);
  EXPECT_EQ(theme.minorFont.csFont, defined[1].second) << "a typeface named twice keeps its id";
  EXPECT_EQ(theme.minorFont.jpanFont, defined[5].second) << "names that differ in case are two fonts";
  EXPECT_EQ(t.typeface("Arial"), defined[1].second) << "a text run naming a theme font gets the same id";
  EXPECT_EQ(t.defined().size(), names.size());
  // The length argument decides how much of the text is compared. Seven units match the whole of
  // Calibri, while six ask for "Calibr", which is only the beginning of an entry and finds
  // nothing.
  EXPECT_EQ(Oa12FindFontByName(t.context(), Units(u"Calibri"), 7), defined[4].second);
  EXPECT_EQ(Oa12FindFontByName(t.context(), Units(u"Calibri"), 6), 0u);
}

TEST(Theme, KeywordsResolveThroughTheThemeThatAnswersForFonts) {
  // Without a theme a keyword is a name like any other.
  ThemeDoc none("");
  // The context has no theme record, so the keyword takes the normal path: it is entered in the
  // font table, announced to the host and given the first free id.
  const uint32_t asName = none.typeface("+mj-lt");
  EXPECT_EQ(asName, OA12_FIRST_OBJECT_ID);
  ASSERT_EQ(none.defined().size(), 1u);
  EXPECT_EQ(none.defined()[0].first, u"+mj-lt");

  ThemeDoc t(Theme(kFonts));
  ASSERT_EQ(t.theme(), 0);
  // The count is taken before the keywords are read. It must be the same afterwards, since a
  // resolved keyword hands out an id that the theme already has.
  const size_t themeFonts = t.defined().size();
  const Oa12Theme &theme = t.themeAt(0);
  EXPECT_EQ(t.typeface("+mj-lt"), theme.majorFont.latinFont);
  EXPECT_EQ(t.typeface("+mj-cs"), theme.majorFont.csFont);
  EXPECT_EQ(t.typeface("+mn-lt"), theme.minorFont.latinFont);
  EXPECT_EQ(t.typeface("+mn-ea"), 0u) << "a collection without an east Asian font gives 0";
  EXPECT_EQ(t.typeface(""), 0u);
  EXPECT_EQ(t.defined().size(), themeFonts) << "keywords define nothing";
  uint32_t id = 0;
  EXPECT_EQ(Oa12GetThemeFont(OA12_FONT_MAJOR, OA12_SCRIPT_LATIN, &id, t.context()), 0);
  EXPECT_EQ(id, theme.majorFont.latinFont);
  EXPECT_EQ(Oa12GetThemeFont(OA12_FONT_MINOR, OA12_SCRIPT_EA, &id, t.context()), 0);
  EXPECT_EQ(id, 0u);
  // Each pair puts one argument just outside its range: script 4, collection 3, collection 0 and
  // script 0. The call must also overwrite the id from the lookup before it, and OA12_NO_FONT_ID
  // keeps a refused request apart from id 0, which comes with status 0.
  for (auto bad : {std::pair<int32_t, int32_t>{1, 4}, {3, 1}, {0, 1}, {2, 0}}) {
    EXPECT_EQ(Oa12GetThemeFont(bad.first, bad.second, &id, t.context()), 15);
    EXPECT_EQ(id, OA12_NO_FONT_ID);
  }
  EXPECT_EQ(Oa12GetThemeFont(OA12_FONT_MAJOR, OA12_SCRIPT_LATIN, &id, none.context()), 15);
  EXPECT_EQ(id, OA12_NO_FONT_ID);
}

// Each scheme answers from the override only when the override replaces it.
TEST(Theme, OverrideAnswersOnlyForTheSchemesItCarries) {
  // The theme carries all three schemes, so whichever one a case replaces, the other two must
  // still come from here.
  const std::string theme = Theme(
      "<a:clrScheme name=\"C\"><a:accent1><a:srgbClr val=\"0000FF\"/></a:accent1>"
      "</a:clrScheme>" +
      kFonts + "<a:fmtScheme><a:fillStyleLst><a:solidFill/></a:fillStyleLst></a:fmtScheme>");
  struct Case {
    const char *name;
    std::string content;
    uint32_t flags;
  };
  // Each case sets exactly one flag. The wrapper case shows that a scheme is found inside an
  // unknown element, and that an empty colour scheme still counts as a replacement.
  const Case cases[] = {
      {"colours", "<a:clrScheme name=\"O\"><a:accent1><a:srgbClr val=\"00FF00\"/></a:accent1></a:clrScheme>",
       OA12_THEME_COLORS},
      {"fonts", FontScheme("<a:latin typeface=\"Override Major\"/>", "<a:latin typeface=\"Override Minor\"/>"),
       OA12_THEME_FONTS},
      {"formats", "<a:fmtScheme><a:bgFillStyleLst><a:solidFill/></a:bgFillStyleLst></a:fmtScheme>", OA12_THEME_FORMATS},
      {"scheme in a wrapper", "<a:wrapper><a:clrScheme name=\"O\"/></a:wrapper>", OA12_THEME_COLORS},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ThemeDoc t(theme + "<a:themeOverride>" + c.content + "</a:themeOverride>");
    ASSERT_EQ(t.theme(), 0);
    ASSERT_EQ(t.override(), 0);
    EXPECT_EQ(Oa12GetCurrentThemeOverride(t.context()), 0);
    const Oa12Theme &over = t.overrideAt(0);
    EXPECT_EQ(over.themeFlags, c.flags);
    const Oa12Theme &fontsFrom = (c.flags & OA12_THEME_FONTS) ? over : t.themeAt(0);
    // The address is compared, not the content, so the answer must be the record itself and not an
    // equal one.
    EXPECT_EQ(oa12SchemeTheme(t.context(), OA12_THEME_FONTS), &fontsFrom);
    EXPECT_EQ(t.typeface("+mj-lt"), fontsFrom.majorFont.latinFont);
    // Neither the theme nor the overriding fonts name a minor complex script font, so 0 is right
    // from both. The latin names do differ between the two sources.
    EXPECT_EQ(t.typeface("+mn-cs"), fontsFrom.minorFont.csFont);
    uint32_t id = 0;
    EXPECT_EQ(Oa12GetThemeFont(OA12_FONT_MINOR, OA12_SCRIPT_LATIN, &id, t.context()), 0);
    EXPECT_EQ(id, fontsFrom.minorFont.latinFont);
    // The override alone answers for fonts, even where it has no answer.
    EXPECT_EQ(Oa12GetThemeFont(3, 1, &id, t.context()), 15);
    for (uint32_t scheme : {OA12_THEME_COLORS, OA12_THEME_FORMATS}) {
      EXPECT_EQ(oa12SchemeTheme(t.context(), scheme), (c.flags & scheme) ? &over : &t.themeAt(0));
    }
    // An override index that names no record leaves everything to the theme.
    Oa12SetCurrentThemeOverride(5, t.context());
    // Only record 0 exists, so index 5 is out of range. The scheme that the override answered for
    // a moment ago must now come from the theme again.
    EXPECT_EQ(oa12SchemeTheme(t.context(), c.flags), &t.themeAt(0));
  }
}

// The colour scheme stands before the override element and not inside it. Reading must pass over
// it until the root element of the part opens, or its dk1 would end up in a record that it does
// not belong to.
TEST(Theme, SchemesBeforeTheOverrideRecordAreNotRead) {
  ThemeDoc t(
      "<a:clrScheme><a:dk1><a:srgbClr val=\"FF0000\"/></a:dk1></a:clrScheme>"
      "<a:themeOverride><a:fontScheme/></a:themeOverride>");
  ASSERT_EQ(t.override(), 0);
  ASSERT_EQ(t.context()->themeOverrideCount, 1);
  // An empty font scheme is enough to set the flag, so the override replaces the theme's fonts
  // even when it names none.
  EXPECT_EQ(t.overrideAt(0).themeFlags, OA12_THEME_FONTS);
  EXPECT_EQ(t.overrideAt(0).schemeColors[OA12_SLOT_DK1].colorValue, 0u);
  EXPECT_EQ(t.context()->tagStack.topIndex, 0) << "only the root is left open";
}

TEST(Theme, FindsTheFirstRecordOfAPartName) {
  const std::u16string other = u"/ppt/theme/theme2.xml";
  const std::u16string longName(300, u'x');
  std::u16string samePrefix = longName;
  // The changed unit is at index 280, past the 256 units that are compared, so a search for this
  // text must still find the record stored under longName.
  samePrefix[280] = u'y';
  ThemeDoc t(Theme("") + Theme("") + Theme("") + Theme("") + "<a:themeOverride/>");
  EXPECT_EQ(Oa12FindTheme(Units(kThemeName), t.context()), OA12_NO_THEME) << "no record yet";
  ASSERT_EQ(t.theme(), 0);
  ASSERT_EQ(t.theme(other), 0);
  // The first name is read a second time and makes a third record. Records are not merged, and the
  // lookup has to return index 0 and not 2.
  ASSERT_EQ(t.theme(), 0);
  ASSERT_EQ(t.theme(longName), 0);
  ASSERT_EQ(t.override(), 0);
  EXPECT_EQ(Oa12GetCurrentTheme(t.context()), 3) << "each part read is made current";
  EXPECT_EQ(Oa12FindTheme(Units(kThemeName), t.context()), 0u);
  EXPECT_EQ(Oa12FindTheme(Units(other), t.context()), 1u);
  EXPECT_EQ(Oa12FindTheme(Units(samePrefix), t.context()), 3u) << "names agree in their first 256 units";
  // One unit is missing at the end. A name that is only the beginning of a stored one must not
  // match, although both agree for their whole common length.
  EXPECT_EQ(Oa12FindTheme(Units(u"/ppt/theme/theme1.xm"), t.context()), OA12_NO_THEME);
  // Themes and overrides are searched separately, so a name stored on one side is unknown to the
  // other.
  EXPECT_EQ(Oa12FindTheme(Units(kOverrideName), t.context()), OA12_NO_THEME);
  EXPECT_EQ(Oa12FindThemeOverride(Units(kOverrideName), t.context()), 0u);
  EXPECT_EQ(Oa12FindThemeOverride(Units(kThemeName), t.context()), OA12_NO_THEME);
}

TEST(Theme, MisnestedSchemesEndTheReading) {
  struct Case {
    std::string xml;
    int16_t status;
  };
  // A scheme or list element inside itself, or one list inside its sibling, stops the read with
  // status 9. The last two cases differ: a bad colour entry is tolerated, and input that ends too
  // early gives the reader's own syntax error.
  const Case cases[] = {
      {"<a:theme><a:theme/></a:theme>", 9},
      {Theme("<a:themeElements/>"), 9},
      {Theme("<a:clrScheme><a:clrScheme/></a:clrScheme>"), 9},
      {Theme("<a:fontScheme><a:fontScheme/></a:fontScheme>"), 9},
      {Theme("<a:fontScheme><a:majorFont><a:minorFont/></a:majorFont></a:fontScheme>"), 9},
      {Theme("<a:fmtScheme><a:fmtScheme/></a:fmtScheme>"), 9},
      {Theme("<a:fmtScheme><a:lnStyleLst><a:lnStyleLst/></a:lnStyleLst></a:fmtScheme>"), 9},
      {Theme("<a:fmtScheme><a:fillStyleLst><a:bgFillStyleLst/></a:fillStyleLst></a:fmtScheme>"), 9},
      {"<a:themeOverride><a:themeOverride/></a:themeOverride>", 9},
      // A faulty colour entry is not reported: the scheme goes on.
      {Theme("<a:clrScheme><a:dk1><a:lt1/></a:dk1><a:lt1><a:srgbClr val=\"FFFFFF\"/></a:lt1></a:clrScheme>"), 0},
      // A part that never closes its theme.
      {"<a:theme><a:themeElements>", UTXML_E_SYNTAX},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.xml);
    ThemeDoc t(c.xml);
    // A match of rfind at position 0 means that the text starts with the override element, which
    // decides the parser to call.
    const bool isOverride = c.xml.rfind("<a:themeOverride", 0) == 0;
    EXPECT_EQ(isOverride ? t.override() : t.theme(), c.status);
    // What was read stays, and the record stays current.
    EXPECT_EQ(isOverride ? t.context()->themeOverrideCount : t.context()->themeCount, 1);
    EXPECT_EQ(isOverride ? Oa12GetCurrentThemeOverride(t.context()) : Oa12GetCurrentTheme(t.context()), 0);
  }
  // The tolerated case is read again to look at the result: lt1 must still be set after the faulty
  // dk1 entry in front of it.
  ThemeDoc entry(Theme("<a:clrScheme><a:dk1><a:lt1/></a:dk1><a:lt1><a:srgbClr val=\"FFFFFF\"/></a:lt1></a:clrScheme>"));
  ASSERT_EQ(entry.theme(), 0);
  EXPECT_EQ(entry.themeAt(0).schemeColors[OA12_SLOT_LT1].colorValue, 0xFFFFFFu);
}

class ThemeMemory : public ::testing::Test {
 protected:
  // A fatal assertion leaves a test at once, perhaps with a failure still armed. Disarming here
  // keeps it from striking an allocation of a later test.
  void TearDown() override { SYSNativeTestFailNth(0, 0); }
};

TEST_F(ThemeMemory, FailedGrowthKeepsWhatTheArraysHeld) {
  ThemeDoc t(Theme(kFonts) + Theme(""));
  ASSERT_EQ(t.theme(), 0);
  // The id is copied out, since a reference to the record could dangle once the array has been
  // moved.
  const uint32_t minorLatin = t.themeAt(0).minorFont.latinFont;
  // Adding a second theme record has to reallocate the array, and that first reallocation fails.
  // The count, the current index and the first record must stay as they were.
  SYSNativeTestFailNth(SYS_NATIVE_FAIL_REALLOC, 1);
  EXPECT_EQ(t.theme(u"/second"), 30);
  ASSERT_EQ(t.context()->themeCount, 1);
  EXPECT_EQ(Oa12GetCurrentTheme(t.context()), 0);
  EXPECT_EQ(Oa12FindTheme(Units(kThemeName), t.context()), 0u);
  EXPECT_EQ(t.themeAt(0).minorFont.latinFont, minorLatin);

  const size_t known = t.defined().size();
  // The failing step is the growth of the font table here and the allocation of the name further
  // down. Both give status -102 and id 0. This part works only while one more entry makes the
  // table reallocate.
  EXPECT_EQ(t.typeface("Grown Away", -102, SYS_NATIVE_FAIL_REALLOC), 0u);
  EXPECT_EQ(t.context()->fontCount, static_cast<int32_t>(known));
  EXPECT_EQ(t.typeface("Minor Latin"), minorLatin) << "the table still holds its entries";
  EXPECT_EQ(t.typeface("No Name Block", -102, SYS_NATIVE_FAIL_ALLOC), 0u);
  EXPECT_EQ(t.context()->fontCount, static_cast<int32_t>(known)) << "no entry without a name";
  EXPECT_EQ(t.defined().size(), known) << "a failed typeface is not announced";
  // The same name now succeeds and is announced once, so the failed try left no entry behind that
  // could be found in its place.
  const uint32_t later = t.typeface("No Name Block");
  EXPECT_NE(later, 0u);
  ASSERT_EQ(t.defined().size(), known + 1);
  EXPECT_EQ(t.defined().back().first, u"No Name Block");
}

TEST(Theme, RestoredStateKeepsTypefaceIdsUnique) {
  ThemeDoc t("");
  Oa12StateSnapshot snapshot{};
  Oa12SaveState(&snapshot, t.context());
  // This takes an id after the save. Were the counter simply put back, "After Restore" would be
  // given the same id, although the host already knows it for another name.
  const uint32_t first = t.typeface("After Save");
  Oa12RestoreState(&snapshot, t.context());
  EXPECT_GT(t.context()->nextObjectId, first);
  const uint32_t second = t.typeface("After Restore");
  EXPECT_NE(second, first);
  // The font table is not rolled back by the restore. The name is found with its old id, and the
  // host hears of two definitions in all.
  EXPECT_EQ(t.typeface("After Save"), first);
  EXPECT_EQ(t.defined().size(), 2u);

  // Without a typeface in between the counter goes back as saved.
  Oa12SaveState(&snapshot, t.context());
  const uint32_t saved = t.context()->nextObjectId;
  t.context()->nextObjectId += 3;  // host objects begun after the save
  Oa12RestoreState(&snapshot, t.context());
  EXPECT_EQ(t.context()->nextObjectId, saved);
}

}  // namespace
