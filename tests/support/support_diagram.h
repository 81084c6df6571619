// Diagrams for the diagram suites: the parts of a diagram in a one-slide
// package, and a dgm:relIds read through Oa12ParseDiagram with the slide as
// the context's part, the way the graphic-frame parser hands it over.
#ifndef QV_SUPPORT_DIAGRAM_H
#define QV_SUPPORT_DIAGRAM_H

#include <memory>
#include <string>
#include <vector>

#include "oa12_diagram.h"
#include "support_drawingml.h"

// Namespace declarations for diagram parts: dgm, dsp, a and r.
extern const char kDiagramNamespaces[];

// The parts of one diagram, each the whole XML of its part; an empty text
// leaves the part out of the package (its relationship stays).
struct DiagramParts {
  DiagramParts();
  std::string colors, quickStyle, data, layout, drawing;
  std::vector<qvtest::Rel> dataRels, layoutRels, drawingRels;
  // Further parts of the package, by name, stored as they are.
  std::vector<std::pair<std::string, std::string>> more;
  // The r: attributes of dgm:relIds.
  std::string relIds = "r:dm=\"rIdDm\" r:lo=\"rIdLo\" r:qs=\"rIdQs\" r:cs=\"rIdCs\"";
};

// Part texts: a root element with the namespaces around `body`.
std::string ColorsPart(const std::string &body);
std::string QuickStylePart(const std::string &body);
// A data model with `body` and, unless `relId` is empty, the drawing extension naming it.
std::string DataPart(const std::string &body, const std::string &relId = "rIdDr");
std::string LayoutPart(const std::string &uniqueId, const std::string &body = "");
// A drawing whose dsp:spTree holds `tree`; `extra` goes after the tree.
std::string DrawingPart(const std::string &tree, const std::string &extra = "");
// A dsp:sp: `geometry` the prst name, the box in EMU, a paragraph of `text`
// when not empty; `more` is added inside the sp.
std::string DrawingSp(const std::string &geometry, int x, int y, int cx, int cy, const std::string &text = "",
                      const std::string &more = "");

// The relationships of the frame's part to the diagram's parts, which lie
// in `folder` relative to it ("../diagrams/" from a slide).
std::vector<qvtest::Rel> DiagramRels(const std::string &folder);
// Adds the parts that are not empty to the archive in `folder` (a package
// path, "ppt/diagrams/"), with their relationship parts.
void AddDiagramParts(qvtest::ZipBuilder &zip, const std::string &folder, const DiagramParts &parts);
// A presentation of one slide whose shape tree holds a p:graphicFrame (id 2)
// of the diagram, then `after`.
std::string DiagramPresentation(const DiagramParts &parts, const std::string &after = "");

// A diagram read from its package. `theme`, when not empty, is a:theme XML
// made the current theme before the diagram is read.
class DiagramDoc {
 public:
  explicit DiagramDoc(const DiagramParts &parts, const std::string &theme = "");
  ~DiagramDoc();
  DiagramDoc(const DiagramDoc &) = delete;
  DiagramDoc &operator=(const DiagramDoc &) = delete;

  // Oa12ParseDiagram on the relIds start tag; checks that the tag stack is
  // left at its depth and the context's part and current shape put back.
  // With `failAt`, the failAt-th native memory operation of the read fails,
  // and with `forGood` every one after it too.
  int16_t parse(uint32_t failAt = 0, bool forGood = false);

  Oa12DiagramRecord record{};
  Oa12Context *context() { return doc_->context(); }
  HostRecorder &host() { return doc_->host(); }
  PKGPart *slide() { return package_->slide; }
  const std::string &bytes() const { return package_->bytes; }
  // The drawing shapes and groups read.
  Oa12Shape &shape(uint32_t i) { return static_cast<Oa12Shape *>(record.drawingShapes.items)[i]; }
  Oa12Group &group(uint32_t i) { return static_cast<Oa12Group *>(record.drawingGroups.items)[i]; }

 private:
  std::unique_ptr<SlidePackage> package_;
  std::unique_ptr<DrawingMLDoc> doc_;
};

// Oa12OutputDiagram as Oa12OutputShape calls it for the diagram's frame
// shape: the frame (100, 200, 1000 x 500 twips) in the context and the output
// running. Checks that the context is left as it was found.
void OutputDiagramStep(DiagramDoc &doc, Oa12Shape &frameShape);

#endif
