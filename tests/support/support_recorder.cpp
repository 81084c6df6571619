#include "support_recorder.h"

::testing::AssertionResult NoHostViolations(const HostRecorder &host) {
  if (host.violations().empty()) return ::testing::AssertionSuccess();
  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  for (const HostViolation &v : host.violations()) failure << hostSlotName(v.slot) << ": " << v.what << "\n";
  return failure;
}
