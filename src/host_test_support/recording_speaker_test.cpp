#include "host_test_support/recording_speaker.h"

#include <gtest/gtest.h>

#include <vector>

#include "host_test_support/fixed_clock.h"

namespace rlx::fakes {
namespace {

TEST(RecordingSpeakerTest, StampsEventsWithTheClock) {
  FixedClock clock;
  RecordingSpeaker speaker(&clock);
  speaker.StartTone(1500);
  clock.Advance(110);
  EXPECT_TRUE(speaker.sounding());
  speaker.Stop();
  EXPECT_FALSE(speaker.sounding());
  EXPECT_EQ(speaker.events(), (std::vector<RecordingSpeaker::Event>{{true, 1500, 0}, {false, 0, 110}}));
}

}  // namespace
}  // namespace rlx::fakes
