#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace rlx::dos_names {

// How the emulated DOS reads the names handed to it (and the native opener, as it does). Names
// mean entries of the current directory only: there are no other drives or directories to reach.

inline constexpr size_t kMaxPathLength = 64;  // longer names are "path not found"

// "LPT1", "LPT1:", "PRN" and "PRN:" in any case, with any blanks after them.
bool IsPrinterName(std::string_view name);

// A drive ("A:") or a directory separator ("\", "/") anywhere in the name.
bool HasDirectoryPart(std::string_view name);

// The name as DOS stores it: the name part cut to 8 characters and the extension to 3, the blanks
// that pad either dropped, and no point when the extension is empty. "REPORT.MTX   " opens
// REPORT.MTX, as the 12-character names of a listing are meant to.
std::string ShortenName(std::string_view name);

}  // namespace rlx::dos_names
