#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "native/network.h"
#include "onnx/proto.h"

namespace rlx::onnx {

// How a dense layer holds its weight matrix.
struct WeightLayout {
  // The tensor's rows are the next layer's units (Gemm with transB = 1); otherwise its rows are
  // the layer's inputs (MatMul, Gemm without transB) and it is transposed.
  bool rowsAreOutputs = false;
  double scale = 1.0;  // Gemm's alpha
  bool isBias = false;  // a layer's biases, as one row
};

struct MatrixShape {
  size_t rows = 0, columns = 0;  // as in native::WeightMatrix
};

// Where a model's tensors are: the model's folder (for external data) and the model file's size.
struct TensorSource {
  std::string modelFolder;
  uint64_t modelBytes = 0;
};

// A tensor holds its values in one place: throws native::ReadFailure naming it when it holds
// both raw_data and a typed field.
void CheckOneStorage(const proto::TensorProto& tensor);

// The layer's shape; throws native::ReadFailure naming the initializer when it is no matrix.
MatrixShape WeightShape(const proto::TensorProto& tensor, const WeightLayout& layout);

// The layer's matrix from a 2-D initializer of float, double or float16, in raw_data, its typed
// field or external data beside the model; each weight widened exactly, then scaled. A shape
// whose values could not fit in the file that holds them is refused before anything is
// allocated. The matrix takes over `room` when it has the capacity. Throws native::ReadFailure
// naming the initializer.
native::WeightMatrix ReadWeights(const proto::TensorProto& tensor, const WeightLayout& layout, const TensorSource& source,
                                  std::vector<double> room = {});

// A layer's biases from a tensor as ReadWeights reads one, each scaled (Gemm's beta): one value
// for all `units` (a single value, shape 1 or 1 x 1), or one for each (shape units or 1 x units).
// Throws native::ReadFailure naming the initializer, for another shape as for what ReadWeights
// refuses.
std::vector<double> ReadBiases(const proto::TensorProto& tensor, size_t units, double scale, const TensorSource& source);

}  // namespace rlx::onnx
