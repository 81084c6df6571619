/* Utilities of the library: version text, native memory pairs, counted arrays,
 * integer trigonometry and the save/restore store. */
#ifndef QV_FUT_H
#define QV_FUT_H

#include <stdint.h>

#include "runtime.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The library's version tag text. */
extern const char *const version;

/* ---- Native memory pairs, counted arrays, integer trigonometry ----
 *
 * A native memory pair is a handle and the locked address of its block, kept
 * side by side in the owning record: both 0 when no block is held; while a
 * block is held it stays locked and the address is valid. */

/* Allocates `size` bytes into an empty pair, or resizes the pair's block
 * keeping its content (unlocking it first), then locks it into *address.
 * 0; -2 a null argument; -3 the allocation or resize failed (a resized pair
 * keeps its old block, locked again at *address, or with *address null when
 * even that lock failed); -4 the lock failed (the block is freed and both
 * fields cleared). A new block is not cleared. */
int32_t FUTAllocImp(SYSHANDLE *handle, void **address, uint32_t size);
/* Unlocks and frees the pair's block and clears both fields; either pointer
 * may be null. */
void FUTFreeImp(SYSHANDLE *handle, void **address);

/* A counted array: `count` elements in the locked block of the pair. */
typedef struct Oa12Array {
  uint32_t count;
  SYSHANDLE handle;
  void *items;
} Oa12Array;

/* The growth every counted array and capacity-managed block of the library
 * goes through. On any failure nothing the caller holds changes: the count or
 * capacity, the handle, the content and the address stay as they were (the
 * address is null only when the old block could not be locked again), so the
 * record can still be destroyed normally. Statuses as FUTAllocImp: 0, -2, -3,
 * -4 (for these helpers -4 also keeps the grown block in the pair, address
 * null). Callers turn them into their own statuses. */

/* Appends one zero-filled element of `elementSize` bytes; the count goes up
 * only once the element exists. *element (may be null) gets its address. The
 * block of an array of `count` elements holds FUTArrayRoom(count) of them:
 * exactly `count` up to 64, then a power of two, so a long array is copied
 * a logarithmic number of times. A block made elsewhere for an array that
 * may still grow takes that room. */
int32_t FUTArrayAppend(Oa12Array *array, uint32_t elementSize, void **element);
uint32_t FUTArrayRoom(uint32_t count);
/* Makes room for at least `needed` elements of `elementSize` bytes in a block
 * whose room is *capacity: while the room is short it grows by `step`
 * elements; bytes beyond the old room are zero-filled. *capacity is raised
 * only on success. A room already large enough changes nothing; a pair
 * without a block counts as having no room. */
int32_t FUTArrayReserve(SYSHANDLE *handle, void **address, uint32_t *capacity, uint32_t needed, uint32_t step,
                        uint32_t elementSize);
/* Unlocks and frees the array's block and sets the count to 0. */
void FUTArrayFree(Oa12Array *array);
/* The elements of an array, for a teardown that frees what they own: the
 * locked address, or, after a growth whose lock failed, the block locked
 * again into the array (null without a block, or when that lock fails too). */
void *FUTArrayElements(Oa12Array *array);

/* Cosine and sine of an angle in tenths of a degree (truncated to whole
 * degrees), times 10000. */
int16_t FUTcos(int32_t tenths);
int16_t FUTsin(int32_t tenths);
/* Angle of (x, y) in whole degrees from the tangent table. */
int16_t FUTatan2(int32_t y, int32_t x);
/* Arcsine and arccosine of num / den in whole degrees from the cosine table. */
int16_t FUTasin(int32_t num, int32_t den);
int16_t FUTacos(int32_t num, int32_t den);
/* Table-driven square root (an approximation; 0 below 1). */
double FUTsqrt(double x);

/* ---- Save/restore store ---- */

/* Copies of native blocks kept per variable and host save level in a
 * temporary stream of the variable's own. A variable id is its index in the
 * table; FUT_NO_VAR is none. */
#define FUT_NO_VAR 0xFFFFu
/* A stream that reports success without moving a byte ends a copy loop. */
#define FUT_ERR_STREAM_STALLED ((int16_t)-1)

typedef struct FUTDynamicStore {
  SYSHANDLE varTable;
  uint16_t varCount;
  uint16_t varCapacity;
} FUTDynamicStore;

typedef struct FUTDynamicVar {
  SYSHANDLE snapshotTable;
  uint16_t snapshotCount;
  uint16_t snapshotCapacity;
  uint16_t lastSavedLevel;
  HIOFILE varStream;
} FUTDynamicVar;

typedef struct FUTSnapshot {
  uint32_t streamOffset;
  uint32_t byteCount;
  uint16_t saveLevel;
} FUTSnapshot;

int16_t FUTInitDynamicStore(FUTDynamicStore *store);
int16_t FUTCreateDynamicVar(FUTDynamicStore *store, uint16_t *var);
int16_t FUTSaveDynamicVar(FUTDynamicStore *store, uint16_t var, uint16_t level, SYSHANDLE block, uint32_t size);
int16_t FUTRestoreDynamicVar(FUTDynamicStore *store, uint16_t var, uint16_t level, SYSHANDLE *block);
void FUTDeinitDynamicStore(FUTDynamicStore *store);

#ifdef __cplusplus
}
#endif

#endif
