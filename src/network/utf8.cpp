#include "network/utf8.h"

#include <cstdint>

namespace rlx::network {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The length of the well-formed character at position, or 0 when none starts there. The ranges
// of the second byte are those that rule out overlong forms, surrogates and code points beyond
// U+10FFFF.
size_t CharacterLength(std::string_view text, size_t position, char32_t& character) {
  const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[position + k]); };
  const uint8_t lead = byte(0);
  if (lead < 0x80) {
    character = lead;
    return 1;
  }
  size_t length = 0;
  uint8_t low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() - position < length) return 0;
  if (byte(1) < low || byte(1) > high) return 0;
  char32_t value = lead & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) {
    if ((byte(k) & 0xC0) != 0x80) return 0;
    value = (value << 6) | (byte(k) & 0x3F);
  }
  character = value;
  return length;
}

}  // namespace

std::optional<size_t> FirstIllFormedByte(std::string_view text) {
  char32_t character = 0;
  for (size_t position = 0; position < text.size();) {
    const size_t length = CharacterLength(text, position, character);
    if (length == 0) return position;
    position += length;
  }
  return std::nullopt;
}

char32_t NextCharacter(std::string_view text, size_t& position) {
  char32_t character = 0;
  const size_t length = CharacterLength(text, position, character);
  position += length == 0 ? 1 : length;
  return length == 0 ? kReplacement : character;
}

}  // namespace rlx::network
