// Positioned I/O on a file descriptor, shared by file streams and by
// temporary streams that have spilled to a file. Private to libqv_ut.
#ifndef QV_PLATFORM_IO_FD_H
#define QV_PLATFORM_IO_FD_H

#include <cstdint>

// Each returns 0 or IO_ERR_SYSTEM; a read that stops short has met the end.
int32_t ioFdReadAt(int fd, uint64_t position, void *buffer, uint32_t count, uint32_t *countRead);
int32_t ioFdWriteAt(int fd, uint64_t position, const void *buffer, uint32_t count, uint32_t *countWritten);
int32_t ioFdSize(int fd, uint64_t *size);
// An unnamed temporary file (removed from the directory at once), or -1.
int ioFdTempFile();

#endif
