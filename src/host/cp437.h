#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace rlx::host {

// Code page 437 as a PC text screen shows it. Every byte has a printable glyph: 00h is a blank,
// 01h-1Fh and 7Fh are the screen symbols, never control codes, so a cell can always be sent to
// the terminal as it is.
char32_t Cp437Glyph(uint8_t byte);

// The glyph of a byte encoded as UTF-8, for writing straight to a terminal.
std::string Cp437GlyphUtf8(uint8_t byte);

// The byte of a character typed on the host keyboard, for the characters the PC keyboard gives
// as codes 128-255 (accented letters, box drawing, Greek, ...). nullopt for every other code point:
// ASCII is taken as it is by the key decoder, and 1-31 are control keys there.
std::optional<uint8_t> Cp437ByteOfTyped(char32_t codePoint);

}  // namespace rlx::host
