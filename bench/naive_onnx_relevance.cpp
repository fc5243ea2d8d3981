// The yardstick for an ONNX model as a whole process: the plainest C++ program that reads a
// model with the ONNX library (Gemm layers with transB = 1 and float32 raw_data, as PyTorch
// writes them), multiplies the absolute matrices in double from the outputs back and writes the
// relevance as CSV. It checks nothing; rlx follows the graph and checks every node.
#include <onnx/onnx_pb.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <vector>

struct Layer {
  size_t to = 0, from = 0;
  std::vector<float> weights;  // (to, from), row after row
};

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::ifstream in(argv[1], std::ios::binary);
  onnx::ModelProto model;
  if (!model.ParseFromIstream(&in)) return 1;
  std::map<std::string, const onnx::TensorProto*> initializers;
  for (const onnx::TensorProto& tensor : model.graph().initializer()) initializers[tensor.name()] = &tensor;
  std::vector<Layer> layers;
  for (const onnx::NodeProto& node : model.graph().node()) {
    if (node.op_type() != "Gemm") continue;
    const onnx::TensorProto& w = *initializers[node.input(1)];
    Layer layer{static_cast<size_t>(w.dims(0)), static_cast<size_t>(w.dims(1)), {}};
    layer.weights.resize(layer.to * layer.from);
    std::memcpy(layer.weights.data(), w.raw_data().data(), layer.weights.size() * sizeof(float));
    layers.push_back(std::move(layer));
  }
  if (layers.empty()) return 1;
  // relevance: outputs x units of the layer reached, from the last layer back to the inputs.
  const size_t outputs = layers.back().to;
  std::vector<double> relevance(layers.back().weights.begin(), layers.back().weights.end());
  for (double& value : relevance) value = std::fabs(value);
  for (size_t k = layers.size() - 1; k-- > 0;) {
    const Layer& layer = layers[k];
    std::vector<double> next(outputs * layer.from, 0.0);
    for (size_t o = 0; o < outputs; ++o) {
      for (size_t t = 0; t < layer.to; ++t) {
        const double r = relevance[o * layer.to + t];
        for (size_t f = 0; f < layer.from; ++f) next[o * layer.from + f] += r * std::fabs(double{layer.weights[t * layer.from + f]});
      }
    }
    relevance.swap(next);
  }
  const size_t inputs = layers.front().from;
  std::printf("file,input,name,output,outputName,value\r\n");
  for (size_t i = 0; i < inputs; ++i) {
    for (size_t o = 0; o < outputs; ++o) std::printf("%s,%zu,,%zu,,%.17g\r\n", argv[1], i + 1, o + 1, relevance[o * inputs + i]);
  }
  return 0;
}
