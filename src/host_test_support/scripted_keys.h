#pragma once
#include <deque>
#include <functional>
#include <initializer_list>
#include <optional>

#include "host/key_event.h"
#include "host/key_source.h"

namespace rlx::fakes {

// Keys as the host hands them out, for scripts.
namespace keys {
inline constexpr host::KeyEvent kEnter = host::KeyEvent::Named(host::Key::Enter);
inline constexpr host::KeyEvent kEsc = host::KeyEvent::Named(host::Key::Escape);
inline constexpr host::KeyEvent kSpace = host::KeyEvent::Typed(U' ');
inline constexpr host::KeyEvent kUp = host::KeyEvent::Named(host::Key::Up);
inline constexpr host::KeyEvent kDown = host::KeyEvent::Named(host::Key::Down);
inline constexpr host::KeyEvent kLeft = host::KeyEvent::Named(host::Key::Left);
inline constexpr host::KeyEvent kRight = host::KeyEvent::Named(host::Key::Right);
inline constexpr host::KeyEvent kHome = host::KeyEvent::Named(host::Key::Home);
inline constexpr host::KeyEvent kEnd = host::KeyEvent::Named(host::Key::End);
inline constexpr host::KeyEvent kPgUp = host::KeyEvent::Named(host::Key::PageUp);
inline constexpr host::KeyEvent kPgDn = host::KeyEvent::Named(host::Key::PageDown);
inline constexpr host::KeyEvent kF1 = host::KeyEvent::Named(host::Key::F1);
}  // namespace keys

// A key source that plays back a script. When the script has run out, a poll (timeout 0) finds
// nothing and any other wait throws host::HostShutdown, so a test never hangs.
class ScriptedKeys : public host::KeySource {
 public:
  void Push(host::KeyEvent key) { script_.push_back({key, false, {}}); }
  // A key the user types only once the program waits for one: a flush of the keys already
  // typed (a poll without waiting) does not see it.
  void PushAfterWait(host::KeyEvent key) { script_.push_back({key, true, {}}); }
  // Something that happens in the world at this point of the script, such as a file appearing.
  void PushAction(std::function<void()> action) { script_.push_back({{}, false, std::move(action)}); }
  // A character typed; CR, ESC, BS and TAB are the keys Enter, Esc, Backspace and Tab.
  void PushChar(char character);
  void PushKeys(std::initializer_list<host::KeyEvent> keys);
  size_t pending() const { return script_.size(); }
  int waits() const { return waits_; }  // NextKey calls with a non-zero timeout

  std::optional<host::KeyEvent> NextKey(int timeoutMs) override;

 private:
  struct Scripted {
    host::KeyEvent key;
    bool afterWait;
    std::function<void()> action;
  };
  std::deque<Scripted> script_;
  int waits_ = 0;
};

}  // namespace rlx::fakes
