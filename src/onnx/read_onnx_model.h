#pragma once
#include <string>

#include "native/network.h"

namespace rlx::onnx {

// A file that is no ONNX model at all (not protocol buffers, truncated, no graph), as against a
// model that rlx cannot evaluate: a reader that tries several kinds of file goes on after it.
class NotAModel : public native::ReadFailure {
 public:
  using native::ReadFailure::ReadFailure;
};

// The chain of dense layers of an ONNX model: from the graph's one input through Gemm, or
// MatMul and Add, layers with activations between them (and Flatten or Reshape right after the
// input), to the end of the last dense layer; what only leads on from there to other outputs
// (a label through ArgMax, ZipMap) is not looked at. Weights of float, double or float16, in the
// model or in external data files in its folder, widened exactly to double. Each layer's biases
// (Gemm's C times beta, or the Add's constant; zeros for none) and the activation after it (none
// between two layers is the identity), unless the measures from data cannot run them: then
// `unrunnable` says why, naming the node. The model names no inputs or outputs. Throws
// NotAModel, or native::ReadFailure with one line naming the node, its operator and what rlx
// evaluates.
native::Network ReadOnnxModel(const std::string& path);

}  // namespace rlx::onnx
