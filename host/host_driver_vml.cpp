/*
 * Caches VML drawings, tells the observer of their shapes and reads those shapes on request.
 * Related VML parts and the blocks of a story arrive by different calls but meet in one listing
 * step, which visits each new shape at its saved reader position and may then read it to its end.
 * The count of shapes already told, kept per drawing, stops a later call from telling them again.
 * Separately, a callback ties OLE frames to the drawing currently linked into the context, so it
 * finds a shape only between linking and unlinking.
 */
#include "host_driver_vml.h"

#include "fut.h"
#include "host_driver_text.h"
#include "oa12_frame.h"
#include "oa12_parse_loop.h"
#include "oa12_records.h"
#include "vml_internal.h"

namespace {

constexpr char kVmlDrawingRel[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/vmlDrawing";
constexpr char kWordMainNs[] = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
// The registration key, not the element id, tells these tags from others: the document driver's
// wp:anchor also has id 1, under the key kOa12GroupHost + 2.
constexpr uint32_t kWordMainKey = kOa12GroupHost + 3;
constexpr int32_t kPixelTwips = 15;
// A read that the host keeps pausing still comes to an end.
constexpr int kMaxReads = 1 << 16;

enum : uint32_t { kObject = 1, kPict = 2 };
const XmlTagMapEntry kWordBlockTags[] = {{kObject, 0, "object"}, {kPict, 0, "pict"}};

// An attribute of the start tag just read, as UTF-8; false when absent.
bool attribute(UTXMLReader *reader, uint32_t group, const char *name, std::string *out) {
  const uint16_t *value = nullptr;
  uint32_t length = 0;
  // The length counts a terminating unit, which is left out of the result: a length of 5 yields 4
  // units. An attribute that is present but empty still returns true.
  if (UTXMLGetAttribute(reader, group, name, &value, &length) != UTXML_OK) return false;
  *out = hostUtf8(value, length > 0 ? length - 1 : 0);
  return true;
}

std::string ownName(PKGPart *part) {
  PKGRelAttr rel{};
  if (PKGGetRelAttrByHandle(&rel, part) != 0) return "?";
  return "/" + hostUtf8(rel.targetText, rel.targetUnits);
}

}  // namespace

// status_ is set by a call that fills handle_ and info_, so both must stay declared before it.
// Otherwise their own initializers would run afterwards and wipe what the call had set up.
HostVmlDrawings::HostVmlDrawings(Oa12Context *context, HostDriverObserver *observer, uint16_t mode)
    : context_(context),
      observer_(observer),
      status_(VMLInitImp(&handle_, &info_, mode, &context->hostTable, context->hostWord1, context->hostWord2)) {}

// The context may still hold a pointer to handle_ and a callback carrying this object, so both are
// withdrawn before the handle is torn down. The callback is cleared only if this object installed
// it.
HostVmlDrawings::~HostVmlDrawings() {
  unlink();
  if (tookCallback_) Oa12SetCallback(nullptr, 0, context_);
  VMLDeinit(&handle_);
}

void HostVmlDrawings::unlink() {
  // A link that belongs to another handle is left in place, which also makes repeated calls
  // harmless.
  if (context_->vmlHandle == &handle_) Oa12SetVmlInfo(nullptr, OA12_NO_VML_DRAWING, context_);
}

void HostVmlDrawings::cacheRelated(PKGPart *owner, bool read) {
  if (status_ != 0) return;
  bool linked = false;
  for (uint32_t index = 0;; ++index) {
    PKGPart *part = nullptr;
    if (PKGOpenFileByType(&part, &index, kVmlDrawingRel, owner) != 0) break;
    const std::string name = ownName(part);
    uint16_t drawing = VML_NO_DRAWING;
    // The package's own archive serves as the package stream.
    const int16_t cached = VMLFileCache(&handle_, &drawing, PKGGetZipHIOFILE(part), part);
    PKGCloseFile(part);
    if (cached != 0) {
      observer_->problem(name, "the VML drawing cannot be cached", cached);
      continue;
    }
    // Only the first drawing that could be cached is linked; one that failed does not use up the
    // turn. Linking comes before the check below, so an owner whose drawing was already told still
    // gets its link.
    if (!linked) Oa12SetVmlInfo(&handle_, drawing, context_);
    linked = true;
    if (listed_.count(drawing)) continue;
    VMLDrawingRec &d = handle_.state->drawings[drawing];
    auto *reader = static_cast<UTXMLReader *>(SYSNativeLock(d.readerMemory));
    if (reader) listShapes(drawing, 0, reader, name, read);
    SYSNativeUnlock(d.readerMemory);
  }
}

int16_t HostVmlDrawings::addBlockTagMaps(UTXMLReader *reader) {
  const int16_t status = VMLAddTagMaps(reader);
  if (status != 0) return status;
  return UTXMLAddTagMap(reader, kWordMainNs, kWordMainKey, kOa12GroupHost, kWordBlockTags,
                        sizeof kWordBlockTags / sizeof kWordBlockTags[0]);
}

bool HostVmlDrawings::isBlock(const XmlTagRecord &tag) {
  return tag.registrationKey == kWordMainKey && (tag.elementId == kPict || tag.elementId == kObject);
}

int16_t HostVmlDrawings::cacheBlock(XmlTagRecord *tag, PKGPart *part, UTXMLReader *reader,
                                    const std::string &partName) {
  // Without a working VML state the block is passed over as a success, so the caller's walk
  // through the story goes on and its DrawingML is still read.
  if (status_ != 0) return 0;
  uint32_t shape = VML_NO_SHAPE;
  uint16_t drawing = VML_NO_DRAWING;
  const int16_t status = VMLBlockPrepDrawing(&handle_, &shape, &drawing, tag, part, reader);
  if (status != 0 || shape == VML_NO_SHAPE) return status;
  // Several blocks can add to one drawing, so listing starts at the count already told, which is 0
  // for a new drawing. With 3 told and 5 now cached, shapes 3 and 4 are listed.
  listShapes(drawing, listed_[drawing], reader, partName, true);
  return 0;
}

void HostVmlDrawings::listShapes(uint16_t drawing, uint32_t from, UTXMLReader *reader, const std::string &part,
                                 bool read) {
  const VMLDrawingRec &d = handle_.state->drawings[drawing];
  for (uint32_t i = from; i < d.shapeCount; ++i) {
    const VMLShapeRec &r = d.shapes[i];
    HostVmlShape shape;
    shape.part = part;
    shape.index = i;
    // The reader is shared with the caller, so its position is kept here and put back below even
    // when the jump to the shape fails.
    XmlReaderState here{};
    UTXMLGetStateInfo(reader, &here);
    XmlTagRecord tag{};
    const uint16_t *local = nullptr;
    // The saved state lies just before the shape's start tag. Reading the next tag delivers that
    // tag again, and only then can its attributes be asked for.
    if (UTXMLRestoreStateInfoEx(reader, &r.savedState) == 0 && UTXMLReadNextTag(reader, &tag, &local) == 0) {
      shape.element = hostUtf8(local, _UTwstrlen(local));
      shape.hasId = attribute(reader, kVmlGroupVml, "id", &shape.id);
      shape.hasSpid = attribute(reader, kVmlGroupOffice, "spid", &shape.spid);
      const uint16_t *style = nullptr;
      uint32_t length = 0;
      if (UTXMLGetAttribute(reader, kVmlGroupVml, "style", &style, &length) == UTXML_OK) {
        VMLStyle parsed{};
        VMLParseStyle(&parsed, style, length, handle_.state);
        shape.height = parsed.height;
      }
    }
    UTXMLRestoreStateInfoEx(reader, &here);
    if (r.shapeFlags & VML_SHAPE_ANCHOR_READ) {
      const VMLCellAnchor &a = r.anchoring.cells.from, &b = r.anchoring.cells.to;
      // Columns and rows are taken as they are, while offsets go from twips to whole pixels,
      // dropping any remainder: 150 / 15 = 10, and 160 also gives 10.
      const int32_t values[8] = {a.column, a.xOffset / kPixelTwips, a.row, a.yOffset / kPixelTwips,
                                 b.column, b.xOffset / kPixelTwips, b.row, b.yOffset / kPixelTwips};
      shape.anchored = true;
      for (int k = 0; k < 8; ++k) shape.anchor[k] = values[k];
    }
    if (read) {
      observer_->vmlShapeStart(shape);
      readShape(drawing, reader, &shape);
    }
    observer_->vmlShape(shape);
  }
  listed_[drawing] = d.shapeCount;
}

void HostVmlDrawings::readShape(uint16_t drawing, UTXMLReader *reader, HostVmlShape *shape) {
  const VMLDrawingRec &d = handle_.state->drawings[drawing];
  shape->read = true;
  // Controls are looked for only in a drawing with a reader of its own, that is, a whole part. A
  // match is processed in one call and returns, so the reading loop below never sees it.
  for (uint32_t c = 0; d.readerMemory && c < d.controlCount; ++c) {
    if (d.controls[c] != shape->index) continue;
    // The glyph sits in the middle of the control's height.
    shape->control = true;
    shape->status = VMLProcessControl(&handle_, drawing, c, 0, static_cast<uint32_t>(shape->height));
    shape->done = shape->status == 0;
    return;
  }
  uint16_t done = 0;
  if (VMLFilePrepDrawing(&handle_, shape->index, 0) == 0) {
    // A call may return with status 0 and the shape unfinished, so it is repeated until done is
    // set, a status reports failure or the limit of 65536 calls is reached. In the last case done
    // stays false and the shape is not finished below.
    for (int reads = 0; reads < kMaxReads && done == 0 && shape->status == 0; ++reads) {
      // A whole part is read with its own reader, the blocks of a story with
      // the story's.
      shape->status = d.readerMemory ? VMLFileReadDrawing(&handle_, shape->index, drawing, nullptr, 0, &done)
                                     : VMLBlockReadDrawing(&handle_, shape->index, drawing, reader, nullptr, 0, &done);
    }
  }
  shape->done = done != 0;
  if (shape->status == 0 && shape->done) shape->finishStatus = VMLFinishDrawing(&handle_, drawing, shape->index);
}

void HostVmlDrawings::takeOleObjects() {
  // Must run before any other callback is set, since an existing one is kept. tookCallback_ then
  // stays false, and the destructor leaves that callback alone.
  if (context_->callback != nullptr) return;
  tookCallback_ = true;
  Oa12SetCallback(graphicData, reinterpret_cast<uintptr_t>(this), context_);
}

// A p:oleObj with an spid: the VML shape it names becomes the frame's legacy
// drawing, marked as the OLE object of the frame's relationship. Its
// children are left to the frame's own rules.
uint16_t HostVmlDrawings::graphicData(uint32_t opcode, void *, void *request) {
  if (opcode != OA12_CALLBACK_GRAPHIC_DATA || request == nullptr) return 0;
  const auto *r = static_cast<const Oa12GraphicDataRequest *>(request);
  auto *context = static_cast<Oa12Context *>(r->context);
  auto *reader = static_cast<UTXMLReader *>(r->reader);
  const uint16_t *spid = nullptr, *relId = nullptr;
  uint32_t spidLength = 0, relIdLength = 0;
  // The drawing comes from the context's current link, not from this object, so nothing is found
  // unless the owner's VML was linked before its frames are parsed.
  if (context->vmlHandle == nullptr ||
      UTXMLGetAttribute(reader, kOa12GroupHost, "spid", &spid, &spidLength) != UTXML_OK)
    return 0;
  uint32_t index = VML_NO_SHAPE;
  if (VMLFileGetDrawingInfo(context->vmlHandle, &index, nullptr, context->vmlDrawing, spid) != 0) return 0;
  // The relationship id is optional: without it the VML shape is not marked as OLE, but the frame
  // can still refer to it.
  if (UTXMLGetAttribute(reader, UTXML_GROUP_RELATIONSHIPS, "id", &relId, &relIdLength) == UTXML_OK)
    VMLFileSetDrawingOLE(context->vmlHandle, index, context->vmlDrawing, relId, relIdLength, context->pkgFile);
  Oa12Shape *shape = r->shape;
  // A frame that already has a kind block keeps it; overwriting the handle would lose the earlier
  // block.
  if (shape->shapeKind != OA12_KIND_OLE || shape->kindBlock != 0) return 0;
  void *block = nullptr;
  // The allocation yields both a handle and a locked pointer. The shape keeps the handle, and the
  // pointer is used only until the unlock below.
  if (FUTAllocImp(&shape->kindBlock, &block, sizeof(Oa12LegacyDrawingRef)) != 0) {
    FUTFreeImp(&shape->kindBlock, &block);
    return 0;
  }
  auto *ref = static_cast<Oa12LegacyDrawingRef *>(block);
  ref->vmlShapeIndex = index;
  ref->vmlDrawingIndex = context->vmlDrawing;
  SYSNativeUnlock(shape->kindBlock);
  return 0;
}
