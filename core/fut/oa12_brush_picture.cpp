// The picture brush: the picture object with its placement, its location in
// the package (or its link) and its effects.
#include <cmath>
#include <cstring>

#include "fut_numbers.h"
#include "oa12_color.h"
#include "oa12_context_access.h"
#include "oa12_fill_internal.h"

namespace {

// Builds a picture brush from the size of the current shape and the blip detail of the fill. The
// location goes to the host first, then an effects object if any effect is set, then the picture
// object, whose record ties the other two together. Both objects take their number from the
// context's nextObjectId and advance it after closing, so this order also fixes the numbering. If
// the detail, the shape or a picture source is absent, the brush is left as it came.
constexpr uint32_t kStylePicture = 8;
constexpr uint32_t kPropFit = 271;
constexpr uint32_t kPropGrayscale = 372;
constexpr uint32_t kPropBrightness = 368;
constexpr uint32_t kPropContrast = 369;
constexpr uint32_t kPropBiLevel = 373;
constexpr uint32_t kPropDuotone = 370;
constexpr uint32_t kFitStretched = 48;
constexpr uint32_t kFitTiled = 3;

constexpr uint32_t kLocation = 193;
constexpr uint32_t kLocationEnd = 194;
constexpr uint32_t kLocatorFlag = 1;
constexpr uint32_t kRangeFlag = 8;
constexpr uint32_t kEncryptedRangeFlag = 256;
constexpr uint32_t kRangeWordFlag = 8192;
constexpr uint32_t kLinkBeforeHash = 128;
constexpr uint32_t kLinkAfterHash = 512;

constexpr int64_t kFullPercent = 100000;
constexpr uint32_t kEffectBits =
    OA12_BLIP_BRIGHTNESS | OA12_BLIP_CONTRAST | OA12_BLIP_GRAYSCALE | OA12_BLIP_BILEVEL | OA12_BLIP_DUOTONE;

// A size enlarged so that the part left by two opposite crops fills it. When
// the crops leave nothing (or less than nothing) to show the size stays.
int32_t Uncropped(int32_t size, int32_t cropA, int32_t cropB) {
  // Crops are 1000ths of a percent of the whole picture. With a size of 7200 and crops of 10000
  // and 15000, 75000 is shown and the whole picture is 7200 * 100000 / 75000 = 9600. A negative
  // crop makes the result smaller than the shape.
  const int64_t shown = kFullPercent - (static_cast<int64_t>(cropA) + cropB);
  if (shown <= 0) return size;
  return futTruncateToInt32(std::trunc(size * static_cast<double>(kFullPercent) / static_cast<double>(shown)));
}

// The size must be the enlarged one from Uncropped, since crops are shares of the whole picture:
// 10000 of 9600 is 960.
int32_t CropTwips(int32_t crop, int32_t size) {
  return futTruncateToInt32(std::trunc(static_cast<double>(crop) * size / static_cast<double>(kFullPercent)));
}

// Sends where the picture is found and returns the reference for the picture record.
// HostSetReference comes before the location entries, and kLocationEnd closes them in both
// branches.
uint32_t SendLocation(const Oa12BlipFill &blip, Oa12Context *context, HostFunctionTable *table) {
  uint32_t reference = 0xFFFFFFFFu;
  // A range length other than 0 means the picture lies in the package; otherwise the link is used.
  if (blip.rangeLength != 0) {
    table->HostSetReference(&reference, OA12_HOST_WORDS(context));
    if (context->packageLocatorId != OA12_NO_PACKAGE_LOCATOR) {
      table->HostPutReference(kLocation, kLocatorFlag, context->packageLocatorId, 0, OA12_HOST_WORDS(context));
    }
    table->HostPutReference(kLocation, context->encrypted ? kEncryptedRangeFlag : kRangeFlag, blip.rangeStart,
                            blip.rangeLength, OA12_HOST_WORDS(context));
    if (blip.blipFlags & OA12_BLIP_RANGE_WORD) {
      table->HostPutReference(kLocation, kRangeWordFlag, 14, 0, OA12_HOST_WORDS(context));
    }
  } else {
    // A link is sent as the text before its first '#' and the text after it.
    uint32_t before = 0;
    while (before < blip.linkLength && blip.linkText[before] != 0 && blip.linkText[before] != u'#') ++before;
    // An id of 0 stands for a part that is not there, and no entry is sent for it. For "a.png#x"
    // the parts are "a.png" and "x"; a link that starts with '#' has only the second.
    uint32_t beforeId = 0, afterId = 0;
    if (before > 0)
      table->HostAddString(blip.linkText, HOST_CHARSET_UTF16, before, &beforeId, OA12_HOST_WORDS(context));
    // The length is tested first because the loop may have stopped at the end of the text, where
    // there is no unit to read.
    if (before < blip.linkLength && blip.linkText[before] == u'#') {
      table->HostAddString(blip.linkText + before + 1, HOST_CHARSET_UTF16, blip.linkLength - before - 1, &afterId,
                           OA12_HOST_WORDS(context));
    }
    table->HostSetReference(&reference, OA12_HOST_WORDS(context));
    if (beforeId != 0) table->HostPutReference(kLocation, kLinkBeforeHash, beforeId, 0, OA12_HOST_WORDS(context));
    if (afterId != 0) table->HostPutReference(kLocation, kLinkAfterHash, afterId, 0, OA12_HOST_WORDS(context));
  }
  table->HostPutReference(kLocationEnd, 0, 0, 0, OA12_HOST_WORDS(context));
  return reference;
}

// A duotone colour; the placeholder slot takes the fill's placeholder colour.
uint32_t DuotoneColor(const Oa12Color &duotone, const Oa12Fill &fill, Oa12Context *context) {
  Oa12Color colour = duotone;
  if (colour.colorValue == (OA12_COLOR_SCHEME | OA12_SLOT_PHCLR)) {
    // A fill with a colour of its own supplies the placeholder already resolved; without one the
    // slot is looked up in the context's colour map. The duotone's own modifiers are kept in the
    // copy and apply afterwards.
    if (fill.fillFlags & OA12_FILLF_COLOR) {
      colour.colorValue = Oa12ResolveColor(fill.fillColor, context);
    } else {
      Oa12GetMapColor(colour.colorValue, &colour.colorValue, context);
    }
  }
  return Oa12ResolveColor(colour, context);
}

void SendEffects(const Oa12BlipFill &blip, const Oa12Fill &fill, Oa12Context *context, HostFunctionTable *table,
                 Oa12PictureRecord *record) {
  // The number is used for both ends of the record and stored in the picture record; the counter
  // moves on only after the object is closed.
  const uint32_t id = context->nextObjectId;
  record->effectsId = id;
  table->HostBeginRecord(OA12_EFFECTS_OBJECT, id, nullptr, OA12_HOST_WORDS(context));
  // Grayscale has no amount, so the property is sent without data.
  if (blip.blipFlags & OA12_BLIP_GRAYSCALE)
    table->HostPutProperty(kPropGrayscale, 0, nullptr, OA12_HOST_WORDS(context));
  if (blip.blipFlags & OA12_BLIP_BRIGHTNESS) {
    table->HostPutProperty(kPropBrightness, 4, &blip.brightness, OA12_HOST_WORDS(context));
  }
  if (blip.blipFlags & OA12_BLIP_CONTRAST)
    table->HostPutProperty(kPropContrast, 4, &blip.contrast, OA12_HOST_WORDS(context));
  if (blip.blipFlags & OA12_BLIP_BILEVEL) {
    table->HostPutProperty(kPropBiLevel, 4, &blip.biLevelThreshold, OA12_HOST_WORDS(context));
  }
  if (blip.blipFlags & OA12_BLIP_DUOTONE) {
    // Both colours travel in one property, in the order of the duotone array.
    const uint32_t colours[2] = {DuotoneColor(blip.duotone[0], fill, context),
                                 DuotoneColor(blip.duotone[1], fill, context)};
    table->HostPutProperty(kPropDuotone, sizeof colours, colours, OA12_HOST_WORDS(context));
  }
  table->HostEndRecord(OA12_EFFECTS_OBJECT, id, OA12_HOST_WORDS(context));
  ++context->nextObjectId;
}

}  // namespace

void oa12SetupPictureBrush(const Oa12Fill &fill, Oa12Context *context, HostFunctionTable *table, Oa12Brush *brush,
                           int32_t *alphaFactor, bool *hasAlphaFactor) {
  Oa12DetailLock<const Oa12BlipFill> blip(fill, OA12_FILL_BLIP);
  // The shape is needed because the picture's size is derived from its extents.
  if (!blip || context->currentShape == nullptr) return;
  if (blip->rangeLength == 0 && blip->linkText == nullptr) return;
  const Oa12Shape &shape = *context->currentShape;
  int32_t width = oa12ShapeTwips(shape, shape.xfrm.extCx);
  int32_t height = oa12ShapeTwips(shape, shape.xfrm.extCy);
  const bool cropped = (blip->blipFlags & OA12_BLIP_SRCRECT) != 0;
  const int32_t *crop = blip->srcRect;  // l, t, r, b
  if (cropped) {
    width = Uncropped(width, crop[0], crop[2]);
    height = Uncropped(height, crop[1], crop[3]);
  }
  const bool tiled = (blip->blipFlags & OA12_BLIP_TILE) != 0;
  // A tiled picture has no stretched size, so both extents are 0; the tile offsets are passed
  // either way.
  const Oa12PictureFit fit{tiled ? kFitTiled : kFitStretched, tiled ? 0 : width, tiled ? 0 : height, blip->tileOffsetX,
                           blip->tileOffsetY};

  Oa12PictureRecord record;
  // Clearing the whole record makes the fields that are not set below go out as 0, such as
  // effectsId without effects or the crops of an uncropped picture.
  std::memset(&record, 0, sizeof record);
  record.recordSize = sizeof record;
  record.one = 1;
  record.minusOne = -1;
  record.twentyFour = 24;
  record.referenceWord = SendLocation(*blip.get(), context, table);
  // The factor is only handed back here; the caller combines it with the fill's alpha.
  if (blip->blipFlags & OA12_BLIP_ALPHAMOD) {
    *alphaFactor = blip->alphaModAmount;
    *hasAlphaFactor = true;
  }
  // With the enlarged width of 9600, crops of 10000 and 15000 become 960 and 1440, which leaves a
  // visible width of 7200, the shape's own.
  if (cropped) {
    record.cropTop = CropTwips(crop[1], height);
    record.cropLeft = CropTwips(crop[0], width);
    record.cropRight = CropTwips(crop[2], width);
    record.cropBottom = CropTwips(crop[3], height);
  }
  if (!tiled) {
    record.height = height;
    record.width = width;
  }
  // The differences are taken in 64 bits and clamped, since negative crops add to the size and
  // could pass the 32-bit range.
  record.visibleHeight = futClampToInt32(static_cast<int64_t>(height) - record.cropTop - record.cropBottom);
  record.visibleWidth = futClampToInt32(static_cast<int64_t>(width) - record.cropLeft - record.cropRight);
  // This must precede the picture object: it fills in record.effectsId and uses up a number. If
  // the counter stands at 7, the effects become 7, the picture 8, and the next object 9.
  if (blip->blipFlags & kEffectBits) SendEffects(*blip.get(), fill, context, table, &record);

  const uint32_t id = context->nextObjectId;
  table->HostBeginRecord(OA12_PICTURE_OBJECT, id, nullptr, OA12_HOST_WORDS(context));
  table->HostPutProperty(kPropFit, sizeof fit, &fit, OA12_HOST_WORDS(context));
  table->HostPutObjectRecord(&record, OA12_HOST_WORDS(context));
  table->HostEndRecord(OA12_PICTURE_OBJECT, id, OA12_HOST_WORDS(context));
  brush->brushStyle = kStylePicture;
  brush->brushObject = id;
  ++context->nextObjectId;
}
