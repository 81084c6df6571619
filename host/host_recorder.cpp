/*
 * Fills a function table with one recording function per slot, so that the calls a library makes
 * through it can be inspected or printed later. A named slot finds its recorder through the host
 * words, appends a HostCall with record(), then copies what the pointers name before returning. An
 * unnamed slot reports a violation to the thread's active recorder instead. Recorders on one
 * thread nest and have to be destroyed in reverse order of construction. They share a per-thread
 * stock of emptied vectors, which clear() fills and record() draws from.
 */
#include "host_recorder.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <utility>

namespace {

constexpr uint32_t kMagic = 0x52454344u;

// Each recorder registers itself for its thread; see HostRecorder::active.
thread_local HostRecorder *activeRecorder = nullptr;

uint64_t set(const void *p) {
  return p ? 1u : 0u;
}

size_t units(uint32_t count) {
  return static_cast<size_t>(count) * sizeof(uint16_t);
}

// Aborts on a first word that is null or not a recorder, so the slot functions use the result
// unchecked.
HostRecorder &at(HostWord w1, HostWord w2, unsigned slot) {
  return HostRecorder::from(w1, w2, slot);
}

// --- the 50 named slots -----------------------------------------------------

HostResult setTextStyle(uint32_t styleId, HostWord w1, HostWord w2) {
  at(w1, w2, 1).record(1, {styleId});
  return 0;
}

HostResult putChars(const uint16_t *chars, uint32_t count, uint32_t charSet, HostWord w1, HostWord w2) {
  HostRecorder &r = at(w1, w2, 3);
  // record() returns a reference into the call list, good only until the next record() or clear(),
  // so the copy is made at once.
  r.copy(r.record(3, {set(chars), count, charSet}), chars, units(count));
  return 0;
}

HostResult getCharBuffer(uint16_t **buffer, uint32_t count, HostWord w1, HostWord w2) {
  HostRecorder &r = at(w1, w2, 4);
  HostCall &call = r.record(4, {set(buffer), count});
  if (!buffer) {
    r.violation(4, "null buffer address");
    return 0;
  }
  *buffer = r.charBuffer(count);
  // Keeps 1 or 0 instead of the address. The result stays empty when the library gave no place to
  // write to, which tells that case from a failed buffer.
  call.result = *buffer ? 1u : 0u;
  return 0;
}

HostResult putCharBuffer(uint32_t count, uint32_t charSet, HostWord w1, HostWord w2) {
  HostRecorder &r = at(w1, w2, 5);
  HostCall &call = r.record(5, {count, charSet});
  if (!r.charBufferHandedOut()) {
    r.violation(5, "no character buffer was handed out");
    return 0;
  }
  const std::vector<uint16_t> &buffer = r.lastCharBuffer();
  if (count > buffer.size()) r.violation(5, "count beyond the buffer handed out");
  // The copy is cut to the buffer's size: 12 units asked of a buffer of 10 give a violation and 20
  // payload bytes.
  r.copy(call, buffer.data(), units(count < buffer.size() ? count : static_cast<uint32_t>(buffer.size())));
  return 0;
}

HostResult putSpecialChar(uint32_t code, HostWord w1, HostWord w2) {
  at(w1, w2, 6).record(6, {code});
  return 0;
}

HostResult putTabStop(const void *tab, HostWord w1, HostWord w2) {
  HostRecorder &r = at(w1, w2, 8);
  r.copy(r.record(8, {set(tab)}), tab, r.recordSize(8));
  return 0;
}

HostResult hostBreak(uint32_t event, uint32_t zero, HostWord w1, HostWord w2) {
  HostRecorder &r = at(w1, w2, 9);
  HostCall &call = r.record(9, {event, zero});
  // Stored as well as returned, because a scripted answer is used up by reading it and could not
  // be looked up again.
  call.returned = r.answerBreak(event);
  return call.returned;
}

HostResult slot22(uint32_t a, uint32_t six, uint32_t zero, HostWord w1, HostWord w2) {
  at(w1, w2, 22).record(22, {a, six, zero});
  return 0;
}

HostResult slot24(uint32_t code, HostWord w1, HostWord w2) {
  at(w1, w2, 24).record(24, {code});
  return 0;
}

template <unsigned Slot>
HostResult plain(HostWord w1, HostWord w2) {
  at(w1, w2, Slot).record(Slot, {});
  return 0;
}

template <unsigned Slot>
HostResult three(uint32_t a, uint32_t b, uint32_t c, HostWord w1, HostWord w2) {
  at(w1, w2, Slot).record(Slot, {a, b, c});
  return 0;
}

template <unsigned Slot>
HostResult one(uint32_t a, HostWord w1, HostWord w2) {
  at(w1, w2, Slot).record(Slot, {a});
  return 0;
}

template <unsigned Slot>
HostResult two(uint32_t a, uint32_t b, HostWord w1, HostWord w2) {
  at(w1, w2, Slot).record(Slot, {a, b});
  return 0;
}

// The face text is NUL-terminated; the copy holds its characters.
HostResult slot43(uint32_t oneWord, const uint16_t *face, HostWord w1, HostWord w2) {
  HostRecorder &r = at(w1, w2, 43);
  // Counts units up to the terminator, which is not copied: a five-letter face gives 10 bytes, a
  // null face none.
  uint32_t length = 0;
  while (face && face[length]) ++length;
  r.copy(r.record(43, {oneWord, set(face)}), face, units(length));
  return 0;
}

HostResult defineFont(uint32_t fontId, uint32_t oneWord, const uint16_t *name, uint32_t length, uint32_t charSet,
                      HostWord w1, HostWord w2) {
  HostRecorder &r = at(w1, w2, 47);
  r.copy(r.record(47, {fontId, oneWord, set(name), length, charSet}), name, units(length));
  return 0;
}

// A slot whose only own argument is a record of the slot's record size.
template <unsigned Slot>
HostResult recordOnly(const void *record, HostWord w1, HostWord w2) {
  HostRecorder &r = at(w1, w2, Slot);
  r.copy(r.record(Slot, {set(record)}), record, r.recordSize(Slot));
  return 0;
}

// Number, payload length, payload.
template <unsigned Slot>
HostResult numbered(uint32_t number, uint32_t length, const void *payload, HostWord w1, HostWord w2) {
  HostRecorder &r = at(w1, w2, Slot);
  r.copy(r.record(Slot, {number, length, set(payload)}), payload, length);
  return 0;
}

// Two words, then a record of the slot's record size.
template <unsigned Slot>
HostResult wordsRecord(uint32_t a, uint32_t b, const void *record, HostWord w1, HostWord w2) {
  HostRecorder &r = at(w1, w2, Slot);
  r.copy(r.record(Slot, {a, b, set(record)}), record, r.recordSize(Slot));
  return 0;
}

HostResult beginTableRow(uint32_t zero, uint32_t height, uint32_t twoWord, uint32_t zero2, uint32_t oneWord,
                         uint32_t rowFlags, HostWord w1, HostWord w2) {
  at(w1, w2, 54).record(54, {zero, height, twoWord, zero2, oneWord, rowFlags});
  return 0;
}

HostResult beginRecord(uint32_t code, uint32_t objectId, const void *payload, HostWord w1, HostWord w2) {
  HostRecorder &r = at(w1, w2, 61);
  // The low 16 bits of the code are the payload size in bytes: code 0x00020010 copies 16 bytes.
  r.copy(r.record(61, {code, objectId, set(payload)}), payload, code & 0xFFFFu);
  return 0;
}

HostResult addString(const uint16_t *chars, uint32_t charSet, uint32_t length, uint32_t *stringId, HostWord w1,
                     HostWord w2) {
  HostRecorder &r = at(w1, w2, 63);
  HostCall &call = r.record(63, {set(chars), charSet, length, set(stringId)});
  // Copied before the address check so that the text is kept even when the call is a violation.
  r.copy(call, chars, units(length));
  if (!stringId) {
    r.violation(63, "null string-id address");
    return 0;
  }
  // Both assignments hang on the if through the comma operator; with no id to give, neither the
  // library's word nor the result is written.
  if (auto id = r.takeStringId()) *stringId = *id, call.result = *id;
  return 0;
}

HostResult putCellRef(const void *cellRef, uint32_t textStyleId, uint32_t numberFormatId, uint32_t kind, HostWord w1,
                      HostWord w2) {
  HostRecorder &r = at(w1, w2, 64);
  r.copy(r.record(64, {set(cellRef), textStyleId, numberFormatId, kind}), cellRef, r.recordSize(64));
  return 0;
}

HostResult putNumber(uint32_t kind, uint32_t zero, const void *value, HostWord w1, HostWord w2) {
  HostRecorder &r = at(w1, w2, 74);
  // Kind 4 is a double; the other kinds are 32-bit integers.
  r.copy(r.record(74, {kind, zero, set(value)}), value, kind == 4 ? 8 : 4);
  return 0;
}

// Hand-back slots 105 and 106 write an object through their last address.
HostResult slot105(uint32_t oneWord, uint32_t size, uint32_t one2, const void *record, uint32_t *object, HostWord w1,
                   HostWord w2) {
  HostRecorder &r = at(w1, w2, 105);
  HostCall &call = r.record(105, {oneWord, size, one2, set(record), set(object)});
  r.copy(call, record, size);
  if (!object) {
    r.violation(105, "null object address");
    return 0;
  }
  if (auto o = r.takeObject()) *object = *o, call.result = *o;
  return 0;
}

HostResult slot106(uint32_t code, const void *record, uint32_t *object, HostWord w1, HostWord w2) {
  HostRecorder &r = at(w1, w2, 106);
  HostCall &call = r.record(106, {code, set(record), set(object)});
  r.copy(call, record, r.recordSize(106));
  if (!object) {
    r.violation(106, "null object address");
    return 0;
  }
  // Slots 105 and 106 draw on one counter: by default a first call to 105 gets 0x9000 and a
  // following one to 106 gets 0x9001.
  if (auto o = r.takeObject()) *object = *o, call.result = *o;
  return 0;
}

HostResult setReference(uint32_t *referenceWord, HostWord w1, HostWord w2) {
  HostRecorder &r = at(w1, w2, 110);
  HostCall &call = r.record(110, {set(referenceWord)});
  if (!referenceWord) {
    r.violation(110, "null reference address");
    return 0;
  }
  // Has to come before the write below, so that the payload keeps the word as passed in. A word of
  // 5 under the defaults leaves 5 in the payload and 0x7000 in the result.
  r.copy(call, referenceWord, sizeof(uint32_t));
  if (auto v = r.takeReference()) *referenceWord = *v, call.result = *v;
  return 0;
}

HostResult putReference(uint32_t code, uint32_t flags, uint32_t value, uint32_t extra, HostWord w1, HostWord w2) {
  at(w1, w2, 113).record(113, {code, flags, value, extra});
  return 0;
}

HostResult setAttribute(uint32_t code, uint32_t a, uint32_t b, uint32_t c, HostWord w1, HostWord w2) {
  at(w1, w2, 141).record(141, {code, a, b, c});
  return 0;
}

HostResult setScriptFont(uint32_t code, uint32_t fontId, uint32_t scriptClass, uint32_t zero, HostWord w1,
                         HostWord w2) {
  at(w1, w2, 144).record(144, {code, fontId, scriptClass, zero});
  return 0;
}

HostResult slot101(uint32_t oneWord, const void *record, HostWord w1, HostWord w2) {
  HostRecorder &r = at(w1, w2, 101);
  r.copy(r.record(101, {oneWord, set(record)}), record, r.recordSize(101));
  return 0;
}

// --- the 95 unnamed slots -----------------------------------------------------

template <unsigned Slot>
HostResult unnamed() {
  // This function takes no arguments, so the recorder is looked up by thread. A call on a thread
  // without one has nowhere to be reported and ends the process.
  HostRecorder *r = HostRecorder::active();
  if (!r) {
    std::fprintf(stderr, "host slot %u called with no recorder active\n", Slot);
    std::abort();
  }
  r->violation(Slot, "unnamed slot called");
  return 0;
}

// The sequence 0 to HOST_SLOT_COUNT - 1 makes one instantiation per slot, so that each function
// can name its slot in the violation.
template <unsigned... Slots>
void fillUnnamed(HostFunctionTable &t, std::integer_sequence<unsigned, Slots...>) {
  const HostOpaqueSlot all[] = {&unnamed<Slots>...};
  static_assert(sizeof all == sizeof t, "one function per slot");
  std::memcpy(&t, all, sizeof t);
}

// The 50 named slots and the function that records each.
#define QV_NAMED_SLOTS(X)                 \
  X(HostSetTextStyle, setTextStyle)       \
  X(HostPutChars, putChars)               \
  X(HostGetCharBuffer, getCharBuffer)     \
  X(HostPutCharBuffer, putCharBuffer)     \
  X(HostPutSpecialChar, putSpecialChar)   \
  X(HostPutTabStop, putTabStop)           \
  X(HostBreak, hostBreak)                 \
  X(HostSlot22, slot22)                   \
  X(HostSlot24, slot24)                   \
  X(HostBeginColorList, plain<33>)        \
  X(HostPutColor, three<34>)              \
  X(HostEndColorList, plain<35>)          \
  X(HostBeginAlphaList, plain<39>)        \
  X(HostPutAlpha, three<40>)              \
  X(HostEndAlphaList, plain<41>)          \
  X(HostSelectFont, one<42>)              \
  X(HostSlot43, slot43)                   \
  X(HostBeginFontTable, plain<45>)        \
  X(HostDefineFont, defineFont)           \
  X(HostEndFontTable, plain<48>)          \
  X(HostSetDrawingBounds, recordOnly<49>) \
  X(HostPutDrawingRecord, numbered<50>)   \
  X(HostPutProperty, numbered<51>)        \
  X(HostEndTable, plain<53>)              \
  X(HostBeginTableRow, beginTableRow)     \
  X(HostPutObjectRecord, recordOnly<57>)  \
  X(HostBeginRecord, beginRecord)         \
  X(HostEndRecord, two<62>)               \
  X(HostAddString, addString)             \
  X(HostPutCellRef, putCellRef)           \
  X(HostSlot73, three<73>)                \
  X(HostPutNumber, putNumber)             \
  X(HostSlot83, wordsRecord<83>)          \
  X(HostSlot86, three<86>)                \
  X(HostPlaceObject, wordsRecord<88>)     \
  X(HostSlot89, wordsRecord<89>)          \
  X(HostSlot90, wordsRecord<90>)          \
  X(HostSlot101, slot101)                 \
  X(HostSetColor, two<102>)               \
  X(HostSetCharSet, one<104>)             \
  X(HostSlot105, slot105)                 \
  X(HostSlot106, slot106)                 \
  X(HostSetReference, setReference)       \
  X(HostSlot111, one<111>)                \
  X(HostPutReference, putReference)       \
  X(HostSlot118, three<118>)              \
  X(HostBeginTable, recordOnly<130>)      \
  X(HostBeginTableCell, recordOnly<132>)  \
  X(HostSetAttribute, setAttribute)       \
  X(HostSetScriptFont, setScriptFont)

// Each assignment is typed, so a function whose signature does not match its table member fails to
// compile.
void fillNamed(HostFunctionTable &t) {
#define X(member, fn) t.member = fn;
  QV_NAMED_SLOTS(X)
#undef X
}

struct NamedSlot {
  unsigned slot;
  const char *name;
};

// Built from the same list as the table, so a name and its function stay paired. Slot numbers come
// from member offsets: with 8-byte pointers, offset 24 is slot 3. The numbers written by hand in
// the slot functions have to agree with these, since format() compares them.
constexpr NamedSlot kNamedSlots[] = {
#define X(member, fn) {HOST_SLOT(member), #member},
    QV_NAMED_SLOTS(X)
#undef X
};
static_assert(sizeof(kNamedSlots) / sizeof(kNamedSlots[0]) == 50, "the library calls 50 slots");

// Sizes of the records the library hands to slots whose arguments carry no
// length: tab stop, bounds, picture record, cell reference, list-number record,
// placement, VML frame record with its placement values, nested text frame,
// pen record, gradient header, table record and table cell.
const std::map<unsigned, size_t> kRecordSizes = {{8, 16},   {49, 48}, {57, 196}, {64, 12},  {83, 36},   {88, 188},
                                                 {89, 196}, {90, 84}, {101, 20}, {106, 20}, {130, 184}, {132, 220}};

}  // namespace

std::string hostSlotName(unsigned slot) {
  for (const NamedSlot &n : kNamedSlots)
    if (n.slot == slot) return n.name;
  return "slot" + std::to_string(slot);
}

bool hostSlotIsNamed(unsigned slot) {
  for (const NamedSlot &n : kNamedSlots)
    if (n.slot == slot) return true;
  return false;
}

std::u16string HostCall::text() const {
  std::u16string s(payload.size() / 2, u'\0');
  if (!s.empty()) std::memcpy(&s[0], payload.data(), s.size() * 2);
  return s;
}

uint32_t HostCall::word(size_t offset) const {
  uint32_t w = 0;
  // The bound check keeps the subtraction below from wrapping. Near the end only the bytes present
  // are copied: offset 4 of a 6-byte payload takes two and leaves the rest 0.
  if (offset < payload.size())
    std::memcpy(&w, payload.data() + offset, payload.size() - offset < 4 ? payload.size() - offset : 4);
  return w;
}

namespace {

// The argument and payload vectors of calls that were let go, for the next
// calls of any recorder of the thread: a package's calls then cost no
// allocation of their own once as many have been recorded before.
struct SpareVectors {
  // Upper bound on the stock, so that letting go of a very long recording does not hold on to all
  // its vectors.
  static constexpr size_t kMost = 4096;
  std::vector<std::vector<uint64_t>> args;
  std::vector<std::vector<uint8_t>> payloads;
  // The list of calls of the recorder let go last, its room kept.
  std::vector<HostCall> calls;

  // Both lists grow and shrink together, so one size check covers them. Clearing a vector keeps
  // its capacity, which is what is saved here. Past the limit the vectors are freed with their
  // call.
  void keep(HostCall &call) {
    if (args.size() >= kMost) return;
    call.args.clear();
    call.payload.clear();
    args.push_back(std::move(call.args));
    payloads.push_back(std::move(call.payload));
  }
  // The payload lent has to be empty: copy() leaves it alone when there is nothing to copy, and
  // old bytes would then show up in the new call.
  void lend(HostCall &call) {
    if (args.empty()) return;
    call.args = std::move(args.back());
    call.payload = std::move(payloads.back());
    args.pop_back();
    payloads.pop_back();
  }
};

SpareVectors &spares() {
  thread_local SpareVectors kept;
  return kept;
}

}  // namespace

// previousActive_ reads activeRecorder before the body replaces it, so that the destructor can
// restore the outer recorder.
HostRecorder::HostRecorder() : magic_(kMagic), previousActive_(activeRecorder) {
  // Every slot is filled first and the named ones are then replaced; the reverse order would lose
  // the named functions.
  fillUnnamed(table_, std::make_integer_sequence<unsigned, HOST_SLOT_COUNT>());
  fillNamed(table_);
  // Takes over the room of an earlier recorder's list. The destructor emptied that list before
  // storing it, so recording still starts with no calls.
  calls_.swap(spares().calls);
  activeRecorder = this;
}

HostRecorder::~HostRecorder() {
  clear();
  if (calls_.capacity() > spares().calls.capacity()) calls_.swap(spares().calls);
  // Right only when recorders end in reverse order on the thread that made them; otherwise a
  // destroyed one could become active.
  activeRecorder = previousActive_;
  magic_ = 0;
}

HostRecorder *HostRecorder::active() {
  return activeRecorder;
}

HostRecorder &HostRecorder::from(HostWord word1, HostWord word2, unsigned slot) {
  auto *r = reinterpret_cast<HostRecorder *>(word1);
  // The null test comes first because reading magic_ needs an object. A bad first word is fatal,
  // as there is no recorder to take a violation; a wrong second word is noted and the call goes
  // on.
  if (!r || r->magic_ != kMagic) {
    std::fprintf(stderr, "%s called with a host word that is not a recorder\n", hostSlotName(slot).c_str());
    std::abort();
  }
  if (word2 != kWord2) r->violation(slot, "second host word changed");
  return *r;
}

HostCall &HostRecorder::record(unsigned slot, std::initializer_list<uint64_t> args) {
  // Clearing before the append lets the new call survive: with a limit of 3, the fourth call drops
  // three and is then the only one kept.
  if (callLimit_ != 0 && calls_.size() >= callLimit_) clear();
  HostCall call;
  call.slot = slot;
  spares().lend(call);
  call.args.assign(args.begin(), args.end());
  calls_.push_back(std::move(call));
  return calls_.back();
}

void HostRecorder::clear() {
  for (HostCall &call : calls_) spares().keep(call);
  calls_.clear();
}

void HostRecorder::copy(HostCall &call, const void *data, size_t bytes) {
  // A null pointer or zero size leaves the payload as it was, empty on a fresh call. Otherwise the
  // caller must pass that many readable bytes.
  if (!data || !bytes) return;
  const auto *p = static_cast<const uint8_t *>(data);
  call.payload.assign(p, p + bytes);
}

void HostRecorder::scriptBreakAnswers(uint32_t event, std::vector<HostResult> answers) {
  // Replaces what is left of an earlier script; an empty list puts the fixed answer back in force
  // at once.
  breakScripts_[event].assign(answers.begin(), answers.end());
}

HostResult HostRecorder::answerBreak(uint32_t event) {
  // With a script of 1, 2 and a fixed answer of 7, successive breaks get 1, 2, 7, 7. Using find()
  // adds no entry for an unknown event.
  auto script = breakScripts_.find(event);
  if (script != breakScripts_.end() && !script->second.empty()) {
    HostResult answer = script->second.front();
    script->second.pop_front();
    return answer;
  }
  auto fixed = breakAnswers_.find(event);
  return fixed == breakAnswers_.end() ? 0 : fixed->second;
}

std::optional<uint32_t> HostRecorder::take(std::optional<uint32_t> &next) {
  // Returns the value before the step, so a start of 1 hands out 1, then 2. An empty optional
  // stays empty, and the count wraps to 0 after its largest value.
  std::optional<uint32_t> value = next;
  if (next) *next += 1;
  return value;
}

uint16_t *HostRecorder::charBuffer(uint32_t count) {
  // A failed request also withdraws an earlier buffer, so that a following putCharBuffer is a
  // violation.
  charBufferHandedOut_ = !charBufferFails_;
  if (charBufferFails_) return nullptr;
  // At least one unit, so that a count of 0 still yields a non-null address. The refill may move
  // the storage, so a pointer from an earlier request must not be used again.
  charBuffer_.assign(count ? count : 1, 0);
  return charBuffer_.data();
}

size_t HostRecorder::recordSize(unsigned slot) const {
  auto own = recordSizes_.find(slot);
  // A size set by the caller wins over the default, even 0. A slot in neither map gives 0, so
  // copy() keeps no bytes.
  if (own != recordSizes_.end()) return own->second;
  auto known = kRecordSizes.find(slot);
  return known == kRecordSizes.end() ? 0 : known->second;
}

// The calls are copied out, so the result stays usable after clear() or further recording.
std::vector<HostCall> HostRecorder::callsOf(unsigned slot) const {
  std::vector<HostCall> out;
  for (const HostCall &c : calls_)
    if (c.slot == slot) out.push_back(c);
  return out;
}

std::vector<unsigned> HostRecorder::slots() const {
  std::vector<unsigned> out;
  out.reserve(calls_.size());
  for (const HostCall &c : calls_) out.push_back(c.slot);
  return out;
}

std::string HostRecorder::format(const HostCall &call) {
  std::ostringstream out;
  out << hostSlotName(call.slot) << '(';
  for (size_t i = 0; i < call.args.size(); ++i) {
    if (i) out << ", ";
    out << call.args[i];
  }
  out << ')';
  if (call.slot == HOST_SLOT(HostBeginRecord) || call.slot == HOST_SLOT(HostEndRecord)) {
    char code[16];
    std::snprintf(code, sizeof code, "%08X", call.arg(0));
    out << " code 0x" << code;
  }
  if (call.result) out << " -> " << *call.result;
  if (call.slot == HOST_SLOT(HostBreak)) out << " = " << call.returned;
  if (!call.payload.empty()) {
    bool chars = call.slot == HOST_SLOT(HostPutChars) || call.slot == HOST_SLOT(HostPutCharBuffer) ||
                 call.slot == HOST_SLOT(HostAddString) || call.slot == HOST_SLOT(HostDefineFont) ||
                 call.slot == HOST_SLOT(HostSlot43);
    if (chars) {
      out << " \"";
      for (char16_t c : call.text()) {
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
          out << static_cast<char>(c);
        } else {
          char esc[8];
          std::snprintf(esc, sizeof esc, "\\u%04X", static_cast<unsigned>(c));
          out << esc;
        }
      }
      out << '"';
    } else {
      out << " [";
      // Whole words print in signed decimal, then the 1 to 3 bytes left over in hex: 01 00 00 00
      // AB CD gives [1 AB CD] on a little-endian machine.
      for (size_t i = 0; i + 4 <= call.payload.size(); i += 4)
        out << (i ? " " : "") << static_cast<int32_t>(call.word(i));
      size_t tail = call.payload.size() % 4;
      if (tail) {
        for (size_t i = call.payload.size() - tail; i < call.payload.size(); ++i) {
          char byte[8];
          std::snprintf(byte, sizeof byte, " %02X", call.payload[i]);
          out << byte;
        }
      }
      out << ']';
    }
  }
  return out.str();
}

std::string HostRecorder::dump() const {
  std::string out;
  // Violations follow all calls, so the output does not show at which call one arose. Calls
  // dropped by clear() or the call limit are absent, while their violations stay until
  // clearViolations().
  for (const HostCall &c : calls_) out += format(c) + '\n';
  for (const HostViolation &v : violations_) out += "violation: " + hostSlotName(v.slot) + ": " + v.what + '\n';
  return out;
}
