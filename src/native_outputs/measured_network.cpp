#include "native_outputs/measured_network.h"

#include "native/measures.h"
#include "native_outputs/measure_table.h"

namespace rlx::native_outputs {

const std::vector<std::vector<double>>& ValuesOf(const MeasuredNetwork& network, Measure measure) {
  static const std::vector<std::vector<double>> kNone;
  switch (measure) {
    case Measure::Signed: return network.signedSum;
    case Measure::Share: return network.share;
    case Measure::Garson: return network.garson;
    case Measure::Relevance:
    case Measure::Unrounded: return network.relevance;
    case Measure::Gradient: return network.gradient;
    case Measure::Sensitivity: return network.sensitivity;
    case Measure::Permutation: return network.permutationByOutput;
    case Measure::IntegratedGradients:
      return network.integratedGradients ? network.integratedGradients->meanAbs : kNone;
    case Measure::Profile: return kNone;
  }
  throw native::MeasureFailure(std::string(RowOf(measure).name) + " is not among the measures of this network");
}

std::vector<Measure> NamedMeasures(const Options& options) {
  return options.measures.empty() ? std::vector<Measure>{options.measure} : options.measures;
}

bool IsDataMeasure(Measure measure) { return RowOf(measure).needsData; }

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
