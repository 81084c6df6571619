// Images of VML shapes: the location of a relationship's part (its byte
// range in the package, or its link; the image bytes are never read), and
// the v:imagedata element, which prepares the picture that the end of its
// element places.
#include <cstring>

#include "fut_numbers.h"
#include "oa12_frame.h"
#include "vml_internal.h"

namespace {

constexpr uint32_t kEffectsObject = 0xA0410000;
constexpr uint32_t kBlackLevelProperty = 368;
constexpr uint32_t kGainProperty = 369;
constexpr uint32_t kKindPicture = 72;
constexpr uint32_t kFlagFlipX = 0x400;
constexpr uint32_t kFlagFlipY = 0x200;
constexpr uint32_t kModeOleInFrame = 4;
constexpr int32_t kFixedOne = 0x10000;
// Fifty times 1.0 in 16.16. The curve in gainOf has reached 98 here (100 - 6553600 / 3276800), and
// larger values go straight to 100.
constexpr int64_t kGainLimit = 0x320000;

enum ImageAttribute : uint32_t {
  kAttrBlackLevel = 33,
  kAttrCropBottom = 34,
  kAttrCropLeft = 35,
  kAttrCropRight = 36,
  kAttrCropTop = 37,
  kAttrGain = 39,
};

// A number of an attribute value: the integer at its start, what follows
// it, and the value read again as a real when a decimal point follows.
struct SuffixedNumber {
  int32_t integer = 0;
  // True only if the parse succeeded and used at least one character, so a value without leading
  // digits is not taken for 0.
  bool integerRead = false;
  uint16_t after = 0;  // the character after the integer
  double real = 0;
  bool realRead = false;
};

// With no integer at the start, used stays 0 and the character after it is the first one, so ".5"
// still reaches the real parse. That parse starts again from the beginning of the value, not from
// the point.
SuffixedNumber readNumber(const uint16_t *value) {
  SuffixedNumber n;
  uint32_t used = 0;
  n.integerRead = UTXMLGetDecDWord(value, &n.integer, &used) == 0 && used > 0;
  n.after = value[used];
  if (n.after == '.') {
    uint32_t realUsed = 0;
    n.realRead = UTXMLGetDouble(value, &n.real, &realUsed) == 0 && realUsed > 0;
  }
  return n;
}

bool fixedSuffix(uint16_t c) {
  return c == 'f' || c == 'F';
}

// A crop: 16.16 with "f", a fraction with a decimal point, else as given,
// of the extent of the element's space.
uint32_t cropOf(const uint16_t *value, int32_t extent) {
  // With an extent of 21600, "32768f" gives 10800, "0.25" gives 5400 and "300" stays 300. The
  // products are formed as doubles, so they cannot overflow 32 bits before the truncation. A
  // negative crop survives as its bit pattern in the unsigned result.
  const SuffixedNumber n = readNumber(value);
  const double whole = static_cast<double>(static_cast<uint32_t>(extent));
  if (fixedSuffix(n.after)) return static_cast<uint32_t>(futTruncateToInt32(whole * n.integer / 65536.0));
  if (n.after == '.') return n.realRead ? static_cast<uint32_t>(futTruncateToInt32(whole * n.real)) : 0u;
  return static_cast<uint32_t>(n.integer);
}

// The gain as a percentage, -100 (black) to 100, from 16.16 (1.0 unchanged);
// a decimal is the same fraction written out.
bool gainOf(const uint16_t *value, int32_t *gain) {
  // False leaves *gain as it was. Unlike the black level, an integer needs no "f" here: it counts
  // as 16.16 either way.
  const SuffixedNumber n = readNumber(value);
  int64_t g = n.integer;
  if (n.after == '.') {
    if (!n.realRead) return false;
    g = futTruncateToInt32(n.real * kFixedOne);
  } else if (!n.integerRead) {
    return false;
  }
  // Two curves meet at 0 for 1.0. Below it the result is linear: 32768 gives (3276800 - 6553600) /
  // 65536 = -50. Above it the result follows the reciprocal: 131072 gives 100 - 50 = 50. A
  // negative gain counts as the maximum. The g <= kFixedOne branch takes 0, so the division never
  // meets it.
  if (g < 0 || g > kGainLimit) {
    *gain = 100;
  } else if (g <= kFixedOne) {
    *gain = static_cast<int32_t>((g * 100 - 6553600) / kFixedOne);
  } else {
    *gain = static_cast<int32_t>(100 - 6553600 / g);
  }
  return true;
}

// The black level as a percentage, where half of full scale already gives the limit: "0.25" and
// "16384f" both give 50. False leaves *level untouched, as for an integer without the "f" suffix.
bool blackLevelOf(const uint16_t *value, int32_t *level) {
  const SuffixedNumber n = readNumber(value);
  if (n.after == '.') {
    if (!n.realRead) return false;
    *level = n.real >= 0.5 ? 100 : n.real < -0.5 ? -100 : futTruncateToInt32(n.real * 200);
    return true;
  }
  if (!n.integerRead || !fixedSuffix(n.after)) return false;
  *level = n.integer > 32767     ? 100
           : n.integer <= -32768 ? -100
                                 : static_cast<int32_t>(int64_t{n.integer} * 100 / 32768);
  return true;
}

}  // namespace

// A return of 0 does not mean that a reference exists: a missing target, a part that does not open
// or one without a byte range also returns 0. Callers must look at *madeOut before they use
// *referenceOut.
int16_t VMLOutputImage(const VMLRelEntry *rel, uint32_t *referenceOut, bool *madeOut, VMLState *s) {
  if (madeOut) *madeOut = false;
  if (!referenceOut || !rel) return kVmlBadArgument;
  const uint16_t *target = VMLPoolString(s, rel->target);
  const uint32_t units = target ? _UTwstrlen(target) : 0;
  if (units == 0) return 0;
  HostFunctionTable &t = s->hostTable;
  const HostWord w1 = s->hostWord1, w2 = s->hostWord2;
  if (rel->external == 1) {
    uint32_t id = 0;
    // The link's string goes to the host first, because the link item carries the id that this
    // call hands back.
    t.HostAddString(target, HOST_CHARSET_UTF16, units, &id, w1, w2);
    t.HostSetReference(referenceOut, w1, w2);
    t.HostPutReference(OA12_REF_ITEM, OA12_REF_LINK, id, 0, w1, w2);
    t.HostPutReference(OA12_REF_END, 0, 0, 0, w1, w2);
    if (madeOut) *madeOut = true;
    return 0;
  }
  if (rel->external != 0) return 0;
  // The length limit holds for parts in the package only; a link has returned above.
  if (units > kVmlMaxTargetUnits) return kVmlReadFailed;
  HIOFILE entry = nullptr;
  if (VMLOpenTarget(s, rel->target, &entry) != 0 || !entry) return 0;
  // The range is known before the host hears of the reference.
  IOBYTERANGE range{};
  uint32_t start = 0, length = 0;
  const bool ranged =
      entry->getInfo && entry->getInfo(entry, IO_INFO_BYTE_RANGE, &range) == 0 && oa12TakeRange(range, &start, &length);
  // Closed before the result is tested, so both outcomes release the entry. The range is a local
  // copy and stays usable below.
  entry->close(entry);
  if (!ranged) return 0;
  const Oa12PackageLocation where{s->packageLocatorId, s->encrypted != 0};
  oa12PutPackageRange(&t, w1, w2, where, referenceOut, start, length, range.rangeWord != 0,
                      static_cast<uint32_t>(range.rangeWord));
  if (madeOut) *madeOut = true;
  return 0;
}

int16_t VMLReadImageData(const XmlTagRecord *tag, UTXMLReader *reader, VMLState *s) {
  if (VMLIsEndTag(tag)) return 0;
  VMLShapeState &st = s->shapeState;
  // A shapetype's picture does not replace the one its shape gave.
  if ((s->readerFlags & kVmlReaderInherit) && (st.shapeStateFlags & kVmlStatePicture)) return 0;
  VMLPictureRecord &pic = st.picture;
  std::memset(&pic, 0, sizeof pic);
  // Set after the memset, because the test for a pending picture further down compares with this
  // mark and not with zero.
  pic.imageRef = kVmlNoReference;
  pic.titleId = kVmlNoReference;
  st.pictureGain = kFixedOne;
  st.pictureBlackLevel = 0;
  const uint16_t *id = nullptr;
  uint32_t idLength = 0;
  if (!VMLGetRelationshipId(reader, &id, &idLength)) return 0;
  const VMLRelEntry *rel = VMLFindDrawingRel(s, id);
  if (!rel) return 0;
  bool made = false;
  int16_t status = VMLOutputImage(rel, &pic.imageRef, &made, s);
  if (status != 0) return status;
  const VMLGroupFrame *frame = VMLTopFrame(s);
  // Crops and sizes use the space as it stands now, so the element's geometry has to be output
  // before its image data. Without a frame the space is zero and fractional crops come to 0.
  const VMLFrameSpace space = frame ? frame->space : VMLFrameSpace{};
  bool gainGiven = false, blackGiven = false;
  status = VMLForEachAttribute(reader, [&](uint32_t code, const uint16_t *value, uint32_t length) -> int16_t {
    if (length == 0) return 0;
    switch (code) {
      case kAttrCropLeft:
        pic.cropLeft = cropOf(value, space.width);
        break;
      case kAttrCropRight:
        pic.cropRight = cropOf(value, space.width);
        break;
      case kAttrCropTop:
        pic.cropTop = cropOf(value, space.height);
        break;
      case kAttrCropBottom:
        pic.cropBottom = cropOf(value, space.height);
        break;
      case kAttrGain:
        // The call stands first so that it runs even when the mark is already set; a later
        // unreadable value does not clear the mark.
        gainGiven = gainOf(value, &st.pictureGain) || gainGiven;
        break;
      case kAttrBlackLevel:
        blackGiven = blackLevelOf(value, &st.pictureBlackLevel) || blackGiven;
        break;
      case kVmlAttrOfficeTitle: {
        const uint32_t units = VMLValueUnits(value, length);
        // A title found while a shapetype is read for inheritance is left out, so titleId keeps
        // its no-reference mark.
        if (units && !(s->readerFlags & kVmlReaderInherit))
          s->hostTable.HostAddString(value, HOST_CHARSET_UTF16, units, &pic.titleId, s->hostWord1, s->hostWord2);
        break;
      }
      default:
        break;
    }
    return 0;
  });
  if (status != 0) return status;
  // A picture is pending only for an image the host holds a reference to.
  if (!made || pic.imageRef == kVmlNoReference) return 0;
  // This flag also makes a later inherited v:imagedata return early, which keeps the shape's own
  // picture.
  st.shapeStateFlags |= kVmlStatePicture;
  pic.size = sizeof pic;
  if (frame && (frame->box.flips & kVmlFlipX)) pic.pictureFlags |= kFlagFlipX;
  if (frame && (frame->box.flips & kVmlFlipY)) pic.pictureFlags |= kFlagFlipY;
  pic.pictureMode = 1;
  pic.pictureHeight = static_cast<uint32_t>(space.height);
  pic.pictureWidth = static_cast<uint32_t>(space.width);
  // A width of 21600 with crops of 5400 and 2160 leaves 14040. The crops are cast back to signed,
  // so a negative one widens the result.
  pic.croppedWidth = static_cast<uint32_t>(
      futClampToInt32(int64_t{space.width} - static_cast<int32_t>(pic.cropLeft) - static_cast<int32_t>(pic.cropRight)));
  pic.croppedHeight = static_cast<uint32_t>(futClampToInt32(int64_t{space.height} - static_cast<int32_t>(pic.cropTop) -
                                                            static_cast<int32_t>(pic.cropBottom)));
  for (auto &group : pic.groups) group[2] = 1;
  pic.pictureKind = kKindPicture;
  pic.secondRef = kVmlNoReference;
  // When the first geometry opens the host object, fillFrameRecords moves the pending ids to the
  // link fields and zeroes them, so this is 0 for that shape unless an id was set since.
  pic.altTextId = st.pendingAltId;
  VMLProcessInfo *p = s->processInfo;
  HostFunctionTable &t = s->hostTable;
  if (gainGiven || blackGiven) {
    // The counter moves on with each effects object, so the next one gets another id. The picture
    // refers to the object through effectsId, and the begin and end records must carry the same
    // id.
    const uint32_t effects = p->objectCounter++ | kVmlObjectMark;
    pic.effectsId = effects;
    t.HostBeginRecord(kEffectsObject, effects, nullptr, s->hostWord1, s->hostWord2);
    // Only values that were read are sent; the defaults set above never reach the host.
    if (blackGiven)
      t.HostPutProperty(kBlackLevelProperty, sizeof st.pictureBlackLevel, &st.pictureBlackLevel, s->hostWord1,
                        s->hostWord2);
    if (gainGiven) t.HostPutProperty(kGainProperty, sizeof st.pictureGain, &st.pictureGain, s->hostWord1, s->hostWord2);
    t.HostEndRecord(kEffectsObject, effects, s->hostWord1, s->hostWord2);
  }
  const VMLShapeRec *rec =
      s->currentShape >= 0 ? VMLCurrentShapeRec(s, static_cast<uint32_t>(s->currentShape)) : nullptr;
  if (p->readMode == VML_PREP_EMBEDDED && rec && (rec->shapeFlags & VML_SHAPE_OLE)) {
    // The embedded object's part is described as a relationship entry so that VMLOutputImage can
    // reference it like an image.
    const VMLRelEntry ole{rec->oleRelId, rec->oleTarget, rec->oleExternal};
    bool oleMade = false;
    status = VMLOutputImage(&ole, &pic.secondRef, &oleMade, s);
    if (status != 0) return status;
    // Without a reference to the object the picture still stands on its own, with mode 1 instead
    // of 5.
    if (oleMade) {
      pic.pictureMode |= kModeOleInFrame;
      pic.pictureFlags |= kVmlFlagOlePicture;
    }
  }
  return 0;
}
