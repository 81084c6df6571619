/* DrawingML fills and fill brushes. The fill parsers take the XML reader just
 * after the start tag of their element, which the caller has pushed on the
 * context's tag stack, and read through its end tag, which they pop
 * (Oa12ParseNOFILL and Oa12ParseTILE read no content: the caller's loop pops
 * their end tags). Each parser first frees the fill the record held. Nothing
 * is sent to the host while reading; a picture fill records where its picture
 * lies in the package, or its external link, never the picture's bytes. */
#ifndef QV_OA12_FILL_H
#define QV_OA12_FILL_H

#include <stddef.h>
#include <stdint.h>

#include "host.h"
#include "oa12_records.h"
#include "ut_xml.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct Oa12Context Oa12Context;

/* Number of pattern presets; preset ids run from 1 to this. */
#define OA12_PATTERN_PRESETS 54u

/* Host payloads of the picture brush. */
#define OA12_PICTURE_OBJECT 0xA0150000u
#define OA12_EFFECTS_OBJECT 0xA0410000u

/* The record of a picture brush's picture object, and of the image object
 * that a picture shape places; every other byte is 0. */
typedef struct Oa12PictureRecord {
  uint32_t recordSize; /* 196 */
  uint32_t pictureFlags; /* placed pictures only */
  uint32_t one;          /* 1; 5 for a placed picture that carries media */
  int32_t rotation;      /* placed pictures only: tenths of a degree */
  uint32_t reserved16;
  int32_t height; /* twips; 0 when tiled */
  int32_t width;
  uint32_t reserved28[2];
  int32_t cropTop;
  int32_t cropLeft;
  int32_t cropBottom;
  int32_t cropRight;
  int32_t visibleHeight;
  int32_t visibleWidth;
  uint32_t reserved60[20];
  uint32_t twentyFour; /* 24; 72 for a placed picture */
  uint32_t reserved144[4];
  uint32_t referenceWord;
  uint32_t mediaReference; /* placed pictures only */
  uint32_t altTextId;      /* placed pictures only */
  uint32_t effectsId; /* 0 when there are no effects */
  uint32_t transparentColor; /* placed pictures only */
  uint32_t reserved180[3];
  int32_t minusOne; /* -1; a placed picture's name string id */
} Oa12PictureRecord;

/* Sets fill kind 3 after freeing the fill; always 0. */
int16_t Oa12ParseNOFILL(Oa12Fill *fill);
int16_t Oa12ParseSOLIDFILL(UTXMLReader *reader, Oa12Fill *fill, Oa12Context *context);
int16_t Oa12ParseGRADFILL(UTXMLReader *reader, Oa12Fill *fill, Oa12Context *context);
/* A blipFill of any drawing namespace. */
int16_t Oa12ParseBLIPFILL(UTXMLReader *reader, Oa12Fill *fill, Oa12Context *context);
/* a:blip into a locked picture block: its location by r:embed (byte range)
 * or r:link (external target) and its effects. */
int16_t Oa12ParseBLIP(UTXMLReader *reader, Oa12BlipFill *blip, Oa12Context *context);
/* The tx and ty offsets of a:tile, in twips; always 0. */
int16_t Oa12ParseTILE(UTXMLReader *reader, Oa12BlipFill *blip, Oa12Context *context);
int16_t Oa12ParsePATTFILL(UTXMLReader *reader, Oa12Fill *fill, Oa12Context *context);

/* Frees the detail block and what it owns; kind and flags become 0, the
 * colour stays. */
void Oa12DestroyFill(Oa12Fill *fill);
/* Replaces the destination with a deep copy of the source. */
void Oa12CopyFill(Oa12Fill *destination, const Oa12Fill *source);
/* Fills in the colour, and for an unset destination the kind and detail, from
 * the source. */
void Oa12InheritFill(Oa12Fill *destination, const Oa12Fill *source);

/* The brush of a fill, defining to the host the gradient, pattern bitmap or
 * picture object it needs. A picture brush needs the context's current shape. */
Oa12Brush Oa12SetupFillBrush(const Oa12Fill *fill, Oa12Context *context, HostFunctionTable *table);
/* Sends the brush as property 275. */
void Oa12OutputFill(const Oa12Fill *fill, Oa12Context *context, HostFunctionTable *table);

#ifdef __cplusplus
}

/* Whether a start tag is one of the five DrawingML fill elements (a:noFill,
 * a:solidFill, a:gradFill, a:blipFill, a:pattFill), and the reading of one
 * with its parser, for the readers that take any fill. */
bool Oa12IsFillElement(const XmlTagRecord &tag);
int16_t Oa12ParseFillElement(UTXMLReader *reader, const XmlTagRecord &tag, Oa12Fill *fill, Oa12Context *context);

static_assert(sizeof(Oa12PictureRecord) == 196, "picture record");
static_assert(offsetof(Oa12PictureRecord, height) == 20, "picture record height");
static_assert(offsetof(Oa12PictureRecord, width) == 24, "picture record width");
static_assert(offsetof(Oa12PictureRecord, cropTop) == 36, "picture record crops");
static_assert(offsetof(Oa12PictureRecord, visibleHeight) == 52, "picture record visible height");
static_assert(offsetof(Oa12PictureRecord, visibleWidth) == 56, "picture record visible width");
static_assert(offsetof(Oa12PictureRecord, twentyFour) == 140, "picture record word 140");
static_assert(offsetof(Oa12PictureRecord, referenceWord) == 160, "picture record reference");
static_assert(offsetof(Oa12PictureRecord, effectsId) == 172, "picture record effects");
static_assert(offsetof(Oa12PictureRecord, minusOne) == 192, "picture record tail");
#endif

#endif
