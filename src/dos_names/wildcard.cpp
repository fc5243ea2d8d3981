#include "dos_names/wildcard.h"

#include <algorithm>

namespace rlx::dos_names {
namespace {

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Returns whether a "*" filled the part.
bool FillPart(std::string_view text, char* part, size_t width) {
  for (size_t i = 0; i < width; ++i) part[i] = ' ';
  for (size_t i = 0; i < width && i < text.size(); ++i) {
    const char c = text[i];
    if (c == '*') {
      for (size_t j = i; j < width; ++j) part[j] = '?';
      return true;
    }
    part[i] = Upper(c);
  }
  return false;
}

bool MatchesPart(const char* pattern, size_t width, bool open, std::string_view part) {
  for (size_t i = 0; i < width; ++i) {
    const char p = pattern[i];
    if (p == '?') continue;
    if (i < part.size() ? p != Upper(part[i]) : p != ' ') return false;
  }
  return part.size() <= width || open;
}

std::string_view Trimmed(const char* part, size_t width) {
  std::string_view text(part, width);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

DirectoryName ToDirectoryName(std::string_view text) { return ToSearchPattern(text).name; }

SearchPattern ToSearchPattern(std::string_view text) {
  SearchPattern result;
  const size_t point = text.find('.');
  result.baseOpen = FillPart(text.substr(0, point), result.name.data(), 8);
  result.extensionOpen = FillPart(point == std::string_view::npos ? std::string_view{} : text.substr(point + 1),
                                  result.name.data() + 8, 3);
  return result;
}

bool MatchesPattern(const DirectoryName& pattern, const DirectoryName& name) {
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '?' && pattern[i] != name[i]) return false;
  }
  return true;
}

bool IsExact(const SearchPattern& pattern) {
  return std::find(pattern.name.begin(), pattern.name.end(), '?') == pattern.name.end();
}

std::string ExactName(const SearchPattern& pattern) {
  std::string name(Trimmed(pattern.name.data(), 8));
  const std::string_view extension = Trimmed(pattern.name.data() + 8, 3);
  if (!extension.empty()) name += "." + std::string(extension);
  return name;
}

bool MatchesHostName(const SearchPattern& pattern, std::string_view hostName) {
  const size_t point = hostName.rfind('.');
  const std::string_view base = hostName.substr(0, point);
  const std::string_view extension = point == std::string_view::npos ? std::string_view{} : hostName.substr(point + 1);
  return MatchesPart(pattern.name.data(), 8, pattern.baseOpen, base) &&
         MatchesPart(pattern.name.data() + 8, 3, pattern.extensionOpen, extension);
}

}  // namespace rlx::dos_names
