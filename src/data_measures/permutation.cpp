#include "data_measures/permutation.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>
#include <string>

#include "data_measures/blocks.h"
#include "data_measures/passes.h"
#include "data_measures/permutation_stream.h"

namespace rlx::data_measures {

using blocks::Block;
using blocks::BlockOf;
using blocks::CheckData;
using blocks::SumOfBlocks;
using passes::Matrix;

Score DefaultScore(const DenseModel& model) {
  const Activation last = model.layers.back().activation.kind;
  return last == Activation::kSoftmax || (last == Activation::kLogistic && model.outputs() == 1) ? Score::kAccuracy
                                                                                                 : Score::kR2;
}

size_t TargetColumns(const DenseModel& model, Score score) {
  if (score == Score::kAccuracy && model.layers.back().activation.kind != Activation::kLogistic) return 1;
  return model.outputs();
}

namespace {

// What a score adds up over a block: the rows predicted right, or per output the squared errors.
size_t StatisticsWidth(const DenseModel& model, Score score) { return score == Score::kAccuracy ? 1 : model.outputs(); }

void AddStatistics(const DenseModel& model, Score score, const Matrix& y, DataView targets, size_t first,
                   double* statistics) {
  const Eigen::Index rows = y.rows(), outputs = y.cols();
  if (score == Score::kR2) {
    for (Eigen::Index o = 0; o < outputs; ++o) {
      double squares = 0.0;
      for (Eigen::Index r = 0; r < rows; ++r) {
        const double error = targets.Row(first + static_cast<size_t>(r))[o] - y(r, o);
        squares += error * error;
      }
      statistics[o] = squares;
    }
    return;
  }
  double right = 0.0;
  const bool thresholds = model.layers.back().activation.kind == Activation::kLogistic;
  for (Eigen::Index r = 0; r < rows; ++r) {
    const double* target = targets.Row(first + static_cast<size_t>(r));
    bool correct = true;
    if (thresholds) {
      for (Eigen::Index o = 0; o < outputs && correct; ++o) correct = (y(r, o) > 0.5 ? 1.0 : 0.0) == target[o];
    } else {
      Eigen::Index best = 0;
      for (Eigen::Index o = 1; o < outputs; ++o) {
        if (y(r, o) > y(r, best)) best = o;
      }
      correct = static_cast<double>(best) == target[0];
    }
    right += correct ? 1.0 : 0.0;
  }
  statistics[0] = right;
}

// The target's squared deviations from its mean, per output (R²'s denominators).
std::vector<double> TargetSpread(DataView targets) {
  std::vector<double> mean(targets.columns, 0.0), spread(targets.columns, 0.0);
  for (size_t r = 0; r < targets.rows; ++r) {
    for (size_t o = 0; o < targets.columns; ++o) mean[o] += targets.Row(r)[o];
  }
  for (double& m : mean) m /= static_cast<double>(targets.rows);
  for (size_t r = 0; r < targets.rows; ++r) {
    for (size_t o = 0; o < targets.columns; ++o) {
      spread[o] += (targets.Row(r)[o] - mean[o]) * (targets.Row(r)[o] - mean[o]);
    }
  }
  return spread;
}

// The score from the statistics of all rows. R² is averaged over the outputs; a constant target
// gives 1 when predicted exactly, else 0.
double ScoreFrom(Score score, const std::vector<double>& statistics, const std::vector<double>& spread, size_t rows) {
  if (score == Score::kAccuracy) return statistics[0] / static_cast<double>(rows);
  double sum = 0.0;
  for (size_t o = 0; o < statistics.size(); ++o) {
    sum += spread[o] == 0.0 ? (statistics[o] == 0.0 ? 1.0 : 0.0) : 1.0 - statistics[o] / spread[o];
  }
  return sum / static_cast<double>(statistics.size());
}

void CheckTargets(const DenseModel& model, Score score, DataView data, DataView targets) {
  CheckData(model, data);
  if (targets.rows != data.rows) throw std::invalid_argument("the targets have another number of rows");
  if (targets.columns != TargetColumns(model, score)) {
    throw std::invalid_argument("the score needs " + std::to_string(TargetColumns(model, score)) + " target columns");
  }
}

}  // namespace

double ScoreOf(const DenseModel& model, Score score, DataView data, DataView targets, const RunPieces& run) {
  CheckTargets(model, score, data, targets);
  const size_t blocks = passes::BlocksOf(data.rows), width = StatisticsWidth(model, score);
  std::vector<double> partials(blocks * width, 0.0);
  RunGuarded(run, blocks, [&](size_t b) {
    const Block block = BlockOf(b, data.rows);
    passes::Workspace work;
    passes::Forward(model, passes::RowsOf(data, block.first, block.count), work, false);
    AddStatistics(model, score, work.values.back(), targets, block.first, partials.data() + b * width);
  });
  return ScoreFrom(score, SumOfBlocks(partials, width), TargetSpread(targets), data.rows);
}

std::vector<size_t> PermutationOf(uint64_t seed, uint64_t repeat, uint64_t input, size_t rows) {
  std::vector<size_t> order(rows);
  std::iota(order.begin(), order.end(), size_t{0});
  Xoshiro256StarStar engine(StreamKey(seed, repeat, input));
  Shuffle(engine, order);
  return order;
}

PermutationImportance PermutationImportanceOf(const DenseModel& model, DataView data, DataView targets, Score score,
                                              size_t repeats, uint64_t seed, const RunPieces& run) {
  CheckTargets(model, score, data, targets);
  if (repeats == 0) throw std::invalid_argument("the permutation needs at least one repeat");
  const size_t inputs = model.inputs(), units = model.layers[0].weights.rows, rows = data.rows;
  const size_t blocks = passes::BlocksOf(rows), width = StatisticsWidth(model, score);
  const Layer& first = model.layers[0];
  const std::vector<double> spread = TargetSpread(targets);

  // One task a (repeat, input), and a task without a permutation for the baseline.
  struct Task {
    size_t repeat, input;
    bool permuted;
  };
  std::vector<Task> tasks{{0, 0, false}};
  std::vector<bool> used(inputs, false);
  for (size_t i = 0; i < inputs; ++i) {
    for (size_t u = 0; u < units && !used[i]; ++u) used[i] = first.weights(u, i) != 0.0;
  }
  for (size_t r = 0; r < repeats; ++r) {
    for (size_t i = 0; i < inputs; ++i) {
      if (used[i]) tasks.push_back({r, i, true});
    }
  }
  // A group of tasks at a time, as many as kPermutationBytes of permutations hold (at least
  // one): each block's first-layer sums are taken once for the group, and each task changes them
  // by a rank-one update, the column's change times its weights. Nothing kept grows with rows ×
  // units.
  constexpr size_t kPermutationBytes = size_t{12} << 20, kMostTasksAtOnce = 64;
  const size_t group = std::clamp<size_t>(kPermutationBytes / (rows * sizeof(size_t)), 1, kMostTasksAtOnce);
  std::vector<double> scores(tasks.size());
  std::vector<std::vector<size_t>> orders(group);
  std::vector<double> partials(group * blocks * width);
  const auto unitCount = static_cast<Eigen::Index>(units);
  for (size_t start = 0; start < tasks.size(); start += group) {
    const size_t count = std::min(group, tasks.size() - start);
    RunGuarded(run, count, [&](size_t t) {
      const Task& task = tasks[start + t];
      std::vector<size_t>().swap(orders[t]);  // the last group's, freed before this one's is made
      if (task.permuted) orders[t] = PermutationOf(seed, task.repeat, task.input, rows);
    });
    RunGuarded(run, blocks, [&](size_t b) {
      const Block block = BlockOf(b, rows);
      const auto n = static_cast<Eigen::Index>(block.count);
      Matrix firstSums = passes::RowsOf(data, block.first, block.count) * passes::WeightsOf(first).transpose();
      if (!first.bias.empty()) firstSums.rowwise() += Eigen::Map<const Eigen::RowVectorXd>(first.bias.data(), unitCount);
      Matrix sums;
      Eigen::VectorXd change(n);
      passes::Workspace work;
      for (size_t t = 0; t < count; ++t) {
        const Task& task = tasks[start + t];
        passes::Shape(sums, n, unitCount);  // the last task's pass left it the last layer's shape
        sums = firstSums;
        if (task.permuted) {
          const std::vector<size_t>& order = orders[t];
          for (Eigen::Index r = 0; r < n; ++r) {
            const size_t row = block.first + static_cast<size_t>(r);
            change(r) = data.Row(order[row])[task.input] - data.Row(row)[task.input];
          }
          sums.noalias() += change * passes::WeightsOf(first).col(static_cast<Eigen::Index>(task.input)).transpose();
        }
        passes::ForwardFromFirstSums(model, sums, work);
        AddStatistics(model, score, work.values.back(), targets, block.first,
                      partials.data() + (t * blocks + b) * width);
      }
    });
    for (size_t t = 0; t < count; ++t) {
      const std::vector<double> taskPartials(partials.begin() + static_cast<std::ptrdiff_t>(t * blocks * width),
                                             partials.begin() + static_cast<std::ptrdiff_t>((t + 1) * blocks * width));
      scores[start + t] = ScoreFrom(score, SumOfBlocks(taskPartials, width), spread, rows);
    }
  }

  PermutationImportance result{score, scores[0], repeats, std::vector<double>(repeats * inputs, 0.0),
                               std::vector<double>(inputs, 0.0), std::vector<double>(inputs, 0.0)};
  for (size_t k = 1; k < tasks.size(); ++k) {
    result.importances[tasks[k].repeat * inputs + tasks[k].input] = result.baseline - scores[k];
  }
  const auto n = static_cast<double>(repeats);
  for (size_t i = 0; i < inputs; ++i) {
    double sum = 0.0, squares = 0.0;
    for (size_t r = 0; r < repeats; ++r) sum += result.importances[r * inputs + i];
    result.mean[i] = sum / n;
    for (size_t r = 0; r < repeats; ++r) {
      const double deviation = result.importances[r * inputs + i] - result.mean[i];
      squares += deviation * deviation;
    }
    result.sd[i] = std::sqrt(squares / n);
  }
  return result;
}

}  // namespace rlx::data_measures
