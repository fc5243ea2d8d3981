/*
 * Indexes a graph once, by tensor name, and answers from those maps afterwards. The constructor
 * keeps pointers into the graph's own nodes and initializers, so adding or removing some later can
 * leave the index stale. ValueReaders serves single steps along a chain, while Search follows the
 * readers through to the end.
 */
#include "onnx/graph_index.h"

#include "onnx/quoted.h"

namespace rlx::onnx {

bool IsStandardOperator(const proto::NodeProto& node, const char* op) {
  return (node.domain().empty() || node.domain() == "ai.onnx") && node.op_type() == op;
}

std::string OperatorText(const proto::NodeProto& node) {
  return Printable(node.domain().empty() || node.domain() == "ai.onnx" ? node.op_type() : node.domain() + "." + node.op_type());
}

GraphIndex::GraphIndex(proto::GraphProto& graph) {
  for (proto::TensorProto& tensor : *graph.mutable_initializer()) initializers_.emplace(tensor.name(), &tensor);
  for (const proto::ValueInfoProto& output : graph.output()) outputs_.insert(output.name());
  for (proto::NodeProto& node : *graph.mutable_node()) {
    if (IsStandardOperator(node, "Constant") && node.output_size() > 0) constantNodes_.emplace(node.output(0), &node);
    const bool shapeOnly = IsStandardOperator(node, "Shape") || IsStandardOperator(node, "Size");
    for (const std::string& input : node.input()) {
      if (input.empty()) continue;  // an optional operand left out
      // Nodes are visited in order, so a node that reads the same tensor twice, as in Mul(x, x),
      // can only be the last one in the list; looking at back() is enough to keep each reader
      // once. Shape and Size enter allReaders_ alone.
      for (auto* readers : {&allReaders_[input], shapeOnly ? nullptr : &readers_[input]}) {
        if (readers != nullptr && (readers->empty() || readers->back() != &node)) readers->push_back(&node);
      }
    }
  }
}

const std::vector<proto::NodeProto*>& GraphIndex::ValueReaders(const std::string& tensor) const {
  static const std::vector<proto::NodeProto*> none;
  const auto found = readers_.find(tensor);
  return found == readers_.end() ? none : found->second;
}

bool GraphIndex::IsConstant(const std::string& tensor) const {
  return initializers_.count(tensor) != 0 || constantNodes_.count(tensor) != 0;
}

// Can be null although IsConstant is true: a Constant node may hold its value in another attribute
// than a tensor named "value".
proto::TensorProto* GraphIndex::ConstantTensor(const std::string& tensor) const {
  if (const auto found = initializers_.find(tensor); found != initializers_.end()) return found->second;
  const auto node = constantNodes_.find(tensor);
  if (node == constantNodes_.end()) return nullptr;
  for (proto::AttributeProto& attribute : *node->second->mutable_attribute()) {
    if (attribute.name() == "value" && attribute.has_t()) {
      proto::TensorProto* value = attribute.mutable_t();
      // Written into the caller's graph, so that messages quoting the tensor's name have one to
      // show.
      if (value->name().empty()) value->set_name(tensor);
      return value;
    }
  }
  return nullptr;
}

// Walks forwards with a stack, over allReaders_, so a path through a Shape node counts too. A name
// enters pending only when first seen, which ends the walk even on a cycle and visits branches
// that meet again once. Outputs are tested as a name is taken up, so the starting tensor itself
// can match.
bool GraphIndex::Search(const std::string& tensor, Sought sought) const {
  std::unordered_set<std::string> seen{tensor};
  std::vector<std::string> pending{tensor};
  while (!pending.empty()) {
    const std::string current = pending.back();
    pending.pop_back();
    if (sought == Sought::kOutput && outputs_.count(current) != 0) return true;
    const auto readers = allReaders_.find(current);
    if (readers == allReaders_.end()) continue;
    for (const proto::NodeProto* node : readers->second) {
      const bool dense = IsStandardOperator(*node, "Gemm") || IsStandardOperator(*node, "MatMul");
      if (sought == Sought::kDenseLayer && dense) return true;
      for (const std::string& output : node->output()) {
        if (seen.insert(output).second) pending.push_back(output);
      }
    }
  }
  return false;
}

bool GraphIndex::LeadsToDenseLayer(const std::string& tensor) const { return Search(tensor, Sought::kDenseLayer); }

bool GraphIndex::ReachesOutput(const std::string& tensor) const { return Search(tensor, Sought::kOutput); }

}  // namespace rlx::onnx
