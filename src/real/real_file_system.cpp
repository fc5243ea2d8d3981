#include "real/real_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <ctime>
#include <limits>
#include <new>
#include <system_error>

#include "host/host_shutdown.h"
#include "real/errno_map.h"
#include "threads/pool.h"
#include "threads/thread_cap.h"

namespace rlx::real {
namespace {

// A directory whose times are younger than this may change again without its times moving (file
// systems stamp with a coarse clock), so a listing taken then is not trusted to stay true.
constexpr int64_t kSettleNs = 100'000'000;
constexpr std::string_view kTemporaryPrefix = ".~rlx";
constexpr std::string_view kTemporarySuffix = ".tmp";

host::FileError ErrnoError(IoDirection direction) { return FileErrorFromErrno(errno, direction); }

int64_t Nanoseconds(const timespec& time) { return int64_t{time.tv_sec} * 1'000'000'000 + time.tv_nsec; }

bool IsReadOnly(const std::string& path, const struct stat& status) {
  return (status.st_mode & 0222) == 0 || access(path.c_str(), W_OK) != 0;
}

// Local time of a file's stamp. Converting takes a lock in the C library, and the files of one
// directory are mostly stamped close together, so each thread keeps the zone's offset of the
// quarter hour it converted last (offsets, and their changes, fall on quarter hours) and counts
// the date and time from it.
host::DateTime LocalTimeOf(time_t seconds) {
  thread_local time_t cachedQuarter = -1;
  thread_local long cachedOffset = 0;
  const time_t quarter = seconds - ((seconds % 900) + 900) % 900;
  if (quarter != cachedQuarter) {
    struct tm parts {};
    if (localtime_r(&quarter, &parts) == nullptr) return host::DateTime{};
    cachedQuarter = quarter;
    cachedOffset = parts.tm_gmtoff;
  }
  namespace chrono = std::chrono;
  const chrono::sys_seconds local{chrono::seconds{int64_t{seconds} + cachedOffset}};
  const chrono::sys_days day = chrono::floor<chrono::days>(local);
  const chrono::year_month_day date{day};
  const chrono::hh_mm_ss time{local - day};
  return host::DateTime{static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
                  static_cast<int>(static_cast<unsigned>(date.day())), static_cast<int>(time.hours().count()),
                  static_cast<int>(time.minutes().count()), static_cast<int>(time.seconds().count()), 0};
}

// Errors of the last steps of a save: a full disk is one; anything else (a sync that failed, a
// rename refused) is a device that did not do its job.
host::FileError CommitError() {
  const host::FileError error = FileErrorFromErrno(errno, IoDirection::Writing);
  return error == host::FileError::NoSpace ? error : host::FileError::Failed;
}

class RealReadFile : public host::HostFile {
 public:
  RealReadFile(int fd, std::function<bool()> endRequested) : fd_(fd), endRequested_(std::move(endRequested)) {}
  ~RealReadFile() override { close(fd_); }

  host::FileError Read(std::span<uint8_t> bytes, size_t& got) override {
    got = 0;
    while (got < bytes.size()) {
      if (endRequested_ && endRequested_()) throw host::HostShutdown();
      const ssize_t n = read(fd_, bytes.data() + got, bytes.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return ErrnoError(IoDirection::Reading);
      if (n == 0) break;
      got += static_cast<size_t>(n);
    }
    return host::FileError::None;
  }
  host::FileError Write(std::span<const uint8_t>) override { return host::FileError::NotPermitted; }
  host::FileError Commit() override { return host::FileError::None; }

 private:
  int fd_;
  std::function<bool()> endRequested_;
};

// A new file on its way to the target's name. `temporary` is empty while the file has no name.
class RealWriteFile : public host::HostFile {
 public:
  RealWriteFile(int fd, std::string directory, std::string temporary, std::string target,
                std::function<std::string()> nextTemporary)
      : fd_(fd), directory_(std::move(directory)), temporary_(std::move(temporary)),
        target_(std::move(target)), nextTemporary_(std::move(nextTemporary)) {}
  ~RealWriteFile() override {
    if (fd_ >= 0) close(fd_);
    if (!committed_ && !temporary_.empty()) unlink(temporary_.c_str());
  }

  host::FileError Read(std::span<uint8_t>, size_t& got) override {
    got = 0;
    return host::FileError::NotPermitted;
  }

  host::FileError Write(std::span<const uint8_t> bytes) override {
    if (fd_ < 0 || committed_) return host::FileError::NotPermitted;
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = write(fd_, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return ErrnoError(IoDirection::Writing);
      if (n == 0) return host::FileError::NoSpace;
      done += static_cast<size_t>(n);
    }
    return host::FileError::None;
  }

  host::FileError Commit() override {
    if (committed_) return host::FileError::None;
    if (fd_ < 0) return host::FileError::NotPermitted;  // an earlier commit failed part-way
    if (fsync(fd_) != 0) return CommitError();
    if (temporary_.empty()) {
      if (const host::FileError error = GiveName(); error != host::FileError::None) return error;
    }
    const int fd = fd_;
    fd_ = -1;
    if (close(fd) != 0) return CommitError();
    if (rename(temporary_.c_str(), target_.c_str()) != 0) return CommitError();
    committed_ = true;
    const int directoryFd = open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directoryFd < 0) return host::FileError::None;  // the report is in place; only its durability is unsure
    const int synced = fsync(directoryFd);
    close(directoryFd);
    return synced == 0 || errno == EINVAL ? host::FileError::None : CommitError();
  }

 private:
  // Links the nameless file under a fresh hidden name, the step before the rename.
  host::FileError GiveName() {
    const std::string procPath = "/proc/self/fd/" + std::to_string(fd_);
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string name = nextTemporary_();
      int linked = linkat(AT_FDCWD, procPath.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
      if (linked != 0 && errno == ENOENT) linked = linkat(fd_, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH);
      if (linked == 0) {
        temporary_ = std::move(name);  // allocates nothing once the file has the name
        return host::FileError::None;
      }
      if (errno != EEXIST) return CommitError();
    }
    return host::FileError::Failed;
  }

  int fd_;
  std::string directory_;
  std::string temporary_;
  std::string target_;
  std::function<std::string()> nextTemporary_;
  bool committed_ = false;
};

}  // namespace

std::string TemporaryName(long pid, unsigned number) {
  return std::string(kTemporaryPrefix) + std::to_string(pid) + "-" + std::to_string(number) +
         std::string(kTemporarySuffix);
}

long TemporaryOwner(std::string_view hostName) {
  if (!hostName.starts_with(kTemporaryPrefix) || !hostName.ends_with(kTemporarySuffix)) return 0;
  const std::string_view middle =
      hostName.substr(kTemporaryPrefix.size(), hostName.size() - kTemporaryPrefix.size() - kTemporarySuffix.size());
  long pid = 0;
  const auto [end, error] = std::from_chars(middle.data(), middle.data() + middle.size(), pid);
  if (error != std::errc() || end == middle.data() || end == middle.data() + middle.size() || *end != '-') return 0;
  unsigned number = 0;
  const auto [last, numberError] = std::from_chars(end + 1, middle.data() + middle.size(), number);
  if (numberError != std::errc() || last != middle.data() + middle.size() || last == end + 1) return 0;
  return pid > 0 ? pid : 0;
}

RealFileSystem::RealFileSystem(std::string directory) : directory_(std::move(directory)), user_(geteuid()) {}

RealFileSystem::~RealFileSystem() {
  if (directoryFd_ >= 0) close(directoryFd_);
}

void RealFileSystem::EndReadsWhen(std::function<bool()> endRequested) { endRequested_ = std::move(endRequested); }

std::string RealFileSystem::PathOf(std::string_view hostName) const {
  std::string path = directory_;
  path += '/';
  path += hostName;
  return path;
}

host::FileError RealFileSystem::Stamp(host::DirectoryStamp& stamp) {
  stamp = host::DirectoryStamp{};
  struct stat status {};
  if (stat(directory_.c_str(), &status) != 0) {
    return errno == ENOENT ? host::FileError::BadPath : ErrnoError(IoDirection::Reading);
  }
  stamp.device = status.st_dev;
  stamp.inode = status.st_ino;
  stamp.modifiedNs = Nanoseconds(status.st_mtim);
  stamp.changedNs = Nanoseconds(status.st_ctim);
  timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  stamp.settled = Nanoseconds(now) - std::max(stamp.modifiedNs, stamp.changedNs) > kSettleNs;
  return host::FileError::None;
}

// What write permission the mode bits give this process, as the system decides it for a file
// without an access list: the superuser writes anything with a write bit; others by the bits of
// owner, group or the rest. A read-only file system writes nothing. One stat, where asking the
// system (access) would be a second call for every name listed.
bool RealFileSystem::WritableByThisProcess(const struct stat& status) const {
  if ((status.st_mode & 0222) == 0 || directoryReadOnly_) return false;
  if (user_ == 0) return true;
  if (status.st_uid == user_) return (status.st_mode & S_IWUSR) != 0;
  bool member = status.st_gid == getegid();
  if (!member) {
    gid_t groups[256];
    const int count = getgroups(256, groups);
    member = std::find(groups, groups + std::max(count, 0), status.st_gid) != groups + std::max(count, 0);
  }
  return (status.st_mode & (member ? S_IWGRP : S_IWOTH)) != 0;
}

host::FileError RealFileSystem::List(host::DirectoryListing& listing) {
  listing.Clear();
  staleCandidates_.clear();
  if (directoryFd_ >= 0) close(directoryFd_);
  directoryFd_ = open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  struct statvfs volume {};
  directoryReadOnly_ = directoryFd_ >= 0 && fstatvfs(directoryFd_, &volume) == 0 && (volume.f_flag & ST_RDONLY) != 0;
  const std::unique_ptr<DIR, int (*)(DIR*)> closer(opendir(directory_.c_str()), &closedir);  // on every path
  DIR* stream = closer.get();
  if (stream == nullptr) {
    if (errno == ENOENT) return host::FileError::BadPath;  // the directory itself has gone
    return ErrnoError(IoDirection::Reading);
  }
  const long self = getpid();
  host::FileError error = host::FileError::None;
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(stream);
    if (entry == nullptr) {
      error = ErrnoError(IoDirection::Reading);
      break;
    }
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    bool directory = entry->d_type == DT_DIR;
    bool usable = entry->d_type == DT_REG || directory;
    if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
      struct stat status {};
      usable = fstatat(dirfd(stream), entry->d_name, &status, 0) == 0 &&
               (S_ISREG(status.st_mode) || S_ISDIR(status.st_mode));
      directory = usable && S_ISDIR(status.st_mode);
    }
    if (!usable) continue;
    listing.Add(name, directory);
    if (name[0] == '.' && TemporaryOwner(name) != 0 && TemporaryOwner(name) != self) {
      staleCandidates_.emplace_back(name);
    }
  }
  return error;
}

host::FileError RealFileSystem::Status(std::string_view hostName, host::FileStatus& result) {
  result = host::FileStatus{};
  if (!IsPlainName(hostName)) return host::FileError::BadPath;
  // Relative to the listed directory, so that each name costs one lookup, not one per component;
  // in a buffer of its own, since many names are asked for on threads that should not allocate.
  const int at = directoryFd_ >= 0 ? directoryFd_ : AT_FDCWD;
  char name[512];
  const std::string path = directoryFd_ >= 0 ? std::string() : PathOf(hostName);
  if (directoryFd_ >= 0) {
    if (hostName.size() >= sizeof name) return host::FileError::NotFound;
    std::copy(hostName.begin(), hostName.end(), name);
    name[hostName.size()] = '\0';
  }
  const char* const relative = directoryFd_ >= 0 ? name : path.c_str();
  struct stat status {};
  if (fstatat(at, relative, &status, 0) != 0) return ErrnoError(IoDirection::Reading);
  if (!S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) return host::FileError::NotFound;
  result.directory = S_ISDIR(status.st_mode);
  result.readOnly = !WritableByThisProcess(status);
  result.size = status.st_size > std::numeric_limits<uint32_t>::max()
                    ? std::numeric_limits<uint32_t>::max()
                    : static_cast<uint32_t>(status.st_size);
  result.modified = LocalTimeOf(status.st_mtime);
  return host::FileError::None;
}

void RealFileSystem::StatusOfEach(std::span<const std::string_view> hostNames, std::span<host::FileStatus> statuses,
                                  std::span<host::FileError> errors) {
  constexpr size_t kNamesPerThread = 512;
  constexpr size_t kNamesPerTurn = 64;
  // The names are taken a few at a time by whichever thread is free: on a busy machine a thread
  // that starts late finds the work done instead of holding up the rest with its share.
  const size_t turns = (hostNames.size() + kNamesPerTurn - 1) / kNamesPerTurn;
  const size_t width = std::min<size_t>((hostNames.size() + kNamesPerThread - 1) / kNamesPerThread, threads::kMostThreads);
  threads::Pool::Shared().Run(turns, [&](size_t turn) {
    const size_t from = turn * kNamesPerTurn, to = std::min(from + kNamesPerTurn, hostNames.size());
    for (size_t i = from; i < to; ++i) errors[i] = Status(hostNames[i], statuses[i]);
  }, static_cast<unsigned>(width));
}

host::FileError RealFileSystem::OpenRead(std::string_view hostName, std::unique_ptr<host::HostFile>& file) {
  file.reset();
  if (!IsPlainName(hostName)) return host::FileError::BadPath;
  // Only a regular file is opened: looked at first, so that a FIFO or a device is never opened
  // at all, then opened non-blocking and without becoming a terminal, so that an entry swapped
  // for one since cannot hang the open either, and looked at again once open.
  // A directory is a name of the wrong kind; a FIFO, a device or a socket is a name no listing
  // holds, so not found, as the DOS says of a name it does not list.
  auto refusal = [](const struct stat& status) {
    return S_ISDIR(status.st_mode) ? host::FileError::NotPermitted : host::FileError::NotFound;
  };
  const std::string path = PathOf(hostName);
  struct stat before {};
  if (stat(path.c_str(), &before) != 0) return ErrnoError(IoDirection::Reading);
  if (!S_ISREG(before.st_mode)) return refusal(before);
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return ErrnoError(IoDirection::Reading);
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(fd);
    return refusal(status);
  }
  file = std::make_unique<RealReadFile>(fd, endRequested_);
  return host::FileError::None;
}

void RealFileSystem::RemoveStaleTemporaries() {
  for (const std::string& name : staleCandidates_) {
    const long owner = TemporaryOwner(name);
    if (owner > 0 && kill(static_cast<pid_t>(owner), 0) != 0 && errno == ESRCH) unlink(PathOf(name).c_str());
  }
  staleCandidates_.clear();
}

host::FileError RealFileSystem::CreateReplace(std::string_view hostName, std::unique_ptr<host::HostFile>& file) {
  file.reset();
  if (!IsPlainName(hostName)) return host::FileError::BadPath;
  const std::string target = PathOf(hostName);
  // A read-only file system is one failure whether or not the old file is there: without this,
  // the old file's refusal would word it as a read-only file.
  struct statvfs volume {};
  if (statvfs(directory_.c_str(), &volume) == 0 && (volume.f_flag & ST_RDONLY) != 0) {
    return host::FileError::ReadOnlyMedium;
  }
  mode_t mode = 0644;
  bool keepMode = false;
  struct stat status {};
  if (stat(target.c_str(), &status) == 0) {
    if (S_ISDIR(status.st_mode) || IsReadOnly(target, status)) return host::FileError::NotPermitted;
    mode = status.st_mode & 07777;
    keepMode = true;
  } else if (errno != ENOENT) {
    return ErrnoError(IoDirection::Writing);
  }
  RemoveStaleTemporaries();
  auto nextTemporary = [this] { return PathOf(TemporaryName(getpid(), ++temporaryCounter_)); };

  // A nameless file needs /proc to be given its name at the commit; without it, a named one.
  int fd = -1;
  errno = EOPNOTSUPP;
  if (access("/proc/self/fd", F_OK) == 0) {
    fd = open(directory_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, keepMode ? 0600 : mode);
  }
  std::string temporary;
  if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL || errno == ENOENT)) {
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
      temporary = nextTemporary();
      fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, keepMode ? 0600 : mode);
      if (fd < 0 && errno != EEXIST) break;
    }
  }
  if (fd < 0) return errno == EEXIST ? host::FileError::NotPermitted : ErrnoError(IoDirection::Writing);
  std::unique_ptr<RealWriteFile> created;
  try {
    created = std::make_unique<RealWriteFile>(fd, directory_, temporary, target, nextTemporary);
  } catch (const std::bad_alloc&) {
    close(fd);
    if (!temporary.empty()) unlink(temporary.c_str());
    throw;
  }
  if (keepMode && fchmod(fd, mode) != 0) return ErrnoError(IoDirection::Writing);
  file = std::move(created);
  return host::FileError::None;
}

}  // namespace rlx::real
