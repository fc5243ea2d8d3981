#pragma once
#include <deque>
#include <functional>
#include <optional>

#include "host/bios_key.h"
#include "host/key_source.h"

namespace rlx::pc {

class Timer;

// INT 16h over the host's key source. Before it blocks or polls, it calls beforeWait so that the
// host terminal shows the current picture. With a timer, a wait is cut into pieces no longer than
// the tone playing, so that the tone ends on time.
class Keyboard {
 public:
  static constexpr int kPollMs = 10;  // how long a test for a key may wait, so polling loops idle

  Keyboard(host::KeySource& keys, std::function<void()> beforeWait, Timer* timer = nullptr);
  host::BiosKey Read();                 // 00h: waits without limit and takes the key
  std::optional<host::BiosKey> Peek();  // 01h: the next key if one is waiting, without taking it
  void Flush();                         // discards every key already typed; never waits

 private:
  bool Pull(int timeoutMs);
  int WaitLimitMs(int wantedMs);
  host::KeySource& keys_;
  std::function<void()> beforeWait_;
  Timer* timer_;
  std::deque<host::BiosKey> buffer_;
};

}  // namespace rlx::pc
