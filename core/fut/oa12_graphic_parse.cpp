// Graphic frames: a:graphic and its a:graphicData, whose uri decides the
// shape's kind before any content is read. Each kind owns one kind block, and
// a block is made only for the element that belongs to the kind decided and
// only while the shape has none, so that output and teardown always find the
// record the kind names.
#include <cstring>

#include "oa12_attr.h"
#include "oa12_chart.h"
#include "oa12_diagram.h"
#include "oa12_frame.h"
#include "oa12_graphic_internal.h"
#include "oa12_parse_ids.h"
#include "oa12_steps.h"
#include "vml.h"

namespace {

// Status that ReadLegacyDrawing and ReadDiagram return when NewKindBlock gives them no memory.
constexpr int16_t kNoBlock = 30;
constexpr uint32_t kTagRelIds = 44;        // dgm:relIds
constexpr uint32_t kTagLegacyDrawing = 1;  // com:legacyDrawing

// Read lets the children be walked, even when the kind is none; Unread leaves the element's
// content untouched for the caller to skip.
enum class Content { Read, Unread };

struct UriKind {
  const char *uri;
  uint32_t kind;
};

// Several uris share one kind. The picture uri is listed although it sets no kind: being known is
// what makes Classify answer Read, so that its children reach ReadChild.
constexpr UriKind kUris[] = {
    {"http://schemas.openxmlformats.org/drawingml/2006/table", OA12_KIND_TABLE},
    {"http://schemas.openxmlformats.org/drawingml/2006/3/table", OA12_KIND_TABLE},
    {"http://schemas.openxmlformats.org/drawingml/2006/chart", OA12_KIND_CHART},
    {"http://schemas.openxmlformats.org/drawingml/2006/3/chart", OA12_KIND_CHART},
    {"http://schemas.openxmlformats.org/drawingml/2006/diagram", OA12_KIND_DIAGRAM},
    {"http://schemas.openxmlformats.org/presentationml/2006/ole", OA12_KIND_OLE},
    {"http://schemas.openxmlformats.org/presentationml/2006/3/ole", OA12_KIND_OLE},
    {"http://schemas.openxmlformats.org/officeDocument/2006/relationships/oleObject", OA12_KIND_OLE},
    {"http://schemas.openxmlformats.org/drawingml/2006/compatibility", OA12_KIND_OLE},
    {"http://schemas.openxmlformats.org/drawingml/2006/picture", OA12_KIND_NONE},
};

// The kind the uri sets; Unread for a uri that is none of the known ones.
Content Classify(UTXMLReader *reader, uint32_t *kind) {
  *kind = OA12_KIND_NONE;
  Oa12Text uri;
  // A missing uri counts as known with no kind, so the children are still walked, but those that
  // need a matching kind are skipped.
  if (!Oa12GetAttr(reader, kOa12GroupMain, "uri", &uri)) return Content::Read;
  for (const UriKind &u : kUris) {
    if (Oa12TextEquals(uri, u.uri)) {
      *kind = u.kind;
      return Content::Read;
    }
  }
  return Content::Unread;
}

// A native block of `size` bytes as the shape's kind block, locked; null (and
// no block) when it cannot be allocated or locked.
void *NewKindBlock(Oa12Shape *shape, uint32_t size) {
  void *address = nullptr;
  // A failed call is followed by the free so that no half-made block stays on the shape. On
  // success the block comes back locked, and the caller must unlock shape->kindBlock once it is
  // filled.
  if (FUTAllocImp(&shape->kindBlock, &address, size) != 0) {
    FUTFreeImp(&shape->kindBlock, &address);
    return nullptr;
  }
  return address;
}

// The empty slot matters as much as the kind: a second element of the same kind is skipped instead
// of overwriting the handle of the first block, which nothing would free any more.
bool TakesBlock(const Oa12Shape *shape, uint32_t kind) { return shape->shapeKind == kind && shape->kindBlock == 0; }

int32_t ReadLegacyDrawing(UTXMLReader *reader, Oa12Shape *shape, Oa12Context *context) {
  Oa12Text spid;
  if (!TakesBlock(shape, OA12_KIND_OLE)) return kOa12SkipChild;
  // Without an spid or a VML file there is nothing to look up. The 0 is no failure: the shape
  // stays without a block and the loop reads on.
  if (!Oa12GetAttr(reader, kOa12GroupCompatibility, "spid", &spid) || context->vmlHandle == nullptr) return 0;
  uint32_t index = 0xFFFFFFFFu;
  // The reader's value is terminated.
  const int16_t found = VMLFileGetDrawingInfo(context->vmlHandle, &index, nullptr, context->vmlDrawing, spid.units);
  // The lookup comes before the allocation, so a drawing that is not found leaves no empty block
  // behind, and its status goes up unchanged.
  if (found != 0) return found;
  auto *ref = static_cast<Oa12LegacyDrawingRef *>(NewKindBlock(shape, sizeof(Oa12LegacyDrawingRef)));
  if (ref == nullptr) return kNoBlock;
  ref->vmlShapeIndex = index;
  ref->vmlDrawingIndex = context->vmlDrawing;
  SYSNativeUnlock(shape->kindBlock);
  return 0;
}

int32_t ReadDiagram(UTXMLReader *reader, Oa12Shape *shape, Oa12Context *context) {
  if (!TakesBlock(shape, OA12_KIND_DIAGRAM)) return kOa12SkipChild;
  auto *diagram = static_cast<Oa12DiagramRecord *>(NewKindBlock(shape, sizeof(Oa12DiagramRecord)));
  if (diagram == nullptr) return kNoBlock;
  // The block is unlocked whatever the status, and after a failed parse it still belongs to the
  // shape.
  const int16_t status = Oa12ParseDiagram(reader, diagram, context);
  SYSNativeUnlock(shape->kindBlock);
  return status;
}

int32_t ReadChartElement(XmlTagRecord &tag, UTXMLReader *reader, Oa12Shape *shape, Oa12Context *context) {
  // Opposite test to TakesBlock: the chart block must already exist, because Oa12ParseGRAPHICDATA
  // makes it before any child is read and every chart element adds to that one block.
  if (shape->shapeKind != OA12_KIND_CHART || shape->kindBlock == 0) return kOa12SkipChild;
  const int16_t status = Oa12ChartParseTag(&tag, reader, shape, context);
  // The chart's contents are destroyed while the handle is still valid, then the block is freed.
  // Zeroing the handle keeps later chart elements and the teardown from using a freed block.
  if (status != 0) {
    Oa12ChartDestroy(shape);
    SYSNativeFree(shape->kindBlock);
    shape->kindBlock = 0;
  }
  return status;
}

// The namespace group must be tested before the element id, since ids repeat between groups: id 1
// is the legacy drawing in the compatibility group and AlternateContent in the markup group.
int32_t ReadChild(XmlTagRecord &tag, UTXMLReader *reader, Oa12Shape *shape, Oa12Context *context) {
  switch (tag.namespaceGroup) {
    case kOa12GroupHost:
      return oa12HandOverHostElement(reader, shape, context);
    case kOa12GroupMain:
      if (tag.elementId != kOa12TagTbl || !TakesBlock(shape, OA12_KIND_TABLE)) return kOa12SkipChild;
      return oa12ParseTableBlock(reader, shape, context);
    case kOa12GroupChart:
      return ReadChartElement(tag, reader, shape, context);
    case kOa12GroupPicture:
      // No kind is asked for here, because the picture uri leaves the shape's kind at none.
      return tag.elementId == kOa12TagPic ? Oa12ParsePIC(reader, shape, context) : kOa12SkipChild;
    case kOa12GroupCompatibility:
      return tag.elementId == kTagLegacyDrawing ? ReadLegacyDrawing(reader, shape, context) : kOa12SkipChild;
    case kOa12GroupDiagram:
      return tag.elementId == kTagRelIds ? ReadDiagram(reader, shape, context) : kOa12SkipChild;
    case kOa12GroupMarkup:
      return tag.elementId == kOa12TagAlternateContent ? oa12ReadAlternateContent(reader, shape, context)
                                                        : kOa12SkipChild;
    default:
      return kOa12SkipChild;
  }
}

}  // namespace

int32_t oa12HandOverHostElement(UTXMLReader *reader, Oa12Shape *shape, Oa12Context *context) {
  if (context->callback == nullptr) return 0;
  // The request lives on the stack, so the callback may use it only until it returns.
  Oa12GraphicDataRequest request{reader, shape, context};
  return context->callback(OA12_CALLBACK_GRAPHIC_DATA, nullptr, &request);
}

extern "C" int16_t Oa12ParseGRAPHICDATA(UTXMLReader *reader, Oa12Shape *shape, Oa12Context *context) {
  if (reader == nullptr || shape == nullptr || context == nullptr) return 15;
  uint32_t kind = OA12_KIND_NONE;
  // An unknown uri returns before the shape is touched and with the start tag still pushed;
  // Oa12ParseGRAPHIC recognises the case by the unchanged stack.
  if (Classify(reader, &kind) == Content::Unread) return 0;
  shape->shapeKind = kind;
  // Only the chart gets its block up front; the other kinds wait for their own element. The kind
  // is stored first because ReadChild decides by it.
  if (kind == OA12_KIND_CHART && shape->kindBlock == 0) {
    const uint16_t created = Oa12ChartCreate(shape);
    if (created != 0) return static_cast<int16_t>(created);
  }
  return Oa12ReadElement(
      reader, &context->tagStack, [](const XmlTagRecord &tag) { return Oa12IsMain(tag, kOa12TagGraphicData); },
      [&](const XmlTagRecord &tag) {
        // The loop hands out a const record while Oa12ChartParseTag takes a mutable one, so it
        // works on a copy and the loop's own record stays as it was.
        XmlTagRecord copy = tag;
        return ReadChild(copy, reader, shape, context);
      });
}

extern "C" int16_t Oa12ParseGRAPHIC(UTXMLReader *reader, Oa12Shape *shape, Oa12Context *context) {
  if (reader == nullptr || shape == nullptr || context == nullptr) return 15;
  // The previous shape is put back after the loop on success and failure alike, so a graphic
  // nested in another shape's content does not change the current shape of the outer one.
  Oa12Shape *previous = Oa12GetCurrentShape(context);
  Oa12SetCurrentShape(shape, context);
  const int16_t status = Oa12ReadElement(
      reader, &context->tagStack, [](const XmlTagRecord &tag) { return Oa12IsMain(tag, kOa12TagGraphic); },
      [&](const XmlTagRecord &tag) -> int32_t {
        // Once a kind is set, further graphicData elements are skipped. One with an unknown uri
        // leaves the kind at none, so a later one can still be read.
        if (!Oa12IsMain(tag, kOa12TagGraphicData) || shape->shapeKind != OA12_KIND_NONE) return kOa12SkipChild;
        // The element is already pushed here. With a top index of 5, a graphicData read through
        // its end tag returns with 4, while an unread one returns with 5 and must be skipped.
        const int32_t depth = context->tagStack.topIndex;
        const int16_t read = Oa12ParseGRAPHICDATA(reader, shape, context);
        // Content of a uri the library does not read is still to be skipped.
        if (read == 0 && context->tagStack.topIndex == depth) return kOa12SkipChild;
        return read;
      });
  Oa12SetCurrentShape(previous, context);
  return status;
}
