#include "testing/scripted_keys.h"

#include <string_view>

namespace rlx::testing {

namespace {

// The scan code of the key that types the character, by rows of a US keyboard.
uint8_t ScanCodeOf(char character) {
  struct Row { std::string_view keys; uint8_t firstScan; };
  static constexpr Row kRows[] = {
      {"1234567890-=", 0x02}, {"qwertyuiop[]", 0x10}, {"asdfghjkl;'`", 0x1E}, {"\\zxcvbnm,./", 0x2B},
      {"!@#$%^&*()_+", 0x02}, {"QWERTYUIOP{}", 0x10}, {"ASDFGHJKL:\"~", 0x1E}, {"|ZXCVBNM<>?", 0x2B},
  };
  switch (character) {
    case 13: return 0x1C;
    case 27: return 0x01;
    case 8: return 0x0E;
    case 9: return 0x0F;
    case ' ': return 0x39;
    default: break;
  }
  for (const Row& row : kRows) {
    const auto at = row.keys.find(character);
    if (at != std::string_view::npos) return static_cast<uint8_t>(row.firstScan + at);
  }
  return 0;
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
