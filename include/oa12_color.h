/* DrawingML colours: reading colour elements and colour maps, resolving scheme
 * slots through the colour map or the current theme, and applying transforms. */
#ifndef QV_OA12_COLOR_H
#define QV_OA12_COLOR_H

#include <stdint.h>

#include "oa12_records.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Applies tint and shade (in linear light unless OA12_CLR_RAW_CHANNELS) and
 * then the HSL transforms; returns 0x00BBGGRR. The record is not changed. */
uint32_t Oa12CalculateColor(const Oa12Color *colour);

/* Integer HSL: hue 0..3600 tenths of a degree, saturation and luminance 0..1000. */
void Oa12ConvertRGBtoHSL(uint32_t rgb, uint32_t *hue, uint32_t *saturation, uint32_t *luminance);
uint32_t Oa12ConvertHSLtoRGB(uint32_t hue, uint32_t saturation, uint32_t luminance);

#ifdef __cplusplus
}
#endif

#endif
