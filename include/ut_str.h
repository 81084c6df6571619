/* Wide-string functions of the runtime. Wide text is UTF-16, one uint16_t unit
 * per character with no surrogate handling; 8-bit text is char. "ws" compares
 * or converts a wide string with an 8-bit one, "sw" writes 8-bit text from a
 * wide string. Units compare as unsigned values, bytes as unsigned char.
 * Every function that writes into a fixed buffer has a bounded form taking the
 * destination's size (terminator included) that always terminates, unless the
 * size is 0, and returns the source's length so that truncation shows. */
#ifndef QV_UT_STR_H
#define QV_UT_STR_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Length in units before the terminating 0. */
uint32_t _UTwstrlen(const uint16_t *text);
/* Length in units before the first 0, at most `limit`. */
uint32_t UTwstrnlen(const uint16_t *text, uint32_t limit);

/* Order of two wide strings: <0, 0 or >0. A null string sorts before any
 * other. */
int32_t _UTwstrcmp(const uint16_t *a, const uint16_t *b);
/* As _UTwstrcmp over at most `count` units. */
int32_t _UTwstrncmp(const uint16_t *a, const uint16_t *b, uint32_t count);
/* Order of a wide string against an 8-bit string (exact, case-sensitive). */
int32_t UTwsstrcmp(const uint16_t *wide, const char *narrow);
/* As UTwsstrcmp over at most `count` characters. */
int32_t UTwsstrncmp(const uint16_t *wide, const char *narrow, uint32_t count);

/* 8-bit copy of a wide string, one byte per unit; a unit above 0xFF becomes
 * '?' so that no wide character turns into an unrelated byte such as '/'.
 * The unbounded form needs a destination of _UTwstrlen(source) + 1 bytes. */
void UTswstrcpy(char *dest, const uint16_t *source);
uint32_t UTswstrlcpy(char *dest, const uint16_t *source, uint32_t destSize);
/* Copies `count` units as 8-bit characters (as UTswstrcpy), stopping after a
 * terminating 0 and filling the rest of the `count` bytes with 0. */
void UTswstrncpy(char *dest, const uint16_t *source, uint32_t count);

/* Wide copy of an 8-bit string, one unit per byte. */
void UTwsstrcpy(uint16_t *dest, const char *source);
uint32_t UTwsstrlcpy(uint16_t *dest, const char *source, uint32_t destSize);
/* Wide copy of a wide string. */
void _UTwstrcpy(uint16_t *dest, const uint16_t *source);
uint32_t _UTwstrlcpy(uint16_t *dest, const uint16_t *source, uint32_t destSize);

/* Decimal value of wide text: leading spaces and tabs, an optional '+' or '-',
 * then digits up to the first other unit. Wraps in 32-bit unsigned arithmetic;
 * 0 when no digit follows. */
int32_t UTwtoi(const uint16_t *text);

#ifdef __cplusplus
}
#endif

#endif
