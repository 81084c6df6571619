// The pull reader: a cursor over the tree of a parsed part, the declarations
// in scope at it, the tag maps that give each element its id, and the UTF-16
// forms of the names and values handed out for the current event.
#include <atomic>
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
    if (block_ < blocks_.size() && blocks_[block_].size - used_ < units) {
      ++block_;
      used_ = 0;
    }
    if (block_ == blocks_.size()) blocks_.emplace_back();
    Block &b = blocks_[block_];
    if (b.size - used_ < units) {  // unused in this round
      // A small first block: most events hand out a few short names and values.
      const size_t least = blocks_.size() == 1 ? 512 : 4096;
      b.size = units > least ? units : least;
      b.units.reset(new uint16_t[b.size]);
    }
    uint16_t *p = b.units.get() + used_;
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
    *units = blocks_[block_].size - used_;
    return blocks_[block_].units.get() + used_;
  }
  void Reset() {
    block_ = 0;
    used_ = 0;
  }

 private:
  struct Block {
    std::unique_ptr<uint16_t[]> units;
    size_t size = 0;
  };
  std::vector<Block> blocks_;
  size_t block_ = 0;
  size_t used_ = 0;
};

// The declarations in force at the cursor, innermost last; each prefix knows
// its innermost declaration, so that a lookup costs the same however many are
// declared. A generation names each state of the declarations: leaving an
// element gives back the generation from before its declarations, under
// which what was resolved then holds again.
class Scope {
 public:
  void Declare(const char *prefix, uint32_t ns) {
    RoomForOneMore(&decls_);
    if (innermost_.size() == prefixes_.size()) RoomForOneMore(&innermost_);
    bool added = false;
    const uint32_t id = prefixes_.Add(std::string_view(prefix), &added);
    if (added) innermost_.push_back(0);
    decls_.push_back(Decl{id, ns, innermost_[id], generation_});
    innermost_[id] = decls_.size();
    generation_ = ++lastGeneration_;
  }
  size_t Mark() const { return decls_.size(); }
  void Release(size_t mark) {
    if (decls_.size() <= mark) return;
    generation_ = decls_[mark].generationBefore;
    for (; decls_.size() > mark; decls_.pop_back()) innermost_[decls_.back().prefix] = decls_.back().shadowed;
  }
  // The namespace of a prefix (length 0: the default namespace).
  uint32_t Resolve(Document &doc, const char *prefix, size_t length) {
    // Documents declare their prefixes once and use them everywhere: remember recent answers.
    uint64_t bytes = 0;
    for (size_t i = 0; i < length && i < 8; ++i) bytes |= uint64_t{static_cast<unsigned char>(prefix[i])} << (8 * i);
    Cached &c = cache_[(((bytes ^ length) * 0x9E3779B97F4A7C15ull) >> 61) & 7];
    if (length <= 8 && c.generation == generation_ && c.bytes == bytes && c.length == length) return c.ns;
    uint32_t ns = kNoNamespace;
    const uint32_t id = prefixes_.Find(std::string_view(prefix, length));
    if (id != NameIndex::kNone && innermost_[id] != 0) {
      ns = decls_[innermost_[id] - 1].ns;
    } else if (length == 3 && std::memcmp(prefix, "xml", 3) == 0) {
      ns = doc.Intern("http://www.w3.org/XML/1998/namespace");
    }
    if (length <= 8) c = Cached{generation_, bytes, static_cast<uint32_t>(length), ns};
    return ns;
  }
  // No declarations, for the next document; no answer remembered holds.
  void Clear() {
    decls_.clear();
    innermost_.clear();
    prefixes_.Clear();
    generation_ = ++lastGeneration_;
  }

 private:
  struct Decl {
    uint32_t prefix;  // in prefixes_
    uint32_t ns;
    size_t shadowed;  // the prefix's declaration before this one, index + 1, 0 none
    uint64_t generationBefore;
  };
  struct Cached {
    uint64_t generation = 0;
    uint64_t bytes = 0;
    uint32_t length = 0;
    uint32_t ns = 0;
  };
  NameIndex prefixes_;
  std::vector<size_t> innermost_;  // by prefix: its innermost declaration, index + 1, 0 none
  std::vector<Decl> decls_;
  uint64_t generation_ = 1;
  uint64_t lastGeneration_ = 1;
  Cached cache_[8];
};

// An element open at the cursor, with what its tags report. (A power of two
// in size: the count of open elements is asked for at every event.)
struct alignas(64) Frame {
  NodePtr element;
  const char *local;  // its local name
  uint32_t ns;
  size_t scope;         // Scope::Mark() before its declarations
  uint64_t generation;  // the registrations the tag below was looked up under
  XmlTagRecord tag;
};

// The elements open at the cursor, innermost last. A frame is kept when its
// element closes, and the next element opened fills it in place: elements
// open and close all the time, at few depths.
class OpenElements {
 public:
  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  Frame &back() { return frames_[count_ - 1]; }
  Frame &operator[](size_t i) { return frames_[i]; }
  // A frame for one more element, its fields left for the caller to set.
  // Throws std::bad_alloc, and then changes nothing.
  Frame &Push() {
    if (count_ == frames_.size()) frames_.emplace_back();
    return frames_[count_++];
  }
  void Pop() { --count_; }
  void Clear() {
    count_ = 0;
    Empty(&frames_);
  }

 private:
  std::vector<Frame> frames_;
  size_t count_ = 0;
};

// An attribute of the current start tag, its name taken apart once for all
// the lookups of the event.
struct Attribute {
  AttributePtr attribute;
  const char *qname;
  const char *local;
  size_t prefix;
};

// What a saved state says of the text being read as content.
enum TextRunCode : uint32_t { kNoTextRun = 0, kTextRunHere = 1, kTextRunNext = 2 };

struct Reader {
  Document doc;
  uint64_t id = 0;
  uint64_t secret = 0;
  Position at;
  Scope scope;
  OpenElements open;
  bool deliverAgain = false;  // RestoreStateInfoEx: the next read repeats the current event
  NodePtr textRun = nullptr;  // the first node of the text UTXMLReadContent is reading
  uint32_t textNode = 0;
  uint32_t textOffset = 0;  // bytes into the node; kHalfDone: the low half of a pair is still due
  // The attribute walk of the current start tag, begun by its first step.
  bool walkBegun = false;
  AttributePtr nextAttribute = nullptr;
  AttributePtr lastAttribute = nullptr;
  // The attributes of the current start tag, once UTXMLGetAttribute has asked for one.
  bool attributesKnown = false;
  std::vector<Attribute> attributes;
  Arena arena;

  // Back to a reader of no document, its room kept for the next (see Spare).
  void Clear() {
    doc.Clear();
    id = secret = 0;
    at = Position{};
    scope.Clear();
    open.Clear();
    deliverAgain = false;
    textRun = nullptr;
    textNode = textOffset = 0;
    walkBegun = attributesKnown = false;
    nextAttribute = lastAttribute = nullptr;
    Empty(&attributes);
    arena.Reset();
  }
};

// The readers of the parts read last in the thread, kept for the next
// parts: parts are read one after another, a few at a time (one inside
// another), and each would otherwise make every container of a reader, and
// register its maps, afresh. The last kept is the first taken.
class Spares {
 public:
  Reader *Take() { return count_ != 0 ? readers_[--count_].release() : nullptr; }
  // Keeps a reader, cleared, or deletes it when as many are kept as may be.
  void Keep(Reader *rd) {
    if (count_ == kKept) {
      delete rd;
      return;
    }
    rd->Clear();
    readers_[count_++].reset(rd);
  }

 private:
  static constexpr size_t kKept = 4;
  std::unique_ptr<Reader> readers_[kKept];
  size_t count_ = 0;
};

Spares &SpareReaders() {
  thread_local Spares spares;
  return spares;
}

constexpr uint32_t kHalfDone = 0x80000000u;

constexpr uint64_t kCheck = 0x51D5C0FFEE5EED00ull;

uint64_t CheckOf(const void *impl) {
  return reinterpret_cast<uintptr_t>(impl) ^ kCheck;
}

uint64_t Mix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// The reader's id, kept in the record too: a copy of a record whose reader
// was let go (and may read another part now) is refused.
uint64_t IdOf(const UTXMLReader *r) {
  uint64_t id;
  std::memcpy(&id, r->reserved0, sizeof id);
  return id;
}

// The reader of a record; none for a record that UTXMLInit did not set up,
// such as native memory whose set-up never ran.
Reader *Get(UTXMLReader *r) {
  if (!r || !r->impl || r->check != CheckOf(r->impl)) return nullptr;
  Reader *rd = static_cast<Reader *>(r->impl);
  return rd->id != 0 && rd->id == IdOf(r) ? rd : nullptr;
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
  // Names and most values are short ASCII: where they fit, measured by the C
  // library and widened in a loop with no exit to take, then checked once.
  const size_t bytes = std::strlen(text);
  size_t room;
  uint16_t *out = rd->arena.Room(&room);
  if (bytes < room) {
    unsigned char high = 0;
    for (size_t i = 0; i < bytes; ++i) {
      const auto c = static_cast<unsigned char>(text[i]);
      high |= c;
      out[i] = c;
    }
    if (high < 0x80) {
      out[bytes] = 0;
      rd->arena.Take(bytes + 1);
      if (length) *length = static_cast<uint32_t>(bytes + 1);
      return out;
    }
  }
  return Wide(rd, text, bytes, length);
}

uint32_t GroupOf(Reader *rd, uint32_t ns) {
  const Binding *b = rd->doc.BindingOf(ns);
  return b ? b->group() : 0;
}

// The tag record of an open element, looked up again after a registration.
// (By value: a record read back from the frame just after it was written
// field by field would wait on those writes.)
XmlTagRecord TagOf(Reader *rd, Frame &f) {
  if (f.generation == rd->doc.generation()) return f.tag;
  XmlTagRecord tag{};
  tag.elementId = UTXML_UNKNOWN_ID;
  if (const Binding *b = rd->doc.BindingOf(f.ns)) {
    tag.registrationKey = b->key();
    tag.namespaceGroup = b->group();
    tag.elementId = b->Find(f.local);
  }
  f.generation = rd->doc.generation();
  f.tag = tag;
  return tag;
}

// Opens an element at the cursor: its declarations come into scope, then its name is resolved.
void Push(Reader *rd, NodePtr element) {
  const size_t mark = rd->scope.Mark();
  const char *qname = Name(element);
  // (Most elements have an attribute or two and declare nothing: a look at
  // each name's first letter tells.)
  for (AttributePtr a = FirstAttribute(element); a != nullptr; a = NextAttribute(a)) {
    const char *name = Name(a);
    if (!IsDeclaration(name)) continue;
    const char *uri = Value(a);
    rd->scope.Declare(name[5] ? name + 6 : name + 5, *uri ? rd->doc.Intern(uri) : kNoNamespace);
  }
  size_t prefix;
  const char *local = LocalName(qname, &prefix);
  const uint32_t ns = rd->scope.Resolve(rd->doc, qname, prefix);
  // Filled in place: a frame built aside and copied in stalls on its own stores.
  Frame &frame = rd->open.Push();
  frame.element = element;
  frame.local = local;
  frame.ns = ns;
  frame.scope = mark;
  frame.generation = ~0ull;  // its tag is looked up when it is first reported
}

void Pop(Reader *rd) {
  rd->scope.Release(rd->open.back().scope);
  rd->open.Pop();
}

// The elements open at a position: its own for a tag, with those around it.
uint32_t OpenAt(const Position &p) {
  return p.phase == Phase::Start || p.phase == Phase::End || p.phase == Phase::Text ? p.depth : 0;
}

// Moves the cursor to the next position of the walk, closing and opening elements on the way.
void Advance(Reader *rd) {
  const Position next = rd->doc.Next(rd->at);
  const uint32_t keep = next.phase == Phase::Start ? next.depth - 1 : OpenAt(next);
  for (size_t open = rd->open.size(); open > keep; --open) Pop(rd);
  if (next.phase == Phase::Start) Push(rd, next.node);
  // Field by field, from the registers the walk answered in.
  rd->at.node = next.node;
  rd->at.phase = next.phase;
  rd->at.depth = next.depth;
}

// Puts the cursor at a position taken earlier: the elements open there are
// opened again from the root down, but for those open here as well (their
// frames are what opening them again would make: a root that declares some
// dozens of namespaces is not declared afresh at every restore). False when
// the position cannot be one of this document's (its depth does not match
// its node's).
bool MoveTo(Reader *rd, const Position &p) {
  std::vector<NodePtr> chain;
  if (p.phase == Phase::Start || p.phase == Phase::End || p.phase == Phase::Text) {
    NodePtr n = Node(p);
    if (p.phase == Phase::Text) n = Parent(n);
    for (; Type(n) == pugi::node_element; n = Parent(n)) {
      if (chain.size() > p.depth) return false;
      chain.push_back(n);
    }
    if (chain.size() != OpenAt(p)) return false;
  }
  // Open elements and the chain, outermost first, agree on a first stretch.
  size_t kept = 0;
  while (kept < rd->open.size() && kept < chain.size() && rd->open[kept].element == chain[chain.size() - 1 - kept])
    ++kept;
  while (rd->open.size() > kept) Pop(rd);
  for (size_t i = chain.size() - kept; i > 0; --i) Push(rd, chain[i - 1]);
  rd->at = p;
  return true;
}

void StartEvent(Reader *rd) {
  rd->deliverAgain = false;
  rd->arena.Reset();
  rd->walkBegun = false;
  rd->lastAttribute = nullptr;
  rd->attributesKnown = false;
}

// The attributes of the current start tag, taken apart.
const std::vector<Attribute> &AttributesOf(Reader *rd, const Frame &element) {
  if (!rd->attributesKnown) {
    rd->attributes.clear();
    for (AttributePtr attribute = FirstAttribute(element.element); attribute != nullptr;
         attribute = NextAttribute(attribute)) {
      const char *qname = Name(attribute);
      size_t prefix;
      const char *local = LocalName(qname, &prefix);
      rd->attributes.push_back(Attribute{attribute, qname, local, prefix});
    }
    rd->attributesKnown = true;
  }
  return rd->attributes;
}

// Two NUL-terminated names are the same (names are short: no call for it).
bool SameName(const char *a, const char *b) {
  while (*a != 0 && *a == *b) ++a, ++b;
  return *a == *b;
}

// The open element of the current start tag, or null.
Frame *StartTag(Reader *rd) {
  if (!rd || rd->at.phase != Phase::Start) return nullptr;
  return &rd->open.back();
}

// The element of the current event: its own for tags, the holder's for text.
Frame *ElementOf(Reader *rd) {
  return rd->at.phase == Phase::DocumentStart || rd->at.phase == Phase::Final || rd->open.empty() ? nullptr
                                                                                                  : &rd->open.back();
}

// The group of an attribute of the current start tag, of a name with a prefix of that length.
uint32_t AttributeGroup(Reader *rd, Frame &element, const char *qname, size_t prefix) {
  if (prefix == 0) return TagOf(rd, element).namespaceGroup;
  return GroupOf(rd, rd->scope.Resolve(rd->doc, qname, prefix));
}

// The text UTXMLReadContent reads at the cursor: the current text, or the
// text that comes next; null when there is none.
NodePtr TextAtCursor(const Reader *rd, TextRunCode *code) {
  *code = kNoTextRun;
  if (rd->at.phase == Phase::Text) {
    *code = kTextRunHere;
    return rd->at.node;
  }
  const Position next = rd->doc.Next(rd->at);
  if (next.phase != Phase::Text) return nullptr;
  *code = kTextRunNext;
  return next.node;
}

// What a saved state is checked against: a state this reader did not hand out is refused.
uint32_t StateCheck(const Reader *rd, const XmlReaderState &s) {
  uint64_t h = Mix(rd->secret ^ s.document);
  h = Mix(h ^ (static_cast<uint64_t>(s.reserved[1]) << 32 | s.reserved[0]));
  h = Mix(h ^ (static_cast<uint64_t>(s.event) << 32 | s.reserved[2]));
  h = Mix(h ^ (static_cast<uint64_t>(s.textRun) << 32 | s.textNode));
  h = Mix(h ^ s.textOffset);
  return static_cast<uint32_t>(h ^ (h >> 32));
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

// Reports the event at the cursor, which UTXMLReadNextTag has moved to.
// (Kept inline: a call at every event costs what the rest of the read does.)
__attribute__((always_inline)) inline int16_t Deliver(Reader *rd, XmlTagRecord *tag, const uint16_t **localName) {
  StartEvent(rd);
  const Phase phase = rd->at.phase;
  if (phase == Phase::Final) return rd->doc.finalStatus();
  Frame &element = rd->open.back();
  *tag = TagOf(rd, element);
  tag->flags = phase == Phase::End ? UTXML_FLAG_END : phase == Phase::Start ? 0 : UTXML_FLAG_TEXT;
  if (localName) *localName = Wide(rd, element.local, nullptr);
  return phase == Phase::Text ? UTXML_TEXT : UTXML_TAG;
}

std::atomic<uint64_t> readersMade{0};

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
  Reader *rd = SpareReaders().Take();
  if (!rd) rd = new (std::nothrow) Reader;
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
  const uint64_t serial = readersMade.fetch_add(1, std::memory_order_relaxed);
  rd->id = Mix(reinterpret_cast<uintptr_t>(rd) ^ (serial << 40)) | 1;
  rd->secret = Mix(rd->id ^ kCheck);
  reader->impl = rd;
  reader->check = CheckOf(rd);
  std::memcpy(reader->reserved0, &rd->id, sizeof rd->id);
  return UTXML_OK;
}

int16_t UTXMLDeInit(UTXMLReader *reader) {
  if (!reader) return UTXML_E_ARGUMENT;
  if (Reader *rd = Get(reader)) SpareReaders().Keep(rd);
  reader->impl = nullptr;
  reader->check = 0;
  std::memset(reader->reserved0, 0, sizeof(uint64_t));
  return UTXML_OK;
}

int16_t UTXMLAddTagMap(UTXMLReader *reader, const char *ns, uint32_t registrationKey, uint32_t namespaceGroup,
                       const XmlTagMapEntry *table, uint32_t count) {
  Reader *rd = Get(reader);
  if (!rd || !ns || (count && !table)) return UTXML_E_ARGUMENT;
  return Guard([&]() -> int16_t {
    return rd->doc.Register(ns, registrationKey, namespaceGroup, table, count) ? UTXML_OK : UTXML_E_ARGUMENT;
  });
}

int16_t UTXMLReadNextTag(UTXMLReader *reader, XmlTagRecord *tag, const uint16_t **localName) {
  Reader *rd = Get(reader);
  if (!rd || !tag) return UTXML_E_ARGUMENT;
  return Guard([&]() -> int16_t {
    if (!rd->deliverAgain || rd->at.phase == Phase::DocumentStart) {
      // Quiet text and text already read as content are no events.
      do {
        Advance(rd);
      } while (rd->at.phase == Phase::Text &&
               ((rd->textRun != nullptr && rd->at.node == rd->textRun) || rd->doc.IsQuiet(rd->at)));
    }
    return Deliver(rd, tag, localName);
  });
}

int16_t UTXMLSkipElement(UTXMLReader *reader, uint32_t maxDepth, XmlTagRecord *tag, const uint16_t **localName) {
  Reader *rd = Get(reader);
  if (!rd || !tag) return UTXML_E_ARGUMENT;
  if (rd->deliverAgain || rd->at.phase != Phase::Start || !rd->doc.ClosesWithin(rd->at.node, rd->at.depth, maxDepth))
    return UTXML_NOT_FOUND;
  return Guard([&]() -> int16_t {
    // The reads would open and close every element inside, and leave the
    // declarations and the frames as they are at the start tag.
    rd->at.phase = Phase::End;
    return Deliver(rd, tag, localName);
  });
}

int16_t UTXMLGetAttribute(UTXMLReader *reader, uint32_t namespaceGroup, const char *name, const uint16_t **value,
                          uint32_t *valueLength) {
  Reader *rd = Get(reader);
  if (!rd || !name || !value) return UTXML_E_ARGUMENT;
  Frame *e = StartTag(rd);
  if (!e) return UTXML_NOT_FOUND;
  return Guard([&]() -> int16_t {
    for (const Attribute &a : AttributesOf(rd, *e)) {
      // The name first: it tells most attributes apart without a look at their namespace.
      if (a.local[0] != name[0] || !SameName(a.local, name) || IsDeclaration(a.qname) ||
          AttributeGroup(rd, *e, a.qname, a.prefix) != namespaceGroup)
        continue;
      *value = Wide(rd, Value(a.attribute), valueLength);
      return UTXML_OK;
    }
    return UTXML_NOT_FOUND;
  });
}

int16_t UTXMLGetNextAttribute(UTXMLReader *reader, uint32_t *namespaceGroup, const uint16_t **name,
                              const uint16_t **value, uint32_t *nameLength, uint32_t *valueLength) {
  Reader *rd = Get(reader);
  if (!rd) return UTXML_E_ARGUMENT;
  Frame *e = StartTag(rd);
  if (!e) return UTXML_NO_MORE_ATTRIBUTES;
  return Guard([&]() -> int16_t {
    const bool declarations = (reader->options & UTXML_OPT_NAMESPACE_ATTRIBUTES) != 0;
    if (!rd->walkBegun) {
      rd->walkBegun = true;
      rd->nextAttribute = FirstAttribute(e->element);
    }
    while (rd->nextAttribute) {
      const AttributePtr a = rd->nextAttribute;
      rd->nextAttribute = NextAttribute(a);
      const char *qname = Name(a);
      const bool declaration = IsDeclaration(qname);
      if (declaration && !declarations) continue;
      rd->lastAttribute = a;
      size_t prefix;
      const char *local = LocalName(qname, &prefix);
      uint32_t group = 0;
      if (declaration) {
        if (prefix == 0) local = "";  // xmlns="..." declares the default namespace
      } else {
        group = AttributeGroup(rd, *e, qname, prefix);
      }
      if (namespaceGroup) *namespaceGroup = group;
      if (name || nameLength) {
        const uint16_t *w = Wide(rd, local, nameLength);
        if (name) *name = w;
      }
      if (value || valueLength) {
        const uint16_t *w = Wide(rd, Value(a), valueLength);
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
  const Frame *element = ElementOf(rd);
  if (!element) return UTXML_NOT_FOUND;
  return HandOutPrefix(rd, Name(element->element), prefix, prefixLength);
}

int16_t UTXMLGetAttributePrefix(UTXMLReader *reader, const uint16_t **prefix, uint32_t *prefixLength) {
  Reader *rd = Get(reader);
  if (!rd) return UTXML_E_ARGUMENT;
  if (!StartTag(rd) || !rd->lastAttribute) return UTXML_NOT_FOUND;
  return HandOutPrefix(rd, Name(rd->lastAttribute), prefix, prefixLength);
}

int16_t UTXMLReadContent(UTXMLReader *reader, uint32_t mode, uint16_t *buffer, uint32_t capacity, uint32_t *unitsRead) {
  (void)mode;
  Reader *rd = Get(reader);
  if (!rd || !unitsRead || (capacity && !buffer)) return UTXML_E_ARGUMENT;
  *unitsRead = 0;
  TextRunCode code;
  NodePtr run = TextAtCursor(rd, &code);
  if (!run) return UTXML_OK;
  if (rd->textRun != run) {
    rd->textRun = run;
    rd->textNode = 0;
    rd->textOffset = 0;
  }
  NodePtr n = run;
  for (uint32_t i = 0; i < rd->textNode && n != nullptr; ++i) n = NextSibling(n);
  uint32_t written = 0;
  bool full = false;
  while (!full && written < capacity && n && IsTextNode(n)) {
    const char *value = Value(n);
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
      n = NextSibling(n);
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
  state->inputPosition = rd->doc.Offset(rd->at);
  state->document = rd->id;
  state->event = static_cast<uint32_t>(rd->at.phase);
  const auto node = reinterpret_cast<uintptr_t>(rd->at.node);
  state->reserved[0] = static_cast<uint32_t>(node);
  state->reserved[1] = static_cast<uint32_t>(static_cast<uint64_t>(node) >> 32);
  state->reserved[2] = rd->at.depth;
  // Only the text at the cursor can still be read on from where it stopped;
  // any other text was left behind, and is read afresh when met again.
  TextRunCode code;
  if (rd->textRun != nullptr && rd->textRun == TextAtCursor(rd, &code)) {
    state->textRun = code;
    state->textNode = rd->textNode;
    state->textOffset = rd->textOffset;
  }
  state->reserved[3] = StateCheck(rd, *state);
  return UTXML_OK;
}

static int16_t Restore(UTXMLReader *reader, const XmlReaderState *state, bool again) {
  Reader *rd = Get(reader);
  if (!rd || !state || state->document != rd->id || state->reserved[3] != StateCheck(rd, *state) ||
      state->event > static_cast<uint32_t>(Phase::Final) || state->textRun > kTextRunNext)
    return UTXML_E_ARGUMENT;
  Position p;
  p.phase = static_cast<Phase>(state->event);
  auto *node = reinterpret_cast<NodePtr>(static_cast<uintptr_t>(state->reserved[1]) << 32 | state->reserved[0]);
  p.node = node;
  p.depth = state->reserved[2];
  const bool onNode = p.phase == Phase::Start || p.phase == Phase::End || p.phase == Phase::Text;
  if (onNode != (node != nullptr)) return UTXML_E_ARGUMENT;
  return Guard([&]() -> int16_t {
    const Position before = rd->at;
    if (!MoveTo(rd, p)) {
      MoveTo(rd, before);
      return UTXML_E_ARGUMENT;
    }
    StartEvent(rd);
    rd->deliverAgain = again;
    TextRunCode code;
    NodePtr run = TextAtCursor(rd, &code);
    rd->textRun = state->textRun != kNoTextRun && state->textRun == code ? run : nullptr;
    rd->textNode = rd->textRun ? state->textNode : 0;
    rd->textOffset = rd->textRun ? state->textOffset : 0;
    return UTXML_OK;
  });
}

int16_t UTXMLRestoreStateInfo(UTXMLReader *reader, const XmlReaderState *state) {
  return Restore(reader, state, false);
}

int16_t UTXMLRestoreStateInfoEx(UTXMLReader *reader, const XmlReaderState *state) {
  return Restore(reader, state, true);
}

}  // extern "C"
