#pragma once
#include <string>
#include <vector>

#include "native_outputs/measured_network.h"
#include "native_outputs/options.h"

namespace rlx::native_outputs {

// Where the heat map puts things, in the picture's own pixels: rows of inputs, columns of
// outputs, the legend bar to the right with the largest value at its top. Up to kAllInputsUpTo
// inputs every one has its row, in input order. Beyond that the kStrongestShown inputs with the
// largest magnitude for any output have a row each, strongest first, and one last row holds,
// for each output, the value of largest magnitude among all the others: 784 rows would make a
// picture no one can read, and the tables hold every value.
struct SvgLayout {
  static constexpr int kMargin = 16, kTitleHeight = 44, kCellWidth = 64, kCellHeight = 14;
  static constexpr int kLegendWidth = 18, kLegendGap = 24, kNoteHeight = 16;
  // The legend's labels are 11 pixels high, with 8 or more between them.
  static constexpr int kLegendLabelPitch = 11 + 8;
  static constexpr int kAllInputsUpTo = 50, kStrongestShown = 40;
  std::vector<int> shownInputs;  // counted from 1, in the order of their rows
  int otherInputs = 0;           // summarised in the last row
  int labelWidth = 0;            // from the longest row label
  int headerHeight = 22;
  bool verticalHeaders = false;  // output labels too wide for their column are turned upright
  int outputs = 0;
  int legendHeight = 0;  // the map's, or more where the legend's labels need it
  int width = 0, height = 0;
  int Rows() const { return static_cast<int>(shownInputs.size()) + (otherInputs > 0 ? 1 : 0); }
  int GridLeft() const { return kMargin + labelWidth; }
  int GridTop() const { return kMargin + kTitleHeight + headerHeight; }
  int GridBottom() const { return GridTop() + Rows() * kCellHeight; }
  int LegendLeft() const { return GridLeft() + outputs * kCellWidth + kLegendGap; }
  int LegendTop() const { return GridTop(); }
};

// What the tables show of a value: the relevance rounded down, the other measures as they are.
double ShownValue(Measure measure, double value);
std::string ShownText(Measure measure, double value);

// The row label of the last row when inputs are summarised.
std::string OtherInputsLabel(int count);

SvgLayout LayoutFor(const MeasuredNetwork& network, Measure measure);

// The scale runs between the smallest and the largest value shown; a signed measure's colours
// diverge around 0 (white) with the largest magnitude at full strength on both sides.
struct Rgb {
  int r = 0, g = 0, b = 0;
};
struct Scale {
  Measure measure = Measure::Relevance;
  double low = 0.0, high = 0.0;  // the legend's ends
  // The position on the colours' ramp, from 0 to 1.
  double ColourPosition(double value) const;
  // The position on the legend bar, 0 at its bottom (low) and 1 at its top (high).
  double LegendPosition(double value) const;
};
Rgb ScaleColour(Measure measure, double t);

}  // namespace rlx::native_outputs

namespace rlx::native_outputs {

// The agreement under the heat maps, from `top`: the measures it ranks, each output's Kendall's
// W, and the inputs' mean ranks (rank 1 darkest). Its height in `height`.
std::string AgreementPanel(const MeasuredNetwork& network, int top, int& height);

// Lek's profile: a small panel per input, by the heat map's rule (every input up to
// kAllInputsUpTo, else the kStrongestShown strongest by sensitivity), a line per group and
// output, and a legend for the groups.
std::string ProfilePicture(const MeasuredNetwork& network);

}  // namespace rlx::native_outputs
