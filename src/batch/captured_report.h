#pragma once
#include <memory>
#include <string>

#include "host/forwarding_file_system.h"

namespace rlx::batch {

// The directory as the program sees it, except that the report file it creates lands in memory
// (committed into `report`) instead of on the disk: the report for standard output, written by
// the program exactly as it writes the Disk File.
class CapturedReport : public host::ForwardingFileSystem {
 public:
  CapturedReport(host::FileSystem& directory, std::string& report) : ForwardingFileSystem(directory), report_(report) {}

  host::FileError CreateReplace(std::string_view hostName, std::unique_ptr<host::HostFile>& file) override;

 private:
  std::string& report_;
};

}  // namespace rlx::batch
