#include "batch/host_file_dos_name.h"

#include <vector>

#include "pc/dos.h"
#include "pc/dos_directory.h"
#include "dos_names/dos_names.h"
#include "dos_names/wildcard.h"

namespace rlx::batch {
namespace {

bool Listed(const pc::DosDirectory& directory, std::string_view hostName) {
  for (size_t at = 0; at < directory.size(); ++at) {
    if (directory.HostName(at) == hostName) return true;
  }
  return false;
}

// The names that could take the DOS name hostName is about to get, were the directory searched
// first. A name that keeps its own can lose it only to the same name in another case (aliases
// never equal a name that keeps its own). An alias's number goes to the files of its extension
// in sorted order, and only those whose aliases start with the same characters compete for it
// (a directory of a thousand networks names one, not a thousand).
std::vector<std::string_view> Rivals(const pc::DosDirectory& directory, std::string_view hostName) {
  std::vector<std::string_view> rivals;
  if (dos_names::KeepsItsName(hostName)) {
    for (size_t at = 0; at < directory.size(); ++at) {
      if (dos_names::SameDosName(directory.HostName(at), hostName)) rivals.push_back(directory.HostName(at));
    }
    return rivals;
  }
  const dos_names::HostNameParts parts = dos_names::SplitHostName(hostName);
  const dos_names::SearchPattern sameExtension =
      dos_names::ToSearchPattern(parts.extension.size() <= 3 ? "*." + std::string(parts.extension) : std::string("*.*"));
  const std::string prefix = dos_names::AliasPrefix(parts.base);
  for (size_t at = 0; at < directory.size(); ++at) {
    const std::string_view name = directory.HostName(at);
    if (dos_names::MatchesHostName(sameExtension, name) && dos_names::CanHaveDosName(name) &&
        dos_names::AliasPrefix(dos_names::SplitHostName(name).base) == prefix) {
      rivals.push_back(name);
    }
  }
  return rivals;
}

}  // namespace

std::optional<std::string> DosNameOfHostFile(pc::Dos& dos, std::string_view hostName) {
  pc::DosDirectory* directory = dos.ListedDirectory();
  if (directory == nullptr || !Listed(*directory, hostName) || !dos_names::CanHaveDosName(hostName)) return std::nullopt;
  directory->names().AssignAll(Rivals(*directory, hostName));
  const std::string_view dosName = directory->names().Assign(hostName);
  if (dosName.empty()) return std::nullopt;
  return std::string(dosName);
}

std::optional<std::string> HostFileOfDosName(pc::Dos& dos, std::string_view dosName) {
  pc::DosDirectory* directory = dos.ListedDirectory();
  if (directory == nullptr) return std::nullopt;
  const std::optional<size_t> index = directory->Resolve(dosName);
  if (!index) return std::nullopt;
  return std::string(directory->HostName(*index));
}

}  // namespace rlx::batch
