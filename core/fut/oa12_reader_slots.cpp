// Reader slots: parts opened by relationship id on a reader of their own, rewound on later passes.
#include <cstring>

#include "fut.h"
#include "oa12_context.h"
#include "oa12_tagmaps.h"

namespace {

constexpr int16_t kReaderSetupFailed = -1;
// Slot readers also read r: attributes, which Oa12AddTagMaps leaves to the host.
const Oa12NamespaceMap *const kSlotOnlyMaps[] = {&Oa12RelationshipsMap};

// Makes room for slot `index`; slots between the old count and it, which a pass skipped after a
// failed growth, stay marked as never opened. The count goes up only once the slots exist.
int16_t createSlot(Oa12Context *c, uint32_t index) {
  uint64_t bytes = (uint64_t(index) + 1) * sizeof(Oa12ReaderSlot);
  if (bytes > UINT32_MAX) return PKG_E_ALLOC;
  void *p = c->readerSlots;
  int32_t st = FUTAllocImp(&c->readerSlotsHandle, &p, static_cast<uint32_t>(bytes));
  c->readerSlots = static_cast<Oa12ReaderSlot *>(p);
  if (c->readerSlots == nullptr) c->readerSlotCount = 0;
  if (st != 0) return static_cast<int16_t>(st);
  uint32_t count = static_cast<uint32_t>(c->readerSlotCount);
  std::memset(c->readerSlots + count, 0, (index + 1 - count) * sizeof(Oa12ReaderSlot));
  for (uint32_t i = count; i < index; ++i) c->readerSlots[i].openStatus = static_cast<uint16_t>(PKG_E_ALLOC);
  c->readerSlotCount = static_cast<int32_t>(index + 1);
  return 0;
}

}  // namespace

extern "C" int16_t Oa12OpenFileByRelId(int32_t *slotIndex, const uint16_t *relId, PKGPart *part, Oa12Context *context) {
  if (slotIndex == nullptr || context == nullptr || context->readerSlotCursor < 0 || context->readerSlotCount < 0)
    return PKG_E_ARG;
  uint32_t i = static_cast<uint32_t>(context->readerSlotCursor);
  if (i == INT32_MAX) return PKG_E_ALLOC;
  ++context->readerSlotCursor;
  if (i < static_cast<uint32_t>(context->readerSlotCount)) {
    Oa12ReaderSlot &slot = context->readerSlots[i];
    if (slot.openStatus != 0) return static_cast<int16_t>(slot.openStatus);
    *slotIndex = static_cast<int32_t>(i);
    UTXMLRestoreStateInfo(&slot.reader, &slot.startState);
    return 0;
  }
  int16_t st = createSlot(context, i);
  if (st != 0) return st;
  Oa12ReaderSlot &slot = context->readerSlots[i];
  st = PKGOpenFileByRelId(&slot.part, relId, part);
  if (st != 0) {
    slot.openStatus = static_cast<uint16_t>(st);
    return st;
  }
  *slotIndex = static_cast<int32_t>(i);
  slot.reserved = -1;
  if (UTXMLInit(&slot.reader, PKGGetHIOFILE(slot.part)) != 0 || Oa12AddTagMaps(&slot.reader) != 0 ||
      Oa12RegisterMaps(&slot.reader, kSlotOnlyMaps, 1) != 0) {
    slot.openStatus = static_cast<uint16_t>(kReaderSetupFailed);
    return kReaderSetupFailed;
  }
  UTXMLGetStateInfo(&slot.reader, &slot.startState);
  slot.openStatus = 0;
  return 0;
}
