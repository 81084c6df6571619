/*
 * Prints one VML shape as text or JSON, pairing what the parsed shape says with what the host was
 * sent for it. A single pass over the recorded calls, from the given index to the end of the list,
 * gathers the primitives, bounds, placement and text into one summary, and the printer then
 * formats that. The pass is a small state machine whose flags for text, path and closed object
 * decide which calls count, so the order of the tests in its loop matters. The calls must still be
 * recorded when the shape is printed.
 */
#include "dump_vml.h"

#include <string>

#include "host_driver_text.h"

namespace {

constexpr uint32_t kShapeObject = 0xA0150000;
constexpr uint32_t kPictureObject = 0xA0090000;
constexpr uint32_t kTextOpen = 1024;
constexpr uint32_t kTextClose = 1025;
constexpr uint32_t kTextFrame = 804;
constexpr uint32_t kTextFrameEnd = 805;
constexpr uint32_t kPathBegin = 778;
constexpr uint32_t kPathEnd = 779;
constexpr uint32_t kSpecialTab = 1;
constexpr uint32_t kSpecialLineBreak = 5;

// Keeps an absent value apart from an empty one: absent prints as a bare null, empty as a quoted
// empty string.
std::string quotedOrNull(bool given, const std::string &text) {
  return given ? hostJsonQuoted(text) : "null";
}

// What the host received for a shape: the primitives it drew, in the order
// first met, its bounds, how its placeholder was placed and its text.
struct Received {
  std::string kind;
  // Tells bounds that are all zero from bounds that were never sent.
  bool hasFrame = false;
  int32_t frame[4] = {};
  std::string placed;
  std::vector<std::string> paragraphs;
};

// Returns null for a call that draws nothing nameable. A picture opens with a begin record, so it
// has to be tested before everything but drawing records is turned away.
const char *primitive(const HostCall &call) {
  if (call.is(HOST_SLOT(HostBeginRecord)) && call.arg(0) == kPictureObject) return "picture";
  if (!call.is(HOST_SLOT(HostPutDrawingRecord))) return nullptr;
  switch (call.arg(0)) {
    case 771:
      return "oval";
    case 773:
      return "line";
    case 775:
      return "polyline";
    case 777:
      return "rect";
    case 784:
      return "roundrect";
    case 788:
    case 800:
      return "arc";
    case kPathBegin:
      return "path";
    case kTextFrame:
      return "text";
    default:
      return nullptr;
  }
}

Received receive(const std::vector<HostCall> &calls, size_t from) {
  Received r;
  std::string text;
  bool inText = false, inPath = false, objectClosed = false;
  // A paragraph break keeps even an empty paragraph, while a closing call only flushes leftover
  // characters. So "A", break, close gives one paragraph, and "A", break, break gives two, the
  // second empty.
  const auto endParagraph = [&](bool always) {
    if (always || !text.empty()) r.paragraphs.push_back(text);
    text.clear();
  };
  for (size_t i = from; i < calls.size(); ++i) {
    const HostCall &call = calls[i];
    const bool drawing = call.is(HOST_SLOT(HostPutDrawingRecord)), property = call.is(HOST_SLOT(HostPutProperty));
    // The first bounds win; later ones are ignored. The cast lets negative coordinates print as
    // such.
    if (call.is(HOST_SLOT(HostSetDrawingBounds)) && !r.hasFrame) {
      r.hasFrame = true;
      for (int k = 0; k < 4; ++k) r.frame[k] = static_cast<int32_t>(call.word(4 + 4 * k));
    }
    // Of the two masked bits only the lower may be set: 0x100000 passes, 0x200000 and 0x300000 do
    // not. The flag is never cleared, so from here on no primitives are named and placement calls
    // start to count.
    if (call.is(HOST_SLOT(HostEndRecord)) && call.arg(0) == kShapeObject && (call.arg(1) & 0x300000) == 0x100000)
      objectClosed = true;
    if (objectClosed && r.placed.empty()) {
      if (call.is(HOST_SLOT(HostSlot89))) r.placed = "anchored";
      if (call.is(HOST_SLOT(HostPlaceObject))) r.placed = "cells";
      if (call.is(HOST_SLOT(HostPutObjectRecord))) r.placed = "inline";
    }
    if (property && call.arg(0) == kTextOpen) inText = true;
    if ((property && call.arg(0) == kTextClose) || (drawing && call.arg(0) == kTextFrameEnd)) {
      inText = false;
      endParagraph(false);
    }
    if (!inText && !inPath && !objectClosed) {
      const char *name = primitive(call);
      // The padding spaces make this a whole-word search: "rect" is still added after "roundrect",
      // and "line" after "polyline", but a second "rect" is not.
      if (name && (" " + r.kind + " ").find(std::string(" ") + name + " ") == std::string::npos)
        r.kind += (r.kind.empty() ? "" : " ") + std::string(name);
    }
    // Set only after the naming step above, so the path's opening record is itself listed as
    // "path" while the records inside it are not.
    if (drawing && call.arg(0) == kPathBegin) inPath = true;
    if (drawing && call.arg(0) == kPathEnd) inPath = false;
    if (call.is(HOST_SLOT(HostBreak)) && call.arg(0) == HOST_BREAK_PARAGRAPH) endParagraph(true);
    if (call.is(HOST_SLOT(HostPutChars)) || call.is(HOST_SLOT(HostPutCharBuffer))) {
      const std::u16string units = call.text();
      text += hostUtf8(reinterpret_cast<const uint16_t *>(units.data()), units.size());
    }
    if (call.is(HOST_SLOT(HostPutSpecialChar)) && call.arg(0) == kSpecialTab) text += "\t";
    if (call.is(HOST_SLOT(HostPutSpecialChar)) && call.arg(0) == kSpecialLineBreak) text += "\n";
  }
  // Keeps characters that no break or closing call followed.
  endParagraph(false);
  return r;
}

}  // namespace

void dumpVmlShape(const HostVmlShape &shape, const std::vector<HostCall> &calls, size_t from, bool json, FILE *out) {
  std::string anchor;
  for (int i = 0; shape.anchored && i < 8; ++i) anchor += (i ? "," : "") + std::to_string(shape.anchor[i]);
  const Received got = shape.read ? receive(calls, from) : Received{};
  std::string text;
  for (size_t i = 0; i < got.paragraphs.size(); ++i) text += (i ? "\n" : "") + got.paragraphs[i];
  // A control is reported as such whatever placement call was received.
  const std::string placed = shape.control ? "control" : got.placed;
  std::string frame;
  for (int k = 0; got.hasFrame && k < 4; ++k) frame += (k ? "," : "") + std::to_string(got.frame[k]);
  if (json) {
    // The temporary strings behind these pointers live until the whole call ends, so they must be
    // built inside its argument list.
    std::fprintf(out,
                 "{\"type\":\"vml-shape\",\"part\":%s,\"index\":%u,\"id\":%s,\"spid\":%s,\"element\":%s,\"anchor\":%s",
                 hostJsonQuoted(shape.part).c_str(), shape.index, quotedOrNull(shape.hasId, shape.id).c_str(),
                 quotedOrNull(shape.hasSpid, shape.spid).c_str(), hostJsonQuoted(shape.element).c_str(),
                 shape.anchored ? ("[" + anchor + "]").c_str() : "null");
    std::fprintf(out, ",\"read\":%s", shape.read ? "true" : "false");
    if (shape.read) {
      std::fprintf(out, ",\"status\":%d,\"done\":%s,\"kind\":%s,\"frame\":%s,\"placed\":%s,\"text\":%s", shape.status,
                   shape.done ? "true" : "false", quotedOrNull(!got.kind.empty(), got.kind).c_str(),
                   got.hasFrame ? ("[" + frame + "]").c_str() : "null", quotedOrNull(!placed.empty(), placed).c_str(),
                   quotedOrNull(!got.paragraphs.empty(), text).c_str());
    }
    std::fprintf(out, "}\n");
    // Paragraphs are repeated one per line because the joined text uses the same newline for a
    // paragraph end and a line break.
    for (const std::string &para : got.paragraphs)
      std::fprintf(out, "{\"type\":\"paragraph\",\"part\":%s,\"shape\":%u,\"text\":%s}\n",
                   hostJsonQuoted(shape.part).c_str(), shape.index, hostJsonQuoted(para).c_str());
    return;
  }
  std::fprintf(out, "  vml-shape %u (%s) in %s id %s spid %s", shape.index, shape.element.c_str(), shape.part.c_str(),
               quotedOrNull(shape.hasId, shape.id).c_str(), quotedOrNull(shape.hasSpid, shape.spid).c_str());
  if (shape.anchored) std::fprintf(out, " anchor %s", anchor.c_str());
  std::fprintf(out, "\n");
  if (!shape.read) return;
  std::fprintf(out, "    drew %s", got.kind.empty() ? "nothing" : got.kind.c_str());
  if (got.hasFrame) {
    // Edges become position and size: 100,200,400,600 prints as 100,200 300x400. The JSON form
    // keeps the four raw values.
    std::fprintf(out, " frame %d,%d %dx%d twips", got.frame[0], got.frame[1], got.frame[2] - got.frame[0],
                 got.frame[3] - got.frame[1]);
  }
  if (!placed.empty()) std::fprintf(out, " placed %s", placed.c_str());
  if (!shape.done) std::fprintf(out, " (not read to its end)");
  if (shape.status != 0) std::fprintf(out, " (read with status %d)", shape.status);
  std::fprintf(out, "\n");
  for (const std::string &para : got.paragraphs) std::fprintf(out, "    paragraph %s\n", hostJsonQuoted(para).c_str());
}
