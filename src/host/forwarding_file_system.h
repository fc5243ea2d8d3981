#pragma once
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "host/file_system.h"

namespace rlx::host {

// A file system that passes every call to another one, as the base of the wrappers that change
// a few of them: a wrapper overrides only what it changes, so a call added to FileSystem reaches
// the wrapped one (StatusOfEach on its threads, say) until a wrapper says otherwise. Owns
// nothing; the wrapped file system outlives it. Threads and errors are the wrapped one's.
class ForwardingFileSystem : public FileSystem {
 public:
  explicit ForwardingFileSystem(FileSystem& wrapped) : wrapped_(wrapped) {}

  FileError Stamp(DirectoryStamp& stamp) override { return wrapped_.Stamp(stamp); }
  FileError List(DirectoryListing& listing) override { return wrapped_.List(listing); }
  FileError Status(std::string_view hostName, FileStatus& status) override {
    return wrapped_.Status(hostName, status);
  }
  void StatusOfEach(std::span<const std::string_view> hostNames, std::span<FileStatus> statuses,
                    std::span<FileError> errors) override {
    wrapped_.StatusOfEach(hostNames, statuses, errors);
  }
  FileError OpenRead(std::string_view hostName, std::unique_ptr<HostFile>& file) override {
    return wrapped_.OpenRead(hostName, file);
  }
  FileError CreateReplace(std::string_view hostName, std::unique_ptr<HostFile>& file) override {
    return wrapped_.CreateReplace(hostName, file);
  }

 protected:
  FileSystem& wrapped() { return wrapped_; }

 private:
  FileSystem& wrapped_;
};

}  // namespace rlx::host
