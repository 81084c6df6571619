/*
 * Drives the VML code in two ways: VmlSession fills its state by hand with drawings, shapes and
 * controls, while VmlReader packs VML text into a small workbook package and runs the cache,
 * prepare and read calls on it. What the host received is then turned into brief strings, one per
 * call, which can be filtered by prefix or grouped by reference. The range helpers build the same
 * brief form, so that an item can be traced to an archive entry.
 */
#include "support_vml.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "fut.h"
#include "oa12_frame.h"
#include "pkg.h"

// VMLInitImp gets the addresses of handle_ and info_ while initStatus_ is being initialised, so
// both must be declared ahead of it in the class.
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
  // The reserve call takes the array pointer by address and may replace it, so a reference
  // obtained earlier from shape() can go stale; the one below is taken after the call.
  EXPECT_EQ(FUTArrayReserve(&d.shapesMemory, reinterpret_cast<void **>(&d.shapes), &d.shapeCapacity, d.shapeCount + 1,
                            8, sizeof(VMLShapeRec)),
            0);
  const uint32_t index = d.shapeCount;
  VMLShapeRec &shape = d.shapes[index];
  std::memset(&shape, 0, sizeof shape);
  // The sequence runs on across all drawings of the session, while index starts at 0 in each
  // drawing.
  shape.sequence = ++s->shapeSequence;
  shape.shapeTypeIndex = VML_NO_SHAPE_TYPE;
  shape.shapeFlags = flags;
  // Both maps lead to the same index; a null id or spid leaves the shape out of that map.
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
  // A failed ASSERT leaves the method before the write below, which is possible only because the
  // method returns void.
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

VmlPackage::VmlPackage(const std::string &vml, const std::vector<qvtest::Rel> &vmlRels,
                       const std::vector<std::pair<std::string, std::string>> &parts) {
  qvtest::ZipBuilder zip;
  for (const auto &part : parts) zip.add(part.first, part.second);
  // Each step is found through rId1: the root relationships lead to the workbook, and the
  // workbook's lead to the VML part, whose target is relative to xl/.
  zip.rels("_rels/.rels", {{"rId1", "officeDocument", "xl/workbook.xml"}});
  zip.add("xl/workbook.xml", "<workbook/>");
  zip.rels("xl/_rels/workbook.xml.rels", {{"rId1", "vmlDrawing", "drawings/vmlDrawing1.vml"}});
  zip.add("xl/drawings/vmlDrawing1.vml", vml);
  if (!vmlRels.empty()) zip.rels("xl/drawings/_rels/vmlDrawing1.vml.rels", vmlRels);
  bytes_ = zip.finish();
  package_ = std::make_unique<qvtest::OpenedPackage>(bytes_);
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

// Members are initialised in declaration order, so package_, session_ and drawing_ have to be
// declared ahead of cacheStatus_, whose initialiser uses all three.
VmlReader::VmlReader(HostRecorder &host, const std::string &body, uint16_t mode, const std::vector<qvtest::Rel> &rels,
                     const std::vector<std::pair<std::string, std::string>> &parts)
    : package_(vmlPart(body), rels, parts),
      session_(host, mode),
      cacheStatus_(package_.cache(session_.handle(), &drawing_)) {}

int16_t VmlReader::read(uint32_t index, uint16_t readMode, int maxReads) {
  done_ = 0;
  reads_ = 0;
  int16_t status = VMLFilePrepDrawing(session_.handle(), index, readMode);
  // maxReads bounds a read that never reports completion: with 3, the loop ends at reads_ 3 with
  // status 0 and done_ still 0, so a caller has to look at done_ as well as the status.
  while (status == 0 && done_ == 0 && reads_ < maxReads) {
    ++reads_;
    status = VMLFileReadDrawing(session_.handle(), index, drawing_, nullptr, 0, &done_);
  }
  return status;
}

namespace {

std::string words(const HostCall &call) {
  std::string out;
  // Takes whole 4-byte words only: a payload of 10 bytes gives two numbers. Adding 4 on the left
  // avoids size() - 4, which would wrap around for an empty payload.
  for (size_t i = 0; i + 4 <= call.payload.size(); i += 4)
    out += " " + std::to_string(static_cast<int32_t>(call.word(i)));
  return out;
}

std::string hex(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "%X", v);
  return text;
}

}  // namespace

std::string vmlBrief(const HostCall &call) {
  const auto args = [&](size_t from, size_t to) {
    std::string out;
    for (size_t i = from; i < to && i < call.args.size(); ++i)
      out += (i > from ? " " : "") + std::to_string(call.arg(i));
    return out;
  };
  switch (call.slot) {
    case HOST_SLOT(HostPutDrawingRecord):
      // Record 782 with the payload words 1 and -2 becomes "D782 1 -2".
      return "D" + std::to_string(call.arg(0)) + words(call);
    case HOST_SLOT(HostPutProperty):
      return "P" + std::to_string(call.arg(0)) + words(call);
    case HOST_SLOT(HostBreak):
      return "B" + std::to_string(call.arg(0));
    case HOST_SLOT(HostBeginRecord):
      return "<" + hex(call.arg(0)) + " " + hex(call.arg(1)) + words(call);
    case HOST_SLOT(HostEndRecord):
      return ">" + hex(call.arg(0)) + " " + hex(call.arg(1));
    case HOST_SLOT(HostPutChars):
    case HOST_SLOT(HostPutCharBuffer): {
      std::string text;
      for (char16_t c : call.text()) text += c < 0x80 ? static_cast<char>(c) : '?';
      return "T\"" + text + "\"";
    }
    case HOST_SLOT(HostPutSpecialChar):
      return "S" + args(0, 1);
    case HOST_SLOT(HostSetAttribute):
      return "A" + args(0, 4);
    case HOST_SLOT(HostPutReference):
      return "F" + args(0, 4);
    case HOST_SLOT(HostSetReference):
      return "R";
    case HOST_SLOT(HostPutObjectRecord):
      // The offset counts bytes, so 140 is the 36th word of the payload.
      return "O" + std::to_string(call.word(140));
    case HOST_SLOT(HostPlaceObject):
      return "place " + hex(call.arg(1));
    case HOST_SLOT(HostSlot89):
      return "frame " + hex(call.arg(1));
    case HOST_SLOT(HostSlot106):
      return "G" + std::to_string(call.arg(0)) + words(call);
    default:
      return hostSlotName(call.slot);
  }
}

std::vector<std::string> vmlBriefs(const HostRecorder &host, size_t from, const std::vector<std::string> &keep) {
  std::vector<std::string> out;
  for (size_t i = from; i < host.calls().size(); ++i) {
    const std::string brief = vmlBrief(host.calls()[i]);
    // An empty keep lets every call through. Otherwise one matching prefix is enough, and it is
    // compared as plain text: "D78" matches both D782 and D783.
    bool kept = keep.empty();
    for (const std::string &prefix : keep) kept = kept || brief.compare(0, prefix.size(), prefix) == 0;
    if (kept) out.push_back(brief);
  }
  return out;
}

std::map<uint32_t, std::vector<std::string>> vmlReferenceItems(const HostRecorder &host) {
  std::map<uint32_t, std::vector<std::string>> items;
  std::vector<std::string> *open = nullptr;
  for (const HostCall &call : host.calls()) {
    if (call.is(HOST_SLOT(HostSetReference))) {
      // The pointer survives later insertions because map nodes do not move. A call without a
      // result gets no entry, and the items that follow it are dropped; a repeated id continues
      // its earlier list.
      open = call.result ? &items[*call.result] : nullptr;
    } else if (call.is(HOST_SLOT(HostPutReference)) && open) {
      if (call.arg(0) == OA12_REF_END) {
        open = nullptr;
      } else {
        open->push_back(vmlBrief(call));
      }
    }
  }
  return items;
}

std::string vmlRangeItem(const qvtest::ZipEntrySpan &span) {
  // Has to equal what vmlBrief writes for HostPutReference, argument for argument: start 120 and
  // length 45 give "F193 8 120 45".
  return "F193 8 " + std::to_string(span.start) + " " + std::to_string(span.length);
}

std::string vmlRangeEntry(const std::map<std::string, qvtest::ZipEntrySpan> &spans,
                          const std::vector<std::string> &items) {
  // The first item that equals some entry's range wins. The whole text is compared, so a length of
  // 4 does not match 45, and no match gives an empty name.
  for (const std::string &item : items)
    for (const auto &span : spans)
      if (item == vmlRangeItem(span.second)) return span.first;
  return "";
}
