#pragma once
#include <string>

#include "onnx/proto.h"

namespace rlx::onnx {

// The model in the file, parsed as it streams from the descriptor, so that the file is never
// held beside the parsed model. Throws NotAModel when it does not parse or holds no graph,
// network::ReadFailure when it cannot be read.
proto::ModelProto ParseModelFile(const std::string& path);

}  // namespace rlx::onnx
