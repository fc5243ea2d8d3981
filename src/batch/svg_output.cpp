#include <algorithm>
#include <cmath>
#include <cstdio>

#include "batch/number_text.h"
#include "batch/outputs.h"
#include "batch/svg_picture.h"
#include "batch/valid_utf8.h"

namespace rlx::batch {
namespace {

// A colour at a position on the ramp. The positions of a ramp rise from 0 to 1 with the middle one
// at 0.5, where ScaleColour changes from one pair to the next.
struct Stop {
  double at;
  Rgb colour;
};
// Light to dark blue for the non-negative measures; blue, near-white, red for signed sums.
constexpr std::array<Stop, 3> kSequential{{{0.0, {247, 251, 255}}, {0.5, {107, 174, 214}}, {1.0, {8, 48, 107}}}};
// The middle colour belongs to the value 0, which ColourPosition puts at 0.5 for the signed
// measure.
constexpr std::array<Stop, 3> kDiverging{{{0.0, {33, 102, 172}}, {0.5, {247, 247, 247}}, {1.0, {178, 24, 43}}}};

const std::array<Stop, 3>& StopsOf(Measure measure) { return measure == Measure::Signed ? kDiverging : kSequential; }

std::string Hex(Rgb c) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
  return text;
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

// UTF-8 characters, for the width of a label in a monospaced font.
int CharacterCount(const std::string& text) {
  return static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

const std::vector<std::vector<double>>& ValuesOf(const Network& network, Measure measure) {
  switch (measure) {
    case Measure::Signed: return network.signedSum;
    case Measure::Share: return network.share;
    default: return network.relevance;
  }
}

const char* MeasureTitle(Measure measure) {
  switch (measure) {
    case Measure::Signed: return "signed sum of weight products";
    case Measure::Share: return "share of the output's relevance, %";
    default: return "relevance";
  }
}

// Four significant digits: a legend label, not a value to read back.
std::string LegendNumber(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4g", value);
  return text;
}

std::string Text(int x, int y, const std::string& text, const char* anchor = "start") {
  return "<text x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" text-anchor=\"" + anchor + "\">" +
         Xml(text) + "</text>\n";
}

}  // namespace

SvgLayout LayoutFor(const Network& network) {
  SvgLayout layout;
  layout.inputs = network.inputs;
  layout.outputs = network.outputs;
  int longest = 8;
  for (int i = 1; i <= network.inputs; ++i) longest = std::max(longest, CharacterCount(InputLabel(network, i)));
  layout.labelWidth = 12 + longest * 7;
  layout.width = std::max(layout.LegendLeft() + SvgLayout::kLegendWidth + 170, 560);
  layout.height = std::max(layout.GridTop() + network.inputs * SvgLayout::kCellHeight,
                           layout.LegendTop() + SvgLayout::kLegendHeight) + SvgLayout::kMargin;
  return layout;
}

Rgb ScaleColour(Measure measure, double t) {
  const auto& stops = StopsOf(measure);
  // Keeps a position beyond the ramp at its end colour. On the blue ramp 0.25 lies halfway between
  // the first two stops and gives (177, 213, 235).
  t = std::clamp(t, 0.0, 1.0);
  const Stop& low = t <= 0.5 ? stops[0] : stops[1];
  const Stop& high = t <= 0.5 ? stops[1] : stops[2];
  const double f = (t - low.at) / (high.at - low.at);
  auto mix = [f](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * f)); };
  return {mix(low.colour.r, high.colour.r), mix(low.colour.g, high.colour.g), mix(low.colour.b, high.colour.b)};
}

double ScalePosition(Measure measure, double value, double largestMagnitude) {
  if (largestMagnitude == 0.0 || !std::isfinite(largestMagnitude)) return measure == Measure::Signed ? 0.5 : 0.0;
  if (measure == Measure::Signed) return 0.5 + 0.5 * value / largestMagnitude;
  return value / largestMagnitude;
}

std::string SvgPicture(const Network& network, Measure measure) {
  const SvgLayout layout = LayoutFor(network);
  const auto& values = ValuesOf(network, measure);
  double largest = 0.0;
  for (const auto& row : values) {
    for (double value : row) largest = std::max(largest, std::fabs(value));
  }
  const bool diverging = measure == Measure::Signed;

  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(layout.width) + "\" height=\"" +
         std::to_string(layout.height) + "\" viewBox=\"0 0 " + std::to_string(layout.width) + " " +
         std::to_string(layout.height) + "\" font-family=\"DejaVu Sans Mono, monospace\" font-size=\"" +
         std::to_string(SvgLayout::kFontSize) + "\">\n";
  std::string stamp = network.stampLine;
  stamp.erase(0, stamp.find_first_not_of(' '));
  svg += "<title>" + Xml(ShownName(network.baseName) + ": " + MeasureTitle(measure)) + "</title>\n";
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  svg += "<g font-size=\"14\" font-weight=\"bold\">" +
         Text(SvgLayout::kMargin, SvgLayout::kMargin + 14, std::string("NETHERLOOM VARIABLE EVALUATOR: ") + MeasureTitle(measure)) +
         "</g>\n";
  svg += Text(SvgLayout::kMargin, SvgLayout::kMargin + 32, ShownName(stamp) + "  (" + ValidUtf8(network.file) + ")");

  const int headerBaseline = layout.GridTop() - 7;
  for (int o = 1; o <= network.outputs; ++o) {
    svg += Text(layout.GridLeft() + (o - 1) * SvgLayout::kCellWidth + SvgLayout::kCellWidth / 2, headerBaseline,
                OutputLabel(network, o), "middle");
  }
  for (int i = 1; i <= network.inputs; ++i) {
    const int top = layout.GridTop() + (i - 1) * SvgLayout::kCellHeight;
    svg += Text(layout.GridLeft() - 6, top + SvgLayout::kCellHeight - 3, InputLabel(network, i), "end");
    for (int o = 1; o <= network.outputs; ++o) {
      const double value = values[static_cast<size_t>(o - 1)][static_cast<size_t>(i - 1)];
      const std::string colour = Hex(ScaleColour(measure, ScalePosition(measure, value, largest)));
      svg += "<rect x=\"" + std::to_string(layout.GridLeft() + (o - 1) * SvgLayout::kCellWidth) + "\" y=\"" +
             std::to_string(top) + "\" width=\"" + std::to_string(SvgLayout::kCellWidth) + "\" height=\"" +
             std::to_string(SvgLayout::kCellHeight) + "\" fill=\"" + colour + "\"><title>" +
             Xml(InputLabel(network, i) + " / " + OutputLabel(network, o) + ": " + ShortestDecimal(value)) +
             "</title></rect>\n";
    }
  }

  // The legend: the same stops as a gradient, top = largest.
  const auto& stops = StopsOf(measure);
  svg += "<defs><linearGradient id=\"scale\" x1=\"0\" y1=\"1\" x2=\"0\" y2=\"0\">";
  for (const Stop& stop : stops) {
    svg += "<stop offset=\"" + ShortestDecimal(stop.at) + "\" stop-color=\"" + Hex(stop.colour) + "\"/>";
  }
  svg += "</linearGradient></defs>\n";
  const int legendLeft = layout.LegendLeft(), legendTop = layout.LegendTop();
  svg += "<rect x=\"" + std::to_string(legendLeft) + "\" y=\"" + std::to_string(legendTop) + "\" width=\"" +
         std::to_string(SvgLayout::kLegendWidth) + "\" height=\"" + std::to_string(SvgLayout::kLegendHeight) +
         "\" fill=\"url(#scale)\" stroke=\"#000000\" stroke-width=\"0.5\"/>\n";
  const int labelX = legendLeft + SvgLayout::kLegendWidth + 6;
  svg += Text(labelX, legendTop + 4, LegendNumber(largest));
  svg += Text(labelX, legendTop + SvgLayout::kLegendHeight / 2 + 4, diverging ? "0" : LegendNumber(largest / 2));
  svg += Text(labelX, legendTop + SvgLayout::kLegendHeight + 4, diverging ? LegendNumber(-largest) : "0");
  svg += "</svg>\n";
  return svg;
}

}  // namespace rlx::batch
