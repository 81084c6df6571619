// The text of a legacy text stream: the last text atom gives the characters,
// the last style atom their paragraph and character runs; once the records
// are read the characters go to the host with the runs' attributes at the
// indices where the runs begin.
#include <algorithm>

#include "fut.h"
#include "msbin_internal.h"

namespace {

constexpr uint32_t kChunkUnits = 2048;
constexpr uint32_t kByteBlock = 256;
constexpr uint32_t kSpecialTab = 1;
constexpr uint32_t kSpecialLineBreak = 5;

struct TextOutput {
  TextOutput(const MSBINHost &h, const LegacyDocTextInfo *i) : host(h), info(i) {}

  MSBINReader reader;
  MSBINHost host;
  const LegacyDocTextInfo *info;
  SYSHANDLE handle = 0;
  void *address = nullptr;
  uint32_t length = 0;  // characters
  MSBINRunCursor paragraphs;
  MSBINRunCursor characters;
  uint16_t chunk[kChunkUnits];
  uint32_t chunkCount = 0;

  uint16_t *text() const { return static_cast<uint16_t *>(address); }
};

// Room for `count` characters and the NUL; the count comes from the bytes
// the stream holds, never from a record's length alone.
int16_t reserveText(TextOutput *o, uint64_t count) {
  const uint64_t bytes = (count + 1) * sizeof(uint16_t);
  if (bytes > UINT32_MAX || FUTAllocImp(&o->handle, &o->address, static_cast<uint32_t>(bytes)) != 0) {
    o->length = 0;
    return MSBIN_ERR_NO_MEMORY;
  }
  return 0;
}

uint64_t bodyBytes(TextOutput *o, const MSBINRecordHeader &atom) {
  MSBINSeek(&o->reader, MSBINBody(atom), atom.end);
  return o->reader.end > o->reader.pos ? o->reader.end - o->reader.pos : 0;
}

int16_t readChars(TextOutput *o, const MSBINRecordHeader &atom) {
  const uint64_t count = bodyBytes(o, atom) / 2;
  if (reserveText(o, count) != 0) return MSBIN_ERR_NO_MEMORY;
  uint16_t *text = o->text();
  const uint32_t got = MSBINRead(&o->reader, text, static_cast<uint32_t>(count * 2));
  o->length = got / 2;
  // Little-endian units decoded in place: unit i only reads its own bytes.
  const auto *bytes = reinterpret_cast<const uint8_t *>(text);
  for (uint32_t i = 0; i < o->length; ++i) text[i] = static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  text[o->length] = 0;
  return 0;
}

int16_t readBytes(TextOutput *o, const MSBINRecordHeader &atom) {
  const uint64_t count = bodyBytes(o, atom);
  if (reserveText(o, count) != 0) return MSBIN_ERR_NO_MEMORY;
  uint16_t *text = o->text();
  uint32_t length = 0;
  uint8_t block[kByteBlock];
  while (length < count) {
    const auto wanted = static_cast<uint32_t>(std::min<uint64_t>(kByteBlock, count - length));
    const uint32_t got = MSBINRead(&o->reader, block, wanted);
    std::copy(block, block + got, text + length);
    length += got;
    if (got < wanted) break;
  }
  o->length = length;
  text[length] = 0;
  return 0;
}

void readStyle(TextOutput *o, const MSBINRecordHeader &atom) {
  MSBINSeek(&o->reader, MSBINBody(atom), atom.end);
  const uint64_t body = o->reader.pos;
  const uint64_t end = o->reader.end;
  const uint64_t characterRuns = MSBINSkipParagraphRuns(&o->reader, o->length);
  o->paragraphs = {true, body, characterRuns, 0};
  o->characters = {true, characterRuns, end, 0};
}

void flush(TextOutput *o) {
  if (o->chunkCount == 0) return;
  o->host.table.HostPutChars(o->chunk, o->chunkCount, HOST_CHARSET_UTF16, o->host.word1, o->host.word2);
  o->chunkCount = 0;
}

void outputText(TextOutput *o) {
  const MSBINHost &host = o->host;
  const uint16_t *text = o->text();
  for (uint32_t i = 0; i < o->length; ++i) {
    // A run of no characters is followed at once by the next.
    while (o->paragraphs.beginsAt(i)) {
      flush(o);
      MSBINOutputParagraphRun(&o->reader, &o->paragraphs, host);
    }
    while (o->characters.beginsAt(i)) {
      flush(o);
      MSBINOutputCharacterRun(&o->reader, &o->characters, *o->info, host);
    }
    switch (text[i]) {
      case 0:
        break;
      case '\t':
        flush(o);
        host.table.HostPutSpecialChar(kSpecialTab, host.word1, host.word2);
        break;
      case '\v':
        flush(o);
        host.table.HostPutSpecialChar(kSpecialLineBreak, host.word1, host.word2);
        break;
      case '\n':
      case '\r':
        flush(o);
        host.table.HostBreak(HOST_BREAK_PARAGRAPH, 0, host.word1, host.word2);
        break;
      default:
        o->chunk[o->chunkCount++] = text[i];
        if (o->chunkCount == kChunkUnits) flush(o);
    }
  }
  flush(o);
}

}  // namespace

extern "C" int16_t MSBINOutputTextDataImp(HIOFILE stream, LegacyDocTextInfo *info, HostFunctionTable *table,
                                          HostWord hostWord1, HostWord hostWord2) {
  if (info == nullptr || table == nullptr) return MSBIN_ERR_BAD_ARGUMENT;
  TextOutput o({*table, hostWord1, hostWord2}, info);
  if (!MSBINOpenReader(stream, &o.reader)) return MSBIN_ERR_STREAM;
  uint64_t stopped = 0;
  const int16_t status = MSBINWalk(
      &o.reader, 0, o.reader.length, kMsbinTextWrapper,
      [&](const MSBINRecordHeader &h, uint64_t *) -> int16_t {
        if (h.recType == kMsbinTextCharsAtom) return readChars(&o, h);
        if (h.recType == kMsbinTextBytesAtom) return readBytes(&o, h);
        if (h.recType == kMsbinStyleTextPropAtom) readStyle(&o, h);
        return 0;
      },
      &stopped);
  // A damaged header ends the records, not the text read before it.
  if (status != MSBIN_ERR_NO_MEMORY) outputText(&o);
  FUTFreeImp(&o.handle, &o.address);
  return status;
}
