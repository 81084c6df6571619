// Diagrams output as their definition, for the suites of the definition and
// data-model output and the corpus: a diagram read without its drawing and
// output as the kind step of its frame, and a compact trace of the calls the
// host received.
#ifndef QV_SUPPORT_DIAGRAM_OUTPUT_H
#define QV_SUPPORT_DIAGRAM_OUTPUT_H

#include <memory>
#include <string>
#include <vector>

#include "host_recorder.h"
#include "support_diagram.h"

// What a trace shows of the calls.
enum : unsigned {
  kTraceObjects = 0x1,     // <CODE and >CODE, in hexadecimal
  kTraceProperties = 0x2,  // pN=value (pN[bytes] for longer payloads), strings as s"text"
  kTraceAttributes = 0x4,  // aCODE,a,b,c, tab stops, text styles, breaks
  kTraceText = 0x8,        // "characters" (? for those past ASCII), special characters
  kTraceDrawing = 0x10,    // dN
  kTraceColors = 0x20,     // colours and alphas of colour lists, colours set
  kTraceAll = 0x3F,
};
using Lines = std::vector<std::string>;
Lines DiagramTrace(const std::vector<HostCall> &calls, unsigned show = kTraceAll);
std::string DiagramHex(uint32_t value);
// The calls from the begin of the nth object `code` through its end.
std::vector<HostCall> DiagramObject(const std::vector<HostCall> &calls, uint32_t code, size_t nth = 0);
// The payload of a call as 32-bit words.
std::vector<uint32_t> DiagramPayload(const HostCall &call);

// A data model of `points` and `connections`, without a drawing.
std::string DiagramPoints(const std::string &points, const std::string &connections = "");
// A node point holding a text body of `paragraphs` after `body`.
std::string DiagramNode(const std::string &id, const std::string &paragraphs, const std::string &body = "<a:bodyPr/>");
// A presentation point with the prSet attributes `prSet` and `more` inside.
std::string DiagramPres(const std::string &id, const std::string &prSet, const std::string &more = "");

// A diagram read without its drawing, output as the kind step of its frame
// (100, 200, 1000 x 500 twips); run() checks that the context is left as
// found and that the host saw no call it does not expect.
struct DiagramDefinition {
  explicit DiagramDefinition(DiagramParts parts, const std::string &theme = "");
  std::vector<HostCall> run();
  const Oa12DiagramPoint &point(uint32_t i);
  uint32_t colorLabel(uint32_t i);
  uint32_t styleLabel(uint32_t i);
  std::unique_ptr<DiagramDoc> doc;
  Oa12Shape frameShape{};
  int16_t status = -1;
};

#endif
