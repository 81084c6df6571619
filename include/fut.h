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

#ifdef __cplusplus
}
#endif

#endif
