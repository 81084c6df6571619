// Any bytes through the XML pull reader: every event with its attributes,
// content in small pieces, the value readers on what comes out, the tag stack
// with skips, and saved positions restored both ways.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "o12.h"
#include "runtime.h"

namespace {

// Opens the input as an in-memory stream, registers three tag maps on a reader, and pulls events
// until the document ends, an error persists or a cap is reached. Walk hands attribute values and
// content pieces to Values, and one Dice roll per event picks the extra calls. Results are mostly
// ignored; a broken length or null-name rule traps.
const XmlTagMapEntry kMain[] = {{1, 0, "a"}, {2, 0, "b"}, {0x100A0, 0, "spPr"}, {3, 0, "t"}, {0x100C8, 0, "xfrm"}};
const XmlTagMapEntry kOther[] = {{1, 0, "Relationship"}, {2, 0, "Relationships"}, {3, 0, "shape"}};

// Seeded from the input size alone, so an input replays the same choices. The shift leaves 31
// bits.
struct Dice {
  uint64_t s;
  uint32_t next() {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(s >> 33);
  }
};

// length counts the terminating zero, and no reader may report more units consumed than that, even
// when it fails to parse.
void Values(const uint16_t *text, uint32_t length) {
  int32_t i;
  double d;
  uint32_t u, n;
  UTXMLDateTime t;
  UTXMLGetDecDWord(text, &i, &n);
  if (n > length) __builtin_trap();
  UTXMLGetDouble(text, &d, &n);
  if (n > length) __builtin_trap();
  UTXMLHexToDW(text, &u, &n, 15);
  UTXMLGetRGBColor(text, &u);
  UTXMLGetDateTime(text, &t, 0);
  UTXMLFindStringInMap(text, kMain, 5, &u);
}

void Walk(UTXMLReader *r, Dice &dice) {
  O12TagStack stack{-1, 0, 0, nullptr};
  XmlReaderState saved[4];
  bool have[4] = {};
  int restores = 0;
  // The event cap and the shared limit of six restores bound the walk, since each restore can
  // replay events already seen.
  for (int events = 0; events < 20000; ++events) {
    XmlTagRecord tag;
    const uint16_t *name = nullptr;
    const int16_t st = UTXMLReadNextTag(r, &tag, &name);
    if (st != UTXML_TAG && st != UTXML_TEXT) {
      if (restores < 6 && have[0]) {
        ++restores;
        UTXMLRestoreStateInfo(r, &saved[0]);
        continue;
      }
      break;
    }
    if (!name) __builtin_trap();
    const uint32_t roll = dice.next();
    if (st == UTXML_TAG && !(tag.flags & UTXML_FLAG_END)) {
      O12TagStackPush(&tag, &stack);
      const uint16_t *value;
      uint32_t length;
      if (UTXMLGetAttribute(r, tag.namespaceGroup, "val", &value, &length) == 0) Values(value, length);
      UTXMLGetAttribute(r, UTXML_GROUP_RELATIONSHIPS, "id", &value, &length);
      uint32_t group, nameLength;
      const uint16_t *attrName, *prefix;
      while (UTXMLGetNextAttribute(r, &group, &attrName, &value, &nameLength, &length) == 0) {
        // Lengths include the terminator, so an empty value must report 1; a 0 would index at
        // 4294967295. The check precedes the prefix call, which reuses nameLength.
        if (value[length - 1] != 0 || attrName[nameLength - 1] != 0) __builtin_trap();
        UTXMLGetAttributePrefix(r, &prefix, &nameLength);
        Values(value, length);
      }
      if (roll % 7 == 0) O12SkipTag(r, &stack);
    } else if (st == UTXML_TAG) {
      O12TagStackPop(&tag, &stack);
    }
    const uint16_t *prefix;
    uint32_t prefixLength;
    UTXMLGetTagPrefix(r, &prefix, &prefixLength);
    if (roll % 3 == 0) {
      // Capacity is 1 to 8, leaving one unit for the zero written below: a roll of 15 gives 1 + 7
      // = 8, so buffer[8] is the last index used.
      uint16_t buffer[9];
      const uint32_t capacity = 1 + roll % 8;
      uint32_t n;
      for (int pieces = 0; pieces < 64 && UTXMLReadContent(r, roll & 1, buffer, capacity, &n) == 0 && n; ++pieces) {
        if (n > capacity) __builtin_trap();
        buffer[n] = 0;
        Values(buffer, n + 1);
      }
    }
    const uint32_t slot = (roll >> 8) % 4;
    if (roll % 5 == 0) {
      UTXMLGetStateInfo(r, &saved[slot]);
      have[slot] = true;
    } else if (roll % 11 == 0 && have[slot] && restores < 6) {
      ++restores;
      if (roll & 0x10000) {
        UTXMLRestoreStateInfoEx(r, &saved[slot]);
      } else {
        UTXMLRestoreStateInfo(r, &saved[slot]);
      }
      // The stack still describes the position before the jump, so it is emptied.
      O12TagStackReset(&stack);
    }
  }
  O12DestroyTagStack(&stack);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  IOMEMORYSPEC spec{data, size, nullptr};
  HIOFILE stream = nullptr;
  if (IOOpen(&stream, IO_OPEN_MEMORY, &spec, 0) != 0) return 0;
  UTXMLReader reader;
  if (UTXMLInit(&reader, stream) == 0) {
    UTXMLAddTagMap(&reader, "http://schemas.openxmlformats.org/drawingml/2006/main", 0x90000, 0x90000, kMain, 5);
    UTXMLAddTagMap(&reader, "urn:schemas-microsoft-com:vml", 0xD0000, 0xA0000, kOther, 3);
    UTXMLAddTagMap(&reader, "urn:x", 1, 1, kOther, 3);
    Dice dice{size};
    // An empty input has no first byte to test. That byte also stays in the document: '<' (0x3C)
    // is even and leaves the option off.
    if (size) reader.options = (data[0] & 1) ? UTXML_OPT_NAMESPACE_ATTRIBUTES : 0;
    Walk(&reader, dice);
  }
  // Runs even when UTXMLInit failed, and before the stream under the reader is closed.
  UTXMLDeInit(&reader);
  stream->close(stream);
  return 0;
}
