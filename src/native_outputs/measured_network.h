#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "native_outputs/measure_table.h"
#include "native_outputs/options.h"

namespace rlx::native_outputs {

// Lek's profile of a network on data: each input swept over `points` values, the others held
// at one of six quantiles (the groups).
struct ProfileValues {
  size_t points = 0;
  std::vector<double> groups;                 // the quantiles the other inputs are held at
  std::vector<std::vector<double>> x;         // [input][point]
  std::vector<double> value;                  // [input][group][output][point]
  double Value(size_t input, size_t group, size_t output, size_t outputs, size_t point) const {
    return value[((input * groups.size() + group) * outputs + output) * points + point];
  }
};

struct PermutationValues {
  std::string score;           // "accuracy" or "r2"
  double baseline = 0.0;       // the score of the data as it is
  std::vector<double> mean, sd;  // [input]: over the repeats, sd in the population form
};

struct IntegratedGradientValues {
  std::vector<std::vector<double>> meanAbs, mean;  // [o][i]
  std::vector<double> completenessGap;             // [o]
};

// How far the named measures agree on the order of the inputs, per output.
struct AgreementValues {
  std::vector<std::string> measures;
  std::vector<std::vector<double>> meanRank;   // [o][i]
  std::vector<std::optional<double>> kendallW;  // [o]; none under two measures or two inputs
};

// One evaluated network, as the machine-readable outputs need it. Indices count from 0 here:
// relevance[o][i] is output o + 1 and input i + 1.
struct MeasuredNetwork {
  std::string file;        // as given on the command line
  std::string baseName;    // the DOS base name, as the stamp line shows it
  std::string stampLine;   // the report's stamp line
  int inputs = 0, hidden = 0, outputs = 0;  // hidden: the units of the first hidden layer
  std::vector<size_t> sizes;                // units per layer, the inputs first
  // As shown: UTF-8, trailing blanks trimmed; empty when the network has no names.
  std::vector<std::string> inputNames, outputNames;
  // relevance: before rounding down. The others when the output shows them; garson stays empty
  // for a deeper network, which it is not defined for.
  std::vector<std::vector<double>> relevance, signedSum, share, garson;
  // The measures from data named, [o][i]; permutationByOutput repeats the one row of means for
  // every output, as the heat map and the summary take a measure.
  std::vector<std::vector<double>> gradient, sensitivity, permutationByOutput;
  std::optional<IntegratedGradientValues> integratedGradients;
  std::optional<ProfileValues> profile;
  std::optional<PermutationValues> permutation;
  std::optional<AgreementValues> agreement;  // when more than one measure is named
};

// The measures the options name, in order: every one of --measure, else the one chosen.
std::vector<Measure> NamedMeasures(const Options& options);
// Whether a measure runs the network on data (its row in the table of measures says so).
bool IsDataMeasure(Measure measure);

// The values of a measure, [o][i]: the relevance for both relevance and unrounded (the
// outputs round the one down); the mean of |IG| for integrated gradients; nothing for the
// profile.
const std::vector<std::vector<double>>& ValuesOf(const MeasuredNetwork& network, Measure measure);


// An output's label: its shown name, or OUT#k when that is empty.
std::string OutputLabel(const MeasuredNetwork& network, int output);
// An input's label: its shown name, or "Input: i" when that is empty.
std::string InputLabel(const MeasuredNetwork& network, int input);

}  // namespace rlx::native_outputs
