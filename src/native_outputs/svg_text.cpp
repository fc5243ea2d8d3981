#include "native_outputs/svg_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace rlx::native_outputs {

int TextWidth(const std::string& text, int fontSize) {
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
      default:
        // XML allows no control characters other than tab and the line ends.
        out += (static_cast<unsigned char>(c) < 0x20 && c != '\t') ? ' ' : c;
    }
  }
  return out;
}

std::string SvgText(int x, int y, const std::string& text, const char* anchor, const std::string& extra) {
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
  svg += "<g font-size=\"14\" font-weight=\"bold\">" + SvgText(16, 30, heading) + "</g>\n";
  svg += SvgText(16, 48, subheading);
  return svg;
}

namespace {

constexpr int kMostLabelDigits = 6;

std::string Digits(double value, int digits) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*g", digits, value);
  return text;
}

// The shortest of the forms of at least `fewest` digits, the fewer digits on a tie.
std::string ShortestForm(double value, int fewest) {
  std::string best = Digits(value, fewest);
  for (int digits = fewest + 1; digits <= kMostLabelDigits; ++digits) {
    std::string form = Digits(value, digits);
    if (form.size() < best.size()) best = std::move(form);
  }
  return best;
}

}  // namespace

std::vector<std::string> ScaleLabels(const std::vector<double>& values) {
  std::vector<std::string> labels(values.size());
  for (int fewest = 1; fewest <= kMostLabelDigits; ++fewest) {
    for (size_t k = 0; k < values.size(); ++k) labels[k] = ShortestForm(values[k], fewest);
    bool apart = true;
    for (size_t k = 1; k < values.size(); ++k) apart = apart && (labels[k] != labels[k - 1] || values[k] == values[k - 1]);
    if (apart) break;
  }
  return labels;
}

std::string SvgColour(int r, int g, int b) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", r, g, b);
  return text;
}

}  // namespace rlx::native_outputs
