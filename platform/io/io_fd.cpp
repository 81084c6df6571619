/*
 * Transfers bytes at explicit offsets with pread and pwrite, so the descriptor's own file position
 * is neither used nor moved. Both loops go on after partial transfers and signals, and report the
 * bytes done even when they fail. A read that meets the end is a short success, while a write is
 * either complete or an error.
 */
#include "io/io_fd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "ut_io.h"

int32_t ioFdReadAt(int fd, uint64_t position, void *buffer, uint32_t count, uint32_t *countRead) {
  uint32_t done = 0;
  // Such a range reads as 0 bytes and success, where ioFdWriteAt refuses it with IO_ERR_RANGE.
  if (position > static_cast<uint64_t>(INT64_MAX) - count) count = 0;  // beyond any file's end
  while (done < count) {
    const ssize_t n = pread(fd, static_cast<char *>(buffer) + done, count - done, static_cast<off_t>(position + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *countRead = done;
      return IO_ERR_SYSTEM;
    }
    if (n == 0) break;
    done += static_cast<uint32_t>(n);
  }
  *countRead = done;
  return 0;
}

int32_t ioFdWriteAt(int fd, uint64_t position, const void *buffer, uint32_t count, uint32_t *countWritten) {
  uint32_t done = 0;
  *countWritten = 0;
  if (position > static_cast<uint64_t>(INT64_MAX) - count) return IO_ERR_RANGE;
  while (done < count) {
    const ssize_t n =
        pwrite(fd, static_cast<const char *>(buffer) + done, count - done, static_cast<off_t>(position + done));
    if (n < 0 && errno == EINTR) continue;
    // A result of 0 is a failure too, since retrying it might never end.
    if (n <= 0) {
      *countWritten = done;
      return IO_ERR_SYSTEM;
    }
    done += static_cast<uint32_t>(n);
  }
  *countWritten = done;
  return 0;
}

int32_t ioFdSize(int fd, uint64_t *size) {
  struct stat st;
  if (fstat(fd, &st) != 0) return IO_ERR_SYSTEM;
  *size = static_cast<uint64_t>(st.st_size);
  return 0;
}

int ioFdTempFile() {
  const char *dir = std::getenv("TMPDIR");
  // An unset, empty or relative TMPDIR falls back to /tmp.
  std::string pattern = (dir != nullptr && dir[0] == '/') ? dir : "/tmp";
  pattern += "/qvtmpXXXXXX";
  // mkstemp creates the file exclusively with mode 0600; it is unlinked at
  // once so that nothing is left behind and nobody else can open it by name.
  const int fd = mkostemp(&pattern[0], O_CLOEXEC);
  if (fd >= 0) unlink(pattern.c_str());
  return fd;
}
