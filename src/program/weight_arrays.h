#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "program/numeric_array.h"

namespace rlx::program {

// The network of one pass: its layer sizes and weights as the weight-matrix file gives them, the
// relevance computed from them and the names of its definition file. The arrays are used from
// index 1 (index 0 exists and stays unused); CreateEvaluationArrays makes them anew for each
// network.
struct WeightArrays {
  int16_t nLayers = 0, nInputs = 0, nHidden = 0, nOutputs = 0;
  NumericArray weightsIH;  // (h, i): from input i into hidden unit h
  NumericArray weightsHO;  // (o, h): from hidden unit h into output o
  NumericArray relevance;  // (o, i): of input i for output o
  int16_t haveNames = 0;   // -1 when the definition file gave the names, 0 otherwise
  std::vector<std::string> inputNames, outputNames;
};

}  // namespace rlx::program
