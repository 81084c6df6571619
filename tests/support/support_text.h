// Text bodies for the text suites: a body read from DrawingML text through
// the real reader onto the recording host, and a compact rendering of the
// host calls that text output makes.
#ifndef QV_SUPPORT_TEXT_H
#define QV_SUPPORT_TEXT_H

#include <cstdint>
#include <string>
#include <vector>

#include "oa12_text.h"
#include "support_drawingml.h"

class TextBodyDoc {
 public:
  // `xml` holds an a:txBody (or another element the test enters itself).
  explicit TextBodyDoc(const std::string &xml) : doc_(xml) {}
  ~TextBodyDoc() { Oa12DestroyTextData(&text); }
  TextBodyDoc(const TextBodyDoc &) = delete;
  TextBodyDoc &operator=(const TextBodyDoc &) = delete;

  // Enters the first a:txBody and reads it; checks that the reader consumed
  // the element when it succeeds.
  int16_t parse(int16_t applyDefaults = 1);

  uint32_t paraCount() const { return text.paragraphs.count; }
  Oa12Para &para(uint32_t i) const { return static_cast<Oa12Para *>(text.paragraphs.items)[i]; }
  Oa12Run &run(uint32_t p, uint32_t r) const { return static_cast<Oa12Run *>(para(p).runs.items)[r]; }
  std::u16string runText(uint32_t p, uint32_t r) const;

  DrawingMLDoc &doc() { return doc_; }
  Oa12Context *context() { return doc_.context(); }
  HostRecorder &host() { return doc_.host(); }

  Oa12TextData text{};

 private:
  DrawingMLDoc doc_;
};

// One line per host call: "attr code a b c", "chars text" (non-ASCII as
// \uXXXX), "special n", "colour 0xRRGGBB-as-sent", "font id", "script id kind",
// "tab kind decimal position", "ref code flags value", "break n", and the
// slot name for everything else.
std::vector<std::string> TextCalls(const HostRecorder &host);

#endif
