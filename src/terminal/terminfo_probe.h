#pragma once
#include <string>

namespace rlx::terminal {

// Whether the terminal description named by `term` can carry the program: known to terminfo,
// not a generic type, and able to place the cursor. Writes nothing to the terminal. Returns an
// empty text when it can, else a sentence saying why not.
std::string ProbeTerminalDescription(const char* term, int fd);

}  // namespace rlx::terminal

namespace rlx::terminal {

// Loads the terminal description named by `term` as the current one (setupterm), once for the
// run, or returns the sentence saying why it cannot carry the program. When COLORTERM
// (`colorterm`) asks for direct colour ("truecolor" or "24bit") and `term` is not a direct-colour
// description, its direct-colour sibling ("xterm-256color" gives "xterm-direct") is loaded instead
// when it is known and can place the cursor.
std::string LoadTerminalDescription(const char* term, const char* colorterm, int fd);
// Frees the current terminal description, if any (for tests that load several in turn).
void UnloadTerminalDescription();

}  // namespace rlx::terminal
