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

/* ---- Native memory pairs, counted arrays, integer trigonometry ---- */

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
