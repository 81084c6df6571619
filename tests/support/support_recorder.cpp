#include "support_recorder.h"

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
  RecordingHostTest::TearDown();
}
