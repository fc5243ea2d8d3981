#pragma once
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "onnx/proto.h"

namespace rlx::onnx {

// Who reads which tensor in a graph, and which tensors are constants, for following a chain of
// nodes forwards from the input. The graph must outlive it.
class GraphIndex {
 public:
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
  bool LeadsToDenseLayer(const std::string& tensor) const;
  // Whether the tensor is one of the graph's outputs or leads to one.
  bool ReachesOutput(const std::string& tensor) const;

 private:
  enum class Sought { kDenseLayer, kOutput };
  // Whether what is sought is among what follows from the tensor (itself included).
  bool Search(const std::string& tensor, Sought sought) const;

  std::unordered_map<std::string, proto::TensorProto*> initializers_;
  std::unordered_map<std::string, proto::NodeProto*> constantNodes_;
  std::unordered_map<std::string, std::vector<proto::NodeProto*>> readers_;
  std::unordered_map<std::string, std::vector<proto::NodeProto*>> allReaders_;
  std::unordered_set<std::string> outputs_;
};

// The operator as a message names it: its domain in front when it is not the standard one.
std::string OperatorText(const proto::NodeProto& node);
bool IsStandardOperator(const proto::NodeProto& node, const char* op);

}  // namespace rlx::onnx
