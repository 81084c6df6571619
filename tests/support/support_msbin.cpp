/*
 * Serialises records as byte strings that nest by concatenation, and serves them through an IOFILE
 * whose slots are local functions. A child is built first, because its size goes into the parent's
 * header. Stream keeps one position that Read and Seek move and Tell reports; it can lie beyond
 * the held bytes.
 */
#include "support_msbin.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace msbin {

std::string U16(uint16_t v) {
  // The braces pick the character-list constructor, which keeps zero bytes: 0x0FA8 becomes A8 0F,
  // and 0 becomes two zeros.
  return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}

std::string U32(uint32_t v) {
  return U16(static_cast<uint16_t>(v)) + U16(static_cast<uint16_t>(v >> 16));
}

std::string Units(const std::u16string &text) {
  std::string out;
  for (char16_t c : text) out += U16(static_cast<uint16_t>(c));
  return out;
}

namespace {

std::string Header(uint16_t versionAndInstance, uint16_t type, uint32_t length) {
  return U16(versionAndInstance) + U16(type) + U32(length);
}

Stream *Self(HIOFILE s) {
  return reinterpret_cast<Stream *>(s);
}

uint64_t Length(const Stream &t) {
  return std::max<uint64_t>(t.bytes.size(), t.claimed);
}

int32_t Read(HIOFILE s, void *buffer, uint32_t count, uint32_t *countRead) {
  Stream *t = Self(s);
  // Past the held bytes a read succeeds with count 0. With 10 bytes and claimed 100, a seek to the
  // end makes Tell give 100 and the next Read nothing.
  const uint64_t held = t->at < t->bytes.size() ? t->bytes.size() - t->at : 0;
  const auto n = static_cast<uint32_t>(std::min<uint64_t>(count, held));
  if (n != 0) std::memcpy(buffer, t->bytes.data() + t->at, n);
  t->at += n;
  *countRead = n;
  return 0;
}

int32_t Seek(HIOFILE s, uint32_t whence, int64_t offset) {
  Stream *t = Self(s);
  if (t->seekFails) return IO_ERR_SYSTEM;
  const int64_t base = whence == IO_SEEK_END ? static_cast<int64_t>(Length(*t)) : 0;
  if (whence == IO_SEEK_CUR || base + offset < 0) return IO_ERR_BADARG;
  t->at = static_cast<uint64_t>(base + offset);
  return 0;
}

int32_t Tell(HIOFILE s, uint32_t *position) {
  *position = static_cast<uint32_t>(Self(s)->at);
  return 0;
}

int32_t Close(HIOFILE) {
  return 0;
}

}  // namespace

std::string Atom(uint16_t type, const std::string &body, int64_t length) {
  // A given length goes into the header even where it disagrees with the body, 0 included, so a
  // test can build a record that is cut short.
  return Header(0, type, static_cast<uint32_t>(length < 0 ? static_cast<int64_t>(body.size()) : length)) + body;
}

std::string Container(uint16_t type, const std::string &children) {
  return Header(0xF, type, static_cast<uint32_t>(children.size())) + children;
}

std::string FontEntity(const std::u16string &name) {
  // A name of 32 units or more fills the field and leaves no terminating zero.
  std::string face = Units(name.substr(0, 32));
  face.resize(64, '\0');
  return Atom(kFontEntity, face + std::string(4, '\0'));
}

std::string ParagraphRun(uint32_t count, uint32_t masks, const std::string &fields) {
  return U32(count) + U16(0) + U32(masks) + fields;
}

std::string CharacterRun(uint32_t count, uint16_t styleMasks, uint16_t masks, const std::string &fields) {
  return U32(count) + U16(styleMasks) + U16(masks) + fields;
}

Stream::Stream(std::string content) : bytes(std::move(content)) {
  // Self casts the handle back to the Stream, which works only while io sits at offset 0.
  static_assert(offsetof(Stream, io) == 0, "the stream object starts with its slots");
  io.close = Close;
  io.read = Read;
  io.seek = Seek;
  io.tell = Tell;
}

}  // namespace msbin
