#include "terminal/key_decoder.h"

#include <array>
#include <optional>
#include <utility>

namespace rlx::terminal {

using host::Key;
using host::KeyEvent;
using host::KeyModifiers;
using host::kAlt;
using host::kCtrl;
using host::kShift;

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

// The parameters of a key's control sequence: "ESC [ number ; modifier final", both optional.
struct KeyParameters {
  int number = 1;
  int modifier = 1;
  bool any = false;  // a number was given at all
};

// Nothing when the parameters are not a key's: more than two, private markers, intermediates.
std::optional<KeyParameters> ParametersOf(const std::string& body) {
  std::array<int, 2> values = {1, 1};
  std::array<int, 2> seen = {0, 0};
  size_t index = 0;
  bool any = false;
  for (size_t i = 0; i + 1 < body.size(); ++i) {
    const char p = body[i];
    if (p == ';') {
      if (++index >= values.size()) return std::nullopt;
    } else if (p >= '0' && p <= '9') {
      seen[index] = seen[index] * 10 + (p - '0');
      if (seen[index] > 999) return std::nullopt;
      values[index] = seen[index];
      any = true;
    } else {
      return std::nullopt;
    }
  }
  return KeyParameters{values[0], values[1], any};
}

}  // namespace

void KeyDecoder::Feed(const TerminalInput& input, std::vector<KeyEvent>& keys) {
  if (input.kind == TerminalInput::Kind::Pause) {
    FeedPause(keys);
    return;
  }
  const char32_t c = input.value;
  switch (state_) {
    case State::Ground: FeedGround(c, keys); return;
    case State::Escape: FeedEscape(c, keys); return;
    case State::Ss3: FeedSs3(c, keys); return;
    case State::ControlSequence: FeedControlSequence(c, keys); return;
    case State::ControlString: FeedControlString(c); return;
    case State::StringEscape: FeedStringEscape(c, keys); return;
    case State::MouseReport: FeedMouseReport(); return;
  }
}

void KeyDecoder::AwaitCursorReport() {
  ++reportsAwaited_;
  latestReport_.reset();
}

void KeyDecoder::Enter(State state, std::string sequence) {
  state_ = state;
  sequence_ = std::move(sequence);
  overlong_ = false;
}

// Nothing more came: a lone ESC is the Esc key and ESC O is Alt+O; anything else cut short (ESC [
// alone, an incomplete sequence, a reply or mouse report) is line noise, and what follows is input
// of its own.
void KeyDecoder::FeedPause(std::vector<KeyEvent>& keys) {
  if (state_ == State::Escape) keys.push_back(Named(Key::Escape));
  if (state_ == State::Ss3 && sequence_.size() == 2) keys.push_back(AltOf('O'));
  mouseBytesLeft_ = 0;
  Enter(State::Ground);
}

void KeyDecoder::FeedGround(char32_t c, std::vector<KeyEvent>& keys) {
  if (c == 27) {
    Enter(State::Escape, "\x1b");
  } else if (c == 0x9D || c == 0x90) {
    Enter(State::ControlString);  // introduced by its 8-bit control
  } else if (auto key = DecodeCharacter(c)) {
    keys.push_back(*key);
  }
}

void KeyDecoder::FeedEscape(char32_t c, std::vector<KeyEvent>& keys) {
  if (c == '[') {
    Enter(State::ControlSequence, "\x1b[");
    return;
  }
  if (c == 'O') {
    Enter(State::Ss3, "\x1bO");
    return;
  }
  Enter(State::Ground);
  if (StartsString(c)) {
    Enter(State::ControlString);
  } else if (c == 9) {
    keys.push_back(Named(Key::Tab, kShift));  // Shift+Tab on the Linux console
  } else if (c == 13) {
    keys.push_back(Named(Key::Enter, kAlt));
  } else if (IsPrintable(c)) {
    keys.push_back(AltOf(c));
  } else {
    keys.push_back(Named(Key::Escape));
    FeedGround(c, keys);  // another ESC starts a sequence of its own
  }
}

// "ESC O final", with a modifier's digits before the final as in "ESC O 5 P".
void KeyDecoder::FeedSs3(char32_t c, std::vector<KeyEvent>& keys) {
  if (c >= '0' && c <= '9' && sequence_.size() < 4) {
    sequence_ += static_cast<char>(c);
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
  const bool bare = sequence_.size() == 2;
  Enter(State::Ground);
  if (key) {
    keys.push_back(*key);
  } else if (bare) {  // Alt+O, then whatever followed it
    keys.push_back(AltOf('O'));
    FeedGround(c, keys);
  }
}

// A control sequence: parameters and intermediates, then one final character. The Linux console
// sends F1-F5 as "ESC [ [ A" to "ESC [ [ E".
void KeyDecoder::FeedControlSequence(char32_t c, std::vector<KeyEvent>& keys) {
  if (sequence_ == "\x1b[" && c == '[') {
    sequence_ += '[';
  } else if (c >= 0x20 && c <= 0x3F) {
    if (sequence_.size() < kLongestSequence) {
      sequence_ += static_cast<char>(c);
    } else {
      overlong_ = true;  // no key of ours: read to its end and drop it
    }
  } else if (c >= 0x40 && c <= 0x7E) {
    if (sequence_ == "\x1b[" && c == 'M') {
      Enter(State::MouseReport);
      mouseBytesLeft_ = 3;  // button and position follow, whatever their values
      return;
    }
    sequence_ += static_cast<char>(c);
    if (!overlong_) FinishControlSequence(keys);
    Enter(State::Ground);
  } else {
    Enter(State::Ground);  // a control character or a non-ASCII one breaks the sequence: dropped
    FeedGround(c, keys);
  }
}

// Everything up to the terminator (BEL, ESC \ or the 8-bit ST) is the terminal's reply and no key.
void KeyDecoder::FeedControlString(char32_t c) {
  if (c == 27) {
    state_ = State::StringEscape;
  } else if (c == kBell || c == kStringTerminator) {
    state_ = State::Ground;
  }
}

void KeyDecoder::FeedStringEscape(char32_t c, std::vector<KeyEvent>& keys) {
  Enter(State::Ground);
  if (c != '\\') {  // not a terminator: the ESC began a sequence of its own
    Enter(State::Escape, "\x1b");
    FeedEscape(c, keys);
  }
}

void KeyDecoder::FeedMouseReport() {
  if (--mouseBytesLeft_ == 0) state_ = State::Ground;
}

void KeyDecoder::FinishControlSequence(std::vector<KeyEvent>& keys) {
  if (const auto report = reportsAwaited_ > 0 ? CursorReportOf(sequence_) : std::nullopt) {
    if (--reportsAwaited_ == 0) latestReport_ = report;
    return;
  }
  const std::string body = sequence_.substr(2);
  const char final = body.back();
  if (body.size() == 2 && body[0] == '[') {
    if (final >= 'A' && final <= 'E') keys.push_back(KeyEvent::Function(final - 'A' + 1));
    return;
  }
  const auto parameters = ParametersOf(body);
  if (!parameters) return;
  const KeyModifiers modifiers = ModifiersOf(parameters->modifier);
  std::optional<KeyEvent> key;
  if (final == '~') {
    if (parameters->any) key = TildeKey(parameters->number, modifiers);
  } else if (parameters->number == 1) {
    // Keys carry 1 (or nothing) before their modifier; "ESC [ row ; column R" is the terminal
    // reporting its cursor, no key.
    key = FinalLetterKey(final, modifiers);
  }
  if (key) keys.push_back(*key);
}

}  // namespace rlx::terminal
