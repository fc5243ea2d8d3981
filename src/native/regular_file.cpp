#include "native/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace rlx::native {
namespace {

[[noreturn]] void RefuseKind(mode_t mode) {
  if (S_ISDIR(mode)) throw NotARegularFile("is a directory", 0);
  if (S_ISFIFO(mode)) throw NotARegularFile("is a FIFO, not a regular file", 0);
  if (S_ISCHR(mode) || S_ISBLK(mode)) throw NotARegularFile("is a device, not a regular file", 0);
  if (S_ISSOCK(mode)) throw NotARegularFile("is a socket, not a regular file", 0);
  throw NotARegularFile("is not a regular file", 0);
}

[[noreturn]] void RefuseError(int error) { throw NotARegularFile(std::strerror(error), error); }

}  // namespace

RegularFile::RegularFile(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) RefuseError(errno);
  if (!S_ISREG(status.st_mode)) RefuseKind(status.st_mode);
  fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd_ < 0) RefuseError(errno);
  const bool examined = ::fstat(fd_, &status) == 0;
  const int error = errno;
  if (!examined || !S_ISREG(status.st_mode)) {
    ::close(fd_);
    fd_ = -1;
    if (!examined) RefuseError(error);
    RefuseKind(status.st_mode);
  }
  size_ = static_cast<uint64_t>(status.st_size);
}

RegularFile::~RegularFile() {
  if (fd_ >= 0) ::close(fd_);
}

int RegularFile::Release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

}  // namespace rlx::native
