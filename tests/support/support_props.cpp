/*
 * Replays the recorded calls through a small state machine that rebuilds one property at a time. A
 * property record opens an entry, its end closes it, and the calls between add to the name, the
 * text or the value lists, steered by inName and inFormat. Value calls outside a property are
 * ignored, and properties come out in the order they began.
 */
#include "support_props.h"

#include <cstring>

namespace qvtest {

namespace {

constexpr uint32_t kPropertyRecord = 0xA0010004u;
constexpr uint32_t kNameRecord = 0x201C0000u;
constexpr uint32_t kFormatRecord = 0xA0100000u;

}  // namespace

std::vector<RecordedProperty> recordedProperties(const HostRecorder &host) {
  std::vector<RecordedProperty> out;
  RecordedProperty *open = nullptr;
  bool inName = false, inFormat = false;
  for (const HostCall &call : host.calls()) {
    if (call.is(HOST_SLOT(HostBeginRecord))) {
      uint32_t code = call.arg(0);
      if (code == kPropertyRecord) {
        out.emplace_back();
        // The pointer goes into the vector, which may move its elements when it grows; it stays
        // valid because open is set anew after every emplace_back.
        open = &out.back();
        open->objectId = call.arg(1);
      } else if (code == kNameRecord) {
        inName = true;
      } else if (code == kFormatRecord) {
        inFormat = true;
        if (open) open->formatsDefined.push_back(static_cast<int32_t>(call.arg(1)));
      }
      continue;
    }
    if (call.is(HOST_SLOT(HostEndRecord))) {
      uint32_t code = call.arg(0);
      if (code == kPropertyRecord && open) {
        open->endId = call.arg(1);
        open = nullptr;
      } else if (code == kNameRecord) {
        inName = false;
      } else if (code == kFormatRecord) {
        inFormat = false;
      }
      continue;
    }
    // Skips what lies inside a format record, so that a format's own characters do not end up in
    // the property's text.
    if (!open || inFormat) continue;
    if (call.is(HOST_SLOT(HostPutCharBuffer))) {
      (inName ? open->name : open->text) += call.text();
    } else if (call.is(HOST_SLOT(HostPutChars))) {
      open->text += call.text();
    } else if (call.is(HOST_SLOT(HostPutSpecialChar))) {
      open->text += call.arg(0) == 1 ? u'\t' : call.arg(0) == 6 ? u'\u00A0' : u'?';
    } else if (call.is(HOST_SLOT(HostPutNumber))) {
      // The first argument decides how the value is read: 4 as a double, anything else as a 32-bit
      // integer.
      if (call.arg(0) == 4) {
        open->numbers.push_back(call.as<double>());
      } else {
        open->integers.push_back(call.as<int32_t>());
      }
    } else if (call.is(HOST_SLOT(HostSlot111))) {
      open->booleans.push_back(call.arg(0));
    } else if (call.is(HOST_SLOT(HostSlot73))) {
      open->formats.push_back(static_cast<int32_t>(call.arg(2)));
    } else if (call.is(HOST_SLOT(HostPutReference)) && call.arg(0) == 84) {
      open->date = true;
    }
  }
  return out;
}

std::u16string u16(const std::string &ascii) {
  std::u16string s;
  // unsigned char prevents sign extension: byte 0xE9 becomes U+00E9, not U+FFE9.
  for (unsigned char c : ascii) s += static_cast<char16_t>(c);
  return s;
}

std::string narrow(const std::u16string &text) {
  std::string s;
  // A surrogate pair gives two question marks, one for each unit.
  for (char16_t c : text) s += c < 0x80 ? static_cast<char>(c) : '?';
  return s;
}

}  // namespace qvtest
