#include "native_outputs/measured_network.h"


namespace rlx::native_outputs {

const std::vector<std::vector<double>>& ValuesOf(const MeasuredNetwork& network, Measure measure) {
  switch (measure) {
    case Measure::Signed: return network.signedSum;
    case Measure::Share: return network.share;
    case Measure::Garson: return network.garson;
    case Measure::Gradient: return network.gradient;
    case Measure::Sensitivity: return network.sensitivity;
    case Measure::Permutation: return network.permutationByOutput;
    case Measure::IntegratedGradients: {
      static const std::vector<std::vector<double>> kNone;
      return network.integratedGradients ? network.integratedGradients->meanAbs : kNone;
    }
    case Measure::Profile: {
      static const std::vector<std::vector<double>> kNone;
      return kNone;
    }
    default: return network.relevance;
  }
}

std::vector<Measure> NamedMeasures(const Options& options) {
  return options.measures.empty() ? std::vector<Measure>{options.measure} : options.measures;
}

bool IsDataMeasure(Measure measure) {
  switch (measure) {
    case Measure::Gradient:
    case Measure::Sensitivity:
    case Measure::IntegratedGradients:
    case Measure::Profile:
    case Measure::Permutation: return true;
    default: return false;
  }
}

const char* MeasureName(Measure measure) {
  switch (measure) {
    case Measure::Signed: return "signed";
    case Measure::Share: return "share";
    case Measure::Garson: return "garson";
    case Measure::Unrounded: return "unrounded";
    case Measure::Gradient: return "gradient";
    case Measure::Sensitivity: return "sensitivity";
    case Measure::IntegratedGradients: return "integrated-gradients";
    case Measure::Profile: return "profile";
    case Measure::Permutation: return "permutation";
    default: return "relevance";
  }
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
