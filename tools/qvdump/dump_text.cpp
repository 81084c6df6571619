#include "dump_text.h"

#include <map>

#include "host_driver_text.h"
#include "oa12_text.h"

namespace {

constexpr uint32_t kToggleAttribute = 8;
constexpr uint32_t kSizeAttribute = 9;
constexpr uint32_t kToggleBold = 2, kToggleItalic = 3, kToggleUnderline = 4;
constexpr uint32_t kSpecialTab = 1, kSpecialLineBreak = 5, kSpecialDateTimeGap = 6, kSpecialDate = 9, kSpecialTime = 10;
constexpr uint32_t kLinkTarget = 193, kLinkExternal = 0x80, kLinkInternal = 0x200;

std::string utf8(const HostCall &call) {
  const std::u16string text = call.text();
  // Text in any other character set is not text the host can read as sent.
  if (call.arg(call.is(HOST_SLOT(HostPutChars)) ? 2 : 1) != HOST_CHARSET_UTF16) return "\xEF\xBF\xBD";
  return hostUtf8(reinterpret_cast<const uint16_t *>(text.data()), text.size());
}

bool isContent(const HostCall &call) {
  return call.is(HOST_SLOT(HostPutChars)) || call.is(HOST_SLOT(HostPutCharBuffer)) ||
         call.is(HOST_SLOT(HostPutSpecialChar));
}

// The index range (begin, end) of the text frame that the shape's own text
// went to: the last frame of its output, after which only closing records
// follow. Text frames before it belong to shapes nested in this one's output.
bool ownTextFrame(const std::vector<HostCall> &calls, size_t from, size_t to, size_t *begin, size_t *end) {
  size_t i = to;
  while (i > from && calls[i - 1].is(HOST_SLOT(HostEndRecord))) --i;
  if (i == from || !calls[i - 1].is(HOST_SLOT(HostPutDrawingRecord)) || calls[i - 1].arg(0) != OA12_TEXT_FRAME_END)
    return false;
  *end = --i;
  while (i > from &&
         !(calls[i - 1].is(HOST_SLOT(HostPutDrawingRecord)) && calls[i - 1].arg(0) == OA12_TEXT_FRAME_RECORD))
    --i;
  if (i == from) return false;
  *begin = i;
  return true;
}

// The cached text of a run of the shape's record, for a field the host fills in.
std::string cachedText(const Oa12Shape &shape, size_t para, size_t run) {
  const auto *paras = static_cast<const Oa12Para *>(shape.textBody.paragraphs.items);
  if (paras == nullptr || para >= shape.textBody.paragraphs.count) return "";
  const auto *runs = static_cast<const Oa12Run *>(paras[para].runs.items);
  if (runs == nullptr || run >= paras[para].runs.count || runs[run].runText.text == nullptr) return "";
  return hostUtf8(runs[run].runText.text, runs[run].runText.textLength);
}

class TextReader {
 public:
  explicit TextReader(const Oa12Shape &shape) : shape_(shape) {}

  void take(const HostCall &call) {
    if (skip(call)) return;
    if (call.is(HOST_SLOT(HostBreak)) && call.arg(0) == HOST_BREAK_PARAGRAPH) return endParagraph();
    if (isContent(call)) return content(call);
    // Whatever the host is told after a run's characters belongs to the next run.
    if (hasContent_) endRun();
    attribute(call);
  }

  // The paragraphs, and last what arrived after the last paragraph break.
  std::vector<ReceivedParagraph> paragraphs() {
    if (hasContent_) {
      endParagraph();
      paragraphs_.back().ended = false;
    }
    return std::move(paragraphs_);
  }

 private:
  // A bullet's characters and attributes are its own object's, and a
  // table's cells are listed with the table.
  bool skip(const HostCall &call) {
    const bool begin = call.is(HOST_SLOT(HostBeginRecord)), end = call.is(HOST_SLOT(HostEndRecord));
    if ((begin || end) && call.arg(0) == OA12_BULLET_OBJECT) return inBullet_ = begin, true;
    if (call.is(HOST_SLOT(HostBeginTable)) || call.is(HOST_SLOT(HostEndTable)))
      return inTable_ = call.is(HOST_SLOT(HostBeginTable)), true;
    return inBullet_ || inTable_;
  }

  void content(const HostCall &call) {
    hasContent_ = true;
    if (!call.is(HOST_SLOT(HostPutSpecialChar))) {
      run_.text += utf8(call);
      if (call.is(HOST_SLOT(HostPutCharBuffer))) run_.field = "number";
      return;
    }
    switch (call.arg(0)) {
      case kSpecialTab:
        run_.text += "\t";
        break;
      case kSpecialLineBreak:
        run_.text += "\n";
        break;
      case kSpecialDate:
        run_.field = "date";
        break;
      case kSpecialTime:
        run_.field = run_.field.empty() ? "time" : "date-time";
        break;
      case kSpecialDateTimeGap:
        break;
      default:
        run_.text += "\xEF\xBF\xBD";
        break;
    }
    if (call.arg(0) == kSpecialDate || call.arg(0) == kSpecialTime) {
      run_.text = cachedText(shape_, paragraphs_.size(), paragraph_.runs.size());
    }
  }

  void attribute(const HostCall &call) {
    if (call.is(HOST_SLOT(HostSetAttribute)) && call.arg(0) == kToggleAttribute) {
      const bool on = call.arg(2) != 0;
      if (call.arg(1) == kToggleBold) run_.bold = on;
      if (call.arg(1) == kToggleItalic) run_.italic = on;
      if (call.arg(1) == kToggleUnderline) run_.underline = on;
    } else if (call.is(HOST_SLOT(HostSetAttribute)) && call.arg(0) == kSizeAttribute) {
      run_.size = call.arg(1);
    } else if (call.is(HOST_SLOT(HostSelectFont))) {
      run_.font = call.arg(0);
    } else if (call.is(HOST_SLOT(HostSetColor))) {
      run_.colour = call.arg(1);
    } else if (call.is(HOST_SLOT(HostAddString)) && call.result) {
      strings_[*call.result] = utf8(call);
    } else if (call.is(HOST_SLOT(HostPutReference)) && call.arg(0) == kLinkTarget &&
               (call.arg(1) == kLinkExternal || call.arg(1) == kLinkInternal)) {
      run_.target = strings_[call.arg(2)];
    } else if (call.is(HOST_SLOT(HostBeginRecord)) && call.arg(0) == OA12_HYPERLINK_OBJECT) {
      run_.link = true;
    }
  }

  void endRun() {
    paragraph_.text += run_.text;
    paragraph_.runs.push_back(std::move(run_));
    run_ = ReceivedRun{};
    hasContent_ = false;
  }

  void endParagraph() {
    if (hasContent_) endRun();
    paragraphs_.push_back(std::move(paragraph_));
    paragraph_ = ReceivedParagraph{};
    run_ = ReceivedRun{};
  }

  const Oa12Shape &shape_;
  std::map<uint32_t, std::string> strings_;
  ReceivedRun run_;
  bool hasContent_ = false;
  ReceivedParagraph paragraph_;
  std::vector<ReceivedParagraph> paragraphs_;
  bool inBullet_ = false, inTable_ = false;
};

}  // namespace

std::vector<ReceivedParagraph> receivedParagraphs(const std::vector<HostCall> &calls, size_t from, size_t to,
                                                  const Oa12Shape &shape) {
  size_t begin = 0, end = 0;
  // A shape that carries no text of its own sends none: a frame that
  // closes its output is a nested shape's.
  if ((shape.shapeFlags & OA12_SHAPE_TEXT) == 0 ||
      !ownTextFrame(calls, from, to < calls.size() ? to : calls.size(), &begin, &end))
    return {};
  TextReader reader(shape);
  for (size_t i = begin; i < end; ++i) reader.take(calls[i]);
  return reader.paragraphs();
}
