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

/* ---- Options --------------------------------------------------------------
 * An option set maps 32-bit option ids to byte values. The host creates one,
 * fills it and installs it as the global set; without an installed set
 * UTGetGlobalOptionSet gives null. */
typedef struct UTOptionSet UTOptionSet;

/* Option the temporary streams of decryption look at (bit 0x200: keep them in
 * memory). */
#define UT_OPTION_TEMP_STREAMS 338482u

UTOptionSet *UTCreateOptionSet(void);
void UTDestroyOptionSet(UTOptionSet *set);
/* Sets (or replaces) an option's value, `size` bytes copied from `value`.
 * 0, 15 for a null set or value, 13 when out of memory. */
uint16_t UTSetOption(UTOptionSet *set, uint32_t id, const void *value, uint32_t size);
/* Installs `set` (which stays the caller's; null uninstalls) and returns the
 * set installed before. */
UTOptionSet *UTSetGlobalOptionSet(UTOptionSet *set);
UTOptionSet *UTGetGlobalOptionSet(void);
/* Copies the option's value into `value`, whose room in bytes `*size` gives on
 * entry; on return `*size` is the value's size. 0 when copied; 1 when the set
 * has no such option (nothing written); 15 for a null argument; 16 when the
 * room is smaller than the value (nothing written). */
uint16_t UTGetOption(const UTOptionSet *set, uint32_t id, void *value, uint32_t *size);

/* ---- Password prompt ------------------------------------------------------
 * UTGetFileAccess asks the installed provider for a document password, which
 * it writes as UTF-16 units into `buffer` (`size` bytes, cleared before the
 * provider runs). Results: 0 a password was entered, 20 the user cancelled,
 * anything else a failure. Without a provider the answer is 20: there is no
 * built-in password. */
#define UT_ACCESS_ENTERED 0u
#define UT_ACCESS_CANCELLED 20u

typedef uint16_t (*UTFileAccessProvider)(void *providerData, uint32_t mode, void *accessInfo, uint16_t *buffer,
                                         uint32_t size, void *accessData);

/* Installs the provider (null removes it) with its data word. */
void UTSetFileAccessProvider(UTFileAccessProvider provider, void *providerData);
uint16_t UTGetFileAccess(uint32_t mode, void *accessInfo, void *buffer, uint32_t size, void *accessData);

/* A ready-made provider for command-line hosts: answers the first prompt with
 * `password` (UTF-8, converted to UTF-16; cut to the buffer) and cancels every
 * later one, so a wrong password ends the attempts instead of looping. Install
 * it with the address of a UTPasswordAnswer as the provider's data. */
typedef struct UTPasswordAnswer {
  const char *password; /* null: cancel at once */
  uint32_t answered;    /* prompts answered so far */
} UTPasswordAnswer;
uint16_t UTAnswerPasswordOnce(void *answer, uint32_t mode, void *accessInfo, uint16_t *buffer, uint32_t size,
                              void *accessData);

#ifdef __cplusplus
}
#endif

#endif
