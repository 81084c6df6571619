/* Themes and theme overrides, their colour, font and format schemes, and the
 * context's font table through which every typeface is announced to the host
 * once under an id of its own.
 *
 * The readers follow the parser loop of the tag stack: each reads through the
 * end tag of its element, skips what it does not handle and returns the first
 * nonzero status it meets. */
#ifndef QV_OA12_THEME_H
#define QV_OA12_THEME_H

#include <stdint.h>

#include "oa12_records.h"
#include "ut_xml.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct Oa12Context Oa12Context;

#define OA12_NO_THEME 0xFFFFFFFFu
#define OA12_NO_FONT_ID 0xFFFFFFFFu

/* Collections and scripts of Oa12GetThemeFont. */
#define OA12_FONT_MAJOR 1
#define OA12_FONT_MINOR 2
#define OA12_SCRIPT_LATIN 1
#define OA12_SCRIPT_EA 2
#define OA12_SCRIPT_CS 3

/* Reads a theme part from before its a:theme element through that element's
 * end tag; the new record is named `partName` (at most 256 units) and made
 * current. 30 when the theme array cannot grow. */
int16_t Oa12ParseTheme(UTXMLReader *reader, const uint16_t *partName, Oa12Context *context);
/* The same for a:themeOverride, into the override array. */
int16_t Oa12ParseThemeOverride(UTXMLReader *reader, const uint16_t *partName, Oa12Context *context);
/* Index of the first record whose part name equals `partName` in its first
 * 256 units, or OA12_NO_THEME. */
uint32_t Oa12FindTheme(const uint16_t *partName, Oa12Context *context);
uint32_t Oa12FindThemeOverride(const uint16_t *partName, Oa12Context *context);
/* The font id of a script of the major (1) or minor (2) collection of the
 * theme that answers for fonts: 0, or 15 with OA12_NO_FONT_ID. */
int16_t Oa12GetThemeFont(int32_t collection, int32_t script, uint32_t *fontIdOut, Oa12Context *context);

/* Frees the fill, line and background-fill style lists and clears themeFlags. */
void Oa12DestroyFormatScheme(Oa12Theme *theme);

/* The typeface attribute of the element just read as a font id (0 none): a
 * theme keyword ("+mj-lt" and the like) by the theme that answers for fonts,
 * any other name through the font table. -102 when a new typeface cannot be
 * stored. The element's content and end tag stay with the caller. */
int16_t Oa12ParseTypeface(UTXMLReader *reader, uint32_t *fontIdOut, Oa12Context *context);
/* The children of a:majorFont, a:minorFont or a table style's a:font, through
 * the collection's end tag. */
int16_t Oa12ParseFontCollection(UTXMLReader *reader, Oa12FontRef *fonts, Oa12Context *context);
/* The id of the typeface whose name is exactly these `length` units
 * (case-sensitive), or 0. */
uint32_t Oa12FindFontByName(Oa12Context *context, const uint16_t *name, uint32_t length);

/* Growth by one zero-filled element: 30 for the theme arrays, -102 for fill lists. */
int16_t Oa12AddTheme(Oa12Context *context, int32_t override, Oa12Theme **theme);
int16_t Oa12AddFill(Oa12Array *fills, Oa12Fill **fill);

/* Scheme readers, each entered on its pushed start tag. */
int16_t Oa12ParseClrScheme(UTXMLReader *reader, Oa12Color *schemeColors, Oa12Context *context);
int16_t Oa12ParseSchemeColor(UTXMLReader *reader, Oa12Color *slot, Oa12Context *context);
int16_t Oa12ParseFontScheme(UTXMLReader *reader, Oa12Theme *theme, Oa12Context *context);
int16_t Oa12ParseFormatScheme(UTXMLReader *reader, Oa12Theme *theme, Oa12Context *context);
int16_t Oa12ParseFillStyleList(UTXMLReader *reader, Oa12Array *fills, Oa12Context *context);

#ifdef __cplusplus
}

/* The override rule: the current override answers for a scheme (a bit of
 * OA12_THEME_COLORS, _FONTS, _FORMATS) when it replaces that scheme, otherwise
 * the current theme; null when neither is there. */
const Oa12Theme *oa12SchemeTheme(const Oa12Context *context, uint32_t scheme);
/* The current override when it replaces the scheme, or null. */
const Oa12Theme *oa12SchemeOverride(const Oa12Context *context, uint32_t scheme);
/* The current theme, or null. */
const Oa12Theme *oa12CurrentThemeRecord(const Oa12Context *context);

/* The lowest object id that no typeface holds. A restored state may put the
 * context's counter back below the ids of typefaces defined after the save;
 * the restore raises it to this so that every id stays unique. */
uint32_t oa12FontIdFloor(Oa12Context *context);
#endif

#endif
