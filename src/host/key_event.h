#pragma once
#include <cstdint>

namespace rlx::host {

// A key the user pressed, in the host's own terms: a named key or a typed character, with the
// modifiers held. What a PC makes of it (BIOS codes, a keyboard layout, a code page) is the
// emulated PC's business.
enum class Key : uint8_t {
  Character,  // a typed character: see KeyEvent::character
  Enter, Escape, Tab, Backspace,
  Up, Down, Left, Right, Home, End, PageUp, PageDown, Insert, Delete,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
};

struct KeyModifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  friend bool operator==(const KeyModifiers&, const KeyModifiers&) = default;
};

struct KeyEvent {
  Key key = Key::Character;
  // A Unicode code point, for Key::Character, as the key types it (Shift is in the character: 'A').
  // With Ctrl, the character of the caret notation: Ctrl+A is 'a', the NUL a terminal sends for
  // Ctrl+Space or Ctrl+2 is Ctrl+'@'.
  char32_t character = 0;
  KeyModifiers modifiers;

  static constexpr KeyEvent Named(Key key, KeyModifiers modifiers = {}) { return {key, 0, modifiers}; }
  static constexpr KeyEvent Typed(char32_t character, KeyModifiers modifiers = {}) {
    return {Key::Character, character, modifiers};
  }
  static constexpr KeyEvent Function(int number, KeyModifiers modifiers = {}) {  // 1-12
    return Named(static_cast<Key>(static_cast<int>(Key::F1) + number - 1), modifiers);
  }
  friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

inline constexpr KeyModifiers kShift{true, false, false};
inline constexpr KeyModifiers kCtrl{false, true, false};
inline constexpr KeyModifiers kAlt{false, false, true};

}  // namespace rlx::host
