// qvdump's reading of a shape's text from the calls the host received for it:
// the paragraphs and runs as the host would lay them out, not as the library
// holds them, so that what goes wrong on the way to the host shows.
#ifndef QV_QVDUMP_DUMP_TEXT_H
#define QV_QVDUMP_DUMP_TEXT_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host_recorder.h"
#include "oa12_shape.h"

// One run: its characters and what the host was told for it before them.
struct ReceivedRun {
  std::string text;   // UTF-8; a tab as "\t", a line break as "\n"
  std::string field;  // "number", "date", "time" or "date-time" for a field the host fills in
  uint32_t size = 0;  // twips, 0 when none was sent
  bool bold = false, italic = false, underline = false;
  uint32_t font = 0;  // the font selected, 0 when none was
  std::optional<uint32_t> colour;
  bool link = false;
  std::string target;  // the link's target (or its part after '#')
};

struct ReceivedParagraph {
  std::string text;
  std::vector<ReceivedRun> runs;
  bool ended = true;  // false for characters that no paragraph break followed
};

// The paragraphs of the text frame that closes the shape's output among
// `calls` from index `from` up to `to`, each ended by a paragraph break (the last
// one perhaps not: see `ended`). A field
// whose value the host supplies (a date or a time) reads as the field's
// cached text in the shape's record, since the host is sent none.
std::vector<ReceivedParagraph> receivedParagraphs(const std::vector<HostCall> &calls, size_t from, size_t to,
                                                  const Oa12Shape &shape);

#endif
