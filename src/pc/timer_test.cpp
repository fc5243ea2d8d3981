#include "pc/timer.h"

#include <gtest/gtest.h>

#include <vector>

#include "host_test_support/fixed_clock.h"
#include "host_test_support/recording_speaker.h"

namespace rlx::pc {
namespace {

using Event = fakes::RecordingSpeaker::Event;

class TimerTest : public ::testing::Test {
 protected:
  fakes::FixedClock clock;
  fakes::RecordingSpeaker speaker{&clock};
  Timer timer{clock, speaker};
  const uint64_t twoTicks = Timer::TicksToMicros(2);
};

TEST_F(TimerTest, TicksRunAt18Point2ASecond) {
  EXPECT_EQ(timer.Ticks(), 0u);
  clock.Advance(1000000);
  EXPECT_EQ(timer.Ticks(), 18u);
  clock.Advance(9000000);
  // Ten seconds give 182.07 ticks, cut to 182; the count comes from the total time, so the
  // fractions of earlier calls are not lost.
  EXPECT_EQ(timer.Ticks(), 182u);
  EXPECT_EQ(twoTicks, 109851u);
}

TEST_F(TimerTest, AToneStartsAtOnceAndPlaysInTheBackground) {
  timer.Sound(1500, 2);
  EXPECT_EQ(speaker.events(), (std::vector<Event>{{true, 1500, 0}}));
  EXPECT_EQ(clock.sleptMicros(), 0u);
  // One microsecond before its end the tone still plays; at the exact end, Update stops it.
  clock.Advance(twoTicks - 1);
  timer.Update();
  EXPECT_TRUE(timer.Sounding());
  clock.Advance(1);
  timer.Update();
  EXPECT_FALSE(timer.Sounding());
  EXPECT_EQ(speaker.events().back(), (Event{false, 0, twoTicks}));
}

TEST_F(TimerTest, TheSecondToneWaitsForTheFirstThenReturnsAtOnce) {
  timer.Sound(1500, 2);
  clock.Advance(10000);  // the program goes on for a while
  timer.Sound(500, 1);
  EXPECT_EQ(speaker.events(),
            (std::vector<Event>{{true, 1500, 0}, {false, 0, twoTicks}, {true, 500, twoTicks}}));
  // The timer sleeps just for what is left of the first tone: 109851 - 10000 = 99851 microseconds.
  EXPECT_EQ(clock.sleptMicros(), twoTicks - 10000);
  EXPECT_TRUE(timer.Sounding());
}

TEST_F(TimerTest, SilenceStopsAtOnce) {
  timer.Sound(1500, 2);
  timer.Sound(500, 1);
  clock.Advance(1000);
  timer.Silence();
  EXPECT_FALSE(timer.Sounding());
  // The second Sound slept until twoTicks, and 1000 microseconds passed before Silence.
  EXPECT_EQ(speaker.events().back(), (Event{false, 0, twoTicks + 1000}));
  const size_t events = speaker.events().size();
  timer.Silence();  // nothing left to stop
  clock.Advance(twoTicks);
  timer.Update();
  // The silenced tone's end has gone by, yet Update must not record a second stop.
  EXPECT_EQ(speaker.events().size(), events);
}

TEST_F(TimerTest, ARequestWithoutTicksOnlyWaits) {
  timer.Sound(1500, 2);
  timer.Sound(800, 0);
  EXPECT_FALSE(timer.Sounding());
  EXPECT_EQ(clock.sleptMicros(), twoTicks);
  // The two events are the first tone's start and stop; the 800 Hz request never reaches the
  // speaker.
  EXPECT_EQ(speaker.events().size(), 2u);
}

}  // namespace
}  // namespace rlx::pc
