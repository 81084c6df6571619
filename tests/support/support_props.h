// Reads the property records of the document-property and XMP readers back
// out of a recording host's calls.
#ifndef QV_SUPPORT_PROPS_H
#define QV_SUPPORT_PROPS_H

#include <cstdint>
#include <string>
#include <vector>

#include "host_recorder.h"

namespace qvtest {

struct RecordedProperty {
  uint32_t objectId = 0;  // of HostBeginRecord
  uint32_t endId = 0;     // of HostEndRecord
  std::u16string name;    // the units committed inside the name record
  // The value as text: characters, committed buffers, special characters 1
  // and 6 as tab and no-break space, symbol-set characters as they came.
  std::u16string text;
  std::vector<double> numbers;          // HostPutNumber values of kind 4
  std::vector<int32_t> integers;        // HostPutNumber values of kind 1
  std::vector<uint32_t> booleans;       // HostSlot111 codes
  std::vector<int32_t> formats;         // HostSlot73 format ids
  bool date = false;                    // HostPutReference(84, ...)
  std::vector<int32_t> formatsDefined;  // format objects defined inside it
};

std::vector<RecordedProperty> recordedProperties(const HostRecorder &host);

std::u16string u16(const std::string &ascii);
std::string narrow(const std::u16string &text);

}  // namespace qvtest

#endif
