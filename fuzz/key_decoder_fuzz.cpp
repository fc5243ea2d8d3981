// Terminal input through the key decoder and the PC keyboard's translation. The input bytes are a
// script: FFh is a pause, FDh and three bytes any character code, every other byte a character.
// Every key event that comes out is one the PC reports nothing for or a pair the PC BIOS reports
// (character 0 with a known extended scan code, or a character 1 to 255 with a scan code that fits
// it), no input gives more keys than inputs fed so far, a pause leaves no sequence pending, and
// after a pause the decoder reads a plain letter as that letter whatever came before.
#include <array>
#include <cstdint>
#include <vector>

#include "fuzz_check.h"
#include "pc/key_translation.h"
#include "terminal/key_decoder.h"

namespace {

using rlx::terminal::KeyDecoder;
using rlx::host::KeyEvent;
using rlx::pc::BiosKey;
using rlx::terminal::TerminalInput;

// The extended scan codes of an enhanced PC keyboard's BIOS (character 0).
constexpr std::array<bool, 256> ExtendedScanCodes() {
  std::array<bool, 256> known{};
  auto mark = [&](int from, int to) {
    for (int code = from; code <= to; ++code) known[static_cast<size_t>(code)] = true;
  };
  mark(0x03, 0x03);  // Ctrl+2
  mark(0x0F, 0x0F);  // Shift+Tab
  mark(0x10, 0x1A);  // Alt+Q..P, Alt+[
  mark(0x1E, 0x26);  // Alt+A..L
  mark(0x2C, 0x32);  // Alt+Z..M
  mark(0x3B, 0x44);  // F1-F10
  mark(0x47, 0x49);  // Home, Up, PgUp
  mark(0x4B, 0x4B);  // Left
  mark(0x4D, 0x4D);  // Right
  mark(0x4F, 0x53);  // End, Down, PgDn, Ins, Del
  mark(0x54, 0x71);  // Shift, Ctrl, Alt with F1-F10
  mark(0x73, 0x77);  // Ctrl with Left, Right, End, PgDn, Home
  mark(0x78, 0x83);  // Alt with the digit row, - and =
  mark(0x84, 0x84);  // Ctrl+PgUp
  mark(0x85, 0x8D);  // F11, F12 with their modifiers; Ctrl+Up
  mark(0x91, 0x91);  // Ctrl+Down
  return known;
}
constexpr std::array<bool, 256> kExtended = ExtendedScanCodes();

// Scan codes of the main keyboard block; characters of code page 437 beyond ASCII are typed
// with Alt and the keypad, which reports scan code 0.
bool PlausiblePair(const BiosKey& key) {
  if (key.character == 0) return kExtended[key.scan];
  if (key.character >= 0x80) return key.scan == 0;
  return key.scan >= 0x01 && key.scan <= 0x39;
}

struct Script {
  const uint8_t* data;
  size_t size;
  size_t at = 0;

  bool Next(TerminalInput& input) {
    if (at >= size) return false;
    const uint8_t byte = data[at++];
    if (byte == 0xFF) {
      input = TerminalInput::Quiet();
    } else if (byte == 0xFD && at + 3 <= size) {
      input = TerminalInput::Char(static_cast<char32_t>((data[at] << 16) | (data[at + 1] << 8) | data[at + 2]));
      at += 3;
    } else {
      input = TerminalInput::Char(byte);
    }
    return true;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KeyDecoder decoder;
  std::vector<KeyEvent> keys;
  Script script{data, size};
  size_t fed = 0;
  TerminalInput input;
  while (script.Next(input)) {
    const size_t before = keys.size();
    decoder.Feed(input, keys);
    ++fed;
    FUZZ_CHECK(keys.size() <= fed);
    for (size_t k = before; k < keys.size(); ++k) {
      const auto key = rlx::pc::TranslateKey(keys[k]);
      FUZZ_CHECK(!key || PlausiblePair(*key));
    }
    if (input.kind == TerminalInput::Kind::Pause) FUZZ_CHECK(!decoder.Pending());
  }

  decoder.Feed(TerminalInput::Quiet(), keys);
  FUZZ_CHECK(!decoder.Pending());
  const size_t before = keys.size();
  decoder.Feed(TerminalInput::Char('q'), keys);
  FUZZ_CHECK(keys.size() == before + 1 && keys.back() == KeyEvent::Typed(U'q') &&
             rlx::pc::TranslateKey(keys.back()) == (BiosKey{'q', 0x10}));
  return 0;
}
