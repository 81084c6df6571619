// VML adjust values and formulas: the adj list of a shape and its
// shapetype, and the eqn of each v:f, evaluated as its element is read from
// adjust values, earlier results, constants and named values of the current
// frame and shape. Integer arithmetic in 64 bits, saturated at 32; angles
// are whole degrees in 16.16, through the whole-degree tables.
#include <cmath>

#include "fut_numbers.h"
#include "vml_internal.h"

namespace {

constexpr uint32_t kAdjustEntries = 8;
constexpr uint32_t kMaxResults = 128;
// Includes the terminator: a word of 32 units or more is refused by both lookups.
constexpr uint32_t kNameUnits = 32;
// An inch is 914400 EMU and 1440 twips, and 914400 / 1440 = 635.
constexpr int64_t kEmuPerTwip = 635;
constexpr int64_t kUnitScale = 10000;  // of FUTsin and FUTcos

enum Operator : uint32_t {
  kAbs,
  kAtan2,
  kCos,
  kCosAtan2,
  kEllipse,
  kIf,
  kMax,
  kMid,
  kMin,
  kMod,
  kProd,
  kSin,
  kSinAtan2,
  kSqrt,
  kSum,
  kSumAngle,
  kTan,
  kVal,
};

// There are 19 rows for 18 operators because prod and product share a code. The lookup in
// VMLEvalFormula passes 19 as a literal, so a new row means changing both numbers.
const XmlTagMapEntry kOperators[19] = {
    {kAbs, 0, "abs"},           {kAtan2, 0, "atan2"},       {kCos, 0, "cos"},
    {kCosAtan2, 0, "cosatan2"}, {kEllipse, 0, "ellipse"},   {kIf, 0, "if"},
    {kMax, 0, "max"},           {kMid, 0, "mid"},           {kMin, 0, "min"},
    {kMod, 0, "mod"},           {kProd, 0, "prod"},         {kProd, 0, "product"},
    {kSin, 0, "sin"},           {kSinAtan2, 0, "sinatan2"}, {kSqrt, 0, "sqrt"},
    {kSum, 0, "sum"},           {kSumAngle, 0, "sumangle"}, {kTan, 0, "tan"},
    {kVal, 0, "val"},
};

enum Named : uint32_t {
  kEmuHeight,
  kEmuHeight2,
  kEmuWidth,
  kEmuWidth2,
  kHasFill,
  kHasStroke,
  kHeight,
  kLineDrawn,
  kPixelHeight,
  kPixelLineWidth,
  kPixelWidth,
  kWidth,
  kXCenter,
  kXLimo,
  kYCenter,
  kYLimo,
};

// The size is repeated as a literal 16 in VMLEvalOperand and must change together with the rows.
const XmlTagMapEntry kNamedOperands[16] = {
    {kEmuHeight, 0, "EMUHEIGHT"},     {kEmuHeight2, 0, "EMUHEIGHT2"},
    {kEmuWidth, 0, "EMUWIDTH"},       {kEmuWidth2, 0, "EMUWIDTH2"},
    {kHasFill, 0, "HASFILL"},         {kHasStroke, 0, "HASSTROKE"},
    {kHeight, 0, "HEIGHT"},           {kLineDrawn, 0, "LINEDRAWN"},
    {kPixelHeight, 0, "PIXELHEIGHT"}, {kPixelLineWidth, 0, "PIXELLINEWIDTH"},
    {kPixelWidth, 0, "PIXELWIDTH"},   {kWidth, 0, "WIDTH"},
    {kXCenter, 0, "XCENTER"},         {kXLimo, 0, "XLIMO"},
    {kYCenter, 0, "YCENTER"},         {kYLimo, 0, "YLIMO"},
};

// Digits are needed for names such as EMUWIDTH2; with letters alone the word would end early and
// be found as EMUWIDTH.
bool isLetterOrDigit(uint16_t c) {
  return VMLIsLetter(c) || (c >= '0' && c <= '9');
}

int64_t half(int32_t extent) {
  return static_cast<uint32_t>(extent) / 2;
}

int64_t namedValue(uint32_t name, VMLState *s) {
  // Without a group space or box, a default record stands in, so the names can be evaluated at any
  // time. WIDTH, HEIGHT and the centres come from the space, the pixel and EMU names from the box.
  const VMLFrameSpace space = s->groupSpace ? *s->groupSpace : VMLFrameSpace{};
  const VMLFrameBox box = s->groupBox ? *s->groupBox : VMLFrameBox{};
  const VMLShapeState &st = s->shapeState;
  switch (name) {
    case kWidth:
      return space.width;
    case kHeight:
      return space.height;
    case kXCenter:
      return space.x + half(space.width);
    case kYCenter:
      return space.y + half(space.height);
    case kHasStroke:
    case kLineDrawn:
      return st.stroked != 0;
    case kHasFill:
      return st.filled != 0;
    case kPixelLineWidth:
      return st.stroked ? st.pen.strokeWeight : 0;
    case kPixelWidth:
      return box.width;
    case kPixelHeight:
      return box.height;
    case kEmuWidth:
      // Widened first, as the product can pass 32 bits: 4000000 twips are 2540000000 EMU.
      // VMLEvalOperand clamps the result.
      return int64_t{box.width} * kEmuPerTwip;
    case kEmuHeight:
      return int64_t{box.height} * kEmuPerTwip;
    case kEmuWidth2:
      // Halved before scaling, so an odd twip is lost: a width of 7 gives 3 * 635 = 1905.
      return half(box.width) * kEmuPerTwip;
    case kEmuHeight2:
      return half(box.height) * kEmuPerTwip;
    default:
      return 0;
  }
}

// The whole degrees of a 16.16 angle, in the tenths the tables take.
int32_t tenthsOf(int32_t fixedAngle) {
  // The shift drops the fraction downward: 45.5 degrees become 450 tenths, and -0.5 becomes -10.
  return (fixedAngle >> 16) * 10;
}

int32_t truncated(double v) {
  return futTruncateToInt32(v);
}

// Operands missing from the formula arrive here as 0, so each case must give a defined result for
// zeros.
int32_t apply(uint32_t op, int64_t a, int64_t b, int64_t c) {
  switch (op) {
    case kVal:
      return futClampToInt32(a);
    case kSum:
      return futClampToInt32(a + b - c);
    case kProd:
      // Adding 0.5 before truncation rounds positive halves up: 7 * 1 / 2 gives 4. A zero divisor
      // returns the first operand alone, so 5, 3, 0 gives 5.
      return c != 0 ? truncated(static_cast<double>(a) * static_cast<double>(b) / static_cast<double>(c) + 0.5)
                    : futClampToInt32(a);
    case kMid:
      return futClampToInt32((a + b) / 2);
    case kAbs:
      return futClampToInt32(a < 0 ? -a : a);
    case kMin:
      return futClampToInt32(a < b ? a : b);
    case kMax:
      return futClampToInt32(a > b ? a : b);
    case kIf:
      // Only a value above 0 picks b; 0 itself picks c.
      return futClampToInt32(a > 0 ? b : c);
    case kMod: {
      const double x = static_cast<double>(a), y = static_cast<double>(b), z = static_cast<double>(c);
      // The length of a three-part vector, not a remainder: 3, 4, 0 gives 5. The squares are
      // summed as doubles, which have room for them.
      return truncated(FUTsqrt(x * x + y * y + z * z));
    }
    case kAtan2:
      // The table function gives whole degrees, and the factor turns them into 16.16: 45 degrees
      // are stored as 2949120.
      return futClampToInt32(int64_t{FUTatan2(static_cast<int32_t>(b), static_cast<int32_t>(a))} * 65536);
    case kSin:
      return futClampToInt32(a * FUTsin(tenthsOf(static_cast<int32_t>(b))) / kUnitScale);
    case kCos:
      return futClampToInt32(a * FUTcos(tenthsOf(static_cast<int32_t>(b))) / kUnitScale);
    case kCosAtan2:
      // The angle is already in whole degrees here, so it is only multiplied up to tenths and must
      // not go through tenthsOf.
      return futClampToInt32(a * FUTcos(10 * FUTatan2(static_cast<int32_t>(c), static_cast<int32_t>(b))) / kUnitScale);
    case kSinAtan2:
      return futClampToInt32(a * FUTsin(10 * FUTatan2(static_cast<int32_t>(c), static_cast<int32_t>(b))) / kUnitScale);
    case kSqrt:
      // Zero and negative values come back unchanged, which keeps them away from the root.
      return a > 0 ? truncated(FUTsqrt(static_cast<double>(a))) : futClampToInt32(a);
    case kSumAngle:
      // Here a is a 16.16 angle while b and c are whole degrees: 0, 90, 45 gives 45 * 65536.
      return futClampToInt32(a + (b - c) * 65536);
    case kEllipse: {
      const double r = static_cast<double>(a) / static_cast<double>(b);
      const double e = static_cast<double>(a) * r / static_cast<double>(b);
      // Written as a negation so that it also catches the NaN of 0 / 0, besides a zero b and an a
      // larger than b. Otherwise the result is c * sqrt(1 - (a/b)^2): 1, 2, 10 gives the root of
      // 75, cut to 8.
      if (!(e <= 1.0)) return futClampToInt32(a);
      const double cc = static_cast<double>(c) * static_cast<double>(c);
      return truncated(FUTsqrt(cc - r * r * cc));
    }
    case kTan: {
      // Upright, the whole-degree cosine is 0: the value stays, as a
      // product by 0 does.
      const int64_t cosine = FUTcos(tenthsOf(static_cast<int32_t>(b)));
      if (cosine == 0) return futClampToInt32(a);
      // Sine and cosine carry the same scale, which cancels out, so there is no division by
      // kUnitScale.
      return futClampToInt32(a * FUTsin(tenthsOf(static_cast<int32_t>(b))) / cosine);
    }
    default:
      return futClampToInt32(a);
  }
}

}  // namespace

// Fills up to eight adjust values from a comma-separated list. An empty place counts as a given 0:
// "10800,,5400" yields 10800, 0, 5400 and a count of 3.
int16_t VMLParseAdj(const uint16_t *text, uint32_t length, VMLState *s) {
  VMLShapeState &st = s->shapeState;
  const uint32_t units = text ? UTwstrnlen(text, length) : 0;
  // Entries below the count are the shape's own, 0 included: a shapetype
  // fills only those it did not give.
  const uint32_t given = st.adjCount;
  uint32_t at = 0, i = 0;
  // The entry limit also ends the loop on text that is neither number nor comma, where the
  // position no longer moves.
  for (; i < kAdjustEntries && at < units; ++i) {
    at += VMLCountWhitespace(text + at, units - at);
    int32_t value = 0;
    uint32_t used = 0;
    if (at < units && UTXMLGetDecDWord(text + at, &value, &used) != 0) value = 0, used = 0;
    at += used;
    // If the shape gave two values and its shapetype lists three, only the third is stored and the
    // count rises to 3.
    if (i >= given) s->adjustValues[i] = value;
    at += VMLCountWhitespace(text + at, units - at);
    if (at < units && text[at] == ',') ++at;
  }
  if (i > st.adjCount) st.adjCount = static_cast<uint16_t>(i);
  return 0;
}

// Reads one operand and reports how far it got, leading spaces included. The return value is 0 on
// every path, and text that has run out leaves the operand at 0.
int16_t VMLEvalOperand(const uint16_t *text, uint32_t length, int32_t *value, uint32_t *charsRead, VMLState *s) {
  *value = 0;
  *charsRead = 0;
  if (!text) return 0;
  const uint32_t units = UTwstrnlen(text, length);
  const uint32_t at = VMLCountWhitespace(text, units);
  uint32_t used = 0;
  if (at < units && (text[at] == '#' || text[at] == '@')) {
    int32_t n = 0;
    UTXMLGetDecDWord(text + at + 1, &n, &used);
    ++used;
    // An index outside the filled entries reads 0, but its characters are still consumed, so the
    // next operand starts in the right place.
    if (text[at] == '#' && n >= 0 && static_cast<uint32_t>(n) < s->shapeState.adjCount &&
        static_cast<uint32_t>(n) < kAdjustEntries)
      *value = s->adjustValues[n];
    // Limited to results already stored, so a formula that names itself or a later one reads 0.
    if (text[at] == '@' && n >= 0 && static_cast<uint32_t>(n) < s->formulaCount) *value = s->formulaResults[n];
  } else if (at < units && (text[at] == '-' || (text[at] >= '0' && text[at] <= '9'))) {
    if (UTXMLGetDecDWord(text + at, value, &used) != 0) used = 0;
  } else if (at < units) {
    uint16_t name[kNameUnits];
    const uint32_t run = VMLCopyWord(text + at, units - at, isLetterOrDigit, 1, name, kNameUnits);
    uint32_t code = 0;
    // An unknown name reads 0 and no characters: the operands after it
    // meet the same name again.
    if (run && run < kNameUnits && UTXMLFindStringInMap(name, kNamedOperands, 16, &code) == 0) {
      *value = futClampToInt32(namedValue(code, s));
      used = run;
    } else {
      return 0;
    }
  }
  *charsRead = at + used;
  return 0;
}

// Finds the operator, reads three operands one after another and appends the result. With an
// adjust value of 5400, "sum #0 0 10800" computes 5400 + 0 - 10800 and stores -5400.
int16_t VMLEvalFormula(UTXMLReader *reader, VMLState *s) {
  const uint16_t *eqn = nullptr;
  uint32_t length = 0;
  if (UTXMLGetAttribute(reader, kVmlGroupVml, "eqn", &eqn, &length) != UTXML_OK || !eqn) return kVmlReadFailed;
  const uint32_t units = UTwstrnlen(eqn, length);
  uint32_t at = VMLCountWhitespace(eqn, units);
  uint16_t name[kNameUnits];
  const uint32_t run = VMLCopyWord(eqn + at, units - at, VMLIsKeywordChar, 0, name, kNameUnits);
  uint32_t op = 0;
  // An unknown operator stores no result and leaves the count as it was.
  if (run == 0 || run >= kNameUnits || UTXMLFindStringInMap(name, kOperators, 19, &op) != 0) return kVmlNotFound;
  // The results array holds 128: later formulas add none.
  if (s->formulaCount >= kMaxResults) return 0;
  at += run;
  int32_t operands[3] = {0, 0, 0};
  for (int32_t &operand : operands) {
    uint32_t used = 0;
    VMLEvalOperand(eqn + at, units - at, &operand, &used, s);
    at += used;
  }
  // Stored at the count before it is raised, so the position in this array is the number that
  // later formulas use after '@'.
  s->formulaResults[s->formulaCount] = apply(op, operands[0], operands[1], operands[2]);
  ++s->formulaCount;
  return 0;
}
