// Builds zip packages in memory with minizip's writer, for suites that need real archives.
#ifndef QV_SUPPORT_ZIP_H
#define QV_SUPPORT_ZIP_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ut_io.h"

struct PKGPart;

namespace qvtest {

// One relationship of a ".rels" part.
struct Rel {
  std::string id;
  std::string type;  // full URI, or a tail that relType() expands
  std::string target;
  bool external = false;
};

// The full URI of an ECMA-376 officeDocument relationship type ("officeDocument", "image", "hyperlink", ...).
std::string relType(const std::string &tail);
// The text of a relationship part holding these relationships.
std::string relsXml(const std::vector<Rel> &rels);

class ZipBuilder {
 public:
  enum Method { kStored, kDeflated };

  // Adds an entry; zip64 forces the zip64 extra fields even for a small entry.
  ZipBuilder &add(const std::string &name, const std::string &data, Method method = kDeflated, bool zip64 = false);
  ZipBuilder &stored(const std::string &name, const std::string &data) { return add(name, data, kStored); }
  // Adds the entry as interleaved pieces name/[0].piece ... name/[n-1].last.piece, pieces >= 1.
  ZipBuilder &pieced(const std::string &name, const std::string &data, unsigned pieces, Method method = kDeflated);
  ZipBuilder &rels(const std::string &name, const std::vector<Rel> &rels) { return add(name, relsXml(rels)); }
  // The archive's bytes; the builder can be reused afterwards.
  std::string finish();

 private:
  struct Entry {
    std::string name, data;
    Method method;
    bool zip64;
  };
  std::vector<Entry> entries_;
};

// A minimal valid package: "_rels/.rels" pointing at one main part with the given content.
std::string minimalPackage(const std::string &mainPart = "word/document.xml", const std::string &content = "<doc/>");

// The namespace declarations of a presentation part (a, r and p).
extern const char kPresentationNamespaces[];
// Adds a presentation with one slide: the package relationships, the
// presentation part and its relationship to "ppt/slides/slide1.xml", and the
// slide, whose p:spTree holds `shapes` after its group properties. The caller
// adds the slide's relationships.
void addOneSlidePresentation(ZipBuilder &zip, const std::string &shapes);

// A read-only memory stream over a copy of the bytes (null on failure); close it with its close slot.
HIOFILE memoryStream(const std::string &bytes, const char *name = nullptr);
// The whole remaining content of a stream; false on a read error.
bool readAll(HIOFILE stream, std::string *out);
// Inflates raw deflate data (as in a zip entry); false when it does not inflate.
bool inflateRaw(const std::string &data, std::string *out);

// One entry of a zip file and its bytes.
struct ZipPart {
  std::string name;  // as in the archive, with a leading "/"
  std::string text;
};
// The entries of the zip file at `path` whose names contain `infix` and end in
// `suffix` (none when the file is not a zip archive).
std::vector<ZipPart> zipParts(const std::string &path, const std::string &infix, const std::string &suffix);

// Where an entry's data lies in a zip archive: the offset of its first byte
// after the local header, its stored (compressed) size, its method.
struct ZipEntrySpan {
  uint64_t start = 0;
  uint64_t length = 0;
  uint16_t method = 0;
};
// The spans of the archive's entries by name, read from its end record,
// central directory and local headers with no zip library (no zip64): the
// independent view that byte ranges reported for parts are checked against.
std::map<std::string, ZipEntrySpan> zipEntrySpans(const std::string &archive);

// A package opened with PKGInit over a memory stream of the bytes; closed with PKGDeinit.
struct OpenedPackage {
  explicit OpenedPackage(const std::string &bytes);
  ~OpenedPackage();
  OpenedPackage(const OpenedPackage &) = delete;
  OpenedPackage &operator=(const OpenedPackage &) = delete;
  HIOFILE source = nullptr;
  PKGPart *root = nullptr;
  int16_t status = 0;
};

// Closes a stream when it goes out of scope.
struct StreamCloser {
  HIOFILE s;
  ~StreamCloser() {
    if (s) s->close(s);
  }
};

}  // namespace qvtest

#endif
