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

/* ---- Number and wide-string conversions ----
 * Text is UTF-16; numbers wrap in 32-bit unsigned arithmetic where they do
 * not fit. The parsers read no further than `length` units. */

/* Writes the smaller of `room` and the digit count of the lowest-order
 * decimal digits of `value`, no terminator. */
void O12dtowstr(uint32_t value, uint16_t *buffer, int32_t room);
/* Writes `value` as signed decimal text cut to its lowest-order digits so that
 * it fits `size` units with the terminator; returns the units before the
 * terminator. A size of 0 writes nothing. */
uint32_t O12ltowstr(int32_t value, uint16_t *buffer, uint32_t size);
/* Units before the first 0, at most `limit`. */
uint32_t O12wstrnlen(const uint16_t *text, uint32_t limit);
/* Value of the leading hexadecimal digits (no sign, no prefix). */
uint32_t O12wstrtod(const uint16_t *text, uint32_t length);
/* Value of an optional '-' and the decimal digits after it. */
int32_t O12wstrtol(const uint16_t *text, uint32_t length);
/* Little-endian 16- and 32-bit reads, one byte at a time: -1 for a null
 * argument; else the status of the last read, or IO_ERR_EOF when the stream
 * ended before every byte arrived (the bytes that did arrive are kept, the
 * missing ones read 0). */
int16_t O12GetWord(uint16_t *out, HIOFILE stream);
int16_t O12GetDword(uint32_t *out, HIOFILE stream);

/* ---- Decryption of encrypted packages ---- */

#ifdef __cplusplus
}
#endif

#endif
