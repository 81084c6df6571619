/*
 * Calls the recording host's function table directly and checks what the recorder keeps of each
 * call. A call is stored with its slot, its arguments and a copy of the data behind its pointers,
 * and some slots also hand a value back to the caller. Calls to unnamed slots, or with a wrong
 * host word, are kept as violations. Tests that provoke violations clear them before they end.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "support_recorder.h"

namespace {

class HostRecorderTest : public RecordingHostTest {
 protected:
  // The base class is built before these members, so host is ready when they are initialised from
  // it.
  HostFunctionTable &t = *host.table();
  HostWord w1 = host.word1(), w2 = host.word2();
};

TEST_F(HostRecorderTest, PayloadsAreCopiedDuringTheCall) {
  uint16_t chars[3] = {'a', 'b', 'c'};
  t.HostPutChars(chars, 3, HOST_CHARSET_UTF16, w1, w2);
  uint8_t preset[88];
  for (int i = 0; i < 88; ++i) preset[i] = static_cast<uint8_t>(i);
  t.HostPutDrawingRecord(820, 88, preset, w1, w2);
  uint32_t object[4] = {16, 2, 3, 4};
  t.HostBeginRecord(0x5C0010, 0x10000, object, w1, w2);
  t.HostBeginRecord(0xA0090000, 0x10001, nullptr, w1, w2);
  uint8_t cell[220] = {};
  cell[219] = 7;
  t.HostBeginTableCell(cell, w1, w2);
  // The caller's buffers are wiped before anything is checked, so a recorder that kept only
  // pointers would fail.
  std::memset(chars, 0, sizeof chars);
  std::memset(preset, 0, sizeof preset);

  ASSERT_EQ(host.calls().size(), 5u);
  const HostCall &text = host.calls()[0];
  EXPECT_EQ(text.slot, HOST_SLOT(HostPutChars));
  EXPECT_EQ(text.text(), u"abc");
  EXPECT_EQ(text.arg(1), 3u);
  EXPECT_EQ(text.arg(2), HOST_CHARSET_UTF16);
  const HostCall &drawing = host.calls()[1];
  ASSERT_EQ(drawing.payload.size(), 88u);
  EXPECT_EQ(drawing.payload[87], 87);
  // word() takes a byte offset and reads little-endian: bytes 4 to 7 hold 4, 5, 6, 7, which gives
  // 0x07060504.
  EXPECT_EQ(drawing.word(4), 0x07060504u);
  EXPECT_EQ(host.calls()[2].payload.size(), 16u);
  EXPECT_EQ(host.calls()[2].word(12), 4u);
  EXPECT_EQ(host.calls()[3].arg(2), 0u);
  EXPECT_TRUE(host.calls()[3].payload.empty());
  ASSERT_EQ(host.calls()[4].payload.size(), 220u);
  EXPECT_EQ(host.calls()[4].payload[219], 7);
}

// The VML reader's face text arrives without a length, and its frame record
// carries the placement values and tail behind it.
TEST_F(HostRecorderTest, FaceTextAndVmlFrameRecordAreCopied) {
  // The 'x' behind the terminator shows that copying stops at the zero.
  uint16_t face[] = {'A', 'r', 'i', 'a', 'l', 0, 'x'};
  t.HostSlot43(1, face, w1, w2);
  t.HostSlot43(1, nullptr, w1, w2);
  // The array has 50 words, but 196 bytes, or 49 words, are recorded. frame[48] at offset 192 is
  // the last one copied, and frame[49] lies outside.
  uint32_t frame[50] = {1, 0};
  frame[48] = 77;
  frame[49] = 99;
  t.HostSlot89(0x100000, 0x300001, frame, w1, w2);
  std::memset(face, 0, sizeof face);
  std::memset(frame, 0, sizeof frame);

  ASSERT_EQ(host.calls().size(), 3u);
  EXPECT_EQ(host.calls()[0].text(), u"Arial");
  EXPECT_EQ(host.calls()[0].arg(0), 1u);
  EXPECT_EQ(host.calls()[1].arg(1), 0u);
  EXPECT_TRUE(host.calls()[1].payload.empty());
  ASSERT_EQ(host.calls()[2].payload.size(), 196u);
  EXPECT_EQ(host.calls()[2].word(0), 1u);
  EXPECT_EQ(host.calls()[2].word(192), 77u);
  EXPECT_EQ(host.dump().substr(0, 25), "HostSlot43(1, 1) \"Arial\"\n");
}

TEST_F(HostRecorderTest, EveryUnnamedSlotIsAViolation) {
  int named = 0;
  for (unsigned slot = 0; slot < HOST_SLOT_COUNT; ++slot) {
    if (hostSlotIsNamed(slot)) {
      ++named;
      continue;
    }
    HostOpaqueSlot fn;
    // Reads the table as an array of pointers, so slots without a usable name can be called by
    // number.
    std::memcpy(&fn, reinterpret_cast<const char *>(&t) + slot * sizeof(void *), sizeof fn);
    fn();
  }
  EXPECT_EQ(named, 50);
  ASSERT_EQ(host.violations().size(), 95u);
  EXPECT_EQ(host.violations().front().slot, 0u);
  EXPECT_EQ(host.violations().back().slot, 143u);
  EXPECT_FALSE(NoHostViolations(host));
  host.clearViolations();
}

TEST_F(HostRecorderTest, BreakAnswersFollowScriptThenFixedAnswer) {
  host.setBreakAnswer(10, 1);
  host.scriptBreakAnswers(10, {0, 0});
  std::vector<HostResult> got;
  for (int i = 0; i < 4; ++i) got.push_back(t.HostBreak(10, 0, w1, w2));
  got.push_back(t.HostBreak(1, 0, w1, w2));
  // The two scripted answers are used up first, then the fixed 1 repeats. Code 1 was given no
  // answer and gets 0.
  EXPECT_EQ(got, (std::vector<HostResult>{0, 0, 1, 1, 0}));
  EXPECT_EQ(host.callsOf(HOST_SLOT(HostBreak)).size(), 5u);
}

TEST_F(HostRecorderTest, HandBackSlots) {
  uint32_t first = 0xFFFFFFFF, second = 0xFFFFFFFF, untouched = 0xFFFFFFFF;
  t.HostAddString(reinterpret_cast<const uint16_t *>(u"xy"), HOST_CHARSET_UTF16, 2, &first, w1, w2);
  t.HostAddString(reinterpret_cast<const uint16_t *>(u"z"), HOST_CHARSET_UTF16, 1, &second, w1, w2);
  host.setNextStringId(std::nullopt);
  t.HostAddString(reinterpret_cast<const uint16_t *>(u"z"), HOST_CHARSET_UTF16, 1, &untouched, w1, w2);
  EXPECT_EQ(first, 1u);
  EXPECT_EQ(second, 2u);
  // With no next id set, the caller's variable is left as it was and the call records no result.
  EXPECT_EQ(untouched, 0xFFFFFFFFu);
  EXPECT_EQ(host.calls()[0].text(), u"xy");
  EXPECT_EQ(*host.calls()[1].result, 2u);
  EXPECT_FALSE(host.calls()[2].result);

  host.setNextReference(40);
  uint32_t ref = 0;
  t.HostSetReference(&ref, w1, w2);
  EXPECT_EQ(ref, 40u);

  host.setNextObject(0x300);
  uint32_t a = 0, b = 0;
  uint8_t bitmap[44] = {1};
  t.HostSlot105(1, 44, 1, bitmap, &a, w1, w2);
  t.HostSlot106(178, bitmap, &b, w1, w2);
  EXPECT_EQ(a, 0x300u);
  // Both slots draw from one counter, so the second object follows the first.
  EXPECT_EQ(b, 0x301u);
  EXPECT_EQ(host.callsOf(HOST_SLOT(HostSlot105))[0].payload.size(), 44u);
}

TEST_F(HostRecorderTest, CharBufferRoundTripAndFailure) {
  uint16_t *buffer = nullptr;
  t.HostGetCharBuffer(&buffer, 2, w1, w2);
  ASSERT_NE(buffer, nullptr);
  buffer[0] = 'h';
  buffer[1] = 'i';
  // Only a count is passed; the text comes from the buffer handed out before.
  t.HostPutCharBuffer(2, HOST_CHARSET_UTF16, w1, w2);
  EXPECT_EQ(host.calls().back().text(), u"hi");

  host.setCharBufferFails(true);
  t.HostGetCharBuffer(&buffer, 2, w1, w2);
  // The pointer still held the earlier buffer, so null here shows that a failure overwrites it.
  EXPECT_EQ(buffer, nullptr);
}

TEST_F(HostRecorderTest, FormatsCallsReadably) {
  uint32_t bounds[12] = {1, 2, 3};
  t.HostSetDrawingBounds(bounds, w1, w2);
  t.HostEndRecord(0xA0150000, 0x10002, w1, w2);
  t.HostDefineFont(0x10000, 1, reinterpret_cast<const uint16_t *>(u"Arial"), 5, HOST_CHARSET_UTF16, w1, w2);
  // Pointers that are not null print as 1, which keeps the output the same from run to run, and
  // the two host words are left out.
  EXPECT_EQ(host.dump(),
            "HostSetDrawingBounds(1) [1 2 3 0 0 0 0 0 0 0 0 0]\n"
            "HostEndRecord(2685730816, 65538) code 0xA0150000\n"
            "HostDefineFont(65536, 1, 1, 5, 347078656) \"Arial\"\n");
}

TEST_F(HostRecorderTest, ChangedSecondWordIsAViolation) {
  t.HostSlot24(3, w1, w2 + 1);
  ASSERT_EQ(host.violations().size(), 1u);
  EXPECT_EQ(host.violations()[0].slot, 24u);
  host.clearViolations();
}

}  // namespace
