#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rlx::host {

// How a directory of host names looks to DOS. Pure functions, shared by the real and the
// in-memory file systems so that both list and open names the same way.

// A character DOS accepts in a file name: letters, digits and ! # $ % & ' ( ) - @ ^ _ ` { } ~.
// Bytes from 80h up are refused: host names are UTF-8, which the PC would show as wrong glyphs.
bool IsDosNameCharacter(char c);

// 1 to 8 name characters, optionally a point and 1 to 3 extension characters, in any case.
bool IsValidShortName(std::string_view name);

// Equal ignoring the case of ASCII letters, as DOS compares names.
bool SameDosName(std::string_view a, std::string_view b);

// The DOS name of each host name, in the same order. A valid 8.3 name is kept as it is stored
// (lower or mixed case included). Every other name, and a valid one that equals an earlier one
// ignoring case, gets a short alias: the first six DOS characters of the name (leading points
// dropped, the name being what stands before the last point), "~N", a point and the first three
// DOS characters of the extension, in upper case; "_" stands in for a name with no DOS character.
// N is the smallest number that makes the alias unique in the directory ignoring case (the name
// part shrinks to keep eight characters). Names are handed out in sorted host-name order, valid
// names first, so the same directory always gives the same aliases.
std::vector<std::string> DosNamesFor(const std::vector<std::string>& hostNames);

// The position of the DOS name that `name` designates, ignoring case; nullopt when none does.
std::optional<size_t> FindDosName(const std::vector<std::string>& dosNames, std::string_view name);

// A name that may only mean an entry of the current directory: no separator, no drive, not "."
// or "..", no NUL. Anything else is a path the program did not ask for.
bool IsPlainName(std::string_view name);

}  // namespace rlx::host
