// The pictures of the measures from data: the agreement under the heat maps, and the profile.
#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

#include "native_outputs/number_text.h"
#include "native_outputs/svg_picture.h"
#include "native_outputs/svg_text.h"
#include "native/definition_names.h"

namespace rlx::native_outputs {
namespace {

// One colour per group of the profile (the quantile the other inputs are held at), light to dark
// would hide the middle groups: six distinct hues.
constexpr std::array<const char*, 6> kGroupColours = {"#1b9e77", "#d95f02", "#7570b3", "#e7298a", "#66a61e", "#a6761d"};
// Outputs are told apart by their dashes.
constexpr std::array<const char*, 4> kOutputDashes = {"", "6,3", "2,2", "8,3,2,3"};

std::string Number(double value) { return ShortestDecimal(value); }

// The inputs with a panel: all of them up to kAllInputsUpTo, else the strongest by their largest
// sensitivity for any output, strongest first.
std::vector<size_t> ShownInputs(const MeasuredNetwork& network) {
  const auto inputs = static_cast<size_t>(network.inputs);
  std::vector<size_t> shown(inputs);
  std::iota(shown.begin(), shown.end(), size_t{0});
  if (inputs <= static_cast<size_t>(SvgLayout::kAllInputsUpTo) || network.sensitivity.empty()) {
    if (shown.size() > static_cast<size_t>(SvgLayout::kAllInputsUpTo)) shown.resize(SvgLayout::kStrongestShown);
    return shown;
  }
  std::vector<double> strength(inputs, 0.0);
  for (const std::vector<double>& row : network.sensitivity) {
    for (size_t i = 0; i < inputs; ++i) strength[i] = std::max(strength[i], row[i]);
  }
  std::stable_sort(shown.begin(), shown.end(), [&](size_t a, size_t b) { return strength[a] > strength[b]; });
  shown.resize(SvgLayout::kStrongestShown);
  return shown;
}

}  // namespace

std::string AgreementPanel(const MeasuredNetwork& network, int top, int& height) {
  const AgreementValues& agreement = *network.agreement;
  const int margin = SvgLayout::kMargin, cellHeight = SvgLayout::kCellHeight;
  int cellWidth = SvgLayout::kCellWidth;
  for (int o = 1; o <= network.outputs; ++o) cellWidth = std::max(cellWidth, TextWidth(OutputLabel(network, o)) + 10);
  std::string names;
  for (const std::string& name : agreement.measures) names += (names.empty() ? "" : ", ") + name;
  std::string svg = "<g font-size=\"13\" font-weight=\"bold\">" +
                    SvgText(margin, top + 24, "agreement of " + names + ": mean rank, 1 the strongest") + "</g>\n";
  int labelWidth = TextWidth("Kendall's W");
  for (int i = 1; i <= network.inputs; ++i) labelWidth = std::max(labelWidth, TextWidth(InputLabel(network, i)));
  const int gridLeft = margin + labelWidth + 12, gridTop = top + 52;
  for (int o = 1; o <= network.outputs; ++o) {
    svg += SvgText(gridLeft + (o - 1) * cellWidth + cellWidth / 2, gridTop - 6, OutputLabel(network, o), "middle");
  }
  const int inputs = std::min(network.inputs, SvgLayout::kAllInputsUpTo);
  const double most = std::max(1, network.inputs);
  for (int i = 0; i < inputs; ++i) {
    const int y = gridTop + i * cellHeight;
    svg += SvgText(gridLeft - 12, y + cellHeight - 3, InputLabel(network, i + 1), "end");
    for (size_t o = 0; o < agreement.meanRank.size(); ++o) {
      const double rank = agreement.meanRank[o][static_cast<size_t>(i)];
      const double t = most > 1 ? (most - rank) / (most - 1) : 1.0;
      const Rgb colour = ScaleColour(Measure::Sensitivity, t);
      const int x = gridLeft + static_cast<int>(o) * cellWidth;
      svg += "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" + std::to_string(cellWidth) +
             "\" height=\"" + std::to_string(cellHeight) + "\" fill=\"" + SvgColour(colour.r, colour.g, colour.b) +
             "\"><title>" + Xml(InputLabel(network, i + 1) + " / " + OutputLabel(network, static_cast<int>(o) + 1) +
                                ": mean rank " + Number(rank)) +
             "</title></rect>\n";
      svg += SvgText(x + cellWidth / 2, y + cellHeight - 3, Number(std::round(rank * 100) / 100), "middle",
                     t > 0.6 ? "fill=\"#ffffff\"" : "");
    }
  }
  const int wTop = gridTop + inputs * cellHeight + cellHeight;
  svg += SvgText(gridLeft - 12, wTop, "Kendall's W", "end");
  for (size_t o = 0; o < agreement.kendallW.size(); ++o) {
    const auto& w = agreement.kendallW[o];
    svg += SvgText(gridLeft + static_cast<int>(o) * cellWidth + cellWidth / 2, wTop,
                   w ? Number(std::round(*w * 1000) / 1000) : std::string("none"), "middle");
  }
  height = wTop - top + margin;
  return svg;
}

std::string ProfilePicture(const MeasuredNetwork& network) {
  const ProfileValues& profile = *network.profile;
  const auto outputs = static_cast<size_t>(network.outputs);
  const std::vector<size_t> shown = ShownInputs(network);
  constexpr int kPanelWidth = 200, kPanelHeight = 130, kPlotLeft = 44, kPlotTop = 18, kPlotWidth = 146, kPlotHeight = 86;
  constexpr int kColumns = 4;
  const int margin = SvgLayout::kMargin, top = margin + SvgLayout::kTitleHeight + 30;
  const int columns = std::min(kColumns, std::max(1, static_cast<int>(shown.size())));
  const int rows = (static_cast<int>(shown.size()) + kColumns - 1) / kColumns;
  const int width = std::max(2 * margin + columns * kPanelWidth, 600);
  const int height = top + rows * kPanelHeight + margin + (outputs > 1 ? 18 : 0);
  std::string svg = SvgOpening(width, height, native::ShownName(network.baseName) + ": profile",
                               "NETHERLOOM VARIABLE EVALUATOR: profile of the outputs over each input",
                               network.file + ": the other inputs held at their quantiles");
  // The legend: a line of each group's colour, and each output's dashes.
  int x = margin;
  for (size_t g = 0; g < profile.groups.size(); ++g) {
    const std::string label = "quantile " + Number(profile.groups[g]);
    svg += "<line x1=\"" + std::to_string(x) + "\" y1=\"" + std::to_string(top - 16) + "\" x2=\"" + std::to_string(x + 18) +
           "\" y2=\"" + std::to_string(top - 16) + "\" stroke=\"" + kGroupColours[g % kGroupColours.size()] +
           "\" stroke-width=\"2\"/>\n";
    svg += SvgText(x + 22, top - 12, label);
    x += 30 + TextWidth(label);
  }
  if (outputs > 1) {
    x = margin;
    for (size_t o = 0; o < outputs; ++o) {
      const std::string label = OutputLabel(network, static_cast<int>(o) + 1);
      svg += "<line x1=\"" + std::to_string(x) + "\" y1=\"" + std::to_string(height - margin - 4) + "\" x2=\"" +
             std::to_string(x + 24) + "\" y2=\"" + std::to_string(height - margin - 4) +
             "\" stroke=\"#000000\" stroke-width=\"1.5\" stroke-dasharray=\"" + kOutputDashes[o % kOutputDashes.size()] + "\"/>\n";
      svg += SvgText(x + 28, height - margin, label);
      x += 40 + TextWidth(label);
    }
  }
  for (size_t p = 0; p < shown.size(); ++p) {
    const size_t input = shown[p];
    const int left = margin + static_cast<int>(p % kColumns) * kPanelWidth;
    const int panelTop = top + static_cast<int>(p / kColumns) * kPanelHeight;
    double low = INFINITY, high = -INFINITY;
    for (size_t g = 0; g < profile.groups.size(); ++g) {
      for (size_t o = 0; o < outputs; ++o) {
        for (size_t k = 0; k < profile.points; ++k) {
          const double v = profile.Value(input, g, o, outputs, k);
          if (std::isfinite(v)) {
            low = std::min(low, v);
            high = std::max(high, v);
          }
        }
      }
    }
    if (!(high > low)) {
      low = std::isfinite(low) ? low - 0.5 : 0.0;
      high = low + 1.0;
    }
    const std::vector<double>& xs = profile.x[input];
    const double xLow = xs.front(), xHigh = xs.back();
    const int plotLeft = left + kPlotLeft, plotTop = panelTop + kPlotTop;
    svg += SvgText(left + kPlotLeft, panelTop + 12, InputLabel(network, static_cast<int>(input) + 1));
    svg += "<rect x=\"" + std::to_string(plotLeft) + "\" y=\"" + std::to_string(plotTop) + "\" width=\"" +
           std::to_string(kPlotWidth) + "\" height=\"" + std::to_string(kPlotHeight) +
           "\" fill=\"none\" stroke=\"#999999\"/>\n";
    const std::vector<std::string> yLabels = ScaleLabels({high, low});
    svg += SvgText(plotLeft - 4, plotTop + 8, yLabels[0], "end");
    svg += SvgText(plotLeft - 4, plotTop + kPlotHeight, yLabels[1], "end");
    const std::vector<std::string> xLabels = ScaleLabels({xLow, xHigh});
    svg += SvgText(plotLeft, plotTop + kPlotHeight + 12, xLabels[0]);
    svg += SvgText(plotLeft + kPlotWidth, plotTop + kPlotHeight + 12, xLabels[1], "end");
    for (size_t g = 0; g < profile.groups.size(); ++g) {
      for (size_t o = 0; o < outputs; ++o) {
        std::string points;
        for (size_t k = 0; k < profile.points; ++k) {
          const double v = profile.Value(input, g, o, outputs, k);
          if (!std::isfinite(v)) continue;
          const double px = xHigh > xLow ? plotLeft + (xs[k] - xLow) / (xHigh - xLow) * kPlotWidth : plotLeft + kPlotWidth / 2.0;
          const double py = plotTop + (high - v) / (high - low) * kPlotHeight;
          char at[64];
          std::snprintf(at, sizeof at, "%s%.1f,%.1f", points.empty() ? "" : " ", px, py);
          points += at;
        }
        const std::string dashes = kOutputDashes[o % kOutputDashes.size()];
        svg += "<polyline fill=\"none\" stroke=\"" + std::string(kGroupColours[g % kGroupColours.size()]) +
               "\" stroke-width=\"1.2\"" + (dashes.empty() ? "" : " stroke-dasharray=\"" + dashes + "\"") + " points=\"" +
               points + "\"/>\n";
      }
    }
  }
  return svg + "</svg>\n";
}

}  // namespace rlx::native_outputs
