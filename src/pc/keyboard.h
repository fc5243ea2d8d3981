#pragma once
#include <deque>
#include <functional>
#include <optional>

#include "host/bios_key.h"
#include "host/key_source.h"

namespace rlx::pc {

// INT 16h over the host's key source. Before it blocks or polls, it calls beforeWait so that the
// host terminal shows the current picture.
class Keyboard {
 public:
  Keyboard(host::KeySource& keys, std::function<void()> beforeWait);
  host::BiosKey Read();                 // 00h: waits without limit and takes the key
  std::optional<host::BiosKey> Peek();  // 01h: the next key if one is waiting, without taking it
  void Flush();                         // discards every key already typed

 private:
  void Pull(int timeoutMs);
  host::KeySource& keys_;
  std::function<void()> beforeWait_;
  std::deque<host::BiosKey> buffer_;
};

}  // namespace rlx::pc
