// Chart fragments for the chart suites: a context on the recording host, a
// chart shape with its record, an output context over both, a reader over
// chart XML with the library's tag maps, the host's range-formula callback
// scripted per formula, and a compact rendering of the chart calls the host
// received.
#ifndef QV_SUPPORT_CHART_H
#define QV_SUPPORT_CHART_H

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host_recorder.h"
#include "oa12_chart_internal.h"
#include "support_drawingml.h"
#include "support_xml.h"
#include "support_zip.h"

// Namespace declarations for chart fragments: c: the chart namespace, c3: its
// 2006/3 draft, a: DrawingML main, r: relationships.
extern const char kChartNamespaces[];

// The host's answer to range formulas (Oa12SetCallback, opcode 2): each
// formula text maps to its ranges; an unknown formula gets `otherStatus`.
struct RangeScript {
  struct Answer {
    std::vector<Oa12ChartCellRange> ranges;
    uint16_t status = 0;
    uint16_t reportedCount = 0xFFFF;  // the count the host writes; 0xFFFF: the number of ranges
  };
  std::map<std::u16string, Answer> answers;
  uint16_t otherStatus = 7;
  // What the library asked, in order.
  std::vector<std::u16string> formulas;
  std::vector<uint32_t> chartFlags;
  std::vector<uint64_t> dataWords;

  void set(const std::u16string &formula, std::vector<Oa12ChartCellRange> ranges) { answers[formula].ranges = ranges; }
  // Installs the script as the context's callback.
  void install(Oa12Context *context);
  static uint16_t callback(uint32_t opcode, void *buffer, void *request);
};

// A range of one sheet.
Oa12ChartCellRange SheetRange(uint32_t sheet, uint32_t firstRow, uint32_t firstColumn, uint32_t lastRow,
                              uint32_t lastColumn);

class ChartDoc {
 public:
  // `body` is wrapped in a c:chartSpace root that declares kChartNamespaces.
  explicit ChartDoc(const std::string &body);
  ~ChartDoc();
  ChartDoc(const ChartDoc &) = delete;
  ChartDoc &operator=(const ChartDoc &) = delete;

  UTXMLReader *reader() { return xml_->reader(); }
  Oa12Context *context() { return &context_; }
  HostRecorder &host() { return host_; }
  Oa12ChartOutputContext *output() { return &output_; }
  Oa12ChartRecord *record() { return output_.chartRecord; }
  Oa12Shape *shape() { return &shape_; }

  // Reads on to the next start tag of the chart namespace with this id; the
  // tag found is kept in tag(). False at the end of the document.
  bool enter(uint32_t chartElementId);
  const XmlTagRecord *tag() const { return &tag_; }
  // Reads the next event.
  int16_t next(XmlTagRecord *tag);

  // The text of the output context's buffer at an offset.
  std::u16string text(uint32_t offset) const;
  std::u16string recordText(uint32_t offset) const;

 private:
  HostRecorder host_;
  Oa12Context context_{};
  Oa12Shape shape_{};
  Oa12ChartOutputContext output_{};
  XmlTagRecord tag_{};
  std::unique_ptr<XmlText> xml_;
};

// A chart graphic frame of a one-slide package whose chart part holds
// `chartSpaceBody` inside its c:chartSpace (kChartNamespaces declared):
// parse() reads the frame into shape() as a host does, with the slide as the
// context's package part, which pre-reads the chart part.
class ChartFrame {
 public:
  explicit ChartFrame(const std::string &chartSpaceBody);
  // A chart part given whole, as a package holds it, with the relationships
  // of the chart part and the other parts of the package they name (names
  // of the package, e.g. "ppt/drawings/drawing1.xml").
  struct WholePart {
    std::string xml;
    std::vector<qvtest::Rel> chartRels;
    std::vector<std::pair<std::string, std::string>> parts;
  };
  explicit ChartFrame(const WholePart &part);
  ~ChartFrame();
  ChartFrame(const ChartFrame &) = delete;
  ChartFrame &operator=(const ChartFrame &) = delete;

  int16_t parse();
  // The tag stack's depth outside the frame's a:graphic, as parse() found it.
  int32_t outerDepth() const { return outerDepth_; }
  Oa12Shape *shape() { return &shape_; }
  Oa12Context *context() { return doc_->context(); }
  HostRecorder &host() { return doc_->host(); }
  Oa12ChartRecord *lock();
  void unlock();
  // Oa12OutputShape with a done word until done, at most `limit` calls; the
  // number of calls.
  int outputAll(int limit = 100000);

 private:
  std::unique_ptr<SlidePackage> package_;
  std::unique_ptr<DrawingMLDoc> doc_;
  Oa12Shape shape_{};
  int32_t outerDepth_ = -1;
};

// The chart part around a chartSpace body, as ChartFrame writes it.
std::string ChartPartXml(const std::string &chartSpaceBody);

// A chart part whose chartSpace body is followed by a userShapes reference to
// the chart-drawing part "ppt/drawings/drawing1.xml", which holds `shapes`
// inside its c:userShapes (namespaces c, cdr, a and r declared).
ChartFrame::WholePart ChartWithUserShapes(const std::string &chartSpaceBody, const std::string &shapes);

// The chart calls the host received from index `from` on, one item each,
// separated by spaces: "[" and "]" a cell (records 1024, 1025), "D<n>" other
// drawing records, "P<n>=<first word>" properties, a number alone a special
// character, 'text' a character run, $'text' a committed character buffer,
// "n<kind>:<value>" a number, "fmt<id>" a number-format reference (92),
// "cond<op>,<flag>,<id>" a section reference (128), "scale" (225),
// "ref<sheet>,<row>,<column>/<style>,<format>,<kind>" a cell reference,
// "style<id>" a text style, "colour<hex>" a colour, "{<id>" and "}" a
// number-format or text-style object (its end named "}" only when it carries
// the id the library uses for it), "slot24:<code>". Ids are shown relative to
// the context's first object id 0x10000; the character set is not shown.
std::string ChartStream(const HostRecorder &host, size_t from = 0);

// The items of a ChartStream from the first `first` through the next `last`
// after it, or "" when the stream has no such block; the `n`-th such block
// with n from 0.
std::string ChartBlock(const std::string &stream, const std::string &first, const std::string &last, size_t n = 0);

// The size (twips) and bold toggle that the text style object `id` sent;
// -1 and false for what it did not send.
struct ChartStyleFont {
  int32_t size = -1;
  bool bold = false;
};
ChartStyleFont ChartStyleOf(const HostRecorder &host, uint32_t id);

#endif
