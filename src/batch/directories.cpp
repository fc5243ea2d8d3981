#include "batch/directories.h"

#include <cerrno>
#include <new>

namespace rlx::batch {
namespace {

template <typename Call>
host::FileError UnlessOutOfMemory(const Call& call) {
  errno = 0;
  const host::FileError error = call();
  if (error != host::FileError::None && errno == ENOMEM) throw std::bad_alloc();
  return error;
}

}  // namespace

host::FileError SharedDirectory::Stamp(host::DirectoryStamp& stamp) {
  return UnlessOutOfMemory([&] { return disk.Stamp(stamp); });
}

host::FileError SharedDirectory::List(host::DirectoryListing& listing) {
  return UnlessOutOfMemory([&] { return ListAnew(listing); });
}

host::FileError SharedDirectory::Status(std::string_view hostName, host::FileStatus& status) {
  return UnlessOutOfMemory([&] { return disk.Status(hostName, status); });
}

host::FileError SharedDirectory::OpenRead(std::string_view hostName, std::unique_ptr<host::HostFile>& file) {
  return UnlessOutOfMemory([&] { return disk.OpenRead(hostName, file); });
}

host::FileError SharedDirectory::CreateReplace(std::string_view hostName, std::unique_ptr<host::HostFile>& file) {
  return UnlessOutOfMemory([&] { return disk.CreateReplace(hostName, file); });
}

host::FileError SharedDirectory::ListAnew(host::DirectoryListing& listing) {
  host::DirectoryStamp now;
  if (listed_ && disk.Stamp(now) == host::FileError::None && now == stamp_) {
    listing = listing_;
    return host::FileError::None;
  }
  listed_ = false;
  if (disk.Stamp(now) != host::FileError::None) return disk.List(listing);
  const host::FileError error = disk.List(listing);
  if (error == host::FileError::None) {
    listing_ = listing;
    stamp_ = now;
    listed_ = true;
  }
  return error;
}

}  // namespace rlx::batch
