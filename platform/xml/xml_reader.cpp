// The pull reader: a cursor over the events of a parsed part, with the tag
// maps that give each element its id, and the UTF-16 forms of the names and
// values handed out for the current event.
#include <cstdlib>
#include <cstring>
#include <new>

#include "ut_xml.h"
#include "xml/xml_document.h"
#include "xml/xml_text.h"
#include "xml/xml_tolerant.h"

namespace qvxml {
namespace {

// UTF-16 text handed out for the current event. Blocks are never resized
// while their text may still be in use, so every pointer stays valid until
// the next reset.
class Arena {
 public:
  uint16_t *Take(size_t units) {
    if (block_ < blocks_.size() && blocks_[block_].size() - used_ < units) {
      ++block_;
      used_ = 0;
    }
    if (block_ == blocks_.size()) blocks_.emplace_back();
    std::vector<uint16_t> &b = blocks_[block_];
    if (b.size() - used_ < units) b.assign(units > 4096 ? units : 4096, 0);  // unused in this round
    uint16_t *p = b.data() + used_;
    used_ += units;
    return p;
  }
  // Gives back the tail of the last Take.
  void Return(size_t units) { used_ -= units; }
  // The free room of the current block, to be claimed with Take.
  uint16_t *Room(size_t *units) {
    if (block_ == blocks_.size()) {
      *units = 0;
      return nullptr;
    }
    *units = blocks_[block_].size() - used_;
    return blocks_[block_].data() + used_;
  }
  void Reset() {
    block_ = 0;
    used_ = 0;
  }

 private:
  std::vector<std::vector<uint16_t>> blocks_;
  size_t block_ = 0;
  size_t used_ = 0;
};

struct Reader {
  Document doc;
  uint64_t id = 0;
  // The cursor.
  uint32_t current = 0;
  bool deliverAgain = false;  // RestoreStateInfoEx: the next read repeats `current`
  uint32_t textRun = 0;       // the text UTXMLReadContent is reading (0 none)
  uint32_t textNode = 0;
  uint32_t textOffset = 0;  // bytes into the node; kHalfDone: the low half of a pair is still due
  // The attribute walk of the current start tag.
  pugi::xml_attribute_struct *nextAttribute = nullptr;
  pugi::xml_attribute_struct *lastAttribute = nullptr;
  uint32_t prefixedSeen = 0;  // prefixed attributes the walk has passed
  Arena arena;
};

constexpr uint32_t kHalfDone = 0x80000000u;

constexpr uint64_t kCheck = 0x51D5C0FFEE5EED00ull;

uint64_t CheckOf(const void *impl) {
  return reinterpret_cast<uintptr_t>(impl) ^ kCheck;
}

// The reader of a record; none for a record that UTXMLInit did not set up,
// such as native memory whose set-up never ran.
Reader *Get(UTXMLReader *r) {
  return r && r->impl && r->check == CheckOf(r->impl) ? static_cast<Reader *>(r->impl) : nullptr;
}

const uint16_t *Wide(Reader *rd, const char *text, size_t bytes, uint32_t *length) {
  uint16_t *out = rd->arena.Take(bytes + 1);
  const size_t units = Utf8ToUtf16(text, bytes, out);
  out[units] = 0;
  rd->arena.Return(bytes - units);
  if (length) *length = static_cast<uint32_t>(units + 1);
  return out;
}

const uint16_t *Wide(Reader *rd, const char *text, uint32_t *length) {
  // Names and most values are short ASCII: widen them in one pass where they fit.
  size_t room;
  uint16_t *out = rd->arena.Room(&room);
  for (size_t i = 0; i < room; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) break;
    out[i] = c;
    if (c == 0) {
      rd->arena.Take(i + 1);
      if (length) *length = static_cast<uint32_t>(i + 1);
      return out;
    }
  }
  return Wide(rd, text, std::strlen(text), length);
}

const Binding *BindingOf(const Document &d, uint32_t ns) {
  const Binding *b = d.binding(ns);
  return b && b->registered ? b : nullptr;
}

uint32_t GroupOf(const Binding *b) {
  return b ? b->group : 0;
}

// The start tag of the element of an event: its own for tags, the holder's for text.
const Event *ElementOf(const Reader *rd, const Event &e) {
  const std::vector<Event> &ev = rd->doc.events();
  switch (e.kind()) {
    case EventKind::Start:
      return &e;
    case EventKind::End:
      return &ev[e.link];
    case EventKind::Text:
    case EventKind::QuietText:
      return e.link ? &ev[e.link] : nullptr;
    default:
      return nullptr;
  }
}

void FillTag(Reader *rd, const Event &start, XmlTagRecord *tag) {
  tag->registrationKey = 0;
  tag->elementId = UTXML_UNKNOWN_ID;
  tag->namespaceGroup = 0;
  tag->reserved = 0;
  const Binding *b = BindingOf(rd->doc, start.link);
  if (!b) return;
  tag->registrationKey = b->key;
  tag->namespaceGroup = b->group;
  size_t prefix;
  tag->elementId = b->Find(LocalName(Node(start).name(), &prefix));
}

// The group of an attribute of a start tag; `prefixed` counts the prefixed
// attributes before it and is advanced past this one.
uint32_t AttributeGroup(const Document &d, const Event &start, const char *qname, uint32_t *prefixed,
                        const char **local) {
  size_t prefix;
  *local = LocalName(qname, &prefix);
  if (prefix == 0) return GroupOf(BindingOf(d, start.link));
  return GroupOf(BindingOf(d, d.AttributeNamespace(start, (*prefixed)++)));
}

bool IsTextEvent(EventKind k) {
  return k == EventKind::Text || k == EventKind::QuietText;
}

// The nodes of the text that begins at `n`.
uint32_t TextNodes(pugi::xml_node n) {
  uint32_t count = 0;
  for (; n && IsTextNode(n); n = n.next_sibling()) ++count;
  return count;
}

void StartEvent(Reader *rd, uint32_t index) {
  rd->current = index;
  rd->deliverAgain = false;
  rd->arena.Reset();
  rd->lastAttribute = nullptr;
  rd->prefixedSeen = 0;
  const Event &e = rd->doc.events()[index];
  rd->nextAttribute = e.kind() == EventKind::Start ? Node(e).first_attribute().internal_object() : nullptr;
}

const Event *StartTag(Reader *rd) {
  if (!rd) return nullptr;
  const Event &e = rd->doc.events()[rd->current];
  return e.kind() == EventKind::Start ? &e : nullptr;
}

// The text UTXMLReadContent reads at the present position, or 0.
uint32_t TextAtCursor(const Reader *rd) {
  const std::vector<Event> &ev = rd->doc.events();
  if (IsTextEvent(ev[rd->current].kind())) return rd->current;
  if (rd->current + 1 < ev.size() && IsTextEvent(ev[rd->current + 1].kind())) return rd->current + 1;
  return 0;
}

template <typename F>
int16_t Guard(F &&f) {
  try {
    return f();
  } catch (...) {  // only allocations throw
    return UTXML_E_NO_MEMORY;
  }
}

// Reads the rest of the stream into a malloc block.
int16_t ReadStream(HIOFILE stream, void **bytes, size_t *size) {
  uint64_t expected = 0;
  if (stream->getInfo && stream->getInfo(stream, IO_INFO_SIZE, &expected) != 0) expected = 0;
  size_t capacity = expected > 0 && expected < UTXML_MAX_DOCUMENT ? static_cast<size_t>(expected) + 1 : 65536;
  char *buffer = static_cast<char *>(std::malloc(capacity));
  if (!buffer) return UTXML_E_NO_MEMORY;
  size_t used = 0;
  for (;;) {
    if (used == capacity) {
      if (capacity >= UTXML_MAX_DOCUMENT) {
        std::free(buffer);
        return UTXML_E_TOO_LARGE;
      }
      size_t grown = capacity * 2 > UTXML_MAX_DOCUMENT ? UTXML_MAX_DOCUMENT + 1 : capacity * 2;
      char *p = static_cast<char *>(std::realloc(buffer, grown));
      if (!p) {
        std::free(buffer);
        return UTXML_E_NO_MEMORY;
      }
      buffer = p;
      capacity = grown;
    }
    const uint32_t want = static_cast<uint32_t>(capacity - used > 0x10000000 ? 0x10000000 : capacity - used);
    uint32_t got = 0;
    if (!stream->read || stream->read(stream, buffer + used, want, &got) != 0 || got > want) {
      std::free(buffer);
      return UTXML_E_STREAM;
    }
    used += got;
    if (got == 0) break;  // a short read may still be followed by more
  }
  if (used > UTXML_MAX_DOCUMENT) {
    std::free(buffer);
    return UTXML_E_TOO_LARGE;
  }
  *bytes = buffer;
  *size = used;
  return UTXML_OK;
}

}  // namespace
}  // namespace qvxml

using namespace qvxml;

extern "C" {

int16_t UTXMLInit(UTXMLReader *reader, HIOFILE stream) {
  return UTXMLInitEx(reader, stream, 0);
}

int16_t UTXMLInitEx(UTXMLReader *reader, HIOFILE stream, uint32_t flags) {
  if (!reader) return UTXML_E_ARGUMENT;
  std::memset(reader, 0, sizeof *reader);
  if (!stream || (flags & ~UTXML_INIT_TOLERANT) != 0) return UTXML_E_ARGUMENT;
  void *bytes = nullptr;
  size_t size = 0;
  const int16_t st = ReadStream(stream, &bytes, &size);
  if (st != UTXML_OK) return st;
  if ((flags & UTXML_INIT_TOLERANT) && !TolerateHtmlMarkup(&bytes, &size)) {
    std::free(bytes);
    return UTXML_E_NO_MEMORY;
  }
  Reader *rd = new (std::nothrow) Reader;
  if (!rd) {
    std::free(bytes);
    return UTXML_E_NO_MEMORY;
  }
  const int16_t built = Guard([&] {
    rd->doc.Load(bytes, size);
    return UTXML_OK;
  });
  if (built != UTXML_OK) {
    delete rd;
    return built;
  }
  rd->id = reinterpret_cast<uintptr_t>(rd) ^ (static_cast<uint64_t>(rd->doc.events().size()) << 40);
  reader->impl = rd;
  reader->check = CheckOf(rd);
  return UTXML_OK;
}

int16_t UTXMLDeInit(UTXMLReader *reader) {
  if (!reader) return UTXML_E_ARGUMENT;
  delete Get(reader);
  reader->impl = nullptr;
  reader->check = 0;
  return UTXML_OK;
}

int16_t UTXMLAddTagMap(UTXMLReader *reader, const char *ns, uint32_t registrationKey, uint32_t namespaceGroup,
                       const XmlTagMapEntry *table, uint32_t count) {
  Reader *rd = Get(reader);
  if (!rd || !ns || (count && !table)) return UTXML_E_ARGUMENT;
  for (uint32_t i = 0; i < count; ++i) {
    if (!table[i].name) return UTXML_E_ARGUMENT;
  }
  return Guard([&]() -> int16_t {
    rd->doc.Register(ns, registrationKey, namespaceGroup, table, count);
    return UTXML_OK;
  });
}

int16_t UTXMLReadNextTag(UTXMLReader *reader, XmlTagRecord *tag, const uint16_t **localName) {
  Reader *rd = Get(reader);
  if (!rd || !tag) return UTXML_E_ARGUMENT;
  return Guard([&]() -> int16_t {
    const std::vector<Event> &ev = rd->doc.events();
    uint32_t i = rd->current;
    if (!rd->deliverAgain || ev[i].kind() == EventKind::DocumentStart) {
      // Quiet text and text already read as content are no events.
      while (ev[i].kind() != EventKind::Final) {
        ++i;
        const EventKind k = ev[i].kind();
        if (k != EventKind::QuietText && !(k == EventKind::Text && i == rd->textRun)) break;
      }
    }
    StartEvent(rd, i);
    const Event &e = ev[i];
    const EventKind kind = e.kind();
    if (kind == EventKind::Final) return rd->doc.finalStatus();
    const Event *start = ElementOf(rd, e);
    if (start) {
      FillTag(rd, *start, tag);
    } else {
      std::memset(tag, 0, sizeof *tag);
      tag->elementId = UTXML_UNKNOWN_ID;
    }
    tag->flags = kind == EventKind::End ? UTXML_FLAG_END : kind == EventKind::Start ? 0 : UTXML_FLAG_TEXT;
    if (localName) {
      static const uint16_t kEmpty[1] = {0};
      size_t prefix;
      *localName = start ? Wide(rd, LocalName(Node(*start).name(), &prefix), nullptr) : kEmpty;
    }
    return kind == EventKind::Text ? UTXML_TEXT : UTXML_TAG;
  });
}

int16_t UTXMLGetAttribute(UTXMLReader *reader, uint32_t namespaceGroup, const char *name, const uint16_t **value,
                          uint32_t *valueLength) {
  Reader *rd = Get(reader);
  if (!rd || !name || !value) return UTXML_E_ARGUMENT;
  const Event *e = StartTag(rd);
  if (!e) return UTXML_NOT_FOUND;
  return Guard([&]() -> int16_t {
    uint32_t prefixed = 0;
    for (pugi::xml_attribute a = Node(*e).first_attribute(); a; a = a.next_attribute()) {
      const char *qname = a.name();
      if (IsDeclaration(qname)) continue;
      const char *local;
      if (AttributeGroup(rd->doc, *e, qname, &prefixed, &local) != namespaceGroup) continue;
      if (std::strcmp(local, name) != 0) continue;
      *value = Wide(rd, a.value(), valueLength);
      return UTXML_OK;
    }
    return UTXML_NOT_FOUND;
  });
}

int16_t UTXMLGetNextAttribute(UTXMLReader *reader, uint32_t *namespaceGroup, const uint16_t **name,
                              const uint16_t **value, uint32_t *nameLength, uint32_t *valueLength) {
  Reader *rd = Get(reader);
  if (!rd) return UTXML_E_ARGUMENT;
  const Event *e = StartTag(rd);
  if (!e) return UTXML_NO_MORE_ATTRIBUTES;
  return Guard([&]() -> int16_t {
    const bool declarations = (reader->options & UTXML_OPT_NAMESPACE_ATTRIBUTES) != 0;
    while (rd->nextAttribute) {
      const pugi::xml_attribute a(rd->nextAttribute);
      rd->nextAttribute = a.next_attribute().internal_object();
      const char *qname = a.name();
      const bool declaration = IsDeclaration(qname);
      if (declaration && !declarations) continue;
      rd->lastAttribute = a.internal_object();
      const char *local;
      uint32_t group = 0;
      if (declaration) {
        size_t prefix;
        local = LocalName(qname, &prefix);
        if (prefix == 0) local = "";  // xmlns="..." declares the default namespace
      } else {
        group = AttributeGroup(rd->doc, *e, qname, &rd->prefixedSeen, &local);
      }
      if (namespaceGroup) *namespaceGroup = group;
      if (name || nameLength) {
        const uint16_t *w = Wide(rd, local, nameLength);
        if (name) *name = w;
      }
      if (value || valueLength) {
        const uint16_t *w = Wide(rd, a.value(), valueLength);
        if (value) *value = w;
      }
      return UTXML_OK;
    }
    return UTXML_NO_MORE_ATTRIBUTES;
  });
}

static int16_t HandOutPrefix(Reader *rd, const char *qname, const uint16_t **prefix, uint32_t *prefixLength) {
  size_t length;
  LocalName(qname, &length);
  if (length == 0 && IsDeclaration(qname)) length = 5;  // xmlns="..."
  return Guard([&]() -> int16_t {
    const uint16_t *w = Wide(rd, qname, length, prefixLength);
    if (prefix) *prefix = w;
    return UTXML_OK;
  });
}

int16_t UTXMLGetTagPrefix(UTXMLReader *reader, const uint16_t **prefix, uint32_t *prefixLength) {
  Reader *rd = Get(reader);
  if (!rd) return UTXML_E_ARGUMENT;
  const Event *start = ElementOf(rd, rd->doc.events()[rd->current]);
  if (!start) return UTXML_NOT_FOUND;
  return HandOutPrefix(rd, Node(*start).name(), prefix, prefixLength);
}

int16_t UTXMLGetAttributePrefix(UTXMLReader *reader, const uint16_t **prefix, uint32_t *prefixLength) {
  Reader *rd = Get(reader);
  if (!rd) return UTXML_E_ARGUMENT;
  if (!StartTag(rd) || !rd->lastAttribute) return UTXML_NOT_FOUND;
  return HandOutPrefix(rd, pugi::xml_attribute(rd->lastAttribute).name(), prefix, prefixLength);
}

int16_t UTXMLReadContent(UTXMLReader *reader, uint32_t mode, uint16_t *buffer, uint32_t capacity, uint32_t *unitsRead) {
  (void)mode;
  Reader *rd = Get(reader);
  if (!rd || !unitsRead || (capacity && !buffer)) return UTXML_E_ARGUMENT;
  *unitsRead = 0;
  const uint32_t run = TextAtCursor(rd);
  if (!run) return UTXML_OK;
  if (rd->textRun != run) {
    rd->textRun = run;
    rd->textNode = 0;
    rd->textOffset = 0;
  }
  pugi::xml_node n = Node(rd->doc.events()[run]);
  for (uint32_t i = 0; i < rd->textNode && n; ++i) n = n.next_sibling();
  uint32_t written = 0;
  bool full = false;
  while (!full && written < capacity && n && IsTextNode(n)) {
    const char *value = n.value();
    const size_t length = std::strlen(value);
    size_t at = rd->textOffset & ~kHalfDone;
    if (at > length) at = length;  // a state saved by this reader never does this; stay inside anyway
    if ((rd->textOffset & kHalfDone) && at < length) {  // the low half of a pair cut at the last call
      uint32_t cp;
      at += DecodeUtf8(value + at, &cp);
      if (cp >= 0x10000) buffer[written++] = static_cast<uint16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    }
    while (written < capacity && at < length) {
      uint32_t cp;
      const size_t step = DecodeUtf8(value + at, &cp);
      if (cp < 0x10000) {
        buffer[written++] = static_cast<uint16_t>(cp);
      } else if (capacity - written >= 2) {
        buffer[written++] = static_cast<uint16_t>(0xD800 + ((cp - 0x10000) >> 10));
        buffer[written++] = static_cast<uint16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
      } else if (written > 0) {
        full = true;  // the whole pair in the next call
        break;
      } else {
        buffer[written++] = static_cast<uint16_t>(0xD800 + ((cp - 0x10000) >> 10));
        rd->textOffset = static_cast<uint32_t>(at) | kHalfDone;
        *unitsRead = written;
        return UTXML_OK;
      }
      at += step;
    }
    if (at >= length) {
      ++rd->textNode;
      rd->textOffset = 0;
      n = n.next_sibling();
    } else {
      rd->textOffset = static_cast<uint32_t>(at);
    }
  }
  *unitsRead = written;
  return UTXML_OK;
}

int16_t UTXMLGetStateInfo(UTXMLReader *reader, XmlReaderState *state) {
  Reader *rd = Get(reader);
  if (!rd || !state) return UTXML_E_ARGUMENT;
  std::memset(state, 0, sizeof *state);
  state->inputPosition = rd->doc.Position(rd->current);
  state->document = rd->id;
  state->event = rd->current;
  state->textRun = rd->textRun;
  state->textNode = rd->textNode;
  state->textOffset = rd->textOffset;
  return UTXML_OK;
}

static int16_t Restore(UTXMLReader *reader, const XmlReaderState *state, bool again) {
  Reader *rd = Get(reader);
  if (!rd || !state || state->document != rd->id) return UTXML_E_ARGUMENT;
  const std::vector<Event> &ev = rd->doc.events();
  if (state->event >= ev.size() || state->textRun >= ev.size()) return UTXML_E_ARGUMENT;
  if (state->textRun &&
      (!IsTextEvent(ev[state->textRun].kind()) || state->textNode > TextNodes(Node(ev[state->textRun]))))
    return UTXML_E_ARGUMENT;
  StartEvent(rd, state->event);
  rd->deliverAgain = again;
  rd->textRun = state->textRun;
  rd->textNode = state->textNode;
  rd->textOffset = state->textOffset;
  return UTXML_OK;
}

int16_t UTXMLRestoreStateInfo(UTXMLReader *reader, const XmlReaderState *state) {
  return Restore(reader, state, false);
}

int16_t UTXMLRestoreStateInfoEx(UTXMLReader *reader, const XmlReaderState *state) {
  return Restore(reader, state, true);
}

}  // extern "C"
