// The stack of open elements shared by the DrawingML, chart and diagram
// readers, and the skipping of elements that a reader does not handle.
#include <cstring>

#include "fut.h"
#include "o12.h"

namespace {

constexpr uint32_t kGrowth = 10;
constexpr int16_t kNoMemory = -102;
constexpr int16_t kEmpty = 15;
constexpr int16_t kMismatch = 9;
// Beyond this the block size would not fit the 32-bit capacity in bytes.
constexpr uint32_t kMaxEntries = 0x0FFFFFF0u;

bool IsTag(int16_t status) {
  return status == UTXML_TAG || static_cast<uint16_t>(status) == 0xFFFF;
}

// Makes room for entry `index`. The stack is left as it was when that fails:
// a failed re-allocation keeps the old block, which is locked again.
int16_t Reserve(O12TagStack *stack, uint32_t index) {
  if (index >= stack->entryCapacity && stack->entryCapacity > kMaxEntries - kGrowth) return kNoMemory;
  // A block whose lock failed earlier is locked again on the next push.
  if (stack->entryHandle && !stack->entries) {
    stack->entries = static_cast<XmlTagRecord *>(SYSNativeLock(stack->entryHandle));
    if (!stack->entries) return kNoMemory;
  }
  void *address = stack->entries;
  const int32_t status = FUTArrayReserve(&stack->entryHandle, &address, &stack->entryCapacity, index + 1, kGrowth,
                                         static_cast<uint32_t>(sizeof(XmlTagRecord)));
  stack->entries = static_cast<XmlTagRecord *>(address);
  return status == 0 && stack->entries ? 0 : kNoMemory;
}

void Store(const XmlTagRecord *tag, O12TagStack *stack, uint32_t index) {
  std::memcpy(&stack->entries[index], tag, sizeof(XmlTagRecord));
  stack->topIndex = static_cast<int32_t>(index);
}

// A push that has to make room first. (Out of line: a push mostly finds room,
// and then costs a few instructions.)
__attribute__((noinline)) int16_t PushGrowing(const XmlTagRecord *tag, O12TagStack *stack, uint32_t index) {
  const int16_t st = Reserve(stack, index);
  if (st != 0) return st;
  Store(tag, stack, index);
  return 0;
}

}  // namespace

extern "C" {

int16_t O12TagStackPush(const XmlTagRecord *tag, O12TagStack *stack) {
  if (!tag || !stack) return kEmpty;
  const uint32_t index = static_cast<uint32_t>(stack->topIndex + 1);
  // Mostly the locked block has room already.
  if (stack->entryHandle == 0 || stack->entries == nullptr || index >= stack->entryCapacity)
    return PushGrowing(tag, stack, index);
  Store(tag, stack, index);
  return 0;
}

int16_t O12TagStackPop(const XmlTagRecord *tag, O12TagStack *stack) {
  if (!tag || !stack || stack->topIndex < 0 || !stack->entries) return kEmpty;
  const XmlTagRecord &top = stack->entries[stack->topIndex];
  if (top.registrationKey != tag->registrationKey || top.elementId != tag->elementId) return kMismatch;
  --stack->topIndex;
  return 0;
}

void O12TagStackReset(O12TagStack *stack) {
  if (stack) stack->topIndex = -1;
}

int32_t O12TagStackDepth(const O12TagStack *stack) {
  return stack ? stack->topIndex : -1;
}

void O12TagStackTruncate(O12TagStack *stack, int32_t depth) {
  if (stack && depth >= -1 && stack->topIndex > depth) stack->topIndex = depth;
}

void O12DestroyTagStack(O12TagStack *stack) {
  if (!stack) return;
  if (stack->entries) SYSNativeUnlock(stack->entryHandle);
  if (stack->entryHandle) SYSNativeFree(stack->entryHandle);
  stack->entries = nullptr;
  stack->entryHandle = 0;
  stack->entryCapacity = 0;
  stack->topIndex = -1;
}

int16_t O12SkipTag(UTXMLReader *reader, O12TagStack *stack) {
  if (!stack) return kEmpty;
  const int32_t depth = stack->topIndex;
  // At a start tag the reader passes over the element's content in one step,
  // where none of the pushes the walk would make could fail: those that fit
  // the locked block.
  const uint32_t room =
      stack->entryHandle != 0 && stack->entries != nullptr && static_cast<int64_t>(stack->entryCapacity) > depth + 1
          ? static_cast<uint32_t>(stack->entryCapacity - (depth + 1))
          : 0;
  bool whole = true;
  for (;;) {
    XmlTagRecord tag;
    int16_t st = UTXML_NOT_FOUND;
    if (whole) {
      st = UTXMLSkipElement(reader, room, &tag, nullptr);
      whole = false;
    }
    if (st == UTXML_NOT_FOUND) st = UTXMLReadNextTag(reader, &tag, nullptr);
    if (st == UTXML_TEXT) continue;
    if (!IsTag(st)) return st;
    if (tag.flags & UTXML_FLAG_END) {
      const int16_t popped = O12TagStackPop(&tag, stack);
      if (stack->topIndex < depth || popped != 0) return popped;
    } else {
      const int16_t pushed = O12TagStackPush(&tag, stack);
      if (pushed != 0) return pushed;
    }
  }
}

int16_t O12SkipTagReturningExtents(UTXMLReader *reader, O12TagStack *stack, uint32_t *startPosition,
                                   uint32_t *endPosition) {
  XmlReaderState state;
  if (startPosition && UTXMLGetStateInfo(reader, &state) == 0) {
    *startPosition = static_cast<uint32_t>(state.inputPosition);
  }
  const int16_t st = O12SkipTag(reader, stack);
  if (endPosition && UTXMLGetStateInfo(reader, &state) == 0) *endPosition = static_cast<uint32_t>(state.inputPosition);
  return st;
}

}  // extern "C"
