/* Shape property parsers. Each takes the XML reader standing just after the
 * start tag of its element, which the caller has pushed on the context's tag
 * stack, the record to fill and the context last, and returns a 16-bit status.
 * It reads the element through its own end tag, which it pops; children it
 * does not read are skipped with their content, and its own element nested in
 * itself is status 9. Oa12ParseCNVSPPR, Oa12ParseHLINKCLICK, Oa12ParseOFF and
 * Oa12ParseEXT read attributes only and leave the content and end tag to the
 * caller. */
#ifndef QV_OA12_PARSE_H
#define QV_OA12_PARSE_H

#include <stdint.h>

#include "oa12_records.h"
#include "ut_xml.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct Oa12Context Oa12Context;

/* id, name, descr, hidden and a:hlinkClick of a cNvPr element. */
int16_t Oa12ParseCNVPR(UTXMLReader *reader, Oa12Shape *shape, Oa12Context *context);
/* txBox of a cNvSpPr element; always 0. */
int16_t Oa12ParseCNVSPPR(UTXMLReader *reader, Oa12Shape *shape, Oa12Context *context);
/* Transform, geometry, fill, line and soft edge of an spPr element; the first
 * occurrence of each property wins. */
int16_t Oa12ParseSPPR(UTXMLReader *reader, Oa12Shape *shape, Oa12Context *context);
/* rot, flipH, flipV and the a:off, a:ext, a:chOff and a:chExt children. */
int16_t Oa12ParseXFRM(UTXMLReader *reader, Oa12Xfrm *xfrm, Oa12Context *context);
/* x and y into pair[0] and pair[1]; an absent attribute leaves its value. 0. */
int16_t Oa12ParseOFF(UTXMLReader *reader, int32_t *pair);
/* cx and cy into pair[0] and pair[1], a negative value as 0. 0. */
int16_t Oa12ParseEXT(UTXMLReader *reader, uint32_t *pair);
/* The preset (shapeKind 1..187) and the adjust values of a:avLst. */
int16_t Oa12ParsePRSTGEOM(UTXMLReader *reader, Oa12Shape *shape, Oa12Context *context);
/* A click hyperlink by relationship id, or an action resolved by the
 * hyperlink callback; a target held from before is released first. */
int16_t Oa12ParseHLINKCLICK(UTXMLReader *reader, Oa12Hyperlink *link, Oa12Context *context);

/* Appends one zero-filled adjust value: 0, or -102. */
int16_t Oa12AddAV(Oa12Array *list);
void Oa12DestroyAVList(Oa12Array *list);
/* Frees the target text; linkKind and targetLength become 0. */
void Oa12DestroyHyperlink(Oa12Hyperlink *link);

/* The preset shape id (1..187) of a preset name, 0 when it is none. */
uint32_t Oa12FindPresetShape(const uint16_t *name, uint32_t length);

#ifdef __cplusplus
}
#endif

#endif
