#pragma once
#include <map>
#include <memory>
#include <string>

#include "host/file_system.h"
#include "real/real_file_system.h"

namespace rlx::batch {

// A host directory that a batch run reads for many weight files: each file gets a fresh emulated
// PC, whose DOS lists the directory anew, but the host answers from the listing it read last
// while the directory's stamp shows it unchanged, so a thousand networks in one directory cost
// one reading of it, not a thousand. Everything else goes to the real directory.
class SharedDirectory : public host::FileSystem {
 public:
  explicit SharedDirectory(const std::string& path) : disk_(path) {}

  host::FileError Stamp(host::DirectoryStamp& stamp) override { return disk_.Stamp(stamp); }
  host::FileError List(host::DirectoryListing& listing) override;
  host::FileError Status(std::string_view hostName, host::FileStatus& status) override {
    return disk_.Status(hostName, status);
  }
  void StatusOfEach(std::span<const std::string_view> hostNames, std::span<host::FileStatus> statuses,
                    std::span<host::FileError> errors) override {
    disk_.StatusOfEach(hostNames, statuses, errors);
  }
  host::FileError OpenRead(std::string_view hostName, std::unique_ptr<host::HostFile>& file) override {
    return disk_.OpenRead(hostName, file);
  }
  host::FileError CreateReplace(std::string_view hostName, std::unique_ptr<host::HostFile>& file) override {
    return disk_.CreateReplace(hostName, file);
  }

 private:
  host::RealFileSystem disk_;
  bool listed_ = false;
  host::DirectoryStamp stamp_;
  host::DirectoryListing listing_;
};

// The directories of one batch run, by the path the command line gives them.
class Directories {
 public:
  SharedDirectory& Of(const std::string& path) {
    std::unique_ptr<SharedDirectory>& directory = byPath_[path];
    if (!directory) directory = std::make_unique<SharedDirectory>(path);
    return *directory;
  }

 private:
  std::map<std::string, std::unique_ptr<SharedDirectory>> byPath_;
};

}  // namespace rlx::batch
