#pragma once
#include <cstddef>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "onnx/proto.h"

namespace rlx::onnx {

// Who reads which tensor in a graph, and which tensors are constants, for following a chain of
// nodes forwards from the input. Built in a few passes over the graph, each node looked at once
// in each, so that following a chain of any length stays linear. The graph must outlive it.
class GraphIndex {
 public:
  // Throws native::ReadFailure naming the tensor when the graph defines a name twice (two
  // initializers, two node outputs, or a node output and an initializer; a graph input may share
  // an initializer's name) or a constant tensor holds its values twice.
  explicit GraphIndex(proto::GraphProto& graph);

  // The nodes that read the tensor's values, each once, in the graph's order. Shape and Size
  // nodes only read its shape (a Reshape's target, say) and are left out.
  const std::vector<proto::NodeProto*>& ValueReaders(const std::string& tensor) const;
  bool IsConstant(const std::string& tensor) const;
  // The constant tensor of that name (an initializer, or a Constant node's value); null when it
  // is none.
  proto::TensorProto* ConstantTensor(const std::string& tensor) const;
  bool IsInitializer(const std::string& tensor) const { return initializers_.count(tensor) != 0; }
  // Whether a Gemm or MatMul node is among what follows from the tensor.
  bool LeadsToDenseLayer(const std::string& tensor) const { return leadsToDenseLayer_.count(tensor) != 0; }
  // Whether the tensor is one of the graph's outputs or leads to one.
  bool ReachesOutput(const std::string& tensor) const { return reachesOutput_.count(tensor) != 0; }

  // How many times a node has been looked at, building the index and answering ValueReaders.
  size_t Visits() const { return visits_; }

 private:
  // The tensors from which one of `targets` can be reached through the nodes, targets included.
  std::unordered_set<std::string> LeadingTo(std::vector<std::string> targets);

  std::unordered_map<std::string, proto::TensorProto*> initializers_;
  std::unordered_map<std::string, proto::NodeProto*> constantNodes_;
  std::unordered_map<std::string, proto::NodeProto*> producers_;
  std::unordered_map<std::string, std::vector<proto::NodeProto*>> readers_;
  std::unordered_set<std::string> leadsToDenseLayer_, reachesOutput_;
  mutable size_t visits_ = 0;
};

// The operator as a message names it: its domain in front when it is not the standard one.
std::string OperatorText(const proto::NodeProto& node);
bool IsStandardOperator(const proto::NodeProto& node, const char* op);

// "node 'fc1' (Gemm)"; a node without a name is named by its first output.
std::string NodeText(const proto::NodeProto& node);

}  // namespace rlx::onnx
