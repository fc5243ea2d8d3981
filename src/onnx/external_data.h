#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "onnx/proto.h"

namespace rlx::onnx {

// The bytes of a tensor kept in an external data file. The file must lie in the model's own
// folder or below it: a location that is absolute, holds "..", or leads out through a link is
// refused, since a model from elsewhere must not make rlx read files it names at will.
// Only a regular file is opened (never a FIFO or a device, which could keep the read waiting);
// checkFileSize has the file's size before anything is read.
// Throws native::ReadFailure naming the initializer.
std::string ReadExternalData(const proto::TensorProto& tensor, const std::string& modelFolder,
                             const std::function<void(uint64_t fileBytes)>& checkFileSize);

}  // namespace rlx::onnx
