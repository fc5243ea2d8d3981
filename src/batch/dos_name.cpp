#include "batch/dos_name.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "host/dos_names.h"

namespace rlx::batch {

std::optional<std::string> DosNameOfHostFile(const std::string& directory, const std::string& hostName) {
  namespace fs = std::filesystem;
  // The entries the real file system lists: regular files and directories, links followed.
  std::vector<std::string> hostNames;
  std::error_code error;
  for (fs::directory_iterator entry(directory, error), end; !error && entry != end; entry.increment(error)) {
    // The entry's type from the directory itself; only a link costs a stat.
    std::error_code kindError;
    if (entry->is_regular_file(kindError) || entry->is_directory(kindError)) {
      hostNames.push_back(entry->path().filename().string());
    }
  }
  if (error) return std::nullopt;
  const std::vector<std::string> dosNames = host::DosNamesFor(hostNames);
  for (size_t i = 0; i < hostNames.size(); ++i) {
    if (hostNames[i] == hostName) return dosNames[i];
  }
  return std::nullopt;
}

}  // namespace rlx::batch
