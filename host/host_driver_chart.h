// Where a spreadsheet drawing puts its frames: the anchors of a sheet drawing
// (absoluteAnchor, oneCellAnchor, twoCellAnchor) as boxes in EMU, measured on
// the sheet's column widths and row heights. Chart frames in sheet drawings
// usually carry an extent of 0 and take their size from their anchor.
#ifndef QV_HOST_DRIVER_CHART_H
#define QV_HOST_DRIVER_CHART_H

#include <cstdint>
#include <map>

#include "o12.h"
#include "oa12_records.h"
#include "pkg.h"

// Column widths and row heights of a sheet, in EMU; what the sheet does not
// give has the default size (a column of 64 pixels, a row of 15 points).
struct HostSheetGrid {
  int64_t defaultColumn = 64 * 9525;
  int64_t defaultRow = 15 * 12700;
  std::map<uint32_t, std::pair<uint32_t, int64_t>> columns;  // by first column: last column, width
  std::map<uint32_t, int64_t> rows;                          // by row: height

  // The left edge of 0-based column `column`, and the top of row `row`.
  int64_t columnStart(uint32_t column) const;
  int64_t rowStart(uint32_t row) const;
};

// Reads the column widths and row heights of a worksheet part (a chart sheet
// or an unreadable part gives the defaults).
HostSheetGrid HostReadSheetGrid(PKGPart *sheet);

// One anchor of a sheet drawing as it is read: its markers. Which ones it
// has tells its kind: pos and ext an absolute anchor, from and ext a one-cell
// anchor, from and to a two-cell anchor.
struct HostAnchor {
  bool hasFrom = false, hasTo = false, hasPos = false, hasExt = false;
  uint32_t fromColumn = 0, fromRow = 0, toColumn = 0, toRow = 0;
  int64_t fromColumnOffset = 0, fromRowOffset = 0, toColumnOffset = 0, toRowOffset = 0;
  int64_t x = 0, y = 0, cx = 0, cy = 0;  // pos and ext
};

// The anchor's children that place it.
enum class HostAnchorPart { From, To, Pos, Ext };

// Reads one child of an anchor whose start tag was just read and pushed on
// `stack` into the anchor, through its end tag (popped); 0 or the reader's
// status.
int16_t HostReadAnchorChild(UTXMLReader *reader, O12TagStack *stack, HostAnchorPart part, HostAnchor *anchor);

// The anchor's box in EMU: false when the anchor does not give one.
bool HostAnchorBox(const HostAnchor &anchor, const HostSheetGrid &grid, Oa12Xfrm *box);

#endif
