/*
 * Drives the chart code from test XML and turns the host calls it makes into short text that a
 * test can compare. ChartFrame takes the long way, through a package whose slide refers to a chart
 * part, while ChartDoc puts a bare chartSpace in a reader and sets up the output context itself.
 * RangeScript stands in for the host when a range formula has to be resolved, and must be
 * installed on the context before that happens. Afterwards ChartStream renders recorded calls as
 * items parted by spaces, ChartBlock cuts one stretch out of that text, and ChartStyleOf reads the
 * font of one style from the calls.
 */
#include "support_chart.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "oa12_frame.h"
#include "oa12_parse_ids.h"
#include "oa12_shape.h"
#include "oa12_tagmaps.h"

const char kChartNamespaces[] =
    "xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
    "xmlns:c3=\"http://schemas.openxmlformats.org/drawingml/2006/3/chart\" "
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

// The context keeps the address of this object as callback data, so the script must stay in place
// for as long as the context may call back.
void RangeScript::install(Oa12Context *context) {
  Oa12SetCallback(&RangeScript::callback, reinterpret_cast<uintptr_t>(this), context);
}

// Static, so the object is recovered from the callback data in the request. The request is logged
// before the lookup, which means formulas without an answer are logged too; those return
// otherStatus and leave the buffer untouched.
uint16_t RangeScript::callback(uint32_t opcode, void *buffer, void *request) {
  auto *req = static_cast<Oa12ChartRangeRequest *>(request);
  auto *self = reinterpret_cast<RangeScript *>(static_cast<uintptr_t>(req->callbackData));
  EXPECT_EQ(opcode, OA12_CALLBACK_RANGE_FORMULA);
  std::u16string formula;
  for (const uint16_t *u = req->formula; u && *u; ++u) formula.push_back(static_cast<char16_t>(*u));
  self->formulas.push_back(formula);
  self->chartFlags.push_back(req->chartFlags);
  self->dataWords.push_back(req->callbackData);
  auto found = self->answers.find(formula);
  if (found == self->answers.end()) return self->otherStatus;
  const Answer &a = found->second;
  auto *ranges = static_cast<Oa12ChartCellRanges *>(buffer);
  // A host fills the ranges it has room for and reports its own count.
  const size_t n = std::min<size_t>(a.ranges.size(), OA12_CHART_MAX_RANGES);
  for (size_t i = 0; i < n; ++i) ranges->ranges[i] = a.ranges[i];
  // A reportedCount of 0xFFFF stands for the real number of ranges. Other values are passed on as
  // they are, so a test can report a count that differs from the ranges filled in.
  ranges->count = a.reportedCount != 0xFFFF ? a.reportedCount : static_cast<uint16_t>(a.ranges.size());
  return a.status;
}

Oa12ChartCellRange SheetRange(uint32_t sheet, uint32_t firstRow, uint32_t firstColumn, uint32_t lastRow,
                              uint32_t lastColumn) {
  return {sheet, firstRow, firstColumn, sheet, lastRow, lastColumn};
}

std::string ChartPartXml(const std::string &body) {
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><c:chartSpace ") + kChartNamespaces + ">" + body +
         "</c:chartSpace>";
}

ChartFrame::ChartFrame(const std::string &body) : ChartFrame(WholePart{ChartPartXml(body), {}, {}}) {}

// The parts are tied together by name: rIdU in the body matches the relationship, and its target,
// taken from ppt/charts, leads to ppt/drawings/drawing1.xml, the name under which the shapes are
// added. Changing one of these means changing the others.
ChartFrame::WholePart ChartWithUserShapes(const std::string &body, const std::string &shapes) {
  ChartFrame::WholePart part;
  part.xml = ChartPartXml(body + "<c:userShapes r:id=\"rIdU\"/>");
  part.chartRels = {{"rIdU", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/chartUserShapes",
                     "../drawings/drawing1.xml"}};
  part.parts = {{"ppt/drawings/drawing1.xml",
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?><c:userShapes "
                 "xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
                 "xmlns:cdr=\"http://schemas.openxmlformats.org/drawingml/2006/chartDrawing\" "
                 "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
                 "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">" +
                     shapes + "</c:userShapes>"}};
  return part;
}

// The graphic names its chart only by rIdC, a relationship of the slide, so the package is built
// first and its slide is then given to the context for looking the id up.
ChartFrame::ChartFrame(const WholePart &part) {
  package_ = std::make_unique<SlidePackage>(
      std::vector<qvtest::Rel>{{"rIdC", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/chart",
                                "../charts/chart1.xml"}},
      [&](qvtest::ZipBuilder &zip) {
        zip.add("ppt/charts/chart1.xml", part.xml);
        if (!part.chartRels.empty()) zip.rels("ppt/charts/_rels/chart1.xml.rels", part.chartRels);
        for (const auto &[name, bytes] : part.parts) zip.add(name, bytes);
      });
  EXPECT_EQ(package_->slideStatus, 0);
  doc_ = std::make_unique<DrawingMLDoc>(
      "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/chart\">"
      "<c:chart xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" r:id=\"rIdC\"/>"
      "</a:graphicData></a:graphic>");
  Oa12SetPkgFile(package_->slide, doc_->context());
}

// Goes from user to used: the shape first, then the document whose context holds the slide, and
// the package that owns the slide last.
ChartFrame::~ChartFrame() {
  Oa12DestroyShape(&shape_);
  doc_.reset();
  package_.reset();
}

// Returns -1 when no graphic element is found. outerDepth_ is noted before the parser moves the
// reader: one less than the depth just inside the graphic.
int16_t ChartFrame::parse() {
  if (!doc_->enter(kOa12TagGraphic)) return -1;
  outerDepth_ = doc_->depth() - 1;
  return Oa12ParseGRAPHIC(doc_->reader(), &shape_, doc_->context());
}

// The block is cast without a check, so the shape must already hold a chart. Use the pointer only
// until the matching unlock.
Oa12ChartRecord *ChartFrame::lock() {
  return static_cast<Oa12ChartRecord *>(SYSNativeLock(shape_.kindBlock));
}
void ChartFrame::unlock() {
  SYSNativeUnlock(shape_.kindBlock);
}

// Repeats the output call until it sets done, at most limit times, so output that never finishes
// cannot hang a test. A result equal to limit does not tell whether the last call finished.
int ChartFrame::outputAll(int limit) {
  uint16_t done = 0;
  int calls = 0;
  while (done == 0 && calls < limit) {
    Oa12OutputShape(&done, &shape_, doc_->context());
    ++calls;
  }
  return calls;
}

// Order matters: the tag maps are added before a tag is read, and the kind is set before the chart
// record is created. The record's block then stays locked for the life of the object, because
// output_ was set up with a pointer into it.
ChartDoc::ChartDoc(const std::string &body) {
  EXPECT_EQ(Oa12InitFunc(&context_, 1, host_.table(), host_.word1(), host_.word2()), 0);
  xml_ = std::make_unique<XmlText>(std::string("<c:chartSpace ") + kChartNamespaces + ">" + body + "</c:chartSpace>");
  EXPECT_EQ(xml_->initStatus(), 0);
  EXPECT_EQ(Oa12AddTagMaps(xml_->reader()), 0);
  shape_.shapeKind = OA12_KIND_CHART;
  EXPECT_EQ(Oa12ChartCreate(&shape_), 0);
  auto *record = static_cast<Oa12ChartRecord *>(SYSNativeLock(shape_.kindBlock));
  Oa12ChartInitOutputContext(&output_, &shape_, record, &context_, &context_.hostTable);
}

// The output context is released while the record is still locked; only then is the block unlocked
// and destroyed.
ChartDoc::~ChartDoc() {
  Oa12ChartReleaseOutputContext(&output_);
  SYSNativeUnlock(shape_.kindBlock);
  Oa12DestroyShape(&shape_);
  xml_.reset();
  Oa12DeInit(&context_);
}

int16_t ChartDoc::next(XmlTagRecord *tag) {
  return UTXMLReadNextTag(reader(), tag, nullptr);
}

// Reads forward past text, end tags and other elements, which cannot be visited again. Comparing
// the namespace group keeps an equal id from another namespace from matching. True leaves the
// start tag in tag_; the end of the text or an error gives false.
bool ChartDoc::enter(uint32_t chartElementId) {
  for (;;) {
    const int16_t status = next(&tag_);
    if (status == UTXML_TEXT) continue;
    if (status != UTXML_TAG) return false;
    if (!(tag_.flags & UTXML_FLAG_END) && tag_.namespaceGroup == 0xD0000 && tag_.elementId == chartElementId)
      return true;
  }
}

namespace {

// Stops at a NUL or at the used length, whichever comes first; a null buffer or an offset past the
// used part gives an empty string.
std::u16string bufferText(const Oa12ChartTextBuffer &b, uint32_t offset) {
  std::u16string out;
  for (uint32_t i = offset; b.units && i < b.used && b.units[i]; ++i) out.push_back(static_cast<char16_t>(b.units[i]));
  return out;
}

std::string quoted(const std::u16string &s) {
  std::string out = "'";
  for (char16_t c : s) {
    if (c >= 0x20 && c < 0x7F) {
      out.push_back(static_cast<char>(c));
    } else {
      char esc[12];
      std::snprintf(esc, sizeof esc, "\\u%04X", static_cast<unsigned>(c));
      out += esc;
    }
  }
  return out + "'";
}

// Ids are shown relative to 0x10000, which keeps expected strings short: 0x10003 prints as 3. A
// smaller value gets a '?' in front so that it stands out.
std::string id(uint32_t v) {
  if (v == OA12_CHART_NONE) return "-";
  return v >= 0x10000u ? std::to_string(v - 0x10000u) : "?" + std::to_string(v);
}

}  // namespace

std::u16string ChartDoc::text(uint32_t offset) const {
  return bufferText(output_.textBuffer, offset);
}
std::u16string ChartDoc::recordText(uint32_t offset) const {
  return bufferText(output_.chartRecord->textBuffer, offset);
}

// Starts at call number `from`, so a test can leave out what was recorded earlier.
std::string ChartStream(const HostRecorder &host, size_t from) {
  std::ostringstream out;
  const auto &calls = host.calls();
  for (size_t i = from; i < calls.size(); ++i) {
    const HostCall &c = calls[i];
    std::ostringstream item;
    switch (c.slot) {
      case HOST_SLOT(HostPutDrawingRecord):
        if (c.arg(0) == 1024) {
          item << "[";
        } else if (c.arg(0) == 1025) {
          item << "]";
        } else {
          item << "D" << c.arg(0);
        }
        break;
      case HOST_SLOT(HostPutProperty):
        item << "P" << c.arg(0) << "=" << id(c.word(0));
        break;
      case HOST_SLOT(HostPutSpecialChar):
        item << c.arg(0);
        break;
      case HOST_SLOT(HostPutChars):
        item << quoted(c.text());
        break;
      case HOST_SLOT(HostPutCharBuffer):
        // The "$" tells text delivered through the lent buffer from text passed directly by
        // HostPutChars.
        item << "$" << quoted(c.text());
        break;
      case HOST_SLOT(HostPutNumber): {
        item << "n" << c.arg(0) << ":";
        if (c.arg(0) == 4) {
          double d = 0;
          // The copy is bounded by the payload, so a short one cannot be read past its end.
          std::memcpy(&d, c.payload.data(), std::min<size_t>(8, c.payload.size()));
          item << d;
        } else if (c.arg(0) == 0) {
          item << static_cast<int32_t>(c.word(0));
        } else {
          item << c.word(0);
        }
        break;
      }
      case HOST_SLOT(HostPutReference):
        if (c.arg(0) == 92) {
          item << "fmt" << id(c.arg(2));
        } else if (c.arg(0) == 128) {
          item << "cond" << c.arg(1) << "," << c.arg(2) << "," << id(c.arg(3));
        } else if (c.arg(0) == 225) {
          item << "scale";
        } else {
          item << "reference" << c.arg(0);
        }
        break;
      case HOST_SLOT(HostPutCellRef):
        item << "ref" << c.word(0) << "," << c.word(4) << "," << c.word(8) << "/" << id(c.arg(1)) << "," << id(c.arg(2))
             << "," << c.arg(3);
        break;
      case HOST_SLOT(HostSetTextStyle):
        item << "style" << id(c.arg(0));
        break;
      case HOST_SLOT(HostSetColor): {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%08X", c.arg(1));
        item << "colour" << hex;
        break;
      }
      case HOST_SLOT(HostBeginRecord):
        item << "{" << id(c.arg(1));
        break;
      case HOST_SLOT(HostEndRecord):
        item << (c.arg(1) == OA12_CHART_NONE || c.arg(0) == OA12_TEXT_STYLE_OBJECT ? "}" : "}" + id(c.arg(1)));
        break;
      case HOST_SLOT(HostSlot24):
        item << "slot24:" << c.arg(0);
        break;
      default:
        // Continues the for loop, not the switch: a slot without a case leaves no item and no
        // extra space.
        continue;
    }
    if (out.tellp() > 0) out << " ";
    out << item.str();
  }
  return out.str();
}

// n counts from 0 among the items equal to `first`. The block ends at the next item equal to
// `last`, without matching nested pairs: "[ [ ] ]" with n 0 gives "[ [ ]". No match or no end
// gives an empty string.
std::string ChartBlock(const std::string &stream, const std::string &first, const std::string &last, size_t n) {
  std::istringstream in(stream);
  std::vector<std::string> items;
  for (std::string item; in >> item;) items.push_back(item);
  for (size_t i = 0; i < items.size(); ++i) {
    // n drops only when the item matches, because || stops at a mismatch. With n 1 the first match
    // is passed over and the second is taken.
    if (items[i] != first || n-- != 0) continue;
    std::string out = items[i];
    for (size_t k = i + 1; k < items.size(); ++k) {
      out += " " + items[k];
      if (items[k] == last) return out;
    }
    return "";
  }
  return "";
}

// Attributes count only between the begin and end of the style record with this id. A later
// setting replaces an earlier one, and a style that is not found leaves the font at its defaults.
ChartStyleFont ChartStyleOf(const HostRecorder &host, uint32_t id) {
  ChartStyleFont font;
  bool inside = false;
  for (const HostCall &c : host.calls()) {
    if (c.is(HOST_SLOT(HostBeginRecord)) && c.arg(0) == OA12_TEXT_STYLE_OBJECT) inside = c.arg(1) == id;
    if (c.is(HOST_SLOT(HostEndRecord)) && c.arg(0) == OA12_TEXT_STYLE_OBJECT) inside = false;
    if (!inside || !c.is(HOST_SLOT(HostSetAttribute))) continue;
    // Attribute 9 is the size, 8 a toggle (2 bold).
    if (c.arg(0) == 9) font.size = static_cast<int32_t>(c.arg(1));
    if (c.arg(0) == 8 && c.arg(1) == 2) font.bold = c.arg(2) != 0;
  }
  return font;
}
