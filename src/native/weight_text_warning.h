#pragma once
#include <optional>
#include <string>

#include "native/text_lines.h"

namespace rlx::native {

// What the native reader has to say about a weight file that the program reads: the reason it
// finds the file malformed; else that the file begins with a byte-order mark, which the program
// reads as text; else where a line ends with a LF alone, which the program does not take as a
// line end; else where the program reads other numbers than it does (a weight line in free form
// whose seven-character columns give other values). Nothing for a file both read
// alike. The text names the line and column, without the file's name; an unreadable file gives
// the system's reason.
std::optional<std::string> WeightTextWarning(ByteSource& source);
std::optional<std::string> WeightTextWarningFile(const std::string& path);

}  // namespace rlx::native
