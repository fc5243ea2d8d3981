#pragma once
#include <cstddef>
#include <optional>
#include <span>

#include <google/protobuf/descriptor.h>

namespace rlx::onnx {

// Where the protocol buffer wire format of a message breaks: the offset of the first field that
// cannot be read whole.
struct WireBreak {
  size_t offset = 0;
  bool pastTheEnd = false;  // that field runs past the end of the bytes (a file cut short)
};

// Looked for as the library parses a message of `type`: tags, varints, fixed values, lengths
// within the message that holds them, the messages inside fields of a message type, packed
// repeated values and the groups of unknown fields, nested no deeper than the library goes. A
// field of a message type that runs past the end is looked into, so that the deepest field cut
// short is named. nullopt where the bytes parse whole.
std::optional<WireBreak> FindWireBreak(std::span<const unsigned char> bytes, const google::protobuf::Descriptor& type);

}  // namespace rlx::onnx
