#include "pc/keyboard.h"

#include <utility>

#include "pc/key_translation.h"
#include "pc/timer.h"

namespace rlx::pc {

Keyboard::Keyboard(host::KeySource& keys, std::function<void()> beforeWait, Timer* timer, KeyboardOverflow overflow)
    : keys_(keys), beforeWait_(std::move(beforeWait)), timer_(timer), overflow_(std::move(overflow)) {}

BiosKey Keyboard::Read() {
  lastPollFoundNothing_ = false;
  TakeArrived();
  if (buffer_.empty()) {
    if (beforeWait_) beforeWait_();
    while (!Pull(WaitLimitMs(-1))) {
    }
  }
  const BiosKey key = buffer_.front();
  buffer_.pop_front();
  return key;
}

std::optional<BiosKey> Keyboard::Peek() {
  TakeArrived();
  if (buffer_.empty()) {
    if (beforeWait_) beforeWait_();
    const bool found = Pull(WaitLimitMs(lastPollFoundNothing_ ? -1 : kPollMs));
    lastPollFoundNothing_ = !found;
    if (!found) return std::nullopt;
  }
  lastPollFoundNothing_ = false;
  return buffer_.front();
}

void Keyboard::Flush() {
  lastPollFoundNothing_ = false;
  buffer_.clear();
  while (keys_.NextKey(0)) {
  }
}

void Keyboard::TakeArrived() {
  while (const auto key = keys_.ArrivedKey()) Store(*key);
}

bool Keyboard::Store(const host::KeyEvent& event) {
  const auto key = TranslateKey(event);
  if (!key) return false;
  if (buffer_.size() < kBufferKeys) {
    buffer_.push_back(*key);
    return true;
  }
  if (!overflow_.beep) return true;
  const uint64_t now = overflow_.clock != nullptr ? overflow_.clock->MonotonicMicros() : 0;
  if (lastBeepMicros_ && now - *lastBeepMicros_ < kBeepIntervalMicros) return true;
  lastBeepMicros_ = now;
  overflow_.beep();
  return true;
}

// Whether a key arrived that the PC reports; a key it drops ends the wait as no key would, so
// the caller decides afresh how long to wait on.
bool Keyboard::Pull(int timeoutMs) {
  const auto event = keys_.NextKey(timeoutMs);
  return event && Store(*event);
}

// The wanted wait (negative: without limit), shortened to the rest of a tone that is playing.
int Keyboard::WaitLimitMs(int wantedMs) {
  if (timer_ == nullptr) return wantedMs;
  const auto toneLeft = timer_->MicrosUntilToneEnds();
  if (!toneLeft) return wantedMs;
  const auto toneMs = static_cast<int>((*toneLeft + 999) / 1000);
  const int limit = toneMs < 1 ? 1 : toneMs;
  return wantedMs < 0 || limit < wantedMs ? limit : wantedMs;
}

}  // namespace rlx::pc
