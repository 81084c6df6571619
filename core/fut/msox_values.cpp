/*
 * Turns the text of a property into a typed value, stores it in the caller's info record and sends
 * it to the host through its output table. Numbers and dates need a number format, which is
 * defined once per MsoxFormats and then selected before the value itself goes out. The formats
 * argument is the shared state: it remembers what has been defined, so the same object has to be
 * passed for the values of one output run. Text that cannot be read as a number or date still
 * selects its format but sends no number. The day number that dates are sent as is computed here
 * too.
 */
#include "msox_values.h"

#include <initializer_list>

#include "o12.h"
#include "runtime.h"

namespace {

constexpr uint32_t kFormatRecord = 0xA0100000u;
// The ids run from -16 to -12 without a gap, because ensureFormat turns an id into an index of
// MsoxFormats::sent, which has five entries.
constexpr int32_t kFormatDate = -16;
constexpr int32_t kFormatInteger = -15;
constexpr int32_t kFormatNumber = -14;
constexpr int32_t kFormatMantissa = -13;
constexpr int32_t kFormatFixed = -12;

// Number-format tokens of the host's vocabulary.
constexpr uint32_t kDigit = 257, kDecimalPoint = 259, kExponent = 267, kDay = 290, kMonth = 292, kYear4 = 295,
                   kHour2 = 297, kMinute2 = 299, kSecond2 = 301, kDateSeparator = 304, kTimeSeparator = 305,
                   kTimeStart = 306;

constexpr uint32_t kBooleanTrue = 0x1012D, kBooleanFalse = 0x1012E;
constexpr uint32_t kNumberInteger = 1, kNumberDouble = 4;
constexpr uint32_t kUseFormat = 2;
constexpr uint32_t kDateReference = 84, kFormatReference = 128;

// The largest magnitude the fixed-point form of the number format shows.
constexpr double kFixedLimit = 99999999999999.0;

void putTokens(const MsoxHost &host, uint32_t token, int count) {
  for (int i = 0; i < count; ++i) host.table.HostPutSpecialChar(token, host.word1, host.word2);
}

void putTokenList(const MsoxHost &host, std::initializer_list<uint32_t> tokens) {
  for (uint32_t token : tokens) host.table.HostPutSpecialChar(token, host.word1, host.word2);
}

// Sends what stands between the begin and end of a format record. An id without a case here would
// produce an empty record.
void sendFormatContent(const MsoxHost &host, int32_t id) {
  switch (id) {
    case kFormatInteger:
      putTokens(host, kDigit, 13);
      break;
    case kFormatNumber:
      // The general number format has no digit tokens of its own. It refers to the mantissa and
      // fixed formats by id, and each reference is followed by the same limit, so msoxPutValue has
      // to define those two as well.
      host.table.HostPutReference(kFormatReference, 2, 1, static_cast<uint32_t>(kFormatMantissa), host.word1,
                                  host.word2);
      host.table.HostPutNumber(kNumberDouble, 0, &kFixedLimit, host.word1, host.word2);
      host.table.HostPutReference(kFormatReference, 4, 1, static_cast<uint32_t>(kFormatFixed), host.word1, host.word2);
      host.table.HostPutNumber(kNumberDouble, 0, &kFixedLimit, host.word1, host.word2);
      break;
    case kFormatMantissa:
      // One digit, the point, 13 digits, then an exponent of two digits: 14 significant digits in
      // the pattern.
      putTokenList(host, {kDigit, kDecimalPoint});
      putTokens(host, kDigit, 13);
      putTokenList(host, {kExponent, kDigit, kDigit});
      break;
    case kFormatFixed:
      putTokens(host, kDigit, 13);
      putTokenList(host, {kDecimalPoint});
      putTokens(host, kDigit, 13);
      break;
    case kFormatDate: {
      putTokenList(host, {kMonth, kDateSeparator, kDay, kDateSeparator, kYear4});
      static const uint16_t kSpace = u' ';
      host.table.HostPutChars(&kSpace, 1, HOST_CHARSET_UTF16, host.word1, host.word2);
      putTokenList(host, {kTimeStart, kHour2, kTimeSeparator, kMinute2, kTimeSeparator, kSecond2});
      break;
    }
  }
}

// Defines a built-in format the first time this call needs it.
void ensureFormat(const MsoxHost &host, MsoxFormats &formats, int32_t id) {
  // Id -16 maps to entry 0 and -12 to entry 4. An id outside that range would index past the
  // array.
  uint16_t &sent = formats.sent[id - kFormatDate];
  if (sent) return;
  sent = 1;
  host.table.HostBeginRecord(kFormatRecord, static_cast<uint32_t>(id), nullptr, host.word1, host.word2);
  sendFormatContent(host, id);
  host.table.HostEndRecord(kFormatRecord, static_cast<uint32_t>(id), host.word1, host.word2);
}

void useFormat(const MsoxHost &host, int32_t id) {
  host.table.HostSlot73(kUseFormat, 0, static_cast<uint32_t>(id), host.word1, host.word2);
}

// The comparison is exact: "TRUE" or " true" counts as false, and so does an empty text. The
// length is tested before the units are read.
bool isTrue(const uint16_t *text, size_t length) {
  // Both lexical forms of an XML Schema true.
  static const uint16_t kTrue[] = {u't', u'r', u'u', u'e'};
  if (length == 1) return text[0] == u'1';
  if (length != 4) return false;
  for (size_t i = 0; i < 4; ++i)
    if (text[i] != kTrue[i]) return false;
  return true;
}

}  // namespace

bool msoxDayNumber(const MsoxDate &date, double *dayNumber) {
  static const int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month is checked first because it bounds the loop over the table of month lengths below.
  if (date.month < 1 || date.month > 12) return false;
  int64_t year = date.year;
  // Whole years before this one count 365 days plus their leap days. For 1 January 2000, before is
  // 1999: 729635 days, plus 499 - 19 + 4 = 484 leap days, plus day 1 makes 730120, and the result
  // at midnight is 2451544.
  int64_t before = year - 1;
  bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  int64_t days = before * 365;
  for (int m = 1; m < date.month; ++m) days += kMonthDays[m - 1];
  // The table gives February 28 days, so the leap day of the current year is added from March on.
  if (leap && date.month > 2) days += 1;
  days += before / 4 - before / 100 + before / 400;
  days += date.day;
  // The offset is added to the minutes before scaling, so 23:30 with an offset of 60 gives 88200
  // seconds, which carries into the next day through the fraction.
  int64_t seconds = int64_t(date.hour) * 3600 + (int64_t(date.minute) + date.minuteOffset) * 60 + date.second;
  *dayNumber = 1721424.0 + double(days) + double(seconds) / 86400.0;
  return true;
}

void msoxPutValue(const MsoxHost &host, MsoxFormats &formats, uint16_t type, const uint16_t *text, size_t length,
                  MSOXPropInfo *info) {
  switch (type) {
    case MSOX_TYPE_INTEGER: {
      ensureFormat(host, formats, kFormatInteger);
      useFormat(host, kFormatInteger);
      // Conversion stops at the first unit that is no digit, so "12abc" gives 12 and a text
      // without leading digits gives 0.
      info->value.integer = O12wstrtol(text, static_cast<uint32_t>(length));
      host.table.HostPutNumber(kNumberInteger, 0, &info->value.integer, host.word1, host.word2);
      break;
    }
    case MSOX_TYPE_NUMBER: {
      // The general format goes out first although it refers to the other two, whose records
      // follow directly. Each one is skipped if an earlier value already caused it to be sent.
      ensureFormat(host, formats, kFormatNumber);
      ensureFormat(host, formats, kFormatMantissa);
      ensureFormat(host, formats, kFormatFixed);
      useFormat(host, kFormatNumber);
      double value = 0;
      // On failure info->value.number keeps what it held, and the host has the format selection
      // but no number.
      if (UTXMLGetDouble(text, &value, nullptr) == 0) {
        info->value.number = value;
        host.table.HostPutNumber(kNumberDouble, 0, &info->value.number, host.word1, host.word2);
      }
      break;
    }
    case MSOX_TYPE_BOOLEAN:
      info->value.boolean = isTrue(text, length) ? 1 : 0;
      host.table.HostSlot111(info->value.boolean ? kBooleanTrue : kBooleanFalse, host.word1, host.word2);
      break;
    case MSOX_TYPE_DATE: {
      host.table.HostPutReference(kDateReference, 1, 0, 0, host.word1, host.word2);
      ensureFormat(host, formats, kFormatDate);
      useFormat(host, kFormatDate);
      UTXMLDateTime record = {};
      bool read = UTXMLGetDateTime(text, &record, 0) == 0;
      MsoxDate date = {record.month, record.day,    record.year,  record.minuteOffset,
                       record.hour,  record.minute, record.second};
      double day = 0;
      // A text that is no date, or a month outside the year, is sent without
      // a day number, as an unreadable number is.
      if (read && msoxDayNumber(date, &day)) {
        info->value.number = day;
        host.table.HostPutNumber(kNumberDouble, 0, &info->value.number, host.word1, host.word2);
      }
      break;
    }
    default:
      info->value.text = text;
      msoxPutChars(host, text, length);
      break;
  }
}
