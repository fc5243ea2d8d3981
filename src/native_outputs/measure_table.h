#pragma once
#include <cstddef>
#include <string_view>

#include "native_outputs/options.h"
#include "native_outputs/table_rows.h"

namespace rlx::native_outputs {

// What a measure gives for one network.
enum class Shape {
  InputByOutput,  // a value for each input and output
  PerInput,       // a value for each input, for all the outputs at once (the score's loss)
  Curves,         // for each input, its outputs along its range: values that rank nothing
};

// Everything rlx knows of a measure apart from its computation: the parser, --help, the outputs
// and the pictures read it here.
struct MeasureRow {
  Measure measure;
  std::string_view name;   // as --measure names it, and the outputs beside its values
  std::string_view title;  // as the pictures show it
  std::string_view help;   // what --help says of it after its name, in parentheses
  Shape shape;
  bool needsData;    // computed over the rows of --data, not read off the weights
  bool ranksInputs;  // orders the inputs for an output, and so takes part in their agreement
  bool isSigned;     // its sign is a direction: ranked by magnitude, drawn on a scale around 0
};

// In the order of the enumeration, which is the order --help lists them in.
inline constexpr MeasureRow kMeasureTable[] = {
    {Measure::Relevance, "relevance", "relevance", "whole numbers, the default for weight text",
     Shape::InputByOutput, false, true, false},
    {Measure::Unrounded, "unrounded", "relevance, unrounded", "the default for other files",
     Shape::InputByOutput, false, true, false},
    {Measure::Signed, "signed", "signed sum of weight products", "signs kept", Shape::InputByOutput, false, true, true},
    {Measure::Share, "share", "share of the output's relevance, %", "% of the output's total", Shape::InputByOutput,
     false, true, false},
    {Measure::Garson, "garson", "Garson's relative importance, %", "Garson's index, one hidden layer",
     Shape::InputByOutput, false, true, false},
    {Measure::Gradient, "gradient", "mean gradient, dy/dx", "mean dy/dx", Shape::InputByOutput, true, true, true},
    {Measure::Sensitivity, "sensitivity", "sensitivity, % of the squared gradients", "% of the mean squared dy/dx",
     Shape::InputByOutput, true, true, false},
    {Measure::IntegratedGradients, "integrated-gradients", "integrated gradients, mean |IG|",
     "mean |IG| from a baseline", Shape::InputByOutput, true, true, false},
    {Measure::Profile, "profile", "Lek's profile", "each input along its range", Shape::Curves, true, false, false},
    {Measure::Permutation, "permutation", "permutation importance, the score lost",
     "the score lost when an input is shuffled", Shape::PerInput, true, true, false},
};

static_assert(InEnumerationOrder(kMeasureTable, &MeasureRow::measure, Measure::Permutation),
              "every measure has its row, at its enumerator's place");

constexpr const MeasureRow& RowOf(Measure measure) { return kMeasureTable[static_cast<size_t>(measure)]; }

// The row of the measure --measure names so, or null.
constexpr const MeasureRow* MeasureNamed(std::string_view name) { return RowNamed(kMeasureTable, name); }

// The name --measure gives the measure.
const char* MeasureName(Measure measure);

}  // namespace rlx::native_outputs
