/*
 * Builds two tables over the 256 bytes of code page 437: what to draw on the screen and what to
 * write as plain text. A UTF-8 locale takes every glyph as it is. In any other, a glyph tries the
 * locale's own encoding, then the line-drawing set, then a table of ASCII look-alikes, and the
 * first that has it decides both entries. The locale is read only during the build, so LC_CTYPE
 * must be set before it, and a later change does not reach finished tables.
 */
#include "terminal/terminal_glyphs.h"

#include <langinfo.h>

#include <climits>
#include <cstring>
#include <cwchar>
#include <string_view>

#include "host/cp437.h"

namespace rlx::terminal {
namespace {

// The letter of the line-drawing set (as terminfo's acsc names them) for a box-drawing glyph,
// 0 for any other.
char LineDrawingLetter(char32_t c) {
  // Single, double and mixed forms of a corner, tee or cross share one letter: 0x250C, 0x2554,
  // 0x2552 and 0x2553 all give 'l'. The three shades likewise fall together as 'a'.
  switch (c) {
    case 0x250C: case 0x2554: case 0x2552: case 0x2553: return 'l';
    case 0x2510: case 0x2557: case 0x2555: case 0x2556: return 'k';
    case 0x2514: case 0x255A: case 0x2558: case 0x2559: return 'm';
    case 0x2518: case 0x255D: case 0x255B: case 0x255C: return 'j';
    case 0x2500: case 0x2550: return 'q';
    case 0x2502: case 0x2551: return 'x';
    case 0x251C: case 0x2560: case 0x255E: case 0x255F: return 't';
    case 0x2524: case 0x2563: case 0x2561: case 0x2562: return 'u';
    case 0x252C: case 0x2566: case 0x2564: case 0x2565: return 'w';
    case 0x2534: case 0x2569: case 0x2567: case 0x2568: return 'v';
    case 0x253C: case 0x256C: case 0x256A: case 0x256B: return 'n';
    case 0x2591: case 0x2592: case 0x2593: return 'a';
    case 0x2588: return '0';
    default: return 0;
  }
}

// The nearest ASCII character of each glyph outside ASCII that has one; any other is '?'.
struct AsciiStandIn {
  char ascii;
  std::u32string_view glyphs;
};
// One ASCII character may head several rows, but a glyph belongs in one: the search stops at the
// first row that holds it.
constexpr AsciiStandIn kAsciiStandIns[] = {
    {'o', U"\u263A\u263B\u2022\u25D8\u25CB\u25D9\u263C\u2219"},
    {'*', U"\u2665\u2666\u2663\u2660\u2642\u2640"},
    {'d', U"\u266A\u266B"},
    {'>', U"\u25BA\u2192"},
    {'<', U"\u25C4\u2190"},
    {'|', U"\u2195\u21A8\u2320\u2321"},
    {'!', U"\u203C"},
    {'P', U"\u00B6"},
    {'S', U"\u00A7"},
    {'#', U"\u25AC\u25A0\u2584\u2580\u258C\u2590"},
    {'^', U"\u2191\u25B2\u2302"},
    {'v', U"\u2193\u25BC"},
    {'L', U"\u221F"},
    {'-', U"\u2194"},
    {'C', U"\u00C7"},
    {'u', U"\u00FC\u00FB\u00F9\u00FA"},
    {'e', U"\u00E9\u00EA\u00EB\u00E8\u03B5"},
    {'a', U"\u00E2\u00E4\u00E0\u00E5\u00E6\u00E1\u00AA\u03B1"},
    {'c', U"\u00E7"},
    {'i', U"\u00EF\u00EE\u00EC\u00ED"},
    {'A', U"\u00C4\u00C5\u00C6"},
    {'E', U"\u00C9"},
    {'o', U"\u00F4\u00F6\u00F2\u00F3\u00BA"},
    {'y', U"\u00FF"},
    {'O', U"\u00D6\u0398\u03A9"},
    {'U', U"\u00DC"},
    {'c', U"\u00A2"},
    {'L', U"\u00A3"},
    {'Y', U"\u00A5"},
    {'P', U"\u20A7"},
    {'f', U"\u0192\u03C6\u03A6"},
    {'n', U"\u00F1\u2229\u207F"},
    {'N', U"\u00D1"},
    {'?', U"\u00BF"},
    {'-', U"\u2310\u00AC"},
    {'/', U"\u00BD\u00BC"},
    {'!', U"\u00A1"},
    {'<', U"\u00AB\u2264"},
    {'>', U"\u00BB\u2265"},
    {'B', U"\u00DF"},
    {'G', U"\u0393"},
    {'p', U"\u03C0"},
    {'S', U"\u03A3"},
    {'s', U"\u03C3"},
    {'u', U"\u00B5"},
    {'t', U"\u03C4"},
    {'d', U"\u03B4"},
    {'8', U"\u221E"},
    {'=', U"\u2261"},
    {'+', U"\u00B1"},
    {'/', U"\u00F7"},
    {'~', U"\u2248"},
    {'o', U"\u00B0"},
    {'.', U"\u00B7"},
    {'v', U"\u221A"},
    {'2', U"\u00B2"},
    {' ', U"\u00A0"},
};

char NearestAscii(char32_t c) {
  for (const AsciiStandIn& standIn : kAsciiStandIns) {
    if (standIn.glyphs.find(c) != std::u32string_view::npos) return standIn.ascii;
  }
  return '?';
}

}  // namespace

// Corners, tees and the cross all reach the default, so a box made of l, q, k becomes + - +.
char AsciiOfLineDrawing(char letter) {
  switch (letter) {
    case 'q': return '-';
    case 'x': return '|';
    case 'a': case '0': return '#';
    default: return '+';
  }
}

TerminalGlyphs TerminalGlyphs::Utf8() {
  TerminalGlyphs glyphs;
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would never end.
  for (int byte = 0; byte < 256; ++byte) {
    const auto b = static_cast<uint8_t>(byte);
    glyphs.screen_[b] = Glyph{host::Cp437Glyph(b), false};
    glyphs.text_[b] = host::Cp437GlyphUtf8(b);
  }
  return glyphs;
}

TerminalGlyphs TerminalGlyphs::ForCurrentLocale() {
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) return Utf8();
  TerminalGlyphs glyphs;
  glyphs.utf8_ = false;
  for (int byte = 0; byte < 256; ++byte) {
    const auto b = static_cast<uint8_t>(byte);
    const char32_t c = host::Cp437Glyph(b);
    char encoded[MB_LEN_MAX];
    // A fresh state for each byte keeps a failed conversion, which leaves the state unspecified,
    // from affecting the next one.
    std::mbstate_t state{};
    // ASCII skips the conversion and is stored by the line below; for the rest, wcrtomb returns -1
    // as a size_t when the locale's character set lacks the glyph.
    const size_t length = c < 0x80 ? 1 : std::wcrtomb(encoded, static_cast<wchar_t>(c), &state);
    if (c < 0x80) encoded[0] = static_cast<char>(c);
    if (length != static_cast<size_t>(-1)) {
      glyphs.screen_[b] = Glyph{c, false};
      // The length is passed because wcrtomb adds no terminating null to the bytes.
      glyphs.text_[b].assign(encoded, length);
    } else if (const char letter = LineDrawingLetter(c)) {
      // In ISO 8859-1, 0x2554 cannot be encoded, so the screen gets the letter 'l' marked as line
      // drawing and the text gets "+". This comes before the ASCII look-alikes because their table
      // has no box-drawing glyphs and would answer '?'.
      glyphs.screen_[b] = Glyph{static_cast<char32_t>(letter), true};
      glyphs.text_[b] = std::string(1, AsciiOfLineDrawing(letter));
    } else {
      const char nearest = NearestAscii(c);
      glyphs.screen_[b] = Glyph{static_cast<char32_t>(nearest), false};
      glyphs.text_[b] = std::string(1, nearest);
    }
  }
  return glyphs;
}

}  // namespace rlx::terminal
