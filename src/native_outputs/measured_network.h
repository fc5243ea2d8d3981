#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "native_outputs/measure_table.h"
#include "native_outputs/options.h"

namespace rlx::native_outputs {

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
};

// The values of a weight measure, [o][i]: the relevance for both relevance and unrounded (the
// outputs round the one down). Throws native::MeasureFailure for a measure from data.
const std::vector<std::vector<double>>& ValuesOf(const MeasuredNetwork& network, Measure measure);


// An output's label: its shown name, or OUT#k when that is empty.
std::string OutputLabel(const MeasuredNetwork& network, int output);
// An input's label: its shown name, or "Input: i" when that is empty.
std::string InputLabel(const MeasuredNetwork& network, int input);

}  // namespace rlx::native_outputs
