/* Streams of the runtime. An HIOFILE is a pointer to an object whose first
 * seven members are its slots, in this order: close, read, write, seek, tell,
 * get-info, open-sub; every slot returns a 32-bit status, 0 for success.
 * Positions and sizes are 64-bit inside; the tell slot reports a 32-bit
 * position and fails with IO_ERR_RANGE beyond 4 GiB (get-info
 * IO_INFO_POSITION gives the 64-bit one).
 *
 * A read delivers the whole count unless the stream ends first: a count read
 * below the count asked for means the end was reached, and a read at the end
 * succeeds with nothing read.
 *
 * Stream kinds live in their own files under platform/io/ and register how
 * they are opened (see platform/io/io_kind.h); IOCreate, IOOpen and the
 * open-sub slot of every stream dispatch on the kind number. */
#ifndef QV_UT_IO_H
#define QV_UT_IO_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct IOFILE IOFILE;
typedef IOFILE *HIOFILE;

typedef int32_t (*IOCloseFn)(HIOFILE stream);
typedef int32_t (*IOReadFn)(HIOFILE stream, void *buffer, uint32_t count, uint32_t *countRead);
typedef int32_t (*IOWriteFn)(HIOFILE stream, const void *buffer, uint32_t count, uint32_t *countWritten);
typedef int32_t (*IOSeekFn)(HIOFILE stream, uint32_t whence, int64_t offset);
typedef int32_t (*IOTellFn)(HIOFILE stream, uint32_t *position);
typedef int32_t (*IOGetInfoFn)(HIOFILE stream, uint32_t item, void *out);
/* `handle` receives the new stream; for some kinds (IO_SUB_ZIP_ARCHIVE) it
 * holds the source stream on entry. On failure it is left as it was. */
typedef int32_t (*IOOpenSubFn)(HIOFILE *handle, uint32_t kind, const void *spec, uint32_t flags);
/* Not one of the seven slots: the receiver of IOSetInfo; null when the kind
 * has no settable information. */
typedef int32_t (*IOSetInfoFn)(HIOFILE stream, uint32_t item, uint32_t size, const void *value);

struct IOFILE {
  IOCloseFn close;
  IOReadFn read;
  IOWriteFn write;
  IOSeekFn seek;
  IOTellFn tell;
  IOGetInfoFn getInfo;
  IOOpenSubFn openSub;
  IOSetInfoFn setInfo;
};

/* Seek origins. */
#define IO_SEEK_SET 0u
#define IO_SEEK_CUR 1u
#define IO_SEEK_END 2u

/* Statuses of the stream layer (besides 0). */
#define IO_ERR_PIECES (-5)         /* a zip entry has to be opened from its pieces (IOOpen IO_OPEN_ZIP_PIECES) */
#define IO_ERR_BADARG (-1001)      /* null or invalid argument */
#define IO_ERR_NOMEM (-1002)       /* out of memory */
#define IO_ERR_RANGE (-1003)       /* a position or size outside what the stream or the call can hold */
#define IO_ERR_UNSUPPORTED (-1004) /* the stream has no such operation or information item */
#define IO_ERR_SYSTEM (-1005)      /* the operating system refused a file operation */
#define IO_ERR_NOTFOUND (-1006)    /* no such kind, file or entry */
#define IO_ERR_FORMAT (-1007)      /* the data is not of the kind asked for */
#define IO_ERR_EOF (-1008)         /* the stream ended before the data a caller needed (readers of fixed-size data) */
#define IO_ERR_NO_MODULE (-1009)   /* a module of the runtime that the operation needs cannot be loaded */

/* get-info items. */
#define IO_INFO_NAME 6u          /* char[256]: the stream's name, NUL-terminated, at most 255 bytes */
#define IO_INFO_BYTE_RANGE 22u   /* IOBYTERANGE: where the stream's bytes lie in the package stream */
#define IO_INFO_POSITION 0x1001u /* uint64_t: the current position */
#define IO_INFO_SIZE 0x1002u     /* uint64_t: the size in bytes */

/* The byte range of a part's stream inside the package stream; the caller
 * zero-fills it. */
typedef struct IOBYTERANGE {
  int64_t start;      /* offset of the first byte */
  int64_t end;        /* offset of the last byte (inclusive) */
  uint64_t rangeWord; /* nonzero: a flag handed on to the host with the range */
} IOBYTERANGE;

/* Kinds for IOCreate. */
#define IO_CREATE_TEMP 7u /* temporary read-write stream; name: 8-bit text for get-info 6 */
/* Flags of a temporary stream: readable, writable, and allowed to move its
 * content to an anonymous temporary file past the spill size. Without
 * IO_TEMP_SPILL it stays in memory. */
#define IO_TEMP_READ 0x1u
#define IO_TEMP_WRITE 0x2u
#define IO_TEMP_SPILL 0x4u
#define IO_TEMP_SPILL_SIZE (16u * 1024u * 1024u)
/* IOSetInfo item of a temporary stream: uint64_t spill size in bytes. */
#define IO_SETINFO_SPILL_SIZE 0x2001u

/* Kinds for IOOpen. */
#define IO_OPEN_FILE 1u        /* spec: const char * path; flags IO_FILE_* */
#define IO_OPEN_MEMORY 2u      /* spec: const IOMEMORYSPEC *; a read-write stream over a copy */
#define IO_OPEN_ZIP_PIECES 47u /* spec: zip-entry record; an entry stored as pieces */

#define IO_FILE_READ 0x1u
#define IO_FILE_WRITE 0x2u /* with IO_FILE_CREATE: created or truncated */
#define IO_FILE_CREATE 0x4u

typedef struct IOMEMORYSPEC {
  const void *data; /* may be null when size is 0 */
  uint64_t size;
  const char *name; /* for get-info 6; may be null */
} IOMEMORYSPEC;

/* Kinds for the open-sub slot. */
#define IO_SUB_RANGE 8u        /* a byte range of a stream */
#define IO_SUB_CFB_STREAM 11u  /* a named stream of a compound file */
#define IO_SUB_DECRYPT 19u     /* a decrypting view */
#define IO_SUB_ZIP_ARCHIVE 39u /* the stream (in *handle) opened as a zip archive; no spec */
#define IO_SUB_ZIP_ENTRY 40u   /* an entry of an archive, given by a zip-entry record */

/* Spec of IO_SUB_RANGE: the bytes of `parent` from offset `first` up to (not
 * including) offset `end`, read-only. The parent stays the caller's and must
 * outlive the range; reading moves the parent's position. */
typedef struct IORANGESPEC {
  HIOFILE parent;
  uint64_t first;
  uint64_t end;
} IORANGESPEC;

int32_t IOCreate(HIOFILE *handle, uint32_t kind, const char *name, uint32_t flags);
int32_t IOOpen(HIOFILE *handle, uint32_t kind, const void *spec, uint32_t flags);
/* The open-sub slot of every stream that has no kinds of its own. */
int32_t IOOpenSub(HIOFILE *handle, uint32_t kind, const void *spec, uint32_t flags);
/* Sets an information item of a stream; IO_ERR_UNSUPPORTED when the stream
 * does not know it. */
int32_t IOSetInfo(HIOFILE stream, uint32_t item, uint32_t size, const void *value);

#ifdef __cplusplus
}
static_assert(sizeof(IOBYTERANGE) == 24 && offsetof(IOBYTERANGE, end) == 8 && offsetof(IOBYTERANGE, rangeWord) == 16,
              "byte range record");
#endif

#endif
