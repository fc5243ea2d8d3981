#include "onnx/graph_index.h"

#include <gtest/gtest.h>

#include "onnx/dense_path.h"

namespace rlx::onnx {
namespace {

void AddNode(proto::GraphProto& graph, const std::string& op, std::vector<std::string> inputs, const std::string& output) {
  proto::NodeProto& node = *graph.add_node();
  node.set_op_type(op);
  for (const std::string& input : inputs) node.add_input(input);
  node.add_output(output);
}

void AddWeight(proto::GraphProto& graph, const std::string& name) {
  proto::TensorProto& weight = *graph.add_initializer();
  weight.set_name(name);
  weight.set_data_type(proto::TensorProto::FLOAT);
  weight.add_dims(2);
  weight.add_dims(2);
}

// x -> Gemm -> `activations` Relu nodes -> Gemm -> y.
proto::GraphProto ActivationChain(int activations) {
  proto::GraphProto graph;
  graph.add_input()->set_name("x");
  graph.add_output()->set_name("y");
  AddWeight(graph, "W0");
  AddWeight(graph, "W1");
  AddNode(graph, "Gemm", {"x", "W0"}, "a0");
  for (int k = 0; k < activations; ++k) AddNode(graph, "Relu", {"a" + std::to_string(k)}, "a" + std::to_string(k + 1));
  AddNode(graph, "Gemm", {"a" + std::to_string(activations), "W1"}, "y");
  return graph;
}

// Each node is looked at a bounded number of times however long the chain: following it
// node by node must not search the rest of the graph again at every step.
TEST(GraphIndex, FollowsAnActivationChainLookingAtEachNodeAFewTimes) {
  for (const int activations : {0, 1, 100, 10000}) {
    SCOPED_TRACE(activations);
    proto::GraphProto graph = ActivationChain(activations);
    const GraphIndex index(graph);
    const DensePath path = FindDensePath(graph, index);
    EXPECT_EQ(path.layers.size(), 2u);
    EXPECT_LE(index.Visits(), 4u * static_cast<size_t>(graph.node_size()));
  }
}

TEST(GraphIndex, KnowsWhatLeadsToADenseLayerAndToAnOutput) {
  proto::GraphProto graph = ActivationChain(3);
  AddNode(graph, "Softmax", {"y"}, "p");  // after the last layer, leading to no output
  const GraphIndex index(graph);
  for (const char* tensor : {"x", "a0", "a2", "a3"}) {
    EXPECT_TRUE(index.LeadsToDenseLayer(tensor)) << tensor;
    EXPECT_TRUE(index.ReachesOutput(tensor)) << tensor;
  }
  EXPECT_FALSE(index.LeadsToDenseLayer("y"));
  EXPECT_TRUE(index.ReachesOutput("y"));
  EXPECT_FALSE(index.ReachesOutput("p"));
}

}  // namespace
}  // namespace rlx::onnx
