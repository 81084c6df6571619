// File streams (IOOpen IO_OPEN_FILE): positioned reads and writes on a file
// descriptor, so that no stdio buffer sits between a write and a read. A
// stream opened for reading only keeps the last block it read: the zip reader
// asks for a few bytes at a time here and there, and a system call for each
// would cost more than the bytes. Blocks lie on multiples of their size, so
// that the records and entries next to one another (most packages are a few
// blocks long) are read from the file once.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

#include "io/io_fd.h"
#include "io/io_kind.h"

namespace {

// Reads of a block or more go straight to the caller.
constexpr uint32_t kBlock = 65536;

struct FileStream : IOStreamBase {
  int fd = -1;
  // Read-only streams: the size when it was opened, the block last read and where it lies in the file.
  uint64_t size = 0;
  std::unique_ptr<char[]> block;
  uint64_t blockStart = 0;
  uint32_t blockLength = 0;
};

FileStream *self(HIOFILE stream) {
  return static_cast<FileStream *>(stream);
}

int32_t sizeOf(const IOStreamBase *stream, uint64_t *size) {
  return ioFdSize(static_cast<const FileStream *>(stream)->fd, size);
}

int32_t sizeAtOpen(const IOStreamBase *stream, uint64_t *size) {
  *size = static_cast<const FileStream *>(stream)->size;
  return 0;
}

int32_t closeStream(HIOFILE stream) {
  if (stream == nullptr) return IO_ERR_BADARG;
  const int32_t status = close(self(stream)->fd) != 0 ? IO_ERR_SYSTEM : 0;
  delete self(stream);
  return status;
}

int32_t readStream(HIOFILE stream, void *buffer, uint32_t count, uint32_t *countRead) {
  if (stream == nullptr || countRead == nullptr || (buffer == nullptr && count != 0)) return IO_ERR_BADARG;
  FileStream *s = self(stream);
  const int32_t status = ioFdReadAt(s->fd, s->position, buffer, count, countRead);
  s->position += *countRead;
  return status;
}

// Reads of a read-only stream: from the block where it holds them, the
// block read afresh where it does not, and large reads straight from the file.
int32_t readBuffered(HIOFILE stream, void *buffer, uint32_t count, uint32_t *countRead) {
  if (stream == nullptr || countRead == nullptr || (buffer == nullptr && count != 0)) return IO_ERR_BADARG;
  FileStream *s = self(stream);
  *countRead = 0;
  auto *out = static_cast<char *>(buffer);
  while (*countRead < count) {
    const uint64_t at = s->position;
    if (at >= s->blockStart && at - s->blockStart < s->blockLength) {
      const uint32_t offset = static_cast<uint32_t>(at - s->blockStart);
      const uint32_t n = std::min(count - *countRead, s->blockLength - offset);
      std::memcpy(out + *countRead, s->block.get() + offset, n);
      *countRead += n;
      s->position += n;
      continue;
    }
    const uint32_t left = count - *countRead;
    // (Past the size at opening, the file is asked directly: it may have grown.)
    if (left >= kBlock || at >= s->size) {
      uint32_t got = 0;
      const int32_t status = ioFdReadAt(s->fd, at, out + *countRead, left, &got);
      *countRead += got;
      s->position += got;
      return status;
    }
    if (s->block == nullptr) {
      s->block.reset(new (std::nothrow) char[kBlock]);
      if (s->block == nullptr) return IO_ERR_NOMEM;
    }
    // The size at opening bounds the block: a read that ends there asks no more of the file.
    s->blockStart = at - at % kBlock;
    s->blockLength = 0;
    const int32_t status = ioFdReadAt(s->fd, s->blockStart, s->block.get(),
                                      static_cast<uint32_t>(std::min<uint64_t>(kBlock, s->size - s->blockStart)),
                                      &s->blockLength);
    if (status != 0) return status;
    if (at - s->blockStart >= s->blockLength) break;  // the file is shorter than it was
  }
  return 0;
}

int32_t writeStream(HIOFILE stream, const void *buffer, uint32_t count, uint32_t *countWritten) {
  if (stream == nullptr || countWritten == nullptr || (buffer == nullptr && count != 0)) return IO_ERR_BADARG;
  FileStream *s = self(stream);
  const int32_t status = ioFdWriteAt(s->fd, s->position, buffer, count, countWritten);
  s->position += *countWritten;
  return status;
}

int32_t openFile(HIOFILE *handle, uint32_t, const void *spec, uint32_t flags) {
  const char *path = static_cast<const char *>(spec);
  if (path == nullptr || path[0] == '\0') return IO_ERR_BADARG;
  const bool writable = (flags & IO_FILE_WRITE) != 0;
  int mode = writable ? O_RDWR : O_RDONLY;
  if (writable && (flags & IO_FILE_CREATE) != 0) mode |= O_CREAT | O_TRUNC;
  const int fd = open(path, mode | O_CLOEXEC, 0644);
  if (fd < 0) return errno == ENOENT ? IO_ERR_NOTFOUND : IO_ERR_SYSTEM;
  FileStream *s = new (std::nothrow) FileStream();
  if (s == nullptr) {
    close(fd);
    return IO_ERR_NOMEM;
  }
  ioInitBase(s, writable ? sizeOf : sizeAtOpen, path);
  s->fd = fd;
  if (!writable && ioFdSize(fd, &s->size) != 0) {
    closeStream(s);
    return IO_ERR_SYSTEM;
  }
  s->close = closeStream;
  s->read = writable ? readStream : readBuffered;
  if (writable) s->write = writeStream;
  *handle = s;
  return 0;
}

}  // namespace

IO_REGISTER_KIND(IO_ENTRY_OPEN, IO_OPEN_FILE, openFile);
