// The runtime's object classes: the virtual root that every runtime object
// shares, the object base, and the wide string that the library's id maps use
// as their key. The container templates (qor_fasthashmap.h, qor_array.h) are
// instantiated by the library itself; these classes live in libqv_ut.
//
// Allocation follows the language: constructors that need memory throw
// std::bad_alloc, and the library catches it where it meets the C interface.
#ifndef QV_QOR_OBJECT_H
#define QV_QOR_OBJECT_H

#include <cstdint>

namespace qor {

class WString;

class AbstractObject {
 public:
  virtual ~AbstractObject();
};

class Object : public virtual AbstractObject {
 public:
  Object() = default;
  Object(const Object &) = default;
  Object &operator=(const Object &) = default;
  ~Object() override;

  // Identity: an object equals itself only, and hashes by its address.
  virtual uint32_t hashCode() const;
  virtual bool equals(const Object *other) const;
  // The class name as text.
  virtual WString toString() const;
  // The class name of `other`, and of this object.
  virtual const char *className(const Object &other) const;
  virtual const char *className() const;
};

// An immutable UTF-16 string: a copy of a NUL-terminated text (null counts as
// empty), with its length in units before the terminator.
class WString : public Object {
 public:
  explicit WString(const uint16_t *text);
  explicit WString(const char *ascii);
  WString(const WString &other);
  WString &operator=(const WString &) = delete;
  ~WString() override;

  // FNV-1a over the UTF-16 units: h = 2166136261, then for every unit u
  // h = (h ^ u) * 16777619 in 32-bit arithmetic. Stated here because the
  // order in which the id maps hand out their keys follows from it.
  uint32_t hashCode() const override;
  // The same characters in the same order.
  bool equals(const Object *other) const override;
  const char *className() const override;

  // The characters with their terminating NUL.
  virtual const uint16_t *chars() const;
  uint32_t length() const { return length_; }

 private:
  uint16_t *chars_;
  uint32_t length_;
};

}  // namespace qor

#endif
