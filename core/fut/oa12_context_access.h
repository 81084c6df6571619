// Library-internal access to the context's arrays.
#ifndef QV_OA12_CONTEXT_ACCESS_H
#define QV_OA12_CONTEXT_ACCESS_H

#include <cstddef>

#include "oa12_context.h"

// The current theme override, or null when the current index names none. The
// index is set unchecked by the host, so every reader of the override array
// goes through here.
const Oa12Theme *oa12CurrentThemeOverride(const Oa12Context *context);

// EMU to twips, rounding as the host expects: (v + 318) / 635 truncating
// toward zero, computed wide so that large offsets do not overflow.
int32_t oa12EmuToTwips(int64_t emu);
// A coordinate or extent of a shape's transform in twips: converted from EMU,
// or as held when the shape holds its group's child coordinates, kept within
// 32 bits.
int32_t oa12ShapeTwips(const Oa12Shape &shape, int64_t value);

// The host as the output helpers that take only the host table reach it: the
// table is the context's copy, and the host words travel right behind it.
static_assert(offsetof(Oa12Context, hostWord1) == offsetof(Oa12Context, hostTable) + sizeof(HostFunctionTable),
              "host words follow the host table");
struct Oa12TableHost {
  HostFunctionTable *table;
  HostWord word1, word2;

  explicit Oa12TableHost(HostFunctionTable *t) : table(t) {
    const auto *words = reinterpret_cast<const HostWord *>(t + 1);
    word1 = words[0];
    word2 = words[1];
  }
  void put(uint32_t number, uint32_t length = 0, const void *payload = nullptr) const {
    table->HostPutDrawingRecord(number, length, payload, word1, word2);
  }
};

#endif
