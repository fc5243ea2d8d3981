#include "onnx/read_onnx_model.h"

#include <filesystem>
#include <map>

#include "onnx/dense_path.h"
#include "onnx/graph_index.h"
#include "onnx/model_file.h"
#include "onnx/weight_tensor.h"

namespace rlx::onnx {
namespace {

// Checked before any weight is read, so that a model whose layers do not chain is refused at
// once, however large.
std::vector<size_t> LayerSizes(const std::vector<DenseLayer>& path) {
  std::vector<size_t> sizes;
  for (const DenseLayer& layer : path) {
    const MatrixShape shape = WeightShape(*layer.weight, layer.layout);
    if (sizes.empty()) sizes.push_back(shape.columns);
    if (shape.columns != sizes.back()) {
      throw network::ReadFailure(NodeText(*layer.node) + " takes " + std::to_string(shape.columns) + " values, but the layer before it gives " +
                                 std::to_string(sizes.back()));
    }
    sizes.push_back(shape.rows);
  }
  return sizes;
}

std::string ModelFolder(const std::string& path) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  return folder.empty() ? std::string(".") : folder.string();
}

}  // namespace

network::Network ReadOnnxModel(const std::string& path) {
  proto::ModelProto model = ParseModelFile(path);
  proto::GraphProto& graph = *model.mutable_graph();
  if (graph.node_size() == 0) throw NotAModel("not an ONNX model: its graph holds no node");
  const GraphIndex index(graph);
  const std::vector<DenseLayer> dense = FindDensePath(graph, index);
  network::Network network;
  network.sizes = LayerSizes(dense);
  // Each tensor's own copy of its data goes once its last layer has it: a large model is not
  // held twice.
  std::map<const proto::TensorProto*, size_t> usesLeft;
  for (const DenseLayer& layer : dense) ++usesLeft[layer.weight];
  for (const DenseLayer& layer : dense) {
    network.layers.push_back(ReadWeights(*layer.weight, layer.layout, ModelFolder(path)));
    if (--usesLeft[layer.weight] == 0) std::string().swap(*layer.weight->mutable_raw_data());
  }
  return network;
}

}  // namespace rlx::onnx
