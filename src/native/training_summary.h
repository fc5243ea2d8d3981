#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "native/measures.h"

namespace rlx::native {

// What tells one training of a network from another network: its file, its numbers of inputs and
// outputs, and its names (as shown; empty when the file has none).
struct TrainingLabels {
  std::string file;
  size_t inputs = 0, outputs = 0;
  std::vector<std::string> inputNames, outputNames;
};

// The first way in which a training is not the network of the first one: another number of
// inputs or outputs than the first file's, or another name than the first file with names gives
// (a file without names agrees with any), its files and names shown as every message shows them.
// Empty when they all agree.
std::string FirstDisagreement(const std::vector<TrainingLabels>& trainings);

// A figure that is not defined for the trainings at hand has no value.
using Figure = std::optional<double>;

// One measure over n trainings of one network. Tables are (output, input), as the measures'.
struct TrainingSummary {
  size_t networks = 0, outputs = 0, inputs = 0;
  MeasureTable mean, minimum, maximum;
  // Rank 1 is the input with the largest value within its output; equal values share the
  // average of the ranks they span.
  MeasureTable meanRank;
  std::vector<Figure> standardDeviation;  // (output, input), with n - 1: none for one network
  // Kendall's coefficient of concordance of each output's ranks across the trainings, with the
  // correction for ties: none for one network, one input, or when every training ties them all.
  std::vector<Figure> concordance;

  Figure StandardDeviation(size_t output, size_t input) const { return standardDeviation[output * inputs + input]; }
};

// The summary of the trainings' values, which must all have the same shape (at least one);
// std::invalid_argument where they do not.
TrainingSummary SummaryOf(const std::vector<MeasureTable>& trainings);

}  // namespace rlx::native
