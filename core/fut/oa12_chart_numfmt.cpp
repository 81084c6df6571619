// Number-format codes of chart data turned into host number-format objects:
// literal runs, numbered tokens, colours, scale factors and currency text, one
// object per section, with a conditional wrapper naming the sections.
//
// The code is walked twice by the same walker: the first walk only finds the
// sections and their conditions, the second sends the objects. Because both
// walks consume the code alike (quotes, escapes, brackets, fixed-width
// keywords), they always agree on where a section ends, and every object that
// is begun is also ended.
#include <algorithm>
#include <cstring>

#include "oa12_chart_internal.h"

namespace {

constexpr uint32_t kMaxSections = 16;
constexpr uint32_t kLiteralUnits = 2048;

// Tokens sent with HostPutSpecialChar.
enum : uint32_t {
  kZero = 256,
  kDigit = 257,
  kSpaceDigit = 258,
  kPoint = 259,
  kPercent = 260,
  kText = 261,
  kFill = 263,
  kThousands = 266,
  kExponent = 267,
  kGeneral = 269,
  kFraction1 = 273,
  kFraction2 = 274,
  kFraction3 = 275,
  kHalves = 276,
  kQuarters = 277,
  kEighths = 278,
  kSixteenths = 279,
  kTenths = 280,
  kHundredths = 281,
  kDayShort = 288,
  kDay2 = 289,
  kDay1 = 290,
  kMonth2 = 291,
  kMonth1 = 292,
  kMonthLong = 293,
  kMonthShort = 294,
  kYear4 = 295,
  kYear2 = 296,
  kHour2 = 297,
  kHour1 = 298,
  kMinute2 = 299,
  kMinute1 = 300,
  kSecond2 = 301,
  kSecond1 = 302,
  kAmPm = 303,
  kNoAmPm = 306,
  kDayLong = 307,
  kMonthLetter = 314,
  kElapsedHours = 316,
  kElapsedMinutes = 317,
};

// Condition operators of a section.
enum : uint16_t {
  kLess = 1,
  kGreater = 2,
  kEqual = 3,
  kLessEqual = 4,
  kGreaterEqual = 5,
  kNotEqual = 6,
  kNone = 7,
  kOtherwise = 8
};

constexpr uint32_t kReferenceSection = 128;
constexpr uint32_t kReferenceScale = 225;

struct Section {
  uint16_t op = kNone;
  int32_t value = 0;
  uint32_t id = 0;
  uint32_t flag = 0;
};

uint16_t lower(uint16_t u) {
  return u >= 'A' && u <= 'Z' ? u + ('a' - 'A') : u;
}
uint16_t upper(uint16_t u) {
  return u >= 'a' && u <= 'z' ? u - ('a' - 'A') : u;
}

class Converter {
 public:
  Converter(uint32_t length, const uint16_t *code, Oa12Context *context, HostFunctionTable *host)
      : code_(code), length_(length), context_(context), host_(host) {}
  uint32_t convert();

 private:
  // The unit at i, 0 past the end: every look-ahead goes through here.
  uint16_t at(uint32_t i) const { return i < length_ ? code_[i] : 0; }
  uint32_t advance(uint32_t i, uint32_t n) const {
    return static_cast<uint32_t>(std::min<uint64_t>(uint64_t(i) + n, length_));
  }
  bool is(uint32_t i, const char *pattern) const {
    for (uint32_t k = 0; pattern[k]; ++k)
      if (at(i + k) != static_cast<unsigned char>(pattern[k])) return false;
    return true;
  }

  // What the walks send; nothing while only finding the sections.
  void flush();
  void literal(uint16_t u);
  void token(uint32_t t);
  void colour(uint32_t c);
  void begin();
  void endSection();

  void walk();
  uint32_t walkSection(uint32_t pos, bool *more);
  uint32_t unit(uint32_t pos, bool *sectionEnds, bool *codeEnds);
  uint32_t bracket(uint32_t pos);
  uint32_t condition(uint32_t pos);
  uint32_t currency(uint32_t pos);
  uint32_t keyword(uint32_t pos);
  uint32_t comma(uint32_t pos);
  uint32_t letterM(uint32_t pos);
  uint32_t letterH(uint32_t pos);
  void defaults();

  const uint16_t *code_;
  uint32_t length_;
  Oa12Context *context_;
  HostFunctionTable *host_;

  bool sending_ = false;
  Section sections_[kMaxSections];
  uint32_t sectionCount_ = 0;
  uint32_t section_ = 0;
  bool conditionSeen_ = false;
  bool wrapper_ = false;
  uint32_t result_ = OA12_CHART_NONE;
  bool begun_ = false;
  bool afterHours_ = false;
  bool noAmPm_ = true;
  uint16_t pending_[kLiteralUnits];
  uint32_t pendingCount_ = 0;
};

void Converter::flush() {
  if (sending_ && pendingCount_ > 0)
    host_->HostPutChars(pending_, pendingCount_, HOST_CHARSET_UTF16, context_->hostWord1, context_->hostWord2);
  pendingCount_ = 0;
}

void Converter::literal(uint16_t u) {
  if (pendingCount_ == kLiteralUnits) flush();
  pending_[pendingCount_++] = u;
}

void Converter::token(uint32_t t) {
  flush();
  if (sending_) host_->HostPutSpecialChar(t, context_->hostWord1, context_->hostWord2);
}

void Converter::colour(uint32_t c) {
  flush();
  if (sending_) host_->HostSetColor(0, c, context_->hostWord1, context_->hostWord2);
}

// The object of the current section, begun once, before the first thing the
// section sends.
void Converter::begin() {
  if (begun_) return;
  begun_ = true;
  if (!sending_) return;
  flush();
  uint32_t id = wrapper_ ? sections_[section_].id : context_->nextObjectId++;
  if (!wrapper_) result_ = id;
  host_->HostBeginRecord(OA12_NUMBER_FORMAT_OBJECT, id, nullptr, context_->hostWord1, context_->hostWord2);
}

void Converter::endSection() {
  begin();
  if (noAmPm_) token(kNoAmPm);
  flush();
  if (sending_)
    host_->HostEndRecord(OA12_NUMBER_FORMAT_OBJECT, OA12_CHART_NONE, context_->hostWord1, context_->hostWord2);
  begun_ = false;
}

// A condition bracket from its "[": the first one of a section sets the
// section's operator and value (digits only, saturated); later ones are
// passed over. Returns the position after its "]".
uint32_t Converter::condition(uint32_t pos) {
  uint16_t op = kNone;
  int64_t magnitude = 0;
  bool negative = false;
  uint32_t i = pos + 1;
  for (; i < length_ && at(i) != ']'; ++i) {
    const uint16_t u = at(i);
    if (u == '-') {
      negative = !negative;
    } else if (u >= '0' && u <= '9') {
      magnitude = std::min<int64_t>(magnitude * 10 + (u - '0'), int64_t(INT32_MAX) + 1);
    } else if (u == '<') {
      op = at(i + 1) == '=' ? kLessEqual : at(i + 1) == '>' ? kNotEqual : kLess;
      if (op != kLess) ++i;
    } else if (u == '=') {
      op = kEqual;
    } else if (u == '>') {
      op = at(i + 1) == '=' ? kGreaterEqual : kGreater;
      if (op != kGreater) ++i;
    }
  }
  if (!sending_ && !conditionSeen_ && section_ < kMaxSections) {
    conditionSeen_ = true;
    sections_[section_].op = op;
    const int64_t v = negative ? -magnitude : magnitude;
    sections_[section_].value = static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
  }
  return advance(i, 1);
}

// "[$" currency text: the characters up to "-" or "]" go to the host's
// character buffer (or, without one, into the literal); the locale after "-"
// is never sent. Returns the position after the bracket's "]".
uint32_t Converter::currency(uint32_t pos) {
  begin();
  flush();
  uint32_t end = pos + 2;
  while (end < length_ && at(end) != '-' && at(end) != ']') ++end;
  const uint32_t count = end - (pos + 2);
  if (sending_) {
    uint16_t *buffer = nullptr;
    host_->HostGetCharBuffer(&buffer, length_, context_->hostWord1, context_->hostWord2);
    if (buffer) {
      if (count) std::memcpy(buffer, code_ + pos + 2, count * sizeof(uint16_t));
      host_->HostPutCharBuffer(count, HOST_CHARSET_UTF16, context_->hostWord1, context_->hostWord2);
    } else {
      host_->HostSlot24(kOa12ChartNoCharBuffer, context_->hostWord1, context_->hostWord2);
      for (uint32_t i = pos + 2; i < end; ++i) literal(at(i));
    }
  }
  while (end < length_ && at(end) != ']') ++end;
  return advance(end, 1);
}

// A colour keyword after "[", by its first letter as written (upper case).
// Any other bracket leaves its content to the token table.
uint32_t Converter::keyword(uint32_t pos) {
  switch (at(pos + 1)) {
    case 'B':
      if (upper(at(pos + 3)) == 'U') {
        colour(0x02FF0000u);
        return advance(pos, 5);
      }
      colour(0x02000000u);
      return advance(pos, 6);
    case 'C': {
      if (upper(at(pos + 2)) == 'Y') {
        colour(0x02FFFF00u);
        return advance(pos, 5);
      }
      uint32_t i = pos + 6;
      while (i < length_ && at(i) != ']') ++i;
      return advance(i, 1);
    }
    case 'G':
      colour(0x0200FF00u);
      return advance(pos, 6);
    case 'M':
      if (upper(at(pos + 2)) != 'A') break;
      colour(0x02FF00FFu);
      return advance(pos, 8);
    case 'R':
      colour(0x020000FFu);
      return advance(pos, 4);
    case 'W':
      colour(0x02FFFFFFu);
      return advance(pos, 6);
    case 'Y':
      colour(0x0200FFFFu);
      return advance(pos, 7);
    default:
      break;
  }
  return advance(pos, 1);
}

uint32_t Converter::bracket(uint32_t pos) {
  const uint16_t next = at(pos + 1);
  if (next == '<' || next == '=' || next == '>') return condition(pos);
  begin();
  if (next == '$') return currency(pos);
  return keyword(pos);
}

// A run of commas: a thousands separator inside a number, a scale of 1/1000
// per comma at the end of a section.
uint32_t Converter::comma(uint32_t pos) {
  uint32_t end = pos;
  while (at(end) == ',' && end < length_) ++end;
  const uint16_t after = at(end);
  afterHours_ = false;
  if (after != ';' && after != 0) {
    token(kThousands);
    return end;
  }
  double scale = 1.0;
  for (uint32_t i = pos; i < end; ++i) scale *= 0.001;
  flush();
  if (sending_) {
    host_->HostPutReference(kReferenceScale, 0, 0, 0, context_->hostWord1, context_->hostWord2);
    host_->HostPutNumber(OA12_CHART_NUMBER_DOUBLE, 0, &scale, context_->hostWord1, context_->hostWord2);
  }
  return end;
}

// Hours: "h", "hh", elapsed "[h]" and "[hh]", in either case.
uint32_t Converter::letterH(uint32_t pos) {
  afterHours_ = true;
  const bool two = lower(at(pos + 1)) == 'h';
  const uint32_t width = two ? 2 : 1;
  if (at(pos + width) == ']') {
    noAmPm_ = true;
    token(kElapsedHours);
    token(two ? kHour2 : kHour1);
    return advance(pos, width + 1);
  }
  token(two ? kHour2 : kHour1);
  return advance(pos, width);
}

// Minutes or month, for "m" and "M" alike.
uint32_t Converter::letterM(uint32_t pos) {
  uint32_t run = 1;
  while (run < 5 && lower(at(pos + run)) == 'm') ++run;
  if (run == 5) {
    token(kMonthLetter);
    return advance(pos, 5);
  }
  if (run <= 2 && at(pos + run) == ']') {
    // Elapsed minutes, "[m]" and "[mm]": the "]" is left to the token table.
    token(kElapsedMinutes);
    return advance(pos, run);
  }
  const auto timeFollows = [&](uint32_t i) { return lower(at(i)) == 's' || lower(at(i)) == 'h'; };
  if (run >= 2) {
    if (afterHours_ || timeFollows(pos + 3)) {
      token(kMinute2);
      return advance(pos, 2);
    }
    if (run >= 4) {
      token(kMonthLong);
      return advance(pos, 4);
    }
    token(run == 3 ? kMonthShort : kMonth2);
    return advance(pos, run);
  }
  token(afterHours_ || timeFollows(pos + 2) ? kMinute1 : kMonth1);
  return advance(pos, 1);
}

// One element of a section from pos; returns the position after it.
uint32_t Converter::unit(uint32_t pos, bool *sectionEnds, bool *codeEnds) {
  const uint16_t u = at(pos);
  if (u == ';') {
    *sectionEnds = true;
    return pos + 1;
  }
  if (u == '[') return bracket(pos);
  begin();
  const auto tokenAt = [&](uint32_t t, uint32_t width, bool clearsHours) {
    if (clearsHours) afterHours_ = false;
    token(t);
    return advance(pos, width);
  };
  switch (u) {
    case '0':
      return tokenAt(kZero, 1, true);
    case '#':
      return tokenAt(kDigit, 1, true);
    case '.':
      return tokenAt(kPoint, 1, true);
    case '%':
      return tokenAt(kPercent, 1, true);
    case '@':
      return tokenAt(kText, 1, false);
    case '*':
      token(kFill);
      if (pos + 1 < length_) literal(at(pos + 1));
      return advance(pos, 2);
    case ',':
      return comma(pos);
    case 'E':
      return tokenAt(kExponent, at(pos + 1) == '+' || at(pos + 1) == '-' ? 2 : 1, true);
    case 'e':
      return tokenAt(kYear4, 1, true);
    case 'G':
      return tokenAt(kGeneral, 7, false);
    case '?':
      if (is(pos, "\?\?\?/\?\?\?")) return tokenAt(kFraction3, 7, true);
      if (is(pos, "\?\?/100")) return tokenAt(kHundredths, 6, true);
      if (is(pos, "\?\?/16")) return tokenAt(kSixteenths, 5, true);
      if (is(pos, "\?\?/\?\?")) return tokenAt(kFraction2, 5, true);
      if (is(pos, "?/10")) return tokenAt(kTenths, 4, true);
      if (is(pos, "?/2")) return tokenAt(kHalves, 3, true);
      if (is(pos, "?/4")) return tokenAt(kQuarters, 3, true);
      if (is(pos, "?/8")) return tokenAt(kEighths, 3, true);
      if (is(pos, "?/?")) return tokenAt(kFraction1, 3, true);
      return tokenAt(kSpaceDigit, 1, true);
    case 'd':
    case 'D': {
      if (is(pos + 1, "BNum")) {
        afterHours_ = false;
        return advance(pos, 5);
      }
      uint32_t run = 1;
      while (run < 4 && lower(at(pos + run)) == 'd') ++run;
      const uint32_t tokens[] = {0, kDay1, kDay2, kDayShort, kDayLong};
      return tokenAt(tokens[run], run, true);
    }
    case 'a':
    case 'A':
      if (at(pos + 1) == u && at(pos + 2) == u)
        return tokenAt(at(pos + 3) == u ? kDayLong : kDayShort, at(pos + 3) == u ? 4 : 3, false);
      if (lower(at(pos + 1)) == 'm' || at(pos + 1) == '/') {
        noAmPm_ = false;
        return tokenAt(kAmPm, at(pos + 1) == '/' ? 3 : 5, false);
      }
      // Not a date or time element: the rest of the code is dropped.
      *codeEnds = true;
      return length_;
    case 'y':
    case 'Y':
      if (lower(at(pos + 2)) == 'y') return tokenAt(kYear4, 4, true);
      return tokenAt(kYear2, 2, true);
    case 'r':
      if (at(pos + 1) == 'r') return tokenAt(kYear4, 2, true);
      afterHours_ = false;
      return pos + 1;
    case 'g':
      afterHours_ = false;
      return pos + 1;
    case 'h':
    case 'H':
      return letterH(pos);
    case 'm':
    case 'M':
      return letterM(pos);
    case 's':
    case 'S':
      return tokenAt(lower(at(pos + 1)) == 's' ? kSecond2 : kSecond1, lower(at(pos + 1)) == 's' ? 2 : 1, true);
    case ' ':
    case '$':
    case '(':
    case ')':
    case '+':
    case '-':
    case '/':
    case ':':
      literal(u);
      return pos + 1;
    case '\\':
      if (pos + 1 < length_) literal(at(pos + 1));
      return advance(pos, 2);
    case '"': {
      uint32_t i = pos + 1;
      for (; i < length_ && at(i) != '"'; ++i) literal(at(i) == '\\' ? 0x00A5 : at(i));
      return advance(i, 1);
    }
    case '_':
      return advance(pos, 2);
    default:
      return pos + 1;
  }
}

// One section from pos; *more tells whether a ";" ended it.
uint32_t Converter::walkSection(uint32_t pos, bool *more) {
  conditionSeen_ = false;
  bool sectionEnds = false, codeEnds = false;
  while (pos < length_ && !sectionEnds && !codeEnds) pos = unit(pos, &sectionEnds, &codeEnds);
  endSection();
  *more = sectionEnds;
  return pos;
}

void Converter::walk() {
  uint32_t pos = 0;
  afterHours_ = false;
  noAmPm_ = true;
  pendingCount_ = 0;
  const uint32_t sections = sending_ ? sectionCount_ : kMaxSections;
  for (section_ = 0; section_ < sections; ++section_) {
    bool more = false;
    pos = walkSection(pos, &more);
    if (!sending_) sectionCount_ = section_ + 1;
    if (!more && !sending_) break;
    while (at(pos) == ' ' && pos < length_) ++pos;
  }
}

// Operators of the sections without a condition, and the flag of each.
void Converter::defaults() {
  const uint32_t n = sectionCount_;
  for (uint32_t i = 0; i < n; ++i) {
    Section &s = sections_[i];
    if (s.op != kNone) continue;
    if (n == 2) s.op = i == 0 ? kGreaterEqual : kOtherwise;
    if (n >= 3) s.op = i == 0 ? kGreater : i == 1 ? kLess : kOtherwise;
  }
  for (uint32_t i = 0; i < n; ++i) {
    Section &s = sections_[i];
    switch (s.op) {
      case kGreater:
      case kGreaterEqual:
      case kNotEqual:
        s.flag = 1;
        break;
      case kLessEqual:
        s.flag = s.value >= 0;
        break;
      case kLess:
        s.flag = s.value > 0;
        break;
      case kOtherwise:
        if (i == 1) {
          const Section &f = sections_[0];
          s.flag = f.op == kEqual || ((f.op == kGreater || f.op == kGreaterEqual) && f.value > 0);
        } else {
          s.flag = i < 3;
        }
        break;
      default:
        s.flag = 0;
        break;
    }
  }
}

uint32_t Converter::convert() {
  if (length_ == 0 || !code_) return OA12_CHART_NONE;
  walk();
  defaults();
  wrapper_ = sectionCount_ > 1 || sections_[0].op != kNone;
  sending_ = true;
  if (wrapper_) {
    result_ = context_->nextObjectId++;
    host_->HostBeginRecord(OA12_NUMBER_FORMAT_OBJECT, result_, nullptr, context_->hostWord1, context_->hostWord2);
    for (uint32_t i = 0; i < sectionCount_; ++i) {
      Section &s = sections_[i];
      s.id = context_->nextObjectId++;
      host_->HostPutReference(kReferenceSection, s.op, s.flag, s.id, context_->hostWord1, context_->hostWord2);
      host_->HostPutNumber(0, 0, &s.value, context_->hostWord1, context_->hostWord2);
    }
    host_->HostEndRecord(OA12_NUMBER_FORMAT_OBJECT, OA12_CHART_NONE, context_->hostWord1, context_->hostWord2);
  }
  walk();
  return result_;
}

}  // namespace

uint32_t Oa12ChartDefineNumberFormat(uint32_t length, const uint16_t *code, Oa12Context *context,
                                     HostFunctionTable *host) {
  if (!context || !host) return OA12_CHART_NONE;
  Converter converter(length, code, context, host);
  return converter.convert();
}
