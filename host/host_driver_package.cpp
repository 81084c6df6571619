// Chooses the package's driver by the root element of its main part, read
// once, rather than letting each driver open and read the part to find out.
#include <string>

#include "host_driver.h"

namespace {

// The local name of the main part's root element; empty when the part cannot
// be opened or read to its first element.
std::u16string MainRootName(PKGPart *root) {
  PKGPart *main = nullptr;
  if (HostOpenMainPart(root, &main) != 0) return {};
  std::u16string name;
  UTXMLReader reader{};
  if (UTXMLInit(&reader, PKGGetHIOFILE(main)) == 0) {
    for (;;) {
      XmlTagRecord tag{};
      const uint16_t *local = nullptr;
      const int16_t event = UTXMLReadNextTag(&reader, &tag, &local);
      if (event == UTXML_TEXT || (event == UTXML_TAG && (tag.flags & UTXML_FLAG_END))) continue;
      if (event == UTXML_TAG && local != nullptr) name = reinterpret_cast<const char16_t *>(local);
      break;
    }
  }
  UTXMLDeInit(&reader);
  PKGCloseFile(main);
  return name;
}

}  // namespace

int16_t HostDrivePackage(PKGPart *root, Oa12Context *context, HostDriverObserver *observer) {
  if (root == nullptr || context == nullptr || observer == nullptr) return PKG_E_ARG;
  // Each driver turns down a main part of another root with PKG_E_NOT_FOUND
  // before it does anything else, so those it would turn down are skipped.
  // A root that cannot be told goes to every driver in turn.
  const std::u16string rootName = MainRootName(root);
  const bool workbook = rootName == u"workbook", document = rootName == u"document";
  int16_t status = PKG_E_NOT_FOUND;
  if (!workbook && !document) status = HostDrivePresentation(root, context, observer);
  if (status == PKG_E_NOT_FOUND && !document) status = HostDriveWorkbook(root, context, observer);
  if (status == PKG_E_NOT_FOUND) status = HostDriveDocument(root, context, observer);
  return status;
}
