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

// What a layer does to its weighted sums. Softmax is taken over the units of its layer; the
// others unit by unit. Softplus is log(1 + e^x).
enum class Activation { kIdentity, kLogistic, kTanh, kRelu, kSoftmax, kLeakyRelu, kElu, kSoftplus };
struct ActivationFunction {
  Activation kind = Activation::kIdentity;
  double alpha = 0.0;  // the slope below 0 of leaky relu, the scale of elu
};

// What every reader of a network file (weight text, ONNX, NumPy) returns, and all that the
// native evaluation needs: a chain of dense layers.
struct Network {
  // Units per layer, the inputs first and the outputs last; at least three (one hidden layer).
  std::vector<size_t> sizes;
  // layers[k] leads from layer k into layer k + 1: sizes[k + 1] rows of sizes[k] columns.
  std::vector<WeightMatrix> layers;
  // As they are shown: UTF-8, trailing blanks trimmed. Empty when the file has no names; else
  // one per input and one per output (an entry may be empty).
  std::vector<std::string> inputNames, outputNames;
  // biases[k]: the sizes[k + 1] biases of layer k + 1; empty when the file holds no biases at all
  // (weight text, an archive without 1-D arrays), else one vector per layer.
  std::vector<std::vector<double>> biases;
  // One per layer after the inputs (the hidden layers, then the output) when the file holds them
  // (an ONNX model); empty when it holds none (weight text, .npz).
  std::vector<ActivationFunction> activations;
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
