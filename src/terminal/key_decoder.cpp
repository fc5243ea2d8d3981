#include "terminal/key_decoder.h"

#include <array>
#include <optional>

namespace rlx::host {
namespace {

constexpr KeyModifiers kNone{};

KeyEvent Named(Key key, KeyModifiers modifiers = kNone) { return KeyEvent::Named(key, modifiers); }

std::optional<KeyEvent> DecodeCharacter(char32_t c) {
  switch (c) {
    case 8: case 127: return Named(Key::Backspace);
    case 9: return Named(Key::Tab);
    case 13: return Named(Key::Enter);  // with nonl(); 10 is Ctrl+J
    case 27: return Named(Key::Escape);
    default: break;
  }
  if (c < 0x20) return KeyEvent::Typed(c == 0 || c > 26 ? c + 0x40 : c + 0x60, kCtrl);  // ^@, ^A .. ^_
  if (c >= 0x80 && c < 0xA0) return std::nullopt;  // C1 control characters
  return KeyEvent::Typed(c);
}

bool IsPrintable(char32_t c) { return c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0); }

// xterm's modifier parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl).
KeyModifiers ModifiersOf(int parameter) {
  if (parameter < 2) return kNone;
  const int bits = parameter - 1;
  return KeyModifiers{(bits & 1) != 0, (bits & 4) != 0, (bits & 2) != 0};
}

std::optional<KeyEvent> FinalLetterKey(char final, KeyModifiers modifiers) {
  switch (final) {
    case 'A': return Named(Key::Up, modifiers);
    case 'B': return Named(Key::Down, modifiers);
    case 'C': return Named(Key::Right, modifiers);
    case 'D': return Named(Key::Left, modifiers);
    case 'H': return Named(Key::Home, modifiers);
    case 'F': return Named(Key::End, modifiers);
    case 'P': return KeyEvent::Function(1, modifiers);
    case 'Q': return KeyEvent::Function(2, modifiers);
    case 'R': return KeyEvent::Function(3, modifiers);
    case 'S': return KeyEvent::Function(4, modifiers);
    case 'Z': return Named(Key::Tab, kShift);  // back-tab, whatever else is held
    default: return std::nullopt;
  }
}

// "ESC [ n ~" and its variants.
std::optional<KeyEvent> TildeKey(int number, KeyModifiers modifiers) {
  switch (number) {
    case 1: case 7: return Named(Key::Home, modifiers);
    case 2: return Named(Key::Insert, modifiers);
    case 3: return Named(Key::Delete, modifiers);
    case 4: case 8: return Named(Key::End, modifiers);
    case 5: return Named(Key::PageUp, modifiers);
    case 6: return Named(Key::PageDown, modifiers);
    case 11: case 12: case 13: case 14: case 15: return KeyEvent::Function(number - 10, modifiers);
    case 17: case 18: case 19: case 20: case 21: return KeyEvent::Function(number - 11, modifiers);
    case 23: case 24: return KeyEvent::Function(number - 12, modifiers);
    default: return std::nullopt;
  }
}

KeyEvent AltOf(char32_t c) { return KeyEvent::Typed(c, kAlt); }

constexpr size_t kLongestSequence = 12;
constexpr char32_t kBell = 7, kStringTerminator = 0x9C;

// The introducers of the control strings a terminal sends as replies: OSC (colour and title
// reports) and DCS (capability and setting reports). Alt+] and Alt+Shift+P are given up for them
// (the PC reports no Alt+] anyway).
bool StartsString(char32_t c) { return c == ']' || c == 'P'; }

}  // namespace

void KeyDecoder::Feed(const TerminalInput& input, std::vector<KeyEvent>& keys) {
  if (mouseBytesLeft_ > 0) {
    if (input.kind == TerminalInput::Kind::Character) {
      --mouseBytesLeft_;  // button and position, whatever their values
      return;
    }
    mouseBytesLeft_ = 0;  // cut short: what follows is input of its own
  }
  if (inString_) {
    FeedInString(input, keys);
    return;
  }
  if (!sequence_.empty()) {
    FeedInSequence(input, keys);
    return;
  }
  switch (input.kind) {
    case TerminalInput::Kind::Pause:
      return;
    case TerminalInput::Kind::Character:
      if (input.value == 27) {
        sequence_ = "\x1b";
      } else if (input.value == 0x9D || input.value == 0x90) {
        inString_ = true;  // a control string introduced by its 8-bit control
      } else if (auto key = DecodeCharacter(input.value)) {
        keys.push_back(*key);
      }
      return;
  }
}

void KeyDecoder::FeedInSequence(const TerminalInput& input, std::vector<KeyEvent>& keys) {
  const KeyEvent esc = Named(Key::Escape);
  const bool introducerOnly = sequence_.size() == 1;
  if (input.kind != TerminalInput::Kind::Character) {
    if (introducerOnly) {
      keys.push_back(esc);
    } else if (sequence_ == "\x1bO") {
      keys.push_back(AltOf('O'));
    }  // ESC [ alone or an incomplete longer sequence is line noise: dropped
    sequence_.clear();
    overlong_ = false;
    return;
  }

  const char32_t c = input.value;
  if (introducerOnly) {
    if (c == '[' || c == 'O') {
      sequence_ += static_cast<char>(c);
      return;
    }
    sequence_.clear();
    if (StartsString(c)) {
      inString_ = true;
    } else if (c == 9) {
      keys.push_back(Named(Key::Tab, kShift));  // Shift+Tab on the Linux console
    } else if (c == 13) {
      keys.push_back(Named(Key::Enter, kAlt));
    } else if (IsPrintable(c)) {
      keys.push_back(AltOf(c));
    } else {
      keys.push_back(esc);
      Feed(input, keys);  // another ESC starts a sequence of its own
    }
    return;
  }

  if (sequence_[1] == 'O') {
    if (c >= '0' && c <= '9' && sequence_.size() < 4) {
      sequence_ += static_cast<char>(c);  // a modifier, as in "ESC O 5 P"
      return;
    }
    int modifier = 0;
    for (size_t i = 2; i < sequence_.size(); ++i) modifier = modifier * 10 + (sequence_[i] - '0');
    std::optional<KeyEvent> key;
    if (c == 'M') {
      key = Named(Key::Enter);  // keypad Enter in application mode
    } else if (c < 128) {
      key = FinalLetterKey(static_cast<char>(c), ModifiersOf(modifier));
    }
    if (key) {
      keys.push_back(*key);
      sequence_.clear();
      return;
    }
    const bool bare = sequence_.size() == 2;
    sequence_.clear();
    if (bare) {  // Alt+O, then whatever followed it
      keys.push_back(AltOf('O'));
      Feed(input, keys);
    }
    return;
  }

  // A control sequence: parameters and intermediates, then one final character. The Linux
  // console sends F1-F5 as "ESC [ [ A" to "ESC [ [ E".
  if (sequence_ == "\x1b[" && c == '[') {
    sequence_ += '[';
    return;
  }
  if (c >= 0x20 && c <= 0x3F) {
    if (sequence_.size() < kLongestSequence) {
      sequence_ += static_cast<char>(c);
    } else {
      overlong_ = true;  // no key of ours: read to its end and drop it
    }
    return;
  }
  if (c >= 0x40 && c <= 0x7E) {
    if (sequence_ == "\x1b[" && c == 'M') {
      sequence_.clear();
      mouseBytesLeft_ = 3;  // an X10 mouse report: three bytes of button and position follow
      return;
    }
    sequence_ += static_cast<char>(c);
    if (overlong_) {
      sequence_.clear();
      overlong_ = false;
    } else {
      FinishControlSequence(keys);
    }
    return;
  }
  sequence_.clear();  // a control character or a non-ASCII one breaks the sequence: dropped
  overlong_ = false;
  Feed(input, keys);
}

// Inside a control string: everything up to its terminator (BEL, ESC \\ or the 8-bit ST) is the
// terminal's reply and no key. A pause ends it too, so a string cut short swallows no later key.
void KeyDecoder::FeedInString(const TerminalInput& input, std::vector<KeyEvent>& keys) {
  if (input.kind != TerminalInput::Kind::Character) {
    inString_ = false;
    stringEscape_ = false;
    return;
  }
  const char32_t c = input.value;
  if (stringEscape_) {
    stringEscape_ = false;
    inString_ = false;
    if (c != '\\') {  // not a terminator: the ESC began a sequence of its own
      sequence_ = "\x1b";
      Feed(input, keys);
    }
    return;
  }
  if (c == 27) {
    stringEscape_ = true;
  } else if (c == kBell || c == kStringTerminator) {
    inString_ = false;
  }
}

void KeyDecoder::FinishControlSequence(std::vector<KeyEvent>& keys) {
  const std::string body = sequence_.substr(2);
  sequence_.clear();
  const char final = body.back();
  if (body.size() == 2 && body[0] == '[') {
    if (final >= 'A' && final <= 'E') keys.push_back(KeyEvent::Function(final - 'A' + 1));
    return;
  }
  std::array<int, 2> parameters = {1, 1};
  size_t index = 0;
  bool any = false;
  std::array<int, 2> seen = {0, 0};
  for (size_t i = 0; i + 1 < body.size(); ++i) {
    const char p = body[i];
    if (p == ';') {
      if (++index >= parameters.size()) return;
    } else if (p >= '0' && p <= '9') {
      seen[index] = seen[index] * 10 + (p - '0');
      if (seen[index] > 999) return;
      parameters[index] = seen[index];
      any = true;
    } else {
      return;  // private markers and intermediates: no key of ours
    }
  }
  const KeyModifiers modifiers = ModifiersOf(parameters[1]);
  std::optional<KeyEvent> key;
  if (final == '~') {
    if (any) key = TildeKey(parameters[0], modifiers);
  } else if (parameters[0] == 1) {
    // Keys carry 1 (or nothing) before their modifier; "ESC [ row ; column R" is the terminal
    // reporting its cursor, no key.
    key = FinalLetterKey(final, modifiers);
  }
  if (key) keys.push_back(*key);
}

}  // namespace rlx::host
