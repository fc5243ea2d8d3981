#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

#include "native_outputs/measure_table.h"
#include "native_outputs/number_text.h"
#include "native_outputs/outputs.h"
#include "native_outputs/svg_picture.h"
#include "native_outputs/svg_text.h"
#include "native/definition_names.h"
#include "native/utf8.h"

namespace rlx::native_outputs {
namespace {

struct Stop {
  double at;
  Rgb colour;
};
// Light to dark blue for the non-negative measures; blue, near-white, red for signed sums.
constexpr std::array<Stop, 3> kSequential{{{0.0, {247, 251, 255}}, {0.5, {107, 174, 214}}, {1.0, {8, 48, 107}}}};
constexpr std::array<Stop, 3> kDiverging{{{0.0, {33, 102, 172}}, {0.5, {247, 247, 247}}, {1.0, {178, 24, 43}}}};

const std::array<Stop, 3>& StopsOf(Measure measure) { return RowOf(measure).isSigned ? kDiverging : kSequential; }

std::string Hex(Rgb c) { return SvgColour(c.r, c.g, c.b); }

// The values as the tables show them, [o][i] from 0.
std::vector<std::vector<double>> ShownValues(const MeasuredNetwork& network, Measure measure) {
  std::vector<std::vector<double>> shown = ValuesOf(network, measure);
  for (auto& row : shown) {
    for (double& value : row) value = ShownValue(measure, value);
  }
  return shown;
}

// Inputs counted from 1, strongest first: by their largest magnitude for any output, then in
// input order.
std::vector<int> StrengthOrder(const std::vector<std::vector<double>>& shown, int inputs) {
  std::vector<double> strength(static_cast<size_t>(inputs), 0.0);
  for (const auto& row : shown) {
    for (size_t i = 0; i < row.size(); ++i) strength[i] = std::max(strength[i], std::fabs(row[i]));
  }
  std::vector<int> order(static_cast<size_t>(inputs));
  std::iota(order.begin(), order.end(), 1);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return strength[static_cast<size_t>(a - 1)] > strength[static_cast<size_t>(b - 1)];
  });
  return order;
}

// For each output, the value of largest magnitude among the inputs without a row of their own.
std::vector<double> OtherInputsValues(const std::vector<std::vector<double>>& shown, const SvgLayout& layout) {
  std::vector<bool> hasRow(shown.empty() ? 0 : shown[0].size(), false);
  for (int input : layout.shownInputs) hasRow[static_cast<size_t>(input - 1)] = true;
  std::vector<double> values;
  for (const auto& row : shown) {
    double strongest = 0.0;
    for (size_t i = 0; i < row.size(); ++i) {
      if (!hasRow[i] && std::fabs(row[i]) > std::fabs(strongest)) strongest = row[i];
    }
    values.push_back(strongest);
  }
  return values;
}

Scale ScaleOf(const std::vector<std::vector<double>>& shown, Measure measure) {
  Scale scale{measure, 0.0, 0.0};
  bool first = true;
  for (const auto& row : shown) {
    for (double value : row) {
      scale.low = first ? value : std::min(scale.low, value);
      scale.high = first ? value : std::max(scale.high, value);
      first = false;
    }
  }
  return scale;
}

std::vector<std::string> NoteLines(const SvgLayout& layout) {
  if (layout.otherInputs == 0) return {};
  const int inputs = static_cast<int>(layout.shownInputs.size()) + layout.otherInputs;
  return {"The " + std::to_string(layout.shownInputs.size()) + " strongest of " + std::to_string(inputs) +
              " inputs (largest magnitude for any output), strongest first;",
          "the last row: the value of largest magnitude among the other " + std::to_string(layout.otherInputs) +
              " for each output.",
          "The CSV and JSON outputs hold every value."};
}

std::string Heading(Measure measure) { return "NETHERLOOM VARIABLE EVALUATOR: " + std::string(RowOf(measure).title); }

std::string Subheading(const MeasuredNetwork& network) {
  std::string stamp = network.stampLine;
  stamp.erase(0, stamp.find_first_not_of(' '));
  return native::ShownName(stamp) + "  (" + native::ValidUtf8(network.file) + ")";
}

std::string Cell(int x, int y, Rgb colour, const std::string& title) {
  return "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" +
         std::to_string(SvgLayout::kCellWidth) + "\" height=\"" + std::to_string(SvgLayout::kCellHeight) + "\" fill=\"" +
         Hex(colour) + "\"><title>" + Xml(title) + "</title></rect>\n";
}

std::string OutputHeaders(const MeasuredNetwork& network, const SvgLayout& layout) {
  std::string svg;
  for (int o = 1; o <= network.outputs; ++o) {
    const int centre = layout.GridLeft() + (o - 1) * SvgLayout::kCellWidth + SvgLayout::kCellWidth / 2;
    if (!layout.verticalHeaders) {
      svg += SvgText(centre, layout.GridTop() - 7, OutputLabel(network, o), "middle");
      continue;
    }
    const int x = centre + 4, y = layout.GridTop() - 6;
    svg += SvgText(x, y, OutputLabel(network, o), "start",
                   "transform=\"rotate(-90 " + std::to_string(x) + " " + std::to_string(y) + ")\"");
  }
  return svg;
}

std::string Row(int top, const std::string& label, const std::vector<double>& values, const Scale& scale,
                const MeasuredNetwork& network, const SvgLayout& layout) {
  std::string svg = SvgText(layout.GridLeft() - 6, top + SvgLayout::kCellHeight - 3, label, "end");
  for (int o = 1; o <= network.outputs; ++o) {
    const double value = values[static_cast<size_t>(o - 1)];
    svg += Cell(layout.GridLeft() + (o - 1) * SvgLayout::kCellWidth, top,
                ScaleColour(scale.measure, scale.ColourPosition(value)),
                label + " / " + OutputLabel(network, o) + ": " + ShownText(scale.measure, value));
  }
  return svg;
}

std::string Rows(const MeasuredNetwork& network, const SvgLayout& layout, const std::vector<std::vector<double>>& shown,
                 const Scale& scale) {
  std::string svg;
  int top = layout.GridTop();
  for (int input : layout.shownInputs) {
    std::vector<double> values;
    for (const auto& row : shown) values.push_back(row[static_cast<size_t>(input - 1)]);
    svg += Row(top, InputLabel(network, input), values, scale, network, layout);
    top += SvgLayout::kCellHeight;
  }
  if (layout.otherInputs > 0) {
    svg += Row(top, OtherInputsLabel(layout.otherInputs), OtherInputsValues(shown, layout), scale, network, layout);
  }
  return svg;
}

// The legend bar's colours between its ends: the ramp is linear in the value but for its
// middle stop, so the gradient needs the ends and that stop where it falls between them.
std::string LegendGradient(const Scale& scale) {
  std::vector<std::pair<double, double>> stops{{0.0, scale.low}, {1.0, scale.high}};  // (offset, value)
  const double middle = RowOf(scale.measure).isSigned ? 0.0 : (scale.low + scale.high) / 2;
  const double at = scale.LegendPosition(middle);
  if (at > 0.0 && at < 1.0) stops.insert(stops.begin() + 1, {at, middle});
  std::string svg = "<defs><linearGradient id=\"scale\" x1=\"0\" y1=\"1\" x2=\"0\" y2=\"0\">";
  for (const auto& [offset, value] : stops) {
    svg += "<stop offset=\"" + ShortestDecimal(offset) + "\" stop-color=\"" +
           Hex(ScaleColour(scale.measure, scale.ColourPosition(value))) + "\"/>";
  }
  return svg + "</linearGradient></defs>\n";
}

// The labels at the legend's top and bottom.
std::vector<std::string> EndLabels(const Scale& scale) { return ScaleLabels({scale.high, scale.low}); }

bool ZeroWithin(const Scale& scale) { return RowOf(scale.measure).isSigned && scale.low < 0.0 && scale.high > 0.0; }

std::string Legend(const SvgLayout& layout, const Scale& scale) {
  const int left = layout.LegendLeft(), top = layout.LegendTop(), bottom = top + layout.legendHeight;
  std::string svg = LegendGradient(scale);
  svg += "<rect x=\"" + std::to_string(left) + "\" y=\"" + std::to_string(top) + "\" width=\"" +
         std::to_string(SvgLayout::kLegendWidth) + "\" height=\"" + std::to_string(layout.legendHeight) +
         "\" fill=\"url(#scale)\" stroke=\"#000000\" stroke-width=\"0.5\"/>\n";
  const int labelX = left + SvgLayout::kLegendWidth + 6;
  const std::vector<std::string> ends = EndLabels(scale);
  svg += SvgText(labelX, top + 4, ends[0]);
  svg += SvgText(labelX, bottom + 4, ends[1]);
  if (ZeroWithin(scale)) {
    const double zeroAt = scale.LegendPosition(0.0);
    const int zeroY = static_cast<int>(std::lround(bottom - zeroAt * layout.legendHeight));
    // The 0 is left out where it would come too near an end's label.
    if (zeroY - top >= SvgLayout::kLegendLabelPitch && bottom - zeroY >= SvgLayout::kLegendLabelPitch) {
      svg += SvgText(labelX, zeroY + 4, "0");
    }
  }
  return svg;
}

int LegendLabelWidth(const Scale& scale) {
  const std::vector<std::string> ends = EndLabels(scale);
  return std::max(TextWidth(ends[0]), TextWidth(ends[1]));
}

// As tall as the map, or as the labels need: both ends, and the 0 between them where it falls.
int LegendHeight(const SvgLayout& layout, const Scale& scale) {
  const int labels = ZeroWithin(scale) ? 3 : 2;
  return std::max(layout.GridBottom() - layout.GridTop(), (labels - 1) * SvgLayout::kLegendLabelPitch);
}

}  // namespace

double ShownValue(Measure measure, double value) { return measure == Measure::Relevance ? std::floor(value) : value; }

std::string ShownText(Measure measure, double value) {
  return measure == Measure::Relevance ? WholeDigits(value) : ShortestDecimal(value);
}

std::string OtherInputsLabel(int count) { return "the other " + std::to_string(count) + ": largest"; }

SvgLayout LayoutFor(const MeasuredNetwork& network, Measure measure) {
  SvgLayout layout;
  layout.outputs = network.outputs;
  const std::vector<std::vector<double>> shown = ShownValues(network, measure);
  layout.shownInputs = StrengthOrder(shown, network.inputs);
  if (network.inputs <= SvgLayout::kAllInputsUpTo) {
    std::sort(layout.shownInputs.begin(), layout.shownInputs.end());
  } else {
    layout.otherInputs = network.inputs - SvgLayout::kStrongestShown;
    layout.shownInputs.resize(SvgLayout::kStrongestShown);
  }
  int longest = TextWidth("Input: 00");
  for (int input : layout.shownInputs) longest = std::max(longest, TextWidth(InputLabel(network, input)));
  if (layout.otherInputs > 0) longest = std::max(longest, TextWidth(OtherInputsLabel(layout.otherInputs)));
  layout.labelWidth = 12 + longest;
  int widestOutput = 0;
  for (int o = 1; o <= network.outputs; ++o) widestOutput = std::max(widestOutput, TextWidth(OutputLabel(network, o)));
  layout.verticalHeaders = widestOutput > SvgLayout::kCellWidth - 8;
  if (layout.verticalHeaders) layout.headerHeight = widestOutput + 12;
  int widest = std::max({560, TextWidth(Heading(measure), 14), TextWidth(Subheading(network))});
  for (const std::string& line : NoteLines(layout)) widest = std::max(widest, TextWidth(line));
  const Scale scale = ScaleOf(shown, measure);
  layout.legendHeight = LegendHeight(layout, scale);
  layout.width = std::max(layout.LegendLeft() + SvgLayout::kLegendWidth + 6 + LegendLabelWidth(scale),
                          SvgLayout::kMargin + widest) + SvgLayout::kMargin;
  const int notes = static_cast<int>(NoteLines(layout).size());
  layout.height = std::max(layout.GridBottom() + (notes > 0 ? 8 + notes * SvgLayout::kNoteHeight : 0),
                           layout.LegendTop() + layout.legendHeight + 8) + SvgLayout::kMargin;
  return layout;
}

Rgb ScaleColour(Measure measure, double t) {
  const auto& stops = StopsOf(measure);
  t = std::clamp(t, 0.0, 1.0);
  const Stop& low = t <= 0.5 ? stops[0] : stops[1];
  const Stop& high = t <= 0.5 ? stops[1] : stops[2];
  const double f = (t - low.at) / (high.at - low.at);
  auto mix = [f](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * f)); };
  return {mix(low.colour.r, high.colour.r), mix(low.colour.g, high.colour.g), mix(low.colour.b, high.colour.b)};
}

double Scale::ColourPosition(double value) const {
  if (RowOf(measure).isSigned) {
    const double largest = std::max(std::fabs(low), std::fabs(high));
    return largest == 0.0 || !std::isfinite(largest) ? 0.5 : 0.5 + 0.5 * value / largest;
  }
  if (!(high > low) || !std::isfinite(high - low)) return value > 0.0 ? 1.0 : 0.0;
  return (value - low) / (high - low);
}

double Scale::LegendPosition(double value) const {
  if (!(high > low) || !std::isfinite(high - low)) return 0.5;
  return (value - low) / (high - low);
}

std::string SvgPicture(const MeasuredNetwork& network, Measure measure) {
  const SvgLayout layout = LayoutFor(network, measure);
  const std::vector<std::vector<double>> shown = ShownValues(network, measure);
  const Scale scale = ScaleOf(shown, measure);
  std::string svg = SvgOpening(layout.width, layout.height, native::ShownName(network.baseName) + ": " + std::string(RowOf(measure).title),
                               Heading(measure), Subheading(network));
  svg += OutputHeaders(network, layout);
  svg += Rows(network, layout, shown, scale);
  int baseline = layout.GridBottom() + 8 + 11;
  for (const std::string& line : NoteLines(layout)) {
    svg += SvgText(SvgLayout::kMargin, baseline, line);
    baseline += SvgLayout::kNoteHeight;
  }
  svg += Legend(layout, scale);
  svg += "</svg>\n";
  return svg;
}

std::string SvgPicture(const MeasuredNetwork& network, const Options& options) {
  const std::vector<Measure> measures = NamedMeasures(options);
  if (measures.size() == 1 && measures.front() == Measure::Profile) return ProfilePicture(network);
  if (measures.size() == 1) return SvgPicture(network, measures.front());
  // Each heat map whole, side by side, three to a row, then the agreement under them.
  constexpr int kMapsPerRow = 3;
  std::string maps;
  int left = 0, top = 0, rowHeight = 0, width = 0, placed = 0;
  for (const Measure measure : measures) {
    if (ValuesOf(network, measure).empty()) continue;
    if (placed > 0 && placed % kMapsPerRow == 0) {
      top += rowHeight;
      left = rowHeight = 0;
    }
    const SvgLayout layout = LayoutFor(network, measure);
    std::string picture = SvgPicture(network, measure);
    picture.erase(0, picture.find('\n') + 1);  // the XML declaration
    picture.insert(4, " x=\"" + std::to_string(left) + "\" y=\"" + std::to_string(top) + "\"");
    maps += picture;
    left += layout.width;
    width = std::max(width, left);
    rowHeight = std::max(rowHeight, layout.height);
    ++placed;
  }
  const int height = top + rowHeight;
  std::string agreement;
  int agreementHeight = 0;
  if (network.agreement) agreement = AgreementPanel(network, height, agreementHeight);
  std::string svg = SvgOpening(std::max(width, 560), height + agreementHeight, native::ShownName(network.baseName) + ": measures side by side",
                               "", "");
  return svg + maps + agreement + "</svg>\n";
}

}  // namespace rlx::native_outputs
