/* Document properties of a package: the core, extended and custom property
 * parts, reported to the host as property records and, optionally, to a
 * callback of the host. */
#ifndef QV_MSOX_H
#define QV_MSOX_H

#include <stddef.h>
#include <stdint.h>

#include "host.h"
#include "pkg.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Part kinds handed to the callback. */
#define MSOX_PART_EXTENDED 1
#define MSOX_PART_CORE 2
#define MSOX_PART_CUSTOM 3

/* Value types of MSOXPropInfo. */
#define MSOX_TYPE_UNKNOWN 0 /* a custom property without a known value element: text */
#define MSOX_TYPE_TEXT 1
#define MSOX_TYPE_INTEGER 2
#define MSOX_TYPE_NUMBER 3
#define MSOX_TYPE_BOOLEAN 4
#define MSOX_TYPE_DATE 5

/* Property id of every property that carries a name of its own. */
#define MSOX_NAMED_PROPERTY 500

/* What the callback receives for each value; the pointers are valid only
 * during the call. */
typedef struct MSOXPropInfo {
  uint32_t propertyId;
  uint32_t zero1;
  const uint16_t *name; /* NUL-terminated; empty for properties without a name */
  uint16_t valueType;
  uint16_t zero2[3];
  union {
    const uint16_t *text; /* types 0 and 1, NUL-terminated */
    int32_t integer;
    double number; /* numbers, and dates as day numbers */
    uint16_t boolean;
    uint64_t bits;
  } value;
} MSOXPropInfo;

typedef int32_t (*MSOXPropCallback)(uint16_t partKind, const MSOXPropInfo *info, void *callbackData);

int16_t MSOXPutDocPropsImp(PKGPart *package, MSOXPropCallback callback, void *callbackData,
                           const HostFunctionTable *table, HostWord hostWord1, HostWord hostWord2);

#ifdef __cplusplus
}
static_assert(sizeof(MSOXPropInfo) == 32, "MSOXPropInfo is 32 bytes");
static_assert(offsetof(MSOXPropInfo, name) == 8, "name at 8");
static_assert(offsetof(MSOXPropInfo, valueType) == 16, "value type at 16");
static_assert(offsetof(MSOXPropInfo, value) == 24, "value at 24");
#endif

#endif
