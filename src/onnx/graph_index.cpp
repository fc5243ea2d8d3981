#include "onnx/graph_index.h"

#include "native/network.h"
#include "onnx/quoted.h"
#include "onnx/weight_tensor.h"

namespace rlx::onnx {
namespace {

bool IsDenseLayer(const proto::NodeProto& node) { return IsStandardOperator(node, "Gemm") || IsStandardOperator(node, "MatMul"); }

[[noreturn]] void RefuseTwice(const std::string& tensor, const std::string& how) {
  throw native::ReadFailure("tensor " + Quoted(tensor) + " is defined twice: " + how);
}

proto::TensorProto* ConstantValue(proto::NodeProto& node) {
  for (proto::AttributeProto& attribute : *node.mutable_attribute()) {
    if (attribute.name() == "value" && attribute.has_t()) return attribute.mutable_t();
  }
  return nullptr;
}

}  // namespace

bool IsStandardOperator(const proto::NodeProto& node, const char* op) {
  return (node.domain().empty() || node.domain() == "ai.onnx") && node.op_type() == op;
}

std::string OperatorText(const proto::NodeProto& node) {
  return Printable(node.domain().empty() || node.domain() == "ai.onnx" ? node.op_type() : node.domain() + "." + node.op_type());
}

std::string NodeText(const proto::NodeProto& node) {
  if (!node.name().empty()) return "node " + Quoted(node.name()) + " (" + OperatorText(node) + ")";
  if (node.output_size() > 0) return "the " + OperatorText(node) + " node giving " + Quoted(node.output(0));
  return "a " + OperatorText(node) + " node";
}

GraphIndex::GraphIndex(proto::GraphProto& graph) {
  for (proto::TensorProto& tensor : *graph.mutable_initializer()) {
    if (!initializers_.emplace(tensor.name(), &tensor).second) RefuseTwice(tensor.name(), "by two initializers");
    CheckOneStorage(tensor);
  }
  std::vector<std::string> denseOperands;
  for (proto::NodeProto& node : *graph.mutable_node()) {
    ++visits_;
    for (const std::string& output : node.output()) {
      if (output.empty()) continue;  // an optional output left out
      if (initializers_.count(output) != 0) RefuseTwice(output, "as an initializer and by " + NodeText(node));
      const auto [producer, first] = producers_.emplace(output, &node);
      if (!first) RefuseTwice(output, "by " + NodeText(*producer->second) + " and by " + NodeText(node));
    }
    if (IsStandardOperator(node, "Constant") && node.output_size() > 0) {
      constantNodes_.emplace(node.output(0), &node);
      if (const proto::TensorProto* value = ConstantValue(node)) CheckOneStorage(*value);
    }
    const bool shapeOnly = IsStandardOperator(node, "Shape") || IsStandardOperator(node, "Size");
    for (const std::string& input : node.input()) {
      if (input.empty()) continue;  // an optional operand left out
      if (IsDenseLayer(node)) denseOperands.push_back(input);
      if (shapeOnly) continue;
      std::vector<proto::NodeProto*>& readers = readers_[input];
      if (readers.empty() || readers.back() != &node) readers.push_back(&node);
    }
  }
  leadsToDenseLayer_ = LeadingTo(std::move(denseOperands));
  std::vector<std::string> outputs;
  for (const proto::ValueInfoProto& output : graph.output()) outputs.push_back(output.name());
  reachesOutput_ = LeadingTo(std::move(outputs));
}

std::unordered_set<std::string> GraphIndex::LeadingTo(std::vector<std::string> targets) {
  std::unordered_set<std::string> found(targets.begin(), targets.end());
  std::unordered_set<const proto::NodeProto*> done;
  while (!targets.empty()) {
    const std::string tensor = std::move(targets.back());
    targets.pop_back();
    const auto producer = producers_.find(tensor);
    if (producer == producers_.end() || !done.insert(producer->second).second) continue;
    ++visits_;
    for (const std::string& input : producer->second->input()) {
      if (!input.empty() && found.insert(input).second) targets.push_back(input);
    }
  }
  return found;
}

const std::vector<proto::NodeProto*>& GraphIndex::ValueReaders(const std::string& tensor) const {
  static const std::vector<proto::NodeProto*> none;
  const auto found = readers_.find(tensor);
  if (found == readers_.end()) return none;
  visits_ += found->second.size();
  return found->second;
}

bool GraphIndex::IsConstant(const std::string& tensor) const {
  return initializers_.count(tensor) != 0 || constantNodes_.count(tensor) != 0;
}

proto::TensorProto* GraphIndex::ConstantTensor(const std::string& tensor) const {
  if (const auto found = initializers_.find(tensor); found != initializers_.end()) return found->second;
  const auto node = constantNodes_.find(tensor);
  if (node == constantNodes_.end()) return nullptr;
  proto::TensorProto* value = ConstantValue(*node->second);
  if (value != nullptr && value->name().empty()) value->set_name(tensor);
  return value;
}

}  // namespace rlx::onnx
