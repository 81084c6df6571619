// The values of a layout definition: its keyword maps, whose ids go to the
// host unchanged, the decimal numbers of constraints, rules and shapes, and
// the space-separated lists of the iteration attributes.
#include <cstring>

#include "fut_numbers.h"
#include "oa12_diagram_internal.h"

namespace {

// Digits kept of a number: past them nothing a 32-bit result shows changes.
constexpr uint32_t kSignificantDigits = 18;
// Powers of ten past these give 0 or saturate whatever the digits.
constexpr int64_t kExponentLimit = 100000;
// 2^31 is one more than the largest int32_t and exactly the size of the smallest, so a magnitude
// capped here still reaches -2147483648 once negated, while the positive side is left to the final
// clamp.
constexpr uint64_t kMagnitudeLimit = uint64_t{1} << 31;

// Strict byte order over unsigned characters. Equal names give false, and a name that is the start
// of another comes first because its closing zero is lower: "b" is before "bMarg".
constexpr bool Before(const char *a, const char *b) {
  for (;; ++a, ++b) {
    const auto x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
    if (x != y) return x < y;
    if (x == 0) return false;
  }
}
// Each neighbouring pair must be strictly ascending, so a duplicated name fails as well as a
// misplaced one.
template <size_t N>
constexpr bool SortedByName(const Oa12Keyword (&table)[N]) {
  for (size_t i = 1; i < N; ++i)
    if (!Before(table[i - 1].name, table[i].name)) return false;
  return true;
}

constexpr Oa12Keyword kAlgorithms[] = {{"composite", 1}, {"conn", 2}, {"cycle", 3}, {"hierChild", 4}, {"hierRoot", 5},
                                       {"lin", 6},       {"pyra", 7}, {"snake", 8}, {"sp", 9},        {"tx", 10}};
constexpr Oa12Keyword kVariables[] = {{"animLvl", 1},  {"animOne", 2},      {"bulEnabled", 3}, {"chMax", 4},
                                      {"chPref", 5},   {"dir", 6},          {"hierBranch", 7}, {"none", 0},
                                      {"orgChart", 8}, {"resizeHandles", 9}};
constexpr Oa12Keyword kFunctions[] = {{"cnt", 1},     {"depth", 2},  {"maxDepth", 3}, {"pos", 4},
                                      {"posEven", 5}, {"posOdd", 6}, {"revPos", 7},   {"var", 8}};
// The ids do not follow the table order: neq is 2 but stands last, because rows are placed by name
// and carry their id with them.
constexpr Oa12Keyword kOperators[] = {{"equ", 1}, {"gt", 3}, {"gte", 4}, {"lt", 5}, {"lte", 6}, {"neq", 2}};
constexpr Oa12Keyword kPointTypes[] = {{"all", 2},     {"asst", 3}, {"doc", 4},      {"node", 5},  {"nonAsst", 6},
                                       {"nonNorm", 7}, {"norm", 8}, {"parTrans", 9}, {"pres", 10}, {"sibTrans", 11}};
constexpr Oa12Keyword kHierBranch[] = {{"hang", 1}, {"init", 0}, {"l", 2}, {"r", 3}, {"std", 4}};
constexpr Oa12Keyword kAxes[] = {{"ancst", 1},      {"ancstOrSelf", 2}, {"ch", 3},   {"des", 4}, {"desOrSelf", 5},
                                 {"follow", 6},     {"followSib", 7},   {"none", 0}, {"par", 8}, {"preced", 9},
                                 {"precedSib", 10}, {"root", 11},       {"self", 12}};
// These three share their ids with the same names in kAxes (ch 3, des 4, self 12); a change in one
// table has to be made in the other to keep them equal.
constexpr Oa12Keyword kRelations[] = {{"ch", 3}, {"des", 4}, {"self", 12}};
// The parameter ids are 277 plus the name's position in byte order.
constexpr Oa12Keyword kParameters[] = {
    {"alignTx", 278},          {"ar", 279},
    {"autoTxRot", 280},        {"begPts", 281},
    {"begSty", 282},           {"bendPt", 283},
    {"bkPtFixedVal", 284},     {"bkpt", 285},
    {"chAlign", 286},          {"chDir", 287},
    {"connRout", 288},         {"contDir", 289},
    {"ctrShpMap", 290},        {"dim", 291},
    {"dstNode", 292},          {"endPts", 293},
    {"endSty", 294},           {"fallback", 295},
    {"flowDir", 296},          {"grDir", 297},
    {"hierAlign", 298},        {"horzAlign", 299},
    {"linDir", 300},           {"lnSpAfChP", 301},
    {"lnSpAfParP", 302},       {"lnSpCh", 303},
    {"lnSpPar", 304},          {"nodeHorzAlign", 305},
    {"nodeVertAlign", 306},    {"off", 307},
    {"parTxLTRAlign", 308},    {"parTxRTLAlign", 309},
    {"pyraAcctBkgdNode", 310}, {"pyraAcctPos", 311},
    {"pyraAcctTxMar", 312},    {"pyraAcctTxNode", 313},
    {"pyraLvlNode", 314},      {"rotPath", 315},
    {"rtShortDist", 316},      {"secChAlign", 317},
    {"secLinDir", 318},        {"shpTxLTRAlignCh", 319},
    {"shpTxRTLAlignCh", 320},  {"spanAng", 321},
    {"srcNode", 322},          {"stAng", 323},
    {"stBulletLvl", 324},      {"stElem", 325},
    {"txAnchorHorz", 326},     {"txAnchorHorzCh", 327},
    {"txAnchorVert", 328},     {"txAnchorVertCh", 329},
    {"txBlDir", 330},          {"txDir", 331},
    {"vertAlign", 332},
};
// Numbered alphabetically without regard to case from alignOff (1) to tOff
// (34), then w, wArH, wOff and the user types; in byte order bMarg and bOff
// come before begMarg.
constexpr Oa12Keyword kConstraintTypes[] = {
    {"alignOff", 1}, {"b", 2},          {"bMarg", 6},   {"bOff", 7},       {"begMarg", 3},     {"begPad", 4},
    {"bendDist", 5}, {"connDist", 8},   {"ctrX", 9},    {"ctrXOff", 10},   {"ctrY", 11},       {"ctrYOff", 12},
    {"diam", 13},    {"endMarg", 14},   {"endPad", 15}, {"h", 16},         {"hArH", 17},       {"hOff", 18},
    {"l", 19},       {"lMarg", 20},     {"lOff", 21},   {"none", 0},       {"primFontSz", 22}, {"pyraAcctRatio", 23},
    {"r", 24},       {"rMarg", 25},     {"rOff", 26},   {"secFontSz", 27}, {"secSibSp", 28},   {"sibSp", 29},
    {"sp", 30},      {"stemThick", 31}, {"t", 32},      {"tMarg", 33},     {"tOff", 34},       {"userA", 38},
    {"userB", 39},   {"userC", 40},     {"userD", 41},  {"userE", 42},     {"userF", 43},      {"userG", 44},
    {"userH", 45},   {"userI", 46},     {"userJ", 47},  {"userK", 48},     {"userL", 49},      {"userM", 50},
    {"userN", 51},   {"userO", 52},     {"userP", 53},  {"userQ", 54},     {"userR", 55},      {"userS", 56},
    {"userT", 57},   {"userU", 58},     {"userV", 59},  {"userW", 60},     {"userX", 61},      {"userY", 62},
    {"userZ", 63},   {"w", 35},         {"wArH", 36},   {"wOff", 37},
};

static_assert(SortedByName(kAlgorithms) && SortedByName(kVariables) && SortedByName(kFunctions) &&
                  SortedByName(kOperators) && SortedByName(kPointTypes) && SortedByName(kHierBranch) &&
                  SortedByName(kAxes) && SortedByName(kRelations) && SortedByName(kParameters) &&
                  SortedByName(kConstraintTypes),
              "keyword maps are looked up by name in byte order");
// A row added to or removed from either of these two tables needs its count changed here too.
static_assert(sizeof kParameters / sizeof kParameters[0] == 55 &&
                  sizeof kConstraintTypes / sizeof kConstraintTypes[0] == 64,
              "every parameter and constraint type");

// The length comes from the array type, so the map always covers the whole table.
template <size_t N>
constexpr Oa12DiagramKeywords Map(const Oa12Keyword (&table)[N]) {
  return {table, N};
}

bool IsDigit(uint16_t u) {
  return u >= '0' && u <= '9';
}

// Holds up to n = 19, as 10^19 still fits in 64 bits; 20 would wrap. Both callers check the
// exponent before they call.
uint64_t PowerOfTen(uint32_t n) {
  uint64_t p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

}  // namespace

const Oa12DiagramKeywords oa12DiagramAlgorithms = Map(kAlgorithms);
const Oa12DiagramKeywords oa12DiagramVariables = Map(kVariables);
const Oa12DiagramKeywords oa12DiagramFunctions = Map(kFunctions);
const Oa12DiagramKeywords oa12DiagramOperators = Map(kOperators);
const Oa12DiagramKeywords oa12DiagramPointTypes = Map(kPointTypes);
const Oa12DiagramKeywords oa12DiagramHierBranch = Map(kHierBranch);
const Oa12DiagramKeywords oa12DiagramAxes = Map(kAxes);
const Oa12DiagramKeywords oa12DiagramRelations = Map(kRelations);
const Oa12DiagramKeywords oa12DiagramParameters = Map(kParameters);
const Oa12DiagramKeywords oa12DiagramConstraintTypes = Map(kConstraintTypes);

// The number is digits times ten to the exponent, with the sign kept apart. "-12.50" gives 1250
// with exponent -2, and "1.5E3" gives 15 with exponent -1 + 3 = 2. Reading stops at the first unit
// that does not fit; the rest is ignored, and a leading "+" is not taken.
Oa12DiagramDecimal oa12ParseDiagramDecimal(const Oa12Text &text) {
  Oa12DiagramDecimal d;
  uint32_t i = 0, kept = 0;
  int64_t exponent = 0;
  // Past the end this gives 0, which is neither a digit nor a sign, so the scans below stop there
  // without checking the length themselves.
  const auto at = [&](uint32_t k) -> uint16_t { return k < text.length ? text.units[k] : 0; };
  // A digit joins the significant ones while there is room; one that does
  // not fit counts only for its place.
  const auto digit = [&](uint16_t u, bool fraction) {
    // Leading zeros use none of the 18 places, but after the point they still move the exponent:
    // in "0.05" the zero makes it -1 and the 5 makes it -2, leaving 5 with exponent -2.
    if (d.digits == 0 && u == '0') {
      if (fraction) --exponent;
      return;
    }
    if (kept < kSignificantDigits) {
      d.digits = d.digits * 10 + (u - '0');
      ++kept;
      if (fraction) --exponent;
    } else if (!fraction) {
      // A 20-digit whole number keeps its first 18 digits and ends with exponent 2. A fraction
      // digit that finds no room changes nothing.
      ++exponent;
    }
  };
  if (at(i) == '-') {
    d.negative = true;
    ++i;
  }
  for (; IsDigit(at(i)); ++i) digit(at(i), false);
  if (at(i) == '.')
    for (++i; IsDigit(at(i)); ++i) digit(at(i), true);
  if (at(i) == 'E' || at(i) == 'e') {
    ++i;
    const bool down = at(i) == '-';
    if (down) ++i;
    int64_t power = 0;
    for (; IsDigit(at(i)); ++i) {
      power = power * 10 + (at(i) - '0');
      // Capping inside the loop keeps an exponent of any written length from overflowing power.
      if (power > kExponentLimit) power = kExponentLimit;
    }
    exponent += down ? -power : power;
  }
  // Digit places and the written exponent add up in 64 bits, so the sum is brought into -200000 to
  // 200000 before it is narrowed.
  d.exponent = static_cast<int32_t>(exponent < -2 * kExponentLimit  ? -2 * kExponentLimit
                                    : exponent > 2 * kExponentLimit ? 2 * kExponentLimit
                                                                    : exponent);
  return d;
}

// Gives the value times ten to the power, cut toward zero and saturated to 32 bits. With power 4,
// "1.5" is 15 with exponent -1, so e is 3 and the result 15000; "0.00019" is 19 with exponent -5,
// so e is -1 and the result 1.
int32_t oa12ScaleDiagramDecimal(const Oa12DiagramDecimal &value, int32_t power) {
  if (value.digits == 0) return 0;
  const int64_t e = static_cast<int64_t>(value.exponent) + power;
  uint64_t magnitude = value.digits;
  if (e >= 0) {
    // Stopping at 2^31 means that each multiplication starts below it and cannot overflow 64 bits.
    // It also limits the loop to ten steps, however large e is.
    for (int64_t k = 0; k < e && magnitude < kMagnitudeLimit; ++k) magnitude *= 10;
  } else {
    // Kept digits are below 10^18, so dividing by more than 10^19 gives 0 anyway; the test also
    // keeps PowerOfTen within its range.
    magnitude = -e > 19 ? 0 : magnitude / PowerOfTen(static_cast<uint32_t>(-e));
  }
  const int64_t limited = static_cast<int64_t>(magnitude < kMagnitudeLimit ? magnitude : kMagnitudeLimit);
  return futClampToInt32(value.negative ? -limited : limited);
}

// ReadAdjust uses this to pick the scale. "3.00" is 300 with exponent -2 and divides by 100, so it
// is whole; "2.50" is 250, leaves 50, and is not.
bool oa12DiagramDecimalIsWhole(const Oa12DiagramDecimal &value) {
  if (value.digits == 0 || value.exponent >= 0) return true;
  // The digits are below 10^19: a larger power of ten cannot divide them.
  return value.exponent >= -19 && value.digits % PowerOfTen(static_cast<uint32_t>(-value.exponent)) == 0;
}

// Takes an optional "-" and the digits after it, up to the first other unit: "2.7" gives 2, and an
// empty text or a lone "-" gives 0.
int32_t oa12DiagramInteger(const Oa12Text &text) {
  uint32_t i = text.length > 0 && text.units[0] == '-' ? 1 : 0;
  const bool negative = i == 1;
  int64_t v = 0;
  for (; i < text.length && IsDigit(text.units[i]); ++i) {
    v = v * 10 + (text.units[i] - '0');
    // The cap is applied after every digit, so v never grows past about ten times 2^31, whatever
    // the length of the text.
    if (v > static_cast<int64_t>(kMagnitudeLimit)) v = kMagnitudeLimit;
  }
  return futClampToInt32(negative ? -v : v);
}

// Appends one 32-bit value for each item to what the list already holds. If an append fails, its
// code is returned and the items added before it stay in the list, so the caller still has to free
// it.
int16_t oa12ParseDiagramList(Oa12Array *list, const Oa12Text &value, Oa12DiagramItems kind,
                             const Oa12DiagramKeywords *map) {
  // A missing list, text or keyword map counts as nothing to read, not as an error.
  if (list == nullptr || value.units == nullptr || (kind == Oa12DiagramItems::Keyword && map == nullptr)) return 0;
  uint32_t i = 0;
  for (;;) {
    while (i < value.length && value.units[i] == ' ') ++i;
    // Runs of spaces, also at either end, make no items: " 1  2 " gives two, and an empty text
    // gives none.
    if (i == value.length) return 0;
    const uint32_t start = i;
    while (i < value.length && value.units[i] != ' ') ++i;
    const Oa12Text item{value.units + start, i - start};
    void *element = nullptr;
    const int16_t added = oa12AppendDiagramElement(list, sizeof(int32_t), &element, nullptr);
    if (added != 0) return added;
    int32_t v = 0;
    switch (kind) {
      case Oa12DiagramItems::Number:
        v = oa12DiagramInteger(item);
        break;
      case Oa12DiagramItems::Boolean:
        v = Oa12IsTrue(item) ? 1 : 0;
        break;
      case Oa12DiagramItems::Keyword:
        v = static_cast<int32_t>(map->find(item));
        break;
    }
    // The element comes as an untyped pointer into the list, so the value is copied in as bytes.
    std::memcpy(element, &v, sizeof v);
  }
}

// The items are plain integers that own nothing, so only the array itself has to be released.
extern "C" void Oa12DestroyDiagramIntList(Oa12Array *list) {
  FUTArrayFree(list);
}
