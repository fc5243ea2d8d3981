#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>

namespace rlx::native {

// Why a path was not opened: `error` is the errno of a failure to open or examine it; 0 when it
// is there but no regular file, what() then saying what it is ("is a directory", "is a FIFO, not
// a regular file").
class NotARegularFile : public std::runtime_error {
 public:
  NotARegularFile(const std::string& what, int errorNumber) : std::runtime_error(what), error(errorNumber) {}
  int error;
};

// A regular file open for reading. Opening never waits: a FIFO, a device or a socket is refused
// by stat before the open, which is non-blocking and takes no controlling terminal, and the
// descriptor is checked again, in case the path changed between the two.
class RegularFile {
 public:
  // Throws NotARegularFile.
  explicit RegularFile(const std::string& path);
  ~RegularFile();
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;

  int fd() const { return fd_; }
  uint64_t size() const { return size_; }
  // The descriptor, for a caller that closes it from now on.
  int Release();

 private:
  int fd_ = -1;
  uint64_t size_ = 0;
};

}  // namespace rlx::native
