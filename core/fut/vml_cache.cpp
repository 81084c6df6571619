// The VML cache: whole VML parts opened from the package and cached once,
// VML blocks of a host part cached as the host meets them, and the lookups
// by part name, shapetype id and relationship id that reading relies on.
#include <cstring>

#include "pkg.h"
#include "pkg_internal.h"
#include "ut_zip.h"
#include "vml_internal.h"

namespace {

constexpr uint32_t kRelationshipGrowth = 8;
constexpr uint32_t kPathGrowth = 64;
constexpr int16_t kNoArchive = PKG_E_OPEN;

// A pool string equal to exactly `length` units of text.
bool poolEquals(const VMLState *s, uint32_t offset, const uint16_t *text, uint32_t length) {
  const uint16_t *held = VMLPoolString(s, offset);
  return held && UTwstrnlen(held, length + 1) == length && (length == 0 || _UTwstrncmp(held, text, length) == 0);
}

// The target of the relationship through which the part was opened.
int16_t ownTarget(PKGPart *part, PKGRelAttr *rel) {
  const int16_t status = PKGGetRelAttrByHandle(rel, part);
  if (status != 0) return status;
  return rel->targetText && rel->targetUnits ? 0 : PKG_E_NOT_FOUND;
}

// The package's archive: opened from the package stream on the first whole
// part, kept (and closed by VMLDeinit) for every later one.
int16_t useArchive(VMLState *s, HIOFILE packageStream) {
  if (s->packageStream) return 0;
  if (!packageStream->openSub) return kNoArchive;
  HIOFILE archive = packageStream;
  const int32_t status = packageStream->openSub(&archive, IO_SUB_ZIP_ARCHIVE, nullptr, 0);
  if (status != 0 || !archive || archive == packageStream)
    return status != 0 ? static_cast<int16_t>(status) : kNoArchive;
  const uint16_t mode = 0;
  IOSetInfo(archive, IO_SETINFO_ZIP_MODE, sizeof mode, &mode);
  s->packageStream = archive;
  s->ownsPackageStream = 1;
  return 0;
}

// The entry of a part name in the archive.
int16_t openPartEntry(VMLState *s, const PKGRelAttr &rel, HIOFILE *entry) {
  char name[IO_ZIP_NAME_BYTES];
  const int16_t status = PKGTargetToEntryName(rel.targetText, rel.targetUnits, name, sizeof name);
  return status != 0 ? status : pkg::openEntry(s->packageStream, name, entry, false);
}

// Sets up the drawing's own reader on its part stream and runs the pass.
int16_t cacheWholePart(VMLState *s, VMLDrawingRec &d, PKGPart *part) {
  void *memory = nullptr;
  if (FUTAllocImp(&d.readerMemory, &memory, sizeof(UTXMLReader)) != 0) {
    FUTFreeImp(&d.readerMemory, &memory);
    return kVmlNoMemory;
  }
  auto *reader = static_cast<UTXMLReader *>(memory);
  // Writers leave the HTML-like content of whole VML parts unclosed.
  int16_t status = UTXMLInitEx(reader, d.partStream, UTXML_INIT_TOLERANT);
  if (status == 0) status = VMLAddTagMaps(reader);
  if (status == 0) {
    s->currentShape = -1;
    status = VMLPrepParse(s, nullptr, part, reader);
  }
  SYSNativeUnlock(d.readerMemory);
  return status;
}

}  // namespace

int16_t VMLFindDrawing(VMLState *s, uint16_t *indexOut, const uint16_t *partName, uint32_t length) {
  if (!indexOut) return kVmlBadArgument;
  for (uint16_t i = 0; s->drawings && partName && i < s->drawingCount; ++i) {
    if (poolEquals(s, s->drawings[i].partName, partName, length)) {
      *indexOut = i;
      return 0;
    }
  }
  return kVmlNotFound;
}

uint16_t VMLFindShapeType(VMLState *s, const uint16_t *id) {
  const VMLDrawingRec *d = s->currentDrawing;
  if (!d || !d->shapeTypes || !id || !id[0]) return VML_NO_SHAPE_TYPE;
  const uint32_t length = _UTwstrlen(id);
  for (uint32_t i = 0; i < d->shapeTypeCount; ++i)
    if (poolEquals(s, d->shapeTypes[i].id, id, length)) return static_cast<uint16_t>(i);
  return VML_NO_SHAPE_TYPE;
}

const VMLRelEntry *VMLFindDrawingRel(VMLState *s, const uint16_t *relId) {
  const VMLDrawingRec *d = s->currentDrawing;
  if (!d || !d->relationships || !relId) return nullptr;
  const uint32_t length = _UTwstrlen(relId);
  for (uint32_t i = 0; i < d->relationshipCount; ++i)
    if (poolEquals(s, d->relationships[i].relId, relId, length)) return &d->relationships[i];
  return nullptr;
}

int16_t VMLAddDrawingRel(VMLState *s, PKGPart *part, const uint16_t *relId, uint32_t relIdLength, uint32_t *indexOut) {
  if (!part) return kVmlReadFailed;
  VMLDrawingRec *d = s->currentDrawing;
  if (!d || !relId) return kVmlBadArgument;
  if (const VMLRelEntry *known = VMLFindDrawingRel(s, relId)) {
    if (indexOut) *indexOut = static_cast<uint32_t>(known - d->relationships);
    return 0;
  }
  PKGRelAttr rel{};
  int16_t status = PKGGetRelAttr(&rel, relId, part);
  if (status != 0) return status;
  status = static_cast<int16_t>(VMLReserve32(&d->relationshipsMemory, reinterpret_cast<void **>(&d->relationships),
                                             &d->relationshipCapacity, d->relationshipCount, kRelationshipGrowth,
                                             sizeof(VMLRelEntry)));
  uint32_t id = 0, target = 0;
  if (status == 0) status = VMLPoolAddString(s, &id, relId, relIdLength);
  if (status == 0) status = VMLPoolAddString(s, &target, rel.targetText, static_cast<uint32_t>(rel.targetUnits) + 1);
  if (status != 0) return status;
  d->relationships[d->relationshipCount] = VMLRelEntry{id, target, rel.external};
  if (indexOut) *indexOut = d->relationshipCount;
  ++d->relationshipCount;
  return 0;
}

int16_t VMLSetPathString(VMLState *s, const uint16_t *text, uint32_t length) {
  const uint32_t units = text ? UTwstrnlen(text, length) : 0;
  if (units == UINT32_MAX) return kVmlGrowthFailed;
  const int32_t status = FUTArrayReserve(&s->pathBufferMemory, reinterpret_cast<void **>(&s->pathBuffer),
                                         &s->pathBufferCapacity, units + 1, kPathGrowth, sizeof(uint16_t));
  if (status != 0) return static_cast<int16_t>(status);
  if (units) std::memcpy(s->pathBuffer, text, units * sizeof(uint16_t));
  s->pathBuffer[units] = 0;
  s->pathBufferLength = units;
  return 0;
}

extern "C" int16_t VMLFileCache(VMLHandle *handle, uint16_t *drawingOut, HIOFILE packageStream, PKGPart *part) {
  if (drawingOut) *drawingOut = VML_NO_DRAWING;
  VMLState *s = VMLStateOf(handle);
  if (!s || !drawingOut || !packageStream || !part) return kVmlBadArgument;
  int16_t status = useArchive(s, packageStream);
  if (status != 0) return status;
  PKGRelAttr rel{};
  status = ownTarget(part, &rel);
  if (status != 0) return status;
  uint16_t index = VML_NO_DRAWING;
  if (VMLFindDrawing(s, &index, rel.targetText, rel.targetUnits) == 0) {
    // A part is cached once; one that failed answers as it did the first time.
    status = s->drawings[index].cacheStatus;
    if (status == 0) *drawingOut = index;
    return status;
  }
  HIOFILE entry = nullptr;
  status = openPartEntry(s, rel, &entry);
  if (status != 0) return status;
  status = VMLAddDrawing(s, &index, rel.targetText, static_cast<uint16_t>(rel.targetUnits));
  if (status != 0) {
    entry->close(entry);
    return status;
  }
  VMLDrawingRec *d = VMLSelectDrawing(s, index);
  d->partStream = entry;
  status = cacheWholePart(s, *d, part);
  d->cacheStatus = status;
  if (status == 0) *drawingOut = index;
  return status;
}

extern "C" int16_t VMLBlockPrepDrawing(VMLHandle *handle, uint32_t *shapeIndexOut, uint16_t *drawingOut,
                                       XmlTagRecord *startTag, PKGPart *part, UTXMLReader *reader) {
  if (shapeIndexOut) *shapeIndexOut = VML_NO_SHAPE;
  VMLState *s = VMLStateOf(handle);
  if (!s || !shapeIndexOut || !drawingOut || !startTag || !part || !reader) return kVmlBadArgument;
  if (!s->packageStream) s->packageStream = PKGGetZipHIOFILE(part);
  PKGRelAttr rel{};
  int16_t status = ownTarget(part, &rel);
  if (status != 0) return status;
  uint16_t index = VML_NO_DRAWING;
  if (VMLFindDrawing(s, &index, rel.targetText, rel.targetUnits) != 0) {
    status = VMLAddDrawing(s, &index, rel.targetText, static_cast<uint16_t>(rel.targetUnits));
    if (status != 0) return status;
  }
  s->currentShape = -1;
  VMLSelectDrawing(s, index);
  status = VMLPrepParse(s, startTag, part, reader);
  VMLProcessInfo *p = s->processInfo;
  // Blocks are the host's own reads.
  VMLArmRead(s, 0);
  // The caller's next read delivers again the tag at which the pass stopped.
  XmlReaderState here{};
  UTXMLGetStateInfo(reader, &here);
  UTXMLRestoreStateInfoEx(reader, &here);
  const VMLShapeRec *shape =
      s->currentShape >= 0 ? VMLCurrentShapeRec(s, static_cast<uint32_t>(s->currentShape)) : nullptr;
  if (status == 0 && shape) {
    p->resumeState = shape->savedState;
    *shapeIndexOut = static_cast<uint32_t>(s->currentShape);
    *drawingOut = index;
  }
  return status;
}
