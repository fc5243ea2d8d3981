#include "testing/scripted_keys.h"

namespace rlx::testing {

namespace {

// The scan code of the key that types the character on a US keyboard.
uint8_t ScanCodeOf(char character) {
  switch (character) {
    case 13: return pc::scan::kEnter;
    case 27: return pc::scan::kEsc;
    case 8: return pc::scan::kBackspace;
    case 9: return pc::scan::kTab;
    default: return pc::scan::OfAscii(character);
  }
}

}  // namespace

void ScriptedKeys::PushChar(char character) {
  Push({static_cast<uint8_t>(character), ScanCodeOf(character)});
}

void ScriptedKeys::PushKeys(std::initializer_list<host::BiosKey> keys) {
  for (const host::BiosKey& key : keys) Push(key);
}

std::optional<host::BiosKey> ScriptedKeys::NextKey(int timeoutMs) {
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
  const host::BiosKey key = script_.front().key;
  script_.pop_front();
  return key;
}

}  // namespace rlx::testing
