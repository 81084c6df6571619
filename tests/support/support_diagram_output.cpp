/*
 * Outputs diagrams that have no drawing part and turns the recorded host calls into forms a test
 * can compare. DiagramDefinition drops the drawing, parses in its constructor, and run() returns
 * the calls of one output. Those calls go to DiagramTrace for text lines, to DiagramObject for the
 * calls of one object, or to DiagramPayload for the words of one call. The remaining helpers write
 * data-model XML for such diagrams.
 */
#include "support_diagram_output.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

std::string Narrow(const std::u16string &s) {
  std::string out;
  for (char16_t c : s) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

}  // namespace

std::string DiagramHex(uint32_t v) {
  char b[16];
  std::snprintf(b, sizeof b, "%X", v);
  return b;
}

Lines DiagramTrace(const std::vector<HostCall> &calls, unsigned show) {
  Lines out;
  // Printed as signed, so 0xFFFFFFFF shows as -1.
  const auto n = [](uint32_t v) { return std::to_string(static_cast<int32_t>(v)); };
  for (const HostCall &c : calls) {
    if (c.is(HOST_SLOT(HostBeginRecord)) && (show & kTraceObjects)) out.push_back("<" + DiagramHex(c.arg(0)));
    if (c.is(HOST_SLOT(HostEndRecord)) && (show & kTraceObjects)) out.push_back(">" + DiagramHex(c.arg(0)));
    if (c.is(HOST_SLOT(HostPutProperty)) && (show & kTraceProperties)) {
      // The second argument is the payload size: property 5 with four bytes holding 7 gives
      // "p5=7", with twelve bytes "p5[12]".
      out.push_back("p" + std::to_string(c.arg(0)) +
                    (c.arg(1) == 4 ? "=" + n(c.word(0)) : "[" + std::to_string(c.arg(1)) + "]"));
    }
    if (c.is(HOST_SLOT(HostAddString)) && (show & kTraceProperties)) out.push_back("s\"" + Narrow(c.text()) + "\"");
    if (c.is(HOST_SLOT(HostSetAttribute)) && (show & kTraceAttributes))
      out.push_back("a" + std::to_string(c.arg(0)) + "," + n(c.arg(1)) + "," + n(c.arg(2)) + "," + n(c.arg(3)));
    // The arguments of word() are byte offsets, so the word at 8 is left out of the line.
    if (c.is(HOST_SLOT(HostPutTabStop)) && (show & kTraceAttributes))
      out.push_back("tab" + std::to_string(c.word(0)) + "," + std::to_string(c.word(4)) + "," + n(c.word(12)));
    if (c.is(HOST_SLOT(HostSetTextStyle)) && (show & kTraceAttributes)) out.push_back("style");
    if (c.is(HOST_SLOT(HostBreak)) && (show & kTraceAttributes)) out.push_back("break" + std::to_string(c.arg(0)));
    if (c.is(HOST_SLOT(HostPutChars)) && (show & kTraceText)) out.push_back("\"" + Narrow(c.text()) + "\"");
    if (c.is(HOST_SLOT(HostPutSpecialChar)) && (show & kTraceText)) out.push_back("special" + std::to_string(c.arg(0)));
    if (c.is(HOST_SLOT(HostPutDrawingRecord)) && (show & kTraceDrawing)) out.push_back("d" + std::to_string(c.arg(0)));
    if (c.is(HOST_SLOT(HostPutColor)) && (show & kTraceColors))
      out.push_back("rgb" + n(c.arg(0)) + "," + n(c.arg(1)) + "," + n(c.arg(2)));
    if (c.is(HOST_SLOT(HostPutAlpha)) && (show & kTraceColors)) out.push_back("alpha" + n(c.arg(0)));
    if (c.is(HOST_SLOT(HostSetColor)) && (show & kTraceColors)) out.push_back("colour" + DiagramHex(c.arg(1)));
  }
  return out;
}

std::vector<HostCall> DiagramObject(const std::vector<HostCall> &calls, uint32_t code, size_t nth) {
  for (size_t i = 0; i < calls.size(); ++i) {
    // The count drops only at a begin with the right code, since the tests before it cut the
    // condition short. With nth 1 the first such object is passed over and the second taken.
    if (!calls[i].is(HOST_SLOT(HostBeginRecord)) || calls[i].arg(0) != code || nth-- != 0) continue;
    // The end must carry the same second argument as the begin, so a nested object of the same
    // code does not close the outer one. If no end is found, nth has already wrapped past zero,
    // later begins are skipped and the result is empty.
    for (size_t j = i; j < calls.size(); ++j)
      if (calls[j].is(HOST_SLOT(HostEndRecord)) && calls[j].arg(0) == code && calls[j].arg(1) == calls[i].arg(1))
        return std::vector<HostCall>(calls.begin() + static_cast<long>(i), calls.begin() + static_cast<long>(j) + 1);
  }
  return {};
}

std::vector<uint32_t> DiagramPayload(const HostCall &c) {
  std::vector<uint32_t> words;
  // Up to three bytes left over at the end are dropped: a payload of 10 bytes gives two words.
  for (size_t at = 0; at + 4 <= c.payload.size(); at += 4) words.push_back(c.word(at));
  return words;
}

std::string DiagramPoints(const std::string &points, const std::string &connections) {
  // The empty relId keeps the drawing extension out of the data model.
  return DataPart("<dgm:ptLst>" + points + "</dgm:ptLst><dgm:cxnLst>" + connections + "</dgm:cxnLst>", "");
}

std::string DiagramNode(const std::string &id, const std::string &paragraphs, const std::string &body) {
  return "<dgm:pt modelId=\"" + id + "\"><dgm:t>" + body + paragraphs + "</dgm:t></dgm:pt>";
}

std::string DiagramPres(const std::string &id, const std::string &prSet, const std::string &more) {
  return "<dgm:pt modelId=\"" + id + "\" type=\"pres\"><dgm:prSet " + prSet + "/>" + more + "</dgm:pt>";
}

DiagramDefinition::DiagramDefinition(DiagramParts parts, const std::string &theme) {
  // Clears this function's own copy, so the caller's parts stay whole. The package then lacks the
  // drawing part, though its relationship remains.
  parts.drawing.clear();
  doc = std::make_unique<DiagramDoc>(parts, theme);
  status = doc->parse();
}

std::vector<HostCall> DiagramDefinition::run() {
  // Drops the calls of the parse and of earlier runs, and restarts the string ids at 1, so that
  // each run numbers its strings alike.
  doc->host().clear();
  doc->host().setNextStringId(1);
  OutputDiagramStep(*doc, frameShape);
  EXPECT_TRUE(doc->host().violations().empty());
  return doc->host().calls();
}

const Oa12DiagramPoint &DiagramDefinition::point(uint32_t i) {
  // The index is not checked against the number of points read, and the reference lasts only as
  // long as the record.
  return static_cast<const Oa12DiagramPoint *>(doc->record.points.items)[i];
}

uint32_t DiagramDefinition::colorLabel(uint32_t i) {
  return static_cast<const Oa12DiagramColorLabel *>(doc->record.colorLabels.items)[i].objectId;
}

uint32_t DiagramDefinition::styleLabel(uint32_t i) {
  return static_cast<const Oa12DiagramStyleLabel *>(doc->record.styleLabels.items)[i].objectId;
}
