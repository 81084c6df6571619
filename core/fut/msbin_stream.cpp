// The stream under the legacy record readers: a window that never reads past
// its end or past the point where the stream stopped delivering, integers
// read byte-wise little-endian, and record headers.
#include <algorithm>
#include <cstring>

#include "msbin_internal.h"

// The closing seek to 0 makes streamPos = 0 true. On failure the reader stays reset with length 0,
// so its window is empty.
bool MSBINOpenReader(HIOFILE stream, MSBINReader *reader) {
  *reader = MSBINReader{};
  uint32_t length = 0;
  if (stream == nullptr || stream->read == nullptr || stream->seek == nullptr || stream->tell == nullptr ||
      stream->seek(stream, IO_SEEK_END, 0) != 0 || stream->tell(stream, &length) != 0 ||
      stream->seek(stream, IO_SEEK_SET, 0) != 0)
    return false;
  reader->stream = stream;
  reader->length = length;
  reader->end = length;
  reader->streamPos = 0;
  return true;
}

void MSBINSeek(MSBINReader *reader, uint64_t pos, uint64_t end) {
  // pos is not clamped: one at or beyond end leaves MSBINRead no room. Setting end anew also
  // undoes the narrowing by an earlier short read.
  reader->pos = pos;
  reader->end = std::min(end, reader->length);
}

// Returns the bytes delivered, zero-fills the rest and still advances pos by the full count. With
// pos 10, end 12 and count 4 it returns 2, clears the last two bytes and leaves pos at 14.
uint32_t MSBINRead(MSBINReader *reader, void *buffer, uint32_t count) {
  auto *bytes = static_cast<uint8_t *>(buffer);
  const uint64_t room = reader->end > reader->pos ? reader->end - reader->pos : 0;
  const auto wanted = static_cast<uint32_t>(std::min<uint64_t>(count, room));
  uint32_t got = 0;
  if (wanted != 0) {
    HIOFILE s = reader->stream;
    if (reader->streamPos == reader->pos || s->seek(s, IO_SEEK_SET, static_cast<int64_t>(reader->pos)) == 0) {
      if (s->read(s, bytes, wanted, &got) != 0 || got > wanted) got = 0;
    }
    // After a failed or empty read the stream's position is unknown; UINT64_MAX matches no real
    // pos and so forces a seek.
    reader->streamPos = got != 0 ? reader->pos + got : UINT64_MAX;
    if (got < wanted) reader->end = reader->pos + got;
  }
  std::memset(bytes + got, 0, count - got);
  reader->pos += count;
  return got;
}

uint16_t MSBINReadWord(MSBINReader *reader) {
  uint8_t b[2];
  MSBINRead(reader, b, sizeof b);
  return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

uint32_t MSBINReadDword(MSBINReader *reader) {
  uint8_t b[4];
  MSBINRead(reader, b, sizeof b);
  // Widening before the shift keeps a high top byte out of the sign bit of int.
  return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
         (static_cast<uint32_t>(b[3]) << 24);
}

int16_t MSBINReadRecordHeader(MSBINReader *reader, MSBINRecordHeader *header) {
  header->position = reader->pos;
  const uint16_t versionAndInstance = MSBINReadWord(reader);
  header->recVer = versionAndInstance & 0xF;
  header->recInstance = versionAndInstance >> 4;
  header->recType = MSBINReadWord(reader);
  header->recLen = MSBINReadDword(reader);
  header->end = header->position + 8 + header->recLen;
  // Zero-filled reads past the end give type 0 and length 0, so running out of data is reported
  // here too.
  if (header->recLen > INT32_MAX || (header->recLen == 0 && header->recType == 0)) return MSBIN_ERR_STREAM;
  return 0;
}
