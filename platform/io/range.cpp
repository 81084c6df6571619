// Byte ranges of a stream (open-sub IO_SUB_RANGE): a window on the parent,
// which is read at the range's offset on every call.
#include <algorithm>
#include <new>

#include "io/io_kind.h"

static_assert(sizeof(IORANGESPEC) == 24, "range spec: parent, first offset, end offset");

namespace {

// The parent is borrowed: closing the range leaves it open, and it must outlive the range.
struct RangeStream : IOStreamBase {
  HIOFILE parent;
  uint64_t first;
  uint64_t length;
};

int32_t rangeClose(HIOFILE stream) {
  delete static_cast<RangeStream *>(stream);
  return 0;
}

int32_t rangeSize(const IOStreamBase *stream, uint64_t *size) {
  *size = static_cast<const RangeStream *>(stream)->length;
  return 0;
}

int32_t rangeRead(HIOFILE stream, void *buffer, uint32_t count, uint32_t *countRead) {
  auto *self = static_cast<RangeStream *>(stream);
  if (countRead == nullptr || (buffer == nullptr && count != 0)) return IO_ERR_BADARG;
  *countRead = 0;
  if (self->position >= self->length || count == 0) return 0;
  // Clamped to the window: with length 50 and position 40, a request for 20 becomes 10.
  const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(count, self->length - self->position));
  // The sum cannot wrap, because position is below length here and so the sum stays below the
  // range's end.
  if (self->first + self->position > static_cast<uint64_t>(INT64_MAX)) return IO_ERR_RANGE;
  // The parent's position is shared with its other users, so each read seeks anew and leaves the
  // parent moved.
  int32_t status = self->parent->seek(self->parent, IO_SEEK_SET, static_cast<int64_t>(self->first + self->position));
  if (status == 0) status = self->parent->read(self->parent, buffer, n, countRead);
  self->position += *countRead;
  return status;
}

int32_t rangeOpen(HIOFILE *handle, uint32_t, const void *spec, uint32_t) {
  const auto *s = static_cast<const IORANGESPEC *>(spec);
  if (handle == nullptr || s == nullptr || s->parent == nullptr || s->end < s->first) return IO_ERR_BADARG;
  auto *range = new (std::nothrow) RangeStream;
  if (range == nullptr) return IO_ERR_NOMEM;
  char name[256] = {};
  // A parent that cannot give its name makes the range unnamed; it does not fail the open.
  if (s->parent->getInfo == nullptr || s->parent->getInfo(s->parent, IO_INFO_NAME, name) != 0) name[0] = '\0';
  ioInitBase(range, rangeSize, name);
  range->close = rangeClose;
  range->read = rangeRead;
  range->parent = s->parent;
  range->first = s->first;
  // The end is exclusive: 100 to 150 is 50 bytes, and equal offsets make an empty range.
  range->length = s->end - s->first;
  *handle = range;
  return 0;
}

IO_REGISTER_KIND(IO_ENTRY_OPEN_SUB, IO_SUB_RANGE, rangeOpen);

}  // namespace
