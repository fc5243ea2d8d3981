/*
 * Translates PC text attributes into terminal styles and then into escape sequences.
 * StyleOfAttribute splits the attribute byte into colours and flags according to what the terminal
 * supports, and SgrOf writes the resulting style out. ShowsAsBlank and BlankStyle work on the same
 * style, to tell when a glyph would not be seen and to give an empty cell its look. From
 * StyleOfAttribute on, colour numbers are in ANSI order, not in the PC's, and only TerminalColour
 * and SgrOf turn them into palette indexes or RGB values.
 */
#include "terminal/attribute_colours.h"

#include <array>
#include <utility>

namespace rlx::terminal {
namespace {

// The two orders differ in having bits 0 and 2 swapped: PC blue 1 becomes 4 and PC cyan 3 becomes
// 6, while green 2 and magenta 5 keep their numbers.
int CursesColourOf(int pcColour) {  // 0-7, blue-green-red to red-green-blue
  return ((pcColour & 1) << 2) | (pcColour & 2) | ((pcColour & 4) >> 2);
}

// Perceived brightness of a PC colour, to choose reverse video on a terminal without colours.
int Brightness(int pcColour, bool intense) {
  const int blue = pcColour & 1, green = (pcColour >> 1) & 1, red = (pcColour >> 2) & 1;
  // The weights add up to 100, so an intense colour ranks at least as high as plain white.
  return 30 * red + 59 * green + 11 * blue + (intense ? 100 : 0);
}

CellStyle MonochromeStyle(uint8_t attribute) {
  const int foreground = attribute & 0x07;
  const int background = (attribute >> 4) & 0x07;
  CellStyle style;
  style.blink = (attribute & 0x80) != 0;
  // Intensity is not looked at here, so 0x08 is invisible just like 0x00.
  if (foreground == 0 && background == 0) {
    style.invisible = true;
    style.blink = false;
  } else if (foreground == 0 && background == 7) {
    style.reverse = true;  // the adapter shows no intensity in reverse video
  } else {
    style.bold = (attribute & 0x08) != 0;
    // On a monochrome adapter foreground 1 means underlined, not blue: 0x01 is underlined and 0x09
    // is bold as well.
    style.underline = foreground == 1;
  }
  return style;
}

// The PC's 16 colours by their real values, in ANSI order (red, green, blue bits).
constexpr uint32_t kPcColours[16] = {
    0x000000, 0xAA0000, 0x00AA00, 0xAA5500, 0x0000AA, 0xAA00AA, 0x00AAAA, 0xAAAAAA,
    0x555555, 0xFF5555, 0x55FF55, 0xFFFF55, 0x5555FF, 0xFF55FF, 0x55FFFF, 0xFFFFFF,
};

// index must be 16 or more. Index 124 is cube position 108, or 3, 0, 0 in base 6, which gives red
// 175 and no green or blue; the greys run from 8 at 232 to 238 at 255.
uint32_t PaletteEntry(int index) {  // 16-231 the colour cube, 232-255 the grey ramp
  if (index >= 232) {
    const uint32_t grey = static_cast<uint32_t>(8 + 10 * (index - 232));
    return grey << 16 | grey << 8 | grey;
  }
  static constexpr uint32_t kLevels[6] = {0, 95, 135, 175, 215, 255};
  const int cube = index - 16;
  return kLevels[cube / 36] << 16 | kLevels[cube / 6 % 6] << 8 | kLevels[cube % 6];
}

// Takes the smallest sum of squared channel differences, and the lower index on a tie. 0xAA0000
// finds 124, whose red of 175 is 5 away. Indexes 0 to 15 are left out because their colours vary
// between terminals.
int NearestPaletteIndex(uint32_t rgb) {
  int best = 16;
  long bestDistance = -1;
  for (int index = 16; index < 256; ++index) {
    const uint32_t entry = PaletteEntry(index);
    long distance = 0;
    for (int shift : {16, 8, 0}) {
      const long d = static_cast<long>((rgb >> shift) & 0xFF) - static_cast<long>((entry >> shift) & 0xFF);
      distance += d * d;
    }
    if (bestDistance < 0 || distance < bestDistance) {
      best = index;
      bestDistance = distance;
    }
  }
  return best;
}

}  // namespace

uint32_t PcColourValue(int cursesColour) { return kPcColours[cursesColour & 15]; }

int TerminalColour(int cursesColour, ColourSupport support) {
  if (support == ColourSupport::Direct) {
    const uint32_t value = PcColourValue(cursesColour);
    // Direct-colour terminal descriptions commonly treat the values 0 to 7 as palette numbers, so
    // black is sent as the nearly black 0x010101.
    return static_cast<int>(value < 8 ? 0x010101 : value);
  }
  if (support != ColourSupport::Palette256) return cursesColour;
  // The search over 240 entries runs once for each of the 16 colours, on the first call that needs
  // it; later calls only look up the result.
  static const auto kNearest = [] {
    std::array<int, 16> nearest{};
    for (int c = 0; c < 16; ++c) nearest[static_cast<size_t>(c)] = NearestPaletteIndex(kPcColours[c]);
    return nearest;
  }();
  return kNearest[static_cast<size_t>(cursesColour & 15)];
}

CellStyle StyleOfAttribute(uint8_t attribute, bool monochromeAdapter, ColourSupport support) {
  if (monochromeAdapter) {
    return MonochromeStyle(attribute);
  }

  // Bits 0-2 are the foreground, 3 the intensity, 4-6 the background and 7 the blinking. 0x17 is
  // white on blue, which becomes foreground 7 on background 4.
  const int pcForeground = attribute & 0x07;
  const int pcBackground = (attribute >> 4) & 0x07;
  const bool intense = (attribute & 0x08) != 0;
  CellStyle style;
  style.blink = (attribute & 0x80) != 0;
  switch (support) {
    case ColourSupport::None:
      style.bold = intense;
      // Without colours only the lighter side matters: 0x70 compares 100 with 0 and is reversed,
      // 0x17 compares 11 with 100 and is not.
      style.reverse = Brightness(pcBackground, false) > Brightness(pcForeground, intense);
      style.invisible = pcForeground == pcBackground && !intense;
      return style;
    case ColourSupport::Eight:
      style.foreground = CursesColourOf(pcForeground);
      // Eight colours leave no number for an intense foreground, so bold stands in for it.
      style.bold = intense;
      break;
    case ColourSupport::Sixteen:
    case ColourSupport::Palette256:
    case ColourSupport::Direct:
      style.foreground = CursesColourOf(pcForeground) + (intense ? 8 : 0);
      break;
  }
  style.background = CursesColourOf(pcBackground);
  return style;
}

// The order matters: an invisible style or a space is blank whatever the colours, and the colours
// are compared only where they alone decide what is seen.
bool ShowsAsBlank(char32_t glyph, const CellStyle& style, ColourSupport support) {
  if (style.invisible || glyph == U' ' || glyph == 0xA0) return true;
  if (support == ColourSupport::None || style.reverse) return false;
  if (support == ColourSupport::Eight && style.bold) return false;  // bold may brighten it
  return style.foreground == style.background;
}

CellStyle BlankStyle(const CellStyle& style, ColourSupport support) {
  CellStyle blank;
  if (support != ColourSupport::None) {
    const bool hidden = style.invisible || style.foreground == style.background;
    // A foreground equal to the background is replaced by one that contrasts: 4 on 4 becomes 7 on
    // 4, and 7 on 7 becomes 0 on 7. Bold and blinking are dropped, as they change nothing on an
    // empty cell.
    blank.foreground = !hidden ? style.foreground : style.background == 7 ? 0 : 7;
  }
  blank.background = style.background;
  blank.reverse = style.reverse;
  blank.underline = style.underline;
  return blank;
}

std::string SgrOf(const CellStyle& style, ColourSupport support) {
  // The leading 0 resets earlier attributes, so each sequence describes the whole style and does
  // not depend on the one before.
  std::string sgr = "\x1b[0";
  if (style.bold) sgr += ";1";
  if (style.underline) sgr += ";4";
  if (style.blink) sgr += ";5";
  if (style.reverse) sgr += ";7";
  if (support == ColourSupport::Direct) {
    // Each direct colour in a sequence of its own: joined, some terminals read neither.
    sgr += 'm';
    for (const auto& [introducer, colour] :
         {std::pair{"\x1b[38;2;", style.foreground}, std::pair{"\x1b[48;2;", style.background}}) {
      const uint32_t value = PcColourValue(colour);
      sgr += introducer + std::to_string(value >> 16) + ';' + std::to_string((value >> 8) & 0xFF) + ';' +
             std::to_string(value & 0xFF) + 'm';
    }
    return sgr;
  }
  if (support == ColourSupport::Palette256) {
    sgr += ";38;5;" + std::to_string(TerminalColour(style.foreground, support)) + ";48;5;" +
           std::to_string(TerminalColour(style.background, support));
  } else if (support != ColourSupport::None) {
    // Foregrounds 8 to 15 use the bright codes 90 to 97, so intense white on blue with sixteen
    // colours ends in ";97;44m". Backgrounds from StyleOfAttribute stay within 0 to 7 and need
    // only 40 to 47.
    sgr += style.foreground < 8 ? ";3" + std::to_string(style.foreground)
                                : ";9" + std::to_string(style.foreground - 8);
    sgr += ";4" + std::to_string(style.background);
  }
  sgr += 'm';
  return sgr;
}

}  // namespace rlx::terminal
