/* DrawingML colours: reading colour elements and colour maps, resolving scheme
 * slots through the colour map or the current theme, and applying transforms. */
#ifndef QV_OA12_COLOR_H
#define QV_OA12_COLOR_H

#include <stdint.h>

#include "oa12_records.h"
#include "ut_xml.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct Oa12Context Oa12Context;

/* Reads the colour element whose start tag was just read and pushed (element
 * id: a:hslClr, a:prstClr, a:schemeClr, a:scrgbClr, a:srgbClr or a:sysClr)
 * with its transforms, through its end tag. */
int16_t Oa12ParseColorType(UTXMLReader *reader, uint32_t elementId, Oa12Color *colour, Oa12Context *context);
/* Reads the slot mapping attributes of a colour-mapping start tag into the 17
 * entries of `map`, resolved through the current theme. Always 0. */
int16_t Oa12ParseColorMap(UTXMLReader *reader, Oa12Color *map, Oa12Context *context);
/* The RGB of a scheme slot (low 31 bits of value) from the theme override
 * that replaces colours, or the current theme: 0; 9 no theme; 15 bad slot or
 * no theme array. *rgbOut is 0xFFFFFFFF on failure. */
int16_t Oa12GetThemeColor(uint32_t value, uint32_t *rgbOut, Oa12Context *context);
/* As Oa12GetThemeColor, through the installed colour map when there is one. */
int16_t Oa12GetMapColor(uint32_t value, uint32_t *rgbOut, Oa12Context *context);

/* Applies tint and shade (in linear light unless OA12_CLR_RAW_CHANNELS) and
 * then the HSL transforms; returns 0x00BBGGRR. The record is not changed. */
uint32_t Oa12CalculateColor(const Oa12Color *colour);

/* Integer HSL: hue 0..3600 tenths of a degree, saturation and luminance 0..1000. */
void Oa12ConvertRGBtoHSL(uint32_t rgb, uint32_t *hue, uint32_t *saturation, uint32_t *luminance);
uint32_t Oa12ConvertHSLtoRGB(uint32_t hue, uint32_t saturation, uint32_t luminance);

#ifdef __cplusplus
}

/* Whether a tag is one of the six DrawingML colour elements that
 * Oa12ParseColorType reads. */
bool Oa12IsColorElement(const XmlTagRecord &tag);

/* Reads an element whose start tag was just pushed (a:solidFill, a:gs,
 * a:fgClr, a:clrFrom, a:fillRef...) through its end tag, each colour element
 * child into *colour (a later one overwrites an earlier one); other children
 * are skipped, a start tag of ownA or ownB inside is status 9. *colourRead
 * (may be null) tells whether a colour was read. The holder's own ids are of
 * `ownGroup`: DrawingML main unless another namespace's holder is read. */
int16_t Oa12ReadColorHolder(UTXMLReader *reader, Oa12Context *context, uint32_t ownA, uint32_t ownB, Oa12Color *colour,
                            bool *colourRead, uint32_t ownGroup = 0x90000);

/* The one way a colour becomes 0x00BBGGRR for output: a scheme value is
 * replaced through the colour map (or the theme), then the transforms apply. */
uint32_t Oa12ResolveColor(const Oa12Color &colour, Oa12Context *context);
#endif

#endif
