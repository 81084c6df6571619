// A VML reader state on the recording host, and the cache entries that the
// suites of the VML family build by hand.
#ifndef QV_SUPPORT_VML_H
#define QV_SUPPORT_VML_H

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host_recorder.h"
#include "support_zip.h"
#include "vml.h"
#include "vml_internal.h"

class VmlSession {
 public:
  explicit VmlSession(HostRecorder &host, uint16_t mode = VML_MODE_DOCUMENT);
  ~VmlSession();
  VmlSession(const VmlSession &) = delete;
  VmlSession &operator=(const VmlSession &) = delete;

  VMLHandle *handle() { return &handle_; }
  VMLProcessInfo &info() { return info_; }
  VMLState *state() { return handle_.state; }
  int16_t initStatus() const { return initStatus_; }

  // A new drawing of that part name; its index.
  uint16_t addDrawing(const std::u16string &name = u"drawing.vml");
  // A cached top-level shape as the caching pass leaves one: the next
  // sequence, no shapetype yet, its id and o:spid in the maps when given.
  uint32_t addShape(uint16_t drawing, const char16_t *id = nullptr, const char16_t *spid = nullptr, uint16_t flags = 0);
  // Lists a shape as the drawing's next control.
  void addControl(uint16_t drawing, uint32_t shape);
  VMLShapeRec &shape(uint16_t drawing, uint32_t index);

 private:
  VMLHandle handle_{};
  VMLProcessInfo info_{};
  int16_t initStatus_;
};

// The namespace declarations of a VML part (v, o, x, p, w10 and r).
extern const char kVmlNamespaces[];
// A VML part as writers make one: an <xml> root holding `body`.
std::string vmlPart(const std::string &body);

// A package with one VML part, xl/drawings/vmlDrawing1.vml, that the main
// part relates to as rId1; the VML part's own relationships when given. The
// VML part is opened the way a host opens it, by its relationship.
class VmlPackage {
 public:
  // `parts`: further entries of the package (name, content).
  explicit VmlPackage(const std::string &vml, const std::vector<qvtest::Rel> &vmlRels = {},
                      const std::vector<std::pair<std::string, std::string>> &parts = {});
  ~VmlPackage();
  VmlPackage(const VmlPackage &) = delete;
  VmlPackage &operator=(const VmlPackage &) = delete;

  HIOFILE source() { return package_->source; }
  PKGPart *part() { return part_; }
  // The archive's bytes.
  const std::string &bytes() const { return bytes_; }
  // VMLFileCache with the package's own stream.
  int16_t cache(VMLHandle *handle, uint16_t *drawing);

 private:
  std::string bytes_;
  std::unique_ptr<qvtest::OpenedPackage> package_;
  PKGPart *main_ = nullptr;
  PKGPart *part_ = nullptr;
};

// A VML part of that body cached in a package of its own (with its
// relationships and further parts) and read shape by shape as a host reads.
class VmlReader {
 public:
  VmlReader(HostRecorder &host, const std::string &body, uint16_t mode = VML_MODE_DOCUMENT,
            const std::vector<qvtest::Rel> &rels = {},
            const std::vector<std::pair<std::string, std::string>> &parts = {});
  int16_t cacheStatus() const { return cacheStatus_; }
  uint16_t drawing() const { return drawing_; }
  VmlSession &session() { return session_; }
  VMLState *state() { return session_.state(); }
  const std::string &packageBytes() const { return package_.bytes(); }
  // Arms shape `index` in that read mode and reads it until it is done, a
  // read returns a status or `maxReads` reads were made. The last status;
  // done() and reads() tell how the read ended.
  int16_t read(uint32_t index = 0, uint16_t readMode = 0, int maxReads = 64);
  uint16_t done() const { return done_; }
  int reads() const { return reads_; }

 private:
  VmlPackage package_;
  VmlSession session_;
  uint16_t drawing_ = VML_NO_DRAWING;  // before the status: caching sets it
  int16_t cacheStatus_;
  uint16_t done_ = 0;
  int reads_ = 0;
};

// A host call in short form, for comparing what the VML reader sent:
// "D777 0 0 100 50" a drawing record with its payload words, "P275 1 0 0 0" a
// property, "B11" a HostBreak question, "<A0150000 100001" and
// ">A0150000 100001" an object's begin and end (code and id in hex),
// "T\"ab\"" characters (HostPutChars and HostPutCharBuffer), "S1" a special
// character, "A12 196608 0 0" an attribute, "F193 8 1000 1000" a
// reference, "R" HostSetReference, "O72" a picture record by its kind,
// "place 300000" and "frame 300000" a placement (HostPlaceObject, HostSlot89),
// "G177 0 50 50 90 0" a gradient (HostSlot106);
// any other call by its slot's name.
std::string vmlBrief(const HostCall &call);
// The host's calls from `from` on in short form; with `keep`, only those
// whose short form begins with one of its prefixes.
std::vector<std::string> vmlBriefs(const HostRecorder &host, size_t from = 0,
                                   const std::vector<std::string> &keep = {});
// What each reference that the host handed out (HostSetReference) was made
// of: its items up to the closing 194, in short form ("F193 8 1000 1000").
std::map<uint32_t, std::vector<std::string>> vmlReferenceItems(const HostRecorder &host);
// The item that locates an entry's data, "F193 8 start length".
std::string vmlRangeItem(const qvtest::ZipEntrySpan &span);
// The entry of the archive whose data the reference's range item names, or "".
std::string vmlRangeEntry(const std::map<std::string, qvtest::ZipEntrySpan> &spans,
                          const std::vector<std::string> &items);

#endif
