/* Zip archives as streams: open-sub IO_SUB_ZIP_ARCHIVE (39) opens a stream as an archive,
 * IO_SUB_ZIP_ENTRY (40) one of its entries, and IOOpen IO_OPEN_ZIP_PIECES (47) an entry stored as
 * interleaved pieces name/[0].piece ... name/[n].last.piece. Entry names are looked up in the
 * archive only, ASCII case-insensitively as part names compare, and never touch a file system; a
 * backslash in a stored name is a folder separator, and the archive names the entry with a slash.
 *
 * An archive stream has no bytes of its own to read; opened as an archive itself it gives a second handle on
 * the same archive (which either handle may outlive). It answers get-info IO_INFO_NAME with the empty
 * name of the package root and takes IOSetInfo IO_SETINFO_ZIP_MODE. Entry streams read the
 * uncompressed bytes, stored or deflated (zip64 included), check size and CRC at their end, and stay
 * usable after the archive stream is closed. Open-sub 40 answers IO_ERR_PIECES when the entry is
 * absent but its first piece exists, IO_ERR_NOTFOUND when neither is there, and
 * IO_ERR_UNSUPPORTED for an encrypted entry or a method other than stored and deflated. */
#ifndef QV_UT_ZIP_H
#define QV_UT_ZIP_H

#include <stdint.h>

#include "ut_io.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Entry names hold at most this many bytes with their NUL. */
#define IO_ZIP_NAME_BYTES 512u

/* The request for one zip entry, zero-filled before its fields are set. */
typedef struct IOSPECZIPNODEtag {
  HIOFILE archive;
  char name[IO_ZIP_NAME_BYTES]; /* 8-bit (UTF-8) entry name with its NUL */
  int64_t index;                /* always -1: entries are found by name */
  uint32_t reserved1;
  uint16_t reserved2;
  uint16_t reserved3;
} IOSPECZIPNODEtag;

/* Get-info IO_INFO_NAME_BOUNDED: the stream's name written NUL-terminated into `buffer` of
 * `capacity` bytes. A name that does not fit is refused with IO_ERR_RANGE and nothing is written.
 * Entry streams give their full name in the archive, archive streams the empty name. Plain
 * IO_INFO_NAME (at most 255 bytes) refuses longer names the same way instead of cutting them. */
#define IO_INFO_NAME_BOUNDED 0x1006u
typedef struct IOINFONAME {
  char *buffer;
  uint32_t capacity;
} IOINFONAME;

/* Get-info IO_INFO_ZIP_ENTRY_NAME on an archive stream: the name of the entry at `index` in
 * directory order, NUL-terminated into `buffer` of `capacity` bytes, so that a host can list the
 * parts a package holds. IO_ERR_NOTFOUND past the last entry; IO_ERR_RANGE when the name does not
 * fit (nothing is written). */
#define IO_INFO_ZIP_ENTRY_NAME 0x1007u
typedef struct IOZIPENTRYNAME {
  uint32_t index;
  char *buffer;
  uint32_t capacity;
} IOZIPENTRYNAME;

/* Get-info IO_INFO_ZIP_ENTRY_RANGE on an archive stream: the byte range of the entry at `index` in
 * directory order, as get-info IO_INFO_BYTE_RANGE on a stream of that entry gives it, without
 * opening one: so that a host can tell which part the data at an offset belongs to.
 * IO_ERR_NOTFOUND past the last entry; IO_ERR_UNSUPPORTED for an entry that no stream opens. */
#define IO_INFO_ZIP_ENTRY_RANGE 0x1008u
typedef struct IOZIPENTRYRANGE {
  uint32_t index;
  IOBYTERANGE range;
} IOZIPENTRYRANGE;

/* IOSetInfo on an archive: a 16-bit mode word, accepted and kept; it changes nothing here. */
#define IO_SETINFO_ZIP_MODE 39u

/* The range word of get-info IO_INFO_BYTE_RANGE on an entry stream: 0 for a stored entry, whose
 * bytes in the range are the part itself; otherwise the entry's zip compression method, so that a
 * reader of the bytes knows to inflate them. A pieced entry has no single range and refuses. */
#define IO_RANGE_STORED 0u
#define IO_RANGE_DEFLATED 8u

#ifdef __cplusplus
}
static_assert(sizeof(IOSPECZIPNODEtag) == 536, "zip entry request is 536 bytes");
static_assert(__builtin_offsetof(IOSPECZIPNODEtag, name) == 8, "name at 8");
static_assert(__builtin_offsetof(IOSPECZIPNODEtag, index) == 520, "index at 520");
static_assert(__builtin_offsetof(IOSPECZIPNODEtag, reserved1) == 528, "zero word at 528");
static_assert(__builtin_offsetof(IOSPECZIPNODEtag, reserved2) == 532, "zero half-word at 532");
static_assert(sizeof(IOBYTERANGE) == 24, "byte range record is 24 bytes");
#endif

#endif
