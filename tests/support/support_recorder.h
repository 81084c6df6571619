// Test helpers around the recording host.
#ifndef QV_SUPPORT_RECORDER_H
#define QV_SUPPORT_RECORDER_H

#include <gtest/gtest.h>

#include "host_recorder.h"
#include "oa12_context.h"

// Fails with the list of violations when the library called an unnamed slot,
// changed a host word or passed a null hand-back address.
::testing::AssertionResult NoHostViolations(const HostRecorder &host);

// Fails unless the calls nest: every object (HostBeginRecord) ends with its
// own code, and every transform group (drawing record 782) ends with a 783,
// inside the object it began in. The calls from `from` on.
::testing::AssertionResult BalancedHostRecords(const std::vector<HostCall> &calls, size_t from = 0);

// A fixture whose recorder must end every test without a violation.
class RecordingHostTest : public ::testing::Test {
 protected:
  void TearDown() override { EXPECT_TRUE(NoHostViolations(host)); }
  HostRecorder host;
};

// A library context on the recording host. Every test must end with the
// native blocks it started with: Oa12DeInit frees what the context holds.
class RecordingContextTest : public RecordingHostTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  Oa12Context context{};
  uint64_t liveBlocks = 0;
};

#endif
