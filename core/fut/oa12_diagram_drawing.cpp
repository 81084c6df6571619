// The cached drawing of a diagram (dsp:drawing): the diagram laid out
// already as a tree of groups, shapes, connectors and pictures with an
// optional background. A drawing with a shape replaces the definition.
#include <cstring>

#include "oa12_context_access.h"
#include "oa12_diagram_internal.h"
#include "oa12_fill.h"
#include "oa12_parse.h"
#include "oa12_parse_ids.h"
#include "oa12_shape.h"
#include "oa12_style.h"
#include "oa12_text.h"

namespace {

constexpr int16_t kBadArgument = 15;
constexpr uint32_t kAppVersion14 = 14;

// What one dsp:spTree builds: its groups and shapes, with the working shape
// record that each sp, cxnSp or pic is read into.
class TreeReader {
 public:
  TreeReader(UTXMLReader *reader, Oa12DiagramRecord *d, Oa12Context *c) : reader_(reader), d_(d), c_(c) {}
  ~TreeReader() { Oa12DestroyShape(&shape_); }
  TreeReader(const TreeReader &) = delete;
  TreeReader &operator=(const TreeReader &) = delete;

  // The spTree, pushed, through its end tag. A group starts at its start tag
  // and ends at its end tag; its children come to this same loop.
  int16_t read() {
    const int16_t opened = openGroup(-1);
    if (opened != 0) return opened;
    return Oa12ReadEvents(
        reader_, &c_->tagStack, O12TagStackDepth(&c_->tagStack), [&](const XmlTagRecord &tag) { return child(tag); },
        [&](const XmlTagRecord &tag) {
          const bool tree = oa12IsDiagramDrawing(tag, kDspSpTree);
          if (tree || oa12IsDiagramDrawing(tag, kDspGrpSp)) closeGroup();
          return tree;
        });
  }

 private:
  Oa12Group *groups() { return static_cast<Oa12Group *>(d_->drawingGroups.items); }
  int32_t shapeCount() const { return static_cast<int32_t>(d_->drawingShapes.count); }

  int16_t openGroup(int32_t parent) {
    const int16_t added = Oa12AddGroup(&d_->drawingGroups);
    if (added != 0) return added;
    current_ = static_cast<int32_t>(d_->drawingGroups.count) - 1;
    Oa12Group &g = groups()[current_];
    g.parent = parent;
    g.first = shapeCount();
    g.last = -1;
    return 0;
  }

  void closeGroup() {
    if (current_ < 0) return;
    Oa12Group &g = groups()[current_];
    if (g.first < shapeCount()) {
      g.last = shapeCount() - 1;
    } else {
      g.first = -1;
    }
    current_ = g.parent;
  }

  int32_t child(const XmlTagRecord &tag) {
    if (tag.namespaceGroup != kOa12GroupDiagramDrawing) return kOa12SkipChild;
    switch (tag.elementId) {
      case kDspGrpSp:
        return openGroup(current_);
      case kDspGrpSpPr:
        return groupProperties();
      case kDspSp:
        return keep(readSp());
      case kDspCxnSp:
        return keep(readOwn(kDspCxnSp, [](const XmlTagRecord &) { return kOa12SkipChild; }));
      case kDspPic:
        return keep(readOwn(kDspPic, [&](const XmlTagRecord &t) { return pictureChild(t); }));
      default:
        return kOa12SkipChild;
    }
  }

  // dsp:grpSpPr: the group's transform, once. A group directly inside the
  // spTree's group places itself in the drawing, in twips.
  int32_t groupProperties() {
    Oa12Group &g = groups()[current_];
    if ((g.flags & OA12_GROUP_XFRM_READ) != 0) return kOa12SkipChild;
    bool read = false;
    const int16_t status = Oa12ReadElement(
        reader_, &c_->tagStack, [](const XmlTagRecord &tag) { return oa12IsDiagramDrawing(tag, kDspGrpSpPr); },
        [&](const XmlTagRecord &tag) -> int32_t {
          if (!Oa12IsMain(tag, kOa12TagXfrm)) return kOa12SkipChild;
          read = true;
          return Oa12ParseXFRM(reader_, &groups()[current_].xfrm, c_);
        });
    if (status != 0) return status;
    Oa12Group &done = groups()[current_];
    if (read && done.parent == 0) {
      done.xfrm.offX = oa12EmuToTwips(done.xfrm.offX);
      done.xfrm.offY = oa12EmuToTwips(done.xfrm.offY);
      done.xfrm.extCx = static_cast<uint32_t>(oa12EmuToTwips(done.xfrm.extCx));
      done.xfrm.extCy = static_cast<uint32_t>(oa12EmuToTwips(done.xfrm.extCy));
    }
    done.flags |= OA12_GROUP_XFRM_READ;
    return 0;
  }

  // The children every shape element reads into the working shape.
  int32_t shapeProperties(const XmlTagRecord &tag) {
    if (oa12IsDiagramDrawing(tag, kDspSpPr)) return Oa12ParseSPPR(reader_, &shape_, c_);
    if (oa12IsDiagramDrawing(tag, kDspStyle)) return Oa12ParseSTYLE(reader_, &shape_, c_);
    return kOa12SkipChild;
  }

  // A shape element (pushed) through its end tag: spPr and style, and what
  // `more` reads (kOa12SkipChild for what it does not).
  template <class More>
  int16_t readOwn(uint32_t id, More more) {
    return Oa12ReadElement(
        reader_, &c_->tagStack, [id](const XmlTagRecord &tag) { return oa12IsDiagramDrawing(tag, id); },
        [&](const XmlTagRecord &tag) -> int32_t {
          if (tag.namespaceGroup != kOa12GroupDiagramDrawing) return kOa12SkipChild;
          const int32_t status = more(tag);
          return status != kOa12SkipChild ? status : shapeProperties(tag);
        });
  }

  // dsp:sp, with the working shape current while it is read, for the
  // defaults of its text.
  int16_t readSp() {
    Oa12SetCurrentShape(&shape_, c_);
    const int16_t status = readOwn(kDspSp, [&](const XmlTagRecord &tag) { return spChild(tag); });
    Oa12SetCurrentShape(nullptr, c_);
    return status;
  }

  int32_t spChild(const XmlTagRecord &tag) {
    Oa12TextData &text = shape_.textBody;
    switch (tag.elementId) {
      case kDspTxBody: {
        const int16_t status = Oa12ParseTXBODY(reader_, &text, 1, c_);
        if (status != 0) return status;
        text.textFlags |= OA12_TEXT_DIAGRAM;
        shape_.shapeFlags |= OA12_SHAPE_TEXT;
        return 0;
      }
      case kDspTxXfrm: {
        std::memset(&text.textXfrm, 0, sizeof text.textXfrm);
        const int16_t status = Oa12ParseXFRM(reader_, &text.textXfrm, c_);
        if (status != 0) return status;
        text.textFlags |= OA12_TEXT_OWN_XFRM;
        // Drawings of that version lay their text out without the body's insets.
        if (c_->appVersion == kAppVersion14) text.leftInset = text.topInset = text.rightInset = text.bottomInset = 0;
        return 0;
      }
      case kDspNvSpPr:
        return Oa12ReadElement(
            reader_, &c_->tagStack, [](const XmlTagRecord &t) { return oa12IsDiagramDrawing(t, kDspNvSpPr); },
            [&](const XmlTagRecord &t) -> int32_t {
              if (oa12IsDiagramDrawing(t, kDspCNvPr)) return Oa12ParseCNVPR(reader_, &shape_, c_);
              if (oa12IsDiagramDrawing(t, kDspCNvSpPr)) return Oa12ParseCNVSPPR(reader_, &shape_, c_);
              return kOa12SkipChild;
            });
      default:
        return kOa12SkipChild;
    }
  }

  int32_t pictureChild(const XmlTagRecord &tag) {
    if (tag.elementId == kDspBlipFill) {
      const int16_t status = Oa12ParseBLIPFILL(reader_, &shape_.pictureFill, c_);
      if (status == 0) shape_.shapeFlags |= OA12_SHAPE_PICTURE;
      return status;
    }
    if (tag.elementId != kDspNvPicPr) return kOa12SkipChild;
    return Oa12ReadElement(
        reader_, &c_->tagStack, [](const XmlTagRecord &t) { return oa12IsDiagramDrawing(t, kDspNvPicPr); },
        [&](const XmlTagRecord &t) -> int32_t {
          return oa12IsDiagramDrawing(t, kDspCNvPr) ? Oa12ParseCNVPR(reader_, &shape_, c_) : kOa12SkipChild;
        });
  }

  // After a shape element: a shape read whole joins the drawing in the group
  // that holds it; a failed one, or one that cannot join, is destroyed.
  int32_t keep(int16_t status) {
    if (status == 0) {
      shape_.twipsFlag = static_cast<uint32_t>(current_);
      status = Oa12AddShape(&d_->drawingShapes, &shape_);
      if (status == 0) {
        std::memset(&shape_, 0, sizeof shape_);  // the list owns its blocks now
        return 0;
      }
    }
    Oa12DestroyShape(&shape_);
    return status;
  }

  UTXMLReader *reader_;
  Oa12DiagramRecord *d_;
  Oa12Context *c_;
  Oa12Shape shape_{};
  int32_t current_ = -1;
};

// dsp:bg (pushed) into the local background.
int16_t ReadBackground(UTXMLReader *reader, Oa12Fill *background, Oa12Context *c) {
  return Oa12ReadElement(
      reader, &c->tagStack, [](const XmlTagRecord &tag) { return oa12IsDiagramDrawing(tag, kDspBg); },
      [&](const XmlTagRecord &tag) -> int32_t {
        if (oa12IsDiagramDrawing(tag, kDspBgRef))
          return Oa12ParseFillReference(reader, background, kOa12GroupDiagramDrawing, kDspBgRef, c);
        if (!oa12IsDiagramDrawing(tag, kDspBgPr)) return kOa12SkipChild;
        // A background without fill takes the one the data model gave.
        const int16_t status = Oa12ReadElement(
            reader, &c->tagStack, [](const XmlTagRecord &t) { return oa12IsDiagramDrawing(t, kDspBgPr); },
            [&](const XmlTagRecord &t) -> int32_t {
              if (!Oa12IsFillElement(t) || Oa12IsMain(t, kOa12TagNoFill)) return kOa12SkipChild;
              return Oa12ParseFillElement(reader, t, background, c);
            });
        if (status != 0) Oa12DestroyFill(background);
        return status;
      });
}

int16_t ReadDrawing(UTXMLReader *reader, Oa12DiagramRecord *d, Oa12Fill *background, Oa12Context *c) {
  bool treeRead = false;
  return oa12ReadDiagramDocument(
      reader, c,
      [](const XmlTagRecord &tag) { return oa12IsDiagramDrawing(tag, kDspDrawing) || oa12IsDiagram(tag, kDgmDrawing); },
      [&](const XmlTagRecord &tag) -> int32_t {
        if (oa12IsDiagramDrawing(tag, kDspBg)) return ReadBackground(reader, background, c);
        // A second tree would be a second group 0 whose shapes never reach
        // twips: it is skipped, as a repeated root is refused.
        if (!oa12IsDiagramDrawing(tag, kDspSpTree) || treeRead) return kOa12SkipChild;
        treeRead = true;
        return TreeReader(reader, d, c).read();
      });
}

}  // namespace

extern "C" int16_t Oa12ParseDiagramDrawing(UTXMLReader *reader, Oa12DiagramRecord *d, PKGPart *part, Oa12Context *c) {
  if (reader == nullptr || d == nullptr || part == nullptr || c == nullptr) return kBadArgument;
  Oa12Fill background{};
  const int16_t status = oa12ReadDiagramPart(reader, part, Oa12DiagramPart::Drawing, c,
                                             [&] { return ReadDrawing(reader, d, &background, c); });
  if (status != 0 || d->drawingShapes.count == 0) {
    // The definition stays and is output instead; so does its background.
    d->flags &= ~OA12_DIAGRAM_DRAWING;
    Oa12DestroyFill(&background);
    return status;
  }
  oa12DestroyDiagramDefinition(d);
  if (background.fillKind != OA12_FILL_UNSET) {
    Oa12DestroyFill(&d->background);
    d->background = background;
    d->flags |= OA12_DIAGRAM_BACKGROUND;
  }
  return 0;
}
