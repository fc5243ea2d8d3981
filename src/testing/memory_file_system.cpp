#include "testing/memory_file_system.h"

#include <algorithm>

#include "host/dos_names.h"

namespace rlx::testing {

using host::FileError;

// A file opened on a MemoryFileSystem: a copy of the contents for reading, or the new contents
// that take the target's place on Commit.
class MemoryFile : public host::HostFile {
 public:
  // The contents are the reader's own copy, so replacing or removing the entry later does not
  // change what an open file reads.
  MemoryFile(std::vector<uint8_t> contents, MemoryFileSystem& files)
      : files_(files), bytes_(std::move(contents)) {}
  MemoryFile(std::string target, MemoryFileSystem& files)
      : files_(files), writing_(true), target_(std::move(target)) {}

  FileError Read(std::span<uint8_t> bytes, size_t& got) override {
    got = 0;
    if (writing_) return FileError::AccessDenied;
    FileError error = FileError::None;
    if (files_.TakeFault(MemoryFileSystem::Operation::Read, error)) return error;
    got = std::min(bytes.size(), bytes_.size() - position_);
    std::copy_n(bytes_.begin() + static_cast<ptrdiff_t>(position_), got, bytes.begin());
    position_ += got;
    return FileError::None;
  }

  FileError Write(std::span<const uint8_t> bytes) override {
    if (!writing_ || committed_) return FileError::AccessDenied;
    FileError error = FileError::None;
    if (files_.TakeFault(MemoryFileSystem::Operation::Write, error)) return error;
    size_t fits = bytes.size();
    if (files_.spaceLeft_) fits = std::min(fits, *files_.spaceLeft_);
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(fits));
    if (files_.spaceLeft_) *files_.spaceLeft_ -= fits;
    return fits < bytes.size() ? FileError::DiskFull : FileError::None;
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
  // Index of the next byte to read.
  size_t position_ = 0;
};

void MemoryFileSystem::AddFile(const std::string& hostName, std::string_view contents, bool readOnly) {
  Remove(hostName);
  Entry entry;
  entry.hostName = hostName;
  entry.bytes.assign(contents.begin(), contents.end());
  entry.readOnly = readOnly;
  entries_.push_back(std::move(entry));
}

void MemoryFileSystem::AddDirectory(const std::string& hostName) {
  Remove(hostName);
  Entry entry;
  entry.hostName = hostName;
  entry.directory = true;
  entries_.push_back(std::move(entry));
}

void MemoryFileSystem::Remove(const std::string& hostName) {
  std::erase_if(entries_, [&](const Entry& e) { return e.hostName == hostName; });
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
    // A directory gives no contents, the same answer as a missing name.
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
  // Replaces any earlier plan for the same operation, so counts do not add up; a count of 0
  // cancels it.
  faults_[operation] = {error, count};
}

void MemoryFileSystem::SetSpaceLeft(std::optional<size_t> bytes) { spaceLeft_ = bytes; }

bool MemoryFileSystem::TakeFault(Operation operation, FileError& error) {
  auto fault = faults_.find(operation);
  if (fault == faults_.end() || fault->second.second == 0) return false;
  error = fault->second.first;
  if (fault->second.second > 0) --fault->second.second;
  return true;
}

MemoryFileSystem::Entry* MemoryFileSystem::Find(const std::string& dosName) {
  const auto index = host::FindDosName(host::DosNamesFor(HostNames()), dosName);
  return index ? &entries_[*index] : nullptr;
}

FileError MemoryFileSystem::List(std::vector<host::DirEntry>& entries) {
  entries.clear();
  FileError error = FileError::None;
  if (TakeFault(Operation::List, error)) return error;
  const std::vector<std::string> dosNames = host::DosNamesFor(HostNames());
  for (size_t index = 0; index < entries_.size(); ++index) {
    const Entry& entry = entries_[index];
    host::DirEntry listed;
    listed.dosName = dosNames[index];
    listed.directory = entry.directory;
    listed.hidden = !entry.hostName.empty() && entry.hostName.front() == '.';
    listed.readOnly = entry.readOnly;
    listed.size = static_cast<uint32_t>(std::min<size_t>(entry.bytes.size(), UINT32_MAX));
    listed.modified = entry.modified;
    entries.push_back(std::move(listed));
  }
  return FileError::None;
}

FileError MemoryFileSystem::OpenRead(const std::string& dosName, std::unique_ptr<host::HostFile>& file) {
  file.reset();
  FileError error = FileError::None;
  if (TakeFault(Operation::OpenRead, error)) return error;
  if (!host::IsPlainName(dosName)) return FileError::PathNotFound;
  const Entry* entry = Find(dosName);
  if (entry == nullptr) return FileError::FileNotFound;
  if (entry->directory) return FileError::AccessDenied;
  file = std::make_unique<MemoryFile>(entry->bytes, *this);
  return FileError::None;
}

FileError MemoryFileSystem::CreateReplace(const std::string& dosName, std::unique_ptr<host::HostFile>& file) {
  file.reset();
  FileError error = FileError::None;
  if (TakeFault(Operation::CreateReplace, error)) return error;
  if (!host::IsPlainName(dosName)) return FileError::PathNotFound;
  std::string target = dosName;
  if (const Entry* entry = Find(dosName)) {
    if (entry->directory || entry->readOnly) return FileError::AccessDenied;
    target = entry->hostName;
  } else if (!host::IsValidShortName(dosName)) {
    return FileError::PathNotFound;
  }
  file = std::make_unique<MemoryFile>(std::move(target), *this);
  return FileError::None;
}

}  // namespace rlx::testing
