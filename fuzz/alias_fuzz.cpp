// The run's DOS names for a directory listing: host names split from the input at NUL and "/"
// (neither can stand in a host name), each name once; the first half is named first, as if the
// rest appeared later in the run. Every DOS name given is a valid 8.3 name, no two are equal
// ignoring case, each leads back to its own host name, a name keeps its DOS name when more names
// arrive, an alias base stands for its own host base, every name that can have a DOS name gets
// one, and one listing named at once gets the same names in any order.
#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "dos_names/dos_name_table.h"
#include "dos_names/dos_names.h"

namespace {

constexpr size_t kMostNames = 200;

std::vector<std::string> Listing(std::string_view input) {
  std::vector<std::string> names;
  std::set<std::string> seen;
  size_t start = 0;
  while (start <= input.size() && names.size() < kMostNames) {
    size_t end = input.find_first_of(std::string_view("\0/", 2), start);
    if (end == std::string_view::npos) end = input.size();
    std::string name(input.substr(start, end - start));
    if (!name.empty() && name != "." && name != ".." && seen.insert(name).second) names.push_back(std::move(name));
    start = end + 1;
  }
  return names;
}

std::vector<std::string_view> Views(const std::vector<std::string>& names, size_t from, size_t to) {
  return std::vector<std::string_view>(names.begin() + static_cast<ptrdiff_t>(from),
                                       names.begin() + static_cast<ptrdiff_t>(to));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace rlx::dos_names;
  const std::vector<std::string> hostNames = Listing(std::string_view(reinterpret_cast<const char*>(data), size));
  const size_t half = hostNames.size() / 2;

  DosNameTable table;
  table.AssignAll(Views(hostNames, 0, half));
  std::map<std::string, std::string> early;
  for (size_t k = 0; k < half; ++k) early[hostNames[k]] = std::string(table.DosNameOf(hostNames[k]));
  table.AssignAll(Views(hostNames, half, hostNames.size()));

  std::set<std::string> taken;
  for (const std::string& host : hostNames) {
    const std::string dos(table.DosNameOf(host));
    FUZZ_CHECK(dos.empty() != CanHaveDosName(host));
    if (dos.empty()) continue;
    FUZZ_CHECK(IsValidShortName(dos));
    FUZZ_CHECK(taken.insert(UpperCase(dos)).second);
    FUZZ_CHECK(table.HostNameOf(UpperCase(dos)) == host);
    if (const auto kept = early.find(host); kept != early.end()) FUZZ_CHECK(kept->second == dos);
    if (dos != host) {
      FUZZ_CHECK(dos == UpperCase(dos) && dos.find('~') != std::string::npos);
      const auto owner = table.AliasOwner(dos.substr(0, dos.find('.')));
      FUZZ_CHECK(owner && SameDosName(*owner, SplitHostName(host).base));
    }
  }

  DosNameTable forward, backward;
  forward.AssignAll(Views(hostNames, 0, hostNames.size()));
  std::vector<std::string_view> reversed = Views(hostNames, 0, hostNames.size());
  std::reverse(reversed.begin(), reversed.end());
  backward.AssignAll(reversed);
  for (const std::string& host : hostNames) FUZZ_CHECK(forward.DosNameOf(host) == backward.DosNameOf(host));
  return 0;
}
