// Library-internal access to the context's arrays.
#ifndef QV_OA12_CONTEXT_ACCESS_H
#define QV_OA12_CONTEXT_ACCESS_H

#include "oa12_context.h"

// The current theme override, or null when the current index names none. The
// index is set unchecked by the host, so every reader of the override array
// goes through here.
const Oa12Theme *oa12CurrentThemeOverride(const Oa12Context *context);

// EMU to twips, rounding as the host expects: (v + 318) / 635 truncating
// toward zero, computed wide so that large offsets do not overflow.
int32_t oa12EmuToTwips(int64_t emu);
// A coordinate or extent of a shape's transform in twips: converted from EMU,
// or as held when the shape holds twips already, kept within 32 bits.
int32_t oa12ShapeTwips(const Oa12Shape &shape, int64_t value);

#endif
