#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "onnx/proto.h"

namespace rlx::onnx {

struct ParsedModel {
  proto::ModelProto model;
  // Storage made ready, while the model was parsed, for the weights of its large initializers
  // as doubles, by their place among the graph's initializers (see room_for_raw_data.h).
  std::map<int, std::vector<double>> roomForDoubles;
  uint64_t fileBytes = 0;
};

// The model in the file, parsed as it streams from the descriptor, so that the file is never
// held beside the parsed model. Throws native::NotANetworkFile when it begins as a model but
// its wire format breaks (naming the byte), NotAModel when it does not parse otherwise or holds
// no graph, native::ReadFailure when it cannot be read.
ParsedModel ParseModelFile(const std::string& path);

}  // namespace rlx::onnx
