// The package driver for workbooks: the drawing of every sheet and chart
// sheet, in the order of the workbook's sheet list.
#include <string>
#include <vector>

#include "host_driver.h"
#include "host_driver_chart.h"
#include "host_driver_vml.h"

namespace {

constexpr char kDrawingRel[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/drawing";

// The r:id of each sheet of the workbook part, worksheets and chart sheets
// alike; PKG_E_NOT_FOUND when the part is no workbook.
int16_t SheetIds(HostMainPart *workbook, std::vector<std::u16string> *ids) {
  UTXMLReader reader{};
  int16_t status = workbook->InitReader(&reader);
  for (bool first = true; status == 0;) {
    XmlTagRecord tag{};
    const uint16_t *local = nullptr;
    const int16_t event = UTXMLReadNextTag(&reader, &tag, &local);
    if (event == UTXML_END_OF_DOCUMENT) break;
    if (event == UTXML_TEXT || (event == UTXML_TAG && (tag.flags & UTXML_FLAG_END))) continue;
    if (event != UTXML_TAG) {
      status = event;
      break;
    }
    const std::u16string name = reinterpret_cast<const char16_t *>(local);
    if (first && name != u"workbook") status = PKG_E_NOT_FOUND;
    first = false;
    const uint16_t *value = nullptr;
    uint32_t length = 0;
    if (name == u"sheet" && UTXMLGetAttribute(&reader, UTXML_GROUP_RELATIONSHIPS, "id", &value, &length) == UTXML_OK) {
      ids->emplace_back(reinterpret_cast<const char16_t *>(value));
    }
  }
  UTXMLDeInit(&reader);
  return status;
}

}  // namespace

int16_t HostDriveWorkbook(PKGPart *root, Oa12Context *context, HostDriverObserver *observer) {
  if (root == nullptr || context == nullptr || observer == nullptr) return PKG_E_ARG;
  HostMainPart main(root);
  return HostDriveWorkbook(&main, context, observer);
}

int16_t HostDriveWorkbook(HostMainPart *main, Oa12Context *context, HostDriverObserver *observer) {
  int16_t status = main->status();
  if (status != 0) return status;
  PKGPart *workbook = main->part();
  std::vector<std::u16string> ids;
  status = SheetIds(main, &ids);
  // A workbook without a theme is read without one.
  if (status == 0) HostUseTheme(workbook, context);
  HostVmlDrawings vml(context, observer, VML_MODE_SPREADSHEET);
  for (size_t i = 0; status == 0 && i < ids.size(); ++i) {
    PKGPart *sheet = nullptr;
    const int16_t opened = PKGOpenFileByRelId(&sheet, reinterpret_cast<const uint16_t *>(ids[i].c_str()), workbook);
    if (opened != 0) {
      observer->problem(HostPartName(workbook), "sheet " + std::to_string(i + 1) + " cannot be opened", opened);
      continue;
    }
    // Comments and form controls: the sheet's VML drawings, cached first.
    vml.cacheRelated(sheet, true);
    PKGPart *drawing = nullptr;
    if (PKGOpenFileByType(&drawing, nullptr, kDrawingRel, sheet) == 0) {
      const HostSheetGrid grid = HostReadSheetGrid(sheet);
      HostWalkDrawing(drawing, context, observer, &grid);
      PKGCloseFile(drawing);
    }
    vml.unlink();
    PKGCloseFile(sheet);
  }
  return status;
}
