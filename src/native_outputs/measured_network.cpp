#include "native_outputs/measured_network.h"

#include "native/measures.h"

namespace rlx::native_outputs {

const std::vector<std::vector<double>>& ValuesOf(const MeasuredNetwork& network, Measure measure) {
  switch (measure) {
    case Measure::Signed: return network.signedSum;
    case Measure::Share: return network.share;
    case Measure::Garson: return network.garson;
    case Measure::Relevance:
    case Measure::Unrounded: return network.relevance;
    case Measure::Gradient:
    case Measure::Sensitivity:
    case Measure::IntegratedGradients:
    case Measure::Profile:
    case Measure::Permutation: break;
  }
  throw native::MeasureFailure(std::string(RowOf(measure).name) + " is not among the measures of this network");
}

std::string OutputLabel(const MeasuredNetwork& network, int output) {
  std::string name = output <= static_cast<int>(network.outputNames.size())
                         ? network.outputNames[static_cast<size_t>(output - 1)]
                         : std::string();
  return name.empty() ? "OUT#" + std::to_string(output) : name;
}

std::string InputLabel(const MeasuredNetwork& network, int input) {
  std::string name = input <= static_cast<int>(network.inputNames.size())
                         ? network.inputNames[static_cast<size_t>(input - 1)]
                         : std::string();
  return name.empty() ? "Input: " + std::to_string(input) : name;
}

}  // namespace rlx::native_outputs
