// XMPSPutDocPropsImp: an XMP packet read element by element; every text and
// attribute inside it becomes a named text property of the host, named by the
// path of elements that leads to it.
#include "msox_hostout.h"
#include "xmps.h"
#include "xmps_path.h"

// The state of one packet, passed between the tag loop and the attribute writer. Elements add to
// the path only while descriptionDepth is above 0, and insideMeta stays set from the packet's
// opening element until readPacket returns.
struct XMPSContext {
  MsoxHost host;
  XmpsPath path;
  uint32_t descriptionDepth;
  uint16_t insideMeta;
  uint16_t rdfRoot;  // the packet is a bare rdf:RDF, without a meta wrapper
};

namespace {

constexpr uint32_t kTextProperty = 500;
constexpr uint32_t kNamespaceProperty = 233;
constexpr uint32_t kSymbolCharSet = 0x201B0100u;
constexpr uint32_t kSpecialNoBreakSpace = 6;
constexpr uint32_t kSpecialTab = 1;
constexpr uint32_t kChunk = 256;
constexpr uint32_t kReadMode = 1;

constexpr uint32_t kRdfKey = 1;
constexpr uint32_t kRdfGroup = 1;
constexpr uint32_t kDescriptionId = 1;
constexpr uint32_t kRdfId = 2;
const XmlTagMapEntry kRdfMap[] = {{kDescriptionId, 0, "Description"}, {kRdfId, 0, "RDF"}};
const char kRdfNamespace[] = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";

const uint16_t kComma = u',', kColon = u':', kEquals = u'=';

// The key is compared as well as the id, since ids are only unique within one registered map. The
// prefix the document uses does not matter.
bool isRdf(const XmlTagRecord &tag, uint32_t id) {
  return tag.registrationKey == kRdfKey && tag.elementId == id;
}

bool isEnd(const XmlTagRecord &tag) {
  return tag.flags == UTXML_FLAG_END;
}

// Equal only if both texts end together, so "xml" does not match "xmlns". An empty span is never
// read, which allows its units to be null.
bool sameText(const uint16_t *units, size_t count, const char *ascii) {
  size_t i = 0;
  for (; i < count && ascii[i] != 0; ++i)
    if (units[i] != static_cast<uint8_t>(ascii[i])) return false;
  return i == count && ascii[i] == 0;
}

// Only the local name is compared, whatever the prefix or namespace.
bool isMetaName(const uint16_t *localName) {
  return localName != nullptr && (UTwsstrcmp(localName, "xmpmeta") == 0 || UTwsstrcmp(localName, "xapmeta") == 0);
}

// A text the reader hands out with its length counting the terminating NUL.
MsoxSpan span(const uint16_t *units, uint32_t lengthWithNul) {
  // A length of 0 stays 0; subtracting one would wrap around to a huge count.
  return MsoxSpan{units, lengthWithNul > 0 ? lengthWithNul - 1 : 0};
}

// A failed call and a missing prefix both give an empty span, so the path component then starts
// with ":".
MsoxSpan tagPrefix(UTXMLReader *reader) {
  const uint16_t *prefix = nullptr;
  uint32_t length = 0;
  if (UTXMLGetTagPrefix(reader, &prefix, &length) != 0 || prefix == nullptr) return MsoxSpan{nullptr, 0};
  return span(prefix, length);
}

// Opens a property record, which the caller must close with endProperty. The host gets the id both
// by value and by address.
void beginProperty(const MsoxHost &h, uint32_t *objectId) {
  h.table.HostBeginRecord(kMsoxPropertyRecord, *objectId, objectId, h.word1, h.word2);
  h.table.HostSetCharSet(HOST_CHARSET_UTF16, h.word1, h.word2);
}

void endProperty(const MsoxHost &h, uint32_t objectId) {
  h.table.HostEndRecord(kMsoxPropertyRecord, objectId, h.word1, h.word2);
}

// The name record is nested in an open property and is closed before the value is written.
void beginName(const MsoxHost &h, uint32_t *objectId) {
  h.table.HostBeginRecord(kMsoxNameRecord, kTextProperty, objectId, h.word1, h.word2);
}

void endName(const MsoxHost &h) {
  h.table.HostEndRecord(kMsoxNameRecord, kTextProperty, h.word1, h.word2);
}

// One chunk of a text value: ordinary units in runs, the units the host
// treats specially on their own.
void putTextChunk(const MsoxHost &h, const uint16_t *units, uint32_t count) {
  // Start of the ordinary units not yet written. For "a", tab, "b", the tab writes "a" and then
  // itself and moves run to 2, and the last flush writes "b".
  uint32_t run = 0;
  auto flush = [&](uint32_t end) {
    if (end > run) h.table.HostPutChars(units + run, end - run, HOST_CHARSET_UTF16, h.word1, h.word2);
  };
  for (uint32_t i = 0; i < count; ++i) {
    uint16_t unit = units[i];
    bool symbol = unit >= 0xF000 && unit <= 0xF0FF;
    // A line feed also ends the run, but no branch below writes anything for it, so it is left out
    // of the value.
    if (unit != 0x00A0 && unit != 0x0009 && unit != 0x000A && !symbol) continue;
    flush(i);
    run = i + 1;
    if (unit == 0x00A0) {
      h.table.HostPutSpecialChar(kSpecialNoBreakSpace, h.word1, h.word2);
    } else if (unit == 0x0009) {
      h.table.HostPutSpecialChar(kSpecialTab, h.word1, h.word2);
    } else if (symbol) {
      // The character set is switched for this one unit and put back, because the following runs
      // are UTF-16.
      h.table.HostSetCharSet(kSymbolCharSet, h.word1, h.word2);
      h.table.HostPutChars(units + i, 1, kSymbolCharSet, h.word1, h.word2);
      h.table.HostSetCharSet(HOST_CHARSET_UTF16, h.word1, h.word2);
    }
  }
  flush(count);
}

// A tab is not blank here, while an empty text is.
bool isBlank(const uint16_t *units, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i)
    if (units[i] != u'\r' && units[i] != u'\n' && units[i] != u' ') return false;
  return true;
}

// Looks at the whole text of the current text event, then puts the reader
// back so that the text can be read again. 0 and whether it is blank, or the
// status of a failed read.
int16_t peekBlank(UTXMLReader *reader, bool *blank) {
  // Saved before the first read, because reading consumes the text that putText needs later.
  XmlReaderState state = {};
  int16_t status = UTXMLGetStateInfo(reader, &state);
  if (status != 0) return status;
  *blank = true;
  uint16_t chunk[kChunk];
  for (;;) {
    uint32_t got = 0;
    status = UTXMLReadContent(reader, kReadMode, chunk, kChunk, &got);
    if (status != 0) return status;
    if (got == 0) break;
    // The count is capped at the buffer size, so the check never goes past chunk.
    if (!isBlank(chunk, got > kChunk ? kChunk : got)) {
      *blank = false;
      break;
    }
  }
  // Reached from both breaks, so a text that was abandoned halfway is rewound too.
  return UTXMLRestoreStateInfo(reader, &state);
}

// Writes one property: the current path as its name, then the text in chunks as its value.
void putText(XMPSContext &c, UTXMLReader *reader) {
  const MsoxHost &h = c.host;
  uint32_t objectId = kTextProperty;
  beginProperty(h, &objectId);
  beginName(h, &objectId);
  msoxPutCharBuffer(h, {{c.path.units, c.path.length}}, true);
  endName(h);
  uint16_t chunk[kChunk];
  for (;;) {
    uint32_t got = 0;
    // A failed read ends the value just as the end of the text does, and the property is still
    // closed.
    if (UTXMLReadContent(reader, kReadMode, chunk, kChunk, &got) != 0 || got == 0) break;
    putTextChunk(h, chunk, got > kChunk ? kChunk : got);
  }
  endProperty(h, 0xFFFFFFFFu);
}

// Reads tags and texts until the packet's closing element. It returns 0 at that element or at the
// end of the document inside the packet, and otherwise the status or event that stopped it.
int16_t readPacket(XMPSContext &c, UTXMLReader *reader) {
  for (;;) {
    XmlTagRecord tag = {};
    const uint16_t *localName = nullptr;
    int16_t event = UTXMLReadNextTag(reader, &tag, &localName);
    if (!c.insideMeta) {
      // Before the packet only its opening element counts: a meta wrapper, or
      // a bare rdf:RDF.
      if (event != UTXML_TAG) return event;
      if (isEnd(tag)) continue;
      // The opening element is not skipped after this: it goes on to the code below, which reports
      // its attributes and opens it on the path.
      if (isMetaName(localName)) {
        c.insideMeta = 1;
      } else if (isRdf(tag, kRdfId)) {
        c.insideMeta = 1;
        c.rdfRoot = 1;
      } else {
        // Elements before the packet leave no trace on the path; their end tags are passed over
        // above.
        continue;
      }
    }
    if (event == UTXML_TEXT) {
      if (localName != nullptr && UTwsstrcmp(localName, "image") == 0) continue;  // a thumbnail
      bool blank = true;
      int16_t status = peekBlank(reader, &blank);
      if (status != 0) return status;
      // The path is empty until a named element opens inside a description, so text outside one is
      // not reported.
      if (!blank && c.path.length > 0) putText(c, reader);
      continue;
    }
    if (event == UTXML_END_OF_DOCUMENT) return 0;
    if (event != UTXML_TAG) return event;
    if (isEnd(tag)) {
      // rdfRoot matters here: inside a meta wrapper the end of rdf:RDF is an ordinary close, and
      // only the wrapper's end finishes the packet.
      if (isMetaName(localName) || (c.rdfRoot && isRdf(tag, kRdfId))) return 0;
      if (isRdf(tag, kDescriptionId) && c.descriptionDepth > 0) --c.descriptionDepth;
      xmpsPathClose(c.path);
      continue;
    }
    bool description = isRdf(tag, kDescriptionId);
    if (description) ++c.descriptionDepth;
    // Attributes are written before the element joins the path, so they are named by its parents.
    // An xml:lang on an rdf:li inside dc:title and rdf:Alt becomes "dc:title,rdf:Alt,xml:lang".
    XMPSPutElementAttrs(reader, &tag, &c);
    MsoxSpan name{localName, localName != nullptr ? _UTwstrlen(localName) : 0};
    // An element that adds no name is still opened, so that its end tag has an entry to take off.
    int32_t status = xmpsPathOpen(c.path, tagPrefix(reader), name, !description && c.descriptionDepth > 0);
    if (status != 0) return static_cast<int16_t>(status);
  }
}

}  // namespace

// Writes the current element's attributes as properties, named by the context's path. A null
// argument gives -2; a failed attribute read simply ends the list, and the result is 0.
extern "C" int16_t XMPSPutElementAttrs(UTXMLReader *reader, const XmlTagRecord *tag, XMPSContext *context) {
  if (reader == nullptr || tag == nullptr || context == nullptr) return -2;
  const MsoxHost &h = context->host;
  const XmpsPath &path = context->path;
  for (;;) {
    const uint16_t *localName = nullptr, *value = nullptr, *prefix = nullptr;
    uint32_t group = 0, nameLength = 0, valueLength = 0, prefixLength = 0;
    if (UTXMLGetNextAttribute(reader, &group, &localName, &value, &nameLength, &valueLength) != 0) break;
    if (UTXMLGetAttributePrefix(reader, &prefix, &prefixLength) != 0) prefixLength = 0;
    MsoxSpan pre = span(prefix, prefixLength), local = span(localName, nameLength), val = span(value, valueLength);
    // A declaration such as xmlns:dc is written without a name record, as the single text "dc="
    // followed by its URI.
    if (sameText(pre.units, pre.count, "xmlns")) {
      uint32_t objectId = kNamespaceProperty;
      beginProperty(h, &objectId);
      msoxPutCharBuffer(h, {local, {&kEquals, 1}, val}, true);
      endProperty(h, kNamespaceProperty);
      continue;
    }
    // A thumbnail's image data closes the element's reportable attributes.
    if (sameText(pre.units, pre.count, "xapGImg") && sameText(local.units, local.count, "image")) break;
    // Empty attributes are left out. The test comes after the namespace branch, so it does not
    // apply to declarations.
    if (val.count == 0) continue;
    uint32_t objectId = kTextProperty;
    beginProperty(h, &objectId);
    beginName(h, &objectId);
    if (path.length > 0) msoxPutCharBuffer(h, {{path.units, path.length}, {&kComma, 1}}, true);
    msoxPutCharBuffer(h, {pre, {&kColon, 1}, local}, true);
    endName(h);
    msoxPutCharBuffer(h, {val}, true);
    endProperty(h, kTextProperty);
  }
  return 0;
}

// Sets up the host, path and reader, then hands over to readPacket. A null table gives -2, and a
// reader that cannot be initialised gives -8.
extern "C" int16_t XMPSPutDocPropsImp(HIOFILE stream, const HostFunctionTable *table, HostWord hostWord1,
                                      HostWord hostWord2) {
  if (table == nullptr) return -2;
  XMPSContext c = {};
  c.host.table = *table;
  c.host.word1 = hostWord1;
  c.host.word2 = hostWord2;
  int32_t status = xmpsPathInit(c.path);
  if (status != 0) return static_cast<int16_t>(status);
  c.host.table.HostSlot118(HOST_CHARSET_UTF16, 0, 0, hostWord1, hostWord2);
  c.host.table.HostSetCharSet(HOST_CHARSET_UTF16, hostWord1, hostWord2);
  UTXMLReader reader;
  int16_t result = -8;
  if (UTXMLInit(&reader, stream) == 0) {
    // Registered before the first tag is read, because isRdf recognises elements by this key and
    // the ids of this map.
    UTXMLAddTagMap(&reader, kRdfNamespace, kRdfKey, kRdfGroup, kRdfMap, sizeof(kRdfMap) / sizeof(kRdfMap[0]));
    // The packet's namespace declarations are properties of their own.
    reader.options |= UTXML_OPT_NAMESPACE_ATTRIBUTES;
    result = readPacket(c, &reader);
    UTXMLDeInit(&reader);
  }
  // Freed whether or not the reader started, together with any elements still open on the path.
  xmpsPathFree(c.path);
  return result;
}
