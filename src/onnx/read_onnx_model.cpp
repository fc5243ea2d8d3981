#include "onnx/read_onnx_model.h"

#include <filesystem>
#include <map>
#include <unordered_map>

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
      throw native::ReadFailure(NodeText(*layer.node) + " takes " + std::to_string(shape.columns) + " values, but the layer before it gives " +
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

// The storage made ready for each initializer's doubles, by the initializer; none for a
// Constant's tensor. Looked up by the tensor, so that a model of many layers is not searched
// once for each.
std::unordered_map<const proto::TensorProto*, std::vector<double>> RoomByTensor(ParsedModel& parsed, proto::GraphProto& graph) {
  std::unordered_map<const proto::TensorProto*, std::vector<double>> rooms;
  for (auto& [index, room] : parsed.roomForDoubles) {
    if (index < graph.initializer_size()) rooms.emplace(&graph.initializer(index), std::move(room));
  }
  parsed.roomForDoubles.clear();
  return rooms;
}

// The room for the tensor's doubles, once.
std::vector<double> TakeRoom(std::unordered_map<const proto::TensorProto*, std::vector<double>>& rooms, const proto::TensorProto* weight) {
  const auto room = rooms.find(weight);
  if (room == rooms.end()) return {};
  std::vector<double> taken = std::move(room->second);
  rooms.erase(room);
  return taken;
}

// Each layer's biases (zeros where it has none) and activation, or, when the measures from data
// cannot run them, why: a bias the weight measures do not read is no reason to refuse the model.
void ReadBiasesAndActivations(const DensePath& path, native::Network& network, const TensorSource& source) {
  network.unrunnable = path.unrunnable;
  for (size_t k = 0; k < path.layers.size() && network.unrunnable.empty(); ++k) {
    const DenseLayer& layer = path.layers[k];
    const size_t units = network.sizes[k + 1];
    network.activations.push_back(layer.activation);
    if (layer.bias == nullptr) {
      if (layer.biasNode != nullptr) network.unrunnable = NodeText(*layer.biasNode) + " takes its bias from a Constant node that holds no tensor";
      network.biases.emplace_back(units, 0.0);
      continue;
    }
    try {
      network.biases.push_back(ReadBiases(*layer.bias, units, layer.biasScale, source));
    } catch (const native::NotEnoughMemory&) {
      throw;
    } catch (const native::ReadFailure& failure) {
      network.unrunnable = NodeText(*layer.biasNode) + ": " + failure.what();
    }
  }
  if (!network.unrunnable.empty()) {
    network.biases.clear();
    network.activations.clear();
  }
}

}  // namespace

native::Network ReadOnnxModel(const std::string& file) {
  ParsedModel parsed = ParseModelFile(file);
  proto::GraphProto& graph = *parsed.model.mutable_graph();
  if (graph.node_size() == 0) throw NotAModel("not an ONNX model: its graph holds no node");
  const GraphIndex index(graph);
  DensePath path = FindDensePath(graph, index);
  const std::vector<DenseLayer>& dense = path.layers;
  native::Network network;
  network.sizes = LayerSizes(dense);
  const TensorSource source{ModelFolder(file), parsed.fileBytes};
  // Before the weights, whose tensors' data goes once read, and which a bias may share.
  ReadBiasesAndActivations(path, network, source);
  // Each tensor's own copy of its data goes once its last layer has it: a large model is not
  // held twice.
  std::map<const proto::TensorProto*, size_t> usesLeft;
  for (const DenseLayer& layer : dense) ++usesLeft[layer.weight];
  auto rooms = RoomByTensor(parsed, graph);
  for (const DenseLayer& layer : dense) {
    network.layers.push_back(ReadWeights(*layer.weight, layer.layout, source, TakeRoom(rooms, layer.weight)));
    if (--usesLeft[layer.weight] == 0) std::string().swap(*layer.weight->mutable_raw_data());
  }
  return network;
}

}  // namespace rlx::onnx
