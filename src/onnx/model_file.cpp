#include "onnx/model_file.h"

#include <fcntl.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl.h>
#include <google/protobuf/stubs/logging.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <thread>

#include "native/file_kind.h"
#include "native/regular_file.h"
#include "onnx/room_for_raw_data.h"
#include "onnx/read_onnx_model.h"
#include "onnx/wire_break.h"

namespace rlx::onnx {
namespace {

// Large reads: a model of hundreds of megabytes streams in with few system calls.
constexpr int kReadBlock = 1 << 20;

native::RegularFile OpenModel(const std::string& path) {
  try {
    return native::RegularFile(path);
  } catch (const native::NotARegularFile& refusal) {
    throw native::ReadFailure(refusal.error != 0 ? std::string("cannot open: ") + refusal.what() : std::string(refusal.what()));
  }
}

// Protocol buffers report what they cannot parse on standard error; rlx says it in its own words.
void SilenceLibraryLog() {
  static const bool silenced = [] {
    google::protobuf::SetLogHandler(nullptr);
    return true;
  }();
  (void)silenced;
}

// The library's limit on one message is raised to exactly the file's size, never further: no
// message can claim more than the file holds, and 2 GiB is as far as protocol buffers reach.
int MessageLimit(const native::RegularFile& file) {
  if (file.size() >= INT_MAX) {
    throw native::ReadFailure("is 2 GiB or larger, beyond what one ONNX model can hold: keep its weights in external data files");
  }
  return static_cast<int>(file.size());
}

// Of a file that does not parse: what it is when its first field is a model's ir_version, so
// that it began as a model, and where its wire format breaks.
std::optional<std::string> IncompleteModel(int fd, size_t size) {
  constexpr unsigned char kIrVersionTag = 0x08;  // field 1, a varint
  if (size < 2) return std::nullopt;
  void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  if (mapped == MAP_FAILED) return std::nullopt;
  const std::span bytes(static_cast<const unsigned char*>(mapped), size);
  std::optional<WireBreak> broken;
  if (bytes[0] == kIrVersionTag && (bytes[1] & 0x80) == 0) broken = FindWireBreak(bytes, *proto::ModelProto::descriptor());
  munmap(mapped, size);
  if (!broken) return std::nullopt;
  const std::string at = std::to_string(broken->offset);
  if (broken->pastTheEnd) return "not a complete ONNX model: at byte " + at + " a field runs past the end of the file";
  return "not a complete ONNX model: its wire format breaks at byte " + at;
}

}  // namespace

ParsedModel ParseModelFile(const std::string& path) {
  SilenceLibraryLog();
  const native::RegularFile file = OpenModel(path);
  const int limit = MessageLimit(file);
  google::protobuf::io::FileInputStream stream(file.fd(), kReadBlock);
  ParsedModel parsed;
  parsed.fileBytes = static_cast<uint64_t>(limit);
  proto::ModelProto& model = parsed.model;
  const std::map<int, uint64_t> largeCounts = MakeRoomForRawData(file.fd(), static_cast<uint64_t>(limit), model);
  // The doubles' pages are faulted in while the parse waits for its own, on a thread joined on
  // every path (before `parsed` goes), whose failure is rethrown here.
  std::exception_ptr roomFailure;
  auto makeRoom = [&] {
    try {
      parsed.roomForDoubles = RoomForDoubles(largeCounts);
    } catch (...) {
      roomFailure = std::current_exception();
    }
  };
  std::optional<std::jthread> roomMaker;
  try {
    roomMaker.emplace(makeRoom);
  } catch (const std::system_error&) {
    makeRoom();
  } catch (const std::bad_alloc&) {
    makeRoom();
  }
  bool whole = false;
  {
    google::protobuf::io::CodedInputStream coded(&stream);
    coded.SetTotalBytesLimit(limit);
    whole = model.ParsePartialFromCodedStream(&coded) && coded.ConsumedEntireMessage();
  }
  roomMaker.reset();
  if (roomFailure) std::rethrow_exception(roomFailure);
  if (stream.GetErrno() != 0) throw native::ReadFailure(std::string("cannot read: ") + std::strerror(stream.GetErrno()));
  if (!whole) {
    if (std::optional<std::string> incomplete = IncompleteModel(file.fd(), static_cast<size_t>(limit))) {
      throw native::NotANetworkFile(*incomplete);
    }
    throw NotAModel("not an ONNX model: it does not parse as one (another kind of file, or cut short)");
  }
  if (!model.has_graph()) throw NotAModel("not an ONNX model: it holds no graph");
  return parsed;
}

}  // namespace rlx::onnx
