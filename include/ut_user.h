/* User and resource services of the runtime: resource strings, the option set
 * and the password prompt. */
#ifndef QV_UT_USER_H
#define QV_UT_USER_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Resource strings the chart code asks for. */
#define UT_STR_CHART_TITLE 86036u
#define UT_STR_AXIS_TITLE 86037u
#define UT_STR_SERIES 86038u

/* Copies the resource text of `id` into `buffer` (UTF-16, NUL-terminated, at
 * most `capacity` units including the NUL). Returns 0, or 15 for an unknown id
 * or a zero capacity (the buffer is then left untouched). */
uint16_t UTGetWordString(uint32_t id, uint16_t *buffer, uint32_t capacity, uint32_t flags);

#ifdef __cplusplus
}
#endif

#endif
