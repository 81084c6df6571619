// The built-in table styles: known only by their ids, each built in code from
// the theme that is current the first time a table or the style list names it.
#include <initializer_list>

#include "oa12_attr.h"
#include "oa12_context.h"
#include "oa12_fill.h"
#include "oa12_line.h"
#include "oa12_style.h"
#include "oa12_table.h"
#include "oa12_table_internal.h"
#include "oa12_theme.h"

namespace {

// Sorted by id in byte order; the value is the style's number.
constexpr Oa12Keyword kBuiltInIds[] = {
    {"{00A15C55-8517-42AA-B614-E9B94910E393}", 44}, {"{0505E3EF-67EA-436B-97B2-0124C06EBD24}", 57},
    {"{0660B408-B3CF-4A94-85FC-2B1E0A45F4A2}", 9},  {"{073A0DAA-6AF3-43AB-8588-CEC1D06C72B9}", 40},
    {"{0E3FDE45-AF77-4B5C-9715-49D594BDF05E}", 14}, {"{10A1B5D5-9B99-4C35-A422-299274C87663}", 39},
    {"{125E5076-3810-47DD-B79F-674D7AD40C01}", 2},  {"{16D9F66E-5EB9-4882-86FB-DCBF35E3C3E4}", 60},
    {"{17292A2E-F333-43FB-9621-5CBBE7FDCDCB}", 23}, {"{1E171933-4619-4E11-9A3F-F7608DF75F80}", 37},
    {"{1FECB4D8-DB02-4DC6-A0A2-4F2EBAE1DC90}", 36}, {"{21E4AEA4-8DFA-4A89-87EB-49C32662AFE0}", 42},
    {"{22838BEF-8BB2-4498-84A7-C5851F593DF1}", 59}, {"{2A488322-F2BA-4B5B-9748-0D474271808F}", 53},
    {"{37CE84F3-28C3-443E-9E96-99CF82512B78}", 3},  {"{3B4B98B0-60AC-42C2-AFA5-B58CD77FA1E5}", 13},
    {"{46F890A9-2807-4EBB-B81D-B2AA78EC7F39}", 11}, {"{5202B0CA-FC54-4496-8BCA-5EF66A818D29}", 8},
    {"{5940675A-B579-460E-94D1-54222C63F5DA}", 61}, {"{5A111915-BE36-4E01-A7E5-04B1672EAD32}", 24},
    {"{5C22544A-7EE6-4342-B048-85BDC9FD1C3A}", 41}, {"{5DA37D80-6434-44D0-A028-1B22A696006F}", 28},
    {"{5FD0F851-EC5A-4D38-B0AD-8093EC10F338}", 17}, {"{616DA210-FB5B-4158-B5E0-FEB733F419BA}", 26},
    {"{68D230F3-CF80-4859-8CE7-A43EE81993B5}", 18}, {"{69012ECD-51FC-41F1-AA8D-1B2483CD663E}", 20},
    {"{69CF1AB2-1976-4502-BF36-3FF5EA218861}", 55}, {"{6E25E649-3F16-4E02-A733-19D2CDBF48F0}", 48},
    {"{72833802-FEF1-4C79-8D5D-14CF1EAF98D9}", 21}, {"{74C1A8A3-306A-4EB7-A6B1-4F7E0EB9C5D6}", 52},
    {"{793D81CF-94F2-401A-BA57-92F5A7B2D0C5}", 33}, {"{7DF18680-E054-41AD-8BC1-D1AEF772440D}", 45},
    {"{7E9639D4-E3E2-4D34-9284-5A2195B3D0D7}", 19}, {"{85BE263C-DBD7-4A20-BB59-AAB30ACAA65A}", 49},
    {"{8799B23B-EC83-4686-B30A-512413B5E67A}", 29}, {"{8A107856-5554-42FB-B03E-39F5DBC370BA}", 56},
    {"{8EC20E35-A176-4012-BC5E-935CFFF8708E}", 47}, {"{8FD4443E-F989-4FC4-A0C8-D5A2AF1F390B}", 6},
    {"{912C8C85-51F0-491E-9774-3900AFEF0FD7}", 25}, {"{91EBBBCC-DAD2-459C-BE2E-F6DE35CF9A28}", 10},
    {"{93296810-A885-4BE3-A3E7-6D5BEEA58F35}", 46}, {"{9D7B26C5-4107-4FEC-AEDC-1716B250A1EF}", 12},
    {"{9DCAF9ED-07DC-4A11-8D7F-57B35C25682E}", 35}, {"{AF606853-7671-496A-8E4F-DF71F8EC918B}", 7},
    {"{B301B821-A1FF-4177-AEE7-76D212191A09}", 34}, {"{BC89EF96-8CEA-46FF-86C4-4CE0E7609802}", 27},
    {"{BDBED569-4797-4DF1-A0F4-6AAB3CD982D8}", 31}, {"{C083E6E3-FA7D-4D7B-A595-EF9225AFEA82}", 15},
    {"{C4B1156A-380E-4F78-BDF5-A606A8083BF9}", 58}, {"{D03447BB-5D67-496B-8E87-E561075AD55C}", 4},
    {"{D27102A9-8310-4765-A935-A1911B00CA55}", 16}, {"{D7AC3CCA-C797-4891-BE02-D94E43425B78}", 54},
    {"{E8034E78-7F5D-4C2E-B375-FC64B27BC917}", 1},  {"{E8B1032C-EA38-4F05-BA0D-38AFFFC7BED3}", 32},
    {"{E929F9F4-4A8F-4326-A1B4-22849713DDAB}", 5},  {"{EB344D84-9AFB-497E-A393-DC336BA19D2E}", 50},
    {"{EB9631B5-78F2-41C9-869B-9F39066F8104}", 51}, {"{ED083AE6-46FA-4A59-8FB0-9F97EB10719F}", 30},
    {"{F2DE63D5-997A-4646-A377-4702673A728D}", 22}, {"{F5AB1C69-6EDB-4FF4-983F-18BD219EF322}", 43},
    {"{FABFCF23-3B69-468F-B69F-88F6DE6A72F2}", 38},
};
// Catches a lost or doubled row at compile time, but not a wrong order or a number used twice.
// oa12BuildTableStyle relies on 61 being the highest number.
static_assert(sizeof kBuiltInIds / sizeof kBuiltInIds[0] == 61, "61 built-in styles");

// Marks a colorValue as a theme slot instead of a fixed colour. The builders mask it off to get
// the slot back before they derive a tint, shade or alpha from the same base.
constexpr uint32_t kScheme = OA12_COLOR_SCHEME;

// Makes a theme colour with at most one transform. The amount goes into the field that the
// transform names, and without a transform it is dropped. Amounts count 100000 as the whole, so a
// tint of 20000 is 20 percent.
Oa12Color schemeColor(uint32_t slot, uint32_t transform = 0, int32_t amount = 0) {
  Oa12Color colour{};
  colour.colorValue = kScheme | slot;
  colour.colorFlags = transform;
  if (transform == OA12_CLR_TINT) colour.tint = amount;
  if (transform == OA12_CLR_SHADE) colour.shade = amount;
  if (transform == OA12_CLR_ALPHA) colour.alpha = amount;
  return colour;
}

// The kind and the colour flag go together: the one says how to fill, the other that fillColor
// holds a value.
Oa12Fill solid(const Oa12Color &colour) {
  Oa12Fill fill{};
  fill.fillKind = OA12_FILL_SOLID;
  fill.fillFlags = OA12_FILLF_COLOR;
  fill.fillColor = colour;
  return fill;
}

// States outright that there is no fill, which is not the same as leaving a part's fill unset; the
// ruled families use it for their first and last rows.
Oa12Fill noFill() {
  Oa12Fill fill{};
  fill.fillKind = OA12_FILL_NONE;
  return fill;
}

// A solid line with its dash, width and fill all flagged as given. Twenty twips are one point, so
// the widths used below, 20, 40, 60 and 80, are 1, 2, 3 and 4 points.
Oa12Line border(const Oa12Color &colour, uint32_t twips) {
  Oa12Line line{};
  line.dashKind = OA12_DASH_SOLID;
  line.lineFlags = OA12_LINEF_DASH | OA12_LINEF_WIDTH | OA12_LINEF_FILL;
  line.lineWidth = twips;
  line.lineFill = solid(colour);
  return line;
}

// What a style is built from: its colours and the theme's pieces.
struct Build {
  // The record is filled in place through this reference, so it must not move while a style is
  // being built. The two theme pointers are borrowed, and are set only for family4.
  Oa12TableStyle &style;
  Oa12Color p;
  Oa12Color s;
  Oa12FontRef themeFont;
  const Oa12Line *themeLine;
  const Oa12Fill *themeFill;

  // Opens a part for filling: it marks the part present and replaces its flags. The flags must
  // name what the caller then writes, because nothing below adds to them. A second call for the
  // same index would replace the flags but keep the earlier fields.
  Oa12TableCellProps &part(int index, uint32_t flags) {
    // Within this method p is the part and hides the colour of the same name.
    Oa12TableCellProps &p = style.styleParts[index];
    p.present = 1;
    p.cellPropFlags = flags;
    return p;
  }
  // A part's text colour and the theme font.
  void text(Oa12TableCellProps &part, uint32_t slot) const {
    // Sets the values only; the flags for text colour and font have to be among those the caller
    // gave to part().
    part.textColor = schemeColor(slot);
    part.textFonts = themeFont;
  }
  // The plain records of a part: fills and lines without detail blocks, so
  // that a part named after another holds a value copy of it.
  static void borders(Oa12TableCellProps &part, const Oa12Line &line, std::initializer_list<int> sides) {
    for (int side : sides) part.borders[side] = line;
  }
};

constexpr std::initializer_list<int> kAllSides = {OA12_BORDER_LEFT,   OA12_BORDER_TOP,      OA12_BORDER_RIGHT,
                                                  OA12_BORDER_BOTTOM, OA12_BORDER_INSIDE_H, OA12_BORDER_INSIDE_V};

// Only the first band of each direction gets a fill; the second ones are not touched here.
void bands(Build &b, const Oa12Fill &fill) {
  b.part(OA12_TSP_BAND1H, OA12_CELLP_FILL).cellFill = fill;
  b.part(OA12_TSP_BAND1V, OA12_CELLP_FILL).cellFill = fill;
}

// Must run before any fill is given to these columns, since part() replaces their flags with bold
// alone.
void boldColumns(Build &b) {
  b.part(OA12_TSP_FIRST_COL, OA12_CELLP_BOLD);
  b.part(OA12_TSP_LAST_COL, OA12_CELLP_BOLD);
}

// A part with a solid fill and the theme font in a text colour.
Oa12TableCellProps &filled(Build &b, int index, uint32_t flags, const Oa12Color &fill, uint32_t textSlot) {
  // Returns the part so that a caller can add a border to it, as families 7 and 8 do for their
  // header rows; the flags passed in must already cover that border.
  Oa12TableCellProps &part = b.part(index, flags);
  part.cellFill = solid(fill);
  b.text(part, textSlot);
  return part;
}

// A part with a fill and a rule on one side.
void ruledPart(Build &b, int index, uint32_t flags, const Oa12Fill &fill, int side, const Oa12Line &rule) {
  // The fill may be a reference into another part of the same style, as with whole.cellFill, so
  // the index must name a different part. It does so in every call here.
  Oa12TableCellProps &part = b.part(index, flags);
  part.cellFill = fill;
  part.borders[side] = rule;
}

// Numbers 1 to 7. Number 1, built on the dark slot, gets its steps by tinting, and the six accents
// get theirs by shading.
void family1(Build &b, bool dark) {
  // The slot is unmasked because schemeColor adds the scheme mark itself. For number 3 the base is
  // the second accent, and the bands take its shade of 60000; number 1 takes the tint of 40000
  // there.
  auto pick = [&](int32_t tint, uint32_t shadeFlag, int32_t shade) {
    return dark ? schemeColor(b.p.colorValue & ~kScheme, OA12_CLR_TINT, tint)
                : schemeColor(b.p.colorValue & ~kScheme, shadeFlag, shade);
  };
  Oa12TableCellProps &whole = b.part(OA12_TSP_WHOLE_TBL, 0x30400);
  // The zeros are never used: this call is made only when dark is true, and the accents fill the
  // table with the plain base colour.
  whole.cellFill = solid(dark ? pick(20000, 0, 0) : b.p);
  b.text(whole, OA12_SLOT_LT1);
  bands(b, solid(pick(40000, OA12_CLR_SHADE, 60000)));
  const Oa12Line rule = border(schemeColor(OA12_SLOT_LT1), 40);
  Oa12TableCellProps &first = b.part(OA12_TSP_FIRST_COL, 0x409);
  // For the accents this is the same shade as the bands, while the dark style sets its columns off
  // with a stronger amount, 60000 against 40000.
  first.cellFill = solid(pick(60000, OA12_CLR_SHADE, 60000));
  first.borders[OA12_BORDER_RIGHT] = rule;
  ruledPart(b, OA12_TSP_LAST_COL, 0x405, first.cellFill, OA12_BORDER_LEFT, rule);
  ruledPart(b, OA12_TSP_FIRST_ROW, 0x421, solid(schemeColor(OA12_SLOT_DK1)), OA12_BORDER_BOTTOM, rule);
  ruledPart(b, OA12_TSP_LAST_ROW, 0x411, solid(pick(60000, OA12_CLR_SHADE, 40000)), OA12_BORDER_TOP, rule);
}

// Numbers 8 to 11, the one family with two colours: the body is tinted from p and the header row
// is filled with s.
void family2(Build &b) {
  const uint32_t slot = b.p.colorValue & ~kScheme;
  Oa12TableCellProps &whole = b.part(OA12_TSP_WHOLE_TBL, 0x30400);
  whole.cellFill = solid(schemeColor(slot, OA12_CLR_TINT, 20000));
  b.text(whole, OA12_SLOT_DK1);
  bands(b, solid(schemeColor(slot, OA12_CLR_TINT, 40000)));
  boldColumns(b);
  filled(b, OA12_TSP_FIRST_ROW, 0x30401, b.s, OA12_SLOT_LT1);
  // The last row repeats the body's fill, so its bold text and the 4-point rule are what set it
  // apart.
  ruledPart(b, OA12_TSP_LAST_ROW, 0x411, whole.cellFill, OA12_BORDER_TOP, border(schemeColor(OA12_SLOT_DK1), 80));
}

// Families 3 and 5: ruled tables on no fill.
void ruledFamily(Build &b, bool allSides) {
  // Numbers 12 to 18 come with allSides false and get rules above and below only; 26 to 32 get a
  // full grid.
  const uint32_t slot = b.p.colorValue & ~kScheme;
  const Oa12Line thin = border(b.p, 20);
  Oa12TableCellProps &whole = b.part(OA12_TSP_WHOLE_TBL, allSides ? 0x3033C : 0x30030);
  if (allSides)
    Build::borders(whole, thin, kAllSides);
  else
    Build::borders(whole, thin, {OA12_BORDER_TOP, OA12_BORDER_BOTTOM});
  b.text(whole, OA12_SLOT_TX1);
  // The bands use alpha and not a tint: the table has no fill of its own here, so they let 80
  // percent of what lies behind show through.
  bands(b, solid(schemeColor(slot, OA12_CLR_ALPHA, 20000)));
  boldColumns(b);
  // In the full grid these edges need a heavier line, 40 and 80 twips, to stand out from the 20 of
  // the cells; the open form repeats the thin one.
  ruledPart(b, OA12_TSP_FIRST_ROW, 0x421, noFill(), OA12_BORDER_BOTTOM, allSides ? border(b.p, 40) : thin);
  ruledPart(b, OA12_TSP_LAST_ROW, 0x411, noFill(), OA12_BORDER_TOP, allSides ? border(b.p, 80) : thin);
}

// Family 4 takes its rules and its header fill from the theme's format
// scheme; these may hold detail blocks, so every copy is a deep one.
void family4(Build &b) {
  // Numbers 19 to 25. One theme line is inherited into the top border and copied from there to the
  // other edges, so the order of the steps matters.
  const uint32_t p = b.p.colorValue;
  Oa12TableCellProps &whole = b.part(OA12_TSP_WHOLE_TBL, 0x3003C);
  Oa12Line &top = whole.borders[OA12_BORDER_TOP];
  // Without a theme line the border keeps its zeroed form and only the colour below is set.
  if (b.themeLine != nullptr) Oa12InheritLine(&top, b.themeLine);
  // Recoloured before the copies are made, so that they carry the style's colour and not the
  // theme's.
  top.lineFill.fillColor.colorValue = p;
  // Each border is later destroyed by itself in Oa12DestroyTableStylePart; with a plain assignment
  // two borders would share a detail block and release it twice.
  for (int side : {OA12_BORDER_LEFT, OA12_BORDER_RIGHT, OA12_BORDER_BOTTOM}) Oa12CopyLine(&whole.borders[side], &top);
  b.text(whole, OA12_SLOT_TX1);
  Oa12TableCellProps &band1H = b.part(OA12_TSP_BAND1H, 0x30);
  Oa12CopyLine(&band1H.borders[OA12_BORDER_TOP], &top);
  band1H.borders[OA12_BORDER_TOP].lineFill.fillColor.colorValue = p;
  Oa12CopyLine(&band1H.borders[OA12_BORDER_BOTTOM], &band1H.borders[OA12_BORDER_TOP]);
  Oa12TableCellProps &band1V = b.part(OA12_TSP_BAND1V, 0xC);
  Oa12CopyLine(&band1V.borders[OA12_BORDER_LEFT], &top);
  band1V.borders[OA12_BORDER_LEFT].lineFill.fillColor.colorValue = p;
  Oa12CopyLine(&band1V.borders[OA12_BORDER_RIGHT], &band1V.borders[OA12_BORDER_LEFT]);
  // The second vertical band gets the same side rules as the first, while the second horizontal
  // band gets none.
  Oa12TableCellProps &band2V = b.part(OA12_TSP_BAND2V, 0xC);
  Oa12CopyLine(&band2V.borders[OA12_BORDER_LEFT], &band1V.borders[OA12_BORDER_LEFT]);
  Oa12CopyLine(&band2V.borders[OA12_BORDER_RIGHT], &band1V.borders[OA12_BORDER_RIGHT]);
  boldColumns(b);
  Oa12TableCellProps &firstRow = b.part(OA12_TSP_FIRST_ROW, 0x30401);
  // A deep copy again, for the same reason as the borders. The colour is then replaced by the
  // style's own, also when the theme had no fill to give.
  if (b.themeFill != nullptr) Oa12InheritFill(&firstRow.cellFill, b.themeFill);
  firstRow.cellFill.fillColor.colorValue = p;
  b.text(firstRow, OA12_SLOT_BG1);
  // This rule is made here and has no detail block, so plain assignment is enough.
  b.part(OA12_TSP_LAST_ROW, 0x11).borders[OA12_BORDER_TOP] = border(b.p, 80);
}

void family6(Build &b) {
  const uint32_t slot = b.p.colorValue & ~kScheme;
  Oa12TableCellProps &whole = b.part(OA12_TSP_WHOLE_TBL, 0x3053C);
  whole.cellFill = solid(schemeColor(OA12_SLOT_LT1));
  // Rows are divided by rules and columns are not: the inside vertical edge is left out on purpose
  // of the list.
  Build::borders(whole, border(b.p, 20),
                 {OA12_BORDER_LEFT, OA12_BORDER_TOP, OA12_BORDER_RIGHT, OA12_BORDER_BOTTOM, OA12_BORDER_INSIDE_H});
  b.text(whole, OA12_SLOT_DK1);
  bands(b, solid(schemeColor(slot, OA12_CLR_TINT, 20000)));
  boldColumns(b);
  filled(b, OA12_TSP_FIRST_ROW, 0x30401, b.p, OA12_SLOT_LT1);
  ruledPart(b, OA12_TSP_LAST_ROW, 0x411, whole.cellFill, OA12_BORDER_TOP, border(b.p, 80));
}

void family7(Build &b) {
  const uint32_t slot = b.p.colorValue & ~kScheme;
  Oa12TableCellProps &whole = b.part(OA12_TSP_WHOLE_TBL, 0x3073C);
  whole.cellFill = solid(schemeColor(slot, OA12_CLR_TINT, 20000));
  Build::borders(whole, border(schemeColor(OA12_SLOT_LT1), 20), kAllSides);
  b.text(whole, OA12_SLOT_DK1);
  bands(b, solid(schemeColor(slot, OA12_CLR_TINT, 40000)));
  // The columns repeat the header's fill and text, so header, total and side columns form one
  // frame around the tinted body.
  for (int column : {OA12_TSP_FIRST_COL, OA12_TSP_LAST_COL}) filled(b, column, 0x30401, b.p, OA12_SLOT_LT1);
  // Three points against the one point inside the grid, in the same slot, so the edge of the
  // header reads as a wider gap.
  const Oa12Line rule = border(schemeColor(OA12_SLOT_LT1), 60);
  filled(b, OA12_TSP_FIRST_ROW, 0x30421, b.p, OA12_SLOT_LT1).borders[OA12_BORDER_BOTTOM] = rule;
  filled(b, OA12_TSP_LAST_ROW, 0x30411, b.p, OA12_SLOT_LT1).borders[OA12_BORDER_TOP] = rule;
}

void family8(Build &b) {
  Oa12TableCellProps &whole = b.part(OA12_TSP_WHOLE_TBL, 0x30430);
  whole.cellFill = solid(schemeColor(OA12_SLOT_LT1));
  const Oa12Line rule = border(schemeColor(OA12_SLOT_DK1), 40);
  Build::borders(whole, rule, {OA12_BORDER_TOP, OA12_BORDER_BOTTOM});
  b.text(whole, OA12_SLOT_DK1);
  bands(b, solid(schemeColor(OA12_SLOT_DK1, OA12_CLR_TINT, 20000)));
  // The side columns take text in the LT1 slot on the base colour, which matters for the corners
  // below.
  for (int column : {OA12_TSP_FIRST_COL, OA12_TSP_LAST_COL}) filled(b, column, 0x30401, b.p, OA12_SLOT_LT1);
  filled(b, OA12_TSP_FIRST_ROW, 0x30421, b.p, OA12_SLOT_LT1).borders[OA12_BORDER_BOTTOM] = rule;
  ruledPart(b, OA12_TSP_LAST_ROW, 0x411, whole.cellFill, OA12_BORDER_TOP, border(schemeColor(OA12_SLOT_DK1), 80));
  // The two bottom corners lie both in the last row, filled with LT1, and in a column with LT1
  // text. Their own DK1 text keeps them from showing one slot on itself.
  for (int corner : {OA12_TSP_SE_CELL, OA12_TSP_SW_CELL}) b.text(b.part(corner, 0x30001), OA12_SLOT_DK1);
}

void family9(Build &b) {
  const uint32_t slot = b.p.colorValue & ~kScheme;
  Oa12TableCellProps &whole = b.part(OA12_TSP_WHOLE_TBL, 0x3073C);
  whole.cellFill = solid(schemeColor(slot, OA12_CLR_TINT, 20000));
  Build::borders(whole, border(b.p, 20), kAllSides);
  b.text(whole, OA12_SLOT_DK1);
  bands(b, solid(schemeColor(slot, OA12_CLR_TINT, 40000)));
  boldColumns(b);
  // The header repeats the body's fill and differs from it only in being bold.
  b.part(OA12_TSP_FIRST_ROW, 0x401).cellFill = whole.cellFill;
  ruledPart(b, OA12_TSP_LAST_ROW, 0x411, whole.cellFill, OA12_BORDER_TOP, border(b.p, 40));
}

void family10(Build &b) {
  // The colour carries no scheme mark, so this style does not follow the theme; it has no fills or
  // text settings either, just the grid.
  Oa12Color black{};
  Build::borders(b.part(OA12_TSP_WHOLE_TBL, 0x33C), border(black, 20), kAllSides);
}

// The base colour of a family of seven, then the six accents.
uint32_t sevenColour(uint32_t first, uint32_t number, uint32_t base) {
  // For first 19 and number 22 the result is ACCENT1 + 2, the third accent. This needs the accent
  // slots to be consecutive and number to lie between first and first + 6.
  return number == first ? base : OA12_SLOT_ACCENT1 + (number - first - 1);
}

// Gives the first element of one of a theme's lists, or null if there is no theme or the list is
// empty. The cast is unchecked, so T must be the type the chosen list really holds.
template <class T>
const T *firstEntry(const Oa12Theme *theme, const Oa12Array Oa12Theme::*list) {
  if (theme == nullptr || (theme->*list).count == 0 || (theme->*list).items == nullptr) return nullptr;
  return static_cast<const T *>((theme->*list).items);
}

}  // namespace

// Returns 0 for an id that is not built in, which is why the numbers start at 1. The id
// {5C22544A-7EE6-4342-B048-85BDC9FD1C3A} gives 41, and oa12BuildTableStyle turns that into family7
// on the first accent.
extern "C" uint32_t Oa12BuiltInTableStyleNumber(const uint16_t *id, uint32_t length) {
  if (id == nullptr) return 0;
  const Oa12Keyword *found = Oa12FindKeyword(kBuiltInIds, Oa12Text{id, length});
  return found != nullptr ? found->value : 0;
}

// Takes a new record and a number from 1 to 61. Zero must be turned away by the caller, as
// Oa12FindTableStyle does, because sevenColour would wrap below its first number.
void oa12BuildTableStyle(uint32_t number, Oa12TableStyle *style, Oa12Context *c) {
  Build b{*style, {}, {}, {}, nullptr, nullptr};
  // The font is copied by value; without a font theme it stays empty.
  if (const Oa12Theme *fonts = oa12SchemeTheme(c, OA12_THEME_FONTS)) b.themeFont = fonts->minorFont;
  // Each test relies on the ones above having failed, so the ranges must stay in rising order.
  if (number <= 7) {
    b.p = schemeColor(sevenColour(1, number, OA12_SLOT_DK1));
    family1(b, number == 1);
  } else if (number <= 11) {
    constexpr uint32_t kPairs[4][2] = {{OA12_SLOT_DK1, OA12_SLOT_DK1},
                                       {OA12_SLOT_ACCENT1, OA12_SLOT_ACCENT2},
                                       {OA12_SLOT_ACCENT3, OA12_SLOT_ACCENT4},
                                       {OA12_SLOT_ACCENT5, OA12_SLOT_ACCENT6}};
    // Number 10 gives row 2: accent 3 for the body and accent 4 for the header.
    b.p = schemeColor(kPairs[number - 8][0]);
    b.s = schemeColor(kPairs[number - 8][1]);
    family2(b);
  } else if (number <= 18) {
    b.p = schemeColor(sevenColour(12, number, OA12_SLOT_TX1));
    ruledFamily(b, false);
  } else if (number <= 25) {
    b.p = schemeColor(sevenColour(19, number, OA12_SLOT_TX1));
    const Oa12Theme *formats = oa12SchemeTheme(c, OA12_THEME_FORMATS);
    // The pointers reach into the theme and are used only during this call. family4 copies deeply,
    // so the finished style does not depend on them.
    b.themeLine = firstEntry<Oa12Line>(formats, &Oa12Theme::lineStyles);
    b.themeFill = firstEntry<Oa12Fill>(formats, &Oa12Theme::fillStyles);
    family4(b);
  } else if (number <= 32) {
    b.p = schemeColor(sevenColour(26, number, OA12_SLOT_TX1));
    ruledFamily(b, true);
  } else if (number <= 39) {
    b.p = schemeColor(sevenColour(33, number, OA12_SLOT_DK1));
    family6(b);
  } else if (number <= 46) {
    b.p = schemeColor(sevenColour(40, number, OA12_SLOT_DK1));
    family7(b);
  } else if (number <= 53) {
    b.p = schemeColor(sevenColour(47, number, OA12_SLOT_DK1));
    family8(b);
  } else if (number <= 60) {
    b.p = schemeColor(sevenColour(54, number, OA12_SLOT_DK1));
    family9(b);
  } else {
    family10(b);
  }
}
