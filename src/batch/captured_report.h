#pragma once
#include <memory>
#include <string>
#include <vector>

#include "host/file_system.h"

namespace rlx::batch {

// The directory as the program sees it, except that the report file it creates lands in memory
// (committed into `report`) instead of on the disk: the report for standard output, written by
// the program exactly as it writes the Disk File.
class CapturedReport : public host::FileSystem {
 public:
  CapturedReport(host::FileSystem& directory, std::string& report) : directory_(directory), report_(report) {}

  host::FileError Stamp(host::DirectoryStamp& stamp) override { return directory_.Stamp(stamp); }
  host::FileError List(host::DirectoryListing& listing) override { return directory_.List(listing); }
  host::FileError Status(std::string_view hostName, host::FileStatus& status) override {
    return directory_.Status(hostName, status);
  }
  host::FileError OpenRead(std::string_view hostName, std::unique_ptr<host::HostFile>& file) override {
    return directory_.OpenRead(hostName, file);
  }
  host::FileError CreateReplace(std::string_view hostName, std::unique_ptr<host::HostFile>& file) override;

 private:
  host::FileSystem& directory_;
  std::string& report_;
};

}  // namespace rlx::batch
