#pragma once
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace rlx::native {

// The weights from one layer into the next, as the weight file's blocks hold them: one row per
// unit of the next layer, one column per unit of the layer before. (to, from), counted from 0.
struct WeightMatrix {
  size_t rows = 0;     // units of the next layer
  size_t columns = 0;  // units of the layer before
  std::vector<double> values;  // row after row: values[to * columns + from]

  double operator()(size_t to, size_t from) const { return values[to * columns + from]; }
  double& operator()(size_t to, size_t from) { return values[to * columns + from]; }
};

// What every reader of a network file (weight text, ONNX, NumPy) returns, and all that the
// native evaluation needs: a chain of dense layers. Activations and biases are not kept: no
// measure here uses them.
struct Network {
  // Units per layer, the inputs first and the outputs last; at least three (one hidden layer).
  std::vector<size_t> sizes;
  // layers[k] leads from layer k into layer k + 1: sizes[k + 1] rows of sizes[k] columns.
  std::vector<WeightMatrix> layers;
  // As they are shown: UTF-8, trailing blanks trimmed. Empty when the file has no names; else
  // one per input and one per output (an entry may be empty).
  std::vector<std::string> inputNames, outputNames;
};

// A file that a reader cannot take as a network. The message names what was wrong and where
// (the line and column, the node, the array), without the file's name, which the caller adds.
class ReadFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What a file ends with when the allocator fails anywhere in its reading, measures or output.
inline constexpr const char* kNotEnoughMemory = "not enough memory for the network";

// A reader's failure for want of memory, with where it stood ("line L: not enough memory for the
// network"): a reading made only to diagnose or warn passes it on as std::bad_alloc.
class NotEnoughMemory : public ReadFailure {
 public:
  using ReadFailure::ReadFailure;
};

}  // namespace rlx::native
