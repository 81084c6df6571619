// How stream kinds plug into the stream layer, and the parts of a stream that
// most kinds share. Private to libqv_ut.
//
// A kind registers its opener with IO_REGISTER_KIND in its own source file;
// the entry lands in the linker section qv_io_kinds, which IOCreate, IOOpen
// and IOOpenSub search. Nothing is registered at run time, so adding a kind
// touches no other file and needs no mutable global.
#ifndef QV_PLATFORM_IO_KIND_H
#define QV_PLATFORM_IO_KIND_H

#include <cstdint>

#include "ut_io.h"

enum IOEntryPoint : uint32_t {
  IO_ENTRY_CREATE = 1,    // IOCreate: spec is the stream's 8-bit name
  IO_ENTRY_OPEN = 2,      // IOOpen
  IO_ENTRY_OPEN_SUB = 3,  // the open-sub slot
};

// Opens a stream of one kind into *handle; leaves *handle alone on failure.
typedef int32_t (*IOKindOpenFn)(HIOFILE *handle, uint32_t kind, const void *spec, uint32_t flags);

struct alignas(16) IOKindEntry {
  uint32_t entryPoint;
  uint32_t kind;
  IOKindOpenFn open;
};
static_assert(sizeof(IOKindEntry) == 16, "entries of the kind section are packed end to end");

#define IO_KIND_CAT2(a, b) a##b
#define IO_KIND_CAT(a, b) IO_KIND_CAT2(a, b)
#define IO_REGISTER_KIND(entryPoint, kind, openFn)                                                                  \
  __attribute__((used, section("qv_io_kinds"))) static const IOKindEntry IO_KIND_CAT(ioKindEntry_, __COUNTER__) = { \
      (entryPoint), (kind), (openFn)}

// Every registered kind, in link order.
struct IOKindTable {
  const IOKindEntry *begin;
  const IOKindEntry *end;
};
IOKindTable ioKinds();
// The registered opener of a kind, or null.
IOKindOpenFn ioFindKind(uint32_t entryPoint, uint32_t kind);

// A stream with a 64-bit position over content whose size it can tell. Kinds
// derive from it and get seek, tell and the common get-info items for free;
// a kind with information of its own handles its items in its get-info slot
// and hands the rest to ioBaseGetInfo.
struct IOStreamBase : IOFILE {
  uint64_t position;
  int32_t (*sizeOf)(const IOStreamBase *stream, uint64_t *size);
  char name[256];
  bool nameTooLong;  // get-info 6 then refuses rather than give a cut name
};

// Fills the slots that IOStreamBase provides (seek, tell, get-info, open-sub)
// and clears the rest of the base; the kind sets close, read, write, setInfo.
void ioInitBase(IOStreamBase *stream, int32_t (*sizeOf)(const IOStreamBase *, uint64_t *), const char *name);

int32_t ioBaseSeek(HIOFILE stream, uint32_t whence, int64_t offset);
int32_t ioBaseTell(HIOFILE stream, uint32_t *position);
int32_t ioBaseGetInfo(HIOFILE stream, uint32_t item, void *out);
// Write slot of a read-only stream.
int32_t ioReadOnlyWrite(HIOFILE stream, const void *buffer, uint32_t count, uint32_t *countWritten);

#endif
