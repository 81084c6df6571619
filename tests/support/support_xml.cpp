/*
 * Feeds XML text to a reader from a string in memory, with short reads and a read error on demand.
 * Reads advance one position kept in the stream object, and closing releases nothing because the
 * object owns its bytes.
 */
#include "support_xml.h"

#include <cstring>

namespace {

TestStream *Self(HIOFILE s) {
  return reinterpret_cast<TestStream *>(s);
}

int32_t TestRead(HIOFILE s, void *buffer, uint32_t count, uint32_t *countRead) {
  TestStream *t = Self(s);
  size_t n = count;
  if (t->piece && n > t->piece) n = t->piece;
  if (n > t->bytes.size() - t->at) n = t->bytes.size() - t->at;
  // Tested after the size is clamped, so a read ending exactly at the limit succeeds, and a
  // failing one leaves the position unchanged.
  if (t->at + n > t->failAfter) return IO_ERR_SYSTEM;
  std::memcpy(buffer, t->bytes.data() + t->at, n);
  t->at += n;
  *countRead = static_cast<uint32_t>(n);
  return 0;
}

int32_t TestClose(HIOFILE) {
  return 0;
}

}  // namespace

TestStream::TestStream(std::string content) : bytes(std::move(content)) {
  static_assert(offsetof(TestStream, io) == 0, "the stream object starts with its slots");
  io.close = TestClose;
  io.read = TestRead;
}

XmlText::XmlText(const std::string &text, size_t piece) {
  TestStream stream(text);
  stream.piece = piece;
  status_ = UTXMLInit(&reader_, stream.handle());
}

XmlText::~XmlText() {
  UTXMLDeInit(&reader_);
}

std::u16string wideText(const uint16_t *text) {
  std::u16string out;
  for (; text && *text; ++text) out.push_back(static_cast<char16_t>(*text));
  return out;
}
