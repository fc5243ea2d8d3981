#pragma once
#include <cstdint>
#include <string>

namespace rlx::host {

// Code page 437 as a PC text screen shows it: the character set of the display's cells, which
// the emulated PC writes and the terminal draws. Every byte has a printable glyph: 00h is a blank,
// 01h-1Fh and 7Fh are the screen symbols, never control codes, so a cell can always be sent to
// the terminal as it is.
char32_t Cp437Glyph(uint8_t byte);

// The glyph of a byte encoded as UTF-8, for writing straight to a terminal.
std::string Cp437GlyphUtf8(uint8_t byte);

}  // namespace rlx::host
