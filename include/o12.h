/* O12 helpers: the XML tag stack and element skipping, number and wide-string
 * conversions, and the decryption of encrypted packages. */
#ifndef QV_O12_H
#define QV_O12_H

#include <stdint.h>

#include "runtime.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Tag stack and element skipping ---- */

/* ---- Number and wide-string conversions ---- */

/* ---- Decryption of encrypted packages ---- */

#ifdef __cplusplus
}
#endif

#endif
