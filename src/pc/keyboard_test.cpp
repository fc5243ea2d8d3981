#include "pc/keyboard.h"

#include <gtest/gtest.h>

#include <vector>

#include "pc/timer.h"
#include "testing/fixed_clock.h"
#include "testing/recording_speaker.h"
#include "testing/scripted_keys.h"

namespace rlx::pc {
namespace {

using host::BiosKey;

class KeyboardTest : public ::testing::Test {
 protected:
  testing::ScriptedKeys keys;
  int presents = 0;
  Keyboard keyboard{keys, [this] { ++presents; }};
};

TEST_F(KeyboardTest, PeekShowsTheNextKeyWithoutTakingIt) {
  keys.PushKeys({{'a', 0x1E}, testing::keys::kF1});
  EXPECT_EQ(keyboard.Peek(), (BiosKey{'a', 0x1E}));
  EXPECT_EQ(keyboard.Peek(), (BiosKey{'a', 0x1E}));
  EXPECT_EQ(keyboard.Read(), (BiosKey{'a', 0x1E}));
  EXPECT_EQ(keyboard.Read(), testing::keys::kF1);
}

TEST_F(KeyboardTest, WaitsShowThePictureFirst) {
  keys.PushChar('x');
  keyboard.Read();
  EXPECT_EQ(presents, 1);
  EXPECT_THROW(keyboard.Read(), host::HostShutdown);  // the script has run out
  EXPECT_EQ(presents, 2);
}

TEST_F(KeyboardTest, FlushDiscardsPeekedAndTypedKeysWithoutWaiting) {
  keys.PushKeys({testing::keys::kEnter, testing::keys::kEsc, testing::keys::kUp});
  keyboard.Peek();
  keyboard.Flush();
  EXPECT_EQ(keys.pending(), 0u);
  EXPECT_EQ(keys.waits(), 1);  // the peek's short poll only
  keys.PushChar('q');
  EXPECT_EQ(keyboard.Read().character, 'q');
}

// Records the time-outs the keyboard asks for.
class TimeoutRecorder : public host::KeySource {
 public:
  std::optional<BiosKey> NextKey(int timeoutMs) override {
    timeouts.push_back(timeoutMs);
    if (--untilKey > 0) return std::nullopt;
    return BiosKey{'k', 0x25};
  }
  std::vector<int> timeouts;
  int untilKey = 1;
};

// A poll that follows a poll that found nothing waits for the key: a polling loop idles.
TEST(KeyboardWaitTest, SecondEmptyPollWaitsAndReadWaitsWithoutLimit) {
  TimeoutRecorder source;
  Keyboard keyboard(source, nullptr);
  source.untilKey = 2;
  EXPECT_FALSE(keyboard.Peek());
  EXPECT_TRUE(keyboard.Peek());
  keyboard.Read();
  source.untilKey = 2;
  EXPECT_FALSE(keyboard.Peek());  // a fresh poll after the key was taken is brief again
  keyboard.Read();
  EXPECT_EQ(source.timeouts, (std::vector<int>{Keyboard::kPollMs, -1, Keyboard::kPollMs, -1}));
}

// Keys that have arrived at the host while the program was busy.
class ArrivedKeys : public host::KeySource {
 public:
  std::optional<BiosKey> NextKey(int) override { return ArrivedKey(); }
  std::optional<BiosKey> ArrivedKey() override {
    if (arrived == 0) return std::nullopt;
    --arrived;
    return BiosKey{static_cast<uint8_t>('a' + (next++ % 26)), 0};
  }
  int arrived = 0;
  int next = 0;
};

TEST(KeyboardBufferTest, HoldsFifteenKeysAndDropsTheRestWithOneBeepPer100Ms) {
  ArrivedKeys source;
  testing::FixedClock clock;
  int beeps = 0;
  Keyboard keyboard(source, nullptr, nullptr, {&clock, [&beeps] { ++beeps; }});
  source.arrived = 100;  // a paste while the program computed
  EXPECT_EQ(keyboard.Read().character, 'a');
  EXPECT_EQ(source.arrived, 0);
  EXPECT_EQ(beeps, 1);
  int left = 0;
  while (keyboard.Peek()) {
    keyboard.Read();
    ++left;
  }
  EXPECT_EQ(left, 14);

  source.arrived = 20;
  keyboard.Peek();
  EXPECT_EQ(beeps, 1);  // the same moment: no second beep
  clock.Advance(Keyboard::kBeepIntervalMicros);
  source.arrived = 1;
  keyboard.Peek();
  EXPECT_EQ(beeps, 2);
}

TEST(KeyboardWaitTest, AWaitLastsNoLongerThanTheTonePlaying) {
  TimeoutRecorder source;
  testing::FixedClock clock;
  testing::RecordingSpeaker speaker(&clock);
  Timer timer(clock, speaker);
  Keyboard keyboard(source, nullptr, &timer);
  timer.Sound(1500, 2);  // about 110 ms
  source.untilKey = 2;
  keyboard.Read();
  ASSERT_EQ(source.timeouts.size(), 2u);
  EXPECT_EQ(source.timeouts[0], 110);
  EXPECT_EQ(source.timeouts[1], 110);  // the fake clock stood still

  source.timeouts.clear();
  clock.Advance(200000);
  source.untilKey = 1;
  keyboard.Read();
  EXPECT_FALSE(timer.Sounding());
  EXPECT_EQ(source.timeouts, std::vector<int>{-1});
}

}  // namespace
}  // namespace rlx::pc
