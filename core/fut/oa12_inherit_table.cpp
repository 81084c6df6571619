// Table cell formats from table style parts: the whole copy that a table
// takes of its style (and a merged cell of its neighbour), and the gap filling
// that merges the parts into each cell.
#include "oa12_fill.h"
#include "oa12_style.h"

namespace {

struct Border {
  uint32_t flag;
  int index;
};
// The four outer borders first: a cell takes only those from a style part.
constexpr Border kBorders[OA12_BORDER_COUNT] = {
    {OA12_CELLP_LEFT, OA12_BORDER_LEFT},         {OA12_CELLP_TOP, OA12_BORDER_TOP},
    {OA12_CELLP_RIGHT, OA12_BORDER_RIGHT},       {OA12_CELLP_BOTTOM, OA12_BORDER_BOTTOM},
    {OA12_CELLP_INSIDE_H, OA12_BORDER_INSIDE_H}, {OA12_CELLP_INSIDE_V, OA12_BORDER_INSIDE_V}};
constexpr int kOuterBorders = 4;

// Takes one value whose flag the source has and the target lacks. A flag may
// be a pair of bits (bold stated on or off): the target takes the source's.
template <class T>
bool takes(Oa12TableCellProps *to, const Oa12TableCellProps *from, uint32_t flag, T Oa12TableCellProps::*value) {
  if ((to->cellPropFlags & flag) != 0 || (from->cellPropFlags & flag) == 0) return false;
  to->cellPropFlags |= from->cellPropFlags & flag;
  if (value != nullptr) to->*value = from->*value;
  return true;
}

}  // namespace

extern "C" void Oa12CopyTableStylePart(Oa12TableCellProps *to, const Oa12TableCellProps *from) {
  if (!from->present) return;
  to->present = 1;
  to->cellPropFlags = from->cellPropFlags;
  if (from->cellPropFlags & OA12_CELLP_FILL) Oa12CopyFill(&to->cellFill, &from->cellFill);
  for (const Border &border : kBorders) {
    if (from->cellPropFlags & border.flag) Oa12CopyLine(&to->borders[border.index], &from->borders[border.index]);
  }
  to->marL = from->marL;
  to->marR = from->marR;
  to->marT = from->marT;
  to->marB = from->marB;
  to->textFonts = from->textFonts;
  to->textColor = from->textColor;
}

extern "C" void Oa12InheritTableStylePart(Oa12TableCellProps *to, const Oa12TableCellProps *from) {
  const uint32_t before = to->cellPropFlags;
  if (takes<int>(to, from, OA12_CELLP_FILL, nullptr)) Oa12CopyFill(&to->cellFill, &from->cellFill);
  for (int i = 0; i < kOuterBorders; ++i) {
    const Border &border = kBorders[i];
    if (takes<int>(to, from, border.flag, nullptr))
      Oa12CopyLine(&to->borders[border.index], &from->borders[border.index]);
  }
  takes<int>(to, from, OA12_CELLP_BOLD | OA12_CELLP_BOLD_OFF, nullptr);
  takes<int>(to, from, OA12_CELLP_ITALIC | OA12_CELLP_ITALIC_OFF, nullptr);
  takes(to, from, OA12_CELLP_ANCHOR, &Oa12TableCellProps::anchor);
  takes(to, from, OA12_CELLP_MARL, &Oa12TableCellProps::marL);
  takes(to, from, OA12_CELLP_MARR, &Oa12TableCellProps::marR);
  takes(to, from, OA12_CELLP_MART, &Oa12TableCellProps::marT);
  takes(to, from, OA12_CELLP_MARB, &Oa12TableCellProps::marB);
  takes(to, from, OA12_CELLP_FONT, &Oa12TableCellProps::textFonts);
  takes(to, from, OA12_CELLP_TEXT_COLOR, &Oa12TableCellProps::textColor);
  if (to->cellPropFlags != before) to->present = 1;
}
