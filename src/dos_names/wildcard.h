#pragma once
#include <array>
#include <string>
#include <string_view>

namespace rlx::dos_names {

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

// A pattern as a search keeps it: its directory form, and for each part whether it ended in a
// "*", which also lets a host part longer than the DOS part match.
struct SearchPattern {
  DirectoryName name{};
  bool baseOpen = false;
  bool extensionOpen = false;
};
SearchPattern ToSearchPattern(std::string_view text);

// No "?" and no "*": the pattern names one file, and ExactName gives that name ("NAME.EXT").
bool IsExact(const SearchPattern& pattern);
std::string ExactName(const SearchPattern& pattern);

// A host name matches by its own base (before its last point) and extension, each against its
// part of the pattern as DOS applies it, ignoring case. For a valid 8.3 name this is exactly
// MatchesPattern; a longer part matches only a part that ended in "*".
bool MatchesHostName(const SearchPattern& pattern, std::string_view hostName);

}  // namespace rlx::dos_names
