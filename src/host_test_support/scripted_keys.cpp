#include "host_test_support/scripted_keys.h"

namespace rlx::fakes {

namespace {

host::KeyEvent KeyOf(char character) {
  switch (character) {
    case 13: return host::KeyEvent::Named(host::Key::Enter);
    case 27: return host::KeyEvent::Named(host::Key::Escape);
    case 8: return host::KeyEvent::Named(host::Key::Backspace);
    case 9: return host::KeyEvent::Named(host::Key::Tab);
    default: return host::KeyEvent::Typed(static_cast<unsigned char>(character));
  }
}

}  // namespace

void ScriptedKeys::PushChar(char character) { Push(KeyOf(character)); }

void ScriptedKeys::PushKeys(std::initializer_list<host::KeyEvent> keys) {
  for (const host::KeyEvent& key : keys) Push(key);
}

std::optional<host::KeyEvent> ScriptedKeys::NextKey(int timeoutMs) {
  if (timeoutMs != 0) ++waits_;
  while (!script_.empty() && script_.front().action) {
    auto action = std::move(script_.front().action);
    script_.pop_front();
    action();
  }
  if (script_.empty()) {
    if (timeoutMs == 0) return std::nullopt;
    throw host::HostShutdown();
  }
  if (timeoutMs == 0 && script_.front().afterWait) return std::nullopt;
  const host::KeyEvent key = script_.front().key;
  script_.pop_front();
  return key;
}

}  // namespace rlx::fakes
