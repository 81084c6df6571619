// The media and picture steps of shape output. What a shape shows from other
// parts of the package goes to the host as the part's byte range in the
// package stream (or an external link); the picture is then placed as an
// image object with its picture record, after an effects object when it has
// effects.
#include "fut_numbers.h"
#include "o12.h"
#include "oa12_color.h"
#include "oa12_context.h"
#include "oa12_context_access.h"
#include "oa12_fill.h"
#include "oa12_frame.h"
#include "oa12_steps.h"

// The locator id goes first when the host set one, for media as for
// pictures, so that the host can tell which package the range lies in.
void oa12PutPackageRange(HostFunctionTable *t, HostWord w1, HostWord w2, const Oa12PackageLocation &where,
                         uint32_t *referenceWord, uint32_t start, uint32_t length, bool hasWord, uint32_t word) {
  // The items stand between HostSetReference and the closing OA12_REF_END call, in the order
  // locator, range, extra word; the first and the last of these are left out when there is none.
  t->HostSetReference(referenceWord, w1, w2);
  if (where.locatorId != OA12_NO_PACKAGE_LOCATOR)
    t->HostPutReference(OA12_REF_ITEM, OA12_REF_LOCATOR, where.locatorId, 0, w1, w2);
  t->HostPutReference(OA12_REF_ITEM, where.encrypted ? OA12_REF_RANGE_ENCRYPTED : OA12_REF_RANGE, start, length, w1,
                      w2);
  if (hasWord) t->HostPutReference(OA12_REF_ITEM, OA12_REF_RANGE_WORD, word, 0, w1, w2);
  t->HostPutReference(OA12_REF_END, 0, 0, 0, w1, w2);
}

void oa12PutPackageRange(Oa12Context *c, HostFunctionTable *t, uint32_t *referenceWord, uint32_t start, uint32_t length,
                         bool hasWord, uint32_t word) {
  // The locator and the encryption mark come from the context, so this form suits only ranges in
  // the package that the context describes.
  const Oa12PackageLocation where{c->packageLocatorId, c->encrypted != 0};
  oa12PutPackageRange(t, c->hostWord1, c->hostWord2, where, referenceWord, start, length, hasWord, word);
}

namespace {

constexpr uint32_t kPictureObject = 0xA0090000u;
constexpr uint32_t kRangeWordOfPictures = 14;
// The effects that call for an object of their own. Transparency is not among them, because the
// picture record carries its colour itself.
constexpr uint32_t kEffectBits = OA12_BLIP_BRIGHTNESS | OA12_BLIP_CONTRAST | OA12_BLIP_GRAYSCALE |
                                 OA12_BLIP_BILEVEL | OA12_BLIP_DUOTONE;

// Picture flags of the record.
constexpr uint32_t kFlagAltText = 0x4u;
constexpr uint32_t kFlagTransparent = 0x8u;
constexpr uint32_t kFlagFlipV = 0x200u;
constexpr uint32_t kFlagFlipH = 0x400u;
constexpr uint32_t kFlagAlways = 0x800u;
constexpr uint32_t kFlagPlainTransparent = 0x1000u;

enum : uint32_t {
  kPropBrightness = 368,
  kPropContrast = 369,
  kPropDuotone = 370,
  kPropGrayscale = 372,
  kPropBiLevel = 373,
};

// Holds references, not copies, so a change made through h.c, such as the next object id, reaches
// the caller's context even though h is passed as const.
struct Host {
  Oa12Context &c;
  HostFunctionTable &t;

  void reference(uint32_t flags, uint32_t value, uint32_t extra = 0) const {
    t.HostPutReference(OA12_REF_ITEM, flags, value, extra, c.hostWord1, c.hostWord2);
  }
  void endReference() const { t.HostPutReference(OA12_REF_END, 0, 0, 0, c.hostWord1, c.hostWord2); }
  // The id passed in is what comes back if the host writes none, so each caller chooses its own
  // mark for a missing string: 0 for links, 0xFFFFFFFF for the alternative text.
  uint32_t addString(const uint16_t *text, uint32_t length, uint32_t id) const {
    t.HostAddString(text, HOST_CHARSET_UTF16, length, &id, c.hostWord1, c.hostWord2);
    return id;
  }
  void property(uint32_t number, uint32_t length, const void *payload) const {
    t.HostPutProperty(number, length, payload, c.hostWord1, c.hostWord2);
  }
};

void PutRange(const Host &h, uint32_t *referenceWord, uint32_t start, uint32_t length, bool hasWord, uint32_t word) {
  oa12PutPackageRange(&h.c, &h.t, referenceWord, start, length, hasWord, word);
}

// A linked picture: the target before the first '#', and the fragment after it.
void PutLink(const Host &h, uint32_t *referenceWord, const uint16_t *text, uint32_t length) {
  // For "a.png#x" n stops at 5, so "a.png" becomes the target and "x" the fragment. Without a '#'
  // n reaches length and there is no fragment; with a leading '#' there is no target.
  uint32_t n = 0;
  while (n < length && text[n] != u'#') ++n;
  uint32_t first = 0, second = 0;
  if (n > 0) first = h.addString(text, n, first);
  if (n < length) second = h.addString(text + n + 1, length - n - 1, second);
  // Both strings are registered before the reference is opened. An id still at 0 puts no item.
  h.t.HostSetReference(referenceWord, h.c.hostWord1, h.c.hostWord2);
  if (first != 0) h.reference(OA12_REF_LINK, first);
  if (second != 0) h.reference(OA12_REF_LINK_FRAGMENT, second);
  h.endReference();
}

// The full extent of a cropped picture: the shown part is what the crops leave.
int32_t FullSize(int32_t shown, int32_t cropA, int32_t cropB) {
  // Crops are in thousandths of a percent: with 25000 off each side rest is 50000, so 1000 shown
  // twips belong to a full size of 2000. The sum is taken in 64 bits because two large crops could
  // overflow 32. Crops that leave nothing give the shown size instead of a division by zero.
  const int64_t rest = 100000 - static_cast<int64_t>(cropA) - cropB;
  return rest == 0 ? shown : futTruncateToInt32(shown * 100000.0 / static_cast<double>(rest));
}

void PutEffects(const Host &h, const Oa12BlipFill &blip, Oa12PictureRecord *record) {
  // The effects object takes the next id and the picture record points to it, so this has to run
  // before the record is put and before the picture takes an id of its own.
  const uint32_t id = h.c.nextObjectId;
  record->effectsId = id;
  h.t.HostBeginRecord(OA12_EFFECTS_OBJECT, id, nullptr, h.c.hostWord1, h.c.hostWord2);
  const uint32_t f = blip.blipFlags;
  // Grayscale has no payload; the presence of the property is the whole setting.
  if (f & OA12_BLIP_GRAYSCALE) h.property(kPropGrayscale, 0, nullptr);
  if (f & OA12_BLIP_BRIGHTNESS) h.property(kPropBrightness, sizeof blip.brightness, &blip.brightness);
  if (f & OA12_BLIP_CONTRAST) h.property(kPropContrast, sizeof blip.contrast, &blip.contrast);
  if (f & OA12_BLIP_BILEVEL) h.property(kPropBiLevel, sizeof blip.biLevelThreshold, &blip.biLevelThreshold);
  if (f & OA12_BLIP_DUOTONE) {
    const uint32_t colours[2] = {Oa12ResolveColor(blip.duotone[0], &h.c), Oa12ResolveColor(blip.duotone[1], &h.c)};
    h.property(kPropDuotone, sizeof colours, colours);
  }
  h.t.HostEndRecord(OA12_EFFECTS_OBJECT, id, h.c.hostWord1, h.c.hostWord2);
  ++h.c.nextObjectId;
}

// Shape name and alternative text of the record.
void PutTexts(const Host &h, Oa12Shape &s, Oa12PictureRecord *record) {
  if (s.nameHandle != 0 && s.nameLength != 0) {
    if (const auto *name = static_cast<const uint16_t *>(SYSNativeLock(s.nameHandle))) {
      // Stored as a signed number this start value is -1, so a host that assigns no id leaves the
      // field as it is for a picture without a name.
      uint32_t nameId = 0xFFFFFFFFu;
      h.t.HostAddString(name, HOST_CHARSET_UTF16, s.nameLength, &nameId, h.c.hostWord1, h.c.hostWord2);
      record->minusOne = static_cast<int32_t>(nameId);
      SYSNativeUnlock(s.nameHandle);
    }
  }
  // A description that is absent or cannot be locked falls back to the context's default text.
  // Without that either, the flag stays clear.
  const uint16_t *descr = s.descrHandle != 0 && s.descrLength != 0
                              ? static_cast<const uint16_t *>(SYSNativeLock(s.descrHandle))
                              : nullptr;
  if (descr != nullptr) {
    record->altTextId = h.addString(descr, s.descrLength, 0xFFFFFFFFu);
    record->pictureFlags |= kFlagAltText;
    SYSNativeUnlock(s.descrHandle);
  } else if (h.c.defaultAltStringId != 0) {
    record->altTextId = h.c.defaultAltStringId;
    record->pictureFlags |= kFlagAltText;
  }
}

void OutputPicture(const Host &h, Oa12Shape &s, const Oa12BlipFill &blip) {
  Oa12PictureRecord record{};
  Oa12PlacementRecord placement{};
  record.referenceWord = 0xFFFFFFFFu;
  record.minusOne = -1;  // the name id, without a name

  const int32_t left = oa12ShapeTwips(s, s.xfrm.offX), top = oa12ShapeTwips(s, s.xfrm.offY);
  const int32_t width = oa12ShapeTwips(s, s.xfrm.extCx), height = oa12ShapeTwips(s, s.xfrm.extCy);
  placement.one = 1;
  placement.two = 2;
  placement.twentyFour = 24;
  // rot counts 60000ths of a degree, and the division drops the fraction: 5400000 to 5459999 all
  // count as 90.
  const int32_t degrees = s.xfrm.rot / 60000;
  if (degrees == 90 || degrees == 270) {
    // Turned a quarter: the box the host places is the turned one, about the
    // same centre.
    placement.left = futTruncateToInt32(left + width / 2 - static_cast<double>(height / 2));
    // With left and top 0, width 1000 and height 400 the centre is (500, 200). The turned box
    // starts at (300, -300) and is 400 wide and 1000 high, which has the same centre.
    placement.top = futTruncateToInt32(top + height / 2 - static_cast<double>(width / 2));
    placement.width = height;
    placement.height = width;
  } else {
    placement.left = left;
    placement.top = top;
    placement.width = width;
    placement.height = height;
  }

  const bool cropped = (blip.blipFlags & OA12_BLIP_SRCRECT) != 0;
  // The four crops are stored in the order left, top, right, bottom. They are applied only when
  // the crop flag is set.
  const int32_t l = blip.srcRect[0], t = blip.srcRect[1], r = blip.srcRect[2], b = blip.srcRect[3];
  const int32_t W = cropped ? FullSize(width, l, r) : width;
  const int32_t H = cropped ? FullSize(height, t, b) : height;

  // A range in the package is preferred to a link; oa12OutputPicture has already made sure that
  // one of the two is there.
  if (blip.rangeLength != 0) {
    PutRange(h, &record.referenceWord, blip.rangeStart, blip.rangeLength, (blip.blipFlags & OA12_BLIP_RANGE_WORD) != 0,
             kRangeWordOfPictures);
  } else {
    PutLink(h, &record.referenceWord, blip.linkText, blip.linkLength);
  }

  const bool media = (s.shapeFlags & OA12_SHAPE_MEDIA) != 0;
  record.recordSize = sizeof record;
  record.one = media ? 5 : 1;
  // oa12OutputMedia sets this reference, so for a media shape that step has to run before this
  // one.
  if (media) record.mediaReference = s.video.hostReference;
  // A plain assignment, so it must stay ahead of the steps that add flags, PutTexts among them.
  record.pictureFlags = kFlagAlways;
  if (cropped) {
    // Crops are measured on the full size: with W 2000 and 25000 on the left and right, both crops
    // are 500 and visibleWidth comes back to the 1000 that are shown.
    record.cropTop = futTruncateToInt32(t * static_cast<double>(H) / 100000.0);
    record.cropLeft = futTruncateToInt32(l * static_cast<double>(W) / 100000.0);
    record.cropBottom = futTruncateToInt32(static_cast<double>(H) * b / 100000.0);
    record.cropRight = futTruncateToInt32(static_cast<double>(W) * r / 100000.0);
  }
  // A tiled picture leaves height and width at 0, while the visible size below is still filled in.
  if ((blip.blipFlags & OA12_BLIP_TILE) == 0) {
    record.height = H;
    record.width = W;
  }
  record.visibleHeight = futTruncateToInt32(static_cast<double>(H) - record.cropTop - record.cropBottom);
  record.visibleWidth = futTruncateToInt32(static_cast<double>(W) - record.cropLeft - record.cropRight);
  if (blip.blipFlags & OA12_BLIP_TRANSPARENT) {
    record.transparentColor = Oa12ResolveColor(blip.transparentColor, &h.c);
    record.pictureFlags |= kFlagTransparent;
    // Any of the effect bits keeps this flag off; a soft edge does not count here.
    if ((blip.blipFlags & kEffectBits) == 0) record.pictureFlags |= kFlagPlainTransparent;
  }
  PutTexts(h, s, &record);
  record.twentyFour = 72;
  // Tenths of a degree in the opposite sense: 5400000 becomes 3600 - 900 = 2700. The test keeps an
  // unturned picture at 0 instead of 3600.
  if (s.xfrm.rot != 0) record.rotation = 3600 - s.xfrm.rot / 6000;
  if (s.xfrm.xfrmFlags & OA12_XFRM_FLIPH) record.pictureFlags |= kFlagFlipH;
  if (s.xfrm.xfrmFlags & OA12_XFRM_FLIPV) record.pictureFlags |= kFlagFlipV;

  // A soft edge alone also produces an effects object, which then holds no property.
  if ((blip.blipFlags & kEffectBits) != 0 || s.softEdgeFlags != 0) PutEffects(h, blip, &record);

  // Read only after PutEffects, which moves the counter on: starting from 7, the effects object
  // has id 7 and the picture 8.
  const uint32_t id = h.c.nextObjectId;
  h.t.HostBeginRecord(kPictureObject, id, nullptr, h.c.hostWord1, h.c.hostWord2);
  h.t.HostPutObjectRecord(&record, h.c.hostWord1, h.c.hostWord2);
  h.t.HostEndRecord(kPictureObject, id, h.c.hostWord1, h.c.hostWord2);
  h.t.HostPlaceObject(0, id, &placement, h.c.hostWord1, h.c.hostWord2);
  ++h.c.nextObjectId;
}

}  // namespace

void oa12OutputMedia(Oa12Shape *s, Oa12Context *c, HostFunctionTable *t) {
  const Host h{*c, *t};
  Oa12Video &v = s->video;
  // An internal target goes out only as a byte range. Without one nothing is put, and
  // hostReference keeps its value.
  if (v.linkKind == OA12_LINK_INTERNAL) {
    if (v.targetLength != 0 && v.rangeLength != 0) {
      PutRange(h, &v.hostReference, v.rangeStart, v.rangeLength, (v.videoFlags & OA12_VIDEO_RANGE_WORD) != 0,
               v.rangeWord);
    }
  } else if (v.linkKind == OA12_LINK_EXTERNAL && v.target != nullptr && v.targetLength != 0) {
    // The target goes out as a single string; unlike in PutLink it is not split at a '#'.
    const uint32_t id = h.addString(v.target, O12wstrnlen(v.target, v.targetLength), 0);
    t->HostSetReference(&v.hostReference, c->hostWord1, c->hostWord2);
    h.reference(OA12_REF_LINK, id);
    h.endReference();
  }
}

void oa12OutputPicture(Oa12Shape *s, Oa12Context *c, HostFunctionTable *t) {
  if (s->pictureFill.fillKind != OA12_FILL_BLIP || s->pictureFill.fillDetail == 0) return;
  const auto *blip = static_cast<const Oa12BlipFill *>(SYSNativeLock(s->pictureFill.fillDetail));
  if (blip == nullptr) return;
  // With neither a range nor a link there is nothing to put. The lock is held until OutputPicture
  // returns, since blip points into the locked memory, and it is released either way.
  if (blip->rangeLength != 0 || (blip->linkText != nullptr && blip->linkLength != 0)) OutputPicture({*c, *t}, *s, *blip);
  SYSNativeUnlock(s->pictureFill.fillDetail);
}
