#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/clock.h"

namespace rlx::host {

// What went wrong in a host file operation, in the host's own terms. Which errno gives which is
// the real file system's table (real/errno_map.cpp); what DOS makes of each, an error code or a
// critical error for the INT 24h handler, is the emulated DOS's business (pc/host_errors.cpp).
enum class FileError {
  None,
  NotFound,        // the name is not there
  BadPath,         // the name cannot be walked: not a directory on the way, too long, a loop
  NoDescriptors,   // the process or the system has no file descriptor left
  NotPermitted,    // permissions, or a name of the wrong kind (a directory, a busy program)
  NoSpace,         // no space or quota left, or the file would grow too large
  ReadOnlyMedium,  // the file system is mounted read-only
  NoMedium,        // the device or its medium is not there
  ReadFailed,      // the device failed while reading
  WriteFailed,     // the device failed while writing
  Busy,            // the file is busy or locked by another process
  Failed,          // anything else
};

// Who the directory is and when it last changed. A listing taken under one stamp still holds
// while the directory shows the same stamp; a stamp that is not `settled` (the directory changed
// so recently that a further change might not move its times) equals nothing, not even itself.
struct DirectoryStamp {
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t modifiedNs = 0;
  int64_t changedNs = 0;
  bool settled = false;
  bool operator==(const DirectoryStamp& other) const {
    return settled && other.settled && device == other.device && inode == other.inode &&
           modifiedNs == other.modifiedNs && changedNs == other.changedNs;
  }
};

// The names of a directory in directory order, each a regular file or a directory. Names are
// kept end to end in blocks of 64 KiB that never move or grow, so that a directory of a hundred
// thousand names costs little more than the names themselves.
class DirectoryListing {
 public:
  void Clear();
  void Add(std::string_view name, bool directory);
  size_t size() const { return entries_.size(); }
  std::string_view Name(size_t index) const;
  bool IsDirectory(size_t index) const { return entries_[index].directory; }

 private:
  struct Entry {
    uint32_t at;  // block << 16 | offset in the block
    uint16_t length;
    bool directory;
  };
  std::vector<std::string> blocks_;
  std::vector<Entry> entries_;
};

// One name's state when it was asked for.
struct FileStatus {
  bool directory = false;
  bool readOnly = false;  // no write permission for this process
  uint32_t size = 0;      // clamped to 32 bits
  DateTime modified;
};

// An open file, owned by whoever opened it; the file system it came from outlives it. Called
// from one thread at a time. A failed call leaves the file open: the caller may go on or drop it.
class HostFile {
 public:
  virtual ~HostFile() = default;  // a new file that was never committed is removed; the old one stays
  // Reads up to bytes.size(); sets got (0 at the end of the file). ReadFailed when the device
  // failed; a file opened by CreateReplace is NotPermitted.
  virtual FileError Read(std::span<uint8_t> bytes, size_t& got) = 0;
  // All of bytes, or a failure (NoSpace, WriteFailed, ...) after which part of them may be in
  // the new file: a caller that met one does not commit it. A file opened for reading is
  // NotPermitted.
  virtual FileError Write(std::span<const uint8_t> bytes) = 0;
  // For a file opened by CreateReplace: everything is on disk and the new file has taken the
  // old one's place; writing after that is NotPermitted, and a second Commit does nothing. A
  // failed Commit leaves the old file as it was. For a file opened for reading: nothing.
  virtual FileError Commit() = 0;
};

// One host directory. Names are host names, byte for byte: how they look to DOS is the emulated
// DOS's business. A name is a plain entry of this directory (no separator, not "." or ".."); any
// other is BadPath, so nothing outside the directory is ever reached.
//
// Threads: every call comes from the emulated PC's thread, except StatusOfEach, which the DOS
// may make from a thread of its own while the PC's thread makes no call here; an implementation
// may serve it on several threads at once (the real one does). Ownership: the caller owns what
// it is handed (listings, statuses, open files); the file system keeps nothing of the caller's.
// Errors: a call that fails has changed nothing on the host, and what it was to fill is left
// empty or as it was; a failure is never thrown, except HostShutdown from a read when the run
// is to end.
class FileSystem {
 public:
  // The names every file system takes: not empty, not "." or "..", no separator, no NUL.
  static bool IsPlainName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    return name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
  }

  virtual ~FileSystem() = default;
  // Who the directory is and when it changed; a failure (NotFound, BadPath, ...) means it cannot
  // be listed either.
  virtual FileError Stamp(DirectoryStamp& stamp) = 0;
  // Regular files and directories (links followed); other kinds and "." and ".." are left out.
  virtual FileError List(DirectoryListing& listing) = 0;
  // NotFound when the name is gone or is of a kind List leaves out.
  virtual FileError Status(std::string_view hostName, FileStatus& status) = 0;
  // Status of each name, into the same positions of statuses and errors (both as long as
  // hostNames), each as Status gives it. A file system may ask for them in any order or at once;
  // it returns when all are in. The one call that may come from another thread (see above).
  virtual void StatusOfEach(std::span<const std::string_view> hostNames, std::span<FileStatus> statuses,
                            std::span<FileError> errors) {
    for (size_t i = 0; i < hostNames.size(); ++i) errors[i] = Status(hostNames[i], statuses[i]);
  }
  // A regular file only (a directory is NotPermitted); never blocks on what the name became.
  virtual FileError OpenRead(std::string_view hostName, std::unique_ptr<HostFile>& file) = 0;
  // Prepares a new file that replaces hostName (or creates it) only when committed. A directory
  // or a read-only file there is NotPermitted.
  virtual FileError CreateReplace(std::string_view hostName, std::unique_ptr<HostFile>& file) = 0;
};

}  // namespace rlx::host
