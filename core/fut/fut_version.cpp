/*
 * Gives the library's version text external linkage under a C name.
 */
#include "fut.h"

extern "C" const char *const version = "libqv_fut 0.1.0";
