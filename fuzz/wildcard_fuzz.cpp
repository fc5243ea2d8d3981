// DOS wildcard matching of a pattern and a name, split from the input at its first NUL. Any text
// matches itself and "*.*" matches any text; letters match regardless of case; without wildcards
// matching is symmetric; for two valid 8.3 names it is DOS's equality of names; a "?" in place of
// any character of a valid name, or ".*" in place of its extension, still matches it. A host
// name matched by its own name agrees with the directory form for a valid 8.3 name, and a host
// name never matches a pattern whose parts it does not: its extension must match the pattern's.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "dos_names/dos_names.h"
#include "dos_names/wildcard.h"

namespace {

using rlx::dos_names::WildcardMatch;

std::string WithCase(std::string_view text, bool upper) {
  std::string result(text);
  for (char& c : result) {
    if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return result;
}

bool HasWildcard(std::string_view text) { return text.find_first_of("?*") != std::string_view::npos; }

void CheckValidName(std::string_view name) {
  for (size_t k = 0; k < name.size(); ++k) {
    if (name[k] == '.') continue;
    std::string pattern(name);
    pattern[k] = '?';
    FUZZ_CHECK(WildcardMatch(pattern, name));
  }
  const std::string_view base = name.substr(0, name.find('.'));
  FUZZ_CHECK(WildcardMatch(std::string(base) + ".*", name));
  FUZZ_CHECK(WildcardMatch("*", name) == (name.find('.') == std::string_view::npos));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\0');
  const std::string_view pattern = input.substr(0, split);
  const std::string_view name = split == std::string_view::npos ? std::string_view{} : input.substr(split + 1);

  const bool matches = WildcardMatch(pattern, name);
  FUZZ_CHECK(WildcardMatch(pattern, pattern));
  FUZZ_CHECK(WildcardMatch(name, name));
  FUZZ_CHECK(WildcardMatch("*.*", name));
  FUZZ_CHECK(WildcardMatch("????????.???", name));
  FUZZ_CHECK(WildcardMatch(WithCase(pattern, true), WithCase(name, false)) == matches);
  FUZZ_CHECK(WildcardMatch(WithCase(pattern, false), WithCase(name, true)) == matches);
  if (!HasWildcard(pattern) && !HasWildcard(name)) FUZZ_CHECK(WildcardMatch(name, pattern) == matches);

  const bool patternValid = rlx::dos_names::IsValidShortName(pattern);
  const bool nameValid = rlx::dos_names::IsValidShortName(name);
  if (patternValid && nameValid) FUZZ_CHECK(matches == rlx::dos_names::SameDosName(pattern, name));
  if (patternValid) CheckValidName(pattern);
  if (nameValid) CheckValidName(name);
  const rlx::dos_names::SearchPattern search = rlx::dos_names::ToSearchPattern(pattern);
  const bool hostMatches = rlx::dos_names::MatchesHostName(search, name);
  if (nameValid) FUZZ_CHECK(hostMatches == matches);
  const size_t point = name.rfind('.');
  const std::string_view extension = point == std::string_view::npos ? std::string_view{} : name.substr(point + 1);
  if (hostMatches && extension.size() > 3) FUZZ_CHECK(search.extensionOpen);
  return 0;
}
