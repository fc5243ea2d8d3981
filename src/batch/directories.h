#pragma once
#include <map>
#include <memory>
#include <string>

#include "host/forwarding_file_system.h"
#include "real/real_file_system.h"

namespace rlx::batch {

// A host directory that a batch run reads for many weight files: each file gets a fresh emulated
// PC, whose DOS lists the directory anew, but the host answers from the listing it read last
// while the directory's stamp shows it unchanged, so a thousand networks in one directory cost
// one reading of it, not a thousand. Everything else goes to the real directory. A call that
// fails for want of memory (the C library's ENOMEM) throws std::bad_alloc, as an allocation in
// rlx's own code does, instead of reaching the program as a device's failure.
namespace detail {
// The real directory, made before the forwarding base that is given it.
struct OwnedDisk {
  explicit OwnedDisk(const std::string& path) : disk(path) {}
  real::RealFileSystem disk;
};
}  // namespace detail

class SharedDirectory : private detail::OwnedDisk, public host::ForwardingFileSystem {
 public:
  explicit SharedDirectory(const std::string& path) : OwnedDisk(path), ForwardingFileSystem(disk) {}

  host::FileError Stamp(host::DirectoryStamp& stamp) override;
  host::FileError List(host::DirectoryListing& listing) override;
  host::FileError Status(std::string_view hostName, host::FileStatus& status) override;
  host::FileError OpenRead(std::string_view hostName, std::unique_ptr<host::HostFile>& file) override;
  host::FileError CreateReplace(std::string_view hostName, std::unique_ptr<host::HostFile>& file) override;

 private:
  host::FileError ListAnew(host::DirectoryListing& listing);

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
