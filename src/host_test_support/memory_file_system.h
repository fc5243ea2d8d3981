#pragma once
#include <cstdint>
#include <map>
#include <unordered_set>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/file_system.h"

namespace rlx::fakes {

// An in-memory directory with fault injection, standing in for the host's files. Entries keep
// their insertion order, which is the directory order List reports; names are exact host names.
// A new file goes to the end of the directory; a replaced one keeps its place. Every added or
// removed name changes the stamp. Open files refer to this object, which must outlive them.
// Read-only entries cannot be replaced (NotPermitted), nor can directories.
class MemoryFileSystem : public host::FileSystem {
 public:
  struct Entry {
    std::string hostName;
    std::vector<uint8_t> bytes;
    bool directory = false;
    bool readOnly = false;
    host::DateTime modified{1992, 3, 14, 9, 5, 0, 0};
  };

  void AddFile(const std::string& hostName, std::string_view contents, bool readOnly = false);
  void AddDirectory(const std::string& hostName);
  void Remove(const std::string& hostName);
  void SetModified(const std::string& hostName, const host::DateTime& when);
  bool Exists(const std::string& hostName) const;
  std::optional<std::string> Contents(const std::string& hostName) const;  // exact host name
  std::vector<std::string> HostNames() const;                              // in directory order

  // The next `count` calls of the operation fail with `error` (count < 0: every call from now on).
  enum class Operation { Stamp, List, Status, OpenRead, CreateReplace, Read, Write, Commit };
  void FailNext(Operation operation, host::FileError error, int count = 1);
  // Writes fail with NoSpace once this many bytes have been written to new files in all.
  void SetSpaceLeft(std::optional<size_t> bytes);

  // How many times the directory has been listed.
  int ListCount() const { return listCount_; }

  host::FileError Stamp(host::DirectoryStamp& stamp) override;
  host::FileError List(host::DirectoryListing& listing) override;
  host::FileError Status(std::string_view hostName, host::FileStatus& status) override;
  host::FileError OpenRead(std::string_view hostName, std::unique_ptr<host::HostFile>& file) override;
  host::FileError CreateReplace(std::string_view hostName, std::unique_ptr<host::HostFile>& file) override;

 private:
  struct Impl;
  friend struct Impl;
  std::vector<Entry> entries_;
  std::map<Operation, std::pair<host::FileError, int>> faults_;
  std::optional<size_t> spaceLeft_;
  bool TakeFault(Operation operation, host::FileError& error);
  Entry* Find(std::string_view hostName);
  uint64_t generation_ = 0;
  std::unordered_set<std::string> names_;
  int listCount_ = 0;
  friend class MemoryFile;
};

}  // namespace rlx::fakes
