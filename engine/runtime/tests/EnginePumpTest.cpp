#include <gtest/gtest.h>

#include "runtime/EnginePump.h"
#include "runtime/EngineRunState.h"
#include "runtime/tests/QueuedHostCommand.h"

TEST(EnginePump, HostRunsItsQueueOnceTheIntervalHasPassed) {
  TVirtualClockScope clock;
  ResetEngineRunFlags();
  ResetEnginePump();
  TQueuedHostCommand stop([] { EngineRunState().StopFlag = -1; });
  // However often the engine calls, the queue waits while too little run
  // time has passed.
  AdvanceVirtualClock(kPumpIntervalMs - 1);
  for (uint32_t i = 0; i < 10 * kPumpCallsPerClockRead; ++i) ASSERT_FALSE(EnginePump());
  EXPECT_EQ(stop.Runs, 0);
  // Then the host gets its turn within one round of calls, and the stop
  // it ran is answered at once.
  AdvanceVirtualClock(1);
  bool stopped = false;
  for (uint32_t i = 0; i < kPumpCallsPerClockRead && !stopped; ++i) stopped = EnginePump();
  EXPECT_TRUE(stopped);
  EXPECT_EQ(stop.Runs, 1);
  ResetEngineRunFlags();
  EXPECT_FALSE(EnginePump());
}
