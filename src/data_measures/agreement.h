#pragma once
// The agreement of measures on the order of the inputs: their mean ranks and Kendall's W.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "native/measures.h"

namespace rlx::data_measures {

using native::MeasureTable;

// How far measures agree on the order of the inputs, output by output.
struct RankedMeasure {
  std::string name;
  MeasureTable values;        // (output, input); one row joins every output
  bool byMagnitude = false;   // a signed measure, ranked by its absolute values
};
struct Agreement {
  std::vector<std::string> measures;
  MeasureTable meanRank;  // rank 1 the largest; ties share their average rank
  std::vector<std::optional<double>> kendallW;  // with the ties' correction; none under two measures or inputs
};
Agreement AgreementOf(const std::vector<RankedMeasure>& measures, size_t outputs);

}  // namespace rlx::data_measures
