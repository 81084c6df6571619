// The package driver for documents: each drawing (wp:inline, wp:anchor) of
// the main document and of its headers, footers, footnotes and endnotes, as
// one shape read from its a:graphic.
#include <string>
#include <utility>

#include "host_driver.h"
#include "host_driver_vml.h"
#include "oa12_attr.h"
#include "oa12_frame.h"
#include "oa12_graphic_internal.h"
#include "oa12_parse.h"
#include "oa12_parse_ids.h"
#include "oa12_parse_loop.h"
#include "oa12_shape.h"
#include "oa12_tagmaps.h"

namespace {

constexpr const char *kStoryRels[] = {
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/header",
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer",
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/footnotes",
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/endnotes",
};
constexpr char kWordDrawingNs[] = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";
constexpr uint32_t kWordDrawingKey = kOa12GroupHost + 2;

// wp:docPr stands for the non-visual properties the library reads.
enum : uint32_t { kAnchor = 1, kDocPr = OA12_SHARED_ID | 0x23, kExtent = 3, kInline = 4 };
const XmlTagMapEntry kWordDrawingTags[] = {
    {kAnchor, 0, "anchor"}, {kDocPr, 0, "docPr"}, {kExtent, 0, "extent"}, {kInline, 0, "inline"}};

bool IsWordDrawing(const XmlTagRecord &tag, uint32_t id) {
  return tag.registrationKey == kWordDrawingKey && tag.elementId == id;
}

// wp:extent: cx and cy, unprefixed and so of the drawing's own group (a
// negative value as 0).
int32_t ReadExtent(UTXMLReader *reader, uint32_t *extent) {
  const char *const names[] = {"cx", "cy"};
  for (int i = 0; i < 2; ++i) {
    Oa12Text value;
    if (!Oa12GetAttr(reader, kOa12GroupHost, names[i], &value)) continue;
    const int32_t v = Oa12TextNumber(value);
    extent[i] = v < 0 ? 0u : static_cast<uint32_t>(v);
  }
  return 0;
}

// wp:docPr is the drawing's identity in the document, what a word processor shows as its name and
// alt text; the picture's own cNvPr (often id 0 and "Picture 1" or a file name) fills only what
// docPr leaves empty. What the shape gives up goes to `docPr`, which is destroyed.
void TakeDocPrIdentity(Oa12Shape *docPr, Oa12Shape *shape) {
  if (docPr->shapeId != 0) shape->shapeId = docPr->shapeId;
  if (docPr->nameHandle != 0) {
    std::swap(shape->nameHandle, docPr->nameHandle);
    std::swap(shape->nameLength, docPr->nameLength);
  }
  if (docPr->descrHandle != 0) {
    std::swap(shape->descrHandle, docPr->descrHandle);
    std::swap(shape->descrLength, docPr->descrLength);
  }
  if (docPr->shapeFlags & OA12_SHAPE_HLINK) {
    std::swap(shape->hyperlink, docPr->hyperlink);
    shape->shapeFlags |= OA12_SHAPE_HLINK;
  }
  shape->shapeFlags |= docPr->shapeFlags & OA12_SHAPE_HIDDEN;
  shape->textBox |= docPr->textBox;
  Oa12DestroyShape(docPr);
}

class StoryWalker {
 public:
  StoryWalker(UTXMLReader *reader, Oa12Context *context, HostDriverObserver *observer, std::string part, PKGPart *story,
              HostVmlDrawings *vml)
      : reader_(reader), context_(context), observer_(observer), part_(std::move(part)), story_(story), vml_(vml) {}

  // `main`: the part must be a document.
  int16_t Walk(bool main) {
    O12TagStack *stack = &context_->tagStack;
    O12TagStackReset(stack);
    for (bool first = true;;) {
      XmlTagRecord tag{};
      const uint16_t *local = nullptr;
      // Only the first element's name is asked for: every other would be widened for nothing.
      const int16_t event = UTXMLReadNextTag(reader_, &tag, first && main ? &local : nullptr);
      if (event == UTXML_END_OF_DOCUMENT) return 0;
      if (event == UTXML_TEXT) continue;
      if (event != UTXML_TAG) return event;
      const bool end = Oa12IsEndTag(tag);
      const int16_t status = end ? O12TagStackPop(&tag, stack) : O12TagStackPush(&tag, stack);
      if (status != 0) return status;
      // A fallback stands in for the DrawingML of its choice, which is read.
      if (Oa12IsMarkup(tag, kOa12TagFallback)) fallbacks_ += end ? -1 : 1;
      if (end) continue;
      if (first && main) {
        if (std::u16string(reinterpret_cast<const char16_t *>(local)) != u"document") return PKG_E_NOT_FOUND;
        observer_->part(part_);
      }
      first = false;
      if (IsWordDrawing(tag, kInline) || IsWordDrawing(tag, kAnchor)) {
        const int16_t read = Drawing(IsWordDrawing(tag, kInline) ? "inline" : "anchor");
        if (read != 0) return read;
      }
      if (HostVmlDrawings::isBlock(tag) && fallbacks_ == 0) {
        const int16_t cached = vml_->cacheBlock(&tag, story_, reader_, part_);
        if (cached != 0) return cached;
      }
    }
  }

 private:
  int16_t Drawing(const char *element) {
    O12TagStack *stack = &context_->tagStack;
    const int32_t level = stack->topIndex - 1;
    HostShapeInfo info{part_, element, 0, 0};
    Oa12Shape shape{}, docPr{};
    uint32_t extent[2] = {0, 0};
    info.status = Oa12ReadElement(reader_, stack, Oa12NeverNested, [&](const XmlTagRecord &tag) -> int32_t {
      if (IsWordDrawing(tag, kDocPr)) return Oa12ParseCNVPR(reader_, &docPr, context_);
      if (IsWordDrawing(tag, kExtent)) return ReadExtent(reader_, extent);
      if (Oa12IsMain(tag, kOa12TagGraphic)) return Oa12ParseGRAPHIC(reader_, &shape, context_);
      return kOa12SkipChild;
    });
    // What a failed parser left open is closed, so that the story reads on.
    int16_t status = 0;
    while (status == 0 && stack->topIndex > level) status = O12SkipTag(reader_, stack);
    TakeDocPrIdentity(&docPr, &shape);
    // A frame without a transform of its own (a chart) takes the drawing's extent.
    if ((shape.shapeFlags & OA12_SHAPE_XFRM) == 0) {
      shape.xfrm.extCx = extent[0];
      shape.xfrm.extCy = extent[1];
    }
    HostOutputShape(info, &shape, context_, observer_);
    return status;
  }

  UTXMLReader *reader_;
  Oa12Context *context_;
  HostDriverObserver *observer_;
  std::string part_;
  PKGPart *story_;
  HostVmlDrawings *vml_;
  int fallbacks_ = 0;
};

// A story of the document, or with `document` set the document's own.
int16_t WalkStory(PKGPart *part, HostMainPart *document, Oa12Context *context, HostDriverObserver *observer,
                  HostVmlDrawings *vml) {
  const bool main = document != nullptr;
  const std::string name = HostPartName(part);
  UTXMLReader reader{};
  int16_t status = main ? document->InitReader(&reader) : UTXMLInit(&reader, PKGGetHIOFILE(part));
  if (status == 0) status = Oa12AddTagMaps(&reader);
  if (status == 0) {
    status = UTXMLAddTagMap(&reader, kWordDrawingNs, kWordDrawingKey, kOa12GroupHost, kWordDrawingTags,
                            sizeof kWordDrawingTags / sizeof kWordDrawingTags[0]);
  }
  if (status == 0) status = HostVmlDrawings::addBlockTagMaps(&reader);
  if (status == 0) {
    if (!main) observer->part(name);
    Oa12SetPkgFile(part, context);
    status = StoryWalker(&reader, context, observer, name, part, vml).Walk(main);
    Oa12SetPkgFile(nullptr, context);
    O12TagStackReset(&context->tagStack);
  }
  UTXMLDeInit(&reader);
  return status;
}

}  // namespace

int16_t HostDriveDocument(PKGPart *root, Oa12Context *context, HostDriverObserver *observer) {
  if (root == nullptr || context == nullptr || observer == nullptr) return PKG_E_ARG;
  HostMainPart main(root);
  return HostDriveDocument(&main, context, observer);
}

int16_t HostDriveDocument(HostMainPart *main, Oa12Context *context, HostDriverObserver *observer) {
  int16_t status = main->status();
  if (status != 0) return status;
  PKGPart *document = main->part();
  HostUseTheme(document, context);
  // The VML blocks of every story: pictures, text boxes, lines, OLE objects.
  HostVmlDrawings vml(context, observer, VML_MODE_DOCUMENT);
  status = WalkStory(document, main, context, observer, &vml);
  if (status != 0 && status != PKG_E_NOT_FOUND) {
    observer->problem(HostPartName(document), "the document cannot be read to its end", status);
    status = 0;
  }
  for (const char *type : kStoryRels) {
    for (uint32_t index = 0; status == 0; ++index) {
      PKGPart *story = nullptr;
      if (PKGOpenFileByType(&story, &index, type, document) != 0) break;
      const int16_t walked = WalkStory(story, nullptr, context, observer, &vml);
      if (walked != 0) observer->problem(HostPartName(story), "the part cannot be read to its end", walked);
      PKGCloseFile(story);
    }
  }
  return status;
}
