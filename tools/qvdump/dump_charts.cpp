#include "dump_charts.h"

#include <cmath>
#include <cstring>
#include <optional>

#include "host_driver_text.h"
#include "oa12_chart.h"
#include "oa12_tagmaps.h"

namespace {

constexpr uint32_t kCellBegin = 1024;
constexpr uint32_t kCellEnd = 1025;
constexpr uint32_t kNameBegin = 1134;
constexpr uint32_t kNameEnd = 1135;
constexpr uint32_t kSeriesBegin = 1136;
constexpr uint32_t kSeriesType = 1138;
constexpr uint32_t kValuesBegin = 1148;
constexpr uint32_t kValuesEnd = 1149;
constexpr uint32_t kLabelsBegin = 1157;
constexpr uint32_t kLabelsEnd = 1158;
// Blocks of the chart's data that are no series of the document.
constexpr uint32_t kExplosionBlock = 257;
constexpr uint32_t kDataPointBlock = 258;

// One cell as the host received it: text, a number, a workbook cell, or nothing.
struct Cell {
  enum Kind { Empty, Text, Number, Reference } kind = Empty;
  std::string text;
  double number = 0;
};

struct Series {
  uint32_t position = 0;
  uint32_t type = 0;
  std::optional<std::string> name;
  std::vector<Cell> values, categories;
};

std::string number(double v) {
  if (!std::isfinite(v)) return "null";
  char text[32];
  std::snprintf(text, sizeof text, "%.15g", v);
  return text;
}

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

std::string plain(const Cell &c) {
  return c.kind == Cell::Number ? number(c.number) : c.kind == Cell::Empty ? "-" : hostJsonQuoted(c.text);
}

// Reads the series back from the chart object's calls.
std::vector<Series> receivedSeries(const std::vector<HostCall> &calls, size_t from) {
  std::vector<Series> out;
  enum { None, Name, Values, Labels } block = None;
  bool inCell = false;
  Cell cell;
  std::u16string name;
  bool named = false;
  const auto text = [&](const std::u16string &units) {
    const std::string t = hostUtf8(reinterpret_cast<const uint16_t *>(units.data()), units.size());
    if (block == Name) {
      name += units;
      named = true;
    } else if (inCell) {
      cell.kind = Cell::Text;
      cell.text += t;
    }
  };
  for (size_t i = from; i < calls.size(); ++i) {
    const HostCall &c = calls[i];
    if (c.is(HOST_SLOT(HostEndRecord)) && c.arg(0) == OA12_CHART_OBJECT) break;
    if (c.is(HOST_SLOT(HostPutDrawingRecord))) {
      switch (c.arg(0)) {
        case kSeriesBegin:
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
          if (!out.empty() && named)
            out.back().name = hostUtf8(reinterpret_cast<const uint16_t *>(name.data()), name.size());
          block = None;
          break;
        case kValuesBegin:
          block = Values;
          break;
        case kLabelsBegin:
          block = Labels;
          break;
        case kValuesEnd:
        case kLabelsEnd:
          block = None;
          break;
        case kCellBegin:
          inCell = true;
          cell = Cell{};
          break;
        case kCellEnd:
          if (inCell && !out.empty() && block == Values) out.back().values.push_back(cell);
          if (inCell && !out.empty() && block == Labels) out.back().categories.push_back(cell);
          inCell = false;
          break;
        default:
          break;
      }
    } else if (c.is(HOST_SLOT(HostPutProperty)) && c.arg(0) == kSeriesType && !out.empty()) {
      out.back().type = c.word(0);
    } else if (c.is(HOST_SLOT(HostPutChars)) || c.is(HOST_SLOT(HostPutCharBuffer))) {
      text(c.text());
    } else if (c.is(HOST_SLOT(HostPutSpecialChar))) {
      if (c.arg(0) == 1) text(u"\t");
      if (c.arg(0) == 5) text(u"\n");
    } else if (c.is(HOST_SLOT(HostPutNumber)) && inCell) {
      cell.kind = Cell::Number;
      if (c.arg(0) == OA12_CHART_NUMBER_DOUBLE) {
        double v = 0;
        std::memcpy(&v, c.payload.data(), std::min<size_t>(sizeof v, c.payload.size()));
        cell.number = v;
      } else {
        cell.number = c.word(0);
      }
    } else if (c.is(HOST_SLOT(HostPutCellRef)) && (inCell || block == Name)) {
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
  std::vector<Series> series;
  for (Series &s : out)
    if (s.type != kExplosionBlock && s.type != kDataPointBlock) series.push_back(std::move(s));
  return series;
}

// The name of a chart group by its type and options.
std::string groupName(const Oa12ChartGroupRecord &g, const Oa12ChartRecord &r) {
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

}  // namespace

void dumpChart(const HostShapeInfo &info, const Oa12Shape &shape, Oa12Context *context,
               const std::vector<HostCall> &calls, size_t from, bool asJson, const std::string &indent, FILE *out) {
  if (shape.shapeKind != OA12_KIND_CHART || shape.kindBlock == 0) return;
  const auto *r = static_cast<const Oa12ChartRecord *>(SYSNativeLock(shape.kindBlock));
  if (r == nullptr) return;
  std::string chartPart = "?";
  if (context && r->chartPartSlot >= 0 && r->chartPartSlot < context->readerSlotCount && context->readerSlots)
    chartPart = HostPartName(context->readerSlots[r->chartPartSlot].part);
  std::vector<std::string> groups;
  for (uint16_t i = 0; r->groups && i < r->groupCount; ++i) groups.push_back(groupName(r->groups[i], *r));
  const uint32_t axes = r->axisCount;
  const bool read = r->chartPartSlot >= 0;
  SYSNativeUnlock(shape.kindBlock);
  if (!read) return;
  const std::vector<Series> series = receivedSeries(calls, from);
  const std::string part = hostJsonQuoted(info.part), quotedChart = hostJsonQuoted(chartPart);
  if (asJson) {
    std::string names;
    for (size_t i = 0; i < groups.size(); ++i) names += (i ? "," : "") + hostJsonQuoted(groups[i]);
    std::fprintf(out, "{\"type\":\"chart\",\"part\":%s,\"shape\":%u,\"chartPart\":%s,\"groups\":[%s],\"axes\":%u}\n",
                 part.c_str(), shape.shapeId, quotedChart.c_str(), names.c_str(), axes);
    for (size_t i = 0; i < series.size(); ++i) {
      const Series &s = series[i];
      std::fprintf(out,
                   "{\"type\":\"series\",\"part\":%s,\"shape\":%u,\"chartPart\":%s,\"index\":%zu,\"name\":%s,"
                   "\"categories\":[%s],\"values\":[%s]}\n",
                   part.c_str(), shape.shapeId, quotedChart.c_str(), i,
                   s.name ? hostJsonQuoted(*s.name).c_str() : "null", join(s.categories, json, ",").c_str(),
                   join(s.values, json, ",").c_str());
    }
    return;
  }
  std::string names;
  for (size_t i = 0; i < groups.size(); ++i) names += (i ? ", " : "") + groups[i];
  std::fprintf(out, "%schart %s: groups %s; %u axes\n", indent.c_str(), chartPart.c_str(),
               names.empty() ? "none" : names.c_str(), axes);
  for (size_t i = 0; i < series.size(); ++i) {
    const Series &s = series[i];
    std::fprintf(out, "%s  series %zu %s\n", indent.c_str(), i, s.name ? hostJsonQuoted(*s.name).c_str() : "(no name)");
    std::fprintf(out, "%s    categories %s\n", indent.c_str(), join(s.categories, plain, ", ").c_str());
    std::fprintf(out, "%s    values %s\n", indent.c_str(), join(s.values, plain, ", ").c_str());
  }
}
