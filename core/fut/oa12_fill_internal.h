// Library-internal pieces shared by the fill, brush, pattern and line modules.
#ifndef QV_OA12_FILL_INTERNAL_H
#define QV_OA12_FILL_INTERNAL_H

#include <cstddef>
#include <cstdint>

#include "oa12_attr.h"
#include "oa12_context.h"
#include "oa12_fill.h"
#include "oa12_parse_loop.h"

// A fill's detail block locked for one use and unlocked when the scope ends,
// whatever path leaves it. Null when the fill has no block of that kind or the
// lock fails; callers treat both as an empty fill.
template <class Detail>
class Oa12DetailLock {
 public:
  Oa12DetailLock(const Oa12Fill &fill, uint32_t kind)
      : handle_(fill.fillKind == kind ? fill.fillDetail : 0),
        detail_(handle_ != 0 ? static_cast<Detail *>(SYSNativeLock(handle_)) : nullptr) {}
  ~Oa12DetailLock() {
    if (detail_ != nullptr) SYSNativeUnlock(handle_);
  }
  Oa12DetailLock(const Oa12DetailLock &) = delete;
  Oa12DetailLock &operator=(const Oa12DetailLock &) = delete;
  Detail *get() const { return detail_; }
  Detail *operator->() const { return detail_; }
  explicit operator bool() const { return detail_ != nullptr; }

 private:
  SYSHANDLE handle_;
  Detail *detail_;
};

// Frees the fill the record holds and starts a new one of `kind` with a
// zero-filled detail block of `size` bytes, locked at *detail. -102 when the
// block cannot be had: the fill then has its kind and no block.
int16_t oa12StartDetailFill(Oa12Fill *fill, uint32_t kind, uint32_t size, void **detail);
// Unlocks a detail block that a parser held locked.
inline void oa12EndDetail(const Oa12Fill &fill) {
  SYSNativeUnlock(fill.fillDetail);
}

// The own-element test of a reader of one DrawingML main element.
inline auto oa12MainElement(uint32_t id) {
  return [id](const XmlTagRecord &tag) { return Oa12IsMain(tag, id); };
}
// The l, t, r and b attributes into rect[0..3]; an absent one keeps its value.
void oa12ReadSides(UTXMLReader *reader, int32_t rect[4]);

// The host words of the context, passed last in every host call.
#define OA12_HOST_WORDS(context) (context)->hostWord1, (context)->hostWord2

// The picture brush of a picture fill: defines the picture object (and its
// effects object) and sets the brush; *alphaFactor gets the picture's alpha
// factor when it has one (else it is left alone).
void oa12SetupPictureBrush(const Oa12Fill &fill, Oa12Context *context, HostFunctionTable *table, Oa12Brush *brush,
                           int32_t *alphaFactor, bool *hasAlphaFactor);

// Pattern presets: the id (1..54) of a prst value, 0 when it is none; and the
// eight rows of a preset's 8 x 8 bitmap, bits set where the background shows.
uint32_t oa12FindPatternPreset(const Oa12Text &value);
// The prst name of a preset id, or null.
const char *oa12PatternName(uint32_t preset);
const uint8_t *oa12PatternRows(uint32_t preset);

#endif
