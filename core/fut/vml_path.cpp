// VML paths: the path attribute of a shape or shapetype, one- and two-letter
// commands with integer operands (or "@n", formula results) in the
// element's coordinate space, sent as path drawing records. The points of a
// path lie on the point list above those of the elements around it, which
// stay as they were.
#include "fut_numbers.h"
#include "vml_internal.h"

namespace {

// Turns a shape's path text into a stream of host drawing records: path begin, segments, lines and
// arcs, path end, then the paint requests. VMLParsePath hands the shared VMLState to a PathReader,
// whose run loop takes one letter at a time, has command carry it out, then reduces the points
// held to the current one. Numbers reach the point list through VMLParsePathPoint, which calls
// VMLParsePathOperand for x and then for y, and the drawing methods read them back from that list.
// The path text, formula results and shape state must therefore be in place before VMLParsePath is
// called.
constexpr uint32_t kDrawMoveTo = 818;
constexpr uint32_t kDrawPathBegin = 778;
constexpr uint32_t kDrawPathEnd = 779;
constexpr uint32_t kDrawPaint = 781;
constexpr uint32_t kDrawClose = 780;
constexpr uint32_t kDrawSegmentBegin = 775;
constexpr uint32_t kDrawSegmentEnd = 776;
constexpr uint32_t kDrawArcTo = 768;
constexpr uint32_t kDrawArcToClockwise = 799;
constexpr uint32_t kSegmentPolyline = 2;
constexpr uint32_t kSegmentCurve = 3;
constexpr uint32_t kPaintFill = 2;
constexpr uint32_t kPaintStroke = 1;

// Path flags while the text is read.
constexpr uint32_t kFirstCommand = 1;
// Set while a path begin record is still owed. It goes out just before the next command, so text
// without a single letter sends no records.
constexpr uint32_t kBeginPending = 2;
constexpr uint32_t kEndPending = 4;

bool isLetter(uint16_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

uint16_t upper(uint16_t c) {
  return c >= 'a' && c <= 'z' ? static_cast<uint16_t>(c - 'a' + 'A') : c;
}

// Adds in 64 bits before clamping, since a plain int32_t sum of two large coordinates could
// overflow.
VMLPoint sum(const VMLPoint &a, const VMLPoint &b) {
  return VMLPoint{futClampToInt32(int64_t{a.x} + b.x), futClampToInt32(int64_t{a.y} + b.y)};
}

// Owns the point list from slot base_ upward while it runs. Between commands that part holds at
// most one point, the current one, at base_. pointCount must not drop below base_, or the unsigned
// held() would wrap.
class PathReader {
 public:
  explicit PathReader(VMLState *s) : s_(s), base_(s->pointCount), text_(s->pathBuffer), length_(s->pathBufferLength) {}

  void run() {
    uint32_t flags = kFirstCommand | kBeginPending;
    for (;;) {
      while (at_ < length_ && text_[at_] && !isLetter(text_[at_])) ++at_;
      // A zero unit ends the text just as length_ does; both give letter 0.
      const uint16_t letter = at_ < length_ && text_[at_] ? upper(text_[at_]) : 0;
      if (!letter) flags |= kEndPending;
      // An "e" only sets kEndPending; the end is carried out here, at the next letter or at the
      // end of the text. Both causes share the one flag, so a closing "e" gives one end record,
      // not two.
      if (flags & kEndPending) {
        // Nothing was drawn since the last path ended.
        if (flags & kBeginPending) break;
        flags &= ~kEndPending;
        put(kDrawPathEnd);
        if (requests_ & kPaintFill) paint(kPaintFill);
        if (requests_ & kPaintStroke) paint(kPaintStroke);
        if (letter) flags |= kBeginPending;
      }
      if (!letter) break;
      if (flags & kBeginPending) {
        flags &= ~kBeginPending;
        begin();
      }
      ++at_;
      const bool keepsNoPoint = command(letter, &flags);
      // The commands ae and al have emptied the list and cleared kFirstCommand themselves, so the
      // steps below are not for them.
      if (keepsNoPoint) continue;
      flags &= ~kFirstCommand;
      // The last point becomes the current one for the next command: after "m0,0l10,0,10,10" the
      // list held three points and keeps only (10,10), now in slot 0.
      if (held() > 1) {
        list()[0] = list()[held() - 1];
        s_->pointCount = base_ + 1;
      }
    }
    s_->pointCount = base_;
  }

 private:
  // Worked out from pointList at every call, so no address is kept while readPoints adds points.
  VMLPoint *list() { return s_->pointList + base_; }
  uint32_t held() const { return s_->pointCount - base_; }
  VMLPoint current() { return held() ? list()[held() - 1] : VMLPoint{0, 0}; }

  void put(uint32_t number, uint32_t length = 0, const void *payload = nullptr) {
    s_->hostTable.HostPutDrawingRecord(number, length, payload, s_->hostWord1, s_->hostWord2);
  }
  void paint(uint32_t word) { put(kDrawPaint, sizeof word, &word); }

  void begin() {
    const int32_t *r = s_->shapeState.coordRect;
    const uint32_t record[6] = {24,
                                static_cast<uint32_t>(r[0]),
                                static_cast<uint32_t>(r[1]),
                                static_cast<uint32_t>(r[2]),
                                static_cast<uint32_t>(r[3]),
                                0};
    put(kDrawPathBegin, sizeof record, record);
    // Fill and stroke are both requested unless the shape state holds an explicit off, meaning the
    // value is 0 and its given flag is set. The requests are reset for each path, so an nf or ns
    // lasts only until the next begin.
    const VMLShapeState &st = s_->shapeState;
    requests_ = 0;
    if (!(st.filled == 0 && (st.fillGiven & kVmlGivenOn))) requests_ |= kPaintFill;
    if (!(st.stroked == 0 && (st.strokeGiven & kVmlGivenOn))) requests_ |= kPaintStroke;
  }

  // The command's points, one after another, each followed by at most one ",".
  void readPoints() {
    // Ends when a call uses no characters, which covers a letter, the end of the text and a failed
    // reservation alike.
    for (;;) {
      uint32_t used = 0;
      VMLParsePathPoint(at_, &used, s_);
      if (used == 0) return;
      at_ += used;
      if (at_ < length_ && text_[at_] == ',') ++at_;
    }
  }

  // The second letter of a two-letter command, when it is one of `letters`.
  uint16_t second(const char *letters) {
    // Looks only at the very next character. A letter not in the list is left in place, and run
    // then takes it as a command of its own.
    if (at_ >= length_ || !text_[at_]) return 0;
    const uint16_t c = upper(text_[at_]);
    for (const char *l = letters; *l; ++l) {
      if (c == static_cast<uint16_t>(*l)) {
        ++at_;
        return c;
      }
    }
    return 0;
  }

  // The current point is still in slot 0, so the segment starts there and the new points follow.
  // The check on n keeps the byte length within 32 bits.
  void polyline() {
    const uint32_t n = held();
    if (n > UINT32_MAX / sizeof(VMLPoint)) return;
    const uint32_t header[2] = {kSegmentPolyline, n};
    put(kDrawSegmentBegin, sizeof header, header);
    put(kVmlDrawPoints, n * static_cast<uint32_t>(sizeof(VMLPoint)), n ? list() : nullptr);
    put(kDrawSegmentEnd);
  }

  void curves() {
    const uint32_t header[2] = {kSegmentCurve, 4};
    // Neighbouring curves share an end point, hence the step of 3: seven points give curves from
    // slots 0 to 3 and 3 to 6. A last group short of three new points is not sent.
    for (uint32_t i = 0; i + 3 < held(); i += 3) {
      put(kDrawSegmentBegin, sizeof header, header);
      put(kVmlDrawPoints, 4 * sizeof(VMLPoint), list() + i);
      put(kDrawSegmentEnd);
    }
  }

  void line(const VMLPoint &a, const VMLPoint &b) {
    const int32_t payload[4] = {a.x, a.y, b.x, b.y};
    put(kVmlDrawLine, sizeof payload, payload);
  }

  // ae and al: per segment a centre, the radii and the start and sweep
  // angles in 1/65536 degree; ae joins each arc to the point before it.
  void angleArcs(bool joined) {
    const uint32_t s = held();
    bool hasPoint = s > 0;
    VMLPoint from = current();
    readPoints();
    for (uint32_t i = s; i + 2 < held(); i += 3) {
      const VMLPoint c = list()[i], r = list()[i + 1], a = list()[i + 2];
      // Converts to tenths of a degree: 90 degrees is 5898240, which shifted by 15 is 180, and
      // times 5 is 900. As the shift comes first, angles fall on half-degree steps.
      const int64_t start = int64_t{a.x >> 15} * 5, sweep = int64_t{a.y >> 15} * 5;
      // Without an earlier point the first arc of ae stands unjoined; later ones are joined to the
      // end of the arc before.
      if (joined && hasPoint) line(from, arcPoint(c, r, start));
      const int32_t record[6] = {futClampToInt32(int64_t{c.x} - r.x),
                                 futClampToInt32(int64_t{c.y} - r.y),
                                 futClampToInt32(int64_t{c.x} + r.x),
                                 futClampToInt32(int64_t{c.y} + r.y),
                                 futClampToInt32(start),
                                 futClampToInt32(start + sweep)};
      // The sign of the sweep chooses the direction, as the record holds only the start and end
      // angles.
      put(a.y < 0 ? kVmlDrawArcBack : kVmlDrawArc, sizeof record, record);
      from = arcPoint(c, r, start + sweep);
      hasPoint = true;
    }
    s_->pointCount = base_;
  }

  // The point of an ellipse at an angle in tenths of a degree, 900 pointing
  // up the page.
  static VMLPoint arcPoint(const VMLPoint &c, const VMLPoint &r, int64_t tenths) {
    // The remainder keeps the sign of tenths, so the angle passed on lies between -3599 and 3599.
    const auto angle = static_cast<int32_t>(tenths % 3600);
    return VMLPoint{futClampToInt32(int64_t{c.x} + int64_t{r.x} * FUTcos(angle) / 10000),
                    futClampToInt32(int64_t{c.y} - int64_t{r.y} * FUTsin(angle) / 10000)};
  }

  // at, ar, wa and wr: per segment the bounding box's corners, then the
  // start and end points.
  void boxArcs(uint32_t number, bool joined) {
    const uint32_t s = held();
    readPoints();
    // Fewer than four new points make no arc, though the last one read still becomes the current
    // point.
    if (held() <= s + 3) return;
    for (uint32_t i = s; i + 3 < held(); i += 4) {
      // Slot i - 1 is the current point for the first arc and the previous arc's end point after
      // that; slot i + 2 is this arc's start point. With i at 0 there is nothing to join from.
      if (joined && i != 0) line(list()[i - 1], list()[i + 2]);
      put(number, 4 * sizeof(VMLPoint), list() + i);
    }
  }

  // qx and qy: quadrants of ellipses from point to point, leaving each in x
  // and y by turns.
  void quadrants(bool leaveInX) {
    readPoints();
    for (uint32_t i = 0; i + 1 < held(); ++i, leaveInX = !leaveInX) {
      const VMLPoint p = list()[i], q = list()[i + 1];
      // Each box is a whole ellipse's, found by mirroring one point about the other. Leaving in x
      // puts the centre at (p.x, q.y): from (0,0) to (10,20) the box is -10,0,10,40 and the arc
      // runs back from 900 to 0. Leaving in y puts it at (q.x, p.y): the box is 0,-20,20,20 and
      // the arc runs forward from 1800 to 2700.
      const int64_t mx = 2 * int64_t{p.x} - q.x, my = 2 * int64_t{p.y} - q.y;
      const int64_t nx = 2 * int64_t{q.x} - p.x, ny = 2 * int64_t{q.y} - p.y;
      const bool right = p.x < q.x, down = p.y < q.y;
      int64_t box[4];
      int32_t start, end;
      uint32_t number;
      if (leaveInX) {
        box[0] = right ? mx : q.x, box[2] = right ? q.x : mx;
        box[1] = down ? p.y : ny, box[3] = down ? ny : p.y;
        start = down ? 900 : 2700;
        end = right ? 0 : 1800;
        number = right == down ? kVmlDrawArcBack : kVmlDrawArc;
      } else {
        box[0] = right ? p.x : nx, box[2] = right ? nx : p.x;
        box[1] = down ? my : q.y, box[3] = down ? q.y : my;
        start = right ? 1800 : 0;
        end = down ? 2700 : 900;
        number = right == down ? kVmlDrawArc : kVmlDrawArcBack;
      }
      const int32_t record[6] = {futClampToInt32(box[0]),
                                 futClampToInt32(box[1]),
                                 futClampToInt32(box[2]),
                                 futClampToInt32(box[3]),
                                 start,
                                 end};
      put(number, sizeof record, record);
    }
  }

  // Carries out one command; true for the commands after which no current
  // point is kept.
  bool command(uint16_t letter, uint32_t *flags) {
    // Stays true only until the first command of the whole text is done. A move that opens a
    // second path therefore does send kDrawMoveTo.
    const bool first = (*flags & kFirstCommand) != 0;
    switch (letter) {
      case 'M':
        s_->pointCount = base_;
        if (!first) put(kDrawMoveTo);
        readPoint();
        return false;
      case 'T': {
        // Must be read before the list is emptied, because the new point is relative to it.
        const VMLPoint from = current();
        s_->pointCount = base_;
        if (!first) put(kDrawMoveTo);
        if (readPoint()) list()[0] = sum(list()[0], from);
        return false;
      }
      case 'L':
      case 'R': {
        const uint32_t s = held();
        readPoints();
        // Each point is relative to the one before it: from (100,100), "r10,0,0,10" gives
        // (110,100) and (110,110). With no current point the first one stands as read, so the sums
        // start at slot 1.
        for (uint32_t i = s ? s : 1; letter == 'R' && i < held(); ++i) list()[i] = sum(list()[i], list()[i - 1]);
        polyline();
        return false;
      }
      case 'C':
      case 'V': {
        const uint32_t s = held();
        const VMLPoint from = current();
        readPoints();
        // Unlike r, all points of the command are relative to the point where it began, not to
        // each other.
        for (uint32_t i = s; letter == 'V' && i < held(); ++i) list()[i] = sum(list()[i], from);
        curves();
        return false;
      }
      case 'X':
        put(kDrawClose);
        return false;
      case 'E':
        *flags |= kEndPending;
        return false;
      case 'N': {
        const uint16_t c = second("FS");
        if (c == 'F') requests_ &= ~kPaintFill;
        if (c == 'S') requests_ &= ~kPaintStroke;
        return false;
      }
      case 'A': {
        const uint16_t c = second("ELTR");
        if (c == 'E' || c == 'L') {
          angleArcs(c == 'E');
          *flags &= ~kFirstCommand;
          return true;
        }
        if (c) boxArcs(kDrawArcTo, c == 'T');
        return false;
      }
      case 'W': {
        const uint16_t c = second("AR");
        if (c) boxArcs(kDrawArcToClockwise, c == 'A');
        return false;
      }
      case 'Q': {
        const uint16_t c = second("XYB");
        if (c == 'X' || c == 'Y') quadrants(c == 'X');
        return false;
      }
      case 'H':
        // The second letter has to be consumed here, or the "e" of "he" would end the path and the
        // "c" of "hc" would start a curve.
        second("ABCDEFGHI");
        return false;
      default:
        return false;
    }
  }

  // One point for a move; the rest of its numbers are passed over.
  bool readPoint() {
    // Numbers after the first pair stay in the text, where run skips them on its way to the next
    // letter.
    uint32_t used = 0;
    VMLParsePathPoint(at_, &used, s_);
    at_ += used;
    return used != 0 && held() > 0;
  }

  VMLState *s_;
  const uint32_t base_;
  const uint16_t *text_;
  const uint32_t length_;
  uint32_t at_ = 0;
  uint32_t requests_ = 0;
};

}  // namespace

// Returns the number of characters used, 0 when there is no operand at position.
uint32_t VMLParsePathOperand(uint32_t position, int32_t *value, VMLState *s) {
  *value = 0;
  if (!s->pathBuffer || position >= s->pathBufferLength) return 0;
  const uint16_t *text = s->pathBuffer + position;
  if (text[0] == '@') {
    int32_t n = 0;
    uint32_t used = 0;
    UTXMLGetDecDWord(text + 1, &n, &used);
    // An index outside the formula results leaves the value 0, but the reference still counts as
    // read: with three formulas "@5" gives 0 and uses 2 characters.
    if (n >= 0 && static_cast<uint32_t>(n) < s->formulaCount) *value = s->formulaResults[n];
    return used + 1;
  }
  uint32_t used = 0;
  if (UTXMLGetDecDWord(text, value, &used) != 0) return 0;
  return used;
}

// Appends one point and reports its length in charsRead. A return of 0 with charsRead 0 means no
// point was there; a nonzero return means no room could be reserved.
int16_t VMLParsePathPoint(uint32_t position, uint32_t *charsRead, VMLState *s) {
  *charsRead = 0;
  const int32_t grown = VMLReservePoint(s);
  if (grown != 0) return static_cast<int16_t>(grown);
  const uint32_t length = s->pathBufferLength;
  const uint16_t *text = s->pathBuffer;
  VMLPoint point{0, 0};
  uint32_t at = position + VMLParsePathOperand(position, &point.x, s);
  const uint32_t afterX = at;
  while (at < length && (text[at] == ' ' || text[at] == '\t' || text[at] == '\r' || text[at] == '\n')) ++at;
  if (at < length && text[at] == ',') {
    ++at;
    while (at < length && (text[at] == ' ' || text[at] == '\t' || text[at] == '\r' || text[at] == '\n')) ++at;
  }
  const uint32_t y = VMLParsePathOperand(at, &point.y, s);
  // White space that leads to no second number is not the point's.
  const uint32_t end = y ? at + y : (at > afterX && text[at - 1] == ',' ? at : afterX);
  if (end == position) return 0;
  s->pointList[s->pointCount++] = point;
  *charsRead = end - position;
  return 0;
}

// The text of a shape marked as a text path is not drawn. The length is cleared in either case, so
// a second call does not draw the same path again.
int16_t VMLParsePath(VMLState *s) {
  if (s->pathBuffer && s->pathBufferLength && !(s->shapeState.shapeStateFlags & kVmlStateTextPath)) PathReader(s).run();
  s->pathBufferLength = 0;
  return 0;
}
