// Opening the package and its parts by relationship Id, type or target path.
#include <cstring>

#include "fut.h"
#include "pkg_internal.h"

namespace {

// Opens a package from a stream or an archive handle, and opens its parts as separate records.
// Each open allocates a zero-filled record, gives it its own copy of the relationship that led to
// it, and then opens the archive entry which that copy's target names. Parts borrow the archive
// handle of the part they were opened from, so the archive has to stay open longer than they do.
// PKGCloseFile releases records of either kind, including those whose opening stopped halfway.
enum class Find { kById, kByType };

// Opens the entry of the new part's own target when all went well so far; a part that fails is
// closed again and the caller gets nothing.
int16_t finishOpen(PKGPart *p, int16_t st, PKGPart **out) {
  if (st == 0)
    st = pkg::openTarget(p->zipStream, p->ownPool + p->ownRel.targetOffset, p->ownRel.targetUnits, &p->stream);
  if (st != 0) {
    PKGCloseFile(p);
    return st;
  }
  *out = p;
  return 0;
}

// Opens, as a new record, the part that the relationship of `part` found by Id or by type names.
int16_t openRelationship(PKGPart **out, PKGPart *part, Find how, const uint16_t *id, uint32_t *index,
                         const char *type) {
  if (out == nullptr || part == nullptr) return PKG_E_ARG;
  *out = nullptr;
  if ((how == Find::kById && id == nullptr) || (how == Find::kByType && type == nullptr)) return PKG_E_ARG;
  PKGPart *p = nullptr;
  int16_t st = pkg::allocPart(&p);
  if (st != 0) return st;
  p->ownsStream = 1;
  uint32_t at = index ? *index : 0;
  st = how == Find::kById ? PKGFindRelById(&at, id, part) : PKGFindRelByType(&at, type, part);
  // The index handed back is the match itself, so a caller looking for the next one passes it plus
  // one: with matches at 2 and 5, passing 0 gives 2 and passing 3 gives 5. It is set even when the
  // open fails further on, for instance on an external target.
  if (how == Find::kByType && index && st == 0) *index = at;
  if (st == PKG_NONE) st = PKG_E_NOT_FOUND;
  if (st == 0 && part->relTable[at].external) st = PKG_E_EXTERNAL;
  if (st == 0) st = PKGCopyRelToPart(p, part, at);
  p->zipStream = part->zipStream;
  // A relationship that kept no target names no part, whichever way it was found.
  if (st == 0 && p->ownRel.targetUnits == 0) st = PKG_E_NOT_FOUND;
  return finishOpen(p, st, out);
}

}  // namespace

namespace pkg {

int16_t allocPart(PKGPart **out) {
  SYSHANDLE h = 0;
  void *p = nullptr;
  int32_t st = FUTAllocImp(&h, &p, sizeof(PKGPart));
  if (st != 0) return static_cast<int16_t>(st);
  // PKGCloseFile and the lookups rely on the zeros: no stream to close yet, and relationships not
  // loaded.
  std::memset(p, 0, sizeof(PKGPart));
  *out = static_cast<PKGPart *>(p);
  (*out)->selfHandle = h;
  return 0;
}

}  // namespace pkg

extern "C" {

int16_t PKGInit(HIOFILE stream, PKGPart **root) {
  if (root == nullptr) return PKG_E_ARG;
  *root = nullptr;
  if (stream == nullptr) return PKG_E_ARG;
  if (stream->openSub == nullptr) return PKG_E_OPEN;
  // Preset to the stream itself, so that a sub-open which reports success without handing out a
  // new handle is caught below.
  HIOFILE archive = stream;
  if (stream->openSub(&archive, IO_SUB_ZIP_ARCHIVE, nullptr, 0) != 0 || archive == nullptr || archive == stream)
    return PKG_E_OPEN;
  int16_t st = PKGInitEx(archive, root);
  if (st != 0) {
    // PKGInitEx does not take over the archive, so after a failure it is still open and has to be
    // closed here.
    archive->close(archive);
    return st;
  }
  (*root)->ownsStream = 1;
  return 0;
}

int16_t PKGInitEx(HIOFILE archive, PKGPart **root) {
  if (archive == nullptr || root == nullptr) return PKG_E_ARG;
  *root = nullptr;
  PKGPart *r = nullptr;
  int16_t st = pkg::allocPart(&r);
  if (st != 0) return st;
  r->stream = r->zipStream = archive;
  const uint16_t mode = 0;
  IOSetInfo(archive, IO_SETINFO_ZIP_MODE, sizeof mode, &mode);
  HIOFILE rels = nullptr;
  // With true, a failed plain open goes on to the pieces. Without package relationships there is
  // no root record.
  st = pkg::openEntry(archive, "_rels/.rels", &rels, true);
  if (st == 0) {
    st = PKGParseRelationships(rels, r);
    rels->close(rels);
  }
  if (st != 0) {
    PKGCloseFile(r);
    return st;
  }
  *root = r;
  return 0;
}

int16_t PKGOpenFileByRelId(PKGPart **out, const uint16_t *id, PKGPart *part) {
  return openRelationship(out, part, Find::kById, id, nullptr, nullptr);
}

int16_t PKGOpenFileByType(PKGPart **out, uint32_t *index, const char *type, PKGPart *part) {
  return openRelationship(out, part, Find::kByType, nullptr, index, type);
}

int16_t PKGOpenFileByTarget(PKGPart **out, const uint16_t *target, PKGPart *parent) {
  if (out == nullptr || parent == nullptr) return PKG_E_ARG;
  *out = nullptr;
  if (!parent->relsLoaded) {
    int16_t st = PKGLoadPartRels(parent);
    // A parent without a relationship part is no obstacle here, because the target path alone is
    // enough to find the entry.
    if (st != 0 && st != PKG_E_NOT_FOUND) return st;
  }
  if (target == nullptr || target[0] == 0) return PKG_E_ARG;
  uint32_t units = 0;
  while (target[units] && units < PKG_MAX_TARGET_UNITS) ++units;
  if (units >= PKG_MAX_TARGET_UNITS) return PKG_E_TOO_LONG;
  std::u16string resolved;
  int16_t st = pkg::resolveTarget(target, units, parent, &resolved);
  if (st != 0) return st;
  PKGPart *p = nullptr;
  st = pkg::allocPart(&p);
  if (st != 0) return st;
  p->ownsStream = 1;
  p->zipStream = parent->zipStream;
  const auto *r = reinterpret_cast<const uint16_t *>(resolved.c_str());
  uint32_t rUnits = static_cast<uint32_t>(resolved.size());
  // A relationship of the parent that names the same part lends it its Id and type.
  uint32_t match = parent->relCount;
  // Internal targets were stored resolved, so they compare directly with the resolved path. The
  // table is sorted by Id, so of several matches the lowest Id wins.
  for (uint32_t i = 0; i < parent->relCount && match == parent->relCount; ++i)
    if (_UTwstrcmp(parent->stringPool + parent->relTable[i].targetOffset, r) == 0) match = i;
  if (match < parent->relCount) {
    st = parent->relTable[match].external ? PKG_E_EXTERNAL : PKGCopyRelToPart(p, parent, match);
  } else {
    static const uint16_t kEmpty[1] = {0};
    st = pkg::setOwnRel(p, kEmpty, 0, kEmpty, 0, r, rUnits, 0);
  }
  return finishOpen(p, st, out);
}

int16_t PKGGetFileRange(IOBYTERANGE *range, const uint16_t *id, PKGPart *part) {
  if (range == nullptr) return PKG_E_ARG;
  PKGPart *p = nullptr;
  int16_t st = PKGOpenFileByRelId(&p, id, part);
  if (st != 0) return st;
  HIOFILE s = p->stream;
  if (s->getInfo == nullptr || s->getInfo(s, IO_INFO_BYTE_RANGE, range) != 0) st = PKG_E_NO_INFO;
  PKGCloseFile(p);
  return st;
}

HIOFILE PKGGetHIOFILE(PKGPart *part) {
  return part ? part->stream : nullptr;
}

HIOFILE PKGGetZipHIOFILE(PKGPart *part) {
  return part ? part->zipStream : nullptr;
}

void PKGCloseFile(PKGPart *part) {
  if (part == nullptr) return;
  void *p = part->relTable;
  FUTFreeImp(&part->relTableHandle, &p);
  p = part->stringPool;
  FUTFreeImp(&part->stringPoolHandle, &p);
  p = part->ownPool;
  FUTFreeImp(&part->ownPoolHandle, &p);
  if (part->ownsStream && part->stream) part->stream->close(part->stream);
  // The handle lies inside the block being freed, so the free works on a copy of it.
  SYSHANDLE self = part->selfHandle;
  p = part;
  FUTFreeImp(&self, &p);
}

void PKGDeinit(PKGPart *root) {
  PKGCloseFile(root);
}

}  // extern "C"
