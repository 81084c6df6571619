/* DrawingML lines and pens: reading a:ln and the cell borders, merging lines,
 * and turning a line into the host's pen, line-end records and table cell
 * borders. */
#ifndef QV_OA12_LINE_H
#define QV_OA12_LINE_H

#include <stdint.h>

#include "host.h"
#include "oa12_records.h"
#include "ut_xml.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct Oa12Context Oa12Context;

/* Dash kinds: positions in the sorted dash keyword table. */
enum {
  OA12_DASH_DASH = 1,
  OA12_DASH_DASHDOT = 2,
  OA12_DASH_DOT = 3,
  OA12_DASH_LGDASH = 4,
  OA12_DASH_LGDASHDOT = 5,
  OA12_DASH_LGDASHDOTDOT = 6,
  OA12_DASH_SOLID = 7,
  OA12_DASH_SYSDASH = 8,
  OA12_DASH_SYSDASHDOT = 9,
  OA12_DASH_SYSDASHDOTDOT = 10,
  OA12_DASH_SYSDOT = 11
};

#define OA12_PEN_NONE 5u
#define OA12_PEN_JOIN_BEVEL 0x1000u
#define OA12_PEN_JOIN_MITER 0x2000u
#define OA12_PEN_CAP_FLAT 0x200u
#define OA12_PEN_CAP_SQUARE 0x100u

#define OA12_PROP_PEN 257u
#define OA12_PROP_HEAD_END 276u
#define OA12_PROP_TAIL_END 277u

#define OA12_MAX_LINE_WIDTH 31680u

/* Reads a:ln, a:lnL, a:lnR, a:lnT or a:lnB (start tag read and pushed) through
 * its end tag; the first occurrence of each property wins. */
int16_t Oa12ParseLine(UTXMLReader *reader, Oa12Line *line, Oa12Context *context);
/* The attributes of a:headEnd or a:tailEnd; always 0. */
int16_t Oa12ParseLineEnd(UTXMLReader *reader, Oa12LineEnd *end);
void Oa12DestroyLine(Oa12Line *line);
/* Copies each property the destination lacks and the source has. */
void Oa12InheritLine(Oa12Line *destination, const Oa12Line *source);

Oa12Pen Oa12GetLinePen(const Oa12Line *line, Oa12Context *context);
/* The pen (257), then the head end (276) and the tail end (277). */
void Oa12OutputLine(const Oa12Line *line, Oa12Context *context, HostFunctionTable *table);
/* Property 276 sends the head end, any other the tail end. The table must be
 * the context's copy: the host words are taken from beside it. */
void Oa12OutputLineEnd(uint32_t property, const Oa12Line *line, HostFunctionTable *table);
void Oa12MakeCellBorder(Oa12CellBorder *border, const Oa12Line *line, Oa12Context *context);

#ifdef __cplusplus
}
#endif

#endif
