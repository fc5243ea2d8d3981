#include "dos_names/dos_names.h"

#include <algorithm>

namespace rlx::dos_names {
namespace {

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string DosCharacters(std::string_view text, size_t limit) {
  std::string result;
  for (char c : text) {
    if (result.size() == limit) break;
    if (IsDosNameCharacter(c)) result += Upper(c);
  }
  return result;
}

bool AllDosCharacters(std::string_view text) { return std::all_of(text.begin(), text.end(), IsDosNameCharacter); }

}  // namespace

bool IsDosNameCharacter(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  static constexpr std::string_view kPunctuation = "!#$%&'()-@^_`{}~";
  return kPunctuation.find(c) != std::string_view::npos;
}

bool IsValidShortName(std::string_view name) {
  const size_t point = name.find('.');
  const std::string_view base = name.substr(0, point);
  if (base.empty() || base.size() > 8 || !AllDosCharacters(base)) return false;
  if (point == std::string_view::npos) return true;
  const std::string_view extension = name.substr(point + 1);
  return !extension.empty() && extension.size() <= 3 && AllDosCharacters(extension);
}

bool SameDosName(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Upper(x) == Upper(y); });
}

std::string UpperCase(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = Upper(c);
  return result;
}

HostNameParts SplitHostName(std::string_view hostName) {
  const size_t point = hostName.rfind('.');
  if (point == std::string_view::npos) return HostNameParts{hostName, {}, false};
  return HostNameParts{hostName.substr(0, point), hostName.substr(point + 1), true};
}

bool CanHaveDosName(std::string_view hostName) {
  if (hostName.size() > 255) return false;  // longer than any host file system makes them
  const std::string_view base = SplitHostName(hostName).base;
  return base.find_first_not_of('.') != std::string_view::npos;
}

bool KeepsItsName(std::string_view hostName) { return IsValidShortName(hostName); }

std::string AliasPrefix(std::string_view hostBase) {
  while (!hostBase.empty() && hostBase.front() == '.') hostBase.remove_prefix(1);
  std::string prefix = DosCharacters(hostBase, 6);
  return prefix.empty() ? "_" : prefix;
}

std::string AliasExtension(std::string_view hostExtension) { return DosCharacters(hostExtension, 3); }

}  // namespace rlx::dos_names
