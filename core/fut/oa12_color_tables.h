// Keyword tables of the colour model: scheme slot names and preset colours.
#ifndef QV_OA12_COLOR_TABLES_H
#define QV_OA12_COLOR_TABLES_H

#include <cstdint>

#include "oa12_attr.h"

// 0x80000000 | slot for a scheme slot name, or false.
bool Oa12FindSchemeSlot(const Oa12Text &name, uint32_t *value);
// 0x00BBGGRR of a preset colour name, or false.
bool Oa12FindPresetColor(const Oa12Text &name, uint32_t *value);
// The sRGB byte of a linear scRGB share in thousandths of a percent, 0..100000.
uint32_t Oa12ScrgbByte(int32_t share);

#endif
