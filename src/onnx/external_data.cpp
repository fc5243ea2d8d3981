#include "onnx/external_data.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>

#include "native/network.h"
#include "native/regular_file.h"
#include "onnx/quoted.h"

namespace rlx::onnx {
namespace {

struct Entries {
  std::string location;
  uint64_t offset = 0;
  // Tells a missing length, which means up to the end of the file, from a stated length of 0.
  bool hasLength = false;
  uint64_t length = 0;
};

[[noreturn]] void Fail(const proto::TensorProto& tensor, const std::string& problem) {
  throw native::ReadFailure("initializer " + Quoted(tensor.name()) + ": " + problem);
}

// The digits must fill the whole text: from_chars skips no blanks and takes no sign for an
// unsigned type. "12a" stops before the end and is refused, as is a number past 64 bits, which
// sets error.
uint64_t ParseCount(const proto::TensorProto& tensor, const std::string& key, const std::string& text) {
  uint64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end) {
    Fail(tensor, "its external data's " + key + " " + Quoted(text) + " is not a whole number");
  }
  return value;
}

// A key given twice keeps its last value, and other keys are passed over. The location is not
// empty on return, which CheckLocationText needs for front().
Entries ReadEntries(const proto::TensorProto& tensor) {
  Entries entries;
  for (const proto::StringStringEntryProto& entry : tensor.external_data()) {
    if (entry.key() == "location") entries.location = entry.value();
    if (entry.key() == "offset") entries.offset = ParseCount(tensor, "offset", entry.value());
    if (entry.key() == "length") {
      entries.length = ParseCount(tensor, "length", entry.value());
      entries.hasLength = true;
    }
  }
  if (entries.location.empty()) Fail(tensor, "its external data names no file");
  return entries;
}

// Refused before anything is opened: what a location may never be, whatever the disk holds.
void CheckLocationText(const proto::TensorProto& tensor, const std::string& location) {
  if (location.front() == '/') Fail(tensor, "its external data " + Quoted(location) + " is an absolute path; rlx reads external data only from the model's folder");
  // RealPath passes the path on as a C string, which ends at the first NUL, so the rest of the
  // location would be dropped unnoticed.
  if (location.find('\0') != std::string::npos) Fail(tensor, "its external data's location holds a NUL");
  size_t start = 0;
  while (start <= location.size()) {
    size_t end = location.find('/', start);
    if (end == std::string::npos) end = location.size();
    // Compares whole segments: "a/../b" is refused at its second one, while a name such as "..b"
    // passes.
    if (location.compare(start, end - start, "..") == 0) {
      Fail(tensor, "its external data " + Quoted(location) + " leads out of the model's folder through '..'");
    }
    start = end + 1;
  }
}

std::string RealPath(const std::string& path) {
  std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
  // Given a path, realpath fails with these only when its own allocation does.
  if (!resolved && (errno == ENOMEM || errno == EINVAL)) throw std::bad_alloc();
  return resolved ? std::string(resolved.get()) : std::string();
}

// The file the location names, with every link resolved, when it lies inside the folder.
std::string ResolveInside(const proto::TensorProto& tensor, const std::string& location, const std::string& modelFolder) {
  const std::string folder = RealPath(modelFolder);
  const std::string target = RealPath(modelFolder + "/" + location);
  if (folder.empty() || target.empty()) {
    Fail(tensor, "cannot open its external data " + Quoted(location) + ": " + std::strerror(errno));
  }
  // The closing slash keeps siblings out: with the folder /m/net, the target /m/net2/w would match
  // without it. The root already ends in a slash, and "//" would match no resolved path.
  const std::string prefix = folder == "/" ? folder : folder + "/";
  if (target.compare(0, prefix.size(), prefix) != 0) {
    Fail(tensor, "its external data " + Quoted(location) + " leads out of the model's folder through a link");
  }
  return target;
}

native::RegularFile OpenData(const proto::TensorProto& tensor, const std::string& location, const std::string& file) {
  try {
    return native::RegularFile(file);
  } catch (const native::NotARegularFile& refusal) {
    if (refusal.error != 0) Fail(tensor, "cannot open its external data " + Quoted(location) + ": " + refusal.what());
    Fail(tensor, "its external data " + Quoted(location) + " " + refusal.what());
  }
}

std::string ReadRange(const proto::TensorProto& tensor, const std::string& location, const std::string& file, const Entries& entries,
                      const std::function<void(uint64_t)>& checkFileSize) {
  const native::RegularFile data = OpenData(tensor, location, file);
  const int fd = data.fd();
  const uint64_t size = data.size();
  checkFileSize(size);
  if (entries.offset > size || (entries.hasLength && entries.length > size - entries.offset)) {
    Fail(tensor, "its external data " + Quoted(location) + " is shorter than offset " + std::to_string(entries.offset) +
                     (entries.hasLength ? " + length " + std::to_string(entries.length) : std::string()));
  }
  const uint64_t length = entries.hasLength ? entries.length : size - entries.offset;
  std::string bytes(length, '\0');
  uint64_t done = 0;
  while (done < length) {
    const ssize_t got = pread(fd, bytes.data() + done, std::min<uint64_t>(length - done, INT_MAX), static_cast<off_t>(entries.offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) Fail(tensor, "cannot read its external data " + Quoted(location) + ": " + (got < 0 ? std::strerror(errno) : "the file shrank"));
    done += static_cast<uint64_t>(got);
  }
  return bytes;
}

}  // namespace

std::string ReadExternalData(const proto::TensorProto& tensor, const std::string& modelFolder,
                             const std::function<void(uint64_t fileBytes)>& checkFileSize) {
  const Entries entries = ReadEntries(tensor);
  CheckLocationText(tensor, entries.location);
  const std::string file = ResolveInside(tensor, entries.location, modelFolder);
  return ReadRange(tensor, entries.location, file, entries, checkFileSize);
}

}  // namespace rlx::onnx
