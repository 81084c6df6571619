/*
 * Answers host requests about drawings by checking their arguments alone: a request that passes
 * the checks ends in the not-found status for a lookup, or in 0 for a prepare or a read, and
 * nothing is sent to the host.
 */
#include "vml.h"

namespace {

constexpr int16_t kBadArgument = 15;
constexpr int16_t kNotFound = 25;
constexpr int32_t kNoShape = -1;
constexpr int32_t kMaxDrawingIndex = 65534;

}  // namespace

// No drawing is cached yet, so every lookup finds nothing and a read has
// nothing to read.
extern "C" int16_t VMLFileGetDrawingInfo(VMLHandle *handle, uint32_t *shapeIndex, void **shapeRecord,
                                         int32_t drawingIndex, const uint16_t *) {
  // Both outputs are reset before the arguments are checked, so a caller that gets 15 finds index
  // 0xFFFFFFFF and a null record, not leftovers.
  if (shapeIndex) *shapeIndex = static_cast<uint32_t>(kNoShape);
  if (shapeRecord) *shapeRecord = nullptr;
  if (!handle || !handle->state || !shapeIndex || drawingIndex > kMaxDrawingIndex || drawingIndex < 0)
    return kBadArgument;
  return kNotFound;
}

extern "C" int16_t VMLFilePrepDrawing(VMLHandle *handle, int32_t shapeIndex, uint32_t) {
  if (!handle || !handle->state || shapeIndex == kNoShape) return kBadArgument;
  return 0;
}

extern "C" int16_t VMLFileReadDrawing(VMLHandle *handle, uint32_t, uint16_t, uint32_t, uint32_t, uint16_t *) {
  if (!handle || !handle->state) return kBadArgument;
  return 0;
}
