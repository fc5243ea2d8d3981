#include "data_measures/derivatives.h"

#include "data_measures/blocks.h"
#include "data_measures/passes.h"

namespace rlx::data_measures {

using blocks::Block;
using blocks::BlockOf;
using blocks::CheckData;
using blocks::SumOfBlocks;
using blocks::Table;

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

}  // namespace rlx::data_measures
