// Colour keyword tables: scheme slots, the 140 preset colours and the scRGB gamma table.
#include "oa12_color_tables.h"

#include "oa12_records.h"

namespace {

// Holds the constant colour tables and the lookups over them. Both name tables go through Find,
// and their results can share one colour field: a scheme name yields a slot number with the
// OA12_COLOR_SCHEME bit set, a preset name a finished colour without it. The scRGB table is
// separate and is indexed by whole percent instead of by name. Nothing here changes at run time,
// so the lookups need no set-up and no order of calls.
constexpr Oa12Keyword kSchemeSlots[] = {
    {"accent1", OA12_COLOR_SCHEME | OA12_SLOT_ACCENT1}, {"accent2", OA12_COLOR_SCHEME | OA12_SLOT_ACCENT2},
    {"accent3", OA12_COLOR_SCHEME | OA12_SLOT_ACCENT3}, {"accent4", OA12_COLOR_SCHEME | OA12_SLOT_ACCENT4},
    {"accent5", OA12_COLOR_SCHEME | OA12_SLOT_ACCENT5}, {"accent6", OA12_COLOR_SCHEME | OA12_SLOT_ACCENT6},
    {"bg1", OA12_COLOR_SCHEME | OA12_SLOT_BG1},         {"bg2", OA12_COLOR_SCHEME | OA12_SLOT_BG2},
    {"dk1", OA12_COLOR_SCHEME | OA12_SLOT_DK1},         {"dk2", OA12_COLOR_SCHEME | OA12_SLOT_DK2},
    {"folHlink", OA12_COLOR_SCHEME | OA12_SLOT_FOLHLINK}, {"hlink", OA12_COLOR_SCHEME | OA12_SLOT_HLINK},
    {"lt1", OA12_COLOR_SCHEME | OA12_SLOT_LT1},         {"lt2", OA12_COLOR_SCHEME | OA12_SLOT_LT2},
    {"phClr", OA12_COLOR_SCHEME | OA12_SLOT_PHCLR},     {"tx1", OA12_COLOR_SCHEME | OA12_SLOT_TX1},
    {"tx2", OA12_COLOR_SCHEME | OA12_SLOT_TX2},
};

// Values are 0x00BBGGRR. dkSeaGreen and ltGoldenrodYellow carry the standard's
// values (8FBC8F and FAFAD2 as RRGGBB).
constexpr Oa12Keyword kPresetColors[] = {
    {"aliceBlue", 0xFFF8F0}, {"antiqueWhite", 0xD7EBFA}, {"aqua", 0xFFFF00}, {"aquamarine", 0xD4FF7F},
    {"azure", 0xFFFFF0}, {"beige", 0xDCF5F5}, {"bisque", 0xC4E4FF}, {"black", 0x000000}, {"blanchedAlmond", 0xCDEBFF},
    {"blue", 0xFF0000}, {"blueViolet", 0xE22B8A}, {"brown", 0x2A2AA5}, {"burlyWood", 0x87B8DE},
    {"cadetBlue", 0xA09E5F}, {"chartreuse", 0x00FF7F}, {"chocolate", 0x1E69D2}, {"coral", 0x507FFF},
    {"cornflowerBlue", 0xED9564}, {"cornsilk", 0xDCF8FF}, {"crimson", 0x3C14DC}, {"cyan", 0xFFFF00},
    {"deepPink", 0x9314FF}, {"deepSkyBlue", 0xFFBF00}, {"dimGray", 0x696969}, {"dkBlue", 0x8B0000},
    {"dkCyan", 0x8B8B00}, {"dkGoldenrod", 0x0B86B8}, {"dkGray", 0xA9A9A9}, {"dkGreen", 0x006400},
    {"dkKhaki", 0x6BB7BD}, {"dkMagenta", 0x8B008B}, {"dkOliveGreen", 0x2F6B55}, {"dkOrange", 0x008CFF},
    {"dkOrchid", 0xCC3299}, {"dkRed", 0x00008B}, {"dkSalmon", 0x7A96E9}, {"dkSeaGreen", 0x8FBC8F},
    {"dkSlateBlue", 0x8B3D48}, {"dkSlateGray", 0x4F4F2F}, {"dkTurquoise", 0xD1CE00}, {"dkViolet", 0xD30094},
    {"dodgerBlue", 0xFF901E}, {"firebrick", 0x2222B2}, {"floralWhite", 0xF0FAFF}, {"forestGreen", 0x228B22},
    {"fuchsia", 0xFF00FF}, {"gainsboro", 0xDCDCDC}, {"ghostWhite", 0xFFF8F8}, {"gold", 0x00D7FF},
    {"goldenrod", 0x20A5DA}, {"gray", 0x808080}, {"green", 0x008000}, {"greenYellow", 0x2FFFAD},
    {"honeydew", 0xF0FFF0}, {"hotPink", 0xB469FF}, {"indianRed", 0x5C5CCD}, {"indigo", 0x82004B}, {"ivory", 0xF0FFFF},
    {"khaki", 0x8CE6F0}, {"lavender", 0xFAE6E6}, {"lavenderBlush", 0xF5F0FF}, {"lawnGreen", 0x00FC7C},
    {"lemonChiffon", 0xCDFAFF}, {"lime", 0x00FF00}, {"limeGreen", 0x32CD32}, {"linen", 0xE6F0FA}, {"ltBlue", 0xE6D8AD},
    {"ltCoral", 0x8080F0}, {"ltCyan", 0xFFFFE0}, {"ltGoldenrodYellow", 0xD2FAFA}, {"ltGray", 0xD3D3D3},
    {"ltGreen", 0x90EE90}, {"ltPink", 0xC1B6FF}, {"ltSalmon", 0x7AA0FF}, {"ltSeaGreen", 0xAAB220},
    {"ltSkyBlue", 0xFACE87}, {"ltSlateGray", 0x998877}, {"ltSteelBlue", 0xDEC4B0}, {"ltYellow", 0xE0FFFF},
    {"magenta", 0xFF00FF}, {"maroon", 0x000080}, {"medAquamarine", 0xAACD66}, {"medBlue", 0xCD0000},
    {"medOrchid", 0xD355BA}, {"medPurple", 0xDB7093}, {"medSeaGreen", 0x71B33C}, {"medSlateBlue", 0xEE687B},
    {"medSpringGreen", 0x9AFA00}, {"medTurquoise", 0xCCD148}, {"medVioletRed", 0x8515C7}, {"midnightBlue", 0x701919},
    {"mintCream", 0xFAFFF5}, {"mistyRose", 0xE1E4FF}, {"moccasin", 0xB5E4FF}, {"navajoWhite", 0xADDEFF},
    {"navy", 0x800000}, {"oldLace", 0xE6F5FD}, {"olive", 0x008080}, {"oliveDrab", 0x238E6B}, {"orange", 0x00A5FF},
    {"orangeRed", 0x0045FF}, {"orchid", 0xD670DA}, {"paleGoldenrod", 0xAAE8EE}, {"paleGreen", 0x98FB98},
    {"paleTurquoise", 0xEEEEAF}, {"paleVioletRed", 0x9370DB}, {"papayaWhip", 0xD5EFFF}, {"peachPuff", 0xB9DAFF},
    {"peru", 0x3F85CD}, {"pink", 0xCBC0FF}, {"plum", 0xDDA0DD}, {"powderBlue", 0xE6E0B0}, {"purple", 0x800080},
    {"red", 0x0000FF}, {"rosyBrown", 0x8F8FBC}, {"royalBlue", 0xE16941}, {"saddleBrown", 0x13458B},
    {"salmon", 0x7280FA}, {"sandyBrown", 0x60A4F4}, {"seaGreen", 0x578B2E}, {"seaShell", 0xEEF5FF},
    {"sienna", 0x2D52A0}, {"silver", 0xC0C0C0}, {"skyBlue", 0xEBCE87}, {"slateBlue", 0xCD5A6A},
    {"slateGray", 0x908070}, {"snow", 0xFAFAFF}, {"springGreen", 0x7FFF00}, {"steelBlue", 0xB48246}, {"tan", 0x8CB4D2},
    {"teal", 0x808000}, {"thistle", 0xD8BFD8}, {"tomato", 0x4763FF}, {"turquoise", 0xD0E040}, {"violet", 0xEE82EE},
    {"wheat", 0xB3DEF5}, {"white", 0xFFFFFF}, {"whiteSmoke", 0xF5F5F5}, {"yellow", 0x00FFFF},
    {"yellowGreen", 0x32CD9A}
};

// 255 x (i / 100)^(1 / 2.2), rounded.
constexpr uint8_t kScrgbGamma[101] = {
    0,   31,  43,  52,  59,  65,  71,  76,  81,  85,  90,  93,  97,  101, 104, 108, 111, 114, 117, 120, 123,
    125, 128, 131, 133, 136, 138, 141, 143, 145, 148, 150, 152, 154, 156, 158, 160, 162, 164, 166, 168, 170,
    172, 174, 176, 177, 179, 181, 183, 184, 186, 188, 189, 191, 193, 194, 196, 198, 199, 201, 202, 204, 205,
    207, 208, 210, 211, 213, 214, 215, 217, 218, 220, 221, 222, 224, 225, 226, 228, 229, 230, 232, 233, 234,
    236, 237, 238, 239, 241, 242, 243, 244, 246, 247, 248, 249, 250, 251, 253, 254, 255,
};

// Taking the table by reference keeps its length in the type, so one template serves both tables
// and no count has to be passed along.
template <size_t N>
bool Find(const Oa12Keyword (&table)[N], const Oa12Text &name, uint32_t *value) {
  const Oa12Keyword *k = Oa12FindKeyword(table, name);
  // On a miss the output is left untouched, which lets a caller keep an earlier colour; callers
  // have to test the result before using the value. On a match the pointer is written through
  // without a null check.
  if (k == nullptr) return false;
  *value = k->value;
  return true;
}

}  // namespace

// Stops the build when a slot is added without a name. It compares counts only: a slot named twice
// while another is left out would still pass.
static_assert(sizeof(kSchemeSlots) / sizeof(kSchemeSlots[0]) == OA12_SLOT_COUNT, "one name per slot");
// Names count here, not distinct colours: aqua and cyan share one value, as do fuchsia and
// magenta. A wrong value or a misspelt name is not noticed by this check.
static_assert(sizeof(kPresetColors) / sizeof(kPresetColors[0]) == 140, "140 preset colours");

// The value still carries the scheme bit: accent1 gives OA12_COLOR_SCHEME | OA12_SLOT_ACCENT1.
// Code that wants a plain index, such as Oa12ParseColorMap, has to mask the bit off first.
bool Oa12FindSchemeSlot(const Oa12Text &name, uint32_t *value) {
  return Find(kSchemeSlots, name, value);
}

// Gives the colour with red in the lowest byte: orange is 0x00A5FF, that is red FF, green A5 and
// blue 00. The table lists the shortened names, such as dkBlue, ltGray and medPurple, and has no
// entries for their long spellings.
bool Oa12FindPresetColor(const Oa12Text &name, uint32_t *value) {
  return Find(kPresetColors, name, value);
}

// Converts a linear share, where 100000 is full intensity, to a gamma-encoded byte. A share of
// 50000 picks entry 50 and gives 186, not 128, because the curve lifts the middle tones.
uint32_t Oa12ScrgbByte(int32_t share) {
  // The limits keep the index within the 101 entries, and applying them before 500 is added below
  // also keeps that sum from overflowing for a huge share.
  const int32_t v = share < 0 ? 0 : (share > 100000 ? 100000 : share);
  // Adding 500 rounds to the nearest whole percent: 49400 uses entry 49 and 49600 entry 50. The
  // largest share gives 100500 / 1000 = 100, the last entry. Shares less than a percent apart can
  // therefore give the same byte.
  return kScrgbGamma[(v + 500) / 1000];
}
