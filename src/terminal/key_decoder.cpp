#include "terminal/key_decoder.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>

#include <algorithm>
#include <array>
#include <optional>

#include "host/cp437.h"
#include "pc/scan_codes.h"

namespace rlx::host {
namespace {

namespace scan = pc::scan;

enum class Modifier { None, Shift, Ctrl, Alt };

BiosKey Extended(uint8_t scanCode) { return BiosKey{0, scanCode}; }

uint8_t ScanOfAscii(uint8_t c) { return scan::OfAscii(static_cast<char>(c)); }

std::optional<BiosKey> DecodeCharacter(char32_t c) {
  switch (c) {
    case 0: return BiosKey{0, scan::OfAscii('2')};  // Ctrl+@ (Ctrl+2)
    case 8: case 127: return BiosKey{8, scan::kBackspace};
    case 9: return BiosKey{9, scan::kTab};
    case 10: return BiosKey{10, scan::OfAscii('j')};  // Ctrl+J; Enter arrives as 13 with nonl()
    case 13: return BiosKey{13, scan::kEnter};
    case 27: return BiosKey{27, scan::kEsc};
    case 28: return BiosKey{28, scan::OfAscii('\\')};
    case 29: return BiosKey{29, scan::OfAscii(']')};
    case 30: return BiosKey{30, scan::OfAscii('6')};
    case 31: return BiosKey{31, scan::OfAscii('-')};
    default: break;
  }
  if (c >= 1 && c <= 26) return BiosKey{static_cast<uint8_t>(c), ScanOfAscii(static_cast<uint8_t>('a' + c - 1))};
  if (c >= 32 && c < 127) return BiosKey{static_cast<uint8_t>(c), ScanOfAscii(static_cast<uint8_t>(c))};
  if (auto byte = Cp437ByteOfTyped(c)) return BiosKey{*byte, 0};
  return std::nullopt;
}

BiosKey FunctionKey(int number, Modifier modifier) {  // number 1-12
  const bool low = number <= 10;
  const int offset = low ? number - 1 : number - 11;
  uint8_t base = low ? scan::kF1 : scan::kF11;
  switch (modifier) {
    case Modifier::None: break;
    case Modifier::Shift: base = low ? scan::kShiftF1 : scan::kShiftF11; break;
    case Modifier::Ctrl: base = low ? scan::kCtrlF1 : scan::kCtrlF11; break;
    case Modifier::Alt: base = low ? scan::kAltF1 : scan::kAltF11; break;
  }
  return Extended(static_cast<uint8_t>(base + offset));
}

// An editing key; Ctrl changes the arrows, Home, End, PgUp and PgDn as on the PC, Shift changes
// nothing that the BIOS reports.
BiosKey EditingKey(uint8_t scanCode, Modifier modifier) {
  if (modifier != Modifier::Ctrl) return Extended(scanCode);
  switch (scanCode) {
    case scan::kLeft: return Extended(scan::kCtrlLeft);
    case scan::kRight: return Extended(scan::kCtrlRight);
    case scan::kUp: return Extended(scan::kCtrlUp);
    case scan::kDown: return Extended(scan::kCtrlDown);
    case scan::kHome: return Extended(scan::kCtrlHome);
    case scan::kEnd: return Extended(scan::kCtrlEnd);
    case scan::kPgUp: return Extended(scan::kCtrlPgUp);
    case scan::kPgDn: return Extended(scan::kCtrlPgDn);
    default: return Extended(scanCode);
  }
}

std::optional<BiosKey> DecodeKeyCode(int code) {
  if (code >= KEY_F(1) && code <= KEY_F(12)) return FunctionKey(code - KEY_F0, Modifier::None);
  if (code >= KEY_F(13) && code <= KEY_F(24)) return FunctionKey(code - KEY_F(12), Modifier::Shift);
  // Ctrl and Ctrl+Shift, then Alt, in the order the xterm-like descriptions number them.
  if (code >= KEY_F(25) && code <= KEY_F(36)) return FunctionKey(code - KEY_F(24), Modifier::Ctrl);
  if (code >= KEY_F(37) && code <= KEY_F(48)) return FunctionKey(code - KEY_F(36), Modifier::Ctrl);
  if (code >= KEY_F(49) && code <= KEY_F(60)) return FunctionKey(code - KEY_F(48), Modifier::Alt);
  switch (code) {
    case KEY_UP: case KEY_SR: return Extended(scan::kUp);
    case KEY_DOWN: case KEY_SF: return Extended(scan::kDown);
    case KEY_LEFT: case KEY_SLEFT: return Extended(scan::kLeft);
    case KEY_RIGHT: case KEY_SRIGHT: return Extended(scan::kRight);
    case KEY_HOME: case KEY_SHOME: case KEY_A1: case KEY_FIND: return Extended(scan::kHome);
    case KEY_END: case KEY_SEND: case KEY_C1: case KEY_LL: case KEY_SELECT: return Extended(scan::kEnd);
    case KEY_PPAGE: case KEY_SPREVIOUS: case KEY_A3: return Extended(scan::kPgUp);
    case KEY_NPAGE: case KEY_SNEXT: case KEY_C3: return Extended(scan::kPgDn);
    case KEY_IC: case KEY_SIC: return Extended(scan::kIns);
    case KEY_DC: case KEY_SDC: return Extended(scan::kDel);
    case KEY_BTAB: return Extended(scan::kTab);
    case KEY_BACKSPACE: return BiosKey{8, scan::kBackspace};
    case KEY_ENTER: return BiosKey{13, scan::kEnter};
    default: return std::nullopt;
  }
}

// Alt with the key that types c (a printable ASCII character) on a US keyboard, as INT 16h
// function 00h reports it: Alt+letter and Alt with the digit row give their extended codes, Alt+Space
// the space; Alt with any other key exists only on the enhanced keyboard and gives nothing.
std::optional<BiosKey> AltOf(char32_t c) {
  if (c == ' ') return BiosKey{' ', scan::kSpace};
  if (c >= 0x80) return std::nullopt;
  const uint8_t scanCode = ScanOfAscii(static_cast<uint8_t>(c));
  if (scanCode >= scan::kDigitRowFirst && scanCode <= scan::kDigitRowLast) {
    return Extended(static_cast<uint8_t>(scan::kAlt1 + (scanCode - scan::kDigitRowFirst)));
  }
  const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  if (letter) return Extended(scanCode);
  return std::nullopt;
}

bool IsPrintable(char32_t c) { return c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0); }

// The extended keys INT 16h function 00h reports: those of the 84-key keyboard. The keys the
// enhanced keyboard added (F11, F12, Ctrl with the arrows Up and Down, Alt with punctuation, ...)
// it drops.
bool GivenByKeyboardFunction(const BiosKey& key) {
  if (key.character != 0) return true;
  const uint8_t s = key.scan;
  return s == 0x03 || s == 0x0F || (s >= 0x10 && s <= 0x19) || (s >= 0x1E && s <= 0x26) ||
         (s >= 0x2C && s <= 0x32) || (s >= 0x3B && s <= 0x44) || s == 0x47 || s == 0x48 || s == 0x49 ||
         s == 0x4B || s == 0x4D || (s >= 0x4F && s <= 0x84);
}

// xterm's modifier parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl). Ctrl wins over Alt, Alt over Shift.
Modifier ModifierOf(int parameter) {
  if (parameter < 2) return Modifier::None;
  const int bits = parameter - 1;
  if (bits & 4) return Modifier::Ctrl;
  if (bits & 2) return Modifier::Alt;
  if (bits & 1) return Modifier::Shift;
  return Modifier::None;
}

std::optional<BiosKey> FinalLetterKey(char final, Modifier modifier) {
  switch (final) {
    case 'A': return EditingKey(scan::kUp, modifier);
    case 'B': return EditingKey(scan::kDown, modifier);
    case 'C': return EditingKey(scan::kRight, modifier);
    case 'D': return EditingKey(scan::kLeft, modifier);
    case 'H': return EditingKey(scan::kHome, modifier);
    case 'F': return EditingKey(scan::kEnd, modifier);
    case 'P': return FunctionKey(1, modifier);
    case 'Q': return FunctionKey(2, modifier);
    case 'R': return FunctionKey(3, modifier);
    case 'S': return FunctionKey(4, modifier);
    case 'Z': return Extended(scan::kTab);
    default: return std::nullopt;
  }
}

// "ESC [ n ~" and its variants.
std::optional<BiosKey> TildeKey(int number, Modifier modifier) {
  switch (number) {
    case 1: case 7: return EditingKey(scan::kHome, modifier);
    case 2: return Extended(scan::kIns);
    case 3: return Extended(scan::kDel);
    case 4: case 8: return EditingKey(scan::kEnd, modifier);
    case 5: return EditingKey(scan::kPgUp, modifier);
    case 6: return EditingKey(scan::kPgDn, modifier);
    case 11: case 12: case 13: case 14: case 15: return FunctionKey(number - 10, modifier);
    case 17: case 18: case 19: case 20: case 21: return FunctionKey(number - 11, modifier);
    case 23: case 24: return FunctionKey(number - 12, modifier);
    default: return std::nullopt;
  }
}

constexpr size_t kLongestSequence = 12;
constexpr char32_t kBell = 7, kStringTerminator = 0x9C;

// The introducers of the control strings a terminal sends as replies: OSC (colour and title
// reports) and DCS (capability and setting reports). Alt+] gives nothing anyway; Alt+Shift+P is
// given up for them.
bool StartsString(char32_t c) { return c == ']' || c == 'P'; }

}  // namespace

void KeyDecoder::Feed(const TerminalInput& input, std::vector<BiosKey>& keys) {
  const size_t before = keys.size();
  FeedUnfiltered(input, keys);
  keys.erase(std::remove_if(keys.begin() + static_cast<std::ptrdiff_t>(before), keys.end(),
                            [](const BiosKey& key) { return !GivenByKeyboardFunction(key); }),
             keys.end());
}

void KeyDecoder::FeedUnfiltered(const TerminalInput& input, std::vector<BiosKey>& keys) {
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
    case TerminalInput::Kind::KeyCode:
      if (auto key = DecodeKeyCode(static_cast<int>(input.value))) keys.push_back(*key);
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

void KeyDecoder::FeedInSequence(const TerminalInput& input, std::vector<BiosKey>& keys) {
  const BiosKey esc{27, scan::kEsc};
  const bool introducerOnly = sequence_.size() == 1;
  if (input.kind != TerminalInput::Kind::Character) {
    if (introducerOnly) {
      keys.push_back(esc);
    } else if (sequence_ == "\x1bO") {
      keys.push_back(*AltOf('O'));
    }  // Alt+[ gives nothing; an incomplete longer sequence is line noise: dropped
    sequence_.clear();
    overlong_ = false;
    if (input.kind == TerminalInput::Kind::KeyCode) FeedUnfiltered(input, keys);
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
      keys.push_back(Extended(scan::kTab));  // Shift+Tab on the Linux console
    } else if (c == 13) {
      // Alt+Enter: INT 16h function 00h does not give it.
    } else if (IsPrintable(c)) {
      if (auto key = AltOf(c)) keys.push_back(*key);
    } else {
      keys.push_back(esc);
      FeedUnfiltered(input, keys);  // another ESC starts a sequence of its own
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
    std::optional<BiosKey> key;
    if (c == 'M') {
      key = BiosKey{13, scan::kEnter};  // keypad Enter in application mode
    } else if (c < 128) {
      key = FinalLetterKey(static_cast<char>(c), ModifierOf(modifier));
    }
    if (key) {
      keys.push_back(*key);
      sequence_.clear();
      return;
    }
    const bool bare = sequence_.size() == 2;
    sequence_.clear();
    if (bare) {  // Alt+O, then whatever followed it
      keys.push_back(*AltOf('O'));
      FeedUnfiltered(input, keys);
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
  FeedUnfiltered(input, keys);
}

// Inside a control string: everything up to its terminator (BEL, ESC \\ or the 8-bit ST) is the
// terminal's reply and no key. A pause ends it too, so a string cut short swallows no later key.
void KeyDecoder::FeedInString(const TerminalInput& input, std::vector<BiosKey>& keys) {
  if (input.kind != TerminalInput::Kind::Character) {
    inString_ = false;
    stringEscape_ = false;
    if (input.kind == TerminalInput::Kind::KeyCode) FeedUnfiltered(input, keys);
    return;
  }
  const char32_t c = input.value;
  if (stringEscape_) {
    stringEscape_ = false;
    inString_ = false;
    if (c != '\\') {  // not a terminator: the ESC began a sequence of its own
      sequence_ = "\x1b";
      FeedUnfiltered(input, keys);
    }
    return;
  }
  if (c == 27) {
    stringEscape_ = true;
  } else if (c == kBell || c == kStringTerminator) {
    inString_ = false;
  }
}

void KeyDecoder::FinishControlSequence(std::vector<BiosKey>& keys) {
  const std::string body = sequence_.substr(2);
  sequence_.clear();
  const char final = body.back();
  if (body.size() == 2 && body[0] == '[') {
    if (final >= 'A' && final <= 'E') keys.push_back(FunctionKey(final - 'A' + 1, Modifier::None));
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
  const Modifier modifier = ModifierOf(parameters[1]);
  std::optional<BiosKey> key;
  if (final == '~') {
    if (any) key = TildeKey(parameters[0], modifier);
  } else if (parameters[0] == 1) {
    // Keys carry 1 (or nothing) before their modifier; "ESC [ row ; column R" is the terminal
    // reporting its cursor, no key.
    key = FinalLetterKey(final, modifier);
  }
  if (key) keys.push_back(*key);
}

}  // namespace rlx::host
