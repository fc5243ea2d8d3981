// Models large enough that their raw data gets its room before the parse and their matrices are
// filled by several threads: every weight lands where it belongs, in both layouts.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "onnx/proto.h"
#include "onnx/read_onnx_model.h"

namespace rlx::onnx {
namespace {

// Exact in float, and different for every (to, from) pair of the sizes used here.
double Weight(size_t to, size_t from) { return static_cast<double>((to * 2053 + from) % 4099) / 8.0 - 256.0; }

void AddWeights(proto::GraphProto& graph, const std::string& name, size_t to, size_t from, bool rowsAreOutputs) {
  proto::TensorProto& tensor = *graph.add_initializer();
  tensor.set_name(name);
  tensor.set_data_type(proto::TensorProto::FLOAT);
  tensor.add_dims(static_cast<int64_t>(rowsAreOutputs ? to : from));
  tensor.add_dims(static_cast<int64_t>(rowsAreOutputs ? from : to));
  std::string& raw = *tensor.mutable_raw_data();
  raw.resize(to * from * sizeof(float));
  for (size_t t = 0; t < to; ++t) {
    for (size_t f = 0; f < from; ++f) {
      const auto value = static_cast<float>(Weight(t, f));
      const size_t at = rowsAreOutputs ? t * from + f : f * to + t;
      std::memcpy(raw.data() + at * sizeof value, &value, sizeof value);
    }
  }
}

void AddLayer(proto::GraphProto& graph, const std::string& from, const std::string& weight, const std::string& to, bool gemm) {
  proto::NodeProto& node = *graph.add_node();
  node.set_op_type(gemm ? "Gemm" : "MatMul");
  node.add_input(from);
  node.add_input(weight);
  node.add_output(to);
  if (gemm) {
    proto::AttributeProto& transB = *node.add_attribute();
    transB.set_name("transB");
    transB.set_type(proto::AttributeProto::INT);
    transB.set_i(1);
  }
}

// inputs -> hidden -> 3; a small initializer ahead of the large one, so that the room goes to
// the right one.
std::string WriteModel(const std::string& name, size_t inputs, size_t hidden, bool gemm) {
  proto::ModelProto model;
  model.set_ir_version(7);
  proto::GraphProto& graph = *model.mutable_graph();
  graph.add_input()->set_name("x");
  graph.add_output()->set_name("y");
  AddWeights(graph, "W1", 3, hidden, gemm);
  AddWeights(graph, "W0", hidden, inputs, gemm);
  AddLayer(graph, "x", "W0", "h", gemm);
  AddLayer(graph, "h", "W1", "y", gemm);
  const std::string path = (std::filesystem::temp_directory_path() / (name + std::to_string(getpid()) + ".onnx")).string();
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  EXPECT_TRUE(model.SerializeToFileDescriptor(fd));
  close(fd);
  return path;
}

class LargeModel : public testing::TestWithParam<bool> {};

TEST_P(LargeModel, EveryWeightInItsPlace) {
  const size_t inputs = 2500, hidden = 1700;  // 4.25 million weights: shared among threads
  const std::string path = WriteModel("rlx-large-", inputs, hidden, GetParam());
  const native::Network net = ReadOnnxModel(path);
  std::filesystem::remove(path);
  ASSERT_EQ(net.sizes, (std::vector<size_t>{inputs, hidden, 3}));
  size_t misplaced = 0;
  for (size_t k = 0; k < 2; ++k) {
    const native::WeightMatrix& layer = net.layers[k];
    for (size_t t = 0; t < layer.rows; ++t) {
      for (size_t f = 0; f < layer.columns; ++f) misplaced += layer(t, f) != Weight(t, f);
    }
  }
  EXPECT_EQ(misplaced, 0u);
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, LargeModel, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& test) { return test.param ? "GemmTransB" : "MatMul"; });

}  // namespace
}  // namespace rlx::onnx
