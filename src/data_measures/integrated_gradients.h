#pragma once
// Integrated gradients. They take the model, the data's used columns (rows × the model's inputs)
// and a RunPieces that shares the blocks of rows out; they do not depend on the number of
// threads. std::invalid_argument for data of another width, a model that does not chain or a
// baseline of another width; std::bad_alloc when memory runs out. Tables are (output, input).
#include <cstddef>
#include <vector>

#include "data_measures/dense_model.h"
#include "native/measures.h"

namespace rlx::data_measures {

using native::MeasureTable;

// The column means of the data, in block order (a baseline for integrated gradients).
std::vector<double> ColumnMeans(DataView data, const RunPieces& run = RunInTurn);

// Integrated gradients by the trapezoid rule with `steps` intervals from `baseline` (one value
// per input) to each row: meanAbs and mean over the rows of IG_o,i, and per output the largest
// over the rows of |Σ_i IG_o,i − (y_o(x) − y_o(baseline))|.
struct IntegratedGradients {
  MeasureTable meanAbs, mean;
  std::vector<double> completenessGap;
};
IntegratedGradients IntegratedGradientsOf(const DenseModel& model, DataView data, const std::vector<double>& baseline,
                                          size_t steps, const RunPieces& run = RunInTurn);

}  // namespace rlx::data_measures
