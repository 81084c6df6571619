// DrawingML fragments for parser suites: an initialised context on the
// recording host and a reader over XML text with the library's tag maps, with
// helpers that walk to an element the way a host does (every start tag pushed
// on the context's tag stack) so that an exported parser can take over.
#ifndef QV_SUPPORT_DRAWINGML_H
#define QV_SUPPORT_DRAWINGML_H

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "host_recorder.h"
#include "oa12_context.h"
#include "support_xml.h"
#include "support_zip.h"

// Namespace declarations for fragments: a: DrawingML main, r: relationships,
// pic: picture.
extern const char kDrawingMLNamespaces[];

class DrawingMLDoc {
 public:
  // `body` is wrapped in a root element that declares kDrawingMLNamespaces.
  explicit DrawingMLDoc(const std::string &body);
  ~DrawingMLDoc();
  DrawingMLDoc(const DrawingMLDoc &) = delete;
  DrawingMLDoc &operator=(const DrawingMLDoc &) = delete;

  UTXMLReader *reader() { return xml_->reader(); }
  Oa12Context *context() { return &context_; }
  HostRecorder &host() { return host_; }
  int32_t depth() const { return context_.tagStack.topIndex; }

  // Reads on to the next start tag with this DrawingML element id (in any
  // group), pushing and popping as it goes; false at the end of the document.
  bool enter(uint32_t elementId);
  // As enter, for the first of several ids; the tag found goes to *found.
  bool enterAny(std::initializer_list<uint32_t> elementIds, XmlTagRecord *found);
  // The next event: its status, and the tag it reports.
  int16_t next(XmlTagRecord *tag);

 private:
  HostRecorder host_;
  Oa12Context context_{};
  std::unique_ptr<XmlText> xml_;
};

// An opened package whose main document is one slide, ppt/slides/slide1.xml,
// with `slideRels` as its relationships; `addParts` may add parts before the
// archive is finished. The slide part is opened when the package opens, and
// closed before the package.
struct SlidePackage {
  explicit SlidePackage(const std::vector<qvtest::Rel> &slideRels,
                        const std::function<void(qvtest::ZipBuilder &)> &addParts = nullptr);
  ~SlidePackage();
  SlidePackage(const SlidePackage &) = delete;
  SlidePackage &operator=(const SlidePackage &) = delete;

  std::string bytes;
  qvtest::OpenedPackage package;
  PKGPart *slide = nullptr;
  int16_t slideStatus = -1;  // of opening the slide part; -1 when the package did not open
};

#endif
