/*
 * Reads a text body into paragraphs and runs, and renders what the host received as short lines
 * that tests can compare. parse has to succeed before para, run or runText is used, since they
 * index the arrays it fills, and the indexes must lie below the counts. TextCalls keeps call
 * order, so line i stands for host.calls()[i].
 */
#include "support_text.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "oa12_parse_ids.h"
#include "support_wide.h"

int16_t TextBodyDoc::parse(int16_t applyDefaults) {
  if (!doc_.enter(kOa12TagTxBody)) {
    ADD_FAILURE() << "no text body";
    return -1;
  }
  // enter has pushed the body's tag, and a parser that consumes the element pops it again: from
  // depth 3 it must come back to 2. After a failure the reader may have stopped inside the
  // element, so the depth is checked only on success.
  const int32_t depth = doc_.depth();
  const int16_t status = Oa12ParseTXBODY(doc_.reader(), &text, applyDefaults, doc_.context());
  if (status == 0) {
    EXPECT_EQ(doc_.depth(), depth - 1) << "text body not consumed";
  }
  return status;
}

std::u16string TextBodyDoc::runText(uint32_t p, uint32_t r) const {
  const Oa12RunText &t = run(p, r).runText;
  return t.text != nullptr ? U16(t.text, t.textLength) : std::u16string();
}

std::vector<std::string> TextCalls(const HostRecorder &host) {
  std::vector<std::string> lines;
  char buffer[64];
  for (const HostCall &call : host.calls()) {
    const unsigned slot = call.slot;
    std::string line;
    if (slot == HOST_SLOT(HostSetAttribute)) {
      std::snprintf(buffer, sizeof buffer, "attr %u %u %u %u", call.arg(0), call.arg(1), call.arg(2), call.arg(3));
      line = buffer;
    } else if (slot == HOST_SLOT(HostPutChars) || slot == HOST_SLOT(HostPutCharBuffer)) {
      line = "chars ";
      for (char16_t ch : call.text()) {
        if (ch >= 0x20 && ch < 0x7F) {
          line += static_cast<char>(ch);
        } else {
          std::snprintf(buffer, sizeof buffer, "\\u%04X", static_cast<unsigned>(ch));
          line += buffer;
        }
      }
    } else if (slot == HOST_SLOT(HostPutSpecialChar)) {
      line = "special " + std::to_string(call.arg(0));
    } else if (slot == HOST_SLOT(HostSetColor)) {
      std::snprintf(buffer, sizeof buffer, "colour 0x%06X", call.arg(1));
      line = buffer;
    } else if (slot == HOST_SLOT(HostSelectFont)) {
      line = "font " + std::to_string(call.arg(0));
    } else if (slot == HOST_SLOT(HostSetScriptFont)) {
      line = "script " + std::to_string(call.arg(1)) + " " + std::to_string(call.arg(2));
    } else if (slot == HOST_SLOT(HostPutTabStop)) {
      // word takes byte offsets into the payload, so 0, 4 and 12 are its first, second and fourth
      // words.
      std::snprintf(buffer, sizeof buffer, "tab %u %u %d", call.word(0), call.word(4),
                    static_cast<int32_t>(call.word(12)));
      line = buffer;
    } else if (slot == HOST_SLOT(HostPutReference)) {
      std::snprintf(buffer, sizeof buffer, "ref %u %u %u", call.arg(0), call.arg(1), call.arg(2));
      line = buffer;
    } else if (slot == HOST_SLOT(HostBreak)) {
      line = "break " + std::to_string(call.arg(0));
    } else {
      line = hostSlotName(slot);
    }
    lines.push_back(line);
  }
  return lines;
}
