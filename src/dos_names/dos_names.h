#pragma once
#include <string>
#include <string_view>

namespace rlx::dos_names {

// How host names look to this DOS. Pure functions; the run's table of aliases is dos_name_table.h.

// A character DOS accepts in a file name: letters, digits and ! # $ % & ' ( ) - @ ^ _ ` { } ~.
// Bytes from 80h up are refused: host names are UTF-8, which the PC would show as wrong glyphs.
bool IsDosNameCharacter(char c);

// 1 to 8 name characters, optionally a point and 1 to 3 extension characters, in any case.
bool IsValidShortName(std::string_view name);

// Equal ignoring the case of ASCII letters, as DOS compares names.
bool SameDosName(std::string_view a, std::string_view b);

std::string UpperCase(std::string_view text);  // ASCII letters only

// A host name's base is what stands before its last point, its extension what follows it.
struct HostNameParts {
  std::string_view base;
  std::string_view extension;
  bool point = false;
};
HostNameParts SplitHostName(std::string_view hostName);

// A name whose base is empty or only points (".mtx", "....mtx", ".profile") has no DOS name, nor
// one longer than the 255 bytes a host name can have.
bool CanHaveDosName(std::string_view hostName);

// Base and extension are DOS parts as they stand: 1 to 8 DOS characters, and no point or 1 to 3.
bool KeepsItsName(std::string_view hostName);

// The six characters an alias of this base starts with (leading points dropped, only DOS
// characters, upper case; "_" when there are none), and the extension an alias gets (the first
// three DOS characters, upper case).
std::string AliasPrefix(std::string_view hostBase);
std::string AliasExtension(std::string_view hostExtension);

}  // namespace rlx::dos_names
