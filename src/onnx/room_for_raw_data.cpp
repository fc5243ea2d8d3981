#include "onnx/room_for_raw_data.h"

#include <unistd.h>

#include <cstdint>
#include <exception>
#include <vector>

#include "onnx/prefaulted_memory.h"

namespace rlx::onnx {
namespace {

constexpr uint64_t kLargeRawData = 1 << 20;
// Field numbers and wire types of what the look follows: ModelProto.graph, GraphProto.initializer,
// TensorProto.raw_data, all length-delimited.
constexpr uint64_t kGraph = 7, kInitializer = 5, kRawData = 9, kDataType = 2;
constexpr uint64_t kVarint = 0, kFixed64 = 1, kLengthDelimited = 2, kFixed32 = 5;

// Reads the file through a small window, as the look skips from field to field.
class Cursor {
 public:
  Cursor(int fd, uint64_t end) : fd_(fd), end_(end) {}

  bool Varint(uint64_t& value) {
    value = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      int byte = Byte();
      if (byte < 0) return false;
      value |= uint64_t(byte & 0x7f) << shift;
      if ((byte & 0x80) == 0) return true;
    }
    return false;
  }
  uint64_t at() const { return at_; }
  void MoveTo(uint64_t at) { at_ = at; }

 private:
  int Byte() {
    if (at_ >= end_) return -1;
    if (at_ < windowStart_ || at_ >= windowStart_ + windowSize_) {
      const ssize_t got = pread(fd_, window_, sizeof window_, static_cast<off_t>(at_));
      if (got <= 0) return -1;
      windowStart_ = at_;
      windowSize_ = static_cast<uint64_t>(got);
    }
    return window_[at_++ - windowStart_];
  }

  int fd_;
  uint64_t end_, at_ = 0, windowStart_ = 0, windowSize_ = 0;
  unsigned char window_[4096];
};

struct Field {
  uint64_t number = 0, start = 0, length = 0;  // start and length of a length-delimited payload
  bool delimited = false;
  uint64_t value = 0;  // a varint's
};

// The next field of the message ending at `end`; false at its end or at anything unexpected.
bool NextField(Cursor& cursor, uint64_t end, Field& field) {
  uint64_t tag = 0, skip = 0;
  if (cursor.at() >= end || !cursor.Varint(tag)) return false;
  field = Field{tag >> 3, 0, 0, (tag & 7) == kLengthDelimited};
  switch (tag & 7) {
    case kVarint: return cursor.Varint(field.value) && cursor.at() <= end;
    case kFixed64: skip = 8; break;
    case kFixed32: skip = 4; break;
    case kLengthDelimited:
      if (!cursor.Varint(field.length)) return false;
      field.start = cursor.at();
      skip = field.length;
      break;
    default: return false;
  }
  if (skip > end - cursor.at()) return false;
  cursor.MoveTo(cursor.at() + skip);
  return true;
}

struct RawData {
  uint64_t length = 0, dataType = 0;
};

// The raw data of each initializer in the graph, in order (of length 0 for none).
std::vector<RawData> RawDataLengths(Cursor& cursor, uint64_t end) {
  std::vector<RawData> lengths;
  Field field;
  while (NextField(cursor, end, field)) {
    if (field.number != kGraph || !field.delimited) continue;
    Cursor inGraph = cursor;
    inGraph.MoveTo(field.start);
    Field member;
    while (NextField(inGraph, field.start + field.length, member)) {
      if (member.number != kInitializer || !member.delimited) continue;
      Cursor inTensor = inGraph;
      inTensor.MoveTo(member.start);
      Field part;
      lengths.emplace_back();
      while (NextField(inTensor, member.start + member.length, part)) {
        if (part.number == kRawData && part.delimited) lengths.back().length = part.length;
        if (part.number == kDataType && !part.delimited) lengths.back().dataType = part.value;
      }
    }
    break;  // a second graph field would be merged into the first: not worth the look
  }
  return lengths;
}

uint64_t ValueSize(uint64_t dataType) {
  switch (dataType) {
    case proto::TensorProto::FLOAT16: return 2;
    case proto::TensorProto::FLOAT: return 4;
    case proto::TensorProto::DOUBLE: return 8;
    default: return 0;
  }
}

}  // namespace

std::map<int, uint64_t> MakeRoomForRawData(int fd, uint64_t fileSize, proto::ModelProto& model) {
  std::map<int, uint64_t> counts;
  if (fileSize < kLargeRawData) return counts;
  Cursor cursor(fd, fileSize);
  const std::vector<RawData> found = RawDataLengths(cursor, fileSize);
  proto::GraphProto& graph = *model.mutable_graph();
  for (const RawData& raw : found) {
    std::string& room = *graph.add_initializer()->mutable_raw_data();
    if (raw.length < kLargeRawData) continue;
    room.reserve(raw.length);
    FaultIn(room.data(), raw.length, ThreadsFor(raw.length / sizeof(double)));
    if (ValueSize(raw.dataType) != 0) counts[graph.initializer_size() - 1] = raw.length / ValueSize(raw.dataType);
  }
  return counts;
}

std::map<int, std::vector<double>> RoomForDoubles(const std::map<int, uint64_t>& counts) {
  std::map<int, std::vector<double>> rooms;
  try {
    for (const auto& [index, count] : counts) {
      std::vector<double>& room = rooms[index];
      room.reserve(count);
      FaultIn(room.data(), count * sizeof(double), ThreadsFor(count));
    }
  } catch (const std::exception&) {
    // Without room the weights are read as ever.
  }
  return rooms;
}

}  // namespace rlx::onnx
