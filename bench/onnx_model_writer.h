#pragma once
// Writes the benchmarks' ONNX models as PyTorch exports a stack of linear layers: Gemm with
// transB = 1 and a bias, Relu between, float32 weights in raw_data (pseudo-random, in [-1, 1)).
#include <fcntl.h>
#include <onnx/onnx_pb.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

inline void AddFloatTensor(onnx::GraphProto& graph, const std::string& name, std::vector<int64_t> dims, uint32_t seed) {
  onnx::TensorProto& tensor = *graph.add_initializer();
  tensor.set_name(name);
  tensor.set_data_type(onnx::TensorProto::FLOAT);
  size_t count = 1;
  for (int64_t dim : dims) {
    tensor.add_dims(dim);
    count *= static_cast<size_t>(dim);
  }
  std::string& raw = *tensor.mutable_raw_data();
  raw.resize(count * sizeof(float));
  uint32_t state = seed;
  for (size_t k = 0; k < count; ++k) {
    state = state * 1664525u + 1013904223u;
    // The upper 24 bits fit a float exactly; dividing by 2^23 gives [0, 2), so 0 becomes -1 and
    // the largest, 16777215, ends just below 1.
    const float value = static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
    std::memcpy(raw.data() + k * sizeof value, &value, sizeof value);
  }
}

// sizes: units per layer, the inputs first; `activations` Relu nodes between two layers. False
// when the file cannot be written.
inline bool WriteDenseModel(const std::string& path, const std::vector<int64_t>& sizes, int activations = 1) {
  onnx::ModelProto model;
  model.set_ir_version(7);
  model.add_opset_import()->set_version(13);
  onnx::GraphProto& graph = *model.mutable_graph();
  graph.add_input()->set_name("x");
  std::string current = "x";
  for (size_t k = 0; k + 1 < sizes.size(); ++k) {
    const std::string weight = "W" + std::to_string(k), bias = "b" + std::to_string(k);
    AddFloatTensor(graph, weight, {sizes[k + 1], sizes[k]}, static_cast<uint32_t>(k + 1));
    AddFloatTensor(graph, bias, {sizes[k + 1]}, static_cast<uint32_t>(k + 100));
    onnx::NodeProto& gemm = *graph.add_node();
    gemm.set_op_type("Gemm");
    gemm.add_input(current);
    gemm.add_input(weight);
    gemm.add_input(bias);
    onnx::AttributeProto& transB = *gemm.add_attribute();
    transB.set_name("transB");
    transB.set_type(onnx::AttributeProto::INT);
    transB.set_i(1);
    const bool last = k + 2 == sizes.size();
    gemm.add_output(last ? "y" : "g" + std::to_string(k));
    current = gemm.output(0);
    for (int a = 0; !last && a < activations; ++a) {
      onnx::NodeProto& relu = *graph.add_node();
      relu.set_op_type("Relu");
      relu.add_input(current);
      relu.add_output("h" + std::to_string(k) + (a == 0 ? "" : "_" + std::to_string(a)));
      current = relu.output(0);
    }
  }
  graph.add_output()->set_name("y");
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool written = model.SerializeToFileDescriptor(fd);
  return close(fd) == 0 && written;
}
