#pragma once
#include <string>

namespace rlx::host {

// Whether the terminal description named by `term` can carry the program: known to terminfo,
// not a generic type, and able to place the cursor. Writes nothing to the terminal. Returns an
// empty text when it can, else a sentence saying why not.
std::string ProbeTerminalDescription(const char* term, int fd);

}  // namespace rlx::host
