#include "pc/keyboard.h"

#include <utility>

#include "pc/timer.h"

namespace rlx::pc {

Keyboard::Keyboard(host::KeySource& keys, std::function<void()> beforeWait, Timer* timer)
    : keys_(keys), beforeWait_(std::move(beforeWait)), timer_(timer) {}

host::BiosKey Keyboard::Read() {
  if (buffer_.empty()) {
    if (beforeWait_) beforeWait_();
    while (!Pull(WaitLimitMs(-1))) {
    }
  }
  const host::BiosKey key = buffer_.front();
  buffer_.pop_front();
  return key;
}

std::optional<host::BiosKey> Keyboard::Peek() {
  if (buffer_.empty()) {
    if (beforeWait_) beforeWait_();
    if (!Pull(WaitLimitMs(kPollMs))) return std::nullopt;
  }
  return buffer_.front();
}

void Keyboard::Flush() {
  buffer_.clear();
  while (keys_.NextKey(0)) {
  }
}

bool Keyboard::Pull(int timeoutMs) {
  const auto key = keys_.NextKey(timeoutMs);
  if (!key) return false;
  buffer_.push_back(*key);
  return true;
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
