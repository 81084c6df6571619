/* Native memory of the runtime: opaque handles to blocks that are locked for
 * an address while in use. Locks nest; a block is re-allocated only while it
 * is unlocked, and a failed re-allocation leaves the old handle and content
 * valid. */
#ifndef QV_UT_MEM_H
#define QV_UT_MEM_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A native memory handle; 0 is no block. */
typedef uint64_t SYSHANDLE;

/* A new block of `size` bytes (content undefined), or 0. */
SYSHANDLE SYSNativeAlloc(uint64_t size);
/* Resizes an unlocked block, keeping its content up to the smaller size.
 * Returns the handle of the resized block, or 0 (also for a locked or null
 * handle), in which case `handle` still holds the old block unchanged. */
SYSHANDLE SYSNativeReAlloc(SYSHANDLE handle, uint64_t size);
/* The block's address, or null; every successful lock needs an unlock. */
void *SYSNativeLock(SYSHANDLE handle);
/* Undoes one lock; unlocking an unlocked block does nothing. */
void SYSNativeUnlock(SYSHANDLE handle);
/* Releases the block, locked or not; 0 is ignored. */
void SYSNativeFree(SYSHANDLE handle);

/* ---- Test support (not for production callers) -------------------------
 * Makes the n-th call from now (1 = the next one) among the operations named
 * by `ops` fail, once; n = 0 disarms. The count is kept per thread. */
#define SYS_NATIVE_FAIL_ALLOC 0x1u
#define SYS_NATIVE_FAIL_REALLOC 0x2u
#define SYS_NATIVE_FAIL_LOCK 0x4u
#define SYS_NATIVE_FAIL_ANY 0x7u
void SYSNativeTestFailNth(uint32_t ops, uint32_t n);
/* As SYSNativeTestFailNth, but the n-th call and every later one fail until
 * disarmed (with either function and n = 0): memory running out for good. */
void SYSNativeTestFailFrom(uint32_t ops, uint32_t n);
/* Blocks allocated and not yet freed, over the whole process. */
uint64_t SYSNativeTestLiveBlocks(void);
/* Lock count of a block (0 when unlocked or for a null handle). */
uint32_t SYSNativeTestLockCount(SYSHANDLE handle);

#ifdef __cplusplus
}
static_assert(sizeof(SYSHANDLE) == 8, "native memory handles are 64-bit");
#endif

#endif
