// Charts of real packages through qvdump --json, checked against their chart
// parts read independently with pugixml: each series' name, values and
// categories are those of its caches, every shape of a drawing is listed,
// also after a chart, and the chart frames of sheet drawings have the size of
// their anchors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "host_recorder.h"
#include "oa12_shape.h"
#include "support_chart.h"
#include "support_zip.h"

namespace {

namespace fs = std::filesystem;

// A scalar of the JSON lines: a number, a text, or null.
struct Value {
  // Kind is part of the value: a number 1 and a text "1" are different, and a default-constructed
  // Value is null.
  enum Kind { Null, Number, Text } kind = Null;
  double number = 0;
  std::string text;
};

// Numbers match within 1e-12 of the size of a, but never more strictly than 1e-12 absolute: 1000
// allows a difference of 1e-9, 0.001 one of 1e-12. This absorbs the round trip through decimal
// text, while texts must match byte for byte.
bool operator==(const Value &a, const Value &b) {
  if (a.kind != b.kind) return false;
  if (a.kind == Value::Number) return std::fabs(a.number - b.number) <= 1e-12 * std::max(1.0, std::fabs(a.number));
  return a.kind == Value::Null || a.text == b.text;
}

// gtest finds this operator when it prints the vectors of a failed EXPECT_EQ. The quotes keep a
// text "1" apart from the number 1 in that message.
std::ostream &operator<<(std::ostream &out, const Value &v) {
  if (v.kind == Value::Number) return out << v.number;
  if (v.kind == Value::Text) return out << '"' << v.text << '"';
  return out << "null";
}

struct Series {
  // Empty optional means no name at all, which differs from a name that is the empty text.
  std::optional<std::string> name;
  std::vector<Value> categories, values;
};

// ---- the chart part as its XML says ----

std::string local(const pugi::xml_node &n) {
  // pugixml does not resolve namespaces, so an element's name still carries its prefix: "c:ser"
  // gives "ser", and a name without a colon is returned as it is.
  const std::string name = n.name();
  const size_t colon = name.find(':');
  return colon == std::string::npos ? name : name.substr(colon + 1);
}

// Only direct children are looked at and the first match wins. Without a match the result is a
// null node, on which pugixml gives no children and empty attributes, so calls can be chained
// without a check at each level.
pugi::xml_node child(const pugi::xml_node &n, const char *name) {
  for (pugi::xml_node c : n.children())
    if (local(c) == name) return c;
  return {};
}

// The points of a cache (numCache, numLit, strCache, strLit) by idx.
std::map<uint32_t, std::string> points(const pugi::xml_node &cache, uint32_t *count) {
  // The map sorts the points by idx whatever their order in the XML. Of two points with the same
  // idx the later one stays, and a point without an idx counts as 0.
  std::map<uint32_t, std::string> out;
  *count = 0;
  for (pugi::xml_node c : cache.children()) {
    // Without a ptCount the count stays 0, so callers cannot take it for the number of points
    // found.
    if (local(c) == "ptCount") *count = c.attribute("val").as_uint();
    if (local(c) == "pt") out[c.attribute("idx").as_uint()] = child(c, "v").text().get();
  }
  return out;
}

// The cache inside a data reference (numRef, strRef) or the literal itself.
pugi::xml_node cacheOf(const pugi::xml_node &data, bool *numeric) {
  // The first reference or literal decides. When there is none, *numeric keeps the caller's value
  // and the null node makes points() return an empty map.
  for (pugi::xml_node c : data.children()) {
    const std::string n = local(c);
    if (n == "numLit" || n == "strLit") {
      *numeric = n == "numLit";
      return c;
    }
    if (n == "numRef" || n == "strRef") {
      *numeric = n == "numRef";
      // A reference without its cache gives a null node here too, so it reads like a reference
      // without points.
      return child(c, n == "numRef" ? "numCache" : "strCache");
    }
  }
  return {};
}

std::vector<Series> seriesOfXml(const std::string &xml) {
  pugi::xml_document doc;
  // EXPECT rather than ASSERT, since gtest's ASSERT macros can only be used in functions that
  // return void. A part that fails to parse marks the test failed and then goes on.
  EXPECT_TRUE(doc.load_string(xml.c_str()));
  std::vector<Series> out;
  // With pugixml's default options the XML declaration and comments are not kept, so the
  // document's first child is the root element.
  const pugi::xml_node plotArea = child(child(doc.first_child(), "chart"), "plotArea");
  for (pugi::xml_node group : plotArea.children()) {
    const std::string g = local(group);
    // Chart groups are recognised by the suffix, such as barChart or pieChart, which passes over
    // the axes and the layout beside them. The size test comes first because size() - 5 would wrap
    // around for shorter names.
    if (g.size() < 5 || g.compare(g.size() - 5, 5, "Chart") != 0) continue;
    for (pugi::xml_node ser : group.children()) {
      if (local(ser) != "ser") continue;
      Series s;
      const pugi::xml_node tx = child(ser, "tx");
      // A name is either a literal v or a string reference. If neither gives a text, the optional
      // stays empty, and that must match a null name in the dump.
      if (const pugi::xml_node v = child(tx, "v")) s.name = v.text().get();
      if (const pugi::xml_node ref = child(tx, "strRef")) {
        uint32_t n = 0;
        // A name that spans several cells is the concatenation of its points in idx order, without
        // a separator. A cache without points leaves the name unset, because value_or("") runs
        // only inside the loop.
        for (const auto &[idx, text] : points(child(ref, "strCache"), &n)) s.name = s.name.value_or("") + text;
      }
      pugi::xml_node values = child(ser, "val");
      // Scatter and bubble series keep their values in yVal and, further down, their categories in
      // xVal.
      if (!values) values = child(ser, "yVal");
      bool numeric = true;
      uint32_t count = 0;
      const auto vals = points(cacheOf(values, &numeric), &count);
      // The length is the larger of ptCount and the last idx plus one, so a missing or too small
      // ptCount loses no point. With ptCount 2 and a single point at idx 1, n is max(2, 2) = 2. A
      // cache without any points gives 0 even if ptCount is larger.
      const uint32_t n = vals.empty() ? 0 : std::max(count, vals.rbegin()->first + 1);
      for (uint32_t i = 0; i < n; ++i) {
        const auto found = vals.find(i);
        // A gap among the values is the number 0, unlike a gap among the categories, which is
        // null. The series with only idx 1 = 4 therefore expects 0, 4.
        s.values.push_back(
            {Value::Number, found == vals.end() ? 0.0 : std::strtod(found->second.c_str(), nullptr), ""});
      }
      pugi::xml_node cat = child(ser, "cat");
      if (!cat) cat = child(ser, "xVal");
      uint32_t catCount = 0;
      const auto cats = points(cacheOf(cat, &numeric), &catCount);
      // The number of values decides how many categories are expected: surplus ones are dropped,
      // and catCount is not used for the length.
      for (uint32_t i = 0; i < n; ++i) {
        // Without a category element the categories are the texts "1", "2" and so on, not numbers,
        // and the kind matters in the comparison.
        if (!cat) {
          s.categories.push_back({Value::Text, 0, std::to_string(i + 1)});
          continue;
        }
        const auto found = cats.find(i);
        // An idx absent from the cache gives null. If the category data is of a form cacheOf()
        // doesn't know, all of them end here, so the value numeric still has from the series'
        // values is not used.
        if (found == cats.end()) {
          s.categories.push_back({});
        } else if (numeric) {
          s.categories.push_back({Value::Number, std::strtod(found->second.c_str(), nullptr), ""});
        } else {
          s.categories.push_back({Value::Text, 0, found->second});
        }
      }
      out.push_back(s);
    }
  }
  return out;
}

// The chart title a host shows: the rich text's paragraphs, a referenced
// cell's text, the only series' name, or the default title; "null" without
// a title element.
std::string titleOfXml(const std::string &xml) {
  pugi::xml_document doc;
  EXPECT_TRUE(doc.load_string(xml.c_str()));
  const pugi::xml_node chart = child(doc.first_child(), "chart");
  const pugi::xml_node title = child(chart, "title");
  // The word "null" is also what field() returns for a JSON null, so both sides of the comparison
  // agree for a chart without a title.
  if (!title) return "null";
  const pugi::xml_node tx = child(title, "tx");
  if (const pugi::xml_node rich = child(tx, "rich")) {
    std::string text;
    bool first = true;
    // Paragraphs are joined with a line break between them and none at the end. The flag, not an
    // empty text, marks the first one, so an empty first paragraph still gets its break.
    for (pugi::xml_node p : rich.children()) {
      if (local(p) != "p") continue;
      if (!first) text += "\n";
      first = false;
      // The query is relative to the paragraph and compares local names, because the prefix may
      // vary. It collects the t elements at any depth, in document order.
      for (pugi::xpath_node t : p.select_nodes(".//*[local-name()='t']")) text += t.node().text().get();
    }
    return text;
  }
  if (const pugi::xml_node ref = child(tx, "strRef")) {
    uint32_t n = 0;
    const auto texts = points(child(ref, "strCache"), &n);
    // Only the point with the lowest idx is used, unlike a series name, which joins them all.
    return texts.empty() ? "" : texts.begin()->second;
  }
  // Reached when the title element has neither rich text nor a string reference. One named series
  // lends its name; two series, or one without a name, give the default text.
  const std::vector<Series> series = seriesOfXml(xml);
  return series.size() == 1 && series[0].name ? *series[0].name : "Chart Title";
}

// ---- qvdump --json ----

// Reads a JSON text or scalar at `at`; false on anything else.
bool scalar(const std::string &line, size_t *at, Value *v) {
  // The position works on a copy, and *at moves only on success, so after a false the caller still
  // stands at the start of what could not be read.
  size_t i = *at;
  if (line.compare(i, 4, "null") == 0) {
    *v = {};
    *at = i + 4;
    return true;
  }
  if (line[i] == '"') {
    std::string text;
    // Ends at the closing quote, since an escaped quote is consumed inside the loop body and never
    // reaches the condition.
    for (++i; i < line.size() && line[i] != '"'; ++i) {
      if (line[i] == '\\' && i + 1 < line.size()) {
        const char e = line[++i];
        if (e == 'n') {
          text += '\n';
        } else if (e == 't') {
          text += '\t';
        } else if (e == 'u') {
          text += static_cast<char>(std::stoi(line.substr(i + 1, 4), nullptr, 16));
          i += 4;
        } else {
          text += e;
        }
      } else {
        text += line[i];
      }
    }
    *v = {Value::Text, 0, text};
    *at = i + 1;
    return true;
  }
  char *end = nullptr;
  const double number = std::strtod(line.c_str() + i, &end);
  // strtod() leaves end at the start when it finds no number, which is how an object or a nested
  // array is refused.
  if (end == line.c_str() + i) return false;
  *v = {Value::Number, number, ""};
  *at = static_cast<size_t>(end - line.c_str());
  return true;
}

// Finds the first place where the key is followed by an array; a key that is absent gives an empty
// vector, the same as an empty array.
std::vector<Value> array(const std::string &line, const std::string &key) {
  std::vector<Value> out;
  size_t at = line.find("\"" + key + "\":[");
  if (at == std::string::npos) return out;
  // The 4 is the two quotes, the colon and the opening bracket around the key.
  at += key.size() + 4;
  while (at < line.size() && line[at] != ']') {
    Value v;
    // The break is needed for termination: scalar() does not advance on failure, so the loop would
    // otherwise stay at the same character.
    if (!scalar(line, &at, &v)) break;
    out.push_back(v);
    if (line[at] == ',') ++at;
  }
  return out;
}

// Returns text whatever the kind, so numbers come back in the six-decimal form of
// std::to_string(): 3 gives "3.000000". A null gives "null", and an absent key or an unreadable
// value gives the empty string.
std::string field(const std::string &line, const std::string &key) {
  size_t at = line.find("\"" + key + "\":");
  if (at == std::string::npos) return "";
  at += key.size() + 3;
  Value v;
  if (!scalar(line, &at, &v)) return "";
  return v.kind == Value::Text ? v.text : v.kind == Value::Null ? "null" : std::to_string(v.number);
}

std::vector<std::string> qvdumpJson(const std::string &path) {
  std::vector<std::string> lines;
  // The single quotes let the shell take paths with spaces as one argument.
  FILE *p = popen(("'" + std::string(QVDUMP_PATH) + "' --json '" + path + "'").c_str(), "r");
  if (p == nullptr) return lines;
  std::string line;
  char buf[65536];
  while (fgets(buf, sizeof buf, p)) {
    // fgets() returns at most 65535 characters, so a long record arrives in pieces. They are
    // collected until the line break is seen, and only then is the line stored, with the line
    // break at its end.
    line += buf;
    if (!line.empty() && line.back() == '\n') {
      lines.push_back(line);
      line.clear();
    }
  }
  // pclose() waits for the program and returns its status. A nonzero one fails the test, but the
  // lines read so far are still returned.
  EXPECT_EQ(pclose(p), 0) << path;
  return lines;
}

// One run of qvdump sorted by record type. The maps use the part names as qvdump prints them, and
// these must equal the names zipParts() gives for the lookups in checkPackage().
struct Dumped {
  std::map<std::string, std::vector<Series>> series;  // by chart part
  std::map<std::string, std::string> titles;          // by chart part: the chart line's title, "null" for none
  std::map<std::string, size_t> shapes;               // by drawing part
  std::vector<std::string> userShapes;                // the user-shape lines
  std::vector<std::string> paragraphs;                // the paragraph lines
  std::vector<std::string> chartBoxes;                // of the chart shapes
};

Dumped dump(const std::string &path) {
  Dumped d;
  for (const std::string &line : qvdumpJson(path)) {
    if (line.rfind("{\"type\":\"paragraph\"", 0) == 0) d.paragraphs.push_back(line);
    // A rfind() from position 0 tests for a prefix. Shapes with a chartShape key belong to a chart
    // and are kept out of the counts per drawing part, just as shapesOfXml() passes over their
    // prefix.
    if (line.rfind("{\"type\":\"shape\"", 0) == 0 && line.find("\"chartShape\":") != std::string::npos) {
      d.userShapes.push_back(line);
    } else if (line.rfind("{\"type\":\"shape\"", 0) == 0) {
      ++d.shapes[field(line, "part")];
      if (line.find("\"kind\":\"chart\"") != std::string::npos) {
        // The 7 is the length of the text searched for. The box is kept as its raw digits, such as
        // "0,30,8070,4575", so the tests compare it as a string, in which spacing and number
        // format count.
        const size_t at = line.find("\"box\":[");
        d.chartBoxes.push_back(line.substr(at + 7, line.find(']', at) - at - 7));
      }
    }
    if (line.rfind("{\"type\":\"chart\"", 0) == 0) d.titles[field(line, "chartPart")] = field(line, "title");
    // From here on only series records matter; the other types have been handled above.
    if (line.rfind("{\"type\":\"series\"", 0) != 0) continue;
    Series s;
    const std::string name = field(line, "name");
    // field() returns "null" for a missing name, and this turns it back into an empty optional, as
    // seriesOfXml() gives it.
    if (name != "null") s.name = name;
    s.categories = array(line, "categories");
    s.values = array(line, "values");
    // Series are appended in output order, and checkPackage() compares them by index, so their
    // order is tested as well.
    d.series[field(line, "chartPart")].push_back(s);
  }
  return d;
}

// The shapes a drawing part holds at any depth, by their element names.
size_t shapesOfXml(const std::string &xml) {
  pugi::xml_document doc;
  EXPECT_TRUE(doc.load_string(xml.c_str()));
  size_t n = 0;
  // Every element is visited, so a group counts as one shape and its members count as well: a
  // group with a chart and a box gives 3.
  for (pugi::xpath_node x : doc.select_nodes("//*")) {
    const std::string name = local(x.node());
    // Spreadsheet drawings and slides name their shapes alike; a chart's own
    // user shapes are no shapes of the drawing.
    const std::string prefix = std::string(x.node().name()).substr(0, std::string(x.node().name()).find(':'));
    // The test is on the literal prefix. Elements with cdr, as in a chart's own drawing part, are
    // passed over, so such a part gives 0 although its path also contains drawings/drawing.
    if (prefix != "xdr" && prefix != "p") continue;
    n += name == "sp" || name == "pic" || name == "cxnSp" || name == "graphicFrame" || name == "grpSp";
  }
  return n;
}

// Every chart part of the package, every drawing part's shapes.
void checkPackage(const std::string &path, size_t *charts) {
  const Dumped d = dump(path);
  // Starts from the parts in the package, not from the dump, so a chart qvdump leaves out is
  // noticed. The ASSERTs end only this function: the caller goes on with its next package, and the
  // test still counts as failed.
  for (const qvtest::ZipPart &part : qvtest::zipParts(path, "charts/chart", ".xml")) {
    ++*charts;
    const std::vector<Series> expected = seriesOfXml(part.text);
    const auto found = d.series.find(part.name);
    ASSERT_NE(found, d.series.end()) << path << " " << part.name;
    const std::vector<Series> &got = found->second;
    // at() throws if the part had series lines but no chart line, which gtest reports as a failure
    // of the test.
    EXPECT_EQ(d.titles.at(part.name), titleOfXml(part.text)) << path << " " << part.name;
    ASSERT_EQ(got.size(), expected.size()) << path << " " << part.name;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].name, expected[i].name) << path << " " << part.name << " series " << i;
      EXPECT_EQ(got[i].values, expected[i].values) << path << " " << part.name << " series " << i;
      EXPECT_EQ(got[i].categories, expected[i].categories) << path << " " << part.name << " series " << i;
    }
  }
  for (const char *infix : {"drawings/drawing", "slides/slide"}) {
    for (const qvtest::ZipPart &part : qvtest::zipParts(path, infix, ".xml")) {
      const auto listed = d.shapes.find(part.name);
      // A part without shape lines counts as 0, so a drawing that holds no shapes passes without
      // being listed.
      EXPECT_EQ(listed == d.shapes.end() ? 0 : listed->second, shapesOfXml(part.text)) << path << " " << part.name;
    }
  }
}

// Wraps chart groups in the smallest chart part the tests need. It has no title element, so the
// expected title is "null".
std::string chartPart(const std::string &groups) {
  return "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
         "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><c:chart><c:plotArea>" +
         groups + "</c:plotArea></c:chart></c:chartSpace>";
}

// Three series with different gaps. The first, Sales, has the values 1.5, -2, 1000 and the
// categories North, null, South, as idx 1 is missing. The second has no name and no categories,
// and lacks idx 0: 0, 4 with "1", "2". The third has a literal name and no ptCount, so its one
// point alone gives the length 1.
const std::string kBars =
    "<c:barChart><c:ser><c:idx val=\"0\"/><c:tx><c:strRef><c:f>S!$B$1</c:f><c:strCache><c:ptCount val=\"1\"/>"
    "<c:pt idx=\"0\"><c:v>Sales</c:v></c:pt></c:strCache></c:strRef></c:tx><c:cat><c:strRef><c:f>S!$A$2:$A$4</c:f>"
    "<c:strCache><c:ptCount val=\"3\"/><c:pt idx=\"0\"><c:v>North</c:v></c:pt><c:pt idx=\"2\"><c:v>South</c:v>"
    "</c:pt></c:strCache></c:strRef></c:cat><c:val><c:numRef><c:f>S!$B$2:$B$4</c:f><c:numCache><c:formatCode>"
    "General</c:formatCode><c:ptCount val=\"3\"/><c:pt idx=\"0\"><c:v>1.5</c:v></c:pt><c:pt idx=\"1\"><c:v>-2"
    "</c:v></c:pt><c:pt idx=\"2\"><c:v>1e3</c:v></c:pt></c:numCache></c:numRef></c:val></c:ser>"
    "<c:ser><c:idx val=\"1\"/><c:val><c:numLit><c:ptCount val=\"2\"/><c:pt idx=\"1\"><c:v>4</c:v></c:pt>"
    "</c:numLit></c:val></c:ser><c:ser><c:idx val=\"2\"/><c:tx><c:v>Third</c:v></c:tx><c:val><c:numLit>"
    "<c:pt idx=\"0\"><c:v>7</c:v></c:pt></c:numLit></c:val></c:ser><c:axId val=\"1\"/><c:axId val=\"2\"/>"
    "</c:barChart><c:catAx><c:axId val=\"1\"/></c:catAx><c:valAx><c:axId val=\"2\"/></c:valAx>";

// A printf format: %d takes the shape id and %s the relationship id. The extent of 635000 EMU is
// 1000 units of 635 EMU, the size expected in the chart boxes.
const char kGraphicFrame[] =
    "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"%d\" name=\"Chart\"/><p:cNvGraphicFramePr/><p:nvPr/>"
    "</p:nvGraphicFramePr><p:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"635000\" cy=\"635000\"/></p:xfrm><a:graphic>"
    "<a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"><c:chart "
    "xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" r:id=\"%s\"/></a:graphicData></a:graphic>"
    "</p:graphicFrame>";

std::string frame(int id, const char *rel) {
  // snprintf() would cut a longer text without an error, so the template and its arguments must
  // stay below 1024 characters.
  char text[1024];
  std::snprintf(text, sizeof text, kGraphicFrame, id, rel);
  return text;
}

std::string sp(int id) {
  return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) +
         "\" name=\"Box\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr><a:prstGeom prst=\"rect\"/></p:spPr></p:sp>";
}

std::string writeTemp(const std::string &name, const std::string &bytes) {
  // The process id in the name keeps test runs that go on at the same time from overwriting each
  // other's packages.
  const fs::path path = fs::temp_directory_path() / ("qv_chart_" + std::to_string(::getpid()) + "_" + name);
  // The stream is a temporary that is destroyed at the end of the statement, so the file is
  // flushed and closed before qvdump opens it.
  std::ofstream(path, std::ios::binary) << bytes;
  return path.string();
}

}  // namespace

TEST(ChartCorpus, SeriesAreTheCachesOfTheirChartParts) {
  if (!fs::is_directory(QV_CORPUS)) GTEST_SKIP() << "no corpus at " << QV_CORPUS;
  size_t charts = 0;
  for (const auto &entry : fs::directory_iterator(QV_CORPUS)) {
    const std::string path = entry.path().string();
    // The corpus also holds packages without charts; they are passed over before qvdump is run on
    // them.
    if (qvtest::zipParts(path, "charts/chart", ".xml").empty()) continue;
    checkPackage(path, &charts);
  }
  // Guards against a test that passes because it found nothing to check.
  EXPECT_GE(charts, 5u);
}

TEST(ChartCorpus, SheetChartFramesHaveTheSizeOfTheirAnchors) {
  if (!fs::is_directory(QV_CORPUS)) GTEST_SKIP() << "no corpus at " << QV_CORPUS;
  // twoCellAnchor from (0, 0 + 19049) to (8 + 247650, 15 + 66674) on default
  // columns of 64 pixels and rows of 15 points; absoluteAnchor as given.
  const std::map<std::string, std::vector<std::string>> boxes = {
      {"WithChart.xlsx", {"0,30,8070,4575"}},
      {"WithTwoCharts.xlsx", {"0,30,8070,4575", "105,105,9495,4320"}},
      {"chart_sheet.xlsx", {"54,54,13696,9893"}},
  };
  // The boxes are in twentieths of a point, 635 EMU each. Eight columns of 64 pixels are 7680,
  // plus 247650 / 635 = 390 gives the width 8070. The top is 19049 / 635, rounded to 30; the
  // bottom is 15 * 300 + 105 = 4605, so the height is 4575.
  for (const auto &[file, expected] : boxes)
    EXPECT_EQ(dump(std::string(QV_CORPUS) + "/" + file).chartBoxes, expected) << file;
  for (const auto &entry : fs::directory_iterator(QV_CORPUS)) {
    if (entry.path().extension() != ".xlsx" || qvtest::zipParts(entry.path().string(), "charts/chart", ".xml").empty())
      continue;
    // A frame without a size ends in ",0,0". The origin of an ordinary box such as "0,0,1000,1000"
    // does not match, because no comma stands before its first zero.
    for (const std::string &box : dump(entry.path().string()).chartBoxes)
      EXPECT_EQ(box.find(",0,0"), std::string::npos) << entry.path() << " " << box;
  }
}

// A presentation whose group holds a chart followed by a shape, a second
// chart after the group, and a document with an inline chart: every series
// as its cache, every shape listed.
TEST(ChartCorpus, PresentationsAndDocumentsLikeThem) {
  qvtest::ZipBuilder slides;
  // Within the slide the order is the group, chart 3, box 4, chart 5, box 6. The box after each
  // chart shows whether listing goes on once a chart has been output.
  qvtest::addOneSlidePresentation(
      slides, "<p:grpSp><p:nvGrpSpPr><p:cNvPr id=\"2\" name=\"G\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>" +
                  frame(3, "rIdC1") + sp(4) + "</p:grpSp>" + frame(5, "rIdC2") + sp(6));
  slides.rels(
      "ppt/slides/_rels/slide1.xml.rels",
      {{"rIdC1", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/chart", "../charts/chart1.xml"},
       {"rIdC2", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/chart", "../charts/chart2.xml"}});
  // The first chart has user shapes: a text box placed by fractions, and a
  // group with a transform around a rectangle.
  const std::string bars = chartPart(kBars);
  // The 15 characters cut off are the closing </c:chartSpace>, which is put back after the
  // userShapes element. If chartPart() ends differently, this number must change with it.
  slides.add("ppt/charts/chart1.xml", bars.substr(0, bars.size() - 15) + "<c:userShapes r:id=\"rIdU\" "
             "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"/></c:chartSpace>");
  slides.rels("ppt/charts/_rels/chart1.xml.rels",
              {{"rIdU", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/chartUserShapes",
                "../drawings/drawing1.xml"}});
  slides.add("ppt/drawings/drawing1.xml",
             "<c:userShapes xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
             "xmlns:cdr=\"http://schemas.openxmlformats.org/drawingml/2006/chartDrawing\" "
             "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><cdr:relSizeAnchor><cdr:from><cdr:x>0.5"
             "</cdr:x><cdr:y>0.25</cdr:y></cdr:from><cdr:to><cdr:x>1</cdr:x><cdr:y>0.5</cdr:y></cdr:to><cdr:sp>"
             "<cdr:spPr><a:prstGeom prst=\"rect\"/></cdr:spPr><cdr:txBody><a:bodyPr/><a:p><a:r><a:t>Peak</a:t></a:r>"
             "</a:p></cdr:txBody></cdr:sp></cdr:relSizeAnchor><cdr:relSizeAnchor><cdr:from><cdr:x>0</cdr:x><cdr:y>0"
             "</cdr:y></cdr:from><cdr:to><cdr:x>1</cdr:x><cdr:y>1</cdr:y></cdr:to><cdr:grpSp><cdr:grpSpPr><a:xfrm>"
             "<a:off x=\"0\" y=\"0\"/><a:ext cx=\"2540000\" cy=\"2540000\"/><a:chOff x=\"0\" y=\"0\"/><a:chExt "
             "cx=\"1270000\" cy=\"1270000\"/></a:xfrm></cdr:grpSpPr><cdr:sp><cdr:spPr><a:xfrm><a:off x=\"635\" "
             "y=\"0\"/><a:ext cx=\"6350\" cy=\"635\"/></a:xfrm><a:prstGeom prst=\"ellipse\"/></cdr:spPr></cdr:sp>"
             "</cdr:grpSp></cdr:relSizeAnchor></c:userShapes>");
  // A literal with numeric categories: they must come out as the numbers 10 and 20, not as texts.
  slides.add("ppt/charts/chart2.xml",
             chartPart("<c:pieChart><c:ser><c:idx val=\"0\"/><c:cat><c:numLit><c:ptCount val=\"2\"/><c:pt idx=\"0\">"
                       "<c:v>10</c:v></c:pt><c:pt idx=\"1\"><c:v>20</c:v></c:pt></c:numLit></c:cat><c:val>"
                       "<c:numLit><c:ptCount val=\"2\"/><c:pt idx=\"0\"><c:v>3</c:v></c:pt><c:pt idx=\"1\"><c:v>4"
                       "</c:v></c:pt></c:numLit></c:val></c:ser></c:pieChart>"));
  const std::string pptx = writeTemp("slides.pptx", slides.finish());

  qvtest::ZipBuilder document;
  document.rels("_rels/.rels", {{"rId1", "officeDocument", "word/document.xml"}});
  document.add("word/document.xml",
               "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
               "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
               "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
               "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><w:body><w:p><w:r>"
               "<w:drawing><wp:inline><wp:extent cx=\"5486400\" cy=\"3200400\"/><wp:docPr id=\"1\" name=\"Chart 1\"/>"
               "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"><c:chart "
               "xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" r:id=\"rId5\"/></a:graphicData>"
               "</a:graphic></wp:inline></w:drawing></w:r></w:p></w:body></w:document>");
  document.rels(
      "word/_rels/document.xml.rels",
      {{"rId5", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/chart", "charts/chart1.xml"}});
  // The same chart as on the slide but without user shapes, so its series must come out alike from
  // another kind of package.
  document.add("word/charts/chart1.xml", chartPart(kBars));
  const std::string docx = writeTemp("document.docx", document.finish());

  size_t charts = 0;
  checkPackage(pptx, &charts);
  checkPackage(docx, &charts);
  // Two charts on the slide and one in the document. Were a chart part not found in the package,
  // its checks would be left out, and only this count would show it.
  EXPECT_EQ(charts, 3u);
  const Dumped slideDump = dump(pptx);
  EXPECT_EQ(slideDump.chartBoxes, (std::vector<std::string>{"0,0,1000,1000", "0,0,1000,1000"}));
  // The user shapes follow their chart, named by their chart-drawing part;
  // the text box's paragraph follows it.
  ASSERT_EQ(slideDump.userShapes.size(), 2u);
  EXPECT_EQ(field(slideDump.userShapes[0], "part"), "/ppt/drawings/drawing1.xml");
  // The chart frame's id 3 in the form field() gives to numbers.
  EXPECT_EQ(field(slideDump.userShapes[0], "chartShape"), "3.000000");
  // The anchor runs from (0.5, 0.25) to (1, 0.5) of a frame of 1000 by 1000, so it starts at 500,
  // 250 and measures 500 by 250.
  EXPECT_NE(slideDump.userShapes[0].find("\"kind\":\"preset\",\"preset\":\"rect\",\"box\":[500,250,500,250]"),
            std::string::npos)
      << slideDump.userShapes[0];
  // The box holds the offset and extent of the ellipse as they stand in its own xfrm, at depth 1,
  // without the factor 2 that the group's ext and chExt would give.
  EXPECT_NE(slideDump.userShapes[1].find("\"depth\":1,\"kind\":\"preset\",\"preset\":\"ellipse\",\"box\":[635,0,6350,635]"),
            std::string::npos)
      << slideDump.userShapes[1];
  bool peak = false;
  for (const std::string &line : slideDump.paragraphs)
    peak = peak || (field(line, "part") == "/ppt/drawings/drawing1.xml" && field(line, "text") == "Peak");
  EXPECT_TRUE(peak);
  // The inline extent divided by 635: 5486400 gives 8640 and 3200400 gives 5040.
  EXPECT_EQ(dump(docx).chartBoxes, (std::vector<std::string>{"0,0,8640,5040"}));
  // After a failure the packages stay in the temporary directory, also when the ASSERT above has
  // ended the test early.
  if (!HasFailure()) fs::remove(pptx);
  if (!HasFailure()) fs::remove(docx);
}

// Every corpus chart gives the same records when the host stops its output at
// every chance as when it lets it run, once the breaks are dropped.
TEST(ChartCorpus, SuspendedOutputsGiveTheSameRecords) {
  if (!fs::is_directory(QV_CORPUS)) GTEST_SKIP() << "no corpus at " << QV_CORPUS;
  size_t charts = 0;
  // Drops only the breaks that ask whether the host may stop, as their number may differ between
  // the runs; other breaks are still compared. The result holds pointers to the host's calls, so
  // the frames must outlive it.
  const auto records = [](const HostRecorder &host) {
    std::vector<const HostCall *> out;
    for (const HostCall &c : host.calls())
      if (!(c.is(HOST_SLOT(HostBreak)) && c.arg(0) == HOST_BREAK_MAY_STOP)) out.push_back(&c);
    return out;
  };
  for (const auto &entry : fs::directory_iterator(QV_CORPUS)) {
    for (const qvtest::ZipPart &part : qvtest::zipParts(entry.path().string(), "charts/chart", ".xml")) {
      ++charts;
      ChartFrame whole(ChartFrame::WholePart{part.text, {}, {}}), stepped(ChartFrame::WholePart{part.text, {}, {}});
      ASSERT_EQ(whole.parse(), 0) << part.name;
      ASSERT_EQ(stepped.parse(), 0) << part.name;
      // Only this frame's host gets the answer 1; the other keeps its default. Both were built
      // from the same part, so a difference between the lists comes from the stops.
      stepped.host().setBreakAnswer(HOST_BREAK_MAY_STOP, 1);
      whole.outputAll();
      EXPECT_GT(stepped.outputAll(), 10) << part.name;
      const auto a = records(whole.host()), b = records(stepped.host());
      ASSERT_EQ(a.size(), b.size()) << entry.path() << " " << part.name;
      // The sizes were asserted equal before, so the index is valid in both lists. Slot, arguments
      // and payload must all match, and the first difference ends the test.
      for (size_t i = 0; i < a.size(); ++i)
        ASSERT_TRUE(a[i]->slot == b[i]->slot && a[i]->args == b[i]->args && a[i]->payload == b[i]->payload)
            << entry.path() << " " << part.name << " call " << i;
    }
  }
  EXPECT_GE(charts, 5u);
}

namespace {

// What the host received of one chart part's axes and legend.
struct AxisBlock {
  // The start value is none of the codes axesOfXml() gives, so an axis block without a type record
  // fails the comparison.
  uint32_t typeCode = 0xFFFFFFFF;
  bool numberFormat = false, rotation = false;
};

struct Received {
  std::vector<AxisBlock> axes;
  bool legend = false;
  // Stays 0 if the host gets no position, and 0 is not among the codes the test expects for a
  // legend.
  uint32_t legendPosition = 0;
  std::vector<std::string> entries;
};

// Outputs the chart part to a recording host and reads the calls back as a stream: records open
// and close an axis, the legend or a text cell, and the flags tell which of them a later record,
// property or text belongs to.
Received receivedOf(const std::string &chartXml) {
  ChartFrame f(ChartFrame::WholePart{chartXml, {}, {}});
  EXPECT_EQ(f.parse(), 0);
  f.outputAll();
  Received got;
  bool inAxis = false, inLegend = false, inCell = false;
  std::u16string text;
  for (const HostCall &c : f.host().calls()) {
    if (c.is(HOST_SLOT(HostPutDrawingRecord))) {
      switch (c.arg(0)) {
        case 1072:
          // A block is added at its opening record, so back() is the current axis for as long as
          // inAxis is set.
          got.axes.emplace_back();
          inAxis = true;
          break;
        case 1073:
          inAxis = false;
          break;
        case 1088:
          // The type code is taken only inside an axis block; without the test back() could be
          // called on an empty vector.
          if (inAxis) got.axes.back().typeCode = c.word(0);
          break;
        case 1056:
          got.legend = inLegend = true;
          break;
        case 1057:
          inLegend = false;
          break;
        case 1024:
          inCell = true;
          text.clear();
          break;
        case 1025:
          // A cell's text is complete only at its closing record. Cells outside the legend are
          // collected as well but dropped here, so titles don't end up among the entries.
          if (inLegend) got.entries.emplace_back(text.begin(), text.end());
          inCell = false;
          break;
        default:
          break;
      }
    } else if (c.is(HOST_SLOT(HostPutProperty))) {
      // The same property may be sent for other parts of the chart, so it counts only between the
      // records that open and close an axis.
      if (inAxis && c.arg(0) == 1092) got.axes.back().numberFormat = true;
      if (inAxis && c.arg(0) == 1093) got.axes.back().rotation = true;
      if (inLegend && c.arg(0) == 1062) got.legendPosition = c.word(0);
    } else if (inCell && (c.is(HOST_SLOT(HostPutChars)) || c.is(HOST_SLOT(HostPutCharBuffer)))) {
      // One text may come in several calls, so the pieces are appended; the opening record of the
      // next cell clears them.
      text += c.text();
    }
  }
  return got;
}

// The axes as the chart part gives them, in the order of their ids in the
// groups: the type code the host gets, whether a numFmt is there, whether
// their text is turned.
std::vector<AxisBlock> axesOfXml(const pugi::xml_node &plotArea) {
  // A vector rather than a set, as the order of first mention is the order expected from the host.
  // Groups that share their axes, such as bars and lines, name the same ids, and those are taken
  // once.
  std::vector<std::string> ids;
  bool scatter = false;
  for (pugi::xml_node group : plotArea.children()) {
    const std::string g = local(group);
    if (g.size() < 5 || g.compare(g.size() - 5, 5, "Chart") != 0) continue;
    // One scatter or bubble group is enough to change the codes of the axes of the whole plot
    // area.
    scatter = scatter || g == "scatterChart" || g == "bubbleChart";
    for (pugi::xml_node id : group.children())
      if (local(id) == "axId" && std::find(ids.begin(), ids.end(), id.attribute("val").value()) == ids.end())
        ids.push_back(id.attribute("val").value());
  }
  std::vector<AxisBlock> out;
  for (const std::string &id : ids) {
    // Each id is looked up among the axis elements, so an axis that no group names is left out,
    // and an id without an element adds nothing.
    for (pugi::xml_node axis : plotArea.children()) {
      const std::string kind = local(axis);
      if (kind.size() < 2 || kind.compare(kind.size() - 2, 2, "Ax") != 0) continue;
      if (std::string(child(axis, "axId").attribute("val").value()) != id) continue;
      AxisBlock a;
      const std::string position = child(axis, "axPos").attribute("val").value();
      // In a scatter chart with value axes at "b" and "l" the first gets 4 and the second 0. In a
      // bar chart the category axis gets 1 and the value axis 0, wherever they stand. Kinds not
      // listed, such as serAx, get 2.
      a.typeCode = kind == "valAx" ? (scatter && (position == "b" || position == "t") ? 4 : 0)
                   : kind == "catAx" ? (scatter ? 4 : 1)
                   : kind == "dateAx" ? 8
                                      : 2;
      a.numberFormat = child(axis, "numFmt");
      const pugi::xml_node body = child(child(axis, "txPr"), "bodyPr");
      const long rot = body.attribute("rot").as_llong(0);
      const std::string vert = body.attribute("vert").value();
      // Text counts as turned by its angle or by its vert mode, so vert="vert270" is enough with
      // rot 0. A missing bodyPr gives 0 and an empty vert, thus no rotation.
      a.rotation = (rot != 0 && rot != -60000000) || (!vert.empty() && vert != "horz");
      out.push_back(a);
    }
  }
  return out;
}

}  // namespace

// Every corpus chart: one axis block per axis with its type code, a
// number-format record exactly where the axis has a numFmt, a rotation
// record only for text that is turned; its legend with its position and its
// entries' names.
TEST(ChartCorpus, AxesAndLegendsAreThoseOfTheirParts) {
  if (!fs::is_directory(QV_CORPUS)) GTEST_SKIP() << "no corpus at " << QV_CORPUS;
  size_t charts = 0, legends = 0, formats = 0;
  for (const auto &entry : fs::directory_iterator(QV_CORPUS)) {
    for (const qvtest::ZipPart &part : qvtest::zipParts(entry.path().string(), "charts/chart", ".xml")) {
      ++charts;
      pugi::xml_document doc;
      ASSERT_TRUE(doc.load_string(part.text.c_str()));
      const pugi::xml_node chart = child(doc.first_child(), "chart");
      const Received got = receivedOf(part.text);
      const std::vector<AxisBlock> axes = axesOfXml(child(chart, "plotArea"));
      // ASSERT, because the loop below indexes both lists with the same i.
      ASSERT_EQ(got.axes.size(), axes.size()) << entry.path() << part.name;
      for (size_t i = 0; i < axes.size(); ++i) {
        EXPECT_EQ(got.axes[i].typeCode, axes[i].typeCode) << entry.path() << part.name << " axis " << i;
        EXPECT_EQ(got.axes[i].numberFormat, axes[i].numberFormat) << entry.path() << part.name << " axis " << i;
        EXPECT_EQ(got.axes[i].rotation, axes[i].rotation) << entry.path() << part.name << " axis " << i;
        // Counts the axes with a format over the whole corpus, so that the last check can tell
        // that this case occurred at all.
        formats += axes[i].numberFormat;
      }
      const pugi::xml_node legend = child(chart, "legend");
      EXPECT_EQ(got.legend, bool(legend)) << entry.path() << part.name;
      // A chart without a legend is done here: it has no position or entries to compare.
      if (!legend) continue;
      ++legends;
      const std::string position = child(legend, "legendPos").attribute("val").value();
      const std::map<std::string, uint32_t> codes = {{"l", 2}, {"r", 4}, {"t", 8}, {"b", 16}};
      // A legend without a legendPos, or with a value not in the map such as "tr", is expected at
      // the right, code 4.
      EXPECT_EQ(got.legendPosition, codes.count(position) ? codes.at(position) : 4u) << entry.path() << part.name;
      std::vector<std::string> names;
      // A series without a name is expected as "Series" and its position counted from 1 over all
      // groups: the second of three unnamed or named series gives "Series2".
      const std::vector<Series> series = seriesOfXml(part.text);
      for (size_t i = 0; i < series.size(); ++i)
        names.push_back(series[i].name ? *series[i].name : "Series" + std::to_string(i + 1));
      EXPECT_EQ(got.entries, names) << entry.path() << part.name;
    }
  }
  // These minimums fail the test if the corpus no longer holds enough charts, legends or number
  // formats for the checks above to mean something.
  EXPECT_GE(charts, 5u);
  EXPECT_GE(legends, 4u);
  EXPECT_GE(formats, 5u);
}
