#include "host_test_support/scripted_keys.h"

#include <gtest/gtest.h>

#include <optional>

#include "host/host_shutdown.h"

namespace rlx::fakes {
namespace {

using host::Key;
using host::KeyEvent;

TEST(ScriptedKeysTest, PlaysTheScriptInOrderThenEndsTheRun) {
  ScriptedKeys keys;
  keys.PushChar('a');
  keys.Push(KeyEvent::Function(1));
  keys.PushKeys({keys::kEnter, keys::kDown});
  EXPECT_EQ(keys.NextKey(-1), KeyEvent::Typed('a'));
  EXPECT_EQ(keys.NextKey(0), KeyEvent::Function(1));
  EXPECT_EQ(keys.NextKey(10), keys::kEnter);
  EXPECT_EQ(keys.NextKey(-1), keys::kDown);
  EXPECT_EQ(keys.NextKey(0), std::nullopt);
  EXPECT_THROW(keys.NextKey(10), host::HostShutdown);
  EXPECT_THROW(keys.NextKey(-1), host::HostShutdown);
}

TEST(ScriptedKeysTest, ControlCharactersAreTheirKeys) {
  struct Case { char character; KeyEvent key; };
  for (const Case& c : {Case{'q', KeyEvent::Typed('q')}, Case{' ', KeyEvent::Typed(' ')},
                        Case{'\r', KeyEvent::Named(Key::Enter)}, Case{'\x1b', KeyEvent::Named(Key::Escape)},
                        Case{'\b', KeyEvent::Named(Key::Backspace)}, Case{'\t', KeyEvent::Named(Key::Tab)}}) {
    ScriptedKeys keys;
    keys.PushChar(c.character);
    EXPECT_EQ(keys.NextKey(0), c.key) << int(c.character);
  }
}

}  // namespace
}  // namespace rlx::fakes
