#include "pc/keyboard.h"

#include <gtest/gtest.h>

#include <vector>

#include "pc/timer.h"
#include "host_test_support/fixed_clock.h"
#include "host_test_support/recording_speaker.h"
#include "host_test_support/scripted_keys.h"

namespace rlx::pc {
namespace {

using host::KeyEvent;

class KeyboardTest : public ::testing::Test {
 protected:
  fakes::ScriptedKeys keys;
  int presents = 0;
  Keyboard keyboard{keys, [this] { ++presents; }};
};

TEST_F(KeyboardTest, PeekShowsTheNextKeyWithoutTakingIt) {
  keys.PushKeys({KeyEvent::Typed('a'), fakes::keys::kF1});
  EXPECT_EQ(keyboard.Peek(), (BiosKey{'a', 0x1E}));
  EXPECT_EQ(keyboard.Peek(), (BiosKey{'a', 0x1E}));
  EXPECT_EQ(keyboard.Read(), (BiosKey{'a', 0x1E}));
  EXPECT_EQ(keyboard.Read(), (BiosKey{0, 0x3B}));
}

// F11, Alt+Enter and characters outside code page 437 are keys the PC does not report: they
// never reach the buffer, and a read waits on for a key it does report.
TEST_F(KeyboardTest, KeysThePcDoesNotReportAreDropped) {
  keys.PushKeys({KeyEvent::Function(11), KeyEvent::Named(host::Key::Enter, host::kAlt),
                 KeyEvent::Typed(U'\u20AC'), KeyEvent::Typed('x')});
  EXPECT_EQ(keyboard.Read(), (BiosKey{'x', 0x2D}));
  EXPECT_EQ(keys.pending(), 0u);
}

TEST_F(KeyboardTest, APollThatMeetsOnlyADroppedKeyFindsNothing) {
  keys.PushKeys({KeyEvent::Function(12), fakes::keys::kEnter});
  EXPECT_EQ(keyboard.Peek(), std::nullopt);
  EXPECT_EQ(keyboard.Peek(), (BiosKey{13, 0x1C}));
}

TEST_F(KeyboardTest, WaitsShowThePictureFirst) {
  keys.PushChar('x');
  keyboard.Read();
  EXPECT_EQ(presents, 1);
  EXPECT_THROW(keyboard.Read(), host::HostShutdown);  // the script has run out
  EXPECT_EQ(presents, 2);
}

TEST_F(KeyboardTest, FlushDiscardsPeekedAndTypedKeysWithoutWaiting) {
  keys.PushKeys({fakes::keys::kEnter, fakes::keys::kEsc, fakes::keys::kUp});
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
  std::optional<KeyEvent> NextKey(int timeoutMs) override {
    timeouts.push_back(timeoutMs);
    if (--untilKey > 0) return std::nullopt;
    return KeyEvent::Typed('k');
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
  std::optional<KeyEvent> NextKey(int) override { return ArrivedKey(); }
  std::optional<KeyEvent> ArrivedKey() override {
    if (arrived == 0) return std::nullopt;
    --arrived;
    if (dropped) return KeyEvent::Function(11);
    return KeyEvent::Typed(static_cast<char32_t>('a' + (next++ % 26)));
  }
  int arrived = 0;
  int next = 0;
  bool dropped = false;  // the keys are ones the PC does not report
};

TEST(KeyboardBufferTest, HoldsFifteenKeysAndDropsTheRestWithOneBeepPer100Ms) {
  ArrivedKeys source;
  fakes::FixedClock clock;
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

  clock.Advance(Keyboard::kBeepIntervalMicros);
  source.dropped = true;
  source.arrived = 5;
  keyboard.Peek();
  EXPECT_EQ(beeps, 2);  // a key the PC does not report does not find the buffer full
}

TEST(KeyboardWaitTest, AWaitLastsNoLongerThanTheTonePlaying) {
  TimeoutRecorder source;
  fakes::FixedClock clock;
  fakes::RecordingSpeaker speaker(&clock);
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
