/*
 * Turns a PC text attribute byte into a terminal cell style, and a style into an SGR escape
 * sequence. The byte holds the foreground in bits 0-2, intensity in bit 3, the background in bits
 * 4-6 and blink in bit 7. Colours are put into curses order before the pair number is worked out
 * from them.
 */
#include "host/attribute_colours.h"

namespace rlx::host {
namespace {

int CursesColourOf(int pcColour) {  // 0-7, blue-green-red to red-green-blue
  // Swaps bits 0 and 2: blue goes from 1 to 4, and 6 becomes 3.
  return ((pcColour & 1) << 2) | (pcColour & 2) | ((pcColour & 4) >> 2);
}

// Perceived brightness of a PC colour, to choose reverse video on a terminal without colours.
int Brightness(int pcColour, bool intense) {
  const int blue = pcColour & 1, green = (pcColour >> 1) & 1, red = (pcColour >> 2) & 1;
  // The weights add up to 100, so an intense foreground is never darker than a plain background
  // and never causes reverse video.
  return 30 * red + 59 * green + 11 * blue + (intense ? 100 : 0);
}

CellStyle MonochromeStyle(uint8_t attribute) {
  const int foreground = attribute & 0x07;
  const int background = (attribute >> 4) & 0x07;
  CellStyle style;
  style.blink = (attribute & 0x80) != 0;
  if (foreground == 0 && background == 0) {
    style.invisible = true;
    style.blink = false;
  } else if (foreground == 0 && background == 7) {
    style.reverse = true;  // the adapter shows no intensity in reverse video
  } else {
    style.bold = (attribute & 0x08) != 0;
    style.underline = foreground == 1;
  }
  return style;
}

}  // namespace

int PairCount(ColourSupport support) {
  switch (support) {
    case ColourSupport::None: return 1;
    case ColourSupport::Eight: return 64;
    case ColourSupport::Sixteen: return 128;
  }
  return 1;
}

int PairNumber(int foreground, int background, ColourSupport support) {
  switch (support) {
    case ColourSupport::None: return 0;
    // The XOR gives white on black (7 on 0) pair 0, which curses reserves for the default colours.
    // Foreground 1 on background 4 gives 4 * 8 + 6 = 38.
    case ColourSupport::Eight: return background * 8 + (foreground ^ 7);
    case ColourSupport::Sixteen: return background * 16 + (foreground ^ 7);
  }
  return 0;
}

CellStyle StyleOfAttribute(uint8_t attribute, bool monochromeAdapter, ColourSupport support) {
  if (monochromeAdapter) return MonochromeStyle(attribute);

  const int pcForeground = attribute & 0x07;
  const int pcBackground = (attribute >> 4) & 0x07;
  const bool intense = (attribute & 0x08) != 0;
  CellStyle style;
  style.blink = (attribute & 0x80) != 0;
  switch (support) {
    case ColourSupport::None:
      style.bold = intense;
      style.reverse = Brightness(pcBackground, false) > Brightness(pcForeground, intense);
      style.invisible = pcForeground == pcBackground && !intense;
      return style;
    case ColourSupport::Eight:
      style.foreground = CursesColourOf(pcForeground);
      style.bold = intense;
      break;
    case ColourSupport::Sixteen:
      // Intensity selects colours 8-15 here, so bold stays unset.
      style.foreground = CursesColourOf(pcForeground) + (intense ? 8 : 0);
      break;
  }
  style.background = CursesColourOf(pcBackground);
  style.pair = PairNumber(style.foreground, style.background, support);
  return style;
}

std::string SgrOf(const CellStyle& style, ColourSupport support) {
  // The leading 0 clears earlier attributes, so sequences do not build on each other. Attribute
  // 1Eh with sixteen colours gives "0;93;44".
  std::string sgr = "\x1b[0";
  if (style.bold) sgr += ";1";
  if (style.underline) sgr += ";4";
  if (style.blink) sgr += ";5";
  if (style.reverse) sgr += ";7";
  if (support != ColourSupport::None) {
    sgr += style.foreground < 8 ? ";3" + std::to_string(style.foreground)
                                : ";9" + std::to_string(style.foreground - 8);
    sgr += ";4" + std::to_string(style.background);
  }
  sgr += 'm';
  return sgr;
}

}  // namespace rlx::host
