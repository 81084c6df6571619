/*
 * Finds the opener of a stream kind and supplies the slots that kinds share. The three open calls
 * differ only in the entry point they hand to dispatch, which searches the table and runs the
 * opener found. Openers call ioInitBase on a new stream and then put their own slots over its
 * defaults. The shared seek, tell and get-info rest on position and sizeOf alone, so a kind's read
 * and write must advance position themselves.
 */
#include <cstring>

#include "io/io_kind.h"

// Bounds of the qv_io_kinds section, provided by the linker.
extern "C" {
// The linker defines __start_ and __stop_ symbols only for sections whose names are valid C
// identifiers, so the section name here and in IO_REGISTER_KIND must change together.
extern const IOKindEntry __start_qv_io_kinds[] __attribute__((visibility("hidden")));
extern const IOKindEntry __stop_qv_io_kinds[] __attribute__((visibility("hidden")));
}

IOKindTable ioKinds() {
  return {__start_qv_io_kinds, __stop_qv_io_kinds};
}

IOKindOpenFn ioFindKind(uint32_t entryPoint, uint32_t kind) {
  const IOKindTable kinds = ioKinds();
  // If two entries share both numbers, the first in link order wins.
  for (const IOKindEntry *e = kinds.begin; e < kinds.end; ++e)
    if (e->entryPoint == entryPoint && e->kind == kind) return e->open;
  return nullptr;
}

namespace {

int32_t dispatch(uint32_t entryPoint, HIOFILE *handle, uint32_t kind, const void *spec, uint32_t flags) {
  if (handle == nullptr) return IO_ERR_BADARG;
  IOKindOpenFn open = ioFindKind(entryPoint, kind);
  return open == nullptr ? IO_ERR_NOTFOUND : open(handle, kind, spec, flags);
}

}  // namespace

extern "C" {

int32_t IOCreate(HIOFILE *handle, uint32_t kind, const char *name, uint32_t flags) {
  return dispatch(IO_ENTRY_CREATE, handle, kind, name, flags);
}

int32_t IOOpen(HIOFILE *handle, uint32_t kind, const void *spec, uint32_t flags) {
  return dispatch(IO_ENTRY_OPEN, handle, kind, spec, flags);
}

int32_t IOOpenSub(HIOFILE *handle, uint32_t kind, const void *spec, uint32_t flags) {
  return dispatch(IO_ENTRY_OPEN_SUB, handle, kind, spec, flags);
}

int32_t IOSetInfo(HIOFILE stream, uint32_t item, uint32_t size, const void *value) {
  if (stream == nullptr) return IO_ERR_BADARG;
  return stream->setInfo == nullptr ? IO_ERR_UNSUPPORTED : stream->setInfo(stream, item, size, value);
}

}  // extern "C"

// Must run before the kind sets its slots, since it overwrites them all. Fields of the derived
// type are left alone.
void ioInitBase(IOStreamBase *stream, int32_t (*sizeOf)(const IOStreamBase *, uint64_t *), const char *name) {
  stream->close = nullptr;
  stream->read = nullptr;
  stream->write = ioReadOnlyWrite;
  stream->seek = ioBaseSeek;
  stream->tell = ioBaseTell;
  stream->getInfo = ioBaseGetInfo;
  stream->openSub = IOOpenSub;
  stream->setInfo = nullptr;
  stream->position = 0;
  stream->sizeOf = sizeOf;
  std::memset(stream->name, 0, sizeof stream->name);
  const size_t length = name == nullptr ? 0 : std::strlen(name);
  // 255 characters fit with their terminator; at 256 the name stays all zeros and the flag is set.
  stream->nameTooLong = length >= sizeof stream->name;
  if (!stream->nameTooLong && length != 0) std::memcpy(stream->name, name, length);
}

int32_t ioBaseSeek(HIOFILE stream, uint32_t whence, int64_t offset) {
  if (stream == nullptr) return IO_ERR_BADARG;
  IOStreamBase *s = static_cast<IOStreamBase *>(stream);
  uint64_t base = 0;
  if (whence == IO_SEEK_CUR) {
    base = s->position;
  } else if (whence == IO_SEEK_END) {
    const int32_t status = s->sizeOf(s, &base);
    if (status != 0) return status;
  } else if (whence != IO_SEEK_SET) {
    return IO_ERR_BADARG;
  }
  if (base > static_cast<uint64_t>(INT64_MAX)) return IO_ERR_RANGE;
  const int64_t from = static_cast<int64_t>(base);
  // Both tests avoid signed overflow: the sum is formed only when the signs differ, and the upper
  // limit is checked by subtraction. From 10, an offset of -11 is refused and -10 gives 0. A
  // position past the end is allowed.
  if ((offset < 0 && from + offset < 0) || (offset > 0 && from > INT64_MAX - offset)) return IO_ERR_RANGE;
  s->position = static_cast<uint64_t>(from + offset);
  return 0;
}

int32_t ioBaseTell(HIOFILE stream, uint32_t *position) {
  if (stream == nullptr || position == nullptr) return IO_ERR_BADARG;
  const uint64_t p = static_cast<IOStreamBase *>(stream)->position;
  // Positions from 4 GiB up do not fit the result; IO_INFO_POSITION gives all 64 bits.
  if (p > UINT32_MAX) return IO_ERR_RANGE;
  *position = static_cast<uint32_t>(p);
  return 0;
}

int32_t ioBaseGetInfo(HIOFILE stream, uint32_t item, void *out) {
  if (stream == nullptr || out == nullptr) return IO_ERR_BADARG;
  const IOStreamBase *s = static_cast<IOStreamBase *>(stream);
  switch (item) {
    case IO_INFO_NAME:
      if (s->nameTooLong) return IO_ERR_RANGE;
      // Copies the whole array however short the name is, so out must have room for 256 bytes.
      std::memcpy(out, s->name, sizeof s->name);
      return 0;
    case IO_INFO_POSITION:
      *static_cast<uint64_t *>(out) = s->position;
      return 0;
    case IO_INFO_SIZE:
      return s->sizeOf(s, static_cast<uint64_t *>(out));
    default:
      return IO_ERR_UNSUPPORTED;
  }
}

int32_t ioReadOnlyWrite(HIOFILE, const void *, uint32_t, uint32_t *countWritten) {
  if (countWritten != nullptr) *countWritten = 0;
  return IO_ERR_UNSUPPORTED;
}
