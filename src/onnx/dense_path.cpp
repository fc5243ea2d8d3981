#include "onnx/dense_path.h"

#include <cmath>
#include <optional>
#include <tuple>
#include <unordered_set>
#include <utility>

#include "native/network.h"
#include "onnx/quoted.h"

namespace rlx::onnx {
namespace {

const std::string kWhatRlxEvaluates =
    "rlx evaluates one chain of dense layers (Gemm, or MatMul and Add) from one input, with activations such as "
    "Relu, Sigmoid, Tanh or Softmax between them";

// kInputShape is kept apart from kActivation because reshaping is accepted only before the first
// dense layer.
enum class Step { kGemm, kMatMul, kActivation, kInputShape, kOther };

// What may stand between dense layers without changing which inputs reach which outputs.
const char* const kActivations[] = {"Relu",     "LeakyRelu", "Elu",      "Selu",       "Sigmoid",  "HardSigmoid", "Tanh",
                                    "Softplus", "Softsign",  "Softmax",  "LogSoftmax", "Identity", "Dropout",     "Cast"};

Step Classify(const proto::NodeProto& node) {
  if (IsStandardOperator(node, "Gemm")) return Step::kGemm;
  if (IsStandardOperator(node, "MatMul")) return Step::kMatMul;
  if (IsStandardOperator(node, "Flatten") || IsStandardOperator(node, "Reshape")) return Step::kInputShape;
  for (const char* op : kActivations) {
    if (IsStandardOperator(node, op)) return Step::kActivation;
  }
  // Whatever is not listed lands here, and NextNode refuses it if it stands on the path.
  return Step::kOther;
}

[[noreturn]] void Refuse(const proto::NodeProto& node, const std::string& what) {
  throw native::ReadFailure(NodeText(node) + " " + what + ": " + kWhatRlxEvaluates);
}

const proto::AttributeProto* Attribute(const proto::NodeProto& node, const char* name) {
  for (const proto::AttributeProto& attribute : node.attribute()) {
    if (attribute.name() == name) return &attribute;
  }
  // Null means the attribute is absent, and callers then apply the ONNX default.
  return nullptr;
}

std::string TheInput(const proto::GraphProto& graph, const GraphIndex& index) {
  std::vector<std::string> inputs;
  // Older models list their initializers among the inputs too.
  for (const proto::ValueInfoProto& input : graph.input()) {
    if (!index.IsInitializer(input.name())) inputs.push_back(input.name());
  }
  if (inputs.empty()) throw native::ReadFailure("the graph has no input: " + kWhatRlxEvaluates);
  if (inputs.size() > 1) {
    throw native::ReadFailure("input " + Quoted(inputs[1]) + " is a second input beside " + Quoted(inputs[0]) + ": " + kWhatRlxEvaluates);
  }
  return inputs[0];
}

proto::TensorProto* WeightOperand(const proto::NodeProto& node, const std::string& tensor, const GraphIndex& index) {
  // ONNX writes an omitted operand as an empty name, so the count alone does not show that one is
  // there. This check also makes the reads of input(0) and input(1) below valid.
  if (node.input_size() < 2 || node.input(1).empty()) Refuse(node, "has no second operand");
  if (node.input(0) != tensor) Refuse(node, "has its weight " + Quoted(node.input(0)) + " as first operand");
  // A product such as MatMul(x, x) gets past the check of the first operand, so it is caught here.
  if (node.input(1) == tensor) Refuse(node, "multiplies the path's values by themselves");
  proto::TensorProto* weight = index.ConstantTensor(node.input(1));
  if (weight == nullptr) Refuse(node, "takes its weight " + Quoted(node.input(1)) + " from another node, not from an initializer");
  return weight;
}

// A Gemm's alpha or beta (1 when left out), refused when it is not finite.
double FiniteFactor(const proto::NodeProto& node, const char* name) {
  const proto::AttributeProto* attribute = Attribute(node, name);
  const double factor = attribute != nullptr ? double{attribute->f()} : 1.0;
  if (!std::isfinite(factor)) {
    throw native::ReadFailure(NodeText(node) + " has " + name + " " + (std::isnan(factor) ? "nan" : factor > 0 ? "inf" : "-inf") +
                               ", which is not a finite number");
  }
  return factor;
}

DenseLayer GemmLayer(const proto::NodeProto& node, const std::string& tensor, const GraphIndex& index) {
  const proto::AttributeProto* transA = Attribute(node, "transA");
  if (transA != nullptr && transA->i() != 0) Refuse(node, "transposes its input (transA = 1)");
  DenseLayer layer;
  layer.node = &node;
  layer.weight = WeightOperand(node, tensor, index);
  // A bias computed from the path would be a second path.
  if (node.input_size() > 2 && !node.input(2).empty()) {
    if (!index.IsConstant(node.input(2))) Refuse(node, "takes its bias " + Quoted(node.input(2)) + " from another node (a second path)");
    layer.biasNode = &node;
    layer.bias = index.ConstantTensor(node.input(2));
  }
  const proto::AttributeProto* transB = Attribute(node, "transB");
  layer.layout.rowsAreOutputs = transB != nullptr && transB->i() != 0;
  layer.layout.scale = FiniteFactor(node, "alpha");
  layer.biasScale = FiniteFactor(node, "beta");
  return layer;
}

// A MatMul's layer ends after the Add of its bias, when one follows.
std::string MatMulLayerEnd(const proto::NodeProto& matMul, const GraphIndex& index, DenseLayer& layer) {
  const std::vector<proto::NodeProto*>& readers = index.ValueReaders(matMul.output(0));
  if (readers.size() != 1 || !IsStandardOperator(*readers[0], "Add")) return matMul.output(0);
  const proto::NodeProto& add = *readers[0];
  for (const std::string& operand : add.input()) {
    if (operand == matMul.output(0)) continue;
    if (!index.IsConstant(operand)) Refuse(add, "adds " + Quoted(operand) + " to " + NodeText(matMul) + " (a second path)");
    layer.biasNode = &add;
    layer.bias = index.ConstantTensor(operand);
  }
  if (add.input_size() != 2 || add.input(0) == add.input(1)) Refuse(add, "adds " + NodeText(matMul) + " to itself");
  if (add.output_size() == 0 || add.output(0).empty()) Refuse(add, "has no output");
  return add.output(0);
}

const char kActivationsRun[] = "Relu, Sigmoid, Tanh, Softmax, LeakyRelu, Elu, Softplus, Identity";

// An activation's factor (its default when left out); false when it is not finite.
bool ActivationFactor(const proto::NodeProto& node, const char* name, double byDefault, double& factor) {
  const proto::AttributeProto* attribute = Attribute(node, name);
  factor = attribute != nullptr ? double{attribute->f()} : byDefault;
  return std::isfinite(factor);
}

// The function an activation node computes, or why the measures from data cannot run it.
std::optional<native::ActivationFunction> ActivationOf(const proto::NodeProto& node, std::string& unrunnable) {
  using native::Activation;
  static const std::pair<const char*, Activation> kPlain[] = {{"Identity", Activation::kIdentity}, {"Relu", Activation::kRelu},
                                                               {"Sigmoid", Activation::kLogistic}, {"Tanh", Activation::kTanh},
                                                               {"Softplus", Activation::kSoftplus}};
  for (const auto& [op, kind] : kPlain) {
    if (IsStandardOperator(node, op)) return native::ActivationFunction{kind, 0.0};
  }
  if (IsStandardOperator(node, "Softmax")) {
    const proto::AttributeProto* axis = Attribute(node, "axis");
    if (axis == nullptr || axis->i() == 1 || axis->i() == -1) return native::ActivationFunction{Activation::kSoftmax, 0.0};
    unrunnable = NodeText(node) + " is taken over axis " + std::to_string(axis->i()) + ", not over its layer's units (the last axis)";
    return std::nullopt;
  }
  for (const auto& [op, kind, byDefault] : {std::tuple{"LeakyRelu", Activation::kLeakyRelu, 0.01}, std::tuple{"Elu", Activation::kElu, 1.0}}) {
    if (!IsStandardOperator(node, op)) continue;
    double alpha = 0.0;
    if (ActivationFactor(node, "alpha", byDefault, alpha)) return native::ActivationFunction{kind, alpha};
    unrunnable = NodeText(node) + " has an alpha that is not a finite number";
    return std::nullopt;
  }
  unrunnable = NodeText(node) + " is none of the activations the measures from data run (" + kActivationsRun + ")";
  return std::nullopt;
}

// What the path's activations give the measures from data: the one after each dense layer, and
// the first reason they cannot run the path.
class Activations {
 public:
  // An activation node met on the path, after `layers` dense layers.
  void Between(const proto::NodeProto& node, std::vector<DenseLayer>& layers) {
    std::string why;
    const std::optional<native::ActivationFunction> f = ActivationOf(node, why);
    if (!f) return Unrunnable(why);
    if (f->kind == native::Activation::kIdentity) return;
    if (layers.empty()) return Unrunnable(NodeText(node) + " stands on the inputs, before the first dense layer");
    if (last_ != nullptr && lastLayer_ == layers.size()) {
      return Unrunnable(NodeText(node) + " follows another activation, " + NodeText(*last_) + ": the measures from data take one after a layer");
    }
    layers.back().activation = *f;
    last_ = &node;
    lastLayer_ = layers.size();
  }

  // The output's activation: what reads the last layer's sums, up to the graph's output or to
  // what only leads on from the outputs (a label through ArgMax, ZipMap), which is not looked at.
  void AtTheEnd(std::string tensor, const proto::GraphProto& graph, const GraphIndex& index, std::vector<DenseLayer>& layers) {
    const auto isOutput = [&graph](const std::string& name) {
      for (const proto::ValueInfoProto& output : graph.output()) {
        if (output.name() == name) return true;
      }
      return false;
    };
    const proto::NodeProto* found = nullptr;
    std::unordered_set<std::string> visited;
    // A cycle (no valid model has one) ends the search as the outputs would.
    while (!isOutput(tensor) && visited.insert(tensor).second) {
      const std::vector<proto::NodeProto*>& readers = index.ValueReaders(tensor);
      if (readers.size() != 1 && found != nullptr) return;
      if (readers.size() != 1) {
        return Unrunnable(Quoted(tensor) + ", the sums of the last dense layer, goes to " + std::to_string(readers.size()) +
                          " nodes, not through one activation to the outputs");
      }
      const proto::NodeProto& node = *readers[0];
      const bool activation = Classify(node) == Step::kActivation;
      if (!activation && found != nullptr) return;
      if (!activation) {
        return Unrunnable(NodeText(node) + " takes the sums of the last dense layer, and is none of the activations the measures from data run (" +
                          kActivationsRun + ")");
      }
      if (!IsStandardOperator(node, "Identity")) {
        if (found != nullptr) {
          return Unrunnable(NodeText(node) + " follows another activation, " + NodeText(*found) + ": the measures from data take one after a layer");
        }
        std::string why;
        const std::optional<native::ActivationFunction> f = ActivationOf(node, why);
        if (!f) return Unrunnable(why);
        layers.back().activation = *f;
        found = &node;
      }
      if (node.output_size() == 0 || node.output(0).empty()) return;
      tensor = node.output(0);
    }
  }

  const std::string& Why() const { return unrunnable_; }

 private:
  void Unrunnable(const std::string& why) {
    if (unrunnable_.empty()) unrunnable_ = why;
  }

  const proto::NodeProto* last_ = nullptr;  // the last activation taken, after layer lastLayer_
  size_t lastLayer_ = 0;
  std::string unrunnable_;
};

// Of several nodes reading one tensor, the one named is one that does not continue the chain.
[[noreturn]] void RefuseBranch(const std::string& tensor, const std::vector<proto::NodeProto*>& readers) {
  // Needs at least two readers. If Relu and Concat read the tensor, Concat is named; if both are
  // Relu, the second one is.
  const proto::NodeProto* named = readers[1];
  for (const proto::NodeProto* reader : readers) {
    if (Classify(*reader) == Step::kOther) {
      named = reader;
      break;
    }
  }
  Refuse(*named, "reads " + Quoted(tensor) + ", which another node reads too (a branch or a skip connection)");
}

// The node that continues the path from the tensor; null where the path ends.
const proto::NodeProto* NextNode(const std::string& tensor, bool afterDenseLayer, const GraphIndex& index) {
  const std::vector<proto::NodeProto*>& readers = index.ValueReaders(tensor);
  if (readers.empty()) return nullptr;
  // What follows the last dense layer leads only to outputs (probabilities, a label): not looked at.
  if (afterDenseLayer && !index.LeadsToDenseLayer(tensor)) return nullptr;
  if (readers.size() > 1) RefuseBranch(tensor, readers);
  const proto::NodeProto& node = *readers[0];
  const Step step = Classify(node);
  if (step == Step::kOther) Refuse(node, "is neither a dense layer nor an activation");
  if (step == Step::kInputShape && afterDenseLayer) Refuse(node, "reshapes between dense layers, where only activations may stand");
  if (node.input(0) != tensor) Refuse(node, "reads the path's values as other than its first operand");
  if (node.output_size() == 0 || node.output(0).empty()) Refuse(node, "has no output");
  return &node;
}

// The tensor the node leads to, and its layer when it is a dense one.
std::string Follow(const proto::NodeProto& node, const std::string& tensor, const GraphIndex& index, std::vector<DenseLayer>& layers) {
  switch (Classify(node)) {
    case Step::kGemm:
      layers.push_back(GemmLayer(node, tensor, index));
      return node.output(0);
    case Step::kMatMul:
      layers.emplace_back();
      layers.back().node = &node;
      layers.back().weight = WeightOperand(node, tensor, index);
      return MatMulLayerEnd(node, index, layers.back());
    default:
      return node.output(0);
  }
}

void CheckEnd(const std::string& input, const std::string& end, const std::vector<DenseLayer>& layers, const GraphIndex& index) {
  if (!index.ReachesOutput(end)) throw native::ReadFailure("the graph does not connect: input " + Quoted(input) + " leads to none of its outputs");
  if (layers.empty()) throw native::ReadFailure("no dense layer follows input " + Quoted(input) + ": " + kWhatRlxEvaluates);
  if (layers.size() == 1) {
    throw native::ReadFailure(NodeText(*layers[0].node) + " is the only dense layer: rlx evaluates networks with at least one hidden layer");
  }
}

}  // namespace

DensePath FindDensePath(proto::GraphProto& graph, const GraphIndex& index) {
  const std::string input = TheInput(graph, index);
  std::vector<DenseLayer> layers;
  Activations activations;
  std::unordered_set<std::string> visited{input};
  std::string tensor = input;
  while (const proto::NodeProto* node = NextNode(tensor, !layers.empty(), index)) {
    if (Classify(*node) == Step::kActivation) activations.Between(*node, layers);
    tensor = Follow(*node, tensor, index, layers);
    if (!visited.insert(tensor).second) throw native::ReadFailure("the graph does not connect: " + NodeText(*node) + " leads back into the path");
  }
  CheckEnd(input, tensor, layers, index);
  activations.AtTheEnd(tensor, graph, index, layers);
  return {std::move(layers), activations.Why()};
}

}  // namespace rlx::onnx
