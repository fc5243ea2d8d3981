#include "pc/wildcard.h"

namespace rlx::pc {
namespace {

void FillPart(std::string_view text, char* part, size_t width) {
  for (size_t i = 0; i < width; ++i) part[i] = ' ';
  for (size_t i = 0; i < width && i < text.size(); ++i) {
    const char c = text[i];
    if (c == '*') {
      for (size_t j = i; j < width; ++j) part[j] = '?';
      return;
    }
    part[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
}

}  // namespace

DirectoryName ToDirectoryName(std::string_view text) {
  DirectoryName result{};
  const size_t point = text.find('.');
  FillPart(text.substr(0, point), result.data(), 8);
  FillPart(point == std::string_view::npos ? std::string_view{} : text.substr(point + 1), result.data() + 8, 3);
  return result;
}

bool MatchesPattern(const DirectoryName& pattern, const DirectoryName& name) {
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '?' && pattern[i] != name[i]) return false;
  }
  return true;
}

}  // namespace rlx::pc
