#pragma once
#include <string>
#include <vector>

#include "onnx/graph_index.h"
#include "onnx/proto.h"
#include "onnx/weight_tensor.h"

namespace rlx::onnx {

struct DenseLayer {
  const proto::NodeProto* node = nullptr;  // the Gemm or MatMul
  proto::TensorProto* weight = nullptr;
  WeightLayout layout;
  // Its biases: Gemm's C, or the constant the Add after the MatMul adds, and the node that adds
  // them; null for none.
  const proto::NodeProto* biasNode = nullptr;
  proto::TensorProto* bias = nullptr;
  double biasScale = 1.0;  // Gemm's beta
  native::ActivationFunction activation;  // what follows the layer, up to the next one
};

struct DensePath {
  std::vector<DenseLayer> layers;
  // Why the measures from data cannot run the path (as native::Network's), empty when they can.
  std::string unrunnable;
};

// The dense layers on the one path from the graph's one input, in order: through activations,
// Flatten or Reshape before the first dense layer, up to where nothing that follows leads to
// another dense layer, with the activation that follows each. Throws native::ReadFailure naming
// the first node that is on the path but cannot be evaluated; a node the weight measures pass
// over but the measures from data cannot run (an activation they do not evaluate) is named in
// `unrunnable` instead.
DensePath FindDensePath(proto::GraphProto& graph, const GraphIndex& index);

}  // namespace rlx::onnx
