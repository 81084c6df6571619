// Fill records: freeing, copying and merging, and the start of every fill
// parser that needs a detail block.
#include <cstring>

#include "oa12_fill_internal.h"

namespace {

// Manages the life of a fill record and of the memory it owns. Gradient, pattern and picture fills
// keep their details in a block behind fillDetail, and gradient and picture details can own one
// more block, for the stops or the link text; fillKind tells which layout applies. Parsers get a
// fresh block from oa12StartDetailFill, copied and inherited fills get theirs through CopyDetail,
// and Oa12DestroyFill releases both levels. Copies are deep, so each record can be destroyed on
// its own.
constexpr int16_t kNoMemory = -102;

// A new unlocked block holding `size` bytes of `content`, or 0.
SYSHANDLE NewBlock(const void *content, uint32_t size, void **locked) {
  SYSHANDLE handle = 0;
  void *address = nullptr;
  if (FUTAllocImp(&handle, &address, size) != 0) return 0;
  std::memcpy(address, content, size);
  *locked = address;
  return handle;
}

SYSHANDLE CopyGradient(const Oa12GradFill &source, bool emptyWithoutStops) {
  Oa12GradFill copy{};
  // When the caller asks for it, a source without stops gives an all-zero gradient: kind, angle
  // and rectangle are left out too. Oa12InheritFill asks for this, Oa12CopyFill does not.
  if (source.stopCount != 0 || !emptyWithoutStops) {
    copy.gradKind = source.gradKind;
    copy.gradFlags = source.gradFlags;
    copy.linAngle = source.linAngle;
    std::memcpy(copy.fillToRect, source.fillToRect, sizeof copy.fillToRect);
  }
  const uint64_t bytes = static_cast<uint64_t>(source.stopCount) * sizeof(Oa12GradStop);
  if (source.stops != nullptr && bytes != 0 && bytes <= UINT32_MAX) {
    void *stops = nullptr;
    // The pointer and count are set only once the block exists, so running out of memory here
    // yields a gradient with no stops rather than a count without data.
    if (FUTAllocImp(&copy.stopHandle, &stops, static_cast<uint32_t>(bytes)) == 0) {
      std::memcpy(stops, source.stops, static_cast<size_t>(bytes));
      copy.stops = static_cast<Oa12GradStop *>(stops);
      copy.stopCount = source.stopCount;
    }
  }
  void *locked = nullptr;
  const SYSHANDLE block = NewBlock(&copy, sizeof copy, &locked);
  if (block == 0) {
    // Only the local copy knows the stops, so they must be freed before it goes out of scope.
    FUTFreeImp(&copy.stopHandle, reinterpret_cast<void **>(&copy.stops));
    return 0;
  }
  SYSNativeUnlock(block);
  return block;
}

SYSHANDLE CopyPicture(const Oa12BlipFill &source) {
  void *locked = nullptr;
  const SYSHANDLE block = NewBlock(&source, sizeof source, &locked);
  if (block == 0) return 0;
  auto *copy = static_cast<Oa12BlipFill *>(locked);
  // The copy owns a link text of its own, or none.
  copy->linkHandle = 0;
  copy->linkText = nullptr;
  // The extra unit is the terminator: 10 units of text take 22 bytes. The sum is done in 64 bits
  // so that a huge length cannot wrap to a small allocation.
  const uint64_t bytes = (static_cast<uint64_t>(copy->linkLength) + 1) * sizeof(uint16_t);
  void *text = nullptr;
  if (copy->linkLength == 0 || source.linkText == nullptr || bytes > UINT32_MAX ||
      FUTAllocImp(&copy->linkHandle, &text, static_cast<uint32_t>(bytes)) != 0) {
    copy->linkLength = 0;
    copy->linkHandle = 0;
  } else {
    std::memcpy(text, source.linkText, static_cast<size_t>(bytes));
    copy->linkText = static_cast<uint16_t *>(text);
  }
  SYSNativeUnlock(block);
  return block;
}

// A copy of the source's detail block, or 0 when it has none, it cannot be
// locked or memory runs out.
SYSHANDLE CopyDetail(const Oa12Fill &source, bool emptyGradientWithoutStops) {
  if (source.fillDetail == 0) return 0;
  switch (source.fillKind) {
    case OA12_FILL_GRADIENT: {
      Oa12DetailLock<const Oa12GradFill> gradient(source, OA12_FILL_GRADIENT);
      return gradient ? CopyGradient(*gradient.get(), emptyGradientWithoutStops) : 0;
    }
    case OA12_FILL_PATTERN: {
      Oa12DetailLock<const Oa12PattFill> pattern(source, OA12_FILL_PATTERN);
      void *locked = nullptr;
      // A pattern's details own no further block, so a flat copy is enough.
      const SYSHANDLE block = pattern ? NewBlock(pattern.get(), sizeof(Oa12PattFill), &locked) : 0;
      if (block != 0) SYSNativeUnlock(block);
      return block;
    }
    case OA12_FILL_BLIP: {
      Oa12DetailLock<const Oa12BlipFill> picture(source, OA12_FILL_BLIP);
      return picture ? CopyPicture(*picture.get()) : 0;
    }
    default:
      return 0;
  }
}

}  // namespace

int16_t oa12StartDetailFill(Oa12Fill *fill, uint32_t kind, uint32_t size, void **detail) {
  // Must run before the new kind is stored, because Oa12DestroyFill picks the nested block to free
  // by fillKind.
  if (fill->fillKind != OA12_FILL_UNSET) Oa12DestroyFill(fill);
  fill->fillKind = kind;
  *detail = nullptr;
  void *address = nullptr;
  if (FUTAllocImp(&fill->fillDetail, &address, size) != 0) {
    fill->fillDetail = 0;
    return kNoMemory;
  }
  // The parsers rely on these zeros: they add flags with OR and leave a field alone when its
  // attribute is absent.
  std::memset(address, 0, size);
  *detail = address;
  return 0;
}

extern "C" {

int16_t Oa12ParseNOFILL(Oa12Fill *fill) {
  if (fill == nullptr) return 15;
  Oa12DestroyFill(fill);
  // NONE is a definite choice, unlike UNSET, so Oa12InheritFill will not replace it with the
  // source's kind.
  fill->fillKind = OA12_FILL_NONE;
  return 0;
}

void Oa12DestroyFill(Oa12Fill *fill) {
  if (fill == nullptr) return;
  if (fill->fillDetail != 0) {
    // The nested block goes first, since its handle is stored inside the detail block freed below.
    if (fill->fillKind == OA12_FILL_BLIP) {
      if (auto *picture = static_cast<Oa12BlipFill *>(SYSNativeLock(fill->fillDetail))) {
        FUTFreeImp(&picture->linkHandle, reinterpret_cast<void **>(&picture->linkText));
        picture->blipFlags = 0;
        SYSNativeUnlock(fill->fillDetail);
      }
    } else if (fill->fillKind == OA12_FILL_GRADIENT) {
      if (auto *gradient = static_cast<Oa12GradFill *>(SYSNativeLock(fill->fillDetail))) {
        FUTFreeImp(&gradient->stopHandle, reinterpret_cast<void **>(&gradient->stops));
        gradient->stopCount = 0;
        SYSNativeUnlock(fill->fillDetail);
      }
    }
    SYSNativeFree(fill->fillDetail);
    fill->fillDetail = 0;
  }
  fill->fillKind = OA12_FILL_UNSET;
  fill->fillFlags = 0;
}

void Oa12CopyFill(Oa12Fill *destination, const Oa12Fill *source) {
  // Copying a record onto itself has to stop here, or the destroy below would free the details
  // about to be copied.
  if (destination == nullptr || source == nullptr || destination == source) return;
  if (destination->fillKind != OA12_FILL_UNSET) Oa12DestroyFill(destination);
  destination->fillKind = source->fillKind;
  destination->fillFlags = source->fillFlags;
  destination->fillColor = source->fillColor;
  destination->fillDetail = CopyDetail(*source, false);
}

void Oa12InheritFill(Oa12Fill *destination, const Oa12Fill *source) {
  if (destination == nullptr || source == nullptr || destination == source) return;
  // Colour and kind are inherited separately: a solid fill that read no colour keeps its kind and
  // takes the source's colour.
  if ((destination->fillFlags & OA12_FILLF_COLOR) == 0 && (source->fillFlags & OA12_FILLF_COLOR) != 0) {
    destination->fillColor = source->fillColor;
    destination->fillFlags |= OA12_FILLF_COLOR;
  }
  if (destination->fillKind != OA12_FILL_UNSET) return;
  destination->fillKind = source->fillKind;
  if (destination->fillDetail != 0 || source->fillDetail == 0) return;
  destination->fillDetail = CopyDetail(*source, true);
}

}  // extern "C"
