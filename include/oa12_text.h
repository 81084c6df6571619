/* DrawingML text bodies: defaults and inheritance of paragraph and character
 * properties, the growth and teardown of the paragraph and run lists, the
 * readers of a:txBody and its parts, the output of paragraphs with their runs,
 * and the text frame of a shape.
 *
 * The readers follow the parser loop of the tag stack: each is entered just
 * after its element's start tag, which the caller has pushed on the context's
 * tag stack, and reads through that element's end tag; children it does not
 * handle are skipped with their content. A nonzero `applyDefaults` asks for
 * default properties on the records it creates. Nothing is sent to the host
 * while reading. */
#ifndef QV_OA12_TEXT_H
#define QV_OA12_TEXT_H

#include <stdint.h>

#include "host.h"
#include "oa12_geometry.h"
#include "oa12_records.h"
#include "ut_xml.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct Oa12Context Oa12Context;

/* ---- model ---------------------------------------------------------------- */

/* Left alignment, a default tab of 1440 twips and single line spacing, all
 * without presence bits so that inherited values still win. */
void Oa12SetDefaultParaProps(Oa12ParaProps *props);
/* 18 pt, and the fonts (and colour) of the current shape's font reference, or
 * else the minor fonts of the theme and the text colour tx1; no presence bit
 * but those of the font reference. */
void Oa12SetDefaultCharProps(Oa12CharProps *props, Oa12Context *context);

/* Fill the gaps of `to` from `from`: a value is taken only where `to` lacks
 * its presence bit and `from` has it. */
void Oa12InheritParaProps(Oa12ParaProps *to, const Oa12ParaProps *from);
void Oa12InheritCharProps(Oa12CharProps *to, const Oa12CharProps *from);
void Oa12InheritBulletProps(Oa12ParaProps *to, const Oa12ParaProps *from);
void Oa12InheritStyle(Oa12ListLevel *to, const Oa12ListLevel *from);

/* Append one zero-filled paragraph (run): 0, or 30 when the list cannot grow;
 * the list then keeps its earlier elements. */
int16_t Oa12AddPara(Oa12Array *paragraphs);
int16_t Oa12AddRun(Oa12Array *runs);

/* Free what the records own; they may be destroyed again or refilled. */
void Oa12DestroyCharProps(Oa12CharProps *props);
void Oa12DestroyListLevel(Oa12ListLevel *level);
void Oa12DestroyStyleList(Oa12StyleList *list);
void Oa12DestroyTextData(Oa12TextData *text);

/* ---- readers -------------------------------------------------------------- */

/* A text body of any drawing namespace (a:txBody, c:rich, c:txPr, dgm:t...).
 * The caller marks a shape's body as carrying text itself (OA12_SHAPE_TEXT). */
int16_t Oa12ParseTXBODY(UTXMLReader *reader, Oa12TextData *text, int16_t applyDefaults, Oa12Context *context);
/* a:txSp: its text body (once per shape, which it marks as carrying text) and
 * the text transform (a:useSpRect or a:xfrm, the first wins). */
int16_t Oa12ParseTXSP(UTXMLReader *reader, Oa12Shape *shape, Oa12Context *context);
int16_t Oa12ParseBODYPR(UTXMLReader *reader, Oa12TextData *text, int16_t applyDefaults, Oa12Context *context);
/* a:lstStyle, or a list-style container of the host (ended by its own end tag). */
int16_t Oa12ParseStyleList(UTXMLReader *reader, Oa12StyleList *list, Oa12Context *context);
int16_t Oa12ParseP(UTXMLReader *reader, Oa12Para *para, int16_t applyDefaults, Oa12Context *context);

/* ---- output --------------------------------------------------------------- */

/* One paragraph: its attributes, bullet or number, runs and end-of-paragraph
 * font. The caller sends HostBreak(1) after it. The record is not changed. */
void Oa12OutputParagraph(Oa12Para *para, Oa12Context *context, HostFunctionTable *table);
void Oa12BeginParaProps(Oa12ParaProps *props, Oa12Context *context, HostFunctionTable *table);
void Oa12BeginCharProps(Oa12CharProps *props, Oa12Context *context, HostFunctionTable *table);
/* The text colour (0x00BBGGRR) of the properties into *colourOut, which is
 * left alone when they give none. */
void Oa12GetTextColor(uint32_t *colourOut, Oa12CharProps *props, Oa12Context *context);
/* The start of a hyperlink around linked content; the caller ends it. */
void Oa12OutputHyperlink(Oa12Hyperlink *link, Oa12Context *context, HostFunctionTable *table);

/* ---- text frame ----------------------------------------------------------- */

#define OA12_TEXT_FRAME_RECORD 804u
#define OA12_TEXT_FRAME_END 805u
#define OA12_NESTED_FRAME_OBJECT 0xA00A0000u
#define OA12_BULLET_OBJECT 0xA0120000u

/* The payload of drawing record 804. */
typedef struct Oa12TextFrameRecord {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
  uint32_t frameFlags;
  uint32_t reserved20;
  int32_t rotation; /* tenths of a degree */
  int32_t centreX;
  int32_t centreY;
  uint32_t reserved36;
} Oa12TextFrameRecord;

/* The list-number record handed to HostSlot83 after a bullet object. */
typedef struct Oa12ListNumberRecord {
  uint32_t reserved0;
  int32_t startAt;
  uint32_t autoNumber;
  uint32_t reserved12[3];
  uint32_t bulletObject;
  uint32_t reserved28;
  uint32_t numberFormat;
} Oa12ListNumberRecord;

/* A tab stop as HostPutTabStop receives it. */
typedef struct Oa12TabStopRecord {
  uint32_t tabKind;
  uint32_t decimalChar;
  uint32_t reserved8;
  int32_t position;
} Oa12TabStopRecord;

/* The text rectangle of the shape's preset in the units of `xfrm`. */
void Oa12GetShapeTextRect(Oa12Shape *shape, Oa12Xfrm *xfrm, int32_t rotation, uint16_t mode, uint32_t direction,
                          GDIRECTtag *rect);
/* The text frame of a shape that carries text: frame record, paragraphs,
 * numbering restarts and the frame's end. */
void Oa12OutputShapeText(Oa12Shape *shape, Oa12Context *context, HostFunctionTable *table);

#ifdef __cplusplus
}

static_assert(sizeof(Oa12TextFrameRecord) == 40, "text frame record");
static_assert(offsetof(Oa12TextFrameRecord, rotation) == 24, "text frame rotation");
static_assert(sizeof(Oa12ListNumberRecord) == 36, "list-number record");
static_assert(offsetof(Oa12ListNumberRecord, bulletObject) == 24, "list-number object id");
static_assert(offsetof(Oa12ListNumberRecord, numberFormat) == 32, "list-number format");
static_assert(sizeof(Oa12TabStopRecord) == 16, "tab-stop record");
#endif

#endif
