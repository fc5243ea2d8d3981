// The DOS names of a directory listing: host names split from the input at NUL and "/" (neither
// can stand in a host name), each name once. Every DOS name is a valid 8.3 name, no two are equal
// ignoring case, each one finds its own entry, the same listing in another order gives every
// host name the same DOS name, and a valid 8.3 host name keeps its own name unless a name that
// sorts before it is equal to it ignoring case; an alias is upper case and holds a "~".
#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "host/dos_names.h"

namespace {

constexpr size_t kMostNames = 200;

std::string Upper(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return result;
}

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> hostNames = Listing(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::vector<std::string> dosNames = rlx::host::DosNamesFor(hostNames);
  FUZZ_CHECK(dosNames.size() == hostNames.size());

  // The first valid name of each case-blind group, in sorted order, keeps its name.
  std::map<std::string, std::string> keeper;  // upper case -> host name
  for (const std::string& host : hostNames) {
    if (!rlx::host::IsValidShortName(host)) continue;
    auto [it, inserted] = keeper.emplace(Upper(host), host);
    if (!inserted && host < it->second) it->second = host;
  }

  std::set<std::string> taken;
  for (size_t k = 0; k < hostNames.size(); ++k) {
    const std::string& dos = dosNames[k];
    FUZZ_CHECK(rlx::host::IsValidShortName(dos));
    FUZZ_CHECK(taken.insert(Upper(dos)).second);
    FUZZ_CHECK(rlx::host::FindDosName(dosNames, Upper(dos)) == k);
    const auto keeps = keeper.find(Upper(hostNames[k]));
    if (keeps != keeper.end() && keeps->second == hostNames[k]) {
      FUZZ_CHECK(dos == hostNames[k]);
    } else {
      FUZZ_CHECK(dos == Upper(dos) && dos.find('~') != std::string::npos);
    }
  }

  std::vector<std::string> reversed(hostNames.rbegin(), hostNames.rend());
  const std::vector<std::string> again = rlx::host::DosNamesFor(reversed);
  for (size_t k = 0; k < hostNames.size(); ++k) FUZZ_CHECK(again[hostNames.size() - 1 - k] == dosNames[k]);
  return 0;
}
