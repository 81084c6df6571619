// Table-style parts read through the real reader, the lookup of styles by id,
// and the built-in styles built from the current theme.
#include <gtest/gtest.h>

#include <string>

#include "oa12_context.h"
#include "oa12_fill.h"
#include "oa12_line.h"
#include "oa12_table.h"
#include "oa12_theme.h"
#include "support_drawingml.h"
#include "ut_mem.h"

namespace {

// Combined with a slot number, it makes a colour value that refers to the theme, in place of an
// RGB value.
constexpr uint32_t kScheme = OA12_COLOR_SCHEME;

std::u16string U(const std::string &ascii) {
  return std::u16string(ascii.begin(), ascii.end());
}

const std::string kTheme =
    "<a:theme><a:themeElements>"
    "<a:fontScheme name=\"F\"><a:majorFont><a:latin typeface=\"Major\"/></a:majorFont>"
    "<a:minorFont><a:latin typeface=\"Minor\"/></a:minorFont></a:fontScheme>"
    "<a:fmtScheme name=\"M\"><a:fillStyleLst>"
    "<a:gradFill><a:gsLst><a:gs pos=\"0\"><a:schemeClr val=\"phClr\"/></a:gs>"
    "<a:gs pos=\"100000\"><a:schemeClr val=\"phClr\"><a:tint val=\"50000\"/></a:schemeClr></a:gs></a:gsLst>"
    "</a:gradFill><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:fillStyleLst>"
    "<a:lnStyleLst><a:ln w=\"12700\"><a:solidFill><a:schemeClr val=\"phClr\"><a:shade val=\"95000\"/>"
    "</a:schemeClr></a:solidFill><a:prstDash val=\"dash\"/></a:ln></a:lnStyleLst>"
    "<a:bgFillStyleLst><a:solidFill><a:srgbClr val=\"111111\"/></a:solidFill></a:bgFillStyleLst>"
    "</a:fmtScheme></a:themeElements></a:theme>";

// Reads the theme (when given) and then the style list.
class Styles {
 public:
  // One document holds both parts, with the theme first, because one reader passes over them in
  // turn.
  explicit Styles(const std::string &styles, bool withTheme = false)
      : doc_((withTheme ? kTheme : std::string()) + styles) {
    XmlTagRecord root{};
    EXPECT_EQ(doc_.next(&root), 0);
    if (withTheme) {
      const uint16_t name[] = {'t', 0};
      // The theme is read here, so that it is in the context before parse() reaches the references
      // in the styles.
      EXPECT_EQ(Oa12ParseTheme(doc_.reader(), name, doc_.context()), 0);
    }
  }
  int16_t parse() { return Oa12ParseTableStyles(doc_.reader(), doc_.context()); }
  Oa12Context *context() { return doc_.context(); }
  // The index has to be valid, as -1 from find() is not caught. The reference points into the
  // context's array, which find() can enlarge by adding a built-in style, so take it again after a
  // lookup.
  const Oa12TableStyle &style(int32_t i) { return context()->tableStyles[i]; }
  const Oa12TableCellProps &part(int32_t i, int p) { return style(i).styleParts[p]; }
  // Passes the id as counted units and gives an index or -1. The id of a built-in style that is
  // not in the list yet adds that style to it.
  int32_t find(const std::string &id) {
    const std::u16string units = U(id);
    return Oa12FindTableStyle(reinterpret_cast<const uint16_t *>(units.data()), static_cast<uint32_t>(units.size()),
                              context());
  }
  std::u16string id(int32_t i) { return reinterpret_cast<const char16_t *>(style(i).styleId); }

 private:
  DrawingMLDoc doc_;
};

// The attributes go straight after the element name, so the caller begins them with a space.
std::string List(const std::string &attrs, const std::string &body) {
  return "<a:tblStyleLst" + attrs + ">" + body + "</a:tblStyleLst>";
}
std::string Style(const std::string &id, const std::string &body) {
  return "<a:tblStyle styleId=\"" + id + "\" styleName=\"n\">" + body + "</a:tblStyle>";
}

const char kFamily7Accent1[] = "{5C22544A-7EE6-4342-B048-85BDC9FD1C3A}";

TEST(TableStyles, PartsOfAStyleWithTheirFlags) {
  // Style {A} is empty and stands first, so the default and the parts checked below must come from
  // index 1. Several elements are doubled to show which one counts.
  Styles s(List(
      " def=\"{B}\"",
      Style("{A}", "") + Style("{B}",
                               "<a:tblBg><a:fill><a:solidFill><a:srgbClr val=\"102030\"/></a:solidFill></a:fill>"
                               "<a:fill><a:noFill/></a:fill></a:tblBg>"
                               "<a:wholeTbl><a:tcTxStyle b=\"on\" i=\"true\"><a:srgbClr val=\"FF0000\"/></a:tcTxStyle>"
                               "<a:tcStyle><a:tcBdr><a:left><a:ln w=\"12700\"><a:solidFill><a:srgbClr val=\"00FF00\"/>"
                               "</a:solidFill></a:ln></a:left><a:insideH><a:ln w=\"25400\"/></a:insideH>"
                               "<a:tl2br><a:ln/></a:tl2br></a:tcBdr>"
                               "<a:fill><a:solidFill><a:srgbClr val=\"000001\"/></a:solidFill></a:fill>"
                               "<a:fill><a:solidFill><a:srgbClr val=\"000002\"/></a:solidFill></a:fill>"
                               "</a:tcStyle></a:wholeTbl>"
                               "<a:band2H><a:tcTxStyle b=\"off\" i=\"off\"/></a:band2H>"
                               "<a:lastCol/>")));
  ASSERT_EQ(s.parse(), 0);
  ASSERT_EQ(s.context()->tableStyleCount, 2);
  EXPECT_EQ(s.context()->defaultTableStyle, 1);
  EXPECT_EQ(s.id(1), u"{B}");
  // a:tblBg keeps its first a:fill; a part keeps its last.
  EXPECT_EQ(s.style(1).tblBgFill.fillKind, uint32_t(OA12_FILL_SOLID));
  // The red byte is the lowest: "102030" is stored as 0x302010, and "FF0000" below as 0x0000FF.
  EXPECT_EQ(s.style(1).tblBgFill.fillColor.colorValue, 0x302010u);
  const Oa12TableCellProps &whole = s.part(1, OA12_TSP_WHOLE_TBL);
  EXPECT_EQ(whole.present, 1);
  // The set is complete. The value "true" for i sets no italic flag, unlike "on" and "off", and
  // a:tl2br leaves no flag either.
  EXPECT_EQ(whole.cellPropFlags,
            OA12_CELLP_BOLD | OA12_CELLP_TEXT_COLOR | OA12_CELLP_LEFT | OA12_CELLP_INSIDE_H | OA12_CELLP_FILL);
  EXPECT_EQ(whole.textColor.colorValue, 0x0000FFu);
  // The second fill, "000002", replaced "000001".
  EXPECT_EQ(whole.cellFill.fillColor.colorValue, 0x020000u);
  // Widths are stored in twips, 635 EMU each: 12700 gives 20, and 25400 below gives 40.
  EXPECT_EQ(whole.borders[OA12_BORDER_LEFT].lineWidth, 20u);
  EXPECT_EQ(whole.borders[OA12_BORDER_LEFT].lineFill.fillColor.colorValue, 0x00FF00u);
  EXPECT_EQ(whole.borders[OA12_BORDER_INSIDE_H].lineWidth, 40u);
  // "off" is recorded, so that a higher part can turn a lower one's bold off.
  EXPECT_EQ(s.part(1, OA12_TSP_BAND2H).cellPropFlags, OA12_CELLP_BOLD_OFF | OA12_CELLP_ITALIC_OFF);
  // An empty part is present with nothing in it; an absent one is not.
  EXPECT_EQ(s.part(1, OA12_TSP_LAST_COL).present, 1);
  EXPECT_EQ(s.part(1, OA12_TSP_LAST_COL).cellPropFlags, 0u);
  EXPECT_EQ(s.part(1, OA12_TSP_FIRST_COL).present, 0);
}

TEST(TableStyles, TheDefaultStyle) {
  const std::string twoStyles = Style("{A}", "") + Style("{B}", "");
  struct Case {
    std::string attrs;
    std::string body;
    int32_t expected;
  } cases[] = {
      {"", Style("{A}", ""), 0},                                   // no def: the first style
      {" def=\"\"", twoStyles, 0},                                 // an empty def counts as none
      {" def=\"{B}\"", twoStyles, 1},                              //
      {" def=\"{C}\"", twoStyles, -1},                             // a def that names no style
      {" def=\"{" + std::string(45, 'X') + "}\"", twoStyles, -1},  // too long to be any id: none, not the first
      {"", "", -1},                                                // no styles
  };
  for (const Case &c : cases) {
    // A new context for each case, so that no style or default is left from the one before.
    Styles s(List(c.attrs, c.body));
    // A def that names no style is not an error: parsing succeeds and the default becomes -1.
    EXPECT_EQ(s.parse(), 0) << c.attrs;
    EXPECT_EQ(s.context()->defaultTableStyle, c.expected) << c.attrs;
  }
}

TEST(TableStyles, LookupComparesWholeIds) {
  // With the braces these ids have 46 and 47 characters, on either side of the longest id that is
  // kept.
  const std::string id46 = "{" + std::string(44, 'Y') + "}";
  const std::string id47 = "{" + std::string(45, 'Z') + "}";
  Styles s(List("", Style("{AB}", "") + Style("{A}", "") + Style(id46, "") + Style(id47, "") +
                        Style(kFamily7Accent1, "<a:wholeTbl/>")));
  ASSERT_EQ(s.parse(), 0);
  EXPECT_EQ(s.find("{A}"), 1);
  EXPECT_EQ(s.find("{AB}"), 0);
  EXPECT_EQ(s.find("{A"), -1);  // a prefix of both is neither
  // An empty id must not match style 3 either, whose own id is stored empty.
  EXPECT_EQ(s.find(""), -1);
  EXPECT_EQ(s.find(id46), 2);
  // A 47-character id is kept empty, and nothing finds it.
  EXPECT_EQ(s.id(3), u"");
  EXPECT_EQ(s.find(id47), -1);
  // A parsed style of a built-in id wins over the built-in style.
  const int32_t count = s.context()->tableStyleCount;
  EXPECT_EQ(s.find(kFamily7Accent1), 4);
  EXPECT_EQ(s.context()->tableStyleCount, count);
}

TEST(TableStyles, ReadingStopsAtAMisnestedElement) {
  // Each body opens an element where the element already open does not allow it, at a different
  // depth each time: in a style, a part, the background, a border, a fill and the list itself.
  const char *bodies[] = {
      "<a:tblStyle styleId=\"{A}\"><a:tblStyle/></a:tblStyle>",
      "<a:tblStyle styleId=\"{A}\"><a:wholeTbl><a:band1H/></a:wholeTbl></a:tblStyle>",
      "<a:tblStyle styleId=\"{A}\"><a:tblBg><a:tblBg/></a:tblBg></a:tblStyle>",
      "<a:tblStyle styleId=\"{A}\"><a:wholeTbl><a:tcStyle><a:tcBdr><a:left><a:top/></a:left></a:tcBdr>"
      "</a:tcStyle></a:wholeTbl></a:tblStyle>",
      "<a:tblStyle styleId=\"{A}\"><a:wholeTbl><a:tcStyle><a:fill><a:fill/></a:fill></a:tcStyle></a:wholeTbl>"
      "</a:tblStyle>",
      "<a:tblStyle styleId=\"{A}\"/><a:tblStyleLst/>",
  };
  for (const char *body : bodies) {
    Styles s(List(" def=\"{A}\"", body));
    // Status 9 is what the parser returns for an element in the wrong place.
    EXPECT_EQ(s.parse(), 9) << body;
    // The style was entered in the list before its content was read, so it stays after the
    // failure.
    ASSERT_EQ(s.context()->tableStyleCount, 1) << body;
    // The part that failed stays absent; the default is set all the same.
    EXPECT_EQ(s.part(0, OA12_TSP_WHOLE_TBL).present, 0) << body;
    EXPECT_EQ(s.context()->defaultTableStyle, 0) << body;
  }
}

TEST(TableStyles, FailedGrowthKeepsTheStylesRead) {
  std::string body;
  // Four styles with numbered ids, so the ones that were kept can be recognised by their order.
  for (int i = 0; i < 4; ++i) body += Style("{S" + std::to_string(i) + "}", "<a:wholeTbl/>");
  // The list grows once for each style. With n = 3 the first two growths succeed and the third
  // fails, which leaves {S0} and {S1}.
  for (uint32_t n = 1; n <= 4; ++n) {
    Styles s(List("", body));
    const uint64_t live = SYSNativeTestLiveBlocks();
    // Fails the n-th allocation and all that follow, so a second attempt could not succeed
    // unnoticed.
    SYSNativeTestFailFrom(SYS_NATIVE_FAIL_REALLOC | SYS_NATIVE_FAIL_ALLOC, n);
    const int16_t status = s.parse();
    // Ends the failures before the checks, so that they cover parsing alone.
    SYSNativeTestFailNth(SYS_NATIVE_FAIL_ANY, 0);
    EXPECT_EQ(status, 30) << n;
    const int32_t kept = s.context()->tableStyleCount;
    EXPECT_EQ(kept, static_cast<int32_t>(n) - 1) << n;
    for (int32_t i = 0; i < kept; ++i) EXPECT_EQ(s.id(i), U("{S" + std::to_string(i) + "}")) << n;
    // Nothing but the array is held.
    EXPECT_LE(SYSNativeTestLiveBlocks(), live + 1) << n;
    // A lookup that cannot append a built-in style finds none.
    SYSNativeTestFailFrom(SYS_NATIVE_FAIL_REALLOC | SYS_NATIVE_FAIL_ALLOC, 1);
    EXPECT_EQ(s.find(kFamily7Accent1), -1);
    SYSNativeTestFailNth(SYS_NATIVE_FAIL_ANY, 0);
    // The failed lookup left the list as it was.
    EXPECT_EQ(s.context()->tableStyleCount, kept);
  }
}

TEST(TableStyles, BorderTakesItsFirstLineAndAReferenceResolvesInTheTheme) {
  // The border has a reference first and a line of its own second, and the text style follows the
  // cell style. The theme is read as well, since the references need it.
  Styles s(List("", Style("{A}",
                          "<a:wholeTbl><a:tcStyle><a:tcBdr>"
                          "<a:top><a:lnRef idx=\"1\"><a:schemeClr val=\"accent2\"/></a:lnRef>"
                          "<a:ln w=\"99999\"><a:solidFill><a:srgbClr val=\"FFFFFF\"/></a:solidFill></a:ln></a:top>"
                          "</a:tcBdr><a:fillRef idx=\"2\"><a:schemeClr val=\"accent3\"/></a:fillRef></a:tcStyle>"
                          "<a:tcTxStyle><a:fontRef idx=\"minor\"/></a:tcTxStyle></a:wholeTbl>")),
           true);
  ASSERT_EQ(s.parse(), 0);
  const Oa12TableCellProps &whole = s.part(0, OA12_TSP_WHOLE_TBL);
  const Oa12Line &top = whole.borders[OA12_BORDER_TOP];
  EXPECT_EQ(top.dashKind, uint32_t(OA12_DASH_DASH));
  EXPECT_EQ(top.lineWidth, 20u);
  // The theme's line is drawn in phClr, which has been replaced by the colour given in the
  // reference.
  EXPECT_EQ(top.lineFill.fillColor.colorValue, kScheme | OA12_SLOT_ACCENT2);
  // Indexes count from 1: idx 2 is the solid fill, while the theme's first fill is a gradient.
  EXPECT_EQ(whole.cellFill.fillKind, uint32_t(OA12_FILL_SOLID));
  EXPECT_EQ(whole.cellFill.fillColor.colorValue, kScheme | OA12_SLOT_ACCENT3);
  EXPECT_EQ(whole.cellPropFlags, OA12_CELLP_TOP | OA12_CELLP_FILL | OA12_CELLP_FONT);
  EXPECT_EQ(whole.textFonts.latinFont, s.context()->themes[0].minorFont.latinFont);
  // Without this check the comparison above would also pass if both fonts were 0.
  EXPECT_NE(whole.textFonts.latinFont, 0u);
}

// ---- built-in styles ----

struct BuiltIn {
  const char *id;
  uint32_t family;
  uint32_t p;  // the style's colour slot
  uint32_t wholeFlags;
  // Flags of 0 mean that the style has no first-row part at all.
  uint32_t firstRowFlags;
};

// Family 1 comes twice, once in dk1 and once in an accent, because its fills differ between them.
// From the second entry on, the position equals the family, so kBuiltIns[4] is of family 4.
constexpr BuiltIn kBuiltIns[] = {
    {"{E8034E78-7F5D-4C2E-B375-FC64B27BC917}", 1, OA12_SLOT_DK1, 0x30400, 0x421},
    {"{AF606853-7671-496A-8E4F-DF71F8EC918B}", 1, OA12_SLOT_ACCENT6, 0x30400, 0x421},
    {"{0660B408-B3CF-4A94-85FC-2B1E0A45F4A2}", 2, OA12_SLOT_ACCENT1, 0x30400, 0x30401},
    {"{9D7B26C5-4107-4FEC-AEDC-1716B250A1EF}", 3, OA12_SLOT_TX1, 0x30030, 0x421},
    {"{69012ECD-51FC-41F1-AA8D-1B2483CD663E}", 4, OA12_SLOT_ACCENT1, 0x3003C, 0x30401},
    {"{E8B1032C-EA38-4F05-BA0D-38AFFFC7BED3}", 5, OA12_SLOT_ACCENT6, 0x3033C, 0x421},
    {"{793D81CF-94F2-401A-BA57-92F5A7B2D0C5}", 6, OA12_SLOT_DK1, 0x3053C, 0x30401},
    {"{5C22544A-7EE6-4342-B048-85BDC9FD1C3A}", 7, OA12_SLOT_ACCENT1, 0x3073C, 0x30421},
    {"{2A488322-F2BA-4B5B-9748-0D474271808F}", 8, OA12_SLOT_ACCENT6, 0x30430, 0x30421},
    {"{D7AC3CCA-C797-4891-BE02-D94E43425B78}", 9, OA12_SLOT_DK1, 0x3073C, 0x401},
    {"{5940675A-B579-460E-94D1-54222C63F5DA}", 10, 0, 0x33C, 0},
};

TEST(BuiltInTableStyles, EachFamilyBuildsItsParts) {
  for (const BuiltIn &b : kBuiltIns) {
    // No style list is parsed, just the theme, so the first lookup builds the style and places it
    // at index 0.
    Styles s("", true);
    const int32_t index = s.find(b.id);
    ASSERT_EQ(index, 0) << b.id;
    // The second lookup has to find the style that the first one added. The count below shows that
    // it was not added again.
    EXPECT_EQ(s.find(b.id), 0) << "built once: " << b.id;
    EXPECT_EQ(s.context()->tableStyleCount, 1);
    EXPECT_EQ(s.id(0), U(b.id));
    const Oa12TableCellProps &whole = s.part(0, OA12_TSP_WHOLE_TBL);
    const Oa12TableCellProps &firstRow = s.part(0, OA12_TSP_FIRST_ROW);
    EXPECT_EQ(whole.present, 1) << b.id;
    EXPECT_EQ(whole.cellPropFlags, b.wholeFlags) << b.id;
    EXPECT_EQ(firstRow.cellPropFlags, b.firstRowFlags) << b.id;
    // A part is present exactly when flags are expected for it; here family 10 is the one without.
    EXPECT_EQ(firstRow.present, b.firstRowFlags != 0) << b.id;
    // Parts that none of the styles in the table has.
    for (int empty : {OA12_TSP_BAND2H, OA12_TSP_NE_CELL, OA12_TSP_NW_CELL})
      EXPECT_EQ(s.part(0, empty).present, 0) << b.id << " part " << empty;
    // Of the families here, 8 alone has this corner cell and 4 alone has the second vertical band.
    EXPECT_EQ(s.part(0, OA12_TSP_SE_CELL).present, b.family == 8) << b.id;
    EXPECT_EQ(s.part(0, OA12_TSP_BAND2V).present, b.family == 4) << b.id;
    // Families with a theme font take the theme's minor font.
    if (whole.cellPropFlags & OA12_CELLP_FONT) {
      EXPECT_EQ(whole.textFonts.latinFont, s.context()->themes[0].minorFont.latinFont) << b.id;
    }
  }
}

TEST(BuiltInTableStyles, ColoursAndBordersOfTheFamilies) {
  // One context serves all the lookups below, so each adds its style to the same list. References
  // into it are used up before the next find().
  Styles s("", true);
  // Family 1 in dk1 tints its fills; in an accent it shades them.
  const Oa12TableCellProps &dark = s.part(s.find(kBuiltIns[0].id), OA12_TSP_BAND1H);
  EXPECT_EQ(dark.cellFill.fillColor.colorValue, kScheme | OA12_SLOT_DK1);
  EXPECT_EQ(dark.cellFill.fillColor.colorFlags, OA12_CLR_TINT);
  // Tint and shade count in thousandths of a percent, so 40000 is 40% and 60000 below is 60%.
  EXPECT_EQ(dark.cellFill.fillColor.tint, 40000);
  // The index is kept, not a reference, because it stays valid when the list grows.
  const int32_t accent = s.find(kBuiltIns[1].id);
  EXPECT_EQ(s.part(accent, OA12_TSP_BAND1H).cellFill.fillColor.colorFlags, OA12_CLR_SHADE);
  EXPECT_EQ(s.part(accent, OA12_TSP_BAND1H).cellFill.fillColor.shade, 60000);
  const Oa12Line &rule = s.part(accent, OA12_TSP_FIRST_ROW).borders[OA12_BORDER_BOTTOM];
  EXPECT_EQ(rule.dashKind, uint32_t(OA12_DASH_SOLID));
  EXPECT_EQ(rule.lineFlags, 0x43u);
  // 40 twips are 2 points, twice the width of the theme's line, so this line is not taken from the
  // theme.
  EXPECT_EQ(rule.lineWidth, 40u);
  EXPECT_EQ(rule.lineFill.fillColor.colorValue, kScheme | OA12_SLOT_LT1);
  // Family 2: the header in the second colour.
  EXPECT_EQ(s.part(s.find(kBuiltIns[2].id), OA12_TSP_FIRST_ROW).cellFill.fillColor.colorValue,
            kScheme | OA12_SLOT_ACCENT2);
  // Family 10: black borders of 20 twips, no scheme colour.
  const Oa12TableCellProps &plain = s.part(s.find(kBuiltIns[10].id), OA12_TSP_WHOLE_TBL);
  // Goes through the whole border array, the inside borders included.
  for (const Oa12Line &line : plain.borders) {
    EXPECT_EQ(line.lineWidth, 20u);
    EXPECT_EQ(line.lineFill.fillColor.colorValue, 0u);
  }
}

TEST(BuiltInTableStyles, ThemedFamilyTakesTheThemeLineAndFillInItsColour) {
  Styles s("", true);
  // The style of family 4 in accent 1, whose outer borders and header come from the theme.
  const int32_t i = s.find(kBuiltIns[4].id);
  const uint32_t p = kScheme | OA12_SLOT_ACCENT1;
  const Oa12TableCellProps &whole = s.part(i, OA12_TSP_WHOLE_TBL);
  for (int side : {OA12_BORDER_LEFT, OA12_BORDER_TOP, OA12_BORDER_RIGHT, OA12_BORDER_BOTTOM}) {
    const Oa12Line &line = whole.borders[side];
    EXPECT_EQ(line.dashKind, uint32_t(OA12_DASH_DASH)) << side;
    EXPECT_EQ(line.lineWidth, 20u) << side;
    // The line has the style's colour instead of phClr, and still the shade that the theme applies
    // to it.
    EXPECT_EQ(line.lineFill.fillColor.colorValue, p) << side;
    // The theme's transform of the colour stays.
    EXPECT_EQ(line.lineFill.fillColor.colorFlags, OA12_CLR_SHADE) << side;
  }
  // The two vertical bands take the theme's line on opposite sides, the first on its right and the
  // second on its left.
  EXPECT_EQ(s.part(i, OA12_TSP_BAND1V).borders[OA12_BORDER_RIGHT].lineFill.fillColor.colorValue, p);
  EXPECT_EQ(s.part(i, OA12_TSP_BAND2V).borders[OA12_BORDER_LEFT].lineWidth, 20u);
  // The header is the theme's gradient, its own copy, whose placeholder stops
  // take the style's colour when the brush is made.
  const Oa12Fill &header = s.part(i, OA12_TSP_FIRST_ROW).cellFill;
  // The theme's first fill, the gradient, for comparison with the one in the header.
  const Oa12Fill &themeFill = static_cast<const Oa12Fill *>(s.context()->themes[0].fillStyles.items)[0];
  EXPECT_EQ(header.fillKind, uint32_t(OA12_FILL_GRADIENT));
  EXPECT_EQ(header.fillColor.colorValue, p);
  EXPECT_NE(header.fillDetail, 0u);
  // Two different handles: the header has a gradient of its own and does not share the one the
  // theme holds.
  EXPECT_NE(header.fillDetail, themeFill.fillDetail);
  EXPECT_EQ(s.part(i, OA12_TSP_FIRST_ROW).textColor.colorValue, kScheme | OA12_SLOT_BG1);
}

TEST(BuiltInTableStyles, WithoutATheme) {
  // Neither a theme nor a style list is read, so the lookup has to build the style from nothing
  // but its id.
  Styles s("");
  const Oa12TableCellProps &whole = s.part(s.find(kBuiltIns[4].id), OA12_TSP_WHOLE_TBL);
  // Only the colour value P: no dash, width or fill kind.
  EXPECT_EQ(whole.borders[OA12_BORDER_TOP].dashKind, 0u);
  EXPECT_EQ(whole.borders[OA12_BORDER_TOP].lineFill.fillKind, 0u);
  EXPECT_EQ(whole.borders[OA12_BORDER_TOP].lineFill.fillColor.colorValue, kScheme | OA12_SLOT_ACCENT1);
  // The style asks for the theme's minor font, and without a theme the font stays 0.
  EXPECT_EQ(whole.textFonts.latinFont, 0u);
  // An id that is well formed but neither parsed nor built in gives -1.
  EXPECT_EQ(s.find("{00000000-0000-0000-0000-000000000000}"), -1);
}

}  // namespace
