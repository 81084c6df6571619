// Chooses the package's driver by the root element of its main part, read
// once, rather than letting each driver open and read the part to find out.
#include <string>

#include "host_driver.h"

namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// A byte of an element name: what an XML name is made of, any byte of a
// multi-byte character included.
bool IsNameByte(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 0x80 || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || c == '_' ||
         c == '-' || c == '.' || c == ':';
}

// The local name of the root element that `head`, the first bytes of a part,
// spells after a UTF-8 mark, white space, the XML declaration, processing
// instructions and comments. False when more bytes are needed to tell; true
// with an empty name when these bytes hold anything else first (another
// encoding, a document type), which leaves the root to a parse.
bool RootName(const std::string &head, std::u16string *result) {
  result->clear();
  size_t at = head.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  for (;;) {
    while (at < head.size() && IsSpace(head[at])) ++at;
    if (head.size() - at < 4) return false;
    if (head.compare(at, 2, "<?") == 0) {
      at = head.find("?>", at + 2);
    } else if (head.compare(at, 4, "<!--") == 0) {
      at = head.find("-->", at + 4);
    } else {
      break;
    }
    if (at == std::string::npos) return false;
    at += head[at] == '?' ? 2 : 3;
  }
  if (head[at] != '<') return true;
  const size_t name = ++at;
  while (at < head.size() && IsNameByte(head[at])) ++at;
  if (at == head.size()) return false;
  if (at == name || !(IsSpace(head[at]) || head[at] == '>' || head[at] == '/')) return true;
  const size_t colon = head.find(':', name);
  for (size_t i = colon < at ? colon + 1 : name; i < at; ++i) {
    if (static_cast<unsigned char>(head[i]) >= 0x80) {  // a name for a parse to tell
      result->clear();
      return true;
    }
    *result += static_cast<char16_t>(head[i]);
  }
  return true;
}

// The local name of the main part's root element, from the part's first
// bytes rather than a parse of the whole part (which the driver then parses
// again); empty when the part cannot be opened or its first 64 KiB do not tell.
std::u16string MainRootName(PKGPart *root) {
  PKGPart *main = nullptr;
  if (HostOpenMainPart(root, &main) != 0) return {};
  std::string head;
  std::u16string name;
  HIOFILE stream = PKGGetHIOFILE(main);
  // In small steps: the root mostly comes within the first few hundred bytes,
  // and every byte asked for is inflated.
  for (char chunk[512]; head.size() < 65536;) {
    uint32_t got = 0;
    if (stream->read(stream, chunk, sizeof chunk, &got) != 0 || got == 0) break;
    head.append(chunk, got);
    if (RootName(head, &name)) break;
  }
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
