#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

#include "native_outputs/number_text.h"
#include "native_outputs/summary_outputs.h"
#include "native_outputs/svg_text.h"

namespace rlx::native_outputs {
namespace {

// Up to kAllInputsUpTo inputs an output's panel shows every one; beyond, the kStrongestShown with
// the largest means and one line for the rest.
constexpr int kAllInputsUpTo = 20, kStrongestShown = 15;
constexpr int kMargin = 16, kTitleHeight = 50, kPanelTitle = 22, kRow = 14, kAxis = 28, kPanelGap = 14;
constexpr int kChartWidth = 360, kRankWidth = 96, kColumnGap = 32;
// Four outputs and more are set in two columns of panels, side by side.
constexpr size_t kTwoColumnsFrom = 4;

struct Layout {
  int labelWidth = 0, width = 0, height = 0;
  size_t columns = 1;
  int left = kMargin;  // of the panel being drawn
  double low = 0.0, high = 0.0;  // the axis, 0 within it
  int ChartLeft() const { return left + labelWidth; }
  int PanelWidth() const { return labelWidth + kChartWidth + kRankWidth; }
  int X(double value) const {
    if (!(high > low)) return ChartLeft();
    return ChartLeft() + static_cast<int>(std::lround((value - low) / (high - low) * kChartWidth));
  }
};

// An output's inputs by mean, largest first (then in input order), counted from 0.
std::vector<size_t> ByMean(const native::TrainingSummary& s, size_t output) {
  std::vector<size_t> order(s.inputs);
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return s.mean(output, a) > s.mean(output, b); });
  return order;
}

size_t ShownCount(const native::TrainingSummary& s) {
  return s.inputs <= kAllInputsUpTo ? s.inputs : static_cast<size_t>(kStrongestShown);
}

int PanelHeight(const native::TrainingSummary& s) {
  const int rows = static_cast<int>(ShownCount(s)) + (ShownCount(s) < s.inputs ? 1 : 0);
  return kPanelTitle + rows * kRow + kAxis + kPanelGap;
}

std::string Figure(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4g", value);
  return text;
}

std::string Heading(const SummaryReport& report) {
  return "NETHERLOOM VARIABLE EVALUATOR: " + report.measure + " over " + std::to_string(report.statistics.networks) +
         (report.statistics.networks == 1 ? " training" : " trainings");
}

const char* kSubheading = "bar: mean; line: minimum to maximum; rank: mean rank (1 the largest); inputs by mean, largest first";

Layout LayoutOf(const SummaryReport& report) {
  const native::TrainingSummary& s = report.statistics;
  Layout layout;
  int longest = TextWidth("Input: 00");
  for (size_t o = 0; o < s.outputs; ++o) {
    const std::vector<size_t> order = ByMean(s, o);
    for (size_t k = 0; k < ShownCount(s); ++k) {
      longest = std::max(longest, TextWidth(InputLabel(report.labels, static_cast<int>(order[k] + 1))));
    }
    for (size_t i = 0; i < s.inputs; ++i) {
      layout.low = std::min(layout.low, s.minimum(o, i));
      layout.high = std::max(layout.high, s.maximum(o, i));
    }
  }
  layout.labelWidth = longest + 12;
  layout.columns = s.outputs >= kTwoColumnsFrom ? 2 : 1;
  const auto columns = static_cast<int>(layout.columns);
  const auto panelRows = static_cast<int>((s.outputs + layout.columns - 1) / layout.columns);
  layout.width = std::max({columns * layout.PanelWidth() + (columns - 1) * kColumnGap, TextWidth(Heading(report), 14),
                           TextWidth(kSubheading)}) + 2 * kMargin;
  layout.height = kMargin + kTitleHeight + panelRows * PanelHeight(s) + kMargin;
  return layout;
}

std::string Line(int x1, int y1, int x2, int y2, const char* colour, double width) {
  char text[160];
  std::snprintf(text, sizeof text, "<line x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\" stroke=\"%s\" stroke-width=\"%g\"/>\n", x1,
                y1, x2, y2, colour, width);
  return text;
}

std::string InputRow(const SummaryReport& report, const Layout& layout, size_t o, size_t i, int top) {
  const native::TrainingSummary& s = report.statistics;
  const std::string label = InputLabel(report.labels, static_cast<int>(i + 1));
  std::string svg = SvgText(layout.ChartLeft() - 6, top + 11, label, "end");
  const int zero = layout.X(0.0), mean = layout.X(s.mean(o, i));
  svg += "<rect x=\"" + std::to_string(std::min(zero, mean)) + "\" y=\"" + std::to_string(top + 3) + "\" width=\"" +
         std::to_string(std::abs(mean - zero)) + "\" height=\"8\" fill=\"#6baed6\"><title>" +
         Xml(label + ": mean " + ShortestDecimal(s.mean(o, i)) + ", minimum " + ShortestDecimal(s.minimum(o, i)) +
             ", maximum " + ShortestDecimal(s.maximum(o, i))) +
         "</title></rect>\n";
  const int low = layout.X(s.minimum(o, i)), high = layout.X(s.maximum(o, i)), middle = top + 7;
  svg += Line(low, middle, high, middle, "#08306b", 1.5);
  svg += Line(low, middle - 3, low, middle + 3, "#08306b", 1.5);
  svg += Line(high, middle - 3, high, middle + 3, "#08306b", 1.5);
  svg += SvgText(layout.ChartLeft() + kChartWidth + 10, top + 11, "rank " + Figure(s.meanRank(o, i)));
  return svg;
}

// The axis under a panel: its ends, and 0 where it stands clear of them.
std::string Axis(const Layout& layout, int top) {
  const int left = layout.ChartLeft(), right = left + kChartWidth, baseline = top + 16;
  std::string svg = Line(left, top + 3, right, top + 3, "#000000", 0.5);
  const std::vector<std::string> ends = ScaleLabels({layout.low, layout.high});
  const std::string& low = ends[0];
  const std::string& high = ends[1];
  svg += SvgText(left, baseline, low, "start") + SvgText(right, baseline, high, "end");
  const int zero = layout.X(0.0), half = TextWidth("0") / 2 + 6;
  if (zero - half > left + TextWidth(low) && zero + half < right - TextWidth(high)) {
    svg += SvgText(zero, baseline, "0", "middle") + Line(zero, top + 1, zero, top + 5, "#000000", 0.5);
  }
  return svg;
}

std::string Panel(const SummaryReport& report, const Layout& layout, size_t o, int top) {
  const native::TrainingSummary& s = report.statistics;
  const native::Figure w = s.concordance[o];
  std::string svg = "<g font-weight=\"bold\">" +
                    SvgText(layout.left, top + 14, OutputLabel(report.labels, static_cast<int>(o + 1))) + "</g>\n";
  svg += SvgText(layout.ChartLeft() + kChartWidth, top + 14,
                 "Kendall's W " + (w ? Figure(*w) : std::string("(no value)")), "end");
  int rowTop = top + kPanelTitle;
  const std::vector<size_t> order = ByMean(s, o);
  for (size_t k = 0; k < ShownCount(s); ++k, rowTop += kRow) svg += InputRow(report, layout, o, order[k], rowTop);
  if (ShownCount(s) < s.inputs) {
    const size_t rest = s.inputs - ShownCount(s);
    svg += SvgText(layout.ChartLeft(), rowTop + 11,
                   std::to_string(rest) + " other inputs, means from " + Figure(s.mean(o, order.back())) + " to " +
                       Figure(s.mean(o, order[ShownCount(s)])));
    rowTop += kRow;
  }
  return svg + Axis(layout, rowTop + 4);
}

}  // namespace

std::string SummarySvg(const SummaryReport& report) {
  Layout layout = LayoutOf(report);
  std::string svg = SvgOpening(layout.width, layout.height, Heading(report), Heading(report), kSubheading);
  for (size_t o = 0; o < report.statistics.outputs; ++o) {
    layout.left = kMargin + static_cast<int>(o % layout.columns) * (layout.PanelWidth() + kColumnGap);
    const int top = kMargin + kTitleHeight + static_cast<int>(o / layout.columns) * PanelHeight(report.statistics);
    svg += Panel(report, layout, o, top);
  }
  return svg + "</svg>\n";
}

}  // namespace rlx::native_outputs
