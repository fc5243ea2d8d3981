/*
 * Builds SVG markup as plain strings, for callers to join into a picture. SvgText passes its label
 * through Xml, and SvgOpening puts the start of the document together from both. The root element
 * is left open there, so the caller adds its own elements and then the closing tag.
 */
#include "batch/svg_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace rlx::batch {

int TextWidth(const std::string& text, int fontSize) {
  // UTF-8 continuation bytes have the top bits 10 and are skipped, so a two-byte letter counts
  // once. Ten characters at size 11 give 10 x 0.62 x 11 = 68.2, rounded up to 69.
  const auto characters = std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; });
  return static_cast<int>(std::ceil(static_cast<double>(characters) * kSvgAdvance * fontSize));
}

std::string Xml(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      // Line ends become blanks here too. The cast keeps bytes from 80h up, negative where char is
      // signed, from being taken for control characters.
      default:
        // XML allows no control characters other than tab and the line ends.
        out += (static_cast<unsigned char>(c) < 0x20 && c != '\t') ? ' ' : c;
    }
  }
  return out;
}

std::string SvgText(int x, int y, const std::string& text, const char* anchor, const std::string& extra) {
  // Only the text is escaped; anchor and extra go in as they are and must already be valid markup.
  return "<text x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" text-anchor=\"" + anchor + "\"" +
         (extra.empty() ? "" : " " + extra) + ">" + Xml(text) + "</text>\n";
}

std::string SvgOpening(int width, int height, const std::string& title, const std::string& heading,
                       const std::string& subheading) {
  const std::string w = std::to_string(width), h = std::to_string(height);
  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" + h + "\" viewBox=\"0 0 " + w + " " +
         h + "\" font-family=\"DejaVu Sans Mono, monospace\" font-size=\"" + std::to_string(kSvgFontSize) + "\">\n";
  svg += "<title>" + Xml(title) + "</title>\n";
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  // The group's size and weight override the root's for the heading alone.
  svg += "<g font-size=\"14\" font-weight=\"bold\">" + SvgText(16, 30, heading) + "</g>\n";
  svg += SvgText(16, 48, subheading);
  return svg;
}

std::string SvgColour(int r, int g, int b) {
  // Seven characters and the terminator just fit, provided each component is 0 to 255: 255, 128, 0
  // gives #ff8000.
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", r, g, b);
  return text;
}

}  // namespace rlx::batch
