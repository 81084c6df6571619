#include "fut.h"

extern "C" {
__attribute__((visibility("default"))) const char *const version = "libqv_fut 0.1.0";
}
