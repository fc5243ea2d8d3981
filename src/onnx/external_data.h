#pragma once
#include <string>

#include "onnx/proto.h"

namespace rlx::onnx {

// The bytes of a tensor kept in an external data file. The file must lie in the model's own
// folder or below it: a location that is absolute, holds "..", or leads out through a link is
// refused, since a model from elsewhere must not make rlx read files it names at will.
// Throws network::ReadFailure naming the initializer.
std::string ReadExternalData(const proto::TensorProto& tensor, const std::string& modelFolder);

}  // namespace rlx::onnx
