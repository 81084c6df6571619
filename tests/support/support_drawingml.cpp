/*
 * Reads DrawingML fragments with a live context, and builds the one-slide packages that
 * relationship ids are resolved in. DrawingMLDoc wraps a body in a root element and keeps the
 * context's tag stack in step as next() reads; enter() and enterAny() search forward through it.
 * SlidePackage writes an archive in memory, opens it and holds the slide part open until it is
 * destroyed.
 */
#include "support_drawingml.h"

#include <gtest/gtest.h>

#include "oa12_tagmaps.h"
#include "pkg.h"
#include "support_wide.h"

const char kDrawingMLNamespaces[] =
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"";

DrawingMLDoc::DrawingMLDoc(const std::string &body) {
  EXPECT_EQ(Oa12InitFunc(&context_, 1, host_.table(), host_.word1(), host_.word2()), 0);
  xml_ = std::make_unique<XmlText>(std::string("<root ") + kDrawingMLNamespaces + ">" + body + "</root>");
  EXPECT_EQ(xml_->initStatus(), 0);
  // The tag maps have to be in place before the first read, since the searches compare element
  // ids, not names.
  EXPECT_EQ(Oa12AddTagMaps(xml_->reader()), 0);
}

DrawingMLDoc::~DrawingMLDoc() {
  xml_.reset();
  Oa12DeInit(&context_);
}

int16_t DrawingMLDoc::next(XmlTagRecord *tag) {
  const int16_t status = UTXMLReadNextTag(reader(), tag, nullptr);
  // Text, the end of the document and errors pass through unchanged; for a tag the result is that
  // of the push or pop, so 0 means a tag was read and the stack updated.
  if (status != UTXML_TAG) return status;
  return (tag->flags & UTXML_FLAG_END) ? O12TagStackPop(tag, &context_.tagStack)
                                       : O12TagStackPush(tag, &context_.tagStack);
}

bool DrawingMLDoc::enter(uint32_t elementId) {
  XmlTagRecord found{};
  return enterAny({elementId}, &found);
}

bool DrawingMLDoc::enterAny(std::initializer_list<uint32_t> elementIds, XmlTagRecord *found) {
  for (;;) {
    const int16_t status = next(found);
    if (status == UTXML_TEXT) continue;
    // The end of the document and a failed read both give false.
    if (status != 0) return false;
    if (found->flags & UTXML_FLAG_END) continue;
    for (uint32_t id : elementIds) {
      if (found->elementId == id) return true;
    }
  }
}

namespace {

std::string slidePackageBytes(const std::vector<qvtest::Rel> &slideRels,
                              const std::function<void(qvtest::ZipBuilder &)> &addParts) {
  qvtest::ZipBuilder zip;
  // The root relationship leads straight to the slide, so no presentation part is needed.
  zip.rels("_rels/.rels", {{"rId1", qvtest::relType("officeDocument"), "ppt/slides/slide1.xml"}});
  zip.add("ppt/slides/slide1.xml", "<sld/>");
  zip.rels("ppt/slides/_rels/slide1.xml.rels", slideRels);
  if (addParts) addParts(zip);
  return zip.finish();
}

}  // namespace

SlidePackage::SlidePackage(const std::vector<qvtest::Rel> &slideRels,
                           const std::function<void(qvtest::ZipBuilder &)> &addParts)
    : bytes(slidePackageBytes(slideRels, addParts)), package(bytes) {
  if (package.status == 0) slideStatus = PKGOpenFileByTarget(&slide, W(u"ppt/slides/slide1.xml"), package.root);
}

SlidePackage::~SlidePackage() {
  // Runs before the members are destroyed, so the slide is closed while its package is still open.
  if (slide) PKGCloseFile(slide);
}
