#include "terminal/terminal_glyphs.h"

#include <langinfo.h>

#include <climits>
#include <cstring>
#include <cwchar>

#include "host/cp437.h"

namespace rlx::terminal {
namespace {

// The letter of the line-drawing set (as terminfo's acsc names them) for a box-drawing glyph,
// 0 for any other.
char LineDrawingLetter(char32_t c) {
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

// The nearest ASCII character of a glyph outside ASCII.
char NearestAscii(char32_t c) {
  switch (c) {
    case 0x263A: case 0x263B: case 0x2022: case 0x25D8: case 0x25CB: case 0x25D9: case 0x263C:
    case 0x2219: return 'o';
    case 0x2665: case 0x2666: case 0x2663: case 0x2660: case 0x2642: case 0x2640: return '*';
    case 0x266A: case 0x266B: return 'd';
    case 0x25BA: case 0x2192: return '>';
    case 0x25C4: case 0x2190: return '<';
    case 0x2195: case 0x21A8: case 0x2320: case 0x2321: return '|';
    case 0x203C: return '!';
    case 0x00B6: return 'P';
    case 0x00A7: return 'S';
    case 0x25AC: case 0x25A0: case 0x2584: case 0x2580: case 0x258C: case 0x2590: return '#';
    case 0x2191: case 0x25B2: case 0x2302: return '^';
    case 0x2193: case 0x25BC: return 'v';
    case 0x221F: return 'L';
    case 0x2194: return '-';
    case 0x00C7: return 'C';
    case 0x00FC: case 0x00FB: case 0x00F9: case 0x00FA: return 'u';
    case 0x00E9: case 0x00EA: case 0x00EB: case 0x00E8: case 0x03B5: return 'e';
    case 0x00E2: case 0x00E4: case 0x00E0: case 0x00E5: case 0x00E6: case 0x00E1: case 0x00AA:
    case 0x03B1: return 'a';
    case 0x00E7: return 'c';
    case 0x00EF: case 0x00EE: case 0x00EC: case 0x00ED: return 'i';
    case 0x00C4: case 0x00C5: case 0x00C6: return 'A';
    case 0x00C9: return 'E';
    case 0x00F4: case 0x00F6: case 0x00F2: case 0x00F3: case 0x00BA: return 'o';
    case 0x00FF: return 'y';
    case 0x00D6: case 0x0398: case 0x03A9: return 'O';
    case 0x00DC: return 'U';
    case 0x00A2: return 'c';
    case 0x00A3: return 'L';
    case 0x00A5: return 'Y';
    case 0x20A7: return 'P';
    case 0x0192: case 0x03C6: case 0x03A6: return 'f';
    case 0x00F1: case 0x2229: case 0x207F: return 'n';
    case 0x00D1: return 'N';
    case 0x00BF: return '?';
    case 0x2310: case 0x00AC: return '-';
    case 0x00BD: case 0x00BC: return '/';
    case 0x00A1: return '!';
    case 0x00AB: case 0x2264: return '<';
    case 0x00BB: case 0x2265: return '>';
    case 0x00DF: return 'B';
    case 0x0393: return 'G';
    case 0x03C0: return 'p';
    case 0x03A3: return 'S';
    case 0x03C3: return 's';
    case 0x00B5: return 'u';
    case 0x03C4: return 't';
    case 0x03B4: return 'd';
    case 0x221E: return '8';
    case 0x2261: return '=';
    case 0x00B1: return '+';
    case 0x00F7: return '/';
    case 0x2248: return '~';
    case 0x00B0: return 'o';
    case 0x00B7: return '.';
    case 0x221A: return 'v';
    case 0x00B2: return '2';
    case 0x00A0: return ' ';
    default: return '?';
  }
}

}  // namespace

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
    std::mbstate_t state{};
    const size_t length = c < 0x80 ? 1 : std::wcrtomb(encoded, static_cast<wchar_t>(c), &state);
    if (c < 0x80) encoded[0] = static_cast<char>(c);
    if (length != static_cast<size_t>(-1)) {
      glyphs.screen_[b] = Glyph{c, false};
      glyphs.text_[b].assign(encoded, length);
    } else if (const char letter = LineDrawingLetter(c)) {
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
