// The least behaviour of the output and teardown steps that belong to other
// modules (see oa12_steps.h). Each definition is weak: the module's own
// definition replaces it when that module is built in, and its entry here is
// then to be removed.
#include <cstring>

#include "o12.h"
#include "oa12_shape_output.h"
#include "oa12_steps.h"

#define QV_PENDING __attribute__((weak))

extern "C" {

QV_PENDING void Oa12DestroyHyperlink(Oa12Hyperlink *link) {
  FUTFreeImp(&link->targetHandle, reinterpret_cast<void **>(&link->target));
  std::memset(link, 0, sizeof *link);
}

QV_PENDING void Oa12DestroyAVList(Oa12Array *list) {
  FUTArrayFree(list);
}

}  // extern "C"
