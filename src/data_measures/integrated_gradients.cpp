#include "data_measures/integrated_gradients.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "data_measures/blocks.h"
#include "data_measures/passes.h"

namespace rlx::data_measures {

using blocks::Block;
using blocks::BlockOf;
using blocks::CheckData;
using blocks::SumOfBlocks;
using blocks::Table;
using passes::Matrix;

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

}  // namespace rlx::data_measures
