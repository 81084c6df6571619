// A VML reader state on the recording host, and the cache entries that the
// suites of the VML family build by hand.
#ifndef QV_SUPPORT_VML_H
#define QV_SUPPORT_VML_H

#include <cstdint>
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
  explicit VmlPackage(const std::string &vml, const std::vector<qvtest::Rel> &vmlRels = {});
  ~VmlPackage();
  VmlPackage(const VmlPackage &) = delete;
  VmlPackage &operator=(const VmlPackage &) = delete;

  HIOFILE source() { return package_->source; }
  PKGPart *part() { return part_; }
  // VMLFileCache with the package's own stream.
  int16_t cache(VMLHandle *handle, uint16_t *drawing);

 private:
  std::unique_ptr<qvtest::OpenedPackage> package_;
  PKGPart *main_ = nullptr;
  PKGPart *part_ = nullptr;
};

#endif
