/*
 * Prints a package's document properties as the library reports them. dumpDocProps passes
 * printProperty to MSOXPutDocPropsImp with a Printer as its data, and the callback picks a name,
 * formats the value by its type and writes one line. Values take their JSON form in both listings,
 * so texts and dates are quoted in the plain one too.
 */
#include "dump_props.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "host_driver_text.h"
#include "msox.h"

namespace {

struct Printer {
  bool json;
  FILE *out;
};

// Names of the properties the library reports by host id.
const char *hostIdName(uint32_t id) {
  switch (id) {
    case 1:
      return "description";
    case 2:
      return "keywords";
    case 3:
      return "lastModifiedBy";
    case 4:
      return "creator";
    case 5:
      return "subject";
    case 6:
      return "title";
    case 16:
      return "category";
    case 20:
      return "Characters";
    case 21:
      return "Pages";
    case 22:
      return "Words";
    case 23:
      return "created";
    case 28:
      return "TotalTime";
    case 32:
      return "language";
    case 33:
      return "lastPrinted";
    case 48:
      return "revision";
    case 51:
      return "DocSecurity";
    case 52:
      return "Application";
    case 53:
      return "contentStatus";
    case 54:
      return "contentType";
    case 58:
      return "version";
    case 61:
      return "Company";
    case 62:
      return "modified";
    case 65:
      return "Lines";
    case 66:
      return "Paragraphs";
    case 71:
      return "CharactersWithSpaces";
    case 72:
      return "ScaleCrop";
    case 73:
      return "HyperlinksChanged";
    case 162:
      return "AppVersion";
    case 234:
      return "Template";
    default:
      return nullptr;
  }
}

const char *kindName(uint16_t type) {
  switch (type) {
    case MSOX_TYPE_INTEGER:
      return "integer";
    case MSOX_TYPE_NUMBER:
      return "number";
    case MSOX_TYPE_BOOLEAN:
      return "boolean";
    case MSOX_TYPE_DATE:
      return "date";
    default:
      return "text";
  }
}

std::string utf8(const uint16_t *text) {
  // A null text keeps length 0, so nothing is read through the pointer.
  size_t length = 0;
  while (text != nullptr && text[length] != 0) ++length;
  return hostUtf8(text, length);
}

std::string quoted(const std::string &text) { return hostJsonQuoted(text); }

// The library's day numbers count days from the start of the Julian period,
// one less than the Julian day number of the same date.
std::string isoDate(double dayNumber) {
  // Worked example: 2440587.5 gives whole 2440587, 43200 seconds and jdn 2440588; the steps below
  // then reach b 67, d 69, e 306 and m 10, which is 1970-01-01T12:00:00Z.
  double whole = std::floor(dayNumber);
  long long seconds = std::llround((dayNumber - whole) * 86400.0);
  long long jdn = static_cast<long long>(whole) + 1;
  // Rounding can fill the day: a fraction of 0.999999 is 86399.9 seconds and rounds to 86400,
  // which must become 00:00:00 of the next day and not 24:00:00.
  if (seconds >= 86400) {
    seconds -= 86400;
    ++jdn;
  }
  long long a = jdn + 32044, b = (4 * a + 3) / 146097, c = a - 146097 * b / 4;
  long long d = (4 * c + 3) / 1461, e = c - 1461 * d / 4, m = (5 * e + 2) / 153;
  long long day = e - (153 * m + 2) / 5 + 1, month = m + 3 - 12 * (m / 10), year = 100 * b + d - 4800 + m / 10;
  char text[128];
  std::snprintf(text, sizeof text, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lldZ", year, month, day, seconds / 3600,
                seconds / 60 % 60, seconds % 60);
  return text;
}

std::string number(double value) {
  // JSON has no number for these, so they go out as quoted strings; a NaN is the one value that
  // differs from itself.
  if (!std::isfinite(value)) return value != value ? "\"nan\"" : value > 0 ? "\"inf\"" : "\"-inf\"";
  char text[64];
  // 17 significant digits are enough to read the same double back.
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// The value in JSON form (texts and dates quoted).
std::string valueText(const MSOXPropInfo &info) {
  switch (info.valueType) {
    case MSOX_TYPE_INTEGER:
      return std::to_string(info.value.integer);
    case MSOX_TYPE_NUMBER:
      return number(info.value.number);
    case MSOX_TYPE_BOOLEAN:
      return info.value.boolean ? "true" : "false";
    case MSOX_TYPE_DATE:
      // A date is held in the same member as a number, as days with a fraction.
      return quoted(isoDate(info.value.number));
    default:
      return quoted(utf8(info.value.text));
  }
}

int32_t printProperty(uint16_t, const MSOXPropInfo *info, void *data) {
  const Printer &p = *static_cast<const Printer *>(data);
  const char *fixed = hostIdName(info->propertyId);
  // The property's own name wins, then the name known for its id, and last the bare id: an unnamed
  // property 7 is listed as "#7".
  std::string name = info->name != nullptr && info->name[0] != 0 ? utf8(info->name)
                     : fixed != nullptr                          ? fixed
                                                                 : "#" + std::to_string(info->propertyId);
  std::string value = valueText(*info);
  if (p.json) {
    std::fprintf(p.out, "{\"type\":\"property\",\"name\":%s,\"value\":%s,\"kind\":\"%s\"}\n", quoted(name).c_str(),
                 value.c_str(), kindName(info->valueType));
  } else {
    std::fprintf(p.out, "property %s (%s) = %s\n", name.c_str(), kindName(info->valueType), value.c_str());
  }
  return 0;
}

}  // namespace

int dumpDocProps(PKGPart *root, const HostFunctionTable *table, HostWord word1, HostWord word2, bool json, FILE *out) {
  // The printer lives in this stack frame, so its address is good only until the call below
  // returns.
  Printer printer = {json, out};
  return MSOXPutDocPropsImp(root, printProperty, &printer, table, word1, word2);
}
