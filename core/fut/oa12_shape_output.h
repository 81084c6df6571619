// Library-internal pieces of shape output shared with other modules.
#ifndef QV_OA12_SHAPE_OUTPUT_INTERNAL_H
#define QV_OA12_SHAPE_OUTPUT_INTERNAL_H

#include "oa12_shape.h"

// The presets drawn as primitives of their own.
constexpr uint32_t kPresetArc = 19;
constexpr uint32_t kPresetEllipse = 64;
constexpr uint32_t kPresetLine = 121;
constexpr uint32_t kPresetLineInv = 122;
constexpr uint32_t kPresetPieWedge = 137;
constexpr uint32_t kPresetRect = 143;
constexpr uint32_t kPresetRoundRect = 153;
constexpr uint32_t kPresetStraightConnector = 171;

// Drawing-record number of a preset id (1 to 187), 0 for any other id.
uint32_t oa12PresetRecordNumber(uint32_t presetId);

// The eight adjust slots of a preset from a shape's adjust list: "adj" and
// "adj1" fill slot 0, "adj2" to "adj8" slots 1 to 7, later entries win, other
// indices are passed over; slots without an entry stay zero. The text
// rectangle of a preset reads the same slots.
void oa12FillAdjustSlots(const Oa12Array &adjustList, SOADJUSTVALtag slots[OA12_ADJUST_SLOTS]);

// Whether a click hyperlink is output: an external link with a target. Its
// start and its end are sent on the same test, so that they always pair.
bool oa12ShapeSendsHyperlink(const Oa12Shape &shape);

#endif
