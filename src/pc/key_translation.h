#pragma once
#include <cstdint>
#include <optional>

#include "host/key_event.h"
#include "pc/bios_key.h"

namespace rlx::pc {

// What the PC keyboard with the US layout reports for a key event, as INT 16h function 00h gives
// it: the character and scan code from the one scan-code table (pc/scan_codes.h). Keys that
// function does not give (Alt+Enter, Alt with punctuation, F11, F12, Ctrl+Up, ...) give nothing.
//
// Of the modifiers, Ctrl wins over Alt and Alt over Shift, as the BIOS reads them. A typed
// character gives its code page 437 byte, with the scan code of the US key that types it, or 0
// when no key does (as Alt with the code on the keypad types it); a character outside code page
// 437 gives nothing. With Ctrl, the characters '@' to '_' and the letters give their control
// codes; with Alt, the letters and the digit row give their extended codes and the space itself.
std::optional<BiosKey> TranslateKey(const host::KeyEvent& event);

// The code page 437 byte of a typed character: ASCII as it is, the glyphs of bytes 128-255 (accented
// letters, box drawing, Greek, ...) as their bytes; nullopt for every other code point.
std::optional<uint8_t> Cp437ByteOfTyped(char32_t codePoint);

}  // namespace rlx::pc
