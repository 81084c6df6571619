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

#endif
