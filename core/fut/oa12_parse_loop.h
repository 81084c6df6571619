// The event loop that every DrawingML reader runs over its element: the start
// tag is on top of the tag stack at entry; start tags are pushed and handed to
// the reader's child handler, end tags popped, and the end tag that closes the
// element ends the loop with the pop's status. Text is passed over; any other
// reader status ends it unchanged.
#ifndef QV_OA12_PARSE_LOOP_H
#define QV_OA12_PARSE_LOOP_H

#include <cstdint>

#include "o12.h"
#include "ut_xml.h"

// What a child handler answers besides a status: the child has no reader here
// and is to be skipped with its content.
constexpr int32_t kOa12SkipChild = 0x10000;

// Status of a start tag of the reader's own element inside itself.
constexpr int16_t kOa12Misnested = 9;

// One bit per namespace group (the groups are multiples of 0x10000 below 0x200000).
constexpr uint32_t Oa12GroupBit(uint32_t group) {
  return (group & 0xFFFFu) == 0 && group < 0x200000u ? 1u << (group >> 16) : 0u;
}
constexpr bool Oa12InGroups(uint32_t groups, uint32_t group) { return (groups & Oa12GroupBit(group)) != 0; }

constexpr uint32_t kOa12GroupHost = 0x80000;
constexpr uint32_t kOa12GroupMain = 0x90000;
constexpr uint32_t kOa12GroupChart = 0xd0000;
constexpr uint32_t kOa12GroupPicture = 0x100000;
constexpr uint32_t kOa12GroupHost2 = 0x120000;
constexpr uint32_t kOa12GroupDiagram = 0x140000;
constexpr uint32_t kOa12GroupChartDrawing = 0x150000;
constexpr uint32_t kOa12GroupDiagramDrawing = 0x160000;

// A status of UTXMLReadNextTag that delivers a tag (0xFFFF counts as one).
inline bool Oa12IsTagEvent(int16_t event) { return event == UTXML_TAG || static_cast<uint16_t>(event) == 0xFFFFu; }
inline bool Oa12IsEndTag(const XmlTagRecord &tag) { return (tag.flags & UTXML_FLAG_END) != 0; }
inline bool Oa12IsMain(const XmlTagRecord &tag, uint32_t id) {
  return tag.namespaceGroup == kOa12GroupMain && tag.elementId == id;
}

// The start tag of the element being read: the top of the stack.
inline const XmlTagRecord *Oa12CurrentTag(const O12TagStack &stack) {
  return stack.topIndex >= 0 && stack.entries != nullptr ? &stack.entries[stack.topIndex] : nullptr;
}

// The event loop under the element readers, for readers that also act on end
// tags: start tags are pushed and handed to onStart, which answers as
// onChild below (0 also for a child whose content is to come to this loop,
// where its children and end tag are then handled); end tags are popped and
// handed to onEnd, which answers whether the loop ends there. The loop also
// ends when the stack falls below `depth`.
template <class OnStart, class OnEnd>
int16_t Oa12ReadEvents(UTXMLReader *reader, O12TagStack *stack, int32_t depth, OnStart onStart, OnEnd onEnd) {
  for (;;) {
    XmlTagRecord tag{};
    const int16_t event = UTXMLReadNextTag(reader, &tag, nullptr);
    if (event == UTXML_TEXT) continue;
    if (!Oa12IsTagEvent(event)) return event;
    if (Oa12IsEndTag(tag)) {
      const int16_t popped = O12TagStackPop(&tag, stack);
      if (popped != 0 || onEnd(tag) || stack->topIndex < depth) return popped;
      continue;
    }
    const int16_t pushed = O12TagStackPush(&tag, stack);
    if (pushed != 0) return pushed;
    int32_t status = onStart(tag);
    if (status == kOa12SkipChild) status = O12SkipTag(reader, stack);
    if (status != 0) return static_cast<int16_t>(status);
  }
}

// Reads the content of the element whose start tag is on top of the stack,
// through its end tag. isOwn(tag): whether a tag is one of the reader's own
// element: its end tag ends the loop, its start tag inside is malformed
// (kOa12Misnested). onChild(tag): reads a
// pushed child and returns 0 (the child was consumed through its end tag, or
// was read for its attributes only and its end tag is popped here when it
// comes), a status, or kOa12SkipChild. The loop also ends with the end tag
// that closes the element it was entered on, so a reader entered on another
// element than its own still stops at that element's end.
template <class IsOwn, class OnChild>
int16_t Oa12ReadElement(UTXMLReader *reader, O12TagStack *stack, IsOwn isOwn, OnChild onChild) {
  return Oa12ReadEvents(
      reader, stack, stack->topIndex,
      [&](const XmlTagRecord &tag) -> int32_t {
        return isOwn(tag) ? int32_t{kOa12Misnested} : static_cast<int32_t>(onChild(tag));
      },
      isOwn);
}

// For readers without an element of their own to guard against.
inline bool Oa12NeverNested(const XmlTagRecord &) { return false; }

#endif
