/*
 * Supplies identity-based defaults for runtime objects and a string class that replaces them with
 * comparison by content. Each WString owns a heap copy of its text, always terminated, and
 * measures it once at construction. Hashing and equality both run over that stored length, so
 * equal strings hash alike, as a hash map needs.
 */
#include "qor_object.h"

#include <cstring>

namespace qor {

namespace {

uint16_t *copyUnits(const uint16_t *text, uint32_t length) {
  auto *units = new uint16_t[length + 1];
  if (length) std::memcpy(units, text, length * sizeof(uint16_t));
  units[length] = 0;
  return units;
}

uint32_t unitCount(const uint16_t *text) {
  uint32_t n = 0;
  if (text)
    while (text[n]) ++n;
  return n;
}

}  // namespace

AbstractObject::~AbstractObject() = default;

Object::~Object() = default;

uint32_t Object::hashCode() const {
  const auto address = reinterpret_cast<uintptr_t>(this);
  // Folds the upper address half into the lower. Widening to 64 bits first keeps the shift by 32
  // defined where pointers have 32 bits.
  return static_cast<uint32_t>(address ^ (static_cast<uint64_t>(address) >> 32));
}

bool Object::equals(const Object *other) const {
  return other == this;
}

WString Object::toString() const {
  return WString(className());
}

const char *Object::className(const Object &other) const {
  return other.className();
}

const char *Object::className() const {
  return "qor::Object";
}

// chars_ is declared before length_ and so initialised first; the copy waits for the body, where
// the length is known.
WString::WString(const uint16_t *text) : chars_(nullptr), length_(unitCount(text)) {
  chars_ = copyUnits(text, length_);
}

WString::WString(const char *ascii) : chars_(nullptr), length_(ascii ? static_cast<uint32_t>(std::strlen(ascii)) : 0) {
  chars_ = new uint16_t[length_ + 1];
  // Going through unsigned char turns byte 0xE9 into unit 0x00E9, not 0xFFE9.
  for (uint32_t i = 0; i < length_; ++i) chars_[i] = static_cast<unsigned char>(ascii[i]);
  chars_[length_] = 0;
}

WString::WString(const WString &other)
    : Object(other), chars_(copyUnits(other.chars_, other.length_)), length_(other.length_) {}

WString::~WString() {
  delete[] chars_;
}

uint32_t WString::hashCode() const {
  uint32_t h = 2166136261u;
  for (uint32_t i = 0; i < length_; ++i) h = (h ^ chars_[i]) * 16777619u;
  return h;
}

bool WString::equals(const Object *other) const {
  // A null pointer or an object of another class gives null here and compares unequal.
  const auto *that = dynamic_cast<const WString *>(other);
  return that && that->length_ == length_ && std::memcmp(that->chars_, chars_, length_ * sizeof(uint16_t)) == 0;
}

const char *WString::className() const {
  return "qor::WString";
}

const uint16_t *WString::chars() const {
  return chars_;
}

}  // namespace qor
