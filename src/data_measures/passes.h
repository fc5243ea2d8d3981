#pragma once
// The forward and backward passes over a block of rows, inside the library only: it is the one
// place that includes Eigen.
#include <Eigen/Core>
#include <cstddef>
#include <functional>
#include <vector>

#include "data_measures/dense_model.h"

namespace rlx::data_measures::passes {

using Matrix = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic>;
using RowMatrix = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;
using ConstRowMap = Eigen::Map<const RowMatrix>;

// Gives m the shape rows × cols, its storage given back first when the size changes: a matrix
// that Eigen resizes in place keeps the storage it freed when the new allocation fails, and frees
// it again when destroyed.
inline void Shape(Matrix& m, Eigen::Index rows, Eigen::Index cols) {
  if (m.size() != rows * cols) Matrix().swap(m);
  m.resize(rows, cols);
}

inline ConstRowMap WeightsOf(const Layer& layer) {
  return ConstRowMap(layer.weights.values.data(), static_cast<Eigen::Index>(layer.weights.rows),
                     static_cast<Eigen::Index>(layer.weights.columns));
}

inline ConstRowMap RowsOf(DataView data, size_t first, size_t count) {
  return ConstRowMap(data.Row(first), static_cast<Eigen::Index>(count), static_cast<Eigen::Index>(data.columns));
}

// What one block's passes keep: each layer's values (values[0] the inputs) and slopes f'(z)
// (slopes[0] unused, and unused for softmax), and the Jacobian of the outputs by the inputs,
// the rows of output o at o × rows.
struct Workspace {
  std::vector<Matrix> values, slopes;
  Matrix backward, product, jacobian;
  Eigen::Index rows = 0;
};

// The layers' values for the block `inputs` (rows × inputs). With slopes, what Backward needs.
void Forward(const DenseModel& model, const Eigen::Ref<const Matrix>& inputs, Workspace& work, bool slopes);

// Continues the forward pass from the weighted sums of the first layer (rows × its units).
void ForwardFromFirstSums(const DenseModel& model, Matrix& firstSums, Workspace& work);

// The Jacobian of the last forward pass (taken with slopes).
void Backward(const DenseModel& model, Workspace& work);

inline size_t BlocksOf(size_t rows) { return (rows + kRowsPerBlock - 1) / kRowsPerBlock; }

}  // namespace rlx::data_measures::passes
