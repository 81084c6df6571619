// Library-internal face of the save/restore store.
#ifndef QV_FUT_STORE_INTERNAL_H
#define QV_FUT_STORE_INTERNAL_H

#include "fut.h"

// FUTSaveDynamicVar that also tells whether a snapshot was taken: a save at a
// level not above the newest one, or of 0 bytes, succeeds without one, and
// callers that give up their block after a save must know the difference.
int16_t futSaveDynamicVar(FUTDynamicStore *store, uint16_t var, uint16_t level, SYSHANDLE block, uint32_t size,
                          bool *saved);

// FUTRestoreDynamicVar that also gives the byte size of the block it put in
// place (0 when it put none), so that a caller can bound what it reads there.
int16_t futRestoreDynamicVar(FUTDynamicStore *store, uint16_t var, uint16_t level, SYSHANDLE *block, uint32_t *size);

#endif
