// Library-internal pieces of the legacy binary record readers: a bounded
// view of the stream, record headers and the walk over the records, and the
// paragraph and character runs of a text.
#ifndef QV_MSBIN_INTERNAL_H
#define QV_MSBIN_INTERNAL_H

#include <cstdint>

#include "msbin.h"

// Record types read.
constexpr uint16_t kMsbinEnvironment = 0x03F2;
constexpr uint16_t kMsbinFontCollection = 0x07D5;
constexpr uint16_t kMsbinFontEntityAtom = 0x0FB7;
constexpr uint16_t kMsbinTextCharsAtom = 0x0FA0;
constexpr uint16_t kMsbinTextBytesAtom = 0x0FA8;
constexpr uint16_t kMsbinStyleTextPropAtom = 0x0FA1;
// Records walked into as if they were containers: one around the font
// collection's environment, one around the text records.
constexpr uint16_t kMsbinFontWrapper = 0x1023;
constexpr uint16_t kMsbinTextWrapper = 0x1022;

constexpr uint32_t kMsbinFontIdBase = 0x10000000;

// The stream seen through a window [pos, end) inside its length. A read
// past the window, or past the point where the stream stopped delivering,
// gives zero bytes; the window then ends where the stream stopped, so that
// no loop over the window can outlive the data.
struct MSBINReader {
  HIOFILE stream = nullptr;
  uint64_t length = 0;  // of the stream
  uint64_t pos = 0;
  uint64_t end = 0;
  uint64_t streamPos = UINT64_MAX;  // where the stream stands, when known
};

// Finds the stream's length (seek to the end, tell, seek to the start) and
// opens the window on the whole stream; false when the stream cannot be
// positioned.
bool MSBINOpenReader(HIOFILE stream, MSBINReader *reader);
// Moves the window to [pos, end), cut to the stream's length.
void MSBINSeek(MSBINReader *reader, uint64_t pos, uint64_t end);
// Reads count bytes of the window into buffer, zero-filling what it does not
// hold; the bytes the stream delivered.
uint32_t MSBINRead(MSBINReader *reader, void *buffer, uint32_t count);
uint16_t MSBINReadWord(MSBINReader *reader);
uint32_t MSBINReadDword(MSBINReader *reader);
inline void MSBINSkip(MSBINReader *reader, uint32_t count) {
  reader->pos += count;
}
inline bool MSBINHasMore(const MSBINReader &reader) {
  return reader.pos < reader.end;
}

struct MSBINRecordHeader {
  uint64_t position;  // of the header
  uint64_t end;       // position + 8 + recLen
  uint32_t recLen;
  uint16_t recType;
  uint16_t recInstance;
  uint16_t recVer;
};

// The header at the reader's position: 0, or MSBIN_ERR_STREAM when its length
// is negative as a 32-bit value or both its length and type are 0.
int16_t MSBINReadRecordHeader(MSBINReader *reader, MSBINRecordHeader *header);
// Where a walk goes on after the header: a container's body (or the body of
// a record of type `entered`), past an atom.
inline uint64_t MSBINNextRecordPos(const MSBINRecordHeader &header, uint16_t entered) {
  return header.recVer == 0xF || header.recType == entered ? header.position + 8 : header.end;
}
// The first byte of a record's body.
inline uint64_t MSBINBody(const MSBINRecordHeader &header) {
  return header.position + 8;
}

// Visits the records that start in [from, to) in document order, containers
// (and records of type `entered`) walked into. visit(header, &next) handles a
// record and may move the position the walk goes on at; a status it returns
// ends the walk. A header of zero type and length marks the end of the
// records; a damaged one ends the walk with MSBIN_ERR_STREAM. *stopped gets
// the position the walk ended at.
template <class Visit>
int16_t MSBINWalk(MSBINReader *reader, uint64_t from, uint64_t to, uint16_t entered, Visit visit, uint64_t *stopped) {
  uint64_t next = from;
  const uint64_t limit = to < reader->length ? to : reader->length;
  int16_t status = 0;
  while (status == 0 && next + 8 <= limit) {
    MSBINSeek(reader, next, reader->length);
    MSBINRecordHeader header{};
    if (MSBINReadRecordHeader(reader, &header) != 0) {
      if (header.recLen != 0 || header.recType != 0) status = MSBIN_ERR_STREAM;
      break;
    }
    next = MSBINNextRecordPos(header, entered);
    status = visit(header, &next);
  }
  *stopped = next;
  return status;
}

// ---- Runs of a text ----

// The host table and words of one call.
struct MSBINHost {
  HostFunctionTable table;
  HostWord word1;
  HostWord word2;
  void attr(uint32_t code, uint32_t a, uint32_t b, uint32_t c) const {
    table.HostSetAttribute(code, a, b, c, word1, word2);
  }
};

// The runs of one kind in a style atom: where the next one is read, where
// they end, and the character index at which the next one begins.
struct MSBINRunCursor {
  bool known = false;
  uint64_t pos = 0;
  uint64_t end = 0;
  uint64_t boundary = 0;
  bool beginsAt(uint64_t index) const { return known && pos < end && boundary == index; }
};

// Where the character runs of a style atom start: after the paragraph runs
// that cover textLength characters, and never past the atom.
uint64_t MSBINSkipParagraphRuns(MSBINReader *reader, uint64_t textLength);
// Reads the paragraph run at the cursor and sends its attributes.
void MSBINOutputParagraphRun(MSBINReader *reader, MSBINRunCursor *cursor, const MSBINHost &host);
// Reads the character run at the cursor and sends its attributes.
void MSBINOutputCharacterRun(MSBINReader *reader, MSBINRunCursor *cursor, const LegacyDocTextInfo &info,
                             const MSBINHost &host);

#endif
