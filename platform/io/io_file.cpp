// File streams (IOOpen IO_OPEN_FILE): positioned reads and writes on a file
// descriptor, so that no stdio buffer sits between a write and a read.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include "io/io_fd.h"
#include "io/io_kind.h"

namespace {

struct FileStream : IOStreamBase {
  int fd = -1;
};

FileStream *self(HIOFILE stream) {
  return static_cast<FileStream *>(stream);
}

int32_t sizeOf(const IOStreamBase *stream, uint64_t *size) {
  return ioFdSize(static_cast<const FileStream *>(stream)->fd, size);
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
  ioInitBase(s, sizeOf, path);
  s->fd = fd;
  s->close = closeStream;
  s->read = readStream;
  if (writable) s->write = writeStream;
  *handle = s;
  return 0;
}

}  // namespace

IO_REGISTER_KIND(IO_ENTRY_OPEN, IO_OPEN_FILE, openFile);
