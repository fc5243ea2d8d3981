#pragma once
// The mean gradient and the sensitivity of the outputs by the inputs. It takes the model, the
// data's used columns (rows × the model's inputs) and a RunPieces that shares the blocks of rows
// out; it does not depend on the number of threads. std::invalid_argument for data of another
// width or a model that does not chain; std::bad_alloc when memory runs out. Tables are
// (output, input).
#include "data_measures/dense_model.h"
#include "native/measures.h"

namespace rlx::data_measures {

using native::MeasureTable;

// gradient: the mean over the rows of dy_o/dx_i. sensitivity: per output, in percent,
// 100 × mean (dy_o/dx_i)² / Σ_i' mean (dy_o/dx_i')², 0 where the denominator is 0.
struct DerivativeMeasures {
  MeasureTable gradient, sensitivity;
};
DerivativeMeasures Derivatives(const DenseModel& model, DataView data, const RunPieces& run = RunInTurn);

}  // namespace rlx::data_measures
