#pragma once
#include <cstdint>
#include <string>

namespace rlx::terminal {

// How many colours the terminal can show.
enum class ColourSupport {
  None,     // no colours: light backgrounds become reverse video, intensity bold
  Eight,    // bright foregrounds become bold; bit 7 blinks
  Sixteen,  // bright foregrounds are colours 8-15; bit 7 blinks
  // 256 colours: the 16 PC colours by their real values (brown AA5500, light grey AAAAAA, ...),
  // as the nearest colours of the 256-colour cube and grey ramp; bit 7 blinks.
  Palette256,
  // Direct colour: the 16 PC colours by their real values exactly; bit 7 blinks.
  Direct,
};

// How one PC attribute byte looks on the terminal. Colours are ANSI colour numbers (red, green,
// blue bit order); the PC orders blue, green, red, so bits 0 and 2 are swapped.
struct CellStyle {
  int foreground = 7;  // 0-15 with Sixteen, else 0-7
  int background = 0;  // 0-7
  bool bold = false;
  bool underline = false;
  bool reverse = false;
  bool blink = false;
  bool invisible = false;  // the cell shows as a blank of its background
  friend bool operator==(const CellStyle&, const CellStyle&) = default;
};

// A monochrome adapter has no colours: 07h normal, 0Fh intense, 01h underlined, 70h reverse,
// 00h invisible, bit 3 intensity, bit 7 blink. Colours are then always white on black.
CellStyle StyleOfAttribute(uint8_t attribute, bool monochromeAdapter, ColourSupport support);

// Whether a cell with this glyph and style shows nothing but its background: a blank glyph, a
// hidden cell, or a glyph in the colour of its background. Such a cell is sent as a blank in
// BlankStyle, so that what it holds underneath can change without anything sent.
bool ShowsAsBlank(char32_t glyph, const CellStyle& style, ColourSupport support);
// The style of a blank that looks like the cell: its background (and reverse and underline,
// which show on a blank too), no intensity or blinking. Its foreground, which does not show, is
// the cell's own, so that a blank joins the run of text beside it written in the same attribute
// without a colour change; text hidden in its background's colour takes the foreground text has
// on that background (black on light grey, light grey on any other).
CellStyle BlankStyle(const CellStyle& style, ColourSupport support);

// The terminal's colour number for an ANSI colour 0-15 (red, green, blue bit order): itself
// with 8 or 16 colours, the nearest entry of the 256-colour palette with Palette256, the colour
// value 0xRRGGBB with Direct. Direct-colour descriptions send the values 0-7 as the terminal's
// ANSI colours, so black is 010101 there, which shows as black.
int TerminalColour(int cursesColour, ColourSupport support);
// The real value 0xRRGGBB of an ANSI colour 0-15.
uint32_t PcColourValue(int cursesColour);

// The style as one plain SGR sequence ("ESC [ 0 ; ... m"), starting from a reset, for writing the
// picture to the terminal once it has been given back; in direct colour the reset and attributes,
// then each colour in a sequence of its own ("ESC [ 38;2;r;g;b m").
std::string SgrOf(const CellStyle& style, ColourSupport support);

}  // namespace rlx::terminal
