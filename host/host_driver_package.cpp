// Chooses the package's driver by the root element of its main part, read
// once, rather than letting each driver open and read the part to find out.
#include <string>
#include <string_view>

#include "host_driver.h"
#include "host_files.h"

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
bool RootName(std::string_view head, std::u16string *result) {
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

// What the root name is told from: the part's first 64 KiB.
constexpr size_t kRootNameBytes = 65536;

// The local name of the main part's root element, from its bytes rather than
// a parse of the whole part; empty when they do not tell.
std::u16string RootName(const std::string &bytes) {
  std::u16string name;
  RootName(std::string_view(bytes).substr(0, kRootNameBytes), &name);
  return name;
}

// The same from the first bytes of the part's stream, read in small steps:
// the root mostly comes within the first few hundred bytes, and every byte
// asked for is inflated.
std::u16string RootNameInSteps(HIOFILE stream) {
  std::string head;
  std::u16string name;
  for (char chunk[512]; head.size() < kRootNameBytes;) {
    uint32_t got = 0;
    if (stream->read(stream, chunk, sizeof chunk, &got) != 0 || got == 0) break;
    head.append(chunk, got);
    if (RootName(head, &name)) break;
  }
  return name;
}

// The same from a fresh stream of the main part; empty when it cannot be opened.
std::u16string MainRootNameInSteps(PKGPart *root) {
  PKGPart *main = nullptr;
  if (HostOpenMainPart(root, &main) != 0) return {};
  std::u16string name = RootNameInSteps(PKGGetHIOFILE(main));
  PKGCloseFile(main);
  return name;
}

// The drivers in turn, each on the main part it opens, or on `main`.
template <class Main>
int16_t DriveEach(Main main, const std::u16string &rootName, Oa12Context *context, HostDriverObserver *observer) {
  const bool workbook = rootName == u"workbook", document = rootName == u"document";
  int16_t status = PKG_E_NOT_FOUND;
  if (!workbook && !document) status = HostDrivePresentation(main, context, observer);
  if (status == PKG_E_NOT_FOUND && !document) status = HostDriveWorkbook(main, context, observer);
  if (status == PKG_E_NOT_FOUND) status = HostDriveDocument(main, context, observer);
  return status;
}

}  // namespace

int16_t HostDrivePackage(PKGPart *root, Oa12Context *context, HostDriverObserver *observer) {
  if (root == nullptr || context == nullptr || observer == nullptr) return PKG_E_ARG;
  // Each driver turns down a main part of another root with PKG_E_NOT_FOUND
  // before it does anything else, so those it would turn down are skipped.
  // A root that cannot be told goes to every driver in turn. A small part is
  // read whole once (one read of its size is inflated in one step) and the
  // drivers parse those bytes. A large one (a document's body) would cost
  // more in copies of its bytes than its start costs inflated twice: its
  // root is read from its first bytes, and each driver reads its own stream,
  // as does a part that cannot be read to its end, meeting its fault as it comes.
  HostMainPart main(root);
  if (const std::string *bytes = main.Bytes()) return DriveEach(&main, RootName(*bytes), context, observer);
  const bool untouched = main.status() == 0 && !main.Read();
  const std::u16string name = untouched ? RootNameInSteps(PKGGetHIOFILE(main.part())) : MainRootNameInSteps(root);
  return DriveEach(root, name, context, observer);
}

const std::string *HostMainPart::Bytes() {
  if (status_ != 0) return nullptr;
  if (!read_) {
    HIOFILE stream = PKGGetHIOFILE(part_);
    uint64_t size = 0;
    const bool sized = stream->getInfo && stream->getInfo(stream, IO_INFO_SIZE, &size) == 0;
    if (!sized || size > kHeldWhole) return nullptr;
    read_ = true;
    whole_ = hostReadStream(stream, &bytes_);
  }
  return whole_ ? &bytes_ : nullptr;
}

int16_t HostMainPart::InitReader(UTXMLReader *reader) {
  if (!read_) return UTXMLInit(reader, PKGGetHIOFILE(part_));
  return whole_ ? HostInitReaderOn(reader, bytes_) : UTXML_E_STREAM;
}

int16_t HostInitReaderOn(UTXMLReader *reader, const std::string &bytes) {
  const IOMEMORYSPEC spec{bytes.data(), bytes.size(), nullptr};
  HIOFILE memory = nullptr;
  if (IOOpen(&memory, IO_OPEN_MEMORY, &spec, 0) != 0) return UTXML_E_NO_MEMORY;
  const int16_t status = UTXMLInit(reader, memory);
  memory->close(memory);
  return status;
}
