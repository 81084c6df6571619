/* Text stored as legacy binary presentation records: the fonts of a
 * document-level record stream and the text, with its paragraph and character
 * runs, of a text stream (the p:textdata of a comment shape). Neither call
 * needs a library context: each takes the stream, the host's record, its
 * function table and its two words. */
#ifndef QV_MSBIN_H
#define QV_MSBIN_H

#include <stdint.h>

#include "host.h"
#include "runtime.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Host-owned and zero-filled by the host. The create call stores the number
 * of fonts it defined (a 16-bit value); the host fills the eight colours
 * (0x00BBGGRR, in the scheme order of the format: 0 background, 1 text and
 * lines, ...) before any text is output. */
typedef struct LegacyDocTextInfo {
  uint32_t fontCount;
  uint32_t schemeColor[8];
} LegacyDocTextInfo;

/* Statuses of the two calls besides 0. */
#define MSBIN_ERR_BAD_ARGUMENT 15 /* no record or no host table */
#define MSBIN_ERR_STREAM 9        /* the stream cannot be positioned, or a record header is damaged */
#define MSBIN_ERR_NO_MEMORY 13    /* no room for the text */

/* Defines every font of the stream's font collections to the host as font id
 * index | 0x10000000 and stores their count. 0 (also when a damaged header
 * stops the walk: the fonts read before it stay defined), 15, or 9 when the
 * stream cannot be positioned. */
int16_t MSBINCreateLegacyDocTextInfoImp(HIOFILE stream, LegacyDocTextInfo *info, HostFunctionTable *table,
                                        HostWord hostWord1, HostWord hostWord2);
/* Sends the stream's text with its paragraph and character attributes. 0;
 * 15; 9 when the stream cannot be positioned (nothing sent) or a damaged
 * header ended the records (the text read before it is sent); 13 when the
 * text does not fit in memory (nothing sent). */
int16_t MSBINOutputTextDataImp(HIOFILE stream, LegacyDocTextInfo *info, HostFunctionTable *table, HostWord hostWord1,
                               HostWord hostWord2);
/* Clears the font count and the colours; a null record is ignored. */
void MSBINDestroyLegacyDocTextInfo(LegacyDocTextInfo *info);

#ifdef __cplusplus
}
static_assert(sizeof(LegacyDocTextInfo) == 36, "legacy text record");
#endif

#endif
