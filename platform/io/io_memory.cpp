// Memory streams (IOOpen IO_OPEN_MEMORY) and temporary streams (IOCreate
// IO_CREATE_TEMP). Both keep their bytes in memory; a temporary stream created
// with IO_TEMP_SPILL moves them to an unnamed temporary file once it grows past
// its spill size, so that large decrypted packages do not stay in memory.
#include <unistd.h>

#include <cstring>
#include <new>
#include <vector>

#include "io/io_fd.h"
#include "io/io_kind.h"

namespace {

// The content lives in bytes until fd is set and in the file alone from then on; nothing moves it
// back. Each operation therefore tests fd before it touches bytes.
struct MemoryStream : IOStreamBase {
  std::vector<unsigned char> bytes;
  bool readable = true;
  bool writable = true;
  bool maySpill = false;
  uint64_t spillSize = IO_TEMP_SPILL_SIZE;
  int fd = -1;  // >= 0 once spilled
};

MemoryStream *self(HIOFILE stream) {
  return static_cast<MemoryStream *>(stream);
}

int32_t sizeOf(const IOStreamBase *stream, uint64_t *size) {
  const MemoryStream *s = static_cast<const MemoryStream *>(stream);
  if (s->fd >= 0) return ioFdSize(s->fd, size);
  *size = s->bytes.size();
  return 0;
}

int32_t closeStream(HIOFILE stream) {
  if (stream == nullptr) return IO_ERR_BADARG;
  MemoryStream *s = self(stream);
  // The stream is freed even when close reports an error, so the handle is dead after either
  // result.
  const int32_t status = (s->fd >= 0 && close(s->fd) != 0) ? IO_ERR_SYSTEM : 0;
  delete s;
  return status;
}

int32_t readStream(HIOFILE stream, void *buffer, uint32_t count, uint32_t *countRead) {
  if (stream == nullptr || countRead == nullptr || (buffer == nullptr && count != 0)) return IO_ERR_BADARG;
  MemoryStream *s = self(stream);
  *countRead = 0;
  if (!s->readable) return IO_ERR_UNSUPPORTED;
  if (s->fd >= 0) {
    const int32_t status = ioFdReadAt(s->fd, s->position, buffer, count, countRead);
    s->position += *countRead;
    return status;
  }
  const uint64_t size = s->bytes.size();
  // Testing first keeps the subtraction from wrapping: at position 120 of 100 bytes nothing is
  // available, and the read succeeds with 0 bytes.
  const uint64_t available = s->position < size ? size - s->position : 0;
  const uint32_t n = available < count ? static_cast<uint32_t>(available) : count;
  if (n != 0) std::memcpy(buffer, s->bytes.data() + s->position, n);
  s->position += n;
  *countRead = n;
  return 0;
}

// Moves the content to a temporary file; stays in memory when none can be made.
void spill(MemoryStream *s) {
  const int fd = ioFdTempFile();
  if (fd < 0) return;
  uint64_t done = 0;
  while (done < s->bytes.size()) {
    const uint64_t left = s->bytes.size() - done;
    // ioFdWriteAt takes a 32-bit count, so the content goes in pieces of at most 1 GiB: 2.5 GiB
    // takes three calls.
    const uint32_t piece = left > (1u << 30) ? (1u << 30) : static_cast<uint32_t>(left);
    uint32_t written = 0;
    // On failure bytes and fd are untouched, so the stream carries on in memory and a later write
    // past the spill size tries again.
    if (ioFdWriteAt(fd, done, s->bytes.data() + done, piece, &written) != 0) {
      close(fd);
      return;
    }
    done += written;
  }
  // Set only after the whole content is copied, as this is what switches the stream to the file.
  s->fd = fd;
  // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
  std::vector<unsigned char>().swap(s->bytes);
}

int32_t writeStream(HIOFILE stream, const void *buffer, uint32_t count, uint32_t *countWritten) {
  if (stream == nullptr || countWritten == nullptr || (buffer == nullptr && count != 0)) return IO_ERR_BADARG;
  MemoryStream *s = self(stream);
  *countWritten = 0;
  if (!s->writable) return IO_ERR_UNSUPPORTED;
  // An empty write neither spills nor fills a gap, even with the position past the end.
  if (count == 0) return 0;
  if (s->position > UINT64_MAX - count) return IO_ERR_RANGE;
  const uint64_t end = s->position + count;
  // The end this write would reach decides, before any byte is stored. With a spill size of 100
  // and position 90, 10 bytes stay in memory and 11 cause a spill. The test of fd below then picks
  // the place, since spill may have failed.
  if (s->fd < 0 && s->maySpill && end > s->spillSize) spill(s);
  if (s->fd >= 0) {
    const int32_t status = ioFdWriteAt(s->fd, s->position, buffer, count, countWritten);
    s->position += *countWritten;
    return status;
  }
  // Beyond max_size, resize would throw length_error, which the handler below does not catch.
  if (end > s->bytes.max_size()) return IO_ERR_NOMEM;
  try {
    // Growing comes before the copy and the move of position, so a failed allocation leaves the
    // stream as it was.
    if (end > s->bytes.size()) s->bytes.resize(static_cast<size_t>(end));  // a gap after a seek reads as zeros
  } catch (const std::bad_alloc &) {
    return IO_ERR_NOMEM;
  }
  std::memcpy(s->bytes.data() + s->position, buffer, count);
  s->position = end;
  *countWritten = count;
  return 0;
}

int32_t setInfo(HIOFILE stream, uint32_t item, uint32_t size, const void *value) {
  if (stream == nullptr || value == nullptr) return IO_ERR_BADARG;
  if (item != IO_SETINFO_SPILL_SIZE) return IO_ERR_UNSUPPORTED;
  if (size != sizeof(uint64_t)) return IO_ERR_BADARG;
  // Copied bytewise, so value needs no alignment. A new size moves nothing by itself; the next
  // write that isn't empty compares against it.
  std::memcpy(&self(stream)->spillSize, value, sizeof(uint64_t));
  return 0;
}

// The stream starts readable, writable and unable to spill. createTemp replaces these settings
// from its flags, while openMemory keeps them.
MemoryStream *makeStream(const char *name) {
  MemoryStream *s = new (std::nothrow) MemoryStream();
  if (s == nullptr) return nullptr;
  ioInitBase(s, sizeOf, name);
  s->close = closeStream;
  s->read = readStream;
  s->write = writeStream;
  s->setInfo = setInfo;
  return s;
}

int32_t createTemp(HIOFILE *handle, uint32_t, const void *name, uint32_t flags) {
  MemoryStream *s = makeStream(static_cast<const char *>(name));
  if (s == nullptr) return IO_ERR_NOMEM;
  s->readable = (flags & IO_TEMP_READ) != 0;
  s->writable = (flags & IO_TEMP_WRITE) != 0;
  s->maySpill = (flags & IO_TEMP_SPILL) != 0;
  *handle = s;
  return 0;
}

int32_t openMemory(HIOFILE *handle, uint32_t, const void *spec, uint32_t) {
  const IOMEMORYSPEC *m = static_cast<const IOMEMORYSPEC *>(spec);
  if (m == nullptr || (m->data == nullptr && m->size != 0)) return IO_ERR_BADARG;
  if (m->size > SIZE_MAX) return IO_ERR_NOMEM;
  MemoryStream *s = makeStream(m->name);
  if (s == nullptr) return IO_ERR_NOMEM;
  try {
    const unsigned char *data = static_cast<const unsigned char *>(m->data);
    // The stream owns a copy, so its writes never reach the caller's data.
    s->bytes.assign(data, data + m->size);
  } catch (const std::bad_alloc &) {
    delete s;
    return IO_ERR_NOMEM;
  }
  *handle = s;
  return 0;
}

}  // namespace

IO_REGISTER_KIND(IO_ENTRY_CREATE, IO_CREATE_TEMP, createTemp);
IO_REGISTER_KIND(IO_ENTRY_OPEN, IO_OPEN_MEMORY, openMemory);
