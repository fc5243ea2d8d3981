#pragma once
#include <string>
#include <string_view>

namespace rlx::batch {

// The text with every ill-formed part of its UTF-8 replaced by U+FFFD, one for each maximal
// part that cannot begin a character, as Unicode recommends. A file name given on the command
// line may hold any bytes; JSON and SVG must be valid UTF-8 to be read at all.
std::string ValidUtf8(std::string_view text);

}  // namespace rlx::batch
