#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

#include "host/clock.h"
#include "host/key_source.h"
#include "pc/bios_key.h"

namespace rlx::pc {

class Timer;

// How the keyboard beeps when its buffer is full: the clock that spaces the beeps, and the beep.
struct KeyboardOverflow {
  host::Clock* clock = nullptr;
  std::function<void()> beep;
};

// INT 16h over the host's key source, with the BIOS keyboard buffer of a PC: it holds 15 keys.
// At every keyboard service the keys that have arrived at the host move into the buffer, as the
// keyboard interrupt would have put them there, each turned into its BIOS key (TranslateKey: a
// key event the PC reports nothing for is dropped there); a key that finds the buffer full is
// dropped, with at most one beep every 100 ms. So a paste or a held key queues no more than 15
// keys of work.
//
// Before it blocks or polls, it calls beforeWait so that the host terminal shows the current
// picture. With a timer, a wait is cut into pieces no longer than the tone playing, so that the
// tone ends on time. A poll that finds no key right after another poll that found none waits for a
// key (or the end of the tone): a program polling in a loop then idles instead of spinning.
class Keyboard {
 public:
  static constexpr int kPollMs = 10;  // how long a first test for a key may wait
  static constexpr size_t kBufferKeys = 15;
  static constexpr uint64_t kBeepIntervalMicros = 100'000;

  Keyboard(host::KeySource& keys, std::function<void()> beforeWait, Timer* timer = nullptr,
           KeyboardOverflow overflow = {});
  BiosKey Read();                 // 00h: waits without limit and takes the key
  std::optional<BiosKey> Peek();  // 01h: the next key if one is waiting, without taking it
  void Flush();                   // discards every key already typed; never waits

 private:
  void TakeArrived();
  bool Store(const host::KeyEvent& event);  // false: the PC reports nothing for it
  bool Pull(int timeoutMs);
  int WaitLimitMs(int wantedMs);
  host::KeySource& keys_;
  std::function<void()> beforeWait_;
  Timer* timer_;
  KeyboardOverflow overflow_;
  std::optional<uint64_t> lastBeepMicros_;
  bool lastPollFoundNothing_ = false;
  std::deque<BiosKey> buffer_;
};

}  // namespace rlx::pc
