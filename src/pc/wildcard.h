#pragma once
#include <array>
#include <string_view>

namespace rlx::pc {

// A name as the DOS directory holds it: 8 name and 3 extension characters, blank-padded, with
// ASCII letters in upper case.
using DirectoryName = std::array<char, 11>;

// Splits at the first point into name and extension, cuts them to 8 and 3 characters and pads
// them with blanks. A "*" fills the rest of its part with "?" (what follows it in that part is
// ignored), so "*" alone means names without an extension and "*.*" means every name.
DirectoryName ToDirectoryName(std::string_view text);

// "?" matches any character of the name, the padding included; every other character matches
// itself.
bool MatchesPattern(const DirectoryName& pattern, const DirectoryName& name);

inline bool WildcardMatch(std::string_view pattern, std::string_view name) {
  return MatchesPattern(ToDirectoryName(pattern), ToDirectoryName(name));
}

}  // namespace rlx::pc
