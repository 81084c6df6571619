// Library-internal pieces shared by the text body readers and outputs.
#ifndef QV_OA12_TEXT_INTERNAL_H
#define QV_OA12_TEXT_INTERNAL_H

#include <cstdint>

#include "oa12_attr.h"
#include "oa12_context.h"
#include "oa12_parse_ids.h"
#include "oa12_parse_loop.h"
#include "oa12_text.h"

// Statuses of the text readers.
constexpr int16_t kOa12TextGrowthFailed = 30;
constexpr int16_t kOa12TextNoMemory = -102;

template <class T>
T *oa12Items(const Oa12Array &array) {
  return static_cast<T *>(array.items);
}

// The last element of a list that was just grown.
template <class T>
T *oa12LastItem(const Oa12Array &array) {
  return array.count != 0 && array.items != nullptr ? &static_cast<T *>(array.items)[array.count - 1] : nullptr;
}

// The children that a paragraph's a:pPr and a list-style level share
// (bullets, spacing, tab stops, default run properties), read into the level
// until an end tag for which isOwn holds; a start tag for which it holds is
// status 9.
int32_t oa12ReadParaChild(UTXMLReader *reader, const XmlTagRecord &tag, Oa12ListLevel *level, Oa12Context *context);

template <class IsOwn>
int16_t oa12ReadParaChildren(UTXMLReader *reader, Oa12ListLevel *level, Oa12Context *context, IsOwn isOwn) {
  return Oa12ReadElement(reader, &context->tagStack, isOwn, [&](const XmlTagRecord &tag) -> int32_t {
    return oa12ReadParaChild(reader, tag, level, context);
  });
}

// marL, marR, indent and algn of a:pPr or a list level.
void oa12ReadLevelAttributes(UTXMLReader *reader, Oa12ParaProps *props);

// Run properties (a:rPr, a:defRPr, a:endParaRPr) through their end tag.
int16_t oa12ParseRPR(UTXMLReader *reader, Oa12CharProps *props, Oa12Context *context);
// The content of a:t appended to the run's text; the end tag stays.
int16_t oa12ReadTextContent(UTXMLReader *reader, Oa12Run *run, Oa12Context *context);
// a:r or a:br through its end tag.
int16_t oa12ParseRun(UTXMLReader *reader, Oa12Run *run, int16_t applyDefaults, Oa12Context *context);

// The current shape's text body when it has the bit, else null.
const Oa12TextData *oa12CurrentBody(const Oa12Context *context, uint32_t bit);

// A colour as 0x00BBGGRR into *out; false (and *out untouched) for a scheme
// colour that neither the colour map nor a theme answers.
bool oa12ResolveTextColor(const Oa12Color &colour, Oa12Context *context, uint32_t *out);
// A size scaled by the current shape's body font scale, when it has one.
int32_t oa12ScaledFontSize(int32_t size, const Oa12Context *context);
// The shift of super- and subscript in twips: thousandths of the font size,
// in 64 bits and within what a host word holds.
uint32_t oa12BaselineShift(const Oa12CharProps &props);
// Super- or subscript on with its shift, or both off, when the run gives a baseline.
void oa12BeginBaseline(const Oa12CharProps &props, Oa12Context *context, HostFunctionTable *table);
// Sends a spacing value less the body's line-space reduction r (240ths of a
// line) as attribute `code`: a length shrinks by the share r, a share loses
// r; never below 0.
void oa12SendSpacing(uint32_t code, uint32_t lengthKind, uint32_t shareKind, int32_t value, int32_t r,
                     Oa12Context *context, HostFunctionTable *table);
// A tab stop as the host receives it, before the context's tab flags.
Oa12TabStopRecord oa12TabStopRecord(const Oa12TabStop &stop);
// Whether a run's hyperlink goes out: an internal or external link with a
// target. Its start and its end are sent on this same test, so that they pair.
bool oa12SendsHyperlink(const Oa12Hyperlink &link);
// The slide number in place of a slide-number field.
void oa12OutputSlideNumber(Oa12Context *context, HostFunctionTable *table);
// Text in slices of at most 2048 units; tabs and CR-LF pairs go as special
// characters between slices.
void oa12OutputRunText(const Oa12RunText &text, Oa12Context *context, HostFunctionTable *table);
// Switches off again the toggles that a run's attributes switched on.
void oa12EndCharProps(const Oa12CharProps &props, Oa12Context *context, HostFunctionTable *table);
// One character to the host.
void oa12OutputChar(uint16_t character, Oa12Context *context, HostFunctionTable *table);
// A run with its hyperlink, attributes, content and the attributes switched off again.
void oa12OutputRun(Oa12Run &run, Oa12Context *context, HostFunctionTable *table);

// Prefix, suffix (0 none) and number format of an auto-number scheme (1..41).
struct Oa12AutoNumFormat {
  uint16_t prefix;
  uint16_t suffix;
  uint32_t format;
};
Oa12AutoNumFormat oa12AutoNumFormat(uint32_t scheme);

#endif
