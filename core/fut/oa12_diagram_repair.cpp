// Repairs of cached drawings: the drawings of some layouts turn the text
// transform of certain shapes against the shape. Fixed rules, keyed by the
// layout, the shape's preset and for some layouts the host, put the text
// rotation right before the drawing is first output.
#include <initializer_list>
#include <utility>

#include "fut_numbers.h"
#include "oa12_diagram.h"

namespace {

// Preset ids of the shapes the rules name.
enum : uint32_t {
  kChevron = 40,
  kDownArrow = 62,
  kFlowChartManualOperation = 81,
  kGear6 = 99,
  kHexagon = 104,
  kHomePlate = 105,
  kPieWedge = 137,
  kRect = 143,
  kRound1Rect = 150,
  kRound2SameRect = 152,
  kRoundRect = 153,
  kTrapezoid = 176,
  kTriangle = 177,
  kUpArrow = 178,
  kUpArrowCallout = 179,
};

// Rotations are held in 60000ths of a degree, so 90 degrees is 5400000. The constant is 64 bits
// wide so that products with it don't overflow.
constexpr int64_t kDegree = 60000;
// The value lies outside the angles the rules subtract, which go from 15 to 270, so it can't be
// taken for a real delta.
constexpr int32_t kToShape = 1000;  // the delta that gives the text the shape's rotation

// The layouts whose drawings the rules know.
bool IsKnownLayout(uint32_t id) {
  for (uint32_t known : {1, 5, 12, 14, 18, 22, 23, 27, 30, 32, 42, 52, 57, 61, 63, 65, 66, 77, 79, 82, 83})
    if (id == known) return true;
  // The ids from 85 up are taken as a range, which lets in 88 and 95 too. A known layout need not
  // have a rule: 23 passes here and reaches the default case of apply().
  return id >= 85 && id <= 96;
}

bool HostIn(uint16_t host, std::initializer_list<std::pair<uint16_t, uint16_t>> ranges) {
  for (const auto &range : ranges)
    if (host >= range.first && host <= range.second) return true;
  return false;
}

// A shape's rotation and its text transform's, in whole degrees as the rules
// state them.
struct Pair {
  int32_t rot, trot;
  int32_t degrees, delta;  // the result: Set(degrees, delta)
};

class Rules {
 public:
  explicit Rules(oa12_hack_data *data) : data_(data), d_(*data->diagram) {}

  void apply() {
    const uint16_t host = data_->hostId;
    const bool editors = HostIn(host, {{2235, 2238}, {2240, 2240}});
    for (uint32_t i = 0; i < d_.drawingShapes.count; ++i) {
      i_ = i;
      switch (d_.layoutId) {
        // On an editor host, an up arrow at 270 with its text at 90 gets textRotation 0 and a text
        // transform of 90 - 90 = 0. On another host, one with both at 270 gets textRotation 270,
        // and its transform becomes 0 as well.
        case 1:  // arrow1
          if (editors)
            pairs(kUpArrow, {{270, 90, 0, 90}, {90, 270, 0, 270}});
          else
            pairs(kUpArrow, {{270, 270, 270, 270}, {90, 90, 90, 90}});
          break;
        case 5:  // arrow5
          if (editors)
            pairs(kDownArrow, {{270, 90, 0, 90}, {90, 270, 0, 270}});
          else
            pairs(kDownArrow, {{270, 270, 270, 270}, {180, 180, 180, 180}, {90, 90, 90, 90}});
          break;
        case 12:  // chart3
        case 22:  // cycle8
        case 82:  // venn1
        case 83:  // venn2
          Oa12HackSetTextFlag(data_, i_);
          if (ownText()) Oa12HackSetTextBoxFlag(data_, i_, 1);
          break;
        case 14:  // chevron2
          if (is(kChevron) && ownText()) {
            // A set changes the text's rotation, and the next test sees the new value. From
            // opposite angles the difference becomes 90 or 450 degrees, so the second test doesn't
            // fire as well.
            if (opposite()) set(0, 270), Oa12HackSetTextBoxFlag(data_, i_, 1);
            if (same()) set(0, 90), Oa12HackSetTextBoxFlag(data_, i_, 1);
          }
          if (is(kRound2SameRect) && ownText()) {
            if (opposite()) set(0, 270);
            if (same()) set(90, 90);
          }
          break;
        case 18:  // cycle4
        case 89:  // cycle4#1
        case 90:  // cycle4#2
          if (is(kRoundRect) && ownText()) shape().textBody.rotateAboutCentre = 1;
          // In each pair the third angle repeats the shape's and the last one the text's, so the
          // text transform ends at 0 and textRotation takes over the shape's angle.
          pairs(kPieWedge,
                {{90, 90, 90, 90}, {270, 90, 270, 90}, {180, 180, 180, 180}, {270, 270, 270, 270}, {90, 270, 90, 270}});
          break;
        case 27:  // gear1
          if (HostIn(host, {{2222, 2228}})) pairs(kGear6, {{345, 15, 0, 15}});
          break;
        case 30:  // hList2, hList2#1
          // The text starts at 0 here, so taking off 90 leaves -90 degrees; the result isn't
          // brought back into a full turn.
          if (editors || HostIn(host, {{2262, 2267}})) pairs(kRect, {{270, 0, 0, 90}});
          break;
        case 32:  // hList6, hList6#1
          if (editors) {
            pairs(kFlowChartManualOperation, {{270, 90, 90, 90}});
          } else if (HostIn(host, {{2262, 2265}, {2267, 2267}})) {
            if (is(kFlowChartManualOperation) && ownText()) {
              Oa12TextData &text = shape().textBody;
              text.textXfrm.rot = futClampToInt32(static_cast<int64_t>(shape().xfrm.rot) + text.textXfrm.rot);
            }
          } else if (is(kFlowChartManualOperation) && ownText() && same()) {
            set(270, 270);
          }
          break;
        case 42:  // hierarchy1
          if (is(kRoundRect)) Oa12HackSetTextBoxFlag(data_, i_, 1);
          break;
        case 52:  // matrix1
          pairs(kRound1Rect,
                {{270, 90, 0, 90}, {270, 270, 270, 270}, {180, 180, 180, 180}, {90, 270, 0, 270}, {90, 90, 90, 90}});
          break;
        case 57:  // pList2
        case 86:  // pList2#1
        case 92:  // pList2#2
          if (is(kRound2SameRect) && ownText() && same()) set(180, 180);
          break;
        case 61:  // process4
          if (is(kUpArrowCallout) && ownText() && same()) set(180, 180);
          break;
        case 63:  // pyramid1
          if (is(kTrapezoid)) Oa12HackSetTextBoxFlag(data_, i_, 1);
          break;
        case 65:  // pyramid3
          if (is(kTrapezoid)) Oa12HackSetTextBoxFlag(data_, i_, 1);
          if (is(kTrapezoid) && ownText() && same()) set(180, 180);
          break;
        case 66:  // pyramid4
          pairs(kTriangle, {{180, 180, 180, 180}});
          break;
        case 77:  // vList3
        case 87:  // vList3#1
        case 96:  // vList3#13
          if (is(kHomePlate) && ownText() && (same() || opposite())) set(180, 180);
          break;
        case 79:  // vList5
          if (is(kRound2SameRect) && ownText()) {
            // Text at the shape's angle, say both at 90, gets textRotation 90. Opposite text, say
            // 270 on a shape at 90, gets 0. The transform ends at 0 in both examples.
            if (same()) set(90, 90);
            if (opposite()) set(0, 270);
          }
          break;
        case 85:  // AlternatingHexagons
          if (is(kHexagon) && ownText()) {
            if (same()) set(90, 90);
            if (opposite()) set(270, 270);
          }
          break;
        case 91:  // cycle4#3
          if (ownText()) {
            set(0, kToShape);
            if (is(kRoundRect)) Oa12HackSetTextBoxFlag(data_, i_, 1);
          }
          break;
        case 93:  // TabbedArc+Icon
          // The text transform takes the shape's rotation, whatever it held before, and
          // textRotation becomes 0.
          if (ownText()) set(0, kToShape);
          break;
        case 94:  // HorizontalMultiLevelHierarchy
          if (HostIn(host, {{2222, 2228}})) pairs(kRect, {{270, 0, 90, 90}});
          break;
        default:
          break;
      }
    }
  }

 private:
  // There is no bounds test: apply() keeps i_ below the count, and Oa12HackRepairRotations has
  // made sure that items is not null.
  Oa12Shape &shape() const { return static_cast<Oa12Shape *>(d_.drawingShapes.items)[i_]; }
  bool is(uint32_t preset) const { return shape().shapeKind == preset; }
  bool ownText() const { return (shape().textBody.textFlags & OA12_TEXT_OWN_XFRM) != 0; }
  int64_t rot() const { return shape().xfrm.rot; }
  int64_t trot() const { return shape().textBody.textXfrm.rot; }
  bool same() const { return rot() == trot(); }
  // The comparison is exact and on the stored values: 270 against 90 is opposite either way round,
  // but 0 and 360 degrees are neither the same nor opposite.
  bool opposite() const { return rot() - trot() == 180 * kDegree || rot() - trot() == -180 * kDegree; }
  void set(int32_t degrees, int32_t delta) { Oa12HackSetTextRotation(data_, i_, degrees, delta); }

  // Shapes of the preset with their own text transform: the first pair whose
  // (rot, trot) the shape has, on the values the pairs before it left.
  void pairs(uint32_t preset, std::initializer_list<Pair> list) {
    if (!is(preset) || !ownText()) return;
    // The loop goes on after a match, so a list must not hold a later pair that fits the result of
    // an earlier one. The pair {270, 90, 0, 90} leaves 270 and 0, which no other pair in its lists
    // has.
    for (const Pair &p : list)
      if (rot() == p.rot * kDegree && trot() == p.trot * kDegree) set(p.degrees, p.delta);
  }

  oa12_hack_data *data_;
  Oa12DiagramRecord &d_;
  uint32_t i_ = 0;
};

// The drawing shape at `index`, or null.
Oa12Shape *ShapeAt(const oa12_hack_data *data, uint32_t index) {
  if (data == nullptr || data->diagram == nullptr) return nullptr;
  const Oa12Array &shapes = data->diagram->drawingShapes;
  if (shapes.items == nullptr || index >= shapes.count) return nullptr;
  return static_cast<Oa12Shape *>(shapes.items) + index;
}

}  // namespace

extern "C" {

// A query that leaves the diagram untouched but clears data->changed, so that field has to be
// looked at before this is called again.
int16_t Oa12HackKnownBrokenSmartArt(oa12_hack_data *data) {
  if (data == nullptr) return 0;
  data->changed = 0;
  return data->diagram != nullptr && IsKnownLayout(data->diagram->layoutId) ? 1 : 0;
}

// To be run once on a drawing, since a second run can match what the first one left. In vList3
// angles of 180 and 180 become 180 and 0, which opposite() accepts, and the text would be turned
// by another 180.
int16_t Oa12HackRepairRotations(oa12_hack_data *data) {
  if (data == nullptr) return 0;
  data->changed = 0;
  if (data->diagram == nullptr || data->diagram->drawingShapes.items == nullptr) return 0;
  Rules(data).apply();
  return static_cast<int16_t>(data->changed);
}

int16_t Oa12HackSetTextRotation(oa12_hack_data *data, uint32_t index, int32_t degrees, int32_t delta) {
  Oa12Shape *shape = ShapeAt(data, index);
  if (shape == nullptr) return 0;
  Oa12TextData &text = shape->textBody;
  text.textRotation = degrees;
  // An ordinary delta is taken off the text's own rotation: 270 degrees less 90 leaves 180. The
  // result is formed in 64 bits and clamped to the 32-bit field. textRotation above is replaced,
  // not added to.
  const int64_t turned = delta == kToShape ? shape->xfrm.rot : text.textXfrm.rot - delta * kDegree;
  text.textXfrm.rot = futClampToInt32(turned);
  data->changed = 1;
  return 1;
}

int16_t Oa12HackSetTextBoxFlag(oa12_hack_data *data, uint32_t index, uint16_t value) {
  Oa12Shape *shape = ShapeAt(data, index);
  if (shape == nullptr) return 0;
  // The return value says only that the shape exists. Unlike Oa12HackSetTextRotation, the two flag
  // setters don't raise data->changed.
  shape->textBody.textRectFlag = value;
  return 1;
}

int16_t Oa12HackSetTextFlag(oa12_hack_data *data, uint32_t index) {
  Oa12Shape *shape = ShapeAt(data, index);
  if (shape == nullptr) return 0;
  shape->textBody.textFlags |= OA12_TEXT_DIAGRAM_REPAIR;
  return 1;
}

}  // extern "C"
