/* The runtime services the library calls: everything it needs from outside the
 * standard library goes through these declarations (implemented in libqv_ut). */
#ifndef QV_RUNTIME_H
#define QV_RUNTIME_H

#include "ut_mem.h"
#include "ut_str.h"
#include "ut_io.h"
#include "ut_zip.h"
#include "ut_cfb.h"
#include "ut_xml.h"
#include "ut_crypto.h"
#include "ut_user.h"

#endif
