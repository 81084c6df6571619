/*
 * Judges a recording after the fact: which violations the host noted, and whether records nest.
 * The fixture counts native blocks before it creates the context and compares after releasing it,
 * so a block that a test leaves behind fails that test. A derived fixture that overrides SetUp or
 * TearDown has to call the one here.
 */
#include "support_recorder.h"

#include <string>
#include <vector>

#include "ut_mem.h"

::testing::AssertionResult NoHostViolations(const HostRecorder &host) {
  if (host.violations().empty()) return ::testing::AssertionSuccess();
  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  for (const HostViolation &v : host.violations()) failure << hostSlotName(v.slot) << ": " << v.what << "\n";
  return failure;
}

void RecordingContextTest::SetUp() {
  liveBlocks = SYSNativeTestLiveBlocks();
  ASSERT_EQ(Oa12InitFunc(&context, 7, host.table(), host.word1(), host.word2()), 0);
}

void RecordingContextTest::TearDown() {
  SYSNativeTestFailNth(0, 0);
  Oa12DeInit(&context);
  EXPECT_EQ(SYSNativeTestLiveBlocks(), liveBlocks);
  // The host check comes last so that it also covers calls made during Oa12DeInit.
  RecordingHostTest::TearDown();
}

::testing::AssertionResult BalancedHostRecords(const std::vector<HostCall> &calls, size_t from) {
  constexpr uint32_t kGroupBegin = 782, kGroupEnd = 783, kGroup = 0;  // no object has code 0
  // Objects and groups share one stack, so crossed pairs fail: when object 5 begins, then a 782
  // comes, the end of object 5 finds the group on top.
  std::vector<std::pair<uint32_t, uint32_t>> open;                    // code and id
  // What began before from is unknown here, so its end inside the range counts as a mismatch.
  for (size_t i = from; i < calls.size(); ++i) {
    const HostCall &call = calls[i];
    const bool drawing = call.is(HOST_SLOT(HostPutDrawingRecord));
    if (call.is(HOST_SLOT(HostBeginRecord))) open.emplace_back(call.arg(0), call.arg(1));
    if (drawing && call.arg(0) == kGroupBegin) open.emplace_back(kGroup, 0);
    const bool endsObject = call.is(HOST_SLOT(HostEndRecord));
    if (!endsObject && !(drawing && call.arg(0) == kGroupEnd)) continue;
    // Groups have no id to compare; for them the code alone must match.
    const uint32_t code = endsObject ? call.arg(0) : kGroup;
    // The DrawingML side ends some objects without naming their id.
    const bool matches = !open.empty() && open.back().first == code &&
                         (!endsObject || open.back().second == call.arg(1) || call.arg(1) == 0xFFFFFFFFu);
    if (!matches) {
      return ::testing::AssertionFailure()
             << "call " << i << " " << HostRecorder::format(call) << " closes "
             << (open.empty() ? std::string("nothing") : "code " + std::to_string(open.back().first));
    }
    open.pop_back();
  }
  if (!open.empty())
    return ::testing::AssertionFailure() << open.size() << " left open, the last code " << open.back().first;
  return ::testing::AssertionSuccess();
}
