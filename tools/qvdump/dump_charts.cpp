/*
 * Prints a chart as the host received it, either as indented text or as JSON with one object per
 * line. Part names, chart groups and the axis count are copied from the shape's locked chart
 * record; the rest is rebuilt by replaying the recorded host calls into series, titles, a legend
 * and user shapes. User shapes are kept only as index ranges into the call list and are
 * interpreted while printing, with pointers into that list, so the list must not change until
 * printing is done.
 */
#include "dump_charts.h"

#include <cmath>
#include <cstring>
#include <optional>

#include "dump_look.h"
#include "dump_text.h"
#include "host_driver_text.h"
#include "oa12_chart.h"
#include "oa12_shape.h"
#include "oa12_shape_output.h"
#include "oa12_tagmaps.h"
#include "oa12guides/oa12_preset_tables.h"

namespace {

// Numbers of the calls looked for. Most begin and end pairs arrive as drawing records, but the
// label cells (1150, 1151), the series type, label flags, legend position, pen and brush arrive as
// properties. A number has to be matched under the right kind of call.
constexpr uint32_t kCellBegin = 1024;
constexpr uint32_t kCellEnd = 1025;
constexpr uint32_t kLegendBegin = 1056;
constexpr uint32_t kLegendEnd = 1057;
constexpr uint32_t kLegendPosition = 1062;
constexpr uint32_t kTitleBegin = 1120;
constexpr uint32_t kTitleEnd = 1121;
constexpr uint32_t kNameBegin = 1134;
constexpr uint32_t kNameEnd = 1135;
constexpr uint32_t kSeriesBegin = 1136;
constexpr uint32_t kSeriesType = 1138;
constexpr uint32_t kLabelFlags = 1143;
constexpr uint32_t kValuesBegin = 1148;
constexpr uint32_t kValuesEnd = 1149;
constexpr uint32_t kLabelCellsBegin = 1150;
constexpr uint32_t kLabelCellsEnd = 1151;
constexpr uint32_t kCategoriesBegin = 1157;
constexpr uint32_t kCategoriesEnd = 1158;
constexpr uint32_t kPenProperty = 257;
constexpr uint32_t kBrushProperty = 275;
constexpr uint32_t kPictureReference = 193;
// Blocks of the chart's data that are no series of the document.
constexpr uint32_t kExplosionBlock = 257;
// This and the constant above are values of the series type, record 1138, and not record numbers.
// That 257 is also the pen property's number has no meaning here.
constexpr uint32_t kDataPointBlock = 258;

// One cell as the host received it: text, a number, a workbook cell, or nothing.
struct Cell {
  // A cell that receives nothing stays Empty and is still stored, so that the values after a gap
  // keep their index.
  enum Kind { Empty, Text, Number, Reference } kind = Empty;
  std::string text;
  double number = 0;
};

// `name` stays unset when no name content came, which prints differently from an empty name.
// `type` is needed to tell real series from the helper blocks that are sent in the same way.
struct Series {
  uint32_t position = 0;
  uint32_t type = 0;
  std::optional<std::string> name;
  std::vector<Cell> values, categories;
  std::optional<uint32_t> labelFlags;  // record 1143, when labels were sent
  std::vector<Cell> labels;            // the per-point label cells
};

struct Title {
  uint32_t kind = 0;  // 0 the chart's, 2 to 7 an axis'
  std::string text;
};

struct Legend {
  uint32_t position = 0;
  std::vector<Cell> entries;
};

// A user shape: the calls of its shape object, and how many user-shape
// groups with a transform stand around it.
struct UserShape {
  // Half-open range of call indices: `begin` is the call that opens the shape object and `end` is
  // one past the call that closes it.
  size_t begin = 0, end = 0;
  uint32_t id = 0;
  int depth = 0;
};

struct Received {
  std::vector<Series> series;
  std::vector<Title> titles;
  std::optional<Legend> legend;
  std::vector<UserShape> shapes;
};

// JSON has no NaN or infinity, so these become null. Fifteen digits keep decimal input readable,
// as 0.1 prints as 0.1 and not 0.10000000000000001, and the longest result fits well within 32
// characters.
std::string number(double v) {
  if (!std::isfinite(v)) return "null";
  char text[32];
  std::snprintf(text, sizeof text, "%.15g", v);
  return text;
}

// A workbook reference is written as a string such as "sheet 0 row 1 column 2", just like text; a
// missing cell becomes null and keeps its place in the array.
std::string json(const Cell &c) {
  switch (c.kind) {
    case Cell::Text:
    case Cell::Reference:
      return hostJsonQuoted(c.text);
    case Cell::Number:
      return number(c.number);
    default:
      return "null";
  }
}

// The dash for an empty cell is unquoted, so it cannot be mistaken for a cell whose text is "-".
std::string plain(const Cell &c) {
  return c.kind == Cell::Number ? number(c.number) : c.kind == Cell::Empty ? "-" : hostJsonQuoted(c.text);
}

// Reads the series, titles, legend and user shapes back from the chart
// object's calls.
Received received(const std::vector<HostCall> &calls, size_t from) {
  // One pass over the calls from `from` to the end of the chart object. `block` remembers which
  // part of the chart is open, and `inCell` whether a cell is; together they decide where content
  // goes, since the content calls themselves do not say what they belong to.
  Received got;
  std::vector<Series> &out = got.series;
  enum { None, Name, Values, Categories, LabelCells, TitleText, LegendCells } block = None;
  bool inCell = false, inChart = false;
  std::optional<UserShape> shape;
  int depth = 0;
  Cell cell;
  std::u16string name;
  bool named = false;
  // Routes text by the open block: a name first, then a title, then the open cell; other text is
  // dropped. A name is gathered in UTF-16 and converted once at its end, so a surrogate pair split
  // over two calls stays whole. `named` is set even by an empty text.
  const auto text = [&](const std::u16string &units) {
    const std::string t = hostUtf8(reinterpret_cast<const uint16_t *>(units.data()), units.size());
    if (block == Name) {
      name += units;
      named = true;
    } else if (block == TitleText && !got.titles.empty()) {
      got.titles.back().text += t;
    } else if (inCell) {
      cell.kind = Cell::Text;
      cell.text += t;
    }
  };
  for (size_t i = from; i < calls.size(); ++i) {
    const HostCall &c = calls[i];
    if (c.is(HOST_SLOT(HostEndRecord)) && c.arg(0) == OA12_CHART_OBJECT) break;
    // Shape objects opened before the chart object, such as one that holds the chart, must not be
    // taken for user shapes, so they count only from here on.
    if (c.is(HOST_SLOT(HostBeginRecord)) && c.arg(0) == OA12_CHART_OBJECT) inChart = true;
    if (inChart && c.is(HOST_SLOT(HostBeginRecord)) && c.arg(0) == OA12_SHAPE_OBJECT && !shape) {
      shape = UserShape{i, i, c.arg(1), depth};
      continue;
    }
    // Calls inside a user shape are only spanned, not read. Otherwise its text could end up in a
    // title or cell, and its own group records would change `depth`.
    if (shape) {
      if (c.is(HOST_SLOT(HostEndRecord)) && c.arg(0) == OA12_SHAPE_OBJECT) {
        shape->end = i + 1;
        got.shapes.push_back(*shape);
        shape.reset();
      }
      continue;
    }
    if (c.is(HOST_SLOT(HostPutDrawingRecord))) {
      switch (c.arg(0)) {
        case OA12_DR_GROUP_BEGIN:
          if (inChart) ++depth;
          break;
        case OA12_DR_GROUP_END:
          // A group end without a matching begin must not push the depth below zero.
          if (inChart && depth > 0) --depth;
          break;
        case kSeriesBegin:
          // Everything that follows goes to out.back() until the next series begins. Helper blocks
          // get an entry too, so that their content does not land in the series before them.
          out.push_back(Series{});
          out.back().position = c.word(0);
          block = None;
          break;
        case kNameBegin:
          block = Name;
          name.clear();
          named = false;
          break;
        case kNameEnd:
          // A name received before the first series has no owner and is dropped.
          if (!out.empty() && named)
            out.back().name = hostUtf8(reinterpret_cast<const uint16_t *>(name.data()), name.size());
          block = None;
          break;
        case kValuesBegin:
          block = Values;
          break;
        case kCategoriesBegin:
          block = Categories;
          break;
        case kTitleBegin:
          got.titles.push_back(Title{c.word(0), ""});
          block = TitleText;
          break;
        case kLegendBegin:
          got.legend = Legend{};
          block = LegendCells;
          break;
        case kValuesEnd:
        case kCategoriesEnd:
        case kTitleEnd:
        case kLegendEnd:
          block = None;
          break;
        case kCellBegin:
          inCell = true;
          cell = Cell{};
          break;
        case kCellEnd:
          // The block open at the end of the cell decides the list. Series cells need a series to
          // go to and legend cells a legend; a cell in any other block is discarded.
          if (inCell && !out.empty() && block == Values) out.back().values.push_back(cell);
          if (inCell && !out.empty() && block == Categories) out.back().categories.push_back(cell);
          if (inCell && !out.empty() && block == LabelCells) out.back().labels.push_back(cell);
          if (inCell && got.legend && block == LegendCells) got.legend->entries.push_back(cell);
          inCell = false;
          break;
        default:
          break;
      }
    } else if (c.is(HOST_SLOT(HostPutProperty))) {
      if (c.arg(0) == kSeriesType && !out.empty()) out.back().type = c.word(0);
      if (c.arg(0) == kLabelFlags && !out.empty()) out.back().labelFlags = c.word(0);
      // The label cells are bracketed by properties, but the cells between them are the same
      // drawing records as elsewhere, so they pass through the same begin and end cases above.
      if (c.arg(0) == kLabelCellsBegin) block = LabelCells;
      if (c.arg(0) == kLabelCellsEnd) block = None;
      if (c.arg(0) == kLegendPosition && got.legend) got.legend->position = c.word(0);
    } else if (c.is(HOST_SLOT(HostPutChars)) || c.is(HOST_SLOT(HostPutCharBuffer))) {
      text(c.text());
    } else if (c.is(HOST_SLOT(HostBreak)) && c.arg(0) == HOST_BREAK_PARAGRAPH && block == TitleText) {
      text(u"\n");
    } else if (c.is(HOST_SLOT(HostPutSpecialChar))) {
      if (c.arg(0) == 1) text(u"\t");
      if (c.arg(0) == 5) text(u"\n");
    } else if (c.is(HOST_SLOT(HostPutNumber)) && inCell) {
      // A number replaces the kind of the open cell, so it wins over text that came earlier in the
      // same cell.
      cell.kind = Cell::Number;
      if (c.arg(0) == OA12_CHART_NUMBER_DOUBLE) {
        double v = 0;
        // The copy avoids reading a double from an unaligned address, and its size is limited to
        // the payload; bytes not delivered stay zero.
        std::memcpy(&v, c.payload.data(), std::min<size_t>(sizeof v, c.payload.size()));
        cell.number = v;
      } else {
        cell.number = c.word(0);
      }
    } else if (c.is(HOST_SLOT(HostPutCellRef)) && (inCell || block == Name)) {
      // The arguments of word() are byte offsets, so these are three consecutive 32-bit fields,
      // printed as received. The result is plain ASCII, which is why it can be widened unit by
      // unit for a name.
      const std::string ref = "sheet " + std::to_string(c.word(0)) + " row " + std::to_string(c.word(4)) + " column " +
                              std::to_string(c.word(8));
      if (block == Name) {
        name += std::u16string(ref.begin(), ref.end());
        named = true;
      } else {
        cell.kind = Cell::Reference;
        cell.text = ref;
      }
    }
  }
  // A title's last paragraph break ends no line.
  for (Title &t : got.titles)
    while (!t.text.empty() && t.text.back() == '\n') t.text.pop_back();
  // The helper blocks can be removed only now: a series' type arrives after its entry was made,
  // and the entry was needed to collect the block's cells.
  std::vector<Series> series;
  for (Series &s : out)
    if (s.type != kExplosionBlock && s.type != kDataPointBlock) series.push_back(std::move(s));
  got.series = std::move(series);
  return got;
}

// The name of a chart group by its type and options.
std::string groupName(const Oa12ChartGroupRecord &g, const Oa12ChartRecord &r) {
  // Bit 0 of the option word marks the 3-D form; it matters only for bars, lines, areas and pies.
  const bool threeD = g.optionWord & 0x1;
  switch (g.groupType) {
    case 1:
      return threeD ? "bar3D" : "bar";
    case 4:
      return threeD ? "line3D" : "line";
    case 5:
      return threeD ? "area3D" : "area";
    case 12:
      return "radar";
    case 14:
      return "surface";
    case 17:
      return "bubble";
    case 22:
      return "scatter";
    case 23:
      return "stock";
    case 256:
      // Type 256 covers the whole pie family. The of-pie flag of the group is tested first, then
      // the doughnut type, which is kept on the chart and not on the group, and only then plain or
      // 3-D pie.
      if (g.groupFlags & OA12_GROUP_OF_PIE) return "ofPie";
      if (r.chartType == 9) return "doughnut";
      return threeD ? "pie3D" : "pie";
    default:
      return "type " + std::to_string(g.groupType);
  }
}

std::string join(const std::vector<Cell> &cells, std::string (*format)(const Cell &), const char *separator) {
  std::string out;
  for (size_t i = 0; i < cells.size(); ++i) out += (i ? separator : "") + format(cells[i]);
  return out;
}

std::string legendPosition(uint32_t position) {
  switch (position) {
    case 2:
      return "left";
    case 4:
      return "right";
    case 8:
      return "top";
    case 16:
      return "bottom";
    default:
      return "position " + std::to_string(position);
  }
}

std::string axisTitle(uint32_t kind) {
  // Axis kinds start at 2, so kind 4 takes entry 2, "value". Any other number is printed as it is.
  static const char *const kAxes[] = {"category", "secondary category", "value",
                                      "secondary value", "series", "secondary series"};
  return kind >= 2 && kind <= 7 ? kAxes[kind - 2] : "kind " + std::to_string(kind);
}

std::string labelShows(uint32_t flags) {
  static const std::pair<uint32_t, const char *> kShows[] = {
      {0x1, "value"}, {0x2, "percent"}, {0x4, "category"}, {0x10000, "series"}, {0x20000, "bubble size"}};
  // Flags 0x5 give "value, category". Bits outside the table add nothing, so 0x8 alone gives
  // "nothing"; dumpChart reports that bit separately.
  std::string out;
  for (const auto &[bit, name] : kShows)
    if (flags & bit) out += std::string(out.empty() ? "" : ", ") + name;
  return out.empty() ? "nothing" : out;
}

// A user shape as its calls show it: the kind and box of its drawing record,
// its own flips and rotation, its line and fill.
struct ShapeView {
  std::string element = "sp", kind = "none";
  const char *preset = nullptr;
  bool boxed = false;
  int32_t box[4] = {0, 0, 0, 0};  // left, top, width, height
  double rot = 0;
  bool flipH = false, flipV = false;
  const HostCall *pen = nullptr, *brush = nullptr;
};

// Looks a preset up backwards: it tries each preset id until one maps to this record number, and
// the first match wins. Ids start one above the table index, hence id - 1. Returns null when no id
// matches, and callers then print no preset name.
const char *presetOfRecord(uint32_t number) {
  for (uint32_t id = OA12_KIND_PRESET_FIRST; id <= OA12_KIND_PRESET_LAST; ++id)
    if (oa12PresetRecordNumber(id) == number) return kOa12PresetShapes[id - 1].name;
  return nullptr;
}

ShapeView view(const std::vector<HostCall> &calls, const UserShape &u) {
  ShapeView v;
  // The first drawing record that tells the shape's kind settles it, and only the first group
  // record before it supplies flips and rotation.
  bool kindSeen = false, groupSeen = false;
  // Takes the byte offsets of the four edges, because records store them in different places, and
  // keeps left, top, width and height. The differences are taken in 64 bits, since edges far apart
  // would overflow a 32-bit subtraction, which is undefined for signed values.
  const auto edges = [&](const HostCall &c, size_t left, size_t top, size_t right, size_t bottom) {
    v.boxed = true;
    const auto at = [&](size_t offset) { return static_cast<int32_t>(c.word(offset)); };
    v.box[0] = at(left);
    v.box[1] = at(top);
    v.box[2] = static_cast<int32_t>(int64_t(at(right)) - at(left));
    v.box[3] = static_cast<int32_t>(int64_t(at(bottom)) - at(top));
  };
  for (size_t i = u.begin; i < u.end; ++i) {
    const HostCall &c = calls[i];
    if (c.is(HOST_SLOT(HostPutProperty))) {
      // Only the first pen and the first brush of the shape are kept.
      if (c.arg(0) == kPenProperty && !v.pen) v.pen = &c;
      if (c.arg(0) == kBrushProperty && !v.brush) v.brush = &c;
    } else if (c.is(HOST_SLOT(HostPutReference)) && c.arg(0) == kPictureReference &&
               (c.arg(1) == 8 || c.arg(1) == 256)) {
      v.element = "pic";
    }
    // Drawing records are ignored once the kind is known, but the loop runs on to the end, because
    // pen, brush or picture reference may still follow.
    if (!c.is(HOST_SLOT(HostPutDrawingRecord)) || kindSeen) continue;
    const uint32_t n = c.arg(0);
    if (n == OA12_DR_GROUP_BEGIN && !groupSeen) {
      groupSeen = true;
      // The number of transform entries is at byte 20, and the entries follow from byte 28 in
      // steps of 40, at 28, 68 and 108. No more than three are read, whatever the count says.
      for (uint32_t k = 0; k < c.word(20) && k < 3; ++k) {
        const size_t e = 28 + 40 * k;
        const uint32_t kind = c.word(e);
        // The stored angle is in tenths of a degree and runs the other way round: 2700 prints as
        // 90.
        if (kind == OA12_GROUP_ROTATE) v.rot = (3600 - static_cast<int32_t>(c.word(e + 36))) / 10.0;
        if ((kind & OA12_GROUP_FLIPH) && c.word(e + 20) == 0xFFFF0001u) v.flipH = true;
        if ((kind & OA12_GROUP_FLIPV) && c.word(e + 24) == 0xFFFF0001u) v.flipV = true;
      }
      continue;
    }
    kindSeen = true;
    if (n == 778) {
      v.kind = "custom";
    } else if (n == OA12_DR_PIE) {
      v.kind = "preset";
      // The pie record has its right and bottom edges at 16 and 28, not next to left and top as in
      // the simple shapes below.
      edges(c, 0, 4, 16, 28);
    } else if (n == OA12_DR_ELLIPSE || n == OA12_DR_LINE || n == OA12_DR_RECT || n == OA12_DR_ROUNDRECT ||
               n == OA12_DR_ARC) {
      v.kind = "preset";
      edges(c, 0, 4, 8, 12);
    } else if (c.payload.size() == sizeof(Oa12PresetPayload) && c.word(0) == sizeof(Oa12PresetPayload)) {
      // Other presets share one payload layout, recognised by its size and by the same size in its
      // first word. Both must agree before the edges are read.
      v.kind = "preset";
      edges(c, 8, 12, 16, 20);
    } else {
      // The record told nothing about the kind, so the mark set above is taken back and the search
      // goes on with the next one.
      kindSeen = false;
      continue;
    }
    if (v.kind == "preset") v.preset = presetOfRecord(n);
  }
  return v;
}

void printUserShapes(const Received &got, const std::vector<HostCall> &calls, uint32_t chartShape,
                     const std::string &drawingPart, bool asJson, const std::string &indent, FILE *out) {
  if (got.shapes.empty()) return;
  const std::string part = hostJsonQuoted(drawingPart);
  if (!asJson) std::fprintf(out, "%s  user shapes %s\n", indent.c_str(), drawingPart.c_str());
  // receivedParagraphs() wants a shape, and there is no parsed one for a user shape. A zeroed
  // shape with just the text flag set takes its place.
  Oa12Shape texted{};
  texted.shapeFlags = OA12_SHAPE_TEXT;
  for (const UserShape &u : got.shapes) {
    const ShapeView v = view(calls, u);
    const std::vector<ReceivedParagraph> paragraphs = receivedParagraphs(calls, u.begin, u.end, texted);
    if (!asJson) {
      std::fprintf(out, "%s    shape %u (%s) %s", indent.c_str(), u.id, v.element.c_str(), v.kind.c_str());
      if (v.preset) std::fprintf(out, " %s", v.preset);
      if (v.boxed) std::fprintf(out, " box %d,%d %dx%d twips", v.box[0], v.box[1], v.box[2], v.box[3]);
      if (u.depth) std::fprintf(out, " in %d group%s", u.depth, u.depth > 1 ? "s" : "");
      std::fprintf(out, " rot %g%s%s\n", v.rot, v.flipH ? " flipH" : "", v.flipV ? " flipV" : "");
      for (const ReceivedParagraph &p : paragraphs)
        std::fprintf(out, "%s      paragraph %s\n", indent.c_str(), hostJsonQuoted(p.text).c_str());
      continue;
    }
    std::string box = "null";
    if (v.boxed)
      box = "[" + std::to_string(v.box[0]) + "," + std::to_string(v.box[1]) + "," + std::to_string(v.box[2]) + "," +
            std::to_string(v.box[3]) + "]";
    // The object is left open here; printPenBrushJson() adds its fields before the closing brace
    // is written. The temporary strings behind the c_str() calls live until the call returns.
    std::fprintf(out,
                 "{\"type\":\"shape\",\"part\":%s,\"id\":%u,\"name\":\"\",\"element\":\"%s\",\"depth\":%d,"
                 "\"kind\":\"%s\",\"preset\":%s,\"box\":%s,\"rot\":%g,\"flipH\":%s,\"flipV\":%s,\"descr\":null,"
                 "\"chartShape\":%u",
                 part.c_str(), u.id, v.element.c_str(), u.depth, v.kind.c_str(),
                 v.preset ? hostJsonQuoted(v.preset).c_str() : "null", box.c_str(), v.rot, v.flipH ? "true" : "false",
                 v.flipV ? "true" : "false", chartShape);
    printPenBrushJson(v.pen, v.brush, out);
    std::fprintf(out, "}\n");
    // The JSON form lists only paragraphs whose end was received, while the text form above lists
    // all of them.
    for (const ReceivedParagraph &p : paragraphs)
      if (p.ended)
        std::fprintf(out, "{\"type\":\"paragraph\",\"part\":%s,\"shape\":%u,\"text\":%s}\n", part.c_str(), u.id,
                     hostJsonQuoted(p.text).c_str());
  }
}

}  // namespace

// Prints one chart shape from the calls starting at index `from`. It prints nothing when the shape
// is no chart, has no chart block, cannot be locked, or when its record names no chart part.
void dumpChart(const HostShapeInfo &info, const Oa12Shape &shape, Oa12Context *context,
               const std::vector<HostCall> &calls, size_t from, bool asJson, const std::string &indent, FILE *out) {
  if (shape.shapeKind != OA12_KIND_CHART || shape.kindBlock == 0) return;
  const auto *r = static_cast<const Oa12ChartRecord *>(SYSNativeLock(shape.kindBlock));
  if (r == nullptr) return;
  // Stays "?" when there is no context or the slot lies outside the reader's table.
  std::string chartPart = "?";
  if (context && r->chartPartSlot >= 0 && r->chartPartSlot < context->readerSlotCount && context->readerSlots)
    chartPart = HostPartName(context->readerSlots[r->chartPartSlot].part);
  std::vector<std::string> groups;
  for (uint16_t i = 0; r->groups && i < r->groupCount; ++i) groups.push_back(groupName(r->groups[i], *r));
  std::string drawingPart = "?";
  const int32_t drawing = r->userShapesSlot;
  if (context && drawing >= 0 && drawing < context->readerSlotCount && context->readerSlots)
    drawingPart = HostPartName(context->readerSlots[drawing].part);
  // The last values needed from the record are copied here. `r` points into the locked block and
  // must not be used after the unlock below.
  const uint32_t axes = r->axisCount;
  const bool read = r->chartPartSlot >= 0;
  SYSNativeUnlock(shape.kindBlock);
  // Checked only after the unlock, so that this way out releases the block too.
  if (!read) return;
  const Received got = received(calls, from);
  const std::vector<Series> &series = got.series;
  // The first title of kind 0 is the chart's own. The JSON form prints just this one; the text
  // form prints every title, those of the axes included.
  const Title *chartTitle = nullptr;
  for (const Title &t : got.titles)
    if (t.kind == 0 && !chartTitle) chartTitle = &t;
  const std::string part = hostJsonQuoted(info.part), quotedChart = hostJsonQuoted(chartPart);
  if (asJson) {
    std::string names;
    for (size_t i = 0; i < groups.size(); ++i) names += (i ? "," : "") + hostJsonQuoted(groups[i]);
    std::fprintf(out,
                 "{\"type\":\"chart\",\"part\":%s,\"shape\":%u,\"chartPart\":%s,\"groups\":[%s],\"axes\":%u,"
                 "\"title\":%s}\n",
                 part.c_str(), shape.shapeId, quotedChart.c_str(), names.c_str(), axes,
                 chartTitle ? hostJsonQuoted(chartTitle->text).c_str() : "null");
    // The index counts from 0 over the series that are left once the helper blocks are gone.
    for (size_t i = 0; i < series.size(); ++i) {
      const Series &s = series[i];
      std::fprintf(out,
                   "{\"type\":\"series\",\"part\":%s,\"shape\":%u,\"chartPart\":%s,\"index\":%zu,\"name\":%s,"
                   "\"categories\":[%s],\"values\":[%s]}\n",
                   part.c_str(), shape.shapeId, quotedChart.c_str(), i,
                   s.name ? hostJsonQuoted(*s.name).c_str() : "null", join(s.categories, json, ",").c_str(),
                   join(s.values, json, ",").c_str());
    }
    printUserShapes(got, calls, shape.shapeId, drawingPart, true, indent, out);
    return;
  }
  // The text form also shows what the JSON objects above leave out: axis titles, the legend and
  // the data labels.
  std::string names;
  for (size_t i = 0; i < groups.size(); ++i) names += (i ? ", " : "") + groups[i];
  std::fprintf(out, "%schart %s: groups %s; %u axes\n", indent.c_str(), chartPart.c_str(),
               names.empty() ? "none" : names.c_str(), axes);
  for (const Title &t : got.titles) {
    const std::string which = t.kind == 0 ? "title" : "axis title " + axisTitle(t.kind);
    std::fprintf(out, "%s  %s %s\n", indent.c_str(), which.c_str(), hostJsonQuoted(t.text).c_str());
  }
  if (got.legend)
    std::fprintf(out, "%s  legend %s: %s\n", indent.c_str(), legendPosition(got.legend->position).c_str(),
                 got.legend->entries.empty() ? "no entries" : join(got.legend->entries, plain, ", ").c_str());
  for (size_t i = 0; i < series.size(); ++i) {
    const Series &s = series[i];
    std::fprintf(out, "%s  series %zu %s\n", indent.c_str(), i, s.name ? hostJsonQuoted(*s.name).c_str() : "(no name)");
    std::fprintf(out, "%s    categories %s\n", indent.c_str(), join(s.categories, plain, ", ").c_str());
    std::fprintf(out, "%s    values %s\n", indent.c_str(), join(s.values, plain, ", ").c_str());
    // Flags that were received as 0 still print a line saying "nothing"; only a series that was
    // sent no flags has no labels line.
    if (s.labelFlags) {
      std::fprintf(out, "%s    labels %s%s\n", indent.c_str(), labelShows(*s.labelFlags).c_str(),
                   (*s.labelFlags & 0x8) ? ", own per point" : "");
      if (!s.labels.empty())
        std::fprintf(out, "%s    label cells %s\n", indent.c_str(), join(s.labels, plain, ", ").c_str());
    }
  }
  printUserShapes(got, calls, shape.shapeId, drawingPart, false, indent, out);
}
