/*
 * Checks the target first, then fills a temporary file in the same directory and renames it over
 * the target as the last step. Every failure after the temporary file is made removes it again and
 * returns the system's error text.
 */
#include "batch/replace_host_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace rlx::batch {

std::string ReplaceHostFile(const std::string& path, const std::string& bytes) {
  const std::filesystem::path target(path);
  mode_t mode = 0644;
  struct stat status {};
  if (stat(path.c_str(), &status) == 0) {
    if (S_ISDIR(status.st_mode)) return std::strerror(EISDIR);
    // A rename needs write permission on the directory only, so a read-only file would be replaced
    // without this test. The mode bits are looked at too because access succeeds for root
    // regardless of them.
    if ((status.st_mode & 0222) == 0 || access(path.c_str(), W_OK) != 0) return std::strerror(EACCES);
    mode = status.st_mode & 07777;
  }
  const std::filesystem::path directory = target.has_parent_path() ? target.parent_path() : ".";
  int fd = -1;
  std::string temporary;
  // O_EXCL refuses a name that already exists, so a leftover file is never reused; the next number
  // is tried, up to 100 times.
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    temporary = (directory / (".~rlx" + std::to_string(getpid()) + "-" + std::to_string(attempt) + ".tmp")).string();
    fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) return std::strerror(errno);
  }
  if (fd < 0) return std::strerror(EEXIST);
  // Takes the error as an argument because close and unlink may change errno.
  auto fail = [&](int error) {
    close(fd);
    unlink(temporary.c_str());
    return std::string(std::strerror(error));
  };
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(errno);
    done += static_cast<size_t>(n);
  }
  // The mode is set explicitly since the file was created as 0600, and the data is flushed before
  // the rename makes it visible.
  if (fchmod(fd, mode) != 0 || fsync(fd) != 0) return fail(errno);
  if (close(fd) != 0) {
    const int error = errno;
    unlink(temporary.c_str());
    return std::strerror(error);
  }
  if (rename(temporary.c_str(), path.c_str()) != 0) {
    const int error = errno;
    unlink(temporary.c_str());
    return std::strerror(error);
  }
  return {};
}

}  // namespace rlx::batch
