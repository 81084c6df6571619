// The geometry of a diagram definition's shapes (layout shapes and
// presentation points): the host lays them out, so the records carry no box,
// only the shape's kind and its adjust values.
#include <cstring>

#include "oa12_context_access.h"
#include "oa12_diagram_internal.h"
#include "oa12_path.h"
#include "oa12_shape_output.h"

namespace {

// The diagram's own numbers where they differ from the shapes': lineInv and
// pieWedge are no primitives here, and the layout connector has one.
constexpr uint32_t kLineInvRecord = 1000;
constexpr uint32_t kPieWedgeRecord = 1006;
constexpr uint32_t kConnectorRecord = 989;

// Primitives with an empty payload of their own size.
constexpr uint32_t kBoxPayload = 16;
constexpr uint32_t kRoundedPayload = 24;

uint32_t RecordNumber(uint32_t id) {
  switch (id) {
    case kPresetLineInv:
      return kLineInvRecord;
    case kPresetPieWedge:
      return kPieWedgeRecord;
    case OA12_DIAGRAM_SHAPE_CONN:
      return kConnectorRecord;
    default:
      return oa12PresetRecordNumber(id);
  }
}

}  // namespace

extern "C" void Oa12OutputDiagramShapeGeometry(uint32_t id, Oa12Array *adjustValues, Oa12Shape *shape,
                                               HostFunctionTable *table) {
  if (table == nullptr || id == 0) return;
  const Oa12TableHost host(table);
  if (id == OA12_KIND_CUSTOM) {
    auto *paths = shape != nullptr ? static_cast<Oa12Path *>(shape->pathList.items) : nullptr;
    for (uint32_t i = 0; paths != nullptr && i < shape->pathList.count; ++i)
      if (paths[i].valid) Oa12OutputPath(shape, &paths[i], table);
    return;
  }
  static const uint8_t kZero[kRoundedPayload] = {};
  switch (id) {
    case kPresetEllipse:
      return host.put(OA12_DR_ELLIPSE, kBoxPayload, kZero);
    case kPresetLine:
    case kPresetStraightConnector:
      return host.put(OA12_DR_LINE, kBoxPayload, kZero);
    case kPresetRect:
      return host.put(OA12_DR_RECT, kBoxPayload, kZero);
    case kPresetRoundRect:
      return host.put(OA12_DR_ROUNDRECT, kRoundedPayload, kZero);
    case kPresetArc:
      return host.put(OA12_DR_ARC, kRoundedPayload, kZero);
    default:
      break;
  }
  const uint32_t number = RecordNumber(id);
  if (number == 0) return;
  Oa12PresetPayload payload;
  std::memset(&payload, 0, sizeof payload);
  payload.size = sizeof payload;
  if (adjustValues != nullptr) oa12FillAdjustSlots(*adjustValues, payload.adjust);
  host.put(number, sizeof payload, &payload);
}
