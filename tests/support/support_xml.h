// XML text for the suites: a part stream over bytes (optionally read in small
// pieces or failing) and a pull reader set up on it.
#ifndef QV_SUPPORT_XML_H
#define QV_SUPPORT_XML_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "runtime.h"

// A read-only stream over a copy of `bytes`. Each read delivers at most
// `piece` bytes (0: as many as asked); with `failAfter` set, the read that
// would pass that many bytes fails.
struct TestStream {
  IOFILE io{};
  std::string bytes;
  size_t at = 0;
  size_t piece = 0;
  size_t failAfter = SIZE_MAX;

  explicit TestStream(std::string content);
  HIOFILE handle() { return &io; }
};

// A reader over XML text, ended when it goes out of scope.
class XmlText {
 public:
  explicit XmlText(const std::string &text, size_t piece = 0);
  ~XmlText();
  XmlText(const XmlText &) = delete;
  XmlText &operator=(const XmlText &) = delete;

  UTXMLReader *reader() { return &reader_; }
  int16_t initStatus() const { return status_; }

 private:
  UTXMLReader reader_{};
  int16_t status_;
};

// UTF-16 text as a std::u16string (up to the terminating NUL).
std::u16string wideText(const uint16_t *text);

#endif
