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
};

// The dense layers on the one path from the graph's one input, in order: through activations,
// Flatten or Reshape before the first dense layer, up to where nothing that follows leads to
// another dense layer. Throws native::ReadFailure naming the first node that is on the path
// but cannot be evaluated.
std::vector<DenseLayer> FindDensePath(proto::GraphProto& graph, const GraphIndex& index);

}  // namespace rlx::onnx
