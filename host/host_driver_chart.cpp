// Anchors of sheet drawings and the sheet grid they are measured on.
#include "host_driver_chart.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "oa12_parse_loop.h"
#include "ut_xml.h"

namespace {

// An inch is 914400 EMU, which makes 9525 to a pixel at 96 dpi and 12700 to a point.
constexpr int64_t kEmuPerPixel = 9525;
constexpr int64_t kEmuPerPoint = 12700;
constexpr double kDigitPixels = 7;  // the widest digit of the default font
// Limits of the 0-based indexes: the highest valid column is kMaxColumns - 1, while kMaxColumns
// itself still serves as the right edge of the last one. Rows work the same way.
constexpr uint32_t kMaxColumns = 16384;
constexpr uint32_t kMaxRows = 1048576;

// Null gives an empty string, so an element without a local name matches none of the names
// compared below.
std::u16string text(const uint16_t *units) {
  return units != nullptr ? std::u16string(reinterpret_cast<const char16_t *>(units)) : std::u16string();
}

// An unprefixed attribute of the element just read, in its element's group.
bool attribute(UTXMLReader *reader, const char *name, double *value, uint32_t group = 0) {
  const uint16_t *units = nullptr;
  uint32_t length = 0, read = 0;
  if (UTXMLGetAttribute(reader, group, name, &units, &length) != UTXML_OK) return false;
  // Succeeds only when some characters were read as a finite number. On false, `value` may hold
  // anything, so callers use it only after true.
  return UTXMLGetDouble(units, value, &read) == 0 && read > 0 && std::isfinite(*value);
}

// A column width in characters as the sheet stores it, in EMU.
int64_t columnEmu(double characters) {
  if (characters < 0) characters = 0;
  if (characters > 255) characters = 255;
  // The width is rounded to whole pixels before it becomes EMU. For 9.140625 characters: 256 *
  // 9.140625 + 18 = 2358, 2358 / 256 * 7 = 64.48, cut to 64 pixels, or 609600 EMU, the same as the
  // grid's default column.
  const double pixels = std::trunc((256 * characters + std::trunc(128 / kDigitPixels)) / 256 * kDigitPixels);
  return static_cast<int64_t>(pixels) * kEmuPerPixel;
}

int64_t rowEmu(double points) {
  if (points < 0) points = 0;
  if (points > 409) points = 409;
  return static_cast<int64_t>(std::llround(points * kEmuPerPoint));
}

// The number that is the element's whole content, 0 without one.
int64_t content(UTXMLReader *reader) {
  // Zero-filled and one unit longer than the read limit, so the number parser always finds a
  // terminator.
  uint16_t buffer[64] = {};
  uint32_t read = 0;
  if (UTXMLReadContent(reader, 1, buffer, 63, &read) != 0) return 0;
  buffer[std::min<uint32_t>(read, 63)] = 0;
  double value = 0;
  uint32_t used = 0;
  if (UTXMLGetDouble(buffer, &value, &used) != 0 || used == 0 || !std::isfinite(value)) return 0;
  // The fraction is dropped. The clamp keeps the cast defined and leaves room to add offsets to
  // cell edges in 64 bits.
  return static_cast<int64_t>(std::clamp(value, -1e15, 1e15));
}

int32_t clamp32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

int64_t HostSheetGrid::columnStart(uint32_t column) const {
  column = std::min(column, kMaxColumns);
  // Takes every column before this one as default, then corrects by the difference for each stored
  // range. With a default of 609600 and columns 1 to 2 at 1000000, column 5 starts at 3048000 + 2
  // * 390400 = 3828800. Ranges must not overlap, or a column would be corrected twice.
  int64_t x = int64_t(column) * defaultColumn;
  for (const auto &[first, range] : columns) {
    if (first >= column) break;
    // A range reaching past the wanted column counts only up to the column before it. The break
    // above has already ended the loop for column 0, so the subtraction cannot wrap.
    const uint32_t last = std::min(range.first, column - 1);
    x += int64_t(last - first + 1) * (range.second - defaultColumn);
  }
  return x;
}

int64_t HostSheetGrid::rowStart(uint32_t row) const {
  row = std::min(row, kMaxRows);
  int64_t y = int64_t(row) * defaultRow;
  for (const auto &[at, height] : rows) {
    if (at >= row) break;
    y += height - defaultRow;
  }
  return y;
}

HostSheetGrid HostReadSheetGrid(PKGPart *sheet) {
  HostSheetGrid grid;
  UTXMLReader reader{};
  if (sheet == nullptr || UTXMLInit(&reader, PKGGetHIOFILE(sheet)) != 0) return grid;
  for (;;) {
    XmlTagRecord tag{};
    const uint16_t *local = nullptr;
    const int16_t event = UTXMLReadNextTag(&reader, &tag, &local);
    if (event == UTXML_TEXT) continue;
    // The end of the part and a read error both stop here, and the sizes gathered so far are kept.
    if (event != UTXML_TAG) break;
    if (tag.flags & UTXML_FLAG_END) continue;
    const std::u16string name = text(local);
    double value = 0;
    if (name == u"sheetFormatPr") {
      if (attribute(&reader, "defaultColWidth", &value)) grid.defaultColumn = columnEmu(value);
      if (attribute(&reader, "defaultRowHeight", &value)) grid.defaultRow = rowEmu(value);
    } else if (name == u"col") {
      double min = 0, max = 0;
      if (!attribute(&reader, "min", &min) || !attribute(&reader, "max", &max) || !attribute(&reader, "width", &value))
        continue;
      // Checked before the casts: a min below 1 would wrap when made 0-based. A min of 2 and max
      // of 4 become columns 1 to 3.
      if (min < 1 || max < min || min > kMaxColumns) continue;
      const auto first = static_cast<uint32_t>(min) - 1;
      const auto last = static_cast<uint32_t>(std::min<double>(max, kMaxColumns)) - 1;
      grid.columns[first] = {last, columnEmu(value)};
    } else if (name == u"row") {
      double r = 0;
      if (attribute(&reader, "r", &r) && r >= 1 && r <= kMaxRows && attribute(&reader, "ht", &value))
        grid.rows[static_cast<uint32_t>(r) - 1] = rowEmu(value);
    }
  }
  UTXMLDeInit(&reader);
  // Columns given twice or overlapping keep the first that covers a column.
  uint32_t covered = 0;
  for (auto it = grid.columns.begin(); it != grid.columns.end();) {
    // `covered` is one past the last column of the range kept before. A range starting inside that
    // one is dropped whole, which gives columnStart the disjoint ranges it needs.
    if (it != grid.columns.begin() && it->first < covered) {
      it = grid.columns.erase(it);
      continue;
    }
    covered = it->second.first + 1;
    ++it;
  }
  return grid;
}

int16_t HostReadAnchorChild(UTXMLReader *reader, O12TagStack *stack, HostAnchorPart part, HostAnchor *anchor) {
  double value = 0;
  if (part == HostAnchorPart::Pos) {
    anchor->hasPos = true;
    // The attributes belong to the start tag just read, so they are taken before the loop moves
    // the reader on.
    if (attribute(reader, "x", &value, kOa12GroupHost))
      anchor->x = static_cast<int64_t>(std::clamp(value, -1e15, 1e15));
    if (attribute(reader, "y", &value, kOa12GroupHost))
      anchor->y = static_cast<int64_t>(std::clamp(value, -1e15, 1e15));
  } else if (part == HostAnchorPart::Ext) {
    anchor->hasExt = true;
    if (attribute(reader, "cx", &value, kOa12GroupHost))
      anchor->cx = static_cast<int64_t>(std::clamp(value, 0.0, 1e15));
    if (attribute(reader, "cy", &value, kOa12GroupHost))
      anchor->cy = static_cast<int64_t>(std::clamp(value, 0.0, 1e15));
  }
  const bool from = part == HostAnchorPart::From;
  if (part == HostAnchorPart::From) anchor->hasFrom = true;
  if (part == HostAnchorPart::To) anchor->hasTo = true;
  // The markers' col, colOff, row and rowOff, by their local names.
  const int32_t depth = stack->topIndex;
  for (;;) {
    XmlTagRecord tag{};
    const uint16_t *local = nullptr;
    const int16_t event = UTXMLReadNextTag(reader, &tag, &local);
    if (event == UTXML_TEXT) continue;
    if (!Oa12IsTagEvent(event)) return event;
    if (tag.flags & UTXML_FLAG_END) {
      const int16_t popped = O12TagStackPop(&tag, stack);
      if (popped != 0 || stack->topIndex < depth) return popped;
      continue;
    }
    const int16_t pushed = O12TagStackPush(&tag, stack);
    if (pushed != 0) return pushed;
    // Only direct children of a from or to marker carry values; anything else is just pushed and
    // popped to keep the stack balanced.
    if (stack->topIndex != depth + 1 || (part != HostAnchorPart::From && part != HostAnchorPart::To)) continue;
    const std::u16string name = text(local);
    const int64_t v = content(reader);
    if (name == u"col") {
      (from ? anchor->fromColumn : anchor->toColumn) = static_cast<uint32_t>(std::clamp<int64_t>(v, 0, kMaxColumns));
    } else if (name == u"row") {
      (from ? anchor->fromRow : anchor->toRow) = static_cast<uint32_t>(std::clamp<int64_t>(v, 0, kMaxRows));
    } else if (name == u"colOff") {
      (from ? anchor->fromColumnOffset : anchor->toColumnOffset) = v;
    } else if (name == u"rowOff") {
      (from ? anchor->fromRowOffset : anchor->toRowOffset) = v;
    }
  }
}

bool HostAnchorBox(const HostAnchor &a, const HostSheetGrid &grid, Oa12Xfrm *box) {
  int64_t x = 0, y = 0, right = 0, bottom = 0;
  // Position and extent win over markers, and with a from marker, a to marker wins over an extent.
  // When false is returned, `box` is left untouched.
  if (a.hasPos && a.hasExt) {
    x = a.x;
    y = a.y;
    right = x + a.cx;
    bottom = y + a.cy;
  } else if (a.hasFrom) {
    x = grid.columnStart(a.fromColumn) + a.fromColumnOffset;
    y = grid.rowStart(a.fromRow) + a.fromRowOffset;
    if (a.hasTo) {
      right = grid.columnStart(a.toColumn) + a.toColumnOffset;
      bottom = grid.rowStart(a.toRow) + a.toRowOffset;
    } else if (a.hasExt) {
      right = x + a.cx;
      bottom = y + a.cy;
    } else {
      return false;
    }
  } else {
    return false;
  }
  box->offX = clamp32(x);
  box->offY = clamp32(y);
  // A right edge left of the left one gives a width of 0 instead of a huge unsigned number. The
  // difference is taken from the unclamped 64-bit edges.
  box->extCx = static_cast<uint32_t>(std::clamp<int64_t>(right - x, 0, INT32_MAX));
  box->extCy = static_cast<uint32_t>(std::clamp<int64_t>(bottom - y, 0, INT32_MAX));
  return true;
}
