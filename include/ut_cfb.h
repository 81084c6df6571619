/* Compound files (the OLE2 structured storage that holds encrypted packages):
 * opening one over a stream, opening its named streams, and writing one.
 *
 * UTCFBOpen and UTCFBWrite work through the runtime's compound-file module,
 * libqv_ut_cfb.so, loaded the first time either is called from the folder
 * that libqv_ut.so itself was loaded from; IO_ERR_NO_MODULE when it cannot be
 * loaded there. UTCFBIsCompoundFile needs no module. */
#ifndef QV_UT_CFB_H
#define QV_UT_CFB_H

#include <stdint.h>

#include "ut_io.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The first eight bytes of every compound file. */
#define UT_CFB_SIGNATURE "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"

/* 1 when the stream starts with the compound-file signature, else 0; the
 * stream is left at its start. */
int32_t UTCFBIsCompoundFile(HIOFILE source);

/* Opens the stream `source` as a compound file into *handle. The content is
 * read at once, so `source` may be closed afterwards. The handle has no bytes
 * of its own (size 0; read and write fail); its open-sub slot opens named streams (kind
 * IO_SUB_CFB_STREAM). IO_ERR_FORMAT when `source` is no compound file. The
 * streams opened from it hold it open: it may be closed before them. */
int32_t UTCFBOpen(HIOFILE *handle, HIOFILE source);

/* Spec of open-sub kind IO_SUB_CFB_STREAM, called on the compound file's
 * handle: the compound file's handle, then the stream's name as 8-bit text
 * with its NUL, of a stream in the root storage. The stream is read-only;
 * IO_ERR_NOTFOUND when there is no stream of that name. */
typedef struct IOCFBSTREAMSPEC {
  HIOFILE compoundFile;
  char name[1]; /* NUL-terminated, as long as it needs */
} IOCFBSTREAMSPEC;

/* Writes a compound file holding the given streams in its root storage to
 * `dest` from its current position. 0, IO_ERR_BADARG, IO_ERR_NOMEM, or the
 * status of a failing write. */
int32_t UTCFBWrite(HIOFILE dest, uint32_t count, const char *const *names, const void *const *data,
                   const uint64_t *sizes);

#ifdef __cplusplus
}
#endif

#endif
