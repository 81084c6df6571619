// Test helpers around the recording host.
#ifndef QV_SUPPORT_RECORDER_H
#define QV_SUPPORT_RECORDER_H

#include <gtest/gtest.h>

#include "host_recorder.h"

// Fails with the list of violations when the library called an unnamed slot,
// changed a host word or passed a null hand-back address.
::testing::AssertionResult NoHostViolations(const HostRecorder &host);

// A fixture whose recorder must end every test without a violation.
class RecordingHostTest : public ::testing::Test {
 protected:
  void TearDown() override { EXPECT_TRUE(NoHostViolations(host)); }
  HostRecorder host;
};

#endif
