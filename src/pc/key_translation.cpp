#include "pc/key_translation.h"

#include <algorithm>
#include <array>
#include <utility>

#include "host/cp437.h"
#include "pc/scan_codes.h"

namespace rlx::pc {
namespace {

using host::Key;
using host::KeyEvent;

enum class Modifier { None, Shift, Ctrl, Alt };

Modifier Strongest(const host::KeyModifiers& held) {
  if (held.ctrl) return Modifier::Ctrl;
  if (held.alt) return Modifier::Alt;
  if (held.shift) return Modifier::Shift;
  return Modifier::None;
}

BiosKey Extended(uint8_t scanCode) { return BiosKey{0, scanCode}; }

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

// An editing key; Ctrl changes the arrows, Home, End, PgUp and PgDn as on the PC, Shift and Alt
// change nothing that the BIOS reports.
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

// Ctrl with the key that types c: '@' to '_' and the letters give their control codes (Ctrl+A
// is 1, Ctrl+@ is 0 with the scan code of the 2 key it shares); other keys give nothing.
std::optional<BiosKey> CtrlOf(char32_t c) {
  const char32_t upper = c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
  if (upper < '@' || upper > '_') return std::nullopt;
  return BiosKey{static_cast<uint8_t>(upper & 0x1F), scan::OfAscii(static_cast<char>(c))};
}

// Alt with the key that types c on a US keyboard: Alt+letter and Alt with the digit row give
// their extended codes, Alt+Space the space; Alt with any other key exists only on the enhanced
// keyboard and gives nothing.
std::optional<BiosKey> AltOf(char32_t c) {
  if (c == ' ') return BiosKey{' ', scan::kSpace};
  if (c >= 0x80) return std::nullopt;
  const uint8_t scanCode = scan::OfAscii(static_cast<char>(c));
  if (scanCode >= scan::kDigitRowFirst && scanCode <= scan::kDigitRowLast) {
    return Extended(static_cast<uint8_t>(scan::kAlt1 + (scanCode - scan::kDigitRowFirst)));
  }
  const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  if (letter) return Extended(scanCode);
  return std::nullopt;
}

std::optional<BiosKey> TypedKey(char32_t c, Modifier modifier) {
  if (modifier == Modifier::Ctrl) return CtrlOf(c);
  if (modifier == Modifier::Alt) return AltOf(c);
  const auto byte = Cp437ByteOfTyped(c);
  if (!byte) return std::nullopt;
  const uint8_t scanCode = c >= 0x20 && c < 0x7F ? scan::OfAscii(static_cast<char>(c)) : 0;
  return BiosKey{*byte, scanCode};
}

std::optional<BiosKey> Untranslated(const KeyEvent& event) {
  const Modifier modifier = Strongest(event.modifiers);
  switch (event.key) {
    case Key::Character: return TypedKey(event.character, modifier);
    case Key::Enter:
      if (modifier == Modifier::Alt) return std::nullopt;  // the enhanced keyboard's
      return BiosKey{static_cast<uint8_t>(modifier == Modifier::Ctrl ? 10 : 13), scan::kEnter};
    case Key::Escape: return BiosKey{27, scan::kEsc};
    case Key::Tab:
      if (modifier == Modifier::Shift) return Extended(scan::kTab);
      if (modifier == Modifier::None) return BiosKey{9, scan::kTab};
      return std::nullopt;
    case Key::Backspace: return BiosKey{8, scan::kBackspace};
    case Key::Up: return EditingKey(scan::kUp, modifier);
    case Key::Down: return EditingKey(scan::kDown, modifier);
    case Key::Left: return EditingKey(scan::kLeft, modifier);
    case Key::Right: return EditingKey(scan::kRight, modifier);
    case Key::Home: return EditingKey(scan::kHome, modifier);
    case Key::End: return EditingKey(scan::kEnd, modifier);
    case Key::PageUp: return EditingKey(scan::kPgUp, modifier);
    case Key::PageDown: return EditingKey(scan::kPgDn, modifier);
    case Key::Insert: return Extended(scan::kIns);
    case Key::Delete: return Extended(scan::kDel);
    default: break;
  }
  return FunctionKey(static_cast<int>(event.key) - static_cast<int>(Key::F1) + 1, modifier);
}

// The extended keys INT 16h function 00h reports: those of the 84-key keyboard. The keys the
// enhanced keyboard added (F11, F12, Ctrl with the arrows Up and Down, ...) it drops. A character
// typed by its code (scan code 0) is no extended key, even the code 0.
bool GivenByKeyboardFunction(const BiosKey& key) {
  if (key.character != 0 || key.scan == 0) return true;
  const uint8_t s = key.scan;
  return s == 0x03 || s == 0x0F || (s >= 0x10 && s <= 0x19) || (s >= 0x1E && s <= 0x26) ||
         (s >= 0x2C && s <= 0x32) || (s >= 0x3B && s <= 0x44) || s == 0x47 || s == 0x48 || s == 0x49 ||
         s == 0x4B || s == 0x4D || (s >= 0x4F && s <= 0x84);
}

// The glyphs of bytes 128-255 with their bytes, sorted by glyph.
std::array<std::pair<char32_t, uint8_t>, 128> SortedHighGlyphs() {
  std::array<std::pair<char32_t, uint8_t>, 128> table{};
  for (int byte = 128; byte < 256; ++byte) {
    const auto b = static_cast<uint8_t>(byte);
    table[static_cast<size_t>(byte - 128)] = {host::Cp437Glyph(b), b};
  }
  std::sort(table.begin(), table.end());
  return table;
}

}  // namespace

std::optional<BiosKey> TranslateKey(const KeyEvent& event) {
  const auto key = Untranslated(event);
  if (!key || !GivenByKeyboardFunction(*key)) return std::nullopt;
  return key;
}

std::optional<uint8_t> Cp437ByteOfTyped(char32_t codePoint) {
  if (codePoint < 0x80) return static_cast<uint8_t>(codePoint);
  static const auto table = SortedHighGlyphs();
  auto it = std::lower_bound(table.begin(), table.end(), std::pair<char32_t, uint8_t>{codePoint, 0});
  if (it == table.end() || it->first != codePoint) return std::nullopt;
  return it->second;
}

}  // namespace rlx::pc
