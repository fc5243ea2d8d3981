#pragma once
#include <string>

namespace rlx::host {

// Whether the terminal description named by `term` can carry the program: known to terminfo,
// not a generic type, and able to place the cursor. Writes nothing to the terminal. Returns an
// empty text when it can, else a sentence saying why not.
std::string ProbeTerminalDescription(const char* term, int fd);

}  // namespace rlx::host

namespace rlx::host {

// The terminal description to draw in direct colour with, when COLORTERM (`colorterm`) asks for
// it ("truecolor" or "24bit") and one exists: `term` itself when it is a direct-colour
// description, else its direct-colour sibling ("xterm-256color" gives "xterm-direct"), when that
// one is known and can place the cursor. Empty otherwise: the terminal is drawn as `term` says.
std::string DirectColourDescription(const char* term, const char* colorterm, int fd);

}  // namespace rlx::host
