// qor::Array: a fixed-length, zero-initialised array of elements on the heap.
#ifndef QV_QOR_ARRAY_H
#define QV_QOR_ARRAY_H

#include <cstdint>

#include "qor_object.h"

namespace qor {

template <class T>
class Array : public Object {
 public:
  // `count` value-initialised elements; a negative count makes an empty array.
  explicit Array(int32_t count) : length(count > 0 ? count : 0), data(new T[count > 0 ? count : 0]()), borrowed(0) {}
  Array(const Array &) = delete;
  Array &operator=(const Array &) = delete;
  ~Array() override {
    if (borrowed == 0) delete[] data;
    data = nullptr;
  }

  // The same object, or another array of this element type whose elements are
  // the same values position by position (for pointers: the same addresses).
  bool equals(const Object *other) const override {
    if (other == this) return true;
    const auto *that = dynamic_cast<const Array<T> *>(other);
    if (that == nullptr || that->length != length) return false;
    for (int32_t i = 0; i < length; ++i)
      if (!(data[i] == that->data[i])) return false;
    return true;
  }

  int32_t length;
  T *data;
  uint8_t borrowed;  // 0: the array owns `data` and frees it
};

}  // namespace qor

#endif
