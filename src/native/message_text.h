#pragma once
#include <string>
#include <string_view>

namespace rlx::native {

// Text that a message on standard error shows: names, file names, pieces of a file, words from
// the command line. The one rule for all of them, so that no byte of any file or argument can
// break a message's line, move the cursor or send a terminal a command: a well-formed UTF-8
// character that is no control (C0, DEL, C1) is shown as it is; every other byte, and the
// backslash that starts the escapes, as \xNN in lower-case hex (U+009B, C2h 9Bh, is \xc2\x9b).

// Text read from a file or given as a word: at most its first 24 characters (a byte that is not
// UTF-8 counts as one), then "..." when there is more.
std::string MessageText(std::string_view text);

// The same in quotes, the "..." after the closing quote: "abc" or "abcdefghijklmnopqrstuvwx"...
std::string MessageQuote(std::string_view text, char quote = '"');

// The name of a file as given on the command line or found in a directory: shown whole, since a
// cut name could be another file's, and a name's length is bounded by the system.
std::string MessageFileName(std::string_view name);

}  // namespace rlx::native
