#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "host/clock.h"

namespace rlx::host {

// What went wrong in a host file operation, in the terms DOS knows. The real file system maps
// errno values here in one table; the emulated DOS turns the critical ones into INT 24h calls.
enum class FileError {
  None,
  FileNotFound,      // ENOENT
  PathNotFound,      // ENOTDIR
  TooManyFiles,      // EMFILE, ENFILE
  AccessDenied,      // EACCES, EPERM, EISDIR, ETXTBSY
  DiskFull,          // ENOSPC, EDQUOT, EFBIG
  // Critical errors: DOS hands these to the INT 24h handler.
  WriteProtect,      // EROFS
  DriveNotReady,     // ENXIO, ENOMEDIUM, ENODEV
  ReadFault,         // EIO while reading
  WriteFault,        // EIO while writing
  SharingViolation,  // EBUSY, EAGAIN on a lock
  GeneralFailure,    // anything else
};

bool IsCriticalError(FileError error);

// One entry of the current directory as DOS sees it.
struct DirEntry {
  std::string dosName;  // the 8.3 name, or its short alias when the host name is not a valid 8.3 name
  bool directory = false;
  bool hidden = false;    // host name starts with "."
  bool readOnly = false;  // no write permission
  uint32_t size = 0;      // clamped to 32 bits
  DateTime modified;
};

class HostFile {
 public:
  virtual ~HostFile() = default;  // a new file that was never committed is removed; the old one stays
  // Reads up to bytes.size(); sets got (0 at the end of the file).
  virtual FileError Read(std::span<uint8_t> bytes, size_t& got) = 0;
  virtual FileError Write(std::span<const uint8_t> bytes) = 0;
  // For a file opened by CreateReplace: everything is on disk and the new file has taken the
  // old one's place. For a file opened for reading: nothing.
  virtual FileError Commit() = 0;
};

// The current directory. Names are DOS names: matched ignoring case, aliases accepted.
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual FileError List(std::vector<DirEntry>& entries) = 0;
  virtual FileError OpenRead(const std::string& dosName, std::unique_ptr<HostFile>& file) = 0;
  // Prepares a new file that replaces dosName (or creates it) only when committed.
  virtual FileError CreateReplace(const std::string& dosName, std::unique_ptr<HostFile>& file) = 0;
};

}  // namespace rlx::host
