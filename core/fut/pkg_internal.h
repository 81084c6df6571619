// What the modules of the package reader share.
#ifndef QV_PKG_INTERNAL_H
#define QV_PKG_INTERNAL_H

#include <string>

#include "pkg.h"
#include "ut_zip.h"

extern "C" {
// Reads a relationship part into the part's table and pool. 0, -8, -9.
int16_t PKGParseRelationships(HIOFILE rels, PKGPart *part);
// Finds, opens and reads the part's relationship part. 0, -2, -6, -7, -10, -11, -8, -9.
int16_t PKGLoadPartRels(PKGPart *part);
int16_t PKGFindRelById(uint32_t *index, const uint16_t *id, PKGPart *part);
int16_t PKGFindRelByType(uint32_t *index, const char *type, PKGPart *part);
// Copies relationship `index` of the parent into the new part's ownRel.
int16_t PKGCopyRelToPart(PKGPart *newPart, PKGPart *parent, uint32_t index);
}

namespace pkg {

// The part's name in the archive (its stream's get-info name) into a 512-byte buffer. 0 or -11.
int16_t partName(PKGPart *part, char (&name)[IO_ZIP_NAME_BYTES]);
// Resolves an internal target against the folder of the source part. 0, or -11 when the source
// gives no name.
int16_t resolveTarget(const uint16_t *target, uint32_t units, PKGPart *source, std::u16string *out);
// The folder of a source part that relative targets start from, found once for all the targets
// of its relationships: its name up to its last slash, or the status that the name gave.
struct TargetBase {
  bool known = false;
  int16_t status = 0;
  std::u16string folder;
};
int16_t resolveTarget(const uint16_t *target, uint32_t units, PKGPart *source, TargetBase *base,
                      std::u16string *out);
// Opens an entry of the archive by its resolved target: the percent-decoded name first, then the
// name as written when that differs and is absent. 0, -10, -6 (pieces failed) or -7.
int16_t openTarget(HIOFILE archive, const uint16_t *target, uint32_t units, HIOFILE *out);
// Opens a named entry, from its pieces when the archive says so. 0, -6 (pieces failed), -7.
int16_t openEntry(HIOFILE archive, const char *name, HIOFILE *out, bool anyFailureTriesPieces);
// Appends text and a NUL to a growing pool (256 units a step). 0 or the allocation status.
int16_t poolAppend(SYSHANDLE *handle, uint16_t **pool, uint32_t *capacity, uint32_t *used, const uint16_t *text,
                   uint32_t units, uint32_t *offset);
// Stores the part's own relationship (the part must have no own strings yet). 0 or the allocation status.
int16_t setOwnRel(PKGPart *part, const uint16_t *id, uint32_t idUnits, const uint16_t *type, uint32_t typeUnits,
                  const uint16_t *target, uint32_t targetUnits, uint16_t external);
// A new, zero-filled part record whose self handle is set.
int16_t allocPart(PKGPart **out);
// An attribute record for relationship `rel` whose strings lie in `pool`.
void fillAttr(PKGRelAttr *attr, const PKGRelationship &rel, const uint16_t *pool);

}  // namespace pkg

#endif
