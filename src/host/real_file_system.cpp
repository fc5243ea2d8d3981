/*
 * Serves one host directory to DOS callers. Each operation reads the directory afresh through
 * ReadListing, which pairs host names with DOS names, so a DOS name is resolved against the
 * directory's present contents. Reading then works on the opened descriptor, while replacing goes
 * through a temporary file in the same directory that Commit renames over the target. Failures
 * come back as FileError values made from errno; a requested end of the run is thrown as
 * HostShutdown.
 */
#include "host/real_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <limits>

#include "host/bios_key.h"
#include "host/dos_names.h"
#include "host/errno_map.h"

namespace rlx::host {
namespace {

// Call this straight after the failing call, before anything else can overwrite errno.
FileError ErrnoError(IoDirection direction) { return FileErrorFromErrno(errno, direction); }

// Both checks are needed: the superuser passes access() even on a file of mode 0444, where 0444 &
// 0222 is 0, while access() catches a file whose write bits belong to someone else.
bool IsReadOnly(const std::string& path, const struct stat& status) {
  return (status.st_mode & 0222) == 0 || access(path.c_str(), W_OK) != 0;
}

// struct tm counts years from 1900 and months from 0, so 94 and 6 become 1994 and 7. A time that
// cannot be converted gives a default DateTime.
DateTime LocalTimeOf(time_t seconds) {
  struct tm parts {};
  if (localtime_r(&seconds, &parts) == nullptr) return DateTime{};
  return DateTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                  parts.tm_hour,        parts.tm_min,     parts.tm_sec, 0};
}

// The names DOS may see, in directory order, with their DOS names.
struct Listing {
  // Parallel vectors: the same index means the same entry, which is how a DOS name found in one
  // leads to the host name in the other.
  std::vector<std::string> hostNames;
  std::vector<std::string> dosNames;
};

FileError ReadListing(const std::string& directory, Listing& listing) {
  DIR* stream = opendir(directory.c_str());
  if (stream == nullptr) {
    if (errno == ENOENT) return FileError::PathNotFound;  // the directory itself has gone
    return ErrnoError(IoDirection::Reading);
  }
  FileError error = FileError::None;
  for (;;) {
    // readdir returns null both at the end and on failure, and only errno tells them apart. It is
    // cleared on each round because the stat below may have left a value behind; 0 then maps to
    // None.
    errno = 0;
    const dirent* entry = readdir(stream);
    if (entry == nullptr) {
      error = ErrnoError(IoDirection::Reading);
      break;
    }
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    bool usable = entry->d_type == DT_REG || entry->d_type == DT_DIR;
    // Some file systems report no type, and a link's own type says nothing about its target, so
    // stat decides. It fails on a dangling link, which is thereby left out.
    if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
      struct stat status {};
      usable = stat((directory + "/" + name).c_str(), &status) == 0 &&
               (S_ISREG(status.st_mode) || S_ISDIR(status.st_mode));
    }
    if (usable) listing.hostNames.push_back(name);
  }
  closedir(stream);
  if (error != FileError::None) return error;
  listing.dosNames = DosNamesFor(listing.hostNames);
  return FileError::None;
}

class RealReadFile : public HostFile {
 public:
  RealReadFile(int fd, std::function<bool()> endRequested) : fd_(fd), endRequested_(std::move(endRequested)) {}
  ~RealReadFile() override { close(fd_); }

  FileError Read(std::span<uint8_t> bytes, size_t& got) override {
    got = 0;
    while (got < bytes.size()) {
      // Asked before each read, including the retry after EINTR, so a signal that interrupts a
      // read is noticed before the next one starts.
      if (endRequested_ && endRequested_()) throw HostShutdown();
      const ssize_t n = read(fd_, bytes.data() + got, bytes.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return ErrnoError(IoDirection::Reading);
      if (n == 0) break;
      got += static_cast<size_t>(n);
    }
    return FileError::None;
  }
  FileError Write(std::span<const uint8_t>) override { return FileError::AccessDenied; }
  FileError Commit() override { return FileError::None; }

 private:
  int fd_;
  std::function<bool()> endRequested_;
};

// fd_ and committed_ together give the state: an open descriptor means still writable, -1 with
// committed_ set means done, and -1 without it means that a commit failed after the descriptor was
// given up.
class RealWriteFile : public HostFile {
 public:
  RealWriteFile(int fd, std::string directory, std::string temporary, std::string target)
      : fd_(fd), directory_(std::move(directory)), temporary_(std::move(temporary)),
        target_(std::move(target)) {}
  ~RealWriteFile() override {
    if (fd_ >= 0) close(fd_);
    if (!committed_) unlink(temporary_.c_str());
  }

  FileError Read(std::span<uint8_t>, size_t& got) override {
    got = 0;
    return FileError::AccessDenied;
  }

  FileError Write(std::span<const uint8_t> bytes) override {
    if (fd_ < 0) return FileError::AccessDenied;
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = write(fd_, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return ErrnoError(IoDirection::Writing);
      // Without this, a write that accepts nothing would keep the loop going forever.
      if (n == 0) return FileError::DiskFull;
      done += static_cast<size_t>(n);
    }
    return FileError::None;
  }

  FileError Commit() override {
    if (committed_) return FileError::None;
    if (fd_ < 0) return FileError::AccessDenied;  // an earlier commit failed part-way
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // incomplete contents.
    if (fsync(fd_) != 0) return ErrnoError(IoDirection::Writing);
    const int fd = fd_;
    // Cleared before close, so that the destructor does not close the same number again, even when
    // close reports an error.
    fd_ = -1;
    if (close(fd) != 0) return ErrnoError(IoDirection::Writing);
    if (rename(temporary_.c_str(), target_.c_str()) != 0) return ErrnoError(IoDirection::Writing);
    committed_ = true;
    // The rename is durable once the directory is on disk too; a failure here loses nothing
    // the user can act on, so it is not reported.
    const int directoryFd = open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directoryFd >= 0) {
      fsync(directoryFd);
      close(directoryFd);
    }
    return FileError::None;
  }

 private:
  int fd_;
  std::string directory_;
  std::string temporary_;
  std::string target_;
  bool committed_ = false;
};

}  // namespace

RealFileSystem::RealFileSystem(std::string directory) : directory_(std::move(directory)) {}

void RealFileSystem::EndReadsWhen(std::function<bool()> endRequested) { endRequested_ = std::move(endRequested); }

std::string RealFileSystem::PathOf(const std::string& hostName) const {
  return directory_ + "/" + hostName;
}

FileError RealFileSystem::List(std::vector<DirEntry>& entries) {
  entries.clear();
  Listing listing;
  if (const FileError error = ReadListing(directory_, listing); error != FileError::None) return error;
  for (size_t index = 0; index < listing.hostNames.size(); ++index) {
    const std::string path = PathOf(listing.hostNames[index]);
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) continue;  // gone since it was read
    DirEntry entry;
    entry.dosName = listing.dosNames[index];
    entry.directory = S_ISDIR(status.st_mode);
    entry.hidden = listing.hostNames[index].front() == '.';
    entry.readOnly = IsReadOnly(path, status);
    // Sizes beyond 32 bits are clamped rather than wrapped: a 5 GiB file shows 4294967295 bytes,
    // not 1 GiB.
    entry.size = status.st_size > std::numeric_limits<uint32_t>::max()
                     ? std::numeric_limits<uint32_t>::max()
                     : static_cast<uint32_t>(status.st_size);
    entry.modified = LocalTimeOf(status.st_mtime);
    entries.push_back(std::move(entry));
  }
  return FileError::None;
}

FileError RealFileSystem::OpenRead(const std::string& dosName, std::unique_ptr<HostFile>& file) {
  file.reset();
  if (!IsPlainName(dosName)) return FileError::PathNotFound;
  Listing listing;
  if (const FileError error = ReadListing(directory_, listing); error != FileError::None) return error;
  const auto index = FindDosName(listing.dosNames, dosName);
  if (!index) return FileError::FileNotFound;
  // Non-blocking, so that an entry swapped for a pipe since the listing cannot hang the open.
  const int fd = open(PathOf(listing.hostNames[*index]).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return ErrnoError(IoDirection::Reading);
  struct stat status {};
  // Checks the file that was actually opened, not the path, which may name something else by now.
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(fd);
    return FileError::AccessDenied;
  }
  file = std::make_unique<RealReadFile>(fd, endRequested_);
  return FileError::None;
}

FileError RealFileSystem::CreateReplace(const std::string& dosName, std::unique_ptr<HostFile>& file) {
  file.reset();
  if (!IsPlainName(dosName)) return FileError::PathNotFound;
  Listing listing;
  if (const FileError error = ReadListing(directory_, listing); error != FileError::None) return error;

  std::string target = dosName;
  mode_t mode = 0644;
  bool keepMode = false;
  if (const auto index = FindDosName(listing.dosNames, dosName)) {
    // The host's spelling is kept, so "Lower.MTX" replaces an existing lower.mtx instead of adding
    // a second file.
    target = listing.hostNames[*index];
    struct stat status {};
    if (stat(PathOf(target).c_str(), &status) != 0) return ErrnoError(IoDirection::Writing);
    if (S_ISDIR(status.st_mode) || IsReadOnly(PathOf(target), status)) return FileError::AccessDenied;
    mode = status.st_mode & 07777;
    keepMode = true;
  } else if (!IsValidShortName(dosName)) {
    return FileError::PathNotFound;
  }

  // O_EXCL refuses a name already in use, and the next attempt takes the next counter value. After
  // 100 such collisions the call gives up.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temporary =
        PathOf(".~rlx" + std::to_string(getpid()) + "-" + std::to_string(++temporaryCounter_) + ".tmp");
    // The umask trims the mode given to open, which suits a new name but would lose bits of an
    // existing one: 0664 under umask 022 becomes 0644. A replacement therefore starts as 0600 and
    // gets its exact mode from fchmod.
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, keepMode ? 0600 : mode);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return ErrnoError(IoDirection::Writing);
    // Created before fchmod, so that a failure there closes and removes the temporary file through
    // the destructor.
    auto created = std::make_unique<RealWriteFile>(fd, directory_, temporary, PathOf(target));
    if (keepMode && fchmod(fd, mode) != 0) return ErrnoError(IoDirection::Writing);
    file = std::move(created);
    return FileError::None;
  }
  return FileError::AccessDenied;
}

}  // namespace rlx::host
