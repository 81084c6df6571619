// Reading solid, gradient and pattern fills.
#include <algorithm>

#include "oa12_color.h"
#include "oa12_fill_internal.h"
#include "oa12_parse_ids.h"
#include "oa12_parse_loop.h"

namespace {

// Recognises fill elements and reads the solid, gradient and pattern kinds into an Oa12Fill. A tag
// that passes Oa12IsFillElement can go to Oa12ParseFillElement, which picks the parser by element
// id. A solid fill needs only the record's own colour, while gradients and patterns write to a
// detail block from oa12StartDetailFill that stays locked until the element has been read. The
// parsers drop the fill a record already holds before they start, so the last fill element read
// wins.
constexpr int16_t kNoMemory = -102;
constexpr int32_t kFullPercent = 100000;
// Angles are in 60000ths of a degree, so a full turn is 360 x 60000.
constexpr int32_t kFullTurn = 21600000;

// An angle into 0..21600000; a full turn stays a full turn.
int32_t NormaliseAngle(int32_t angle) {
  // The remainder keeps the sign of the angle, so -5400000 becomes 16200000. For -21600000 the
  // remainder is 0 and the result is 21600000.
  if (angle < 0) return angle % kFullTurn + kFullTurn;
  // 27000000 becomes 5400000, while two full turns, 43200000, become 0.
  if (angle > kFullTurn) return angle % kFullTurn;
  return angle;
}

// One a:gs: a new zero-filled stop at the end of the list. When the list
// cannot grow, the stops read so far stay.
int32_t ReadStop(UTXMLReader *reader, Oa12GradFill *gradient, Oa12Context *context) {
  // The record stores no capacity, so the current count is given as the room and the list is
  // extended by one for each stop.
  uint32_t room = gradient->stopCount;
  if (FUTArrayReserve(&gradient->stopHandle, reinterpret_cast<void **>(&gradient->stops), &room,
                      gradient->stopCount + 1, 1, sizeof(Oa12GradStop)) != 0 ||
      gradient->stops == nullptr) {
    return kNoMemory;
  }
  // The reference is taken after the reserve, which may move the array. The count goes up before
  // the colour is read, so a stop whose colour fails stays in the list.
  Oa12GradStop &stop = gradient->stops[gradient->stopCount++];
  int32_t position = 0;
  // Clamped while still signed: -5 gives 0, where a plain cast would give a huge position. 120000
  // gives 100000, and a stop without pos sits at 0.
  if (Oa12AttrNumber(reader, "pos", &position))
    stop.position = static_cast<uint32_t>(std::clamp(position, 0, kFullPercent));
  return Oa12ReadColorHolder(reader, context, kOa12TagGs, kOa12TagGs, &stop.color, nullptr);
}

int32_t ReadStopList(UTXMLReader *reader, Oa12GradFill *gradient, Oa12Context *context) {
  return Oa12ReadElement(reader, &context->tagStack, oa12MainElement(kOa12TagGsLst), [&](const XmlTagRecord &tag) {
    return Oa12IsMain(tag, kOa12TagGs) ? ReadStop(reader, gradient, context) : kOa12SkipChild;
  });
}

void ReadLinear(UTXMLReader *reader, Oa12GradFill *gradient) {
  // The kind is set even when ang is absent; the angle is then the 0 of the fresh block.
  gradient->gradKind = OA12_GRAD_LINEAR;
  int32_t angle = 0;
  if (Oa12AttrNumber(reader, "ang", &angle)) gradient->linAngle = NormaliseAngle(angle);
  if (Oa12AttrIsTrue(reader, kOa12GroupMain, "scaled")) gradient->gradFlags |= OA12_GRADF_SCALED;
}

int32_t ReadPath(UTXMLReader *reader, Oa12GradFill *gradient, Oa12Context *context) {
  Oa12Text path;
  // A missing or unknown path value leaves the kind at NONE, so a later lin or path can still set
  // it. The value shape is treated like rect.
  if (Oa12GetAttr(reader, kOa12GroupMain, "path", &path)) {
    if (Oa12TextEquals(path, "circle")) gradient->gradKind = OA12_GRAD_CIRCLE;
    if (Oa12TextEquals(path, "rect") || Oa12TextEquals(path, "shape")) gradient->gradKind = OA12_GRAD_RECT;
  }
  return Oa12ReadElement(reader, &context->tagStack, oa12MainElement(kOa12TagPath),
                         [&](const XmlTagRecord &tag) -> int32_t {
                           if (!Oa12IsMain(tag, kOa12TagFillToRect)) return kOa12SkipChild;
                           oa12ReadSides(reader, gradient->fillToRect);
                           return 0;
                         });
}

int32_t ReadGradientChild(UTXMLReader *reader, const XmlTagRecord &tag, Oa12GradFill *gradient, Oa12Context *context) {
  if (tag.namespaceGroup != kOa12GroupMain) return kOa12SkipChild;
  switch (tag.elementId) {
    case kOa12TagGsLst:
      return ReadStopList(reader, gradient, context);
    case kOa12TagLin:
      // Once a kind is known a later a:lin or a:path stays open here and its
      // children pass through this loop.
      if (gradient->gradKind == OA12_GRAD_NONE) ReadLinear(reader, gradient);
      return 0;
    case kOa12TagPath:
      return gradient->gradKind == OA12_GRAD_NONE ? ReadPath(reader, gradient, context) : 0;
    default:
      return kOa12SkipChild;
  }
}

}  // namespace

void oa12ReadSides(UTXMLReader *reader, int32_t rect[4]) {
  static const char *const kSides[4] = {"l", "t", "r", "b"};
  // The order of the names fixes the indexes: with only l given as 25000, a zeroed rect becomes
  // 25000, 0, 0, 0. The caller is not told which sides were missing.
  for (int side = 0; side < 4; ++side) Oa12AttrNumber(reader, kSides[side], &rect[side]);
}

bool Oa12IsFillElement(const XmlTagRecord &tag) {
  if (tag.namespaceGroup != kOa12GroupMain) return false;
  // These ids must match the cases of Oa12ParseFillElement, or a tag accepted here would get 15
  // from there.
  switch (tag.elementId) {
    case kOa12TagNoFill:
    case kOa12TagSolidFill:
    case kOa12TagGradFill:
    case kOa12TagBlipFill:
    case kOa12TagPattFill:
      return true;
    default:
      return false;
  }
}

int16_t Oa12ParseFillElement(UTXMLReader *reader, const XmlTagRecord &tag, Oa12Fill *fill, Oa12Context *context) {
  // The namespace is not checked here, so the tag has to pass Oa12IsFillElement first.
  switch (tag.elementId) {
    case kOa12TagNoFill:
      return Oa12ParseNOFILL(fill);
    case kOa12TagSolidFill:
      return Oa12ParseSOLIDFILL(reader, fill, context);
    case kOa12TagGradFill:
      return Oa12ParseGRADFILL(reader, fill, context);
    case kOa12TagBlipFill:
      return Oa12ParseBLIPFILL(reader, fill, context);
    case kOa12TagPattFill:
      return Oa12ParsePATTFILL(reader, fill, context);
    default:
      return 15;
  }
}

extern "C" {

int16_t Oa12ParseSOLIDFILL(UTXMLReader *reader, Oa12Fill *fill, Oa12Context *context) {
  if (reader == nullptr || fill == nullptr || context == nullptr) return 15;
  // Clears the colour flag along with the old details, so that the earlier fill's colour cannot
  // pass for one read now.
  if (fill->fillKind != OA12_FILL_UNSET) Oa12DestroyFill(fill);
  fill->fillKind = OA12_FILL_SOLID;
  bool colourRead = false;
  const int16_t status =
      Oa12ReadColorHolder(reader, context, kOa12TagSolidFill, kOa12TagSolidFill, &fill->fillColor, &colourRead);
  // While this flag is clear, Oa12InheritFill regards the colour as missing and can take it from
  // its source.
  if (colourRead) fill->fillFlags |= OA12_FILLF_COLOR;
  return status;
}

int16_t Oa12ParseGRADFILL(UTXMLReader *reader, Oa12Fill *fill, Oa12Context *context) {
  if (reader == nullptr || fill == nullptr || context == nullptr) return 15;
  void *detail = nullptr;
  const int16_t started = oa12StartDetailFill(fill, OA12_FILL_GRADIENT, sizeof(Oa12GradFill), &detail);
  // The start may have reset fillFlags, so the attribute is applied after it; coming before the
  // failure check, it is kept even when memory runs out.
  if (Oa12AttrIsTrue(reader, kOa12GroupMain, "rotWithShape")) fill->fillFlags |= OA12_FILLF_ROT_WITH_SHAPE;
  if (started != 0) return started;
  auto *gradient = static_cast<Oa12GradFill *>(detail);
  const int16_t status =
      Oa12ReadElement(reader, &context->tagStack, oa12MainElement(kOa12TagGradFill),
                      [&](const XmlTagRecord &tag) { return ReadGradientChild(reader, tag, gradient, context); });
  // Runs whatever the loop returned, so a failed child does not leave the block locked. The
  // gradient pointer must not be used after this.
  oa12EndDetail(*fill);
  return status;
}

int16_t Oa12ParsePATTFILL(UTXMLReader *reader, Oa12Fill *fill, Oa12Context *context) {
  if (reader == nullptr || fill == nullptr || context == nullptr) return 15;
  void *detail = nullptr;
  const int16_t started = oa12StartDetailFill(fill, OA12_FILL_PATTERN, sizeof(Oa12PattFill), &detail);
  if (started != 0) return started;
  auto *pattern = static_cast<Oa12PattFill *>(detail);
  // The scheme colours tx1 and bg1 apply until an fgClr or bgClr replaces them, so a pattern that
  // names no colours still has two.
  pattern->fgColor.colorValue = OA12_COLOR_SCHEME | OA12_SLOT_TX1;
  pattern->bgColor.colorValue = OA12_COLOR_SCHEME | OA12_SLOT_BG1;
  Oa12Text preset;
  // A name that matches no preset gives 0, the same as no prst at all.
  if (Oa12GetAttr(reader, kOa12GroupMain, "prst", &preset)) pattern->pattPreset = oa12FindPatternPreset(preset);
  const int16_t status =
      Oa12ReadElement(reader, &context->tagStack, oa12MainElement(kOa12TagPattFill), [&](const XmlTagRecord &tag) {
        if (Oa12IsMain(tag, kOa12TagFgClr) || Oa12IsMain(tag, kOa12TagBgClr)) {
          Oa12Color *colour = tag.elementId == kOa12TagFgClr ? &pattern->fgColor : &pattern->bgColor;
          // Either element may be the open one, so both ids are passed and one call serves the
          // two.
          return static_cast<int32_t>(
              Oa12ReadColorHolder(reader, context, kOa12TagFgClr, kOa12TagBgClr, colour, nullptr));
        }
        return kOa12SkipChild;
      });
  oa12EndDetail(*fill);
  return status;
}

}  // extern "C"
