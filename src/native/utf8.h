#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace rlx::native {

// Where the text stops being well-formed UTF-8 (an overlong form, a surrogate, a code point
// beyond U+10FFFF, a stray or missing continuation byte), or nullopt when it is all well formed.
std::optional<size_t> FirstIllFormedByte(std::string_view text);

// The character that starts at `position`, moving `position` past it; U+FFFD for a byte that
// does not start a well-formed character, which is then passed alone.
char32_t NextCharacter(std::string_view text, size_t& position);

// The text with every ill-formed part of its UTF-8 replaced by U+FFFD, one for each maximal
// part that cannot begin a character, as Unicode recommends. A file name given on the command
// line may hold any bytes; JSON and SVG must be valid UTF-8 to be read at all.
std::string ValidUtf8(std::string_view text);

}  // namespace rlx::native
