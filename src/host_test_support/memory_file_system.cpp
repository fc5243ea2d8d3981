#include "host_test_support/memory_file_system.h"

#include <algorithm>


namespace rlx::fakes {

using host::FileError;

// A file opened on a MemoryFileSystem: a copy of the contents for reading, or the new contents
// that take the target's place on Commit.
class MemoryFile : public host::HostFile {
 public:
  MemoryFile(std::vector<uint8_t> contents, MemoryFileSystem& files)
      : files_(files), bytes_(std::move(contents)) {}
  MemoryFile(std::string target, MemoryFileSystem& files)
      : files_(files), writing_(true), target_(std::move(target)) {}

  FileError Read(std::span<uint8_t> bytes, size_t& got) override {
    got = 0;
    if (writing_) return FileError::NotPermitted;
    FileError error = FileError::None;
    if (files_.TakeFault(MemoryFileSystem::Operation::Read, error)) return error;
    got = std::min(bytes.size(), bytes_.size() - position_);
    std::copy_n(bytes_.begin() + static_cast<ptrdiff_t>(position_), got, bytes.begin());
    position_ += got;
    return FileError::None;
  }

  FileError Write(std::span<const uint8_t> bytes) override {
    if (!writing_ || committed_) return FileError::NotPermitted;
    FileError error = FileError::None;
    if (files_.TakeFault(MemoryFileSystem::Operation::Write, error)) return error;
    size_t fits = bytes.size();
    if (files_.spaceLeft_) fits = std::min(fits, *files_.spaceLeft_);
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(fits));
    if (files_.spaceLeft_) *files_.spaceLeft_ -= fits;
    return fits < bytes.size() ? FileError::NoSpace : FileError::None;
  }

  FileError Commit() override {
    if (!writing_ || committed_) return FileError::None;
    FileError error = FileError::None;
    if (files_.TakeFault(MemoryFileSystem::Operation::Commit, error)) return error;
    auto& entries = files_.entries_;
    auto existing = std::find_if(entries.begin(), entries.end(),
                                 [&](const MemoryFileSystem::Entry& e) { return e.hostName == target_; });
    if (existing != entries.end()) {
      existing->bytes = std::move(bytes_);
    } else {
      entries.push_back(MemoryFileSystem::Entry{target_, std::move(bytes_)});
      files_.names_.insert(target_);
      ++files_.generation_;
    }
    committed_ = true;
    return FileError::None;
  }

 private:
  MemoryFileSystem& files_;
  bool writing_ = false;
  bool committed_ = false;
  std::string target_;
  std::vector<uint8_t> bytes_;
  size_t position_ = 0;
};

void MemoryFileSystem::AddFile(const std::string& hostName, std::string_view contents, bool readOnly) {
  Remove(hostName);
  Entry entry;
  entry.hostName = hostName;
  entry.bytes.assign(contents.begin(), contents.end());
  entry.readOnly = readOnly;
  names_.insert(entry.hostName);
  entries_.push_back(std::move(entry));
  ++generation_;
}

void MemoryFileSystem::AddDirectory(const std::string& hostName) {
  Remove(hostName);
  Entry entry;
  entry.hostName = hostName;
  entry.directory = true;
  names_.insert(entry.hostName);
  entries_.push_back(std::move(entry));
  ++generation_;
}

void MemoryFileSystem::Remove(const std::string& hostName) {
  if (names_.erase(hostName) == 0) return;
  std::erase_if(entries_, [&](const Entry& e) { return e.hostName == hostName; });
  ++generation_;
}

void MemoryFileSystem::SetModified(const std::string& hostName, const host::DateTime& when) {
  for (Entry& entry : entries_) {
    if (entry.hostName == hostName) entry.modified = when;
  }
}

bool MemoryFileSystem::Exists(const std::string& hostName) const {
  return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.hostName == hostName; });
}

std::optional<std::string> MemoryFileSystem::Contents(const std::string& hostName) const {
  for (const Entry& entry : entries_) {
    if (entry.hostName == hostName && !entry.directory) return std::string(entry.bytes.begin(), entry.bytes.end());
  }
  return std::nullopt;
}

std::vector<std::string> MemoryFileSystem::HostNames() const {
  std::vector<std::string> names;
  for (const Entry& entry : entries_) names.push_back(entry.hostName);
  return names;
}

void MemoryFileSystem::FailNext(Operation operation, FileError error, int count) {
  faults_[operation] = {error, count};
}

void MemoryFileSystem::SetSpaceLeft(std::optional<size_t> bytes) { spaceLeft_ = bytes; }

bool MemoryFileSystem::TakeFault(Operation operation, FileError& error) {
  auto fault = faults_.find(operation);
  if (fault == faults_.end() || fault->second.second == 0) return false;
  error = fault->second.first;
  if (fault->second.second > 0) --fault->second.second;
  return error != FileError::None;  // a "failure" of None is the operation going ahead
}

MemoryFileSystem::Entry* MemoryFileSystem::Find(std::string_view hostName) {
  for (Entry& entry : entries_) {
    if (entry.hostName == hostName) return &entry;
  }
  return nullptr;
}

FileError MemoryFileSystem::Stamp(host::DirectoryStamp& stamp) {
  stamp = host::DirectoryStamp{};
  FileError error = FileError::None;
  if (TakeFault(Operation::Stamp, error)) return error;
  stamp.inode = 1;
  stamp.modifiedNs = static_cast<int64_t>(generation_);
  stamp.changedNs = static_cast<int64_t>(generation_);
  stamp.settled = true;
  return FileError::None;
}

FileError MemoryFileSystem::List(host::DirectoryListing& listing) {
  listing.Clear();
  ++listCount_;
  FileError error = FileError::None;
  if (TakeFault(Operation::List, error)) return error;
  for (const Entry& entry : entries_) listing.Add(entry.hostName, entry.directory);
  return FileError::None;
}

FileError MemoryFileSystem::Status(std::string_view hostName, host::FileStatus& status) {
  status = host::FileStatus{};
  FileError error = FileError::None;
  if (TakeFault(Operation::Status, error)) return error;
  if (!IsPlainName(hostName)) return FileError::BadPath;
  const Entry* entry = Find(hostName);
  if (entry == nullptr) return FileError::NotFound;
  status.directory = entry->directory;
  status.readOnly = entry->readOnly;
  status.size = static_cast<uint32_t>(std::min<size_t>(entry->bytes.size(), UINT32_MAX));
  status.modified = entry->modified;
  return FileError::None;
}

FileError MemoryFileSystem::OpenRead(std::string_view hostName, std::unique_ptr<host::HostFile>& file) {
  file.reset();
  FileError error = FileError::None;
  if (TakeFault(Operation::OpenRead, error)) return error;
  if (!IsPlainName(hostName)) return FileError::BadPath;
  const Entry* entry = Find(hostName);
  if (entry == nullptr) return FileError::NotFound;
  if (entry->directory) return FileError::NotPermitted;
  file = std::make_unique<MemoryFile>(entry->bytes, *this);
  return FileError::None;
}

FileError MemoryFileSystem::CreateReplace(std::string_view hostName, std::unique_ptr<host::HostFile>& file) {
  file.reset();
  FileError error = FileError::None;
  if (TakeFault(Operation::CreateReplace, error)) return error;
  if (!IsPlainName(hostName)) return FileError::BadPath;
  if (const Entry* entry = Find(hostName)) {
    if (entry->directory || entry->readOnly) return FileError::NotPermitted;
  }
  file = std::make_unique<MemoryFile>(std::string(hostName), *this);
  return FileError::None;
}

}  // namespace rlx::fakes
