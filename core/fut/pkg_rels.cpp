// Relationship parts: reading them into a part's table and string pool, and the lookups.
#include <algorithm>
#include <cstring>

#include "fut.h"
#include "pkg_internal.h"

namespace {

// Reads relationship XML into a table of fixed-size records whose strings lie NUL-terminated in
// one growing pool. Records name their strings by offset, because the pool may move when it grows.
// The lookups load a part's relationships on first use, and the parser leaves the table sorted by
// Id, which the binary search needs. An opened part keeps a copy of its own relationship in a
// second pool, independent of its parent. The attribute getters hand out pointers into these
// pools, not copies.
const XmlTagMapEntry kRelationshipTags[2] = {{2, 0, "Relationship"}, {1, 0, "Relationships"}};
constexpr uint32_t kRelationshipElement = 2;
// Both namespaces are registered under this one group, so a single attribute lookup serves either
// of them.
constexpr uint32_t kRelationshipGroup = 1;
const char kHyperlinkType[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink";
constexpr uint32_t kTableStep = 16;
constexpr uint32_t kPoolStep = 256;
// Lengths are 16-bit in the table; longer attribute values are rejected, never wrapped.
constexpr uint32_t kMaxUnits = 0xFFFF;

// An attribute of the Relationship element just read; absent ones are empty.
struct Attr {
  const uint16_t *text = nullptr;
  uint32_t units = 0;
  bool present = false;
};

Attr attribute(UTXMLReader *reader, const char *name) {
  Attr a;
  uint32_t length = 0;
  if (UTXMLGetAttribute(reader, kRelationshipGroup, name, &a.text, &length) == UTXML_OK && a.text) {
    a.present = true;
    // The reader's length counts the closing NUL: "rId1" comes as 5 and becomes 4 units. Zero
    // stays zero instead of wrapping.
    a.units = length ? length - 1 : 0;
  }
  return a;
}

// Makes room for one more record but leaves relCount alone; addRelationship raises it once the
// record is complete.
bool growTable(PKGPart *part) {
  void *p = part->relTable;
  int32_t st = FUTArrayReserve(&part->relTableHandle, &p, &part->relCapacity, part->relCount + 1, kTableStep,
                               sizeof(PKGRelationship));
  part->relTable = static_cast<PKGRelationship *>(p);
  // Only a block that could not be locked again loses what it held; then the part has nothing.
  if (part->relTable == nullptr) part->relCount = part->relCapacity = 0;
  return st == 0;
}

bool store(PKGPart *part, const uint16_t *text, uint32_t units, uint32_t *offset, uint16_t *outUnits) {
  if (pkg::poolAppend(&part->stringPoolHandle, &part->stringPool, &part->poolCapacity, &part->poolUsed, text, units,
                      offset) != 0) {
    // A pool that could not be locked again took the texts of every
    // relationship read so far with it.
    if (part->stringPool == nullptr) part->relCount = 0;
    return false;
  }
  *outUnits = static_cast<uint16_t>(units);
  return true;
}

// Adds one relationship, or drops it quietly so that the rest of the document is still read. The
// count goes up only in the last step, so a record that failed halfway is never seen, though
// strings it already stored stay in the pool unused.
void addRelationship(UTXMLReader *reader, PKGPart *part, pkg::TargetBase *base) {
  Attr mode = attribute(reader, "TargetMode");
  Attr type = attribute(reader, "Type");
  Attr target = attribute(reader, "Target");
  Attr id = attribute(reader, "Id");
  if (type.units > kMaxUnits || target.units > kMaxUnits || id.units > kMaxUnits) return;
  if (!growTable(part)) return;
  PKGRelationship rel{};
  // A missing TargetMode means an internal target.
  rel.external = mode.present && UTwsstrcmp(mode.text, "External") == 0;
  if (!store(part, type.text, type.units, &rel.typeOffset, &rel.typeUnits)) return;
  // (The lengths first: most types differ in theirs.)
  bool asWritten = rel.external || (type.present && type.units == sizeof kHyperlinkType - 1 &&
                                    UTwsstrcmp(type.text, kHyperlinkType) == 0);
  // Declared outside the block below because t points into it until the target has been stored.
  std::u16string resolved;
  const uint16_t *t = target.text;
  uint32_t tUnits = target.units;
  // An empty target stays empty. Resolved, it would turn into the folder of the source part, such
  // as "word/".
  if (!asWritten && tUnits > 0) {
    // Without the part's name the target cannot be resolved; the relationship keeps none.
    if (pkg::resolveTarget(t, tUnits, part, base, &resolved) != 0 || resolved.size() > kMaxUnits) resolved.clear();
    t = reinterpret_cast<const uint16_t *>(resolved.c_str());
    tUnits = static_cast<uint32_t>(resolved.size());
  }
  if (!store(part, t, tUnits, &rel.targetOffset, &rel.targetUnits)) {
    // With the pool gone the type's text is gone too, so there is nothing to fall back on.
    if (part->stringPool == nullptr) return;
    // Kept without a target: the type's NUL serves as the empty text.
    rel.targetOffset = rel.typeOffset + rel.typeUnits;
    // A type of 10 units at offset 100 has its NUL at 110, so the target offset still leads to a
    // valid empty string.
    rel.targetUnits = 0;
  }
  if (!store(part, id.text, id.units, &rel.idOffset, &rel.idUnits)) return;
  part->relTable[part->relCount++] = rel;
}

// The order must come from the same comparison that PKGFindRelById searches with, or its binary
// search misses entries.
bool idLess(const PKGPart *part, const PKGRelationship &a, const PKGRelationship &b) {
  return _UTwstrcmp(part->stringPool + a.idOffset, part->stringPool + b.idOffset) < 0;
}

// The call that loads a malformed part returns the error, but the part then counts as loaded, so
// later calls return 0 and work with the relationships read before the fault.
int16_t ensureLoaded(PKGPart *part) {
  if (part->relsLoaded) return 0;
  return PKGLoadPartRels(part);
}

}  // namespace

namespace pkg {

int16_t poolAppend(SYSHANDLE *handle, uint16_t **pool, uint32_t *capacity, uint32_t *used, const uint16_t *text,
                   uint32_t units, uint32_t *offset) {
  // Added up in 64 bits, so that the sum cannot wrap before it is checked. The limit keeps the
  // size in bytes within 32 bits, which allows 2147483647 units.
  uint64_t need = uint64_t(*used) + units + 1;
  if (need > UINT32_MAX / sizeof(uint16_t)) return PKG_E_ALLOC;
  void *p = *pool;
  int32_t st = FUTArrayReserve(handle, &p, capacity, static_cast<uint32_t>(need), kPoolStep, sizeof(uint16_t));
  *pool = static_cast<uint16_t *>(p);
  // When the block is lost, the counters go back to zero with it, so that a later append starts a
  // new pool at offset 0.
  if (*pool == nullptr) *used = *capacity = 0;
  if (st != 0) return static_cast<int16_t>(st);
  *offset = *used;
  // The text may be null when there are no units, as for an absent attribute. It must not lie in
  // this same pool, which may just have moved.
  if (units) std::memcpy(*pool + *used, text, units * sizeof(uint16_t));
  (*pool)[*used + units] = 0;
  *used += units + 1;
  return 0;
}

int16_t setOwnRel(PKGPart *part, const uint16_t *id, uint32_t idUnits, const uint16_t *type, uint32_t typeUnits,
                  const uint16_t *target, uint32_t targetUnits, uint16_t external) {
  PKGRelationship own{};
  // Writing starts at offset 0 whatever the pool holds: an Id of 4 units takes 0 to 4 with its
  // NUL, and the type begins at 5.
  uint32_t used = 0, capacity = part->ownPoolCapacity;
  int16_t st = poolAppend(&part->ownPoolHandle, &part->ownPool, &capacity, &used, id, idUnits, &own.idOffset);
  if (st == 0)
    st = poolAppend(&part->ownPoolHandle, &part->ownPool, &capacity, &used, type, typeUnits, &own.typeOffset);
  if (st == 0)
    st = poolAppend(&part->ownPoolHandle, &part->ownPool, &capacity, &used, target, targetUnits, &own.targetOffset);
  // Stored before the status is checked, because an append that succeeded earlier may already have
  // enlarged the pool.
  part->ownPoolCapacity = capacity;
  if (st != 0) return st;
  own.idUnits = static_cast<uint16_t>(idUnits);
  own.typeUnits = static_cast<uint16_t>(typeUnits);
  own.targetUnits = static_cast<uint16_t>(targetUnits);
  own.external = external;
  part->ownRel = own;
  return 0;
}

// The pointers last only as long as the pool does, so the attributes must not be used after
// PKGCloseFile on the part.
void fillAttr(PKGRelAttr *attr, const PKGRelationship &rel, const uint16_t *pool) {
  attr->external = rel.external;
  attr->idText = pool + rel.idOffset;
  attr->typeText = pool + rel.typeOffset;
  attr->targetText = pool + rel.targetOffset;
  attr->idUnits = rel.idUnits;
  attr->typeUnits = rel.typeUnits;
  attr->targetUnits = rel.targetUnits;
}

}  // namespace pkg

extern "C" {

int16_t PKGParseRelationships(HIOFILE rels, PKGPart *part) {
  if (rels == nullptr || part == nullptr) return PKG_E_ARG;
  UTXMLReader reader;
  std::memset(&reader, 0, sizeof reader);
  if (UTXMLInit(&reader, rels) != 0) return PKG_E_XML_SETUP;
  // A reader that cannot be set up leaves the part unloaded, so that a later lookup tries again.
  if (UTXMLAddTagMap(&reader, "http://schemas.openxmlformats.org/package/2006/relationships", 1, kRelationshipGroup,
                     kRelationshipTags, 2) != 0 ||
      UTXMLAddTagMap(&reader, "http://schemas.microsoft.com/package/2005/06/relationships", 2, kRelationshipGroup,
                     kRelationshipTags, 2) != 0) {
    UTXMLDeInit(&reader);
    return PKG_E_XML_SETUP;
  }
  int16_t result = 0;
  // Shared by all targets of this document, so the part's name is asked for at most once.
  pkg::TargetBase base;
  for (;;) {
    XmlTagRecord tag;
    int16_t st = UTXMLReadNextTag(&reader, &tag, nullptr);
    if (st == UTXML_TEXT) continue;
    if (st == UTXML_END_OF_DOCUMENT) break;
    if (st != UTXML_TAG) {
      result = PKG_E_MALFORMED;
      break;
    }
    // Attributes belong to the start tag, so end tags are passed over, as are other elements such
    // as the enclosing Relationships.
    if ((tag.flags & UTXML_FLAG_END) || tag.elementId != kRelationshipElement) continue;
    addRelationship(&reader, part, &base);
  }
  UTXMLDeInit(&reader);
  // The lookups go by this count. The sort below moves only the records; their offsets into the
  // pool stay right.
  part->loadedRelCount = part->relCount;
  // Sorted also after a malformed part: the lookup by Id is a binary search either way. Stable, so
  // that of two equal Ids the first in the document answers.
  if (part->relCount >= 2)
    std::stable_sort(part->relTable, part->relTable + part->relCount,
                     [part](const PKGRelationship &a, const PKGRelationship &b) { return idLess(part, a, b); });
  part->relsLoaded = 1;
  return result;
}

int16_t PKGLoadPartRels(PKGPart *part) {
  if (part == nullptr) return PKG_E_ARG;
  // An earlier search found no relationship part, so the archive is not searched again.
  if (part->relsAbsent) return PKG_E_NOT_FOUND;
  char name[IO_ZIP_NAME_BYTES];
  if (pkg::partName(part, name) != 0) return PKG_E_NO_INFO;
  size_t length = std::strlen(name);
  // The 12 bytes are 6 for "_rels/", 5 for ".rels" and 1 for the NUL.
  if (length + 12 > IO_ZIP_NAME_BYTES) return PKG_E_TOO_LONG;
  // folder/name becomes folder/_rels/name.rels.
  const char *slash = std::strrchr(name, '/');
  size_t last = slash ? size_t(slash - name) + 1 : 0;
  // The ranges overlap, hence memmove. For "word/document.xml", length is 17 and last is 5: the 12
  // characters of the file name move from 5 to 11, "_rels/" fills 5 to 10, and ".rels" with its
  // NUL goes to 23.
  std::memmove(name + last + 6, name + last, length - last);
  std::memcpy(name + last, "_rels/", 6);
  std::memcpy(name + length + 6, ".rels", 6);
  HIOFILE rels = nullptr;
  int16_t st = pkg::openEntry(part->zipStream, name, &rels, false);
  // Only absence is remembered. After another failure to open, the next lookup tries again.
  if (st == PKG_E_NOT_FOUND) part->relsAbsent = 1;
  if (st != 0) return st;
  st = PKGParseRelationships(rels, part);
  rels->close(rels);
  return st;
}

int16_t PKGFindRelById(uint32_t *index, const uint16_t *id, PKGPart *part) {
  if (index == nullptr || id == nullptr || part == nullptr) return PKG_E_ARG;
  *index = 0xFFFFFFFFu;
  int16_t st = ensureLoaded(part);
  if (st != 0) return st;
  // An unused pool also means that no strings are there to compare with, as after a lost block.
  if (part->loadedRelCount == 0 || part->poolUsed == 0) return PKG_NONE;
  const PKGRelationship *begin = part->relTable, *end = part->relTable + part->loadedRelCount;
  const PKGRelationship *it = std::lower_bound(begin, end, id, [part](const PKGRelationship &r, const uint16_t *key) {
    return _UTwstrcmp(part->stringPool + r.idOffset, key) < 0;
  });
  // The search gives the first record whose Id is not less than the key, which may be a different
  // Id or the end of the table.
  if (it == end || _UTwstrcmp(part->stringPool + it->idOffset, id) != 0) return PKG_NONE;
  *index = static_cast<uint32_t>(it - begin);
  return 0;
}

// The caller must set *index to where the search starts; that record is included. Matches come in
// the order of their Ids, not of the document. When there is none, *index has moved to the end of
// the table.
int16_t PKGFindRelByType(uint32_t *index, const char *type, PKGPart *part) {
  if (index == nullptr || type == nullptr || part == nullptr) return PKG_E_ARG;
  int16_t st = ensureLoaded(part);
  if (st != 0) return st;
  if (part->poolUsed == 0) return PKG_NONE;
  // Types of another length are passed over without a comparison.
  const size_t units = std::strlen(type);
  for (; *index < part->loadedRelCount; ++*index) {
    const PKGRelationship &rel = part->relTable[*index];
    if (rel.typeUnits == units && UTwsstrcmp(part->stringPool + rel.typeOffset, type) == 0) return 0;
  }
  return PKG_NONE;
}

int16_t PKGCopyRelToPart(PKGPart *newPart, PKGPart *parent, uint32_t index) {
  if (newPart == nullptr || parent == nullptr || index >= parent->relCount) return PKG_E_ARG;
  const PKGRelationship &r = parent->relTable[index];
  const uint16_t *pool = parent->stringPool;
  return pkg::setOwnRel(newPart, pool + r.idOffset, r.idUnits, pool + r.typeOffset, r.typeUnits, pool + r.targetOffset,
                        r.targetUnits, r.external);
}

int16_t PKGGetRelAttr(PKGRelAttr *attr, const uint16_t *id, PKGPart *part) {
  if (attr == nullptr || part == nullptr || id == nullptr) return PKG_E_ARG;
  uint32_t index = 0;
  int16_t st = PKGFindRelById(&index, id, part);
  if (st == 0) pkg::fillAttr(attr, part->relTable[index], part->stringPool);
  return st;
}

int16_t PKGGetRelAttrByType(PKGRelAttr *attr, uint32_t *index, const char *type, PKGPart *part) {
  if (attr == nullptr || part == nullptr || type == nullptr) return PKG_E_ARG;
  // Searching with a copy keeps the caller's index unchanged when nothing is found, unlike in
  // PKGFindRelByType.
  uint32_t from = index ? *index : 0;
  int16_t st = PKGFindRelByType(&from, type, part);
  if (st == 0) {
    pkg::fillAttr(attr, part->relTable[from], part->stringPool);
    if (index) *index = from;
  }
  return st;
}

int16_t PKGGetRelAttrByHandle(PKGRelAttr *attr, PKGPart *part) {
  if (attr == nullptr || part == nullptr) return PKG_E_ARG;
  // A root was not opened through a relationship and has no own strings. It reports success with
  // zeroed attributes, so callers must expect null texts.
  if (part->ownPool == nullptr) {
    std::memset(attr, 0, sizeof *attr);
    return 0;
  }
  pkg::fillAttr(attr, part->ownRel, part->ownPool);
  return 0;
}

}  // extern "C"
