/* Style references (a:style with a:lnRef, a:fillRef, a:fontRef), resolved at
 * once against the theme that answers for formats or fonts and merged so that
 * what a record states itself wins; and the inherit and copy helpers of shape
 * records and lines. */
#ifndef QV_OA12_STYLE_H
#define QV_OA12_STYLE_H

#include <stdint.h>

#include "oa12_records.h"
#include "ut_xml.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct Oa12Context Oa12Context;

/* Each reader is entered on its pushed start tag and reads through its end tag.
 * A reference whose index no style list holds changes nothing (status 0). */
int16_t Oa12ParseSTYLE(UTXMLReader *reader, Oa12Shape *shape, Oa12Context *context);
int16_t Oa12ParseLNREF(UTXMLReader *reader, Oa12Line *line, Oa12Context *context);
int16_t Oa12ParseFILLREF(UTXMLReader *reader, Oa12Fill *fill, Oa12Context *context);
/* idx "major" or "minor" copies that collection of the font theme; a colour
 * child is kept whatever idx says. */
int16_t Oa12ParseFONTREF(UTXMLReader *reader, Oa12FontRef *fonts, Oa12Context *context);

/* Fills the gaps of `shape` from `parent`: kind, transform (unflipped), fill,
 * line, and for a shape with text the body properties and paragraph levels. */
void Oa12InheritShapeProps(Oa12Shape *shape, const Oa12Shape *parent);
/* Replaces `to` whole with a deep copy of `from`, presence bits included. */
void Oa12CopyLine(Oa12Line *to, const Oa12Line *from);
/* Copies a present table style part over `to`: its flags word, the fill and
 * the borders it carries, the margins, font and text colour (not the anchor). */
void Oa12CopyTableStylePart(Oa12TableCellProps *to, const Oa12TableCellProps *from);
/* Fills the gaps of a cell format from a style part, property by property
 * (the inside borders are not taken). */
void Oa12InheritTableStylePart(Oa12TableCellProps *to, const Oa12TableCellProps *from);

#ifdef __cplusplus
}

/* A fill reference entered on its pushed start tag of element `id` in
 * `group`, whose unprefixed idx is read in that group: a:fillRef, or the
 * background reference of a diagram drawing. The fill it selects completes
 * `fill`, as for Oa12ParseFILLREF. */
int16_t Oa12ParseFillReference(UTXMLReader *reader, Oa12Fill *fill, uint32_t group, uint32_t id, Oa12Context *context);
#endif

#endif
