// A VML reader state on the recording host, and the cache entries that the
// suites of the VML family build by hand.
#ifndef QV_SUPPORT_VML_H
#define QV_SUPPORT_VML_H

#include <cstdint>
#include <string>

#include "host_recorder.h"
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

#endif
