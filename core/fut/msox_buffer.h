// Growth of the native memory pairs that the property readers keep their
// texts in.
#ifndef QV_MSOX_BUFFER_H
#define QV_MSOX_BUFFER_H

#include <cstdint>

#include "fut.h"

// Makes the pair hold at least `needed` elements, growing it `step` elements
// at a time and keeping its content. A failed growth leaves the pair as it
// was and returns the status of the growth (-3 for sizes beyond 32 bits).
template <class T>
int32_t msoxReserve(SYSHANDLE &handle, T *&address, uint32_t &capacity, uint64_t needed, uint32_t step) {
  if (needed > UINT32_MAX) return -3;
  void *block = address;
  int32_t status = FUTArrayReserve(&handle, &block, &capacity, static_cast<uint32_t>(needed), step, sizeof(T));
  address = static_cast<T *>(block);
  // A block that could not be locked again is of no use.
  if (status == 0 && address == nullptr) return -4;
  return status;
}

template <class T>
void msoxRelease(SYSHANDLE &handle, T *&address, uint32_t &capacity) {
  void *block = address;
  FUTFreeImp(&handle, &block);
  address = nullptr;
  capacity = 0;
}

#endif
