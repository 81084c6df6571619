// The fonts of a document-level legacy record stream: every font entity of
// the environment's font collections is defined to the host, numbered from 0
// within its collection.
#include <cstring>

#include "msbin_internal.h"

namespace {

// A face name holds at most 32 units, the last of them its NUL.
constexpr uint32_t kFaceNameUnits = 31;

struct FontWalk {
  MSBINReader reader;
  MSBINHost host;
  LegacyDocTextInfo *info;
};

void defineFont(FontWalk *w, const MSBINRecordHeader &entity, uint32_t index) {
  MSBINSeek(&w->reader, MSBINBody(entity), entity.end);
  uint16_t name[kFaceNameUnits];
  uint32_t length = 0;
  while (length < kFaceNameUnits) {
    const uint16_t unit = MSBINReadWord(&w->reader);
    if (unit == 0) break;
    name[length++] = unit;
  }
  w->host.table.HostDefineFont(index | kMsbinFontIdBase, 1, name, length, HOST_CHARSET_UTF16, w->host.word1,
                               w->host.word2);
}

// The font table is closed and the count stored whatever ended the
// collection, so that the host never sees a table left open.
int16_t readCollection(FontWalk *w, const MSBINRecordHeader &collection, uint64_t *next) {
  w->host.table.HostBeginFontTable(w->host.word1, w->host.word2);
  uint32_t count = 0;
  const int16_t status = MSBINWalk(
      &w->reader, MSBINBody(collection), collection.end, kMsbinFontWrapper,
      [&](const MSBINRecordHeader &h, uint64_t *) -> int16_t {
        if (h.recType == kMsbinFontEntityAtom) defineFont(w, h, count++);
        return 0;
      },
      next);
  w->info->fontCount = count > UINT16_MAX ? UINT16_MAX : count;
  w->host.table.HostEndFontTable(w->host.word1, w->host.word2);
  return status;
}

int16_t readEnvironment(FontWalk *w, const MSBINRecordHeader &environment, uint64_t *next) {
  return MSBINWalk(
      &w->reader, MSBINBody(environment), environment.end, kMsbinFontWrapper,
      [&](const MSBINRecordHeader &h, uint64_t *after) -> int16_t {
        return h.recType == kMsbinFontCollection ? readCollection(w, h, after) : 0;
      },
      next);
}

}  // namespace

extern "C" int16_t MSBINCreateLegacyDocTextInfoImp(HIOFILE stream, LegacyDocTextInfo *info, HostFunctionTable *table,
                                                   HostWord hostWord1, HostWord hostWord2) {
  if (info == nullptr || table == nullptr) return MSBIN_ERR_BAD_ARGUMENT;
  FontWalk w{{}, {*table, hostWord1, hostWord2}, info};
  if (!MSBINOpenReader(stream, &w.reader)) return MSBIN_ERR_STREAM;
  uint64_t stopped = 0;
  // A damaged header ends the walk; the fonts defined before it stay.
  MSBINWalk(
      &w.reader, 0, w.reader.length, kMsbinFontWrapper,
      [&](const MSBINRecordHeader &h, uint64_t *next) -> int16_t {
        return h.recType == kMsbinEnvironment ? readEnvironment(&w, h, next) : 0;
      },
      &stopped);
  return 0;
}

extern "C" void MSBINDestroyLegacyDocTextInfo(LegacyDocTextInfo *info) {
  if (info != nullptr) std::memset(info, 0, sizeof *info);
}
