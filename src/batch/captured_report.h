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

  host::FileError List(std::vector<host::DirEntry>& entries) override { return directory_.List(entries); }
  host::FileError OpenRead(const std::string& dosName, std::unique_ptr<host::HostFile>& file) override {
    return directory_.OpenRead(dosName, file);
  }
  host::FileError CreateReplace(const std::string& dosName, std::unique_ptr<host::HostFile>& file) override;

 private:
  host::FileSystem& directory_;
  std::string& report_;
};

}  // namespace rlx::batch
