/*
 * Gives the host names of a directory unique DOS names and finds entries by them. DosNamesFor
 * walks the sorted names twice: valid short names claim theirs first, then MakeAlias builds
 * numbered candidates for the rest until one is free. A set of upper-case names, shared by both
 * passes, keeps the results unique ignoring case.
 */
#include "host/dos_names.h"

#include <algorithm>
#include <numeric>
#include <set>

namespace rlx::host {
namespace {

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string UpperCase(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = Upper(c);
  return result;
}

// The first `limit` DOS characters of `text`, upper case.
std::string DosCharacters(std::string_view text, size_t limit) {
  std::string result;
  for (char c : text) {
    if (result.size() == limit) break;
    if (IsDosNameCharacter(c)) result += Upper(c);
  }
  return result;
}

// ".config.json" with number 1 loses its leading point, splits at the last point and gives
// "CONFIG~1.JSO".
std::string MakeAlias(std::string_view hostName, int number) {
  std::string_view rest = hostName;
  while (!rest.empty() && rest.front() == '.') rest.remove_prefix(1);
  const size_t point = rest.rfind('.');
  const std::string_view namePart = point == std::string_view::npos ? rest : rest.substr(0, point);
  const std::string_view extPart =
      point == std::string_view::npos ? std::string_view{} : rest.substr(point + 1);

  const std::string suffix = "~" + std::to_string(number);
  std::string base = DosCharacters(namePart, 6);
  if (base.empty()) base = "_";
  // The number keeps its digits and the base gives way: "REPORT" with "~10" would be nine
  // characters, so it becomes "REPOR~10".
  if (base.size() + suffix.size() > 8) base.resize(8 - suffix.size());
  std::string alias = base + suffix;
  const std::string extension = DosCharacters(extPart, 3);
  if (!extension.empty()) alias += "." + extension;
  return alias;
}

}  // namespace

bool IsDosNameCharacter(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  static constexpr std::string_view kPunctuation = "!#$%&'()-@^_`{}~";
  return kPunctuation.find(c) != std::string_view::npos;
}

bool IsValidShortName(std::string_view name) {
  // Splitting at the first point refuses a second one: "A.B.C" leaves the extension "B.C", and a
  // point is not a name character.
  const size_t point = name.find('.');
  const std::string_view base = name.substr(0, point);
  if (base.empty() || base.size() > 8) return false;
  if (!std::all_of(base.begin(), base.end(), IsDosNameCharacter)) return false;
  if (point == std::string_view::npos) return true;
  const std::string_view extension = name.substr(point + 1);
  return !extension.empty() && extension.size() <= 3 &&
         std::all_of(extension.begin(), extension.end(), IsDosNameCharacter);
}

bool SameDosName(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Upper(x) == Upper(y); });
}

std::vector<std::string> DosNamesFor(const std::vector<std::string>& hostNames) {
  // Indexes are sorted instead of the names, so each result lands at its host name's position.
  std::vector<size_t> order(hostNames.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return hostNames[a] < hostNames[b]; });

  std::vector<std::string> dosNames(hostNames.size());
  std::vector<bool> named(hostNames.size(), false);
  std::set<std::string> taken;  // upper case
  for (size_t index : order) {
    const std::string& host = hostNames[index];
    // The insertion fails when an earlier name differs only by case; such a name stays unnamed and
    // gets an alias below.
    if (IsValidShortName(host) && taken.insert(UpperCase(host)).second) {
      dosNames[index] = host;
      named[index] = true;
    }
  }
  for (size_t index : order) {
    if (named[index]) continue;
    for (int number = 1;; ++number) {
      std::string alias = MakeAlias(hostNames[index], number);
      // MakeAlias returns upper case, so the alias can be compared with the set as it is.
      if (taken.insert(alias).second) {
        dosNames[index] = std::move(alias);
        break;
      }
    }
  }
  return dosNames;
}

std::optional<size_t> FindDosName(const std::vector<std::string>& dosNames, std::string_view name) {
  for (size_t index = 0; index < dosNames.size(); ++index) {
    if (SameDosName(dosNames[index], name)) return index;
  }
  return std::nullopt;
}

bool IsPlainName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  // The length 4 is given because the set contains a NUL, at which a plain literal would be cut
  // short.
  return name.find_first_of(std::string_view("/\\:\0", 4)) == std::string_view::npos;
}

}  // namespace rlx::host
