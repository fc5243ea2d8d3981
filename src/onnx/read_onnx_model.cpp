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

// The storage made ready for the initializer's doubles, once; none for a Constant's tensor.
std::vector<double> TakeRoom(ParsedModel& parsed, proto::GraphProto& graph, const proto::TensorProto* weight) {
  for (int k = 0; k < graph.initializer_size(); ++k) {
    if (&graph.initializer(k) != weight) continue;
    const auto room = parsed.roomForDoubles.find(k);
    if (room == parsed.roomForDoubles.end()) return {};
    std::vector<double> taken = std::move(room->second);
    parsed.roomForDoubles.erase(room);
    return taken;
  }
  return {};
}

}  // namespace

network::Network ReadOnnxModel(const std::string& path) {
  ParsedModel parsed = ParseModelFile(path);
  proto::GraphProto& graph = *parsed.model.mutable_graph();
  if (graph.node_size() == 0) throw NotAModel("not an ONNX model: its graph holds no node");
  const GraphIndex index(graph);
  const std::vector<DenseLayer> dense = FindDensePath(graph, index);
  network::Network network;
  network.sizes = LayerSizes(dense);
  // Each tensor's own copy of its data goes once its last layer has it: a large model is not
  // held twice.
  std::map<const proto::TensorProto*, size_t> usesLeft;
  for (const DenseLayer& layer : dense) ++usesLeft[layer.weight];
  const TensorSource source{ModelFolder(path), parsed.fileBytes};
  for (const DenseLayer& layer : dense) {
    network.layers.push_back(ReadWeights(*layer.weight, layer.layout, source, TakeRoom(parsed, graph, layer.weight)));
    if (--usesLeft[layer.weight] == 0) std::string().swap(*layer.weight->mutable_raw_data());
  }
  return network;
}

}  // namespace rlx::onnx
