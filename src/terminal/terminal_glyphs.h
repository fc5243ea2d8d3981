#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace rlx::terminal {

// How the terminal shows each byte of code page 437 in the character set of its locale.
//
// In a UTF-8 locale every byte shows as its own glyph. In a locale with an 8-bit character set
// (ISO 8859-1, ...) a glyph the set holds is sent as it is; a box-drawing glyph it lacks becomes
// the terminal's line-drawing character (double lines as single ones), and any other glyph it
// lacks the nearest ASCII character.
class TerminalGlyphs {
 public:
  static TerminalGlyphs Utf8();
  static TerminalGlyphs ForCurrentLocale();  // by the codeset of LC_CTYPE as set now

  struct Glyph {
    char32_t character = U' ';
    bool lineDrawing = false;  // character is the letter of the terminal's line-drawing set
  };
  const Glyph& OnScreen(uint8_t byte) const { return screen_[byte]; }
  // The bytes to write for it as plain text, as the picture left behind at the end: line
  // drawing there comes as + - | and #, which every character set holds.
  const std::string& AsText(uint8_t byte) const { return text_[byte]; }
  bool utf8() const { return utf8_; }

 private:
  bool utf8_ = true;
  std::array<Glyph, 256> screen_{};
  std::array<std::string, 256> text_{};
};

// What stands for a line-drawing letter where the terminal has no line drawing: + - | or #.
char AsciiOfLineDrawing(char letter);

}  // namespace rlx::terminal
