#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "onnx/proto.h"

namespace rlx::onnx {

// Makes room, before the model is parsed into it, for the raw data of its large initializers,
// their pages faulted in by a few threads: protocol buffers would otherwise grow each such
// string step by step in one thread, and fresh pages are most of what a large model's parsing
// waits for. The parser reuses the room (it clears a message but keeps its strings' storage).
// The room is found by a quick look over the file's tags and lengths alone; it is only a hint:
// where the look finds something unexpected it stops, and the parse decides what the file holds.
// Never more room than the file's size. Returns, for each large initializer by its place among
// the graph's initializers, the number of its values.
std::map<int, uint64_t> MakeRoomForRawData(int fd, uint64_t fileSize, proto::ModelProto& model);

// Storage for those values as doubles, reserved and its pages faulted in (on another thread,
// while the model is parsed), for the weights' matrices to take over. Never throws: what
// cannot be had stays empty.
std::map<int, std::vector<double>> RoomForDoubles(const std::map<int, uint64_t>& counts);

}  // namespace rlx::onnx
