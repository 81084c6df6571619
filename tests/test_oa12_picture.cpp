// The media and picture steps of shape output: image locations, the picture
// and placement records, and the effects object.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "oa12_fill.h"
#include "oa12_frame.h"
#include "oa12_shape.h"
#include "support_recorder.h"
#include "support_wide.h"
#include "ut_mem.h"

namespace {

// EMU per twip: 914400 per inch divided by 1440.
constexpr int32_t kTwip = 635;

// The four arguments of one HostPutReference call. Code 193 carries one part of a location, with
// the flags telling which kind, and code 194 closes the list.
struct Ref {
  uint32_t code, flags, value, extra;
  bool operator==(const Ref &o) const {
    return code == o.code && flags == o.flags && value == o.value && extra == o.extra;
  }
};
std::ostream &operator<<(std::ostream &os, const Ref &r) {
  return os << '(' << r.code << ", " << r.flags << ", " << r.value << ", " << r.extra << ')';
}
const Ref kEnd{194, 0, 0, 0};

// Builds the shape by hand instead of parsing one. A test fills the picture block, calls output(),
// then reads what the recording host was given.
class PictureOutput : public RecordingContextTest {
 protected:
  void TearDown() override {
    // The shape's blocks are released before the base class takes down its own state.
    Oa12DestroyShape(&shape);
    RecordingContextTest::TearDown();
  }
  // A picture shape in twips (stored as EMU) whose fill is a picture block.
  Oa12BlipFill *picture(int32_t x, int32_t y, int32_t w, int32_t h) {
    // Callers give twips and the shape stores EMU, so 1440 by 720 becomes 914400 by 457200. The
    // expected records are in twips again.
    shape.xfrm.offX = x * kTwip;
    shape.xfrm.offY = y * kTwip;
    shape.xfrm.extCx = static_cast<uint32_t>(w * kTwip);
    shape.xfrm.extCy = static_cast<uint32_t>(h * kTwip);
    shape.shapeFlags |= OA12_SHAPE_PICTURE;
    shape.pictureFill.fillKind = OA12_FILL_BLIP;
    void *address = nullptr;
    EXPECT_EQ(FUTAllocImp(&shape.pictureFill.fillDetail, &address, sizeof(Oa12BlipFill)), 0);
    // Zeroing the block means no range, link, crop or effect is present until a test sets it.
    std::memset(address, 0, sizeof(Oa12BlipFill));
    SYSNativeUnlock(shape.pictureFill.fillDetail);
    return blip();
  }
  // The picture block, locked for the test to fill; output() unlocks it.
  Oa12BlipFill *blip() {
    // The pointer is kept, so repeated calls take one lock between them and the single unlock in
    // output() balances it.
    if (!locked_) locked_ = static_cast<Oa12BlipFill *>(SYSNativeLock(shape.pictureFill.fillDetail));
    return locked_;
  }
  void link(const std::u16string &text) {
    Oa12BlipFill *b = blip();
    // The length leaves out the terminator, though the block has room for it and the copy includes
    // it. The block is not unlocked here, because linkText is kept as a direct pointer.
    b->linkLength = static_cast<uint32_t>(text.size());
    ASSERT_EQ(FUTAllocImp(&b->linkHandle, reinterpret_cast<void **>(&b->linkText),
                          static_cast<uint32_t>(text.size() * 2 + 2)),
              0);
    std::memcpy(b->linkText, text.c_str(), text.size() * 2 + 2);
  }
  // Stores the characters without a terminator, so the length is the sole mark of the end. Only
  // handle and length are kept, and the block is unlocked again.
  void text(SYSHANDLE *handle, uint32_t *length, const std::u16string &value) {
    void *address = nullptr;
    ASSERT_EQ(FUTAllocImp(handle, &address, static_cast<uint32_t>(value.size() * 2)), 0);
    std::memcpy(address, value.data(), value.size() * 2);
    SYSNativeUnlock(*handle);
    *length = static_cast<uint32_t>(value.size());
  }
  void output() {
    // The lock is given back before the shape is output. A pointer from picture() or blip() must
    // not be used after this; call blip() again instead.
    if (locked_) SYSNativeUnlock(shape.pictureFill.fillDetail);
    locked_ = nullptr;
    host.clear();
    uint16_t done = 0;
    Oa12OutputShape(&done, &shape, &context);
    EXPECT_EQ(done, 1);
  }
  std::vector<Ref> references() const {
    std::vector<Ref> out;
    for (const HostCall &c : host.callsOf(HOST_SLOT(HostPutReference))) out.push_back({c.arg(0), c.arg(1), c.arg(2), c.arg(3)});
    return out;
  }
  std::vector<HostCall> calls(unsigned slot) const { return host.callsOf(slot); }
  // Using at(0) makes a missing record an exception that fails the test, where plain indexing
  // would read past the end.
  Oa12PictureRecord record() const { return calls(HOST_SLOT(HostPutObjectRecord)).at(0).as<Oa12PictureRecord>(); }
  Oa12PlacementRecord placement() const { return calls(HOST_SLOT(HostPlaceObject)).at(0).as<Oa12PlacementRecord>(); }

  Oa12Shape shape{};

 private:
  Oa12BlipFill *locked_ = nullptr;
};

// Locator 0xFFFFFFFF stands for none; another value is sent first, with flag 1. The range follows
// with flag 8, or 256 when encrypted, and the extra range word with flag 8192 comes last before
// the end.
TEST_F(PictureOutput, PackageRangeProtocol) {
  const struct {
    uint32_t locator;
    uint16_t encrypted;
    uint32_t extraFlags;
    std::vector<Ref> refs;
  } cases[] = {
      {0xFFFFFFFFu, 0, 0, {{193, 8, 100, 7}, kEnd}},
      {0xFFFFFFFFu, 1, 0, {{193, 256, 100, 7}, kEnd}},
      {42, 0, 0, {{193, 1, 42, 0}, {193, 8, 100, 7}, kEnd}},
      {0xFFFFFFFFu, 0, OA12_BLIP_RANGE_WORD, {{193, 8, 100, 7}, {193, 8192, 14, 0}, kEnd}},
  };
  for (const auto &c : cases) {
    // Releases the previous case's picture before picture() overwrites its handle. The locator and
    // the encrypted state live in the context, so each case sets both anew.
    Oa12DestroyShape(&shape);
    Oa12BlipFill *b = picture(0, 0, 1440, 720);
    b->rangeStart = 100;
    b->rangeLength = 7;
    b->blipFlags |= c.extraFlags;
    Oa12SetPackageLocatorId(c.locator, &context);
    Oa12SetEncrypted(c.encrypted, &context);
    output();
    EXPECT_EQ(references(), c.refs) << c.locator << ' ' << c.encrypted;
    ASSERT_EQ(calls(HOST_SLOT(HostSetReference)).size(), 1u);
    // The record refers to its location by the value HostSetReference returned, so the reference
    // has to be finished before the record is written.
    EXPECT_EQ(record().referenceWord, *calls(HOST_SLOT(HostSetReference))[0].result);
  }
}

// The part before the hash is sent with flag 128 and the part after it with 512; the hash itself
// is dropped. An empty first part gives no string and no reference.
TEST_F(PictureOutput, LinkIsSplitAtTheHash) {
  const struct {
    std::u16string link;
    std::vector<std::u16string> strings;
    std::vector<uint32_t> flags;
  } cases[] = {
      {u"abcde#fghi", {u"abcde", u"fghi"}, {128, 512}},
      {u"#slide2", {u"slide2"}, {512}},
      {u"C:\\img.png", {u"C:\\img.png"}, {128}},
  };
  for (const auto &c : cases) {
    Oa12DestroyShape(&shape);
    picture(0, 0, 1440, 720);
    link(c.link);
    output();
    std::vector<std::u16string> strings;
    for (const HostCall &s : calls(HOST_SLOT(HostAddString))) strings.push_back(s.text());
    EXPECT_EQ(strings, c.strings);
    std::vector<uint32_t> flags;
    for (const Ref &r : references()) flags.push_back(r.flags);
    std::vector<uint32_t> expected = c.flags;
    // The closing reference has flags 0, which adds one entry to each case.
    expected.push_back(0);
    EXPECT_EQ(flags, expected);
  }
}

TEST_F(PictureOutput, QuarterTurnPlacesTheTurnedBox) {
  Oa12BlipFill *b = picture(0, 0, 1440, 720);
  b->rangeLength = 1;
  shape.xfrm.rot = 5400000;
  shape.xfrm.xfrmFlags = OA12_XFRM_FLIPH;
  output();
  // The box turns about its centre (720, 360). Its turned size is 720 by 1440, so left is 720 -
  // 360 = 360 and top is 360 - 720 = -360.
  const Oa12PlacementRecord p = placement();
  EXPECT_EQ(p.one, 1u);
  EXPECT_EQ(p.two, 2u);
  EXPECT_EQ(p.twentyFour, 24u);
  EXPECT_EQ((std::vector<int32_t>{p.left, p.top, p.width, p.height}), (std::vector<int32_t>{360, -360, 720, 1440}));
  const Oa12PictureRecord r = record();
  EXPECT_EQ(r.recordSize, 196u);
  // The picture record keeps the unturned size and carries the turn separately: 3600 - 900 = 2700
  // in tenths of a degree.
  EXPECT_EQ(r.width, 1440);
  EXPECT_EQ(r.height, 720);
  EXPECT_EQ(r.rotation, 2700);
  // The effects test, with neither turn nor flip, also expects 0x800, so 0x400 is what this
  // transform adds.
  EXPECT_EQ(r.pictureFlags, 0x800u | 0x400u);
  EXPECT_EQ(r.twentyFour, 72u);
  EXPECT_EQ(r.one, 1u);
}

TEST_F(PictureOutput, CropsAndTheFullSize) {
  Oa12BlipFill *b = picture(0, 0, 1000, 1000);
  b->rangeLength = 1;
  b->blipFlags = OA12_BLIP_SRCRECT;
  // Crops are in 100000ths of the full picture. Left and right hide half the width, so the visible
  // 1000 twips mean a full width of 1000 / 0.5 = 2000, with 500 cut from each side. The top crop
  // of 50% gives a full height of 2000 and cuts 1000.
  b->srcRect[0] = 25000;  // l
  b->srcRect[2] = 25000;  // r
  b->srcRect[1] = 50000;  // t
  output();
  const Oa12PictureRecord r = record();
  EXPECT_EQ(r.width, 2000);
  EXPECT_EQ(r.height, 2000);
  EXPECT_EQ((std::vector<int32_t>{r.cropTop, r.cropLeft, r.cropBottom, r.cropRight}),
            (std::vector<int32_t>{1000, 500, 0, 500}));
  EXPECT_EQ(r.visibleHeight, 1000);
  EXPECT_EQ(r.visibleWidth, 1000);
}

TEST_F(PictureOutput, EffectsObjectComesFirst) {
  Oa12BlipFill *b = picture(0, 0, 100, 100);
  b->rangeLength = 1;
  b->blipFlags = OA12_BLIP_BRIGHTNESS | OA12_BLIP_CONTRAST | OA12_BLIP_TRANSPARENT;
  b->brightness = 20000;
  b->contrast = -10000;
  b->transparentColor.colorValue = 0x00123456;
  // Read before output, which takes two ids in order: the effects object gets the first and the
  // picture the second. The placement must name the picture's id, and the picture record points
  // back to the effects.
  const uint32_t first = context.nextObjectId;
  output();
  std::vector<uint32_t> begun;
  for (const HostCall &c : calls(HOST_SLOT(HostBeginRecord))) begun.push_back(c.arg(0));
  EXPECT_EQ(begun, (std::vector<uint32_t>{0xA0410000u, 0xA0090000u}));
  EXPECT_EQ(calls(HOST_SLOT(HostBeginRecord))[0].arg(1), first);
  EXPECT_EQ(calls(HOST_SLOT(HostBeginRecord))[1].arg(1), first + 1);
  EXPECT_EQ(calls(HOST_SLOT(HostPlaceObject))[0].arg(1), first + 1);
  std::vector<uint32_t> properties;
  for (const HostCall &c : calls(HOST_SLOT(HostPutProperty)))
    if (c.arg(0) >= 368 && c.arg(0) <= 373) properties.push_back(c.arg(0));
  // Brightness and contrast give two properties in this range. The transparent colour adds none
  // and travels in the picture record.
  EXPECT_EQ(properties, (std::vector<uint32_t>{368, 369}));
  const Oa12PictureRecord r = record();
  EXPECT_EQ(r.effectsId, first);
  EXPECT_EQ(r.transparentColor, 0x00123456u);
  EXPECT_EQ(r.pictureFlags, 0x800u | 0x8u);  // effects: no plain transparency
  EXPECT_EQ(context.nextObjectId, first + 2);
}

TEST_F(PictureOutput, NameAndAlternativeText) {
  picture(0, 0, 100, 100)->rangeLength = 1;
  output();
  EXPECT_EQ(record().altTextId, 0u);
  // Despite its name this field holds the id of the name string, with -1 for no name. A missing
  // alternative text is 0.
  EXPECT_EQ(record().minusOne, -1);
  EXPECT_EQ(record().pictureFlags & 0x4u, 0u);

  // The same shape is output a second time with both texts. The name is added before the
  // description, so results 0 and 1 belong to them in that order.
  text(&shape.nameHandle, &shape.nameLength, u"Logo");
  text(&shape.descrHandle, &shape.descrLength, u"A logo");
  output();
  std::vector<std::u16string> strings;
  for (const HostCall &s : calls(HOST_SLOT(HostAddString))) strings.push_back(s.text());
  EXPECT_EQ(strings, (std::vector<std::u16string>{u"Logo", u"A logo"}));
  EXPECT_EQ(static_cast<uint32_t>(record().minusOne), *calls(HOST_SLOT(HostAddString))[0].result);
  EXPECT_EQ(record().altTextId, *calls(HOST_SLOT(HostAddString))[1].result);
  EXPECT_EQ(record().pictureFlags & 0x4u, 0x4u);
}

// With neither a range nor a link the picture is skipped as a whole: no placement, and not even
// the closing reference.
TEST_F(PictureOutput, NothingWithoutALocation) {
  picture(0, 0, 100, 100);
  output();
  EXPECT_TRUE(calls(HOST_SLOT(HostPlaceObject)).empty());
  EXPECT_TRUE(references().empty());
}

// Media ranges carry the locator id as picture ranges do.
TEST_F(PictureOutput, MediaLocations) {
  auto target = [&](const std::u16string &t) {
    ASSERT_EQ(FUTAllocImp(&shape.video.targetHandle, reinterpret_cast<void **>(&shape.video.target),
                          static_cast<uint32_t>(t.size() * 2 + 2)),
              0);
    std::memcpy(shape.video.target, t.c_str(), t.size() * 2 + 2);
    shape.video.targetLength = static_cast<uint32_t>(t.size());
  };
  // Plain assignment leaves the picture flag unset, so the references seen here come from the
  // media step alone.
  shape.shapeFlags = OA12_SHAPE_MEDIA;
  target(u"ppt/media/media1.mp4");
  shape.video.rangeStart = 0;
  shape.video.rangeLength = 1;
  shape.video.videoFlags = OA12_VIDEO_RANGE_WORD;
  shape.video.rangeWord = 3;
  Oa12SetPackageLocatorId(9, &context);
  output();
  EXPECT_EQ(references(), (std::vector<Ref>{{193, 1, 9, 0}, {193, 8, 0, 1}, {193, 8192, 3, 0}, kEnd}));
  // The result is stored back in the shape, where a picture record can pick it up later.
  EXPECT_EQ(shape.video.hostReference, *calls(HOST_SLOT(HostSetReference))[0].result);

  // An internal target without a range gives no location, even though its text is still set.
  shape.video.rangeLength = 0;
  output();
  EXPECT_TRUE(references().empty());

  // The old target has to be freed before target() overwrites its handle. The locator is still 9,
  // yet an external link sends just its string id with flag 128 and no locator.
  Oa12DestroyVideo(&shape.video);
  target(u"file:///clip.avi");
  shape.video.linkKind = OA12_LINK_EXTERNAL;
  output();
  ASSERT_EQ(calls(HOST_SLOT(HostAddString)).size(), 1u);
  EXPECT_EQ(calls(HOST_SLOT(HostAddString))[0].text(), u"file:///clip.avi");
  EXPECT_EQ(references(), (std::vector<Ref>{{193, 128, *calls(HOST_SLOT(HostAddString))[0].result, 0}, kEnd}));
}

// A picture of a shape that also carries media names the media's reference.
TEST_F(PictureOutput, PictureWithMedia) {
  picture(0, 0, 100, 100)->rangeLength = 1;
  shape.shapeFlags |= OA12_SHAPE_MEDIA;
  // The video has neither target nor range, so the media step leaves this preset value alone and
  // the record can be seen to copy it.
  shape.video.hostReference = 0x55;
  output();
  // The field named one is 1 for a picture alone, as in the quarter turn test, and 5 when the
  // shape also carries media.
  EXPECT_EQ(record().one, 5u);
  EXPECT_EQ(record().mediaReference, 0x55u);
}

}  // namespace
