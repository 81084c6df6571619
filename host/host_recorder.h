// The recording host: a complete HostFunctionTable whose named slots keep every
// call with its arguments and a copy of what its pointers name (the library's
// pointers live only for the duration of the call), and whose unnamed slots
// count as violations. Tests inspect the calls; qvdump prints them.
#ifndef QV_HOST_RECORDER_H
#define QV_HOST_RECORDER_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host.h"

// Slot number of a named member of the table.
#define HOST_SLOT(member) (static_cast<unsigned>(offsetof(HostFunctionTable, member) / sizeof(void *)))

// Name of a slot: the member name for the 50 named ones, "slotN" otherwise.
std::string hostSlotName(unsigned slot);
bool hostSlotIsNamed(unsigned slot);

struct HostCall {
  unsigned slot = 0;
  // The call's own arguments in order. A pointer argument is kept as 1 when
  // set and 0 when null; what it names is in payload. An out-parameter
  // address is kept the same way, with the value handed back in result.
  std::vector<uint64_t> args;
  std::vector<uint8_t> payload;
  // What a hand-back slot wrote through its address (when it wrote).
  std::optional<uint32_t> result;
  // The value returned to the library.
  HostResult returned = 0;

  uint32_t arg(size_t i) const { return i < args.size() ? static_cast<uint32_t>(args[i]) : 0; }
  bool is(unsigned s) const { return slot == s; }
  std::u16string text() const;
  // The payload read as a record of type T; the bytes past the payload are 0.
  template <class T>
  T as() const {
    T value{};
    std::memcpy(&value, payload.data(), payload.size() < sizeof(T) ? payload.size() : sizeof(T));
    return value;
  }
  // 32-bit word at a byte offset of the payload (0 past its end).
  uint32_t word(size_t offset) const;
};

struct HostViolation {
  unsigned slot;
  std::string what;
};

class HostRecorder {
 public:
  HostRecorder();
  ~HostRecorder();
  HostRecorder(const HostRecorder &) = delete;
  HostRecorder &operator=(const HostRecorder &) = delete;

  // What to hand the library: the table and the two host words.
  HostFunctionTable *table() { return &table_; }
  HostWord word1() const { return reinterpret_cast<HostWord>(this); }
  HostWord word2() const { return kWord2; }

  const std::vector<HostCall> &calls() const { return calls_; }
  const std::vector<HostViolation> &violations() const { return violations_; }
  // Lets the calls go; their argument and payload vectors are kept, empty,
  // for the calls recorded next (by any recorder of the thread).
  void clear();
  void clearViolations() { violations_.clear(); }
  // Keeps at most this many calls (0: all): recording one more lets the kept
  // ones go first, as clear() does. For callers that look only at the
  // violations, such as the fuzz targets, whose inputs may ask for millions
  // of calls.
  void setCallLimit(size_t limit) { callLimit_ = limit; }
  // Calls of one slot, in order.
  std::vector<HostCall> callsOf(unsigned slot) const;
  // Slot numbers of all calls, in order.
  std::vector<unsigned> slots() const;

  // HostBreak answers: a scripted queue per event is used first, then the
  // event's fixed answer, then 0.
  void setBreakAnswer(uint32_t event, HostResult answer) { breakAnswers_[event] = answer; }
  void scriptBreakAnswers(uint32_t event, std::vector<HostResult> answers);

  // Hand-back knobs. An empty optional leaves the library's word untouched.
  // String ids, reference words and slot 105/106 objects count up from the
  // value set, one per call.
  void setNextStringId(std::optional<uint32_t> id) { nextStringId_ = id; }
  void setNextReference(std::optional<uint32_t> value) { nextReference_ = value; }
  void setNextObject(std::optional<uint32_t> object) { nextObject_ = object; }
  // HostGetCharBuffer hands out a buffer of the count asked for, or null when
  // this is set.
  void setCharBufferFails(bool fails) { charBufferFails_ = fails; }

  // Byte size of the record that a slot's pointer argument names, for the
  // slots whose size the arguments do not carry. The defaults are the sizes of
  // the records the library sends there; 0 keeps only whether it was set.
  void setRecordSize(unsigned slot, size_t bytes) { recordSizes_[slot] = bytes; }
  size_t recordSize(unsigned slot) const;

  // One line of readable text per call.
  static std::string format(const HostCall &call);
  std::string dump() const;

  // Used by the slot functions.
  static HostRecorder &from(HostWord word1, HostWord word2, unsigned slot);
  HostCall &record(unsigned slot, std::initializer_list<uint64_t> args);
  void copy(HostCall &call, const void *data, size_t bytes);
  HostResult answerBreak(uint32_t event);
  std::optional<uint32_t> takeStringId() { return take(nextStringId_); }
  std::optional<uint32_t> takeReference() { return take(nextReference_); }
  std::optional<uint32_t> takeObject() { return take(nextObject_); }
  uint16_t *charBuffer(uint32_t count);
  const std::vector<uint16_t> &lastCharBuffer() const { return charBuffer_; }
  bool charBufferHandedOut() const { return charBufferHandedOut_; }
  void violation(unsigned slot, std::string what) { violations_.push_back({slot, std::move(what)}); }
  // The recorder that the unnamed slots report to: they receive no argument
  // that could name it.
  static HostRecorder *active();

 private:
  static constexpr HostWord kWord2 = 0x51564853u;
  static std::optional<uint32_t> take(std::optional<uint32_t> &next);

  uint32_t magic_;
  HostFunctionTable table_;
  std::vector<HostCall> calls_;
  size_t callLimit_ = 0;
  std::vector<HostViolation> violations_;
  std::map<uint32_t, HostResult> breakAnswers_;
  std::map<uint32_t, std::deque<HostResult>> breakScripts_;
  std::optional<uint32_t> nextStringId_ = 1;
  std::optional<uint32_t> nextReference_ = 0x7000;
  std::optional<uint32_t> nextObject_ = 0x9000;
  bool charBufferFails_ = false;
  bool charBufferHandedOut_ = false;
  std::vector<uint16_t> charBuffer_;
  std::map<unsigned, size_t> recordSizes_;
  HostRecorder *previousActive_;
};

#endif
