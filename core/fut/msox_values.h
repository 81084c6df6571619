// Typed values of document properties: the built-in number formats they
// refer to and their conversion from the property's text.
#ifndef QV_MSOX_VALUES_H
#define QV_MSOX_VALUES_H

#include <cstddef>
#include <cstdint>

#include "msox.h"
#include "msox_hostout.h"

// Which of the five built-in formats (-16 to -12) this call has sent.
struct MsoxFormats {
  uint16_t sent[5];
};

// Sends the value `text` (NUL-terminated, `length` units) as `type` inside the
// open property record and fills `info->value`. Text of types 0 and 1 is
// sent as it stands.
void msoxPutValue(const MsoxHost &host, MsoxFormats &formats, uint16_t type, const uint16_t *text, size_t length,
                  MSOXPropInfo *info);

// The day number of a date: days since the start of the Julian period, with
// the time of day as a fraction. False for a month outside 1 to 12.
struct MsoxDate {
  int32_t month, day, year, minuteOffset, hour, minute, second;
};
bool msoxDayNumber(const MsoxDate &date, double *dayNumber);

#endif
