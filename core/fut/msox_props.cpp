// MSOXPutDocPropsImp: the core, extended and custom property parts of a
// package, each read once, element by element, into host property records.
#include <cstring>

#include "fut.h"
#include "msox.h"
#include "msox_buffer.h"
#include "msox_hostout.h"
#include "msox_tables.h"
#include "msox_values.h"
#include "pkg.h"
#include "runtime.h"

namespace {

constexpr uint32_t kTextGrowth = 256;
constexpr uint32_t kEndTag = 0x1000;
constexpr uint32_t kCustomGroup = 3;
constexpr int16_t kStatusBadPart = -9;
constexpr int16_t kStatusNoReader = -8;
constexpr int16_t kStatusNotFound = -6;

struct MSOXPropContext {
  MsoxHost host;
  uint32_t elementCounter;
  uint16_t partKind;
  SYSHANDLE textHandle;
  uint16_t *text;
  uint32_t capacity;
  uint32_t valueStart;
  MSOXPropInfo info;
  MSOXPropCallback callback;
  void *callbackData;
  MsoxFormats formats;
};

int32_t reserveText(MSOXPropContext &c, uint64_t units) {
  return msoxReserve(c.textHandle, c.text, c.capacity, units, kTextGrowth);
}

// Reads the text of the current event after the name, growing the buffer
// while reads fill it. Returns 0 with the unit count, kStatusBadPart when the
// first read fails, or the status of a failed growth.
int32_t readValueText(MSOXPropContext &c, UTXMLReader *reader, uint32_t *count) {
  uint32_t read = 0;
  for (;;) {
    uint64_t used = uint64_t(c.valueStart) + read + 1;
    if (used >= c.capacity) {
      int32_t status = reserveText(c, uint64_t(c.capacity) + 1);
      if (status != 0) return status;
    }
    uint32_t room = c.capacity - c.valueStart - 1 - read;
    uint32_t got = 0;
    if (UTXMLReadContent(reader, 0, c.text + c.valueStart + read, room, &got) != 0 || got > room) {
      if (read == 0) return kStatusBadPart;
      break;
    }
    read += got;
    if (got < room) break;
  }
  *count = read;
  return 0;
}

// One text event inside a property: the value to the host, then the callback.
int32_t putPropertyText(MSOXPropContext &c, UTXMLReader *reader, uint32_t infoId, uint16_t type) {
  c.info = MSOXPropInfo{};
  uint32_t count = 0;
  int32_t status = readValueText(c, reader, &count);
  if (status != 0) return status;
  uint16_t *value = c.text + c.valueStart;
  value[count] = 0;
  c.info.propertyId = infoId;
  c.info.name = c.text;
  c.info.valueType = type;
  msoxPutValue(c.host, c.formats, type, value, count, &c.info);
  if (c.callback) c.callback(c.partKind, &c.info, c.callbackData);
  return 0;
}

// Copies the property's name into the buffer; returns its length through
// `length`. A custom property is named by its name attribute.
int32_t copyName(MSOXPropContext &c, UTXMLReader *reader, const MsoxPropertyRow &row, uint32_t *length) {
  *length = 0;
  if (row.elementId == kMsoxCustomProperty) {
    const uint16_t *value = nullptr;
    uint32_t valueLength = 0;
    if (UTXMLGetAttribute(reader, kCustomGroup, "name", &value, &valueLength) == 0 && valueLength > 0 && value) {
      int32_t status = reserveText(c, uint64_t(valueLength) + 1);
      if (status != 0) return status;
      *length = valueLength - 1;
      std::memcpy(c.text, value, *length * sizeof(uint16_t));
    }
  } else if (row.name != nullptr) {
    uint32_t n = static_cast<uint32_t>(std::strlen(row.name));
    for (uint32_t i = 0; i < n; ++i) c.text[i] = static_cast<uint8_t>(row.name[i]);
    *length = n;
  }
  return 0;
}

int32_t putElement(MSOXPropContext &c, UTXMLReader *reader, const XmlTagRecord &start) {
  const MsoxPropertyRow *row = msoxFindProperty(start.elementId);
  if (row == nullptr) return 0;
  // Room for a fixed name and its terminator.
  int32_t status = reserveText(c, 64);
  if (status != 0) return status;
  bool named = row->hostId == 0;
  uint32_t objectId = named ? MSOX_NAMED_PROPERTY + c.elementCounter : row->hostId;
  uint32_t infoId = named ? MSOX_NAMED_PROPERTY : row->hostId;
  uint32_t nameLength = 0;
  if (named) {
    status = copyName(c, reader, *row, &nameLength);
    if (status != 0) return status;
  }
  const MsoxHost &h = c.host;
  h.table.HostBeginRecord(kMsoxPropertyRecord, objectId, &objectId, h.word1, h.word2);
  if (named) {
    h.table.HostBeginRecord(kMsoxNameRecord, objectId, &objectId, h.word1, h.word2);
    msoxPutCharBuffer(h, {{c.text, nameLength}}, false);
    h.table.HostEndRecord(kMsoxNameRecord, 0xFFFFFFFFu, h.word1, h.word2);
  }
  c.text[nameLength] = 0;
  c.valueStart = nameLength + 1;

  uint16_t type = row->type;
  int32_t result = 0;
  for (uint32_t depth = 1; depth > 0;) {
    XmlTagRecord tag = {};
    int16_t event = static_cast<int16_t>(UTXMLReadNextTag(reader, &tag, nullptr));
    if (event == UTXML_TEXT) {
      // A failed read may be made good by a later text of the property; a
      // buffer that cannot grow ends the property, whose record is still
      // closed below.
      result = putPropertyText(c, reader, infoId, type);
      if (result != 0 && result != kStatusBadPart) break;
      continue;
    }
    if (event != UTXML_TAG) break;
    if (tag.flags & kEndTag) {
      if (tag.elementId == row->elementId) --depth;
    } else if (tag.elementId == row->elementId) {
      ++depth;
    } else if (uint16_t variant = msoxVariantType(tag.elementId)) {
      type = variant;
    }
  }
  h.table.HostEndRecord(kMsoxPropertyRecord, 0xFFFFFFFFu, h.word1, h.word2);
  return result;
}

int32_t readPartTags(MSOXPropContext &c, UTXMLReader *reader) {
  for (;;) {
    XmlTagRecord tag = {};
    int16_t event = static_cast<int16_t>(UTXMLReadNextTag(reader, &tag, nullptr));
    if (event == UTXML_END_OF_DOCUMENT) return 0;
    if (event == UTXML_TEXT) continue;
    if (event != UTXML_TAG) return kStatusBadPart;
    if (tag.flags & kEndTag) continue;
    int32_t status = putElement(c, reader, tag);
    ++c.elementCounter;
    if (status != 0) return status;
  }
}

int32_t readPart(MSOXPropContext &c, PKGPart *package) {
  PKGPart *part = nullptr;
  int32_t status = kStatusNotFound;
  // The first type that opens wins; when none does, a type that was there but failed says why.
  for (const char *const *type = msoxPartRelTypes(c.partKind); *type != nullptr && part == nullptr; ++type) {
    const int32_t opened = PKGOpenFileByType(&part, nullptr, *type, package);
    if (opened != 0 && opened != kStatusNotFound) status = opened;
  }
  if (part == nullptr) return status;
  status = 0;
  UTXMLReader reader;
  if (UTXMLInit(&reader, PKGGetHIOFILE(part)) != 0) {
    PKGCloseFile(part);
    return kStatusNoReader;
  }
  uint32_t count = 0;
  const MsoxNamespace *spaces = msoxPartNamespaces(c.partKind, &count);
  for (uint32_t i = 0; i < count && status == 0; ++i) {
    const MsoxNamespace &ns = spaces[i];
    if (UTXMLAddTagMap(&reader, ns.uri, ns.key, ns.group, ns.map, ns.count) != 0) status = kStatusNoReader;
  }
  if (status == 0) status = readPartTags(c, &reader);
  UTXMLDeInit(&reader);
  PKGCloseFile(part);
  return status;
}

}  // namespace

extern "C" int16_t MSOXPutDocPropsImp(PKGPart *package, MSOXPropCallback callback, void *callbackData,
                                      const HostFunctionTable *table, HostWord hostWord1, HostWord hostWord2) {
  if (table == nullptr) return -2;
  MSOXPropContext c = {};
  c.host.table = *table;
  c.host.word1 = hostWord1;
  c.host.word2 = hostWord2;
  c.callback = callback;
  c.callbackData = callbackData;
  int32_t status = reserveText(c, kTextGrowth);
  if (status != 0) {
    msoxRelease(c.textHandle, c.text, c.capacity);
    return static_cast<int16_t>(status);
  }
  c.host.table.HostSlot118(HOST_CHARSET_UTF16, 0, 0, hostWord1, hostWord2);
  c.host.table.HostSetCharSet(HOST_CHARSET_UTF16, hostWord1, hostWord2);
  int32_t result = 0;
  for (uint16_t kind : {uint16_t(MSOX_PART_CORE), uint16_t(MSOX_PART_EXTENDED), uint16_t(MSOX_PART_CUSTOM)}) {
    c.partKind = kind;
    status = readPart(c, package);
    if (status != 0 && status != kStatusNotFound) result = status;
  }
  msoxRelease(c.textHandle, c.text, c.capacity);
  return static_cast<int16_t>(result);
}
