#include "data_measures/measures.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>

#include "data_measures/passes.h"
#include "data_measures/permutation_stream.h"
#include "native/training_summary.h"

namespace rlx::data_measures {
namespace {

using passes::Matrix;

struct Block {
  size_t first, count;
};

Block BlockOf(size_t block, size_t rows) {
  const size_t first = block * kRowsPerBlock;
  return {first, std::min(kRowsPerBlock, rows - first)};
}

void CheckData(const DenseModel& model, DataView data) {
  CheckModel(model);
  if (data.columns != model.inputs()) {
    throw std::invalid_argument("the data have " + std::to_string(data.columns) + " columns for " +
                                std::to_string(model.inputs()) + " inputs");
  }
  if (data.rows == 0) throw std::invalid_argument("the data have no rows");
}

MeasureTable Table(size_t rows, size_t columns) { return {rows, columns, std::vector<double>(rows * columns, 0.0)}; }

// Each block's `width` sums into partials[block], then the blocks added in their order.
std::vector<double> SumOfBlocks(const std::vector<double>& partials, size_t width) {
  std::vector<double> total(width, 0.0);
  for (size_t start = 0; start < partials.size(); start += width) {
    for (size_t k = 0; k < width; ++k) total[k] += partials[start + k];
  }
  return total;
}

}  // namespace

DerivativeMeasures Derivatives(const DenseModel& model, DataView data, const RunPieces& run) {
  CheckData(model, data);
  const size_t inputs = model.inputs(), outputs = model.outputs(), blocks = passes::BlocksOf(data.rows);
  const size_t width = 2 * outputs * inputs;  // the sums of the gradients, then of their squares
  std::vector<double> partials(blocks * width, 0.0);
  RunGuarded(run, blocks, [&](size_t b) {
    const Block block = BlockOf(b, data.rows);
    passes::Workspace work;
    passes::Forward(model, passes::RowsOf(data, block.first, block.count), work, true);
    passes::Backward(model, work);
    const auto rows = static_cast<Eigen::Index>(block.count);
    double* sums = partials.data() + b * width;
    for (size_t o = 0; o < outputs; ++o) {
      const auto part = work.jacobian.middleRows(static_cast<Eigen::Index>(o) * rows, rows);
      for (size_t i = 0; i < inputs; ++i) {
        double sum = 0.0, squares = 0.0;
        for (Eigen::Index r = 0; r < rows; ++r) {
          const double g = part(r, static_cast<Eigen::Index>(i));
          sum += g;
          squares += g * g;
        }
        sums[o * inputs + i] = sum;
        sums[(outputs + o) * inputs + i] = squares;
      }
    }
  });
  const std::vector<double> total = SumOfBlocks(partials, width);
  const auto n = static_cast<double>(data.rows);
  DerivativeMeasures result{Table(outputs, inputs), Table(outputs, inputs)};
  for (size_t o = 0; o < outputs; ++o) {
    double denominator = 0.0;
    for (size_t i = 0; i < inputs; ++i) {
      result.gradient(o, i) = total[o * inputs + i] / n;
      result.sensitivity(o, i) = total[(outputs + o) * inputs + i] / n;
      denominator += result.sensitivity(o, i);
    }
    for (size_t i = 0; i < inputs; ++i) {
      result.sensitivity(o, i) = denominator == 0.0 ? 0.0 : 100.0 * result.sensitivity(o, i) / denominator;
    }
  }
  return result;
}

std::vector<double> ColumnMeans(DataView data, const RunPieces& run) {
  const size_t blocks = passes::BlocksOf(data.rows);
  std::vector<double> partials(blocks * data.columns, 0.0);
  RunGuarded(run, blocks, [&](size_t b) {
    const Block block = BlockOf(b, data.rows);
    double* sums = partials.data() + b * data.columns;
    for (size_t r = block.first; r < block.first + block.count; ++r) {
      for (size_t i = 0; i < data.columns; ++i) sums[i] += data.Row(r)[i];
    }
  });
  std::vector<double> means = SumOfBlocks(partials, data.columns);
  for (double& mean : means) mean /= static_cast<double>(data.rows);
  return means;
}

IntegratedGradients IntegratedGradientsOf(const DenseModel& model, DataView data, const std::vector<double>& baseline,
                                          size_t steps, const RunPieces& run) {
  CheckData(model, data);
  const size_t inputs = model.inputs(), outputs = model.outputs(), blocks = passes::BlocksOf(data.rows);
  if (baseline.size() != inputs) throw std::invalid_argument("the baseline needs one value per input");
  if (steps == 0) throw std::invalid_argument("integrated gradients need at least one step");
  const size_t width = 2 * outputs * inputs + outputs;  // sums of |IG|, of IG, then the largest gaps
  std::vector<double> partials(blocks * width, 0.0);
  const auto m = static_cast<double>(steps);
  RunGuarded(run, blocks, [&](size_t b) {
    const Block block = BlockOf(b, data.rows);
    const auto rows = static_cast<Eigen::Index>(block.count), columns = static_cast<Eigen::Index>(inputs);
    const Matrix x = passes::RowsOf(data, block.first, block.count);
    const Matrix start = Eigen::Map<const Eigen::RowVectorXd>(baseline.data(), columns).replicate(rows, 1);
    const Matrix difference = x - start;
    passes::Workspace work;
    Matrix total = Matrix::Zero(static_cast<Eigen::Index>(outputs) * rows, columns), point;
    for (size_t k = 0; k <= steps; ++k) {
      const double alpha = static_cast<double>(k) / m;
      point = start + alpha * difference;
      passes::Forward(model, point, work, true);
      passes::Backward(model, work);
      if (k == 0 || k == steps) {
        total += 0.5 * work.jacobian;
      } else {
        total += work.jacobian;
      }
    }
    passes::Forward(model, x, work, false);
    const Matrix atRows = work.values.back();
    passes::Forward(model, start, work, false);
    const Matrix atBaseline = work.values.back();
    double* sums = partials.data() + b * width;
    for (size_t o = 0; o < outputs; ++o) {
      for (Eigen::Index r = 0; r < rows; ++r) {
        double attribution = 0.0;
        for (Eigen::Index i = 0; i < columns; ++i) {
          const double ig = difference(r, i) * (total(static_cast<Eigen::Index>(o) * rows + r, i) / m);
          sums[o * inputs + static_cast<size_t>(i)] += std::abs(ig);
          sums[(outputs + o) * inputs + static_cast<size_t>(i)] += ig;
          attribution += ig;
        }
        const auto out = static_cast<Eigen::Index>(o);
        const double gap = std::abs(attribution - (atRows(r, out) - atBaseline(r, out)));
        double& largest = sums[2 * outputs * inputs + o];
        largest = std::max(largest, gap);
      }
    }
  });
  IntegratedGradients result{Table(outputs, inputs), Table(outputs, inputs), std::vector<double>(outputs, 0.0)};
  std::vector<double> total(width, 0.0);
  for (size_t b = 0; b < blocks; ++b) {
    const double* sums = partials.data() + b * width;
    for (size_t k = 0; k < 2 * outputs * inputs; ++k) total[k] += sums[k];
    for (size_t o = 0; o < outputs; ++o) {
      result.completenessGap[o] = std::max(result.completenessGap[o], sums[2 * outputs * inputs + o]);
    }
  }
  const auto n = static_cast<double>(data.rows);
  for (size_t k = 0; k < outputs * inputs; ++k) {
    result.meanAbs.values[k] = total[k] / n;
    result.mean.values[k] = total[outputs * inputs + k] / n;
  }
  return result;
}

std::vector<double> Linspace(double low, double high, size_t points) {
  std::vector<double> x(points, low);
  if (points < 2) return x;
  const auto intervals = static_cast<double>(points - 1);
  const double delta = high - low, step = delta / intervals;
  for (size_t k = 0; k < points; ++k) {
    const auto position = static_cast<double>(k);
    x[k] = (step == 0.0 ? position / intervals * delta : position * step) + low;
  }
  x.back() = high;
  return x;
}

double Quantile(const std::vector<double>& sorted, double q) {
  const size_t n = sorted.size();
  const double index = static_cast<double>(n - 1) * q;
  const double below = std::floor(index);
  size_t previous = static_cast<size_t>(below), next = previous + 1;
  if (index >= static_cast<double>(n - 1)) previous = next = n - 1;
  if (index < 0.0) previous = next = 0;
  const double a = sorted[previous], b = sorted[next], t = index - below;
  // The two-sided form of the interpolation, exact at both ends.
  const double difference = b - a;
  return t >= 0.5 ? b - difference * (1.0 - t) : a + difference * t;
}

Profile ProfileOf(const DenseModel& model, DataView data, size_t points, const RunPieces& run) {
  CheckData(model, data);
  if (points < 2) throw std::invalid_argument("a profile needs at least two points");
  const size_t inputs = model.inputs(), outputs = model.outputs(), groups = kProfileQuantiles.size();
  Profile profile{inputs, outputs, points, std::vector<double>(inputs * groups), std::vector<double>(inputs * points),
                  std::vector<double>(inputs * groups * outputs * points)};
  RunGuarded(run, inputs, [&](size_t i) {
    std::vector<double> column(data.rows);
    for (size_t r = 0; r < data.rows; ++r) column[r] = data.Row(r)[i];
    std::sort(column.begin(), column.end());
    for (size_t g = 0; g < groups; ++g) profile.quantiles[i * groups + g] = Quantile(column, kProfileQuantiles[g]);
    const std::vector<double> x = Linspace(column.front(), column.back(), points);
    std::copy(x.begin(), x.end(), profile.x.begin() + static_cast<std::ptrdiff_t>(i * points));
  });
  RunGuarded(run, inputs, [&](size_t i) {
    const auto s = static_cast<Eigen::Index>(points);
    Matrix sweep(static_cast<Eigen::Index>(groups) * s, static_cast<Eigen::Index>(inputs));
    for (size_t g = 0; g < groups; ++g) {
      for (size_t j = 0; j < inputs; ++j) {
        sweep.block(static_cast<Eigen::Index>(g) * s, static_cast<Eigen::Index>(j), s, 1)
            .setConstant(profile.quantiles[j * groups + g]);
      }
      for (Eigen::Index k = 0; k < s; ++k) {
        sweep(static_cast<Eigen::Index>(g) * s + k, static_cast<Eigen::Index>(i)) =
            profile.x[i * points + static_cast<size_t>(k)];
      }
    }
    passes::Workspace work;
    passes::Forward(model, sweep, work, false);
    const Matrix& y = work.values.back();
    for (size_t g = 0; g < groups; ++g) {
      for (size_t o = 0; o < outputs; ++o) {
        for (size_t k = 0; k < points; ++k) {
          profile.value[((i * groups + g) * outputs + o) * points + k] =
              y(static_cast<Eigen::Index>(g * points + k), static_cast<Eigen::Index>(o));
        }
      }
    }
  });
  return profile;
}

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
  constexpr size_t kPermutationBytes = size_t{16} << 20, kMostTasksAtOnce = 64;
  const size_t group = std::clamp<size_t>(kPermutationBytes / (rows * sizeof(size_t)), 1, kMostTasksAtOnce);
  std::vector<double> scores(tasks.size());
  std::vector<std::vector<size_t>> orders(group);
  std::vector<double> partials(group * blocks * width);
  const auto unitCount = static_cast<Eigen::Index>(units);
  for (size_t start = 0; start < tasks.size(); start += group) {
    const size_t count = std::min(group, tasks.size() - start);
    RunGuarded(run, count, [&](size_t t) {
      const Task& task = tasks[start + t];
      orders[t] = task.permuted ? PermutationOf(seed, task.repeat, task.input, rows) : std::vector<size_t>{};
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

Agreement AgreementOf(const std::vector<RankedMeasure>& measures, size_t outputs) {
  Agreement agreement;
  std::vector<MeasureTable> tables;
  for (const RankedMeasure& measure : measures) {
    agreement.measures.push_back(measure.name);
    if (measure.values.rows != 1 && measure.values.rows != outputs) {
      throw std::invalid_argument(measure.name + " has another number of outputs");
    }
    MeasureTable table = Table(outputs, measure.values.columns);
    for (size_t o = 0; o < outputs; ++o) {
      const size_t from = measure.values.rows == 1 ? 0 : o;
      for (size_t i = 0; i < table.columns; ++i) {
        const double value = measure.values(from, i);
        table(o, i) = measure.byMagnitude ? std::abs(value) : value;
      }
    }
    tables.push_back(std::move(table));
  }
  if (measures.empty()) {
    agreement.kendallW.assign(outputs, std::nullopt);
    return agreement;
  }
  native::TrainingSummary summary = native::SummaryOf(tables);
  agreement.meanRank = std::move(summary.meanRank);
  agreement.kendallW = std::move(summary.concordance);
  return agreement;
}

}  // namespace rlx::data_measures
