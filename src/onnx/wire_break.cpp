#include "onnx/wire_break.h"

#include <cstdint>

namespace rlx::onnx {
namespace {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;

// As deep as the library's parser nests messages and groups by default.
constexpr int kDeepest = 100;
constexpr size_t kLongestTag = 5, kLongestLength = 5, kLongestVarint = 10;

enum WireType { kVarint = 0, kFixed64 = 1, kLengthDelimited = 2, kStartGroup = 3, kEndGroup = 4, kFixed32 = 5 };

class Walker {
 public:
  explicit Walker(std::span<const unsigned char> bytes) : bytes_(bytes) {}

  // The fields of a message of `type` (nullptr: unknown) in [at, end), up to the end or, inside a
  // group, up to the group's end tag, where `at` is left.
  std::optional<WireBreak> Fields(size_t& at, size_t end, const Descriptor* type, int depth, std::optional<uint32_t> group) {
    while (at < end) {
      const size_t tagAt = at;
      const std::optional<uint64_t> longTag = Varint(at, end, kLongestTag);
      if (!longTag) return VarintBreak(tagAt, tagAt, end, kLongestTag);
      const auto tag = static_cast<uint32_t>(*longTag);  // what the fifth byte holds beyond 32 bits is dropped
      const uint32_t number = tag >> 3;
      if (number == 0) return WireBreak{tagAt, false};
      const FieldDescriptor* field = type != nullptr ? type->FindFieldByNumber(static_cast<int>(number)) : nullptr;
      switch (tag & 7) {
        case kVarint: {
          const size_t valueAt = at;
          if (!Varint(at, end, kLongestVarint)) return VarintBreak(tagAt, valueAt, end, kLongestVarint);
          break;
        }
        case kFixed64:
        case kFixed32: {
          const size_t size = (tag & 7) == kFixed64 ? 8 : 4;
          if (end - at < size) return CutShort(tagAt, end);
          at += size;
          break;
        }
        case kLengthDelimited:
          if (std::optional<WireBreak> broken = LengthDelimited(tagAt, at, end, field, depth)) return broken;
          break;
        case kStartGroup: {
          if (depth >= kDeepest) return WireBreak{tagAt, false};
          const Descriptor* inner = field != nullptr && field->type() == FieldDescriptor::TYPE_GROUP ? field->message_type() : nullptr;
          if (std::optional<WireBreak> broken = Fields(at, end, inner, depth + 1, number)) return broken;
          if (at == end) return CutShort(tagAt, end);  // no end tag
          Varint(at, end, kLongestTag);                // past the end tag
          break;
        }
        case kEndGroup:
          if (group != number) return WireBreak{tagAt, false};
          at = tagAt;
          return std::nullopt;
        default: return WireBreak{tagAt, false};
      }
    }
    return std::nullopt;
  }

 private:
  // A field at `at` that does not end before `end`: past the end of the bytes where the region
  // is all the rest of them.
  WireBreak CutShort(size_t at, size_t end) const { return {at, end == bytes_.size()}; }

  // The field at tagAt, whose varint at valueAt did not end: cut short, or longer than allowed.
  WireBreak VarintBreak(size_t tagAt, size_t valueAt, size_t end, size_t most) const {
    return end - valueAt > most ? WireBreak{tagAt, false} : CutShort(tagAt, end);
  }

  // A varint of at most `most` bytes that ends before `end`.
  std::optional<uint64_t> Varint(size_t& at, size_t end, size_t most) const {
    uint64_t value = 0;
    for (size_t k = 0; k < most && at + k < end; ++k) {
      const unsigned char byte = bytes_[at + k];
      value |= static_cast<uint64_t>(byte & 0x7F) << (7 * k);
      if ((byte & 0x80) == 0) {
        at += k + 1;
        return value;
      }
    }
    return std::nullopt;
  }

  std::optional<WireBreak> LengthDelimited(size_t tagAt, size_t& at, size_t end, const FieldDescriptor* field, int depth) {
    const size_t lengthAt = at;
    const std::optional<uint64_t> length = Varint(at, end, kLongestLength);
    if (!length) return VarintBreak(tagAt, lengthAt, end, kLongestLength);
    if (*length > INT32_MAX) return WireBreak{tagAt, false};
    const bool message = field != nullptr && field->type() == FieldDescriptor::TYPE_MESSAGE;
    if (*length > end - at) {
      // What the field holds up to the end may show a field inside it cut short.
      if (message && depth < kDeepest) {
        size_t inner = at;
        if (std::optional<WireBreak> broken = Fields(inner, end, field->message_type(), depth + 1, std::nullopt)) return broken;
      }
      return CutShort(tagAt, end);
    }
    const size_t contentEnd = at + static_cast<size_t>(*length);
    if (message) {
      if (depth >= kDeepest) return WireBreak{tagAt, false};
      size_t inner = at;
      if (std::optional<WireBreak> broken = Fields(inner, contentEnd, field->message_type(), depth + 1, std::nullopt)) return broken;
    } else if (field != nullptr && field->is_packable() && !Packed(field, at, contentEnd)) {
      return WireBreak{tagAt, false};
    }
    at = contentEnd;
    return std::nullopt;
  }

  // Whether [at, end) holds whole values of a packed repeated field.
  bool Packed(const FieldDescriptor* field, size_t at, size_t end) const {
    switch (field->type()) {
      case FieldDescriptor::TYPE_FIXED32:
      case FieldDescriptor::TYPE_SFIXED32:
      case FieldDescriptor::TYPE_FLOAT: return (end - at) % 4 == 0;
      case FieldDescriptor::TYPE_FIXED64:
      case FieldDescriptor::TYPE_SFIXED64:
      case FieldDescriptor::TYPE_DOUBLE: return (end - at) % 8 == 0;
      default:
        while (at < end) {
          if (!Varint(at, end, kLongestVarint)) return false;
        }
        return true;
    }
  }

  std::span<const unsigned char> bytes_;
};

}  // namespace

std::optional<WireBreak> FindWireBreak(std::span<const unsigned char> bytes, const Descriptor& type) {
  Walker walker(bytes);
  size_t at = 0;
  return walker.Fields(at, bytes.size(), &type, 0, std::nullopt);
}

}  // namespace rlx::onnx
