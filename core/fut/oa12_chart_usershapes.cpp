// A chart's user shapes: the shapes, pictures and groups of the chart-drawing
// part that the chart names, anchored by fractions of the chart area and
// output after the chart space's closing record, inside the chart object, as
// shapes nested in the chart's output. Also the two exports that keep the
// context's output state around any nested shape output.
#include <cmath>
#include <cstring>

#include "fut_numbers.h"
#include "oa12_chart_ids.h"
#include "oa12_chart_internal.h"
#include "oa12_frame.h"
#include "oa12_parse.h"
#include "oa12_parse_ids.h"
#include "oa12_shape.h"
#include "oa12_style.h"
#include "oa12_text.h"

namespace {

// Reads the drawing part tag by tag into one record, user_, and outputs a shape or picture as soon
// as its element has been read. oa12ChartOutputUserShapes rewinds the part's reader and saves the
// context's output state, UserShapes::run feeds the tags to take, and the saved state is put back
// afterwards. An anchor tag starts an empty record, from, to and ext fill its position in twips,
// and group tags stack entries whose transforms go out as group records. The count of open group
// records decides whether a shape is placed by its anchor or in its group's units.
constexpr int64_t kEmuPerTwip = 635;
constexpr uint32_t kGroupStep = 4;
// Groups nested deeper than this are read as if they were not groups: their
// transforms are not sent, their shapes stay in the innermost stacked
// group's units.
constexpr uint16_t kMaxGroupDepth = 256;
// Bits of a group entry's entryKind, telling which of its ratio and offset fields are in use.
constexpr uint32_t kScaleX = 0x10, kScaleY = 0x20, kOffsetX = 0x4, kOffsetY = 0x8;

// The fraction is dropped towards zero: 99.9 gives 99 and -99.9 gives -99.
int32_t clampTruncate(double v) {
  return futTruncateToInt32(std::trunc(v));
}

// Copying is deleted because user_ owns the group stack's handle and the shape. The destructor
// goes through clear, so groups still open when the part breaks off get their end records too.
class UserShapes {
 public:
  UserShapes(Oa12ChartOutputContext *o, int32_t slot) : o_(o), r_(*o->chartRecord), c_(o->context), slot_(slot) {}
  ~UserShapes() { clear(); }
  UserShapes(const UserShapes &) = delete;
  UserShapes &operator=(const UserShapes &) = delete;

  // Text between tags is passed over. The first event that is not a tag, or a false from take,
  // ends the whole part, not just the current anchor.
  void run() {
    for (;;) {
      XmlTagRecord tag{};
      const int16_t event = UTXMLReadNextTag(reader(), &tag, nullptr);
      if (event == UTXML_TEXT) continue;
      if (!Oa12IsTagEvent(event) || !take(tag)) return;
    }
  }

 private:
  UTXMLReader *reader() { return &c_->readerSlots[slot_].reader; }

  // One tag of the part; false when the user shapes end there.
  bool take(XmlTagRecord &tag) {
    const bool end = Oa12IsEndTag(tag);
    // The userShapes root is entered simply by going on to the next tag; any other element of the
    // chart namespace is skipped with its content.
    if (tag.namespaceGroup == kOa12GroupChart) {
      if (end || tag.elementId == kChartTagUserShapes) return true;
      return Oa12ChartSkipElement(&tag, reader()) == 0;
    }
    if (tag.namespaceGroup != kOa12GroupChartDrawing) return end || Oa12ChartSkipElement(&tag, reader()) == 0;
    switch (tag.elementId) {
      case kChartDrawingTagRelSizeAnchor:
      case kChartDrawingTagAbsSizeAnchor:
        // Clearing waits for the next anchor's start tag, so the end tag leaves the record as it
        // is; the last anchor's record is cleared by the destructor.
        if (!end) clear();
        return true;
      case kChartDrawingTagFrom:
        if (end) {
          r_.scopeFlags &= ~OA12_CHART_SCOPE_FROM;
        } else {
          // x and y look the same under from and to, so this flag is how position tells them
          // apart. That is why to needs no flag of its own.
          r_.scopeFlags |= OA12_CHART_SCOPE_FROM;
        }
        return true;
      case kChartDrawingTagTo:
        return true;
      case kChartDrawingTagX:
      case kChartDrawingTagY:
        return end || position(tag.elementId == kChartDrawingTagX);
      case kChartDrawingTagExt:
        if (!end) extent();
        return true;
      case kChartDrawingTagSp:
      case kChartDrawingTagCxnSp:
        return end || shape();
      case kChartDrawingTagPic:
        return end || picture(tag);
      case kChartDrawingTagGrpSpPr:
        return end || groupProperties();
      case kChartDrawingTagGrpSp:
        return end ? endGroup() : startGroup();
      default:
        return end || Oa12ChartSkipElement(&tag, reader()) == 0;
    }
  }

  // Closes the transform groups still open and starts an empty record.
  void clear() {
    // The end records must go out before the memset below, which zeroes the count of open groups
    // along with the handle, anchor and stack depth.
    for (; user_.openRecords > 0; --user_.openRecords) oa12ChartRecord(o_, OA12_DR_GROUP_END, 0, nullptr);
    FUTFreeImp(&user_.groupsHandle, reinterpret_cast<void **>(&user_.groups));
    Oa12DestroyShape(&user_.shape);
    std::memset(&user_, 0, sizeof user_);
  }

  // x or y of from or to: a fraction of the chart area.
  bool position(bool x) {
    double v = 0;
    bool given = false;
    if (Oa12ChartReadContentDouble(reader(), &v, &given) != 0) return false;
    // An element without a number leaves the anchor as it was and reading goes on; only a failed
    // read ends the part.
    if (!given) return true;
    const int32_t *area = r_.chartAreaRect;
    const double origin = x ? area[0] : area[1];
    const double size = x ? double(area[2]) - area[0] : double(area[3]) - area[1];
    int32_t *start = &user_.anchor[x ? 0 : 1], *length = &user_.anchor[x ? 2 : 3];
    // Under from, the fraction is scaled by the area's size and added to its origin: with an area
    // from 1000 to 5000, an x of 0.25 gives 1000 + 1000 = 2000.
    if (r_.scopeFlags & OA12_CHART_SCOPE_FROM) {
      *start = clampTruncate(origin + std::trunc(size * v));
    } else {
      *length = clampTruncate(std::trunc(size * v) - *start);
    }
    return true;
  }

  // The size is given directly in EMU: a cx of 914400 becomes 914400 / 635 = 1440 twips. A missing
  // attribute leaves its member unchanged.
  void extent() {
    uint32_t value = 0;
    if (Oa12AttrUnsigned(reader(), kOa12GroupChartDrawing, "cx", &value))
      user_.anchor[2] = static_cast<int32_t>(value / kEmuPerTwip);
    if (Oa12AttrUnsigned(reader(), kOa12GroupChartDrawing, "cy", &value))
      user_.anchor[3] = static_cast<int32_t>(value / kEmuPerTwip);
  }

  // Outputs and destroys the record's shape; `read` tells whether its
  // element was read whole.
  bool output(bool read) {
    // The shape is output even when its element broke off, with whatever was read by then; the
    // false returned afterwards ends the part. The anchor and the group stack stay for the next
    // shape of the same anchor.
    Oa12ChartOutputUserShape(&user_, o_);
    Oa12DestroyShape(&user_.shape);
    // The context must not keep pointing at the shape just destroyed.
    Oa12SetCurrentShape(nullptr, c_);
    return read;
  }

  // Serves sp and cxnSp alike. The shape becomes the context's current one before its children are
  // parsed, and output resets that.
  bool shape() {
    Oa12Shape *s = &user_.shape;
    Oa12SetCurrentShape(s, c_);
    UTXMLReader *x = reader();
    const int16_t status = oa12ChartReadContent(x, [&](XmlTagRecord &tag, uint32_t) -> int32_t {
      if (tag.namespaceGroup != kOa12GroupChartDrawing) return oa12ChartSkipChild(tag, x);
      int16_t read = 0;
      switch (tag.elementId) {
        case kChartDrawingTagSpPr:
          read = oa12ChartParsePushed(tag, c_, [&] { return Oa12ParseSPPR(x, s, c_); });
          break;
        case kChartDrawingTagStyle:
          read = oa12ChartParsePushed(tag, c_, [&] { return Oa12ParseSTYLE(x, s, c_); });
          break;
        case kChartDrawingTagTxBody:
          read = oa12ChartParsePushed(tag, c_, [&] { return Oa12ParseTXBODY(x, &s->textBody, 1, c_); });
          // Set only after the text body was read without failure, so a broken body does not mark
          // the shape as having text.
          if (read == 0) s->shapeFlags |= OA12_SHAPE_TEXT;
          break;
        default:
          return oa12ChartSkipChild(tag, x);
      }
      return read != 0 ? read : kOa12ChartConsumed;
    });
    return output(status == 0);
  }

  bool picture(const XmlTagRecord &tag) {
    Oa12SetCurrentShape(&user_.shape, c_);
    // Oa12ParsePIC gets the pic element itself, so there is no loop over children here as there is
    // in shape.
    const int16_t status = oa12ChartParsePushed(tag, c_, [&] { return Oa12ParsePIC(reader(), &user_.shape, c_); });
    return output(status == 0);
  }

  // grpSp: one stack entry for each, whether or not it has a transform.
  bool startGroup() {
    // Groups past the limit are only counted. With 256 on the stack, the next grpSp makes
    // unstacked 1, and its end tag brings it back to 0 without popping an entry.
    if (user_.groupDepth >= kMaxGroupDepth) {
      ++user_.unstacked;
      return true;
    }
    if (oa12ChartReserve(&user_.groupsHandle, &user_.groups, &user_.groupCapacity, &user_.groupDepth,
                         uint64_t(user_.groupDepth) + 1, kGroupStep, kMaxGroupDepth) != 0)
      return false;
    // 0 means that no group record has been opened for this entry; groupTransform sets the flag
    // when it sends one.
    user_.groups[user_.groupDepth++] = 0;
    return true;
  }

  bool endGroup() {
    // Uncounted levels are the innermost ones, so they must be used up before the stack is popped.
    if (user_.unstacked > 0) {
      --user_.unstacked;
    } else if (user_.groupDepth > 0 && user_.groups) {
      // Only an entry whose begin record went out gets an end record, which keeps the two paired
      // for groups without a transform.
      if ((user_.groups[--user_.groupDepth] & kOa12UserGroupOpened) && user_.openRecords > 0) {
        oa12ChartRecord(o_, OA12_DR_GROUP_END, 0, nullptr);
        --user_.openRecords;
      }
    }
    return true;
  }

  // The group record is sent while grpSpPr is being read, so it precedes the shapes that follow in
  // the group. Children other than xfrm, in either namespace, are skipped.
  bool groupProperties() {
    UTXMLReader *x = reader();
    bool taken = false;
    const int16_t status = oa12ChartReadContent(x, [&](XmlTagRecord &tag, uint32_t) -> int32_t {
      const bool xfrm = tag.elementId == kOa12TagXfrm &&
                        (tag.namespaceGroup == kOa12GroupMain || tag.namespaceGroup == kOa12GroupChartDrawing);
      if (!xfrm) return oa12ChartSkipChild(tag, x);
      Oa12Xfrm transform{};
      const int16_t read = oa12ChartParsePushed(tag, c_, [&] { return Oa12ParseXFRM(x, &transform, c_); });
      if (read != 0) return read;
      // A group has one transform: a second xfrm changes nothing.
      if (!taken) groupTransform(transform);
      taken = true;
      return kOa12ChartConsumed;
    });
    return status == 0;
  }

  // The transform group record of the innermost group, in its parent's
  // child units, or in twips for a group with no transform around it.
  void groupTransform(const Oa12Xfrm &t) {
    // In an unstacked group the top entry belongs to an outer group, which must not receive this
    // transform.
    if (user_.unstacked > 0 || user_.groupDepth == 0 || !user_.groups) return;
    uint16_t &entry = user_.groups[user_.groupDepth - 1];
    if (entry & kOa12UserGroupOpened) return;
    int64_t x = t.offX, y = t.offY, cx = t.extCx, cy = t.extCy;
    // Only the outermost record converts from EMU to twips; adding 318 rounds to the nearest, so
    // 1000 gives 1318 / 635 = 2. Further in, the values already are in the parent's child units.
    // The child offset and extent are never converted.
    if (user_.openRecords == 0) {
      x = (x + 318) / kEmuPerTwip;
      y = (y + 318) / kEmuPerTwip;
      cx = (cx + 318) / kEmuPerTwip;
      cy = (cy + 318) / kEmuPerTwip;
    }
    const int64_t chx = t.chOffX, chy = t.chOffY, chcx = t.chExtCx, chcy = t.chExtCy;
    Oa12GroupRecord group;
    std::memset(&group, 0, sizeof group);
    group.header = {sizeof(Oa12GroupHeader),
                    futClampToInt32(x),
                    futClampToInt32(y),
                    futClampToInt32(x + cx),
                    futClampToInt32(y + cy),
                    0,
                    0};
    // Maps a child coordinate to the parent by a ratio and then an offset. With x 100, cx 200, chx
    // 1000 and chcx 400, tx is 500 and the offset -400, so child 1000 lands on 100 and child 1400
    // on 300.
    Oa12GroupEntry &scale = group.entries[0];
    int64_t tx = chx, ty = chy;
    // A child extent of 0 maps nothing: that axis gets no scale.
    if (chcx != cx && chcx != 0) {
      scale.entryKind |= kScaleX;
      scale.ratioX = static_cast<int32_t>(Oa12ChartPackScale(futClampToInt32(cx), futClampToInt32(chcx)));
      tx = chx * cx / chcx;
    }
    if (chcy != cy && chcy != 0) {
      scale.entryKind |= kScaleY;
      scale.ratioY = static_cast<int32_t>(Oa12ChartPackScale(futClampToInt32(cy), futClampToInt32(chcy)));
      ty = chy * cy / chcy;
    }
    scale.offsetX = futClampToInt32(x - tx);
    scale.offsetY = futClampToInt32(y - ty);
    if (scale.offsetX != 0) scale.entryKind |= kOffsetX;
    if (scale.offsetY != 0) scale.entryKind |= kOffsetY;
    // An entry without any kind bit still holds only zeros, so the flip or the rotation can take
    // its place at index 0.
    uint32_t n = scale.entryKind != 0 ? 1 : 0;
    // Flip and rotation both work about the middle of the group's rectangle in the parent's units.
    const int32_t centreX = futClampToInt32(cx / 2 + x), centreY = futClampToInt32(cy / 2 + y);
    if (t.xfrmFlags & (OA12_XFRM_FLIPH | OA12_XFRM_FLIPV)) {
      Oa12GroupEntry &flip = group.entries[n++];
      flip.centreX = centreX;
      flip.centreY = centreY;
      if (t.xfrmFlags & OA12_XFRM_FLIPH) {
        flip.entryKind |= OA12_GROUP_FLIPH;
        flip.ratioX = OA12_GROUP_MIRROR;
      }
      if (t.xfrmFlags & OA12_XFRM_FLIPV) {
        flip.entryKind |= OA12_GROUP_FLIPV;
        flip.ratioY = OA12_GROUP_MIRROR;
      }
    }
    if (t.rot != 0) {
      Oa12GroupEntry &turn = group.entries[n++];
      turn.entryKind = OA12_GROUP_ROTATE;
      turn.centreX = centreX;
      turn.centreY = centreY;
      // rot counts 60000ths of a degree and the record tenths, in the opposite direction: 5400000,
      // a quarter turn, gives 3600 - 900 = 2700.
      turn.angle = 3600 - t.rot / 6000;
    }
    // A transform that changes nothing sends no record, and since the entry stays unmarked,
    // endGroup sends none either.
    if (n == 0) return;
    group.header.entryCount = n;
    entry |= kOa12UserGroupOpened;
    ++user_.openRecords;
    // The record is cut to the entries used, at most three: scale, flip and rotation, in that
    // order.
    oa12ChartRecord(o_, OA12_DR_GROUP_BEGIN,
                    static_cast<uint32_t>(sizeof(Oa12GroupHeader) + n * sizeof(Oa12GroupEntry)), &group);
  }

  Oa12ChartOutputContext *o_;
  Oa12ChartRecord &r_;
  Oa12Context *c_;
  int32_t slot_;
  Oa12ChartUserShape user_{};
};

}  // namespace

// Packs a ratio into two signed 16-bit halves, numerator high. Both magnitudes are halved together
// until each fits 15 bits: 100000 / 50000 becomes 25000 / 12500. A part that is 0, or was halved
// to 0, becomes 1, so 1 / 65536 is packed as 1 / 16384. Working in 64 bits lets INT32_MIN be
// negated.
uint32_t Oa12ChartPackScale(int32_t numerator, int32_t denominator) {
  const bool negativeA = numerator < 0, negativeB = denominator < 0;
  int64_t a = negativeA ? -int64_t(numerator) : numerator;
  int64_t b = negativeB ? -int64_t(denominator) : denominator;
  while ((a & ~int64_t(0x7FFF)) != 0 || (b & ~int64_t(0x7FFF)) != 0) {
    a /= 2;
    b /= 2;
  }
  if (a == 0) a = 1;
  if (b == 0) b = 1;
  const uint32_t high = static_cast<uint32_t>(negativeA ? -a : a) & 0xFFFFu;
  const uint32_t low = static_cast<uint32_t>(negativeB ? -b : b) & 0xFFFFu;
  return (high << 16) | low;
}

// openRecords, not groupDepth, chooses the units, because a group that sent no record maps
// nothing.
int16_t Oa12ChartOutputUserShape(Oa12ChartUserShape *user, Oa12ChartOutputContext *o) {
  Oa12Shape &s = user->shape;
  if (user->openRecords == 0) {
    // Placed by its anchor: the host takes the transform as EMU.
    const auto emu = [](int32_t twips) { return int64_t(twips) * kEmuPerTwip; };
    s.xfrm.offX = futClampToInt32(emu(user->anchor[0]));
    s.xfrm.offY = futClampToInt32(emu(user->anchor[1]));
    // A negative length becomes 0 and a large one stops at INT32_MAX, as the extent is unsigned.
    const auto extent = [&](int32_t twips) {
      const int64_t v = emu(twips);
      return static_cast<uint32_t>(v < 0 ? 0 : v > INT32_MAX ? INT32_MAX : v);
    };
    s.xfrm.extCx = extent(user->anchor[2]);
    s.xfrm.extCy = extent(user->anchor[3]);
    s.twipsFlag = 0;
  } else {
    // In the child units of the group around it, which its record maps.
    s.twipsFlag = 1;
  }
  Oa12OutputShape(nullptr, &s, o->context);
  return 0;
}

// Without a usable, opened reader slot the chart simply gets no user shapes.
void oa12ChartOutputUserShapes(Oa12ChartOutputContext *o) {
  Oa12ChartRecord &r = *o->chartRecord;
  Oa12Context *c = o->context;
  const int32_t slot = r.userShapesSlot;
  if (slot < 0 || slot >= c->readerSlotCount || !c->readerSlots || c->readerSlots[slot].openStatus != 0) return;
  O12TagStack *stack = &c->tagStack;
  const int32_t depth = O12TagStackDepth(stack);
  Oa12ReaderSlot &part = c->readerSlots[slot];
  UTXMLRestoreStateInfo(&part.reader, &part.startState);
  Oa12NestedShapeState saved{};
  // Must run before the package file is switched to the drawing part, since it saves the chart's
  // file for the way back.
  Oa12StartNestedShape(&saved, c);
  Oa12SetPkgFile(part.part, c);
  // The temporary is destroyed at the end of this statement, so its closing group records are
  // written before the output state is restored.
  UserShapes(o, slot).run();
  // A part that breaks off inside from would otherwise leave the flag set in the chart's record.
  r.scopeFlags &= ~OA12_CHART_SCOPE_FROM;
  Oa12EndNestedShape(&saved, c);
  // Drops tags that an interrupted read left on the stack.
  O12TagStackTruncate(stack, depth);
}

// The caller owns the saved copy, so nested calls work as long as each has its own. Setting the
// state to idle makes the nested shape start as if no output were under way.
extern "C" void Oa12StartNestedShape(Oa12NestedShapeState *save, Oa12Context *c) {
  if (!save || !c) return;
  save->pkgFile = c->pkgFile;
  save->outputState = c->outputState;
  save->shapeFrame = c->shapeFrame;
  save->currentShape = c->currentShape;
  c->outputState = OA12_OUTPUT_IDLE;
}

// Needs the same record that Oa12StartNestedShape filled; package file and current shape go back
// through their setters, the other two fields directly.
extern "C" void Oa12EndNestedShape(Oa12NestedShapeState *save, Oa12Context *c) {
  if (!save || !c) return;
  Oa12SetPkgFile(save->pkgFile, c);
  c->outputState = save->outputState;
  c->shapeFrame = save->shapeFrame;
  Oa12SetCurrentShape(save->currentShape, c);
}
