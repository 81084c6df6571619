// What the compound-file module (libqv_ut_cfb.so) offers the runtime. The
// module is the only part of the runtime that needs libgsf and the libraries
// it brings; libqv_ut loads it with dlopen when a compound file is first met,
// so that reading plain packages never maps them. The interface deals in
// bytes and opaque handles only: the module knows nothing of our streams.
#ifndef QV_PLATFORM_CFB_MODULE_H
#define QV_PLATFORM_CFB_MODULE_H

#include <cstddef>
#include <cstdint>

// The module's file name, looked up in the folder that libqv_ut.so was loaded from.
#define QV_CFB_MODULE_FILE "libqv_ut_cfb.so"
// The one symbol the module exports: a function that hands out its table.
#define QV_CFB_MODULE_ENTRY "qvCfbModule"

extern "C" {

// Reads up to `count` bytes of the compound file's source into `buffer`;
// *got < count only at its end. 0 or a stream status.
typedef int32_t (*QvCfbReadFn)(void *source, void *buffer, uint32_t count, uint32_t *got);
// Writes all `count` bytes to the destination; 0 or a stream status.
typedef int32_t (*QvCfbWriteFn)(void *dest, const void *buffer, uint32_t count);

struct QvCfbModule {
  uint32_t size;  // sizeof(QvCfbModule) of the module's build: the table is refused when it differs

  // Reads the whole source and opens it as a compound file into *file.
  // 0, IO_ERR_FORMAT (not a compound file), IO_ERR_NOMEM, or the read's status.
  int32_t (*openFile)(QvCfbReadFn read, void *source, void **file);
  void (*closeFile)(void *file);
  // A stream of the root storage by name, and its size. IO_ERR_NOTFOUND when
  // there is none (a storage is none either). The stream holds what it needs
  // of its file, which may be closed first.
  int32_t (*openStream)(void *file, const char *name, void **stream, uint64_t *size);
  // Reads up to `count` bytes at `position`; 0 or IO_ERR_FORMAT.
  int32_t (*readStream)(void *stream, uint64_t position, void *buffer, uint32_t count, uint32_t *got);
  void (*closeStream)(void *stream);
  // Writes a compound file holding the given streams in its root storage.
  // 0, IO_ERR_NOMEM, or the status of a failing write.
  int32_t (*write)(uint32_t count, const char *const *names, const void *const *data, const uint64_t *sizes,
                   QvCfbWriteFn write, void *dest);
};

}  // extern "C"

#endif
