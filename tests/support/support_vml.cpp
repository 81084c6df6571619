#include "support_vml.h"

#include <gtest/gtest.h>

#include <cstring>

#include "fut.h"
#include "pkg.h"

VmlSession::VmlSession(HostRecorder &host, uint16_t mode)
    : initStatus_(VMLInitImp(&handle_, &info_, mode, host.table(), host.word1(), host.word2())) {}

VmlSession::~VmlSession() {
  VMLDeinit(&handle_);
}

uint16_t VmlSession::addDrawing(const std::u16string &name) {
  uint16_t index = VML_NO_DRAWING;
  EXPECT_EQ(VMLAddDrawing(state(), &index, reinterpret_cast<const uint16_t *>(name.c_str()),
                          static_cast<uint16_t>(name.size())),
            0);
  return index;
}

uint32_t VmlSession::addShape(uint16_t drawing, const char16_t *id, const char16_t *spid, uint16_t flags) {
  VMLState *s = state();
  VMLDrawingRec &d = s->drawings[drawing];
  EXPECT_EQ(FUTArrayReserve(&d.shapesMemory, reinterpret_cast<void **>(&d.shapes), &d.shapeCapacity, d.shapeCount + 1,
                            8, sizeof(VMLShapeRec)),
            0);
  const uint32_t index = d.shapeCount;
  VMLShapeRec &shape = d.shapes[index];
  std::memset(&shape, 0, sizeof shape);
  shape.sequence = ++s->shapeSequence;
  shape.shapeTypeIndex = VML_NO_SHAPE_TYPE;
  shape.shapeFlags = flags;
  if (id) {
    EXPECT_EQ(VMLIdMapPut(d.idMap, reinterpret_cast<const uint16_t *>(id), index), 0);
  }
  if (spid) {
    EXPECT_EQ(VMLIdMapPut(d.spidMap, reinterpret_cast<const uint16_t *>(spid), index), 0);
  }
  d.shapeCount++;
  return index;
}

void VmlSession::addControl(uint16_t drawing, uint32_t shapeIndex) {
  VMLDrawingRec &d = state()->drawings[drawing];
  ASSERT_EQ(FUTArrayReserve(&d.controlsMemory, reinterpret_cast<void **>(&d.controls), &d.controlCapacity,
                            d.controlCount + 1, 4, sizeof(uint32_t)),
            0);
  d.controls[d.controlCount++] = shapeIndex;
}

VMLShapeRec &VmlSession::shape(uint16_t drawing, uint32_t index) {
  return state()->drawings[drawing].shapes[index];
}

const char kVmlNamespaces[] =
    " xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\""
    " xmlns:x=\"urn:schemas-microsoft-com:office:excel\" xmlns:p=\"urn:schemas-microsoft-com:office:powerpoint\""
    " xmlns:w10=\"urn:schemas-microsoft-com:office:word\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

std::string vmlPart(const std::string &body) {
  return std::string("<xml") + kVmlNamespaces + ">" + body + "</xml>";
}

VmlPackage::VmlPackage(const std::string &vml, const std::vector<qvtest::Rel> &vmlRels) {
  qvtest::ZipBuilder zip;
  zip.rels("_rels/.rels", {{"rId1", "officeDocument", "xl/workbook.xml"}});
  zip.add("xl/workbook.xml", "<workbook/>");
  zip.rels("xl/_rels/workbook.xml.rels", {{"rId1", "vmlDrawing", "drawings/vmlDrawing1.vml"}});
  zip.add("xl/drawings/vmlDrawing1.vml", vml);
  if (!vmlRels.empty()) zip.rels("xl/drawings/_rels/vmlDrawing1.vml.rels", vmlRels);
  package_ = std::make_unique<qvtest::OpenedPackage>(zip.finish());
  EXPECT_EQ(package_->status, 0);
  EXPECT_EQ(PKGOpenFileByRelId(&main_, reinterpret_cast<const uint16_t *>(u"rId1"), package_->root), 0);
  EXPECT_EQ(PKGOpenFileByRelId(&part_, reinterpret_cast<const uint16_t *>(u"rId1"), main_), 0);
}

VmlPackage::~VmlPackage() {
  PKGCloseFile(part_);
  PKGCloseFile(main_);
}

int16_t VmlPackage::cache(VMLHandle *handle, uint16_t *drawing) {
  return VMLFileCache(handle, drawing, package_->source, part_);
}
