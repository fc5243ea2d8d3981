#include "host_test_support/fixed_clock.h"

#include <gtest/gtest.h>

namespace rlx::fakes {
namespace {

TEST(FixedClockTest, MonotonicTimeMovesOnlyBySleepsAndAdvances) {
  FixedClock clock;
  EXPECT_EQ(clock.MonotonicMicros(), 0u);
  clock.SleepMicros(250);
  clock.Advance(1000);
  EXPECT_EQ(clock.MonotonicMicros(), 1250u);
  EXPECT_EQ(clock.sleptMicros(), 250u);
}

}  // namespace
}  // namespace rlx::fakes
