#include "network/training_summary.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>

namespace rlx::network {
namespace {

std::string Count(size_t count, const char* what) { return std::to_string(count) + " " + what; }

std::string NameDisagreement(const TrainingLabels& named, const TrainingLabels& other, bool inputs) {
  const auto& expected = inputs ? named.inputNames : named.outputNames;
  const auto& given = inputs ? other.inputNames : other.outputNames;
  for (size_t k = 0; k < std::min(expected.size(), given.size()); ++k) {
    if (expected[k] != given[k]) {
      return other.file + " names " + (inputs ? "input " : "output ") + std::to_string(k + 1) + " \"" + given[k] +
             "\" where " + named.file + " names it \"" + expected[k] + "\"";
    }
  }
  return {};
}

bool HasNames(const TrainingLabels& training) {
  return !training.inputNames.empty() || !training.outputNames.empty();
}

// Ranks 1 (largest) to n of one training's output, equal values sharing their average rank; adds
// the tie correction sum of (t^3 - t) over the groups of t equal values.
std::vector<double> RanksOf(const MeasureTable& values, size_t output, double& tieCorrection) {
  const size_t n = values.columns;
  std::vector<size_t> order(n);
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return values(output, a) > values(output, b); });
  std::vector<double> ranks(n);
  for (size_t first = 0; first < n;) {
    size_t last = first;
    while (last + 1 < n && values(output, order[last + 1]) == values(output, order[first])) ++last;
    const double shared = (static_cast<double>(first + last) + 2.0) / 2.0;
    for (size_t k = first; k <= last; ++k) ranks[order[k]] = shared;
    const auto t = static_cast<double>(last - first + 1);
    tieCorrection += t * t * t - t;
    first = last + 1;
  }
  return ranks;
}

// Kendall's W = 12 S / (m^2 (n^3 - n) - m T), S the squared deviations of the rank sums from
// their mean m (n + 1) / 2.
Figure Concordance(const std::vector<double>& rankSums, size_t raters, double tieCorrection) {
  const auto m = static_cast<double>(raters), n = static_cast<double>(rankSums.size());
  const double denominator = m * m * (n * n * n - n) - m * tieCorrection;
  if (raters < 2 || rankSums.size() < 2 || denominator <= 0.0) return std::nullopt;
  double s = 0.0;
  for (double sum : rankSums) s += (sum - m * (n + 1.0) / 2.0) * (sum - m * (n + 1.0) / 2.0);
  return 12.0 * s / denominator;
}

void SummariseValues(const std::vector<MeasureTable>& trainings, TrainingSummary& summary) {
  const auto n = static_cast<double>(trainings.size());
  for (size_t cell = 0; cell < summary.outputs * summary.inputs; ++cell) {
    double sum = 0.0, low = trainings[0].values[cell], high = low;
    for (const MeasureTable& training : trainings) {
      sum += training.values[cell];
      low = std::min(low, training.values[cell]);
      high = std::max(high, training.values[cell]);
    }
    const double mean = sum / n;
    summary.mean.values[cell] = mean;
    summary.minimum.values[cell] = low;
    summary.maximum.values[cell] = high;
    if (trainings.size() < 2) continue;
    double squares = 0.0;
    for (const MeasureTable& training : trainings) squares += (training.values[cell] - mean) * (training.values[cell] - mean);
    summary.standardDeviation[cell] = std::sqrt(squares / (n - 1.0));
  }
}

void SummariseRanks(const std::vector<MeasureTable>& trainings, TrainingSummary& summary) {
  for (size_t o = 0; o < summary.outputs; ++o) {
    std::vector<double> rankSums(summary.inputs, 0.0);
    double tieCorrection = 0.0;
    for (const MeasureTable& training : trainings) {
      const std::vector<double> ranks = RanksOf(training, o, tieCorrection);
      for (size_t i = 0; i < summary.inputs; ++i) rankSums[i] += ranks[i];
    }
    for (size_t i = 0; i < summary.inputs; ++i) {
      summary.meanRank(o, i) = rankSums[i] / static_cast<double>(trainings.size());
    }
    summary.concordance[o] = Concordance(rankSums, trainings.size(), tieCorrection);
  }
}

}  // namespace

std::string FirstDisagreement(const std::vector<TrainingLabels>& trainings) {
  if (trainings.empty()) return {};
  const TrainingLabels& first = trainings.front();
  const TrainingLabels* named = nullptr;
  for (const TrainingLabels& training : trainings) {
    if (training.inputs != first.inputs) {
      return training.file + " has " + Count(training.inputs, "inputs") + " where " + first.file + " has " +
             std::to_string(first.inputs);
    }
    if (training.outputs != first.outputs) {
      return training.file + " has " + Count(training.outputs, "outputs") + " where " + first.file + " has " +
             std::to_string(first.outputs);
    }
    if (!HasNames(training)) continue;
    if (named == nullptr) {
      named = &training;
      continue;
    }
    for (bool inputs : {true, false}) {
      if (std::string problem = NameDisagreement(*named, training, inputs); !problem.empty()) return problem;
    }
  }
  return {};
}

TrainingSummary SummaryOf(const std::vector<MeasureTable>& trainings) {
  TrainingSummary summary;
  if (trainings.empty()) return summary;
  summary.networks = trainings.size();
  summary.outputs = trainings[0].rows;
  summary.inputs = trainings[0].columns;
  for (const MeasureTable& training : trainings) {
    if (training.rows != summary.outputs || training.columns != summary.inputs) {
      throw std::invalid_argument("trainings of different shapes cannot be summarised together");
    }
  }
  const MeasureTable zeros{summary.outputs, summary.inputs, std::vector<double>(summary.outputs * summary.inputs, 0.0)};
  summary.mean = summary.minimum = summary.maximum = summary.meanRank = zeros;
  summary.standardDeviation.assign(zeros.values.size(), std::nullopt);
  summary.concordance.assign(summary.outputs, std::nullopt);
  SummariseValues(trainings, summary);
  SummariseRanks(trainings, summary);
  return summary;
}

}  // namespace rlx::network
