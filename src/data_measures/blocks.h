#pragma once
// What the measures share inside the library: the blocks of rows they share out, the check of the
// data against the model, and the sums of the blocks in their order.
#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

#include "data_measures/dense_model.h"
#include "native/measures.h"

namespace rlx::data_measures::blocks {

struct Block {
  size_t first, count;
};

inline Block BlockOf(size_t block, size_t rows) {
  const size_t first = block * kRowsPerBlock;
  return {first, std::min(kRowsPerBlock, rows - first)};
}

inline void CheckData(const DenseModel& model, DataView data) {
  CheckModel(model);
  if (data.columns != model.inputs()) {
    throw std::invalid_argument("the data have " + std::to_string(data.columns) + " columns for " +
                                std::to_string(model.inputs()) + " inputs");
  }
  if (data.rows == 0) throw std::invalid_argument("the data have no rows");
}

inline native::MeasureTable Table(size_t rows, size_t columns) {
  return {rows, columns, std::vector<double>(rows * columns, 0.0)};
}

// Each block's `width` sums into partials[block], then the blocks added in their order.
inline std::vector<double> SumOfBlocks(const std::vector<double>& partials, size_t width) {
  std::vector<double> total(width, 0.0);
  for (size_t start = 0; start < partials.size(); start += width) {
    for (size_t k = 0; k < width; ++k) total[k] += partials[start + k];
  }
  return total;
}

}  // namespace rlx::data_measures::blocks
