#pragma once
#include <array>
#include <string>

#include "batch/network.h"
#include "batch/options.h"

namespace rlx::batch {

// Where the heat map puts things, in the picture's own pixels: rows of inputs, columns of
// outputs, the legend bar to the right with the largest value at its top.
struct SvgLayout {
  static constexpr int kMargin = 16, kTitleHeight = 44, kHeaderHeight = 22, kCellWidth = 64, kCellHeight = 14;
  static constexpr int kFontSize = 11, kLegendWidth = 18, kLegendHeight = 220, kLegendGap = 24;
  int labelWidth = 0;  // from the longest input label
  int inputs = 0, outputs = 0;
  int width = 0, height = 0;
  int GridLeft() const { return kMargin + labelWidth; }
  int GridTop() const { return kMargin + kTitleHeight + kHeaderHeight; }
  int LegendLeft() const { return GridLeft() + outputs * kCellWidth + kLegendGap; }
  int LegendTop() const { return GridTop(); }
};

SvgLayout LayoutFor(const Network& network);

// The scale: t from 0 (the legend's bottom: 0, or the most negative signed sum) to 1 (its top:
// the largest value, or the largest magnitude for signed, which is diverging around 0).
struct Rgb {
  int r = 0, g = 0, b = 0;
};
Rgb ScaleColour(Measure measure, double t);
double ScalePosition(Measure measure, double value, double largestMagnitude);

}  // namespace rlx::batch
