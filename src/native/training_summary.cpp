#include "native/training_summary.h"

#include "native/message_text.h"
#include "native/workers.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace rlx::native {
namespace {

std::string Count(size_t count, const char* what) { return std::to_string(count) + " " + what; }

std::string NameDisagreement(const TrainingLabels& named, const TrainingLabels& other, bool inputs) {
  const auto& expected = inputs ? named.inputNames : named.outputNames;
  const auto& given = inputs ? other.inputNames : other.outputNames;
  for (size_t k = 0; k < std::min(expected.size(), given.size()); ++k) {
    if (expected[k] != given[k]) {
      return MessageFileName(other.file) + " names " + (inputs ? "input " : "output ") + std::to_string(k + 1) + " " +
             MessageQuote(given[k]) + " where " + MessageFileName(named.file) + " names it " + MessageQuote(expected[k]);
    }
  }
  return {};
}

bool HasNames(const TrainingLabels& training) {
  return !training.inputNames.empty() || !training.outputNames.empty();
}

// A value of one output and the input it belongs to.
struct Ranked {
  double value;
  size_t input;
};

// Adds ranks 1 (largest) to n of one training's output to rankSums, equal values sharing their
// average rank, and the tie correction sum of (t^3 - t) over the groups of t equal values.
// `order` is room kept from call to call. Ties keep the inputs' order, as a stable sort would.
void AddRanksOf(const MeasureTable& values, size_t output, std::vector<Ranked>& order, std::vector<double>& rankSums,
                double& tieCorrection) {
  const size_t n = values.columns;
  const double* row = values.values.data() + output * n;
  order.resize(n);
  bool anyNan = false;
  for (size_t i = 0; i < n; ++i) {
    order[i] = {row[i], i};
    anyNan = anyNan || std::isnan(row[i]);
  }
  if (anyNan) {  // no order among the values: kept as the stable sort leaves it
    std::stable_sort(order.begin(), order.end(), [](const Ranked& a, const Ranked& b) { return a.value > b.value; });
  } else {
    std::sort(order.begin(), order.end(),
              [](const Ranked& a, const Ranked& b) { return a.value > b.value || (a.value == b.value && a.input < b.input); });
  }
  for (size_t first = 0; first < n;) {
    size_t last = first;
    while (last + 1 < n && order[last + 1].value == order[first].value) ++last;
    const double shared = (static_cast<double>(first + last) + 2.0) / 2.0;
    for (size_t k = first; k <= last; ++k) rankSums[order[k].input] += shared;
    const auto t = static_cast<double>(last - first + 1);
    tieCorrection += t * t * t - t;
    first = last + 1;
  }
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

// Adds x to the sum whose rounding errors so far add up to `lost` (Neumaier's compensation).
void AddCompensated(double& sum, double& lost, double x) {
  const double next = sum + x;
  lost += std::abs(sum) >= std::abs(x) ? (sum - next) + x : (x - next) + sum;
  sum = next;
}

// The mean within the range of the values it is the mean of; equal values give that value. A
// mean that is not a number (a value that is none) stays so.
double HeldWithin(double mean, double low, double high) {
  if (std::isnan(mean)) return mean;
  if (low == high) return low;
  return std::min(std::max(mean, low), high);
}

// Below this many values a summary is quicker in one thread than in several.
constexpr size_t kValuesPerThread = size_t{1} << 17;
constexpr size_t kCellsPerPiece = 256;

// The cells [first, last), at most kCellsPerPiece of them: each cell's sums run over the trainings
// in their order, the trainings taken one after another, each table read straight through. The
// mean is the compensated sum over n, held within [minimum, maximum], which rounding alone would
// not ensure; equal values give that very value and sd 0. The sd sums the squares about that
// mean.
void SummariseCells(const std::vector<MeasureTable>& trainings, TrainingSummary& summary, size_t first, size_t last) {
  const auto n = static_cast<double>(trainings.size());
  double* const low = summary.minimum.values.data();
  double* const high = summary.maximum.values.data();
  double* const mean = summary.mean.values.data();
  std::copy(trainings[0].values.begin() + static_cast<std::ptrdiff_t>(first),
            trainings[0].values.begin() + static_cast<std::ptrdiff_t>(last), low + first);
  std::copy(low + first, low + last, high + first);
  std::fill(mean + first, mean + last, 0.0);
  // What each sum's rounding has left out. No allocation: a piece must not throw.
  double lost[kCellsPerPiece] = {};
  for (const MeasureTable& training : trainings) {
    const double* values = training.values.data();
    for (size_t cell = first; cell < last; ++cell) {
      AddCompensated(mean[cell], lost[cell - first], values[cell]);
      low[cell] = std::min(low[cell], values[cell]);
      high[cell] = std::max(high[cell], values[cell]);
    }
  }
  for (size_t cell = first; cell < last; ++cell) {
    const double sum = std::isfinite(mean[cell]) ? mean[cell] + lost[cell - first] : mean[cell];
    mean[cell] = HeldWithin(sum / n, low[cell], high[cell]);
  }
  if (trainings.size() < 2) return;
  double squares[kCellsPerPiece] = {};
  for (const MeasureTable& training : trainings) {
    const double* values = training.values.data();
    for (size_t cell = first; cell < last; ++cell) {
      squares[cell - first] += (values[cell] - mean[cell]) * (values[cell] - mean[cell]);
    }
  }
  for (size_t cell = first; cell < last; ++cell) {
    summary.standardDeviation[cell] = low[cell] == high[cell] && !std::isnan(mean[cell])
                                          ? 0.0
                                          : std::sqrt(squares[cell - first] / (n - 1.0));
  }
}

// Pieces of cells, each in one thread: a cell's figures never depend on how they are shared out.
void SummariseValues(const std::vector<MeasureTable>& trainings, TrainingSummary& summary, Workers& workers) {
  const size_t cells = summary.outputs * summary.inputs;
  const size_t pieces = (cells + kCellsPerPiece - 1) / kCellsPerPiece;
  workers.Run(pieces, [&](size_t piece) {
    SummariseCells(trainings, summary, piece * kCellsPerPiece, std::min(cells, (piece + 1) * kCellsPerPiece));
  });
}

// Each output in one thread, its trainings in their order.
void SummariseRanks(const std::vector<MeasureTable>& trainings, TrainingSummary& summary, Workers& workers) {
  std::vector<std::vector<Ranked>> orders(summary.outputs, std::vector<Ranked>(summary.inputs));
  std::vector<std::vector<double>> rankSums(summary.outputs, std::vector<double>(summary.inputs, 0.0));
  std::vector<double> tieCorrections(summary.outputs, 0.0);
  workers.Run(summary.outputs, [&](size_t o) {
    for (const MeasureTable& training : trainings) AddRanksOf(training, o, orders[o], rankSums[o], tieCorrections[o]);
  });
  for (size_t o = 0; o < summary.outputs; ++o) {
    for (size_t i = 0; i < summary.inputs; ++i) {
      summary.meanRank(o, i) = rankSums[o][i] / static_cast<double>(trainings.size());
    }
    summary.concordance[o] = Concordance(rankSums[o], trainings.size(), tieCorrections[o]);
  }
}

}  // namespace

std::string FirstDisagreement(const std::vector<TrainingLabels>& trainings) {
  if (trainings.empty()) return {};
  const TrainingLabels& first = trainings.front();
  const TrainingLabels* named = nullptr;
  for (const TrainingLabels& training : trainings) {
    if (training.inputs != first.inputs) {
      return MessageFileName(training.file) + " has " + Count(training.inputs, "inputs") + " where " +
             MessageFileName(first.file) + " has " + std::to_string(first.inputs);
    }
    if (training.outputs != first.outputs) {
      return MessageFileName(training.file) + " has " + Count(training.outputs, "outputs") + " where " +
             MessageFileName(first.file) + " has " + std::to_string(first.outputs);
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
  const size_t values = trainings.size() * zeros.values.size();
  Workers workers(values < kValuesPerThread ? 1u : 0u);
  SummariseValues(trainings, summary, workers);
  SummariseRanks(trainings, summary, workers);
  return summary;
}

}  // namespace rlx::native
